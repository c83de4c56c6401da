// zizivudiz-cli chart IN.dod NAME OUT [--element N]: one value-add or cost
// chart of a study as stored, drawn as the data window draws it, into a PNG,
// SVG or PDF by OUT's extension. The header charts read the header record,
// the element charts element N (default 1). The chart's own texts follow the
// program language of the installation. Charts need a widget toolkit:
// the command runs it on the offscreen platform, so no display is needed.
#include "cli/cli.h"

#include "charts/charts.h"
#include "common/dod_container.h"
#include "common/messages.h"
#include "common/time_units.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"

#include <QApplication>
#include <QFileInfo>

std::unique_ptr<QCoreApplication> makeCliApplication(int &argc, char **argv) {
    // The command is the first argument after "--home DIR".
    int i = 1;
    if (i < argc && qstrcmp(argv[i], "--home") == 0) i += 2;
    if (i < argc && (qstrcmp(argv[i], "chart") == 0 || qstrcmp(argv[i], "report") == 0)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

static int drawChart(CliContext &ctx, StudySession &session, DataModule &data, const QString &name,
                     int element, const QString &out);

int cmdChart(CliContext &ctx, const QStringList &xArgs) {
    QStringList args = xArgs;
    int element = 1;
    const qsizetype opt = args.indexOf(QStringLiteral("--element"));
    if (opt >= 0) {
        bool ok = false;
        element = opt + 1 < args.size() ? args.at(opt + 1).toInt(&ok) : 0;
        if (!ok || element < 1) {
            cliErr(QStringLiteral("zizivudiz-cli: --element needs an element number from 1\n"));
            return 2;
        }
        args.remove(opt, 2);
    }
    if (args.size() != 3) {
        cliErr(QStringLiteral(
            "usage: zizivudiz-cli [--home DIR] chart IN.dod NAME OUT [--element N]\n"));
        return 2;
    }
    const QString in = args.at(0), name = args.at(1), out = args.at(2);
    if (!chartNames().contains(name)) {
        cliErr(QStringLiteral("zizivudiz-cli: no chart %1 (%2)\n")
                   .arg(name, chartNames().join(QLatin1String(", "))));
        return 2;
    }
    if (!isChartPictureFile(out)) {
        cliErr(QStringLiteral("zizivudiz-cli: no picture format for the extension of %1 "
                              "(png, svg or pdf)\n")
                   .arg(out));
        return 2;
    }
    return withStudy(ctx, in, [&](StudySession &session, DataModule &data) {
        return drawChart(ctx, session, data, name, element, out);
    });
}

// Draws chart name of the opened study into out; the exit code.
static int drawChart(CliContext &ctx, StudySession &session, DataModule &data, const QString &name,
                     int element, const QString &out) {
    const DefinitionStore &store = data.store();
    std::function<QString(const QString &)> field;
    if (isStudyChart(name)) {
        field = [&](const QString &f) {
            return session.recordValue(QStringLiteral("ZEMKZT00"), f);
        };
    } else {
        const StringGrid &aa = session.StringGridAA;
        if (element > LastUsedRow(aa)) {
            cliErr(QStringLiteral("zizivudiz-cli: the study has no element %1\n").arg(element));
            return 1;
        }
        field = [&](const QString &f) {
            const int col = store.gridColumn(aa.objectName(), f);
            return col < 0 ? QString() : aa.cell(element, col);
        };
    }
    const ValueAddLook look{ValueAddCategories::forLanguage(*ctx.inst, data.definitionLines()),
                            ValueAddColours(data.parameters())};
    const ChartData chart = chartOfRecord(name, field, data.definitionLines(), look);
    if (!chart.visible()) {
        cliErr(QStringLiteral("zizivudiz-cli: chart %1 has no positive value; nothing written\n")
                   .arg(name));
        return 1;
    }
    QChartView view;
    view.setRenderHint(QPainter::Antialiasing);
    Translator translator;
    translator.LoadTranslation(ctx.inst->ExeDir, data.language().name);
    view.setChart(makeChart(chart, &translator));
    // Every text whole, however long the labels.
    view.resize(QSize(800, 500).expandedTo(chartMinimumSize(*view.chart())));
    QString error;
    if (!saveChartPicture(view, out, &error)) {
        cliErr(QStringLiteral("zizivudiz-cli: %1\n").arg(error));
        return 1;
    }
    return 0;
}
