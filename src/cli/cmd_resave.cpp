// zizivudiz-cli resave IN.dod OUT.dod [--journal restore|discard]: opens a
// study and saves it unchanged, as a user who opens and saves it in the data
// window (its recovery journal restored or thrown away first when asked);
// and the shared run of the commands that load, maybe change, and save a
// study, all through the workbench as the windows use it.
#include "cli/cli.h"

#include "common/time_units.h"
#include "study/data_module.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QFileInfo>

int withWorkbench(CliContext &ctx, const QString &xIn,
                  const std::function<int(Workbench &, DataModule &)> &xWork,
                  const std::function<void(StudySession &)> &xBeforeLoad) {
    if (!QFileInfo(xIn).isFile()) {
        cliErr(QStringLiteral("zizivudiz-cli: no such file: %1\n").arg(xIn));
        return 1;
    }
    const QString in = QFileInfo(xIn).absoluteFilePath();
    DataModule data(*ctx.inst);
    data.start(&ctx.dialogs);
    if (!data.definitionUsable()) {
        cliErr(data.definitionError() + u'\n');
        return 1;
    }
    TimeUnits units;
    InitTimeUnits(units, data);
    // The same open study as in the windows, without a player: nothing
    // plays, positions are only remembered.
    Workbench bench(data, units, ctx.dialogs);
    // A batch run leaves no journal behind.
    bench.setJournaling(false);
    if (xBeforeLoad) xBeforeLoad(bench.session());
    // A document that cannot be read, or is no study, would load as an empty
    // study; working on that would only spread the damage. The loader has
    // said why.
    if (!bench.openStudy(in)) return 1;
    return xWork(bench, data);
}

int withStudy(CliContext &ctx, const QString &xIn,
              const std::function<int(StudySession &, DataModule &)> &xWork,
              const std::function<void(StudySession &)> &xBeforeLoad) {
    return withWorkbench(
        ctx, xIn,
        [&](Workbench &xBench, DataModule &xData) { return xWork(xBench.session(), xData); },
        xBeforeLoad);
}

int rewriteStudy(CliContext &ctx, const QString &xIn, const QString &xOut,
                 const std::function<bool(StudySession &)> &change) {
    const QString out =
        xOut.isEmpty() ? QFileInfo(xIn).absoluteFilePath() : QFileInfo(xOut).absoluteFilePath();
    return withWorkbench(ctx, xIn, [&](Workbench &bench, DataModule &) {
        // A change that did not go through leaves the study as it is on disk.
        if (change && !change(bench.session())) return 1;
        return bench.saveStudy(out) ? 0 : 1;
    });
}

int rewriteStudy(CliContext &ctx, const QStringList &args, const QString &command,
                 const std::function<bool(StudySession &)> &change) {
    if (args.size() != 2) {
        cliErr(
            QStringLiteral("usage: zizivudiz-cli [--home DIR] %1 IN.dod OUT.dod\n").arg(command));
        return 2;
    }
    return rewriteStudy(ctx, args.at(0), args.at(1), change);
}

int cmdResave(CliContext &ctx, const QStringList &args) {
    // "--journal restore" or "--journal discard": what the windows offer
    // for a study whose recovery journal holds unsaved changes.
    QStringList files;
    QString journal;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--journal") && i + 1 < args.size() && journal.isEmpty())
            journal = args.at(++i);
        else
            files << args.at(i);
    }
    const bool ok =
        files.size() == 2 && (journal.isEmpty() || journal == QLatin1String("restore") ||
                              journal == QLatin1String("discard"));
    if (!ok) {
        cliErr(QStringLiteral("usage: zizivudiz-cli [--home DIR] resave IN.dod OUT.dod "
                              "[--journal restore|discard]\n"));
        return 2;
    }
    const QString out = QFileInfo(files.at(1)).absoluteFilePath();
    return withWorkbench(ctx, files.at(0), [&](Workbench &bench, DataModule &) {
        if (journal == QLatin1String("restore") && bench.journalPending())
            bench.restoreJournal();
        else if (journal == QLatin1String("discard"))
            bench.discardJournal();
        return bench.saveStudy(out) ? 0 : 1;
    });
}
