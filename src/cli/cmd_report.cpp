// zizivudiz-cli report IN.dod OUT.pdf: the study report as an A4 PDF. The
// results are computed first, as "Ergebnis  berechnen" would, so the report
// is current even for a study saved before its last change; the study file
// itself is not touched. The report's texts follow the program language of
// the installation. Runs on the offscreen platform: no display needed.
#include "cli/cli.h"

#include "common/messages.h"
#include "evaluation/result_command.h"
#include "evaluation/value_add.h"
#include "report/study_report.h"
#include "study/data_module.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"

#include <QFileInfo>

int cmdReport(CliContext &ctx, const QStringList &args) {
    if (args.size() != 2 ||
        QFileInfo(args.at(1)).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        cliErr(QStringLiteral("usage: zizivudiz-cli [--home DIR] report IN.dod OUT.pdf\n"));
        return 2;
    }
    const QString out = QFileInfo(args.at(1)).absoluteFilePath();
    return withStudy(ctx, args.at(0), [&](StudySession &session, DataModule &data) {
        TimeTypePointerTable pointers;
        pointers.load(ctx.inst->IniDir, data.definitionLines());
        ResultCommand command(session, pointers);
        if (!command.gbErgebnisClick()) return 1;
        Translator translator;
        translator.LoadTranslation(ctx.inst->ExeDir, data.language().name);
        const ValueAddLook look{ValueAddCategories::forLanguage(*ctx.inst, data.definitionLines()),
                                ValueAddColours(data.parameters())};
        const QString error = WriteStudyReport(session, look, &translator, out);
        if (!error.isEmpty()) {
            cliErr(QStringLiteral("zizivudiz-cli: %1\n").arg(error));
            return 1;
        }
        return 0;
    });
}
