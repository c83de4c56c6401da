// zizivudiz-cli evaluate IN.dod [-o OUT.dod]: loads a study, runs what the
// button "Ergebnis  berechnen" runs, saves it (in place unless -o names
// another file) and prints the standard time per unit, the setup time, the
// study epsilon and the numbers of elements and cycles; for an SVZ analysis
// the time per unit, setup and order time in TMU and the time per unit with
// allowances in minutes.
#include "cli/cli.h"

#include "evaluation/result_command.h"
#include "evaluation/svz_results.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"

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
        TimeTypePointerTable pointers;
        pointers.load(ctx.inst->IniDir, session.dataModule().definitionLines());
        ResultCommand command(session, pointers);
        if (!command.gbErgebnisClick()) return false;
        const bool svz = session.analysis() == StudySession::Analysis::SV;
        const QLatin1String table(svz ? SvzEvaluation::kHeaderTable
                                      : StudyEvaluation::kHeaderTable);
        const QStringList header = session.recordValues(table);
        const QStringList fields = session.store().fieldList(table);
        const auto value = [&](const char *field) {
            const QString v = header.value(fields.indexOf(QLatin1String(field)));
            return v.isEmpty() ? QStringLiteral("0") : v;
        };
        if (svz) {
            report = QStringLiteral("time per unit (GTE): %1 TMU\n"
                                    "setup time (GTR): %2 TMU\n"
                                    "order time (GTA): %3 TMU\n"
                                    "time per unit with allowances (MTE): %4 min\n")
                         .arg(value("GTE"), value("GTR"), value("GTA"), value("MTE"));
            return true;
        }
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
