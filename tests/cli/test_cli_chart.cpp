// zizivudiz-cli chart: the value-add and cost charts of a stored study drawn
// without a display; the SVG read back holds the chart's title, labels and
// values as text; a chart without a positive value writes nothing.
#include "cli_home.h"
#include "common/string_grid.h"
#include "evaluation/value_add.h"
#include "study/definition_store.h"
#include "study_fixture.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdlib>

namespace {

// What a chart draws at most (charts.h): slices, and characters of a label.
constexpr int kChartMaxPoints = 12;
constexpr int kChartLabelChars = 48;

// The texts of an SVG file, in drawing order.
QStringList svgTexts(const QString &xFile) {
    const QString svg = QString::fromUtf8(readBytes(xFile));
    QStringList texts;
    static const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (const QRegularExpressionMatch &m : text.globalMatch(svg))
        texts += m.captured(1).trimmed();
    return texts;
}

} // namespace

class TestCliChart : public QObject {
    Q_OBJECT

    CliHome m_home;
    QString m_study;   // the demonstration study evaluated, element 2 split and costed
    QString m_hostile; // value-add splits of 5 000 categories, one named by 100 000 characters

private slots:
    void initTestCase() {
        const QString demo = m_home.path("demo.dod");
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", demo));
        QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner);
        const QString evaluated = m_home.path("evaluated.dod");
        QCOMPARE(m_home.run({"evaluate", demo, "-o", evaluated}).code, 0);

        // Shares and costs of element 2 as "Berechnen" leaves them.
        StudyFixture f;
        f.openStudy(evaluated);
        StringGrid &aa = f.s->StringGridAA;
        const QStringList values{"KSTD_V=60", "A_TG=1.5", "JMENGE=1000", "RPP=20", "IK=900"};
        for (const QString &v : values)
            aa.setCell(2, f.col(aa, v.section('=', 0, 0)), v.section('=', 1));
        ValueAddGrid &grid = f.s->StringGridWS();
        grid.ReadWSDef(f.store().ReadGridTabTitel("StringGridWS", "ZEMKZTWS", f.s->parameters()),
                       ValueAddCategories::forLanguage(*f.inst, f.data->definitionLines()));
        grid.setCell(1, ValueAddGrid::kColShare, "50");
        grid.setCell(2, ValueAddGrid::kColShare, "50");
        ValueAddCommand(*f.s).splitElement(2);
        m_study = m_home.path("study.dod");
        QVERIFY(f.s->DatenSpeichern(m_study));

