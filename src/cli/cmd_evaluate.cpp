// zizivudiz-cli evaluate IN.dod [-o OUT.dod]: loads a study, runs what the
// button "Ergebnis  berechnen" runs, saves it (in place unless -o names
// another file) and prints the standard time per unit, the setup time, the
// study epsilon and the numbers of elements and cycles.
#include "cli/cli.h"

#include "common/dod_container.h"
#include "common/time_units.h"
#include "evaluation/result_command.h"
#include "evaluation/time_type_pointers.h"
#include "study/data_module.h"
#include "study/main_window_link.h"
#include "study/study_session.h"

#include <QFileInfo>

int cmdEvaluate(CliContext &ctx, const QStringList &args) {
    QString in;
    QString out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-o") && i + 1 < args.size() && out.isEmpty())
            out = args.at(++i);
        else if (in.isEmpty() && !args.at(i).startsWith(u'-'))
            in = args.at(i);
        else
            in.clear(), out.clear(), i = args.size();
    }
    if (in.isEmpty()) {
        cliErr(QStringLiteral("usage: zizivudiz-cli [--home DIR] evaluate IN.dod [-o OUT.dod]\n"));
        return 2;
    }
    if (!QFileInfo(in).isFile()) {
        cliErr(QStringLiteral("zizivudiz-cli: no such file: %1\n").arg(in));
        return 1;
    }
    in = QFileInfo(in).absoluteFilePath();
    out = out.isEmpty() ? in : QFileInfo(out).absoluteFilePath();
    // An unreadable document would load as an empty study and be saved so.
    const QString password =
        ctx.inst->ReadGstValue(QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
    const DodReadResult read = readDodChecked(in, password);
    if (!read.ok()) {
        cliErr(read.error + u'\n');
        return 1;
    }

    DataModule data(*ctx.inst);
    data.start(&ctx.dialogs);
    TimeUnits units;
    InitTimeUnits(units, data);
    NoVideoMainWindow mainWindow;
    StudySession session(data, units, ctx.dialogs, mainWindow);
    TimeTypePointerTable pointers;
    pointers.load(ctx.inst->IniDir, data.definitionLines());

    session.setStudyPath(in);
    session.vReadDatList(in);
    if (session.analysis() != StudySession::Analysis::ZT) {
        cliErr(
            QStringLiteral("zizivudiz-cli: %1 is an SVZ analysis, not a time analysis\n").arg(in));
        return 1;
    }
    ResultCommand command(session, pointers);
    // A stopped evaluation leaves the study as it was on disk.
    if (!command.gbErgebnisClick()) return 1;
    if (!session.DatenSpeichern(out)) return 1;

    const auto header = [&session](const char *field) {
        const QString value =
            session.recordValue(QLatin1String(StudyEvaluation::kHeaderTable), QLatin1String(field));
        return value.isEmpty() ? QStringLiteral("0") : value;
    };
    cliOut(
        QStringLiteral("time per unit (Te): %1 min\n"
                       "setup time (Tr): %2 min\n"
                       "study epsilon: %3 %\n"
                       "elements: %4\n"
                       "cycles: %5\n")
            .arg(header("GTE"), header("GTR"), header("G_EPS"), header("ANZ_AA"), header("ANZ_M")));
    return 0;
}
