// zizivudiz-cli evaluate IN.dod [-o OUT.dod]: loads a study, runs what the
// button "Ergebnis  berechnen" runs, saves it (in place unless -o names
// another file) and prints the standard time per unit, the setup time, the
// study epsilon and the numbers of elements and cycles.
#include "cli/cli.h"

#include "evaluation/result_command.h"
#include "evaluation/time_type_pointers.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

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

    // The results are printed once the study is saved; a stopped evaluation
    // saves nothing.
    QString report;
    const auto evaluate = [&ctx, &report](StudySession &session) {
        if (session.analysis() != StudySession::Analysis::ZT) {
            cliErr(QStringLiteral("zizivudiz-cli: %1 is an SVZ analysis, not a time analysis\n")
                       .arg(session.studyPath()));
            return false;
        }
        TimeTypePointerTable pointers;
        pointers.load(ctx.inst->IniDir, session.dataModule().definitionLines());
        ResultCommand command(session, pointers);
        if (!command.gbErgebnisClick()) return false;
        const QStringList header =
            session.recordValues(QLatin1String(StudyEvaluation::kHeaderTable));
        const QStringList fields =
            session.store().fieldList(QLatin1String(StudyEvaluation::kHeaderTable));
        const auto value = [&](const char *field) {
            const QString v = header.value(fields.indexOf(QLatin1String(field)));
            return v.isEmpty() ? QStringLiteral("0") : v;
        };
        report =
            QStringLiteral("time per unit (Te): %1 min\n"
                           "setup time (Tr): %2 min\n"
                           "study epsilon: %3 %\n"
                           "elements: %4\n"
                           "cycles: %5\n")
                .arg(value("GTE"), value("GTR"), value("G_EPS"), value("ANZ_AA"), value("ANZ_M"));
        return true;
    };
    const int code = rewriteStudy(ctx, in, out, evaluate);
    if (code == 0) cliOut(report);
    return code;
}