        // The same split in the header (S_WS) and in element 2 (AS_WS):
        // "w" the largest, a category of 100 000 characters, then 4 998
        // small ones, 2 of them as large as the twelfth largest.
        QStringList lines{"w=50.0", QString(100000, u'x') + "=20.0"};
        for (int i = 0; i < 4998; ++i)
            lines += QStringLiteral("k%1=%2").arg(i).arg(i < 11 ? 9.0 - i * 0.5 : 0.01, 0, 'f', 2);
        const QString split = lines.join(StringGrid::kLineBreak);
        f.s->setRecordValue("ZEMKZT00", "S_WS", split);
        aa.setCell(2, f.col(aa, "AS_WS"), split);
        m_hostile = m_home.path("hostile.dod");
        QVERIFY(f.s->DatenSpeichern(m_hostile));
    }

    // However many categories and however long their names: the command
    // draws the largest eleven, the rest as "Sonstige", and every label
    // whole or cut to a bounded length with "…".
    void boundedLabelsAndSlices_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("study split (S_WS)") << QStringList{"ChartWS"};
        QTest::newRow("element split (AS_WS)") << QStringList{"ChartWSOpt", "--element", "2"};
    }
    void boundedLabelsAndSlices() {
        QFETCH(QStringList, args);
        const QString out = m_home.path(args.first() + "_hostile.svg");
        const CliRun r =
            m_home.run(QStringList{"chart", m_hostile, args.first(), out} + args.mid(1));
        QVERIFY2(r.code == 0, r.err.constData());
        const QStringList shown = svgTexts(out);
        QStringList slices;
        for (const QString &t : shown)
            if (t.contains(" %)")) slices += t;
        QVERIFY2(slices.size() == kChartMaxPoints, qPrintable(shown.join('|')));
        QVERIFY2(slices.first().startsWith("w: 50.0 ("), qPrintable(slices.first()));
        const QString longName = QString(kChartLabelChars - 1, u'x') + QChar(0x2026);
        QVERIFY2(slices.at(1).startsWith(longName + ": 20.0 ("), qPrintable(slices.at(1)));
        QVERIFY2(slices.at(2).startsWith("k0: 9.00 ("), qPrintable(slices.at(2)));
        // The rest together: k9 and k10 (4.5 and 4.0) and 4 987 of 0.01.
        QVERIFY2(slices.last().startsWith("Sonstige: 58.37 ("), qPrintable(slices.last()));
    }

    void svgReadBack_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("pie of an element's split")
            << QStringList{"ChartWSOpt", "--element", "2"}
            << QStringList{"Wertschöpfungsanteile nach Aufteilung", "w: 0.750 (50.0 %)",
                           "u: 0.750 (50.0 %)"}
            << QStringList();
        QTest::newRow("bars of an element's costs") << QStringList{"ChartFKOpt", "--element", "2"}
                                                    << QStringList{"Fertigungskostenvergleich",
                                                                   "EUR",
                                                                   "1500",
                                                                   "1200",
                                                                   "Summe FK",
                                                                   "Summe FK (Opt.)"}
                                                    << QStringList{"Summe FK", "Summe FK (Opt.)"};
        QTest::newRow("bars of the time types")
            << QStringList{"ChartZart"} << QStringList{"Zeitart-Gliederung in Prozent",
                                                       "%",
                                                       "54.3",
                                                       "8.5",
                                                       "28.5",
                                                       "8.7",
                                                       "S",
                                                       "TB",
                                                       "TM",
                                                       "TN"}
            << QStringList{"S", "TB", "TM", "TN"};
    }
    void svgReadBack() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, texts);
        const QString out = m_home.path(args.first() + ".svg");
        // No display and no platform chosen: the command finds its own.
        const CliRun r =
            m_home.run(QStringList{"chart", m_study, args.first(), out} + args.mid(1), [] {
                for (const char *v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                    unsetenv(v);
            });
        QVERIFY2(r.code == 0, r.err.constData());
        const QStringList shown = svgTexts(out);
        for (const QString &t : texts)
            QVERIFY2(shown.contains(t), qPrintable(t + " not in " + shown.join('|')));
        // Bars: each name twice, in the legend and below its bar on the axis.
        QFETCH(QStringList, categories);
        for (const QString &c : categories)
            QVERIFY2(shown.count(c) == 2, qPrintable(c + " in " + shown.join('|')));
    }

    // In English the chart's own texts are the translation's.
    void englishTitles_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("title");
        QTest::newRow("pie") << QStringList{"ChartWSOpt", "--element", "2"}
                             << "Value-add shares by split";
        QTest::newRow("bars") << QStringList{"ChartZart"} << "Time types in percent";
    }
    void englishTitles() {
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        CliHome english;
        QVERIFY(english.speakEnglish());
        const QString out = english.path(args.first() + ".svg");
        const CliRun r =
            english.run(QStringList{"chart", m_study, args.first(), out} + args.mid(1));
        QVERIFY2(r.code == 0, r.err.constData());
        const QStringList shown = svgTexts(out);
        QVERIFY2(shown.contains(title), qPrintable(shown.join('|')));
    }

    // PNG and PDF by the extension; the picture is really one.
    void otherFormats_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << "ws.png" << QByteArray("\x89PNG");
        QTest::newRow("pdf") << "ws.pdf" << QByteArray("%PDF");
    }
    void otherFormats() {
        QFETCH(QString, name);
        const QString out = m_home.path(name);
        QCOMPARE(m_home.run({"chart", m_study, "ChartWS", out}).code, 0);
        QTEST(readBytes(out).left(4), "magic");
    }

    // A chart without a positive value, an unknown chart or format, and an
    // element the study does not have: a message, and nothing written.
    void refused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("hidden chart")
            << QStringList{"ChartIKOpt", "x.svg"} << 1 << "chart ChartIKOpt has no positive value";
        QTest::newRow("unknown chart") << QStringList{"ChartX", "x.svg"} << 2 << "no chart ChartX";
        QTest::newRow("unknown format")
            << QStringList{"ChartWS", "x.gif"} << 2 << "no picture format";
        QTest::newRow("no such element")
            << QStringList{"ChartWSOpt", "x.svg", "--element", "99"} << 1 << "no element 99";
    }
    void refused() {
        QFETCH(QStringList, args);
        args[1] = m_home.path(args.at(1));
        const CliRun r = m_home.run(QStringList{"chart", m_study} + args);
        QTEST(r.code, "code");
        QFETCH(QString, message);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        QVERIFY(!QFile::exists(args.at(1)));
    }
};

QTEST_GUILESS_MAIN(TestCliChart)
#include "test_cli_chart.moc"
