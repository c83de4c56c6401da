// zizivudiz-cli report: the study report of the demonstration study as an
// A4 PDF, made without a display and read back with poppler (page count and
// size, the texts, the pictures drawn, the pages as PNG); a picture whose
// file is missing is left out of the report and kept in the study; the
// study file stays as it was; the captions follow the program language.
#include "cli_home.h"
#include "study/study_session.h"
#include "study_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

struct Tool {
    int code = -1;
    QString out;
};

Tool runTool(const QString &xProgram, const QStringList &xArgs) {
    QProcess p;
    p.start(xProgram, xArgs);
    Tool t;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return t;
    t.code = p.exitCode();
    t.out = QString::fromUtf8(p.readAllStandardOutput());
    return t;
}

bool havePoppler() {
    for (const char *tool : {"pdfinfo", "pdftotext", "pdftoppm", "pdfimages"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    return true;
}

// The width and height of a PNG file from its header; {0, 0} for no PNG.
QSize pngSize(const QString &xFile) {
    const QByteArray b = readBytes(xFile);
    if (b.size() < 24 || !b.startsWith("\x89PNG")) return {};
    const auto u32 = [&](int i) {
        return int((uchar(b[i]) << 24) | (uchar(b[i + 1]) << 16) | (uchar(b[i + 2]) << 8) |
                   uchar(b[i + 3]));
    };
    return {u32(16), u32(20)};
}

} // namespace

class TestCliReport : public QObject {
    Q_OBJECT

    CliHome m_home;
    QString m_study;   // the demonstration study with a picture and a missing one
    QString m_picture; // the picture that exists

private slots:
    void initTestCase() {
        if (!havePoppler()) QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) not installed");
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) QSKIP("ffmpeg not installed");
        // A still of the demonstration video as the study's picture.
        m_picture = m_home.path("Montage_0.jpg");
        QCOMPARE(runTool("ffmpeg", {"-loglevel", "error", "-ss", "3", "-i",
                                    ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.mp4", "-frames:v",
                                    "1", m_picture})
                     .code,
                 0);
        StudyFixture f;
        QVERIFY(f.isValid());
        f.openStudy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod");
        f.s->setRecordValue("ZEMKZT00", "BILD", m_picture + "," + m_home.path("fehlt_1.jpg"));
        m_study = m_home.path("demo.dod");
        QVERIFY(f.s->DatenSpeichern(m_study));
    }

    void reportOfTheDemonstrationStudy() {
        const QByteArray before = readBytes(m_study);
        const QString pdf = m_home.path("bericht.pdf");
        const CliRun run = m_home.run({"report", m_study, pdf});
        QVERIFY2(run.code == 0, run.err.constData());
        QCOMPARE(readBytes(m_study), before);

        const Tool info = runTool("pdfinfo", {pdf});
        QCOMPARE(info.code, 0);
        QVERIFY2(info.out.contains(
                     QRegularExpression("Page size:\\s+595[.\\d]* x 84[12][.\\d]* pts \\(A4\\)")),
                 qPrintable(info.out));
        const int pages =
            QRegularExpression("Pages:\\s+(\\d+)").match(info.out).captured(1).toInt();
        QCOMPARE(pages, 3);

        const Tool text = runTool("pdftotext", {"-layout", pdf, "-"});
        QCOMPARE(text.code, 0);
        // Header, results computed from the measured values (the stored study
        // has none), the build-up, the elements, charts and the picture.
        for (const char *expected :
             {"Zeitaufnahme: ZA-DEMO-01", "Kopfdaten", "Teile-Nummer", "4711-020", "Ergebnis",
              "0.1262", "Epsilon", "2.46", "Aufnahmezeit", "Aufbau der Vorgabezeit",
              "Ablaufabschnitte", "Teil greifen", "Eps %", "n erf.", "Diagramme", "Bilder",
              "Montage_0.jpg"})
            QVERIFY2(text.out.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.out.contains("fehlt_1.jpg"));
        // The element lines: number, name, time type, mean time ... epsilon, required cycles.
        QVERIFY(text.out.contains(QRegularExpression(
            "1\\s+Teil greifen\\s+TB\\s+0\\.0167\\s+0\\.0175\\s+5\\s+7\\.89\\s+8")));
        QVERIFY(text.out.contains(
            QRegularExpression("4\\s+Bohren\\s+TM\\s+0\\.0334\\s+0\\.0334\\s+5\\s+0\\.20\\s+0")));
        // Each element with its description below its name.
        QVERIFY2(text.out.contains(QRegularExpression("Teil greifen[^\\n]*\\n\\s+Rohteil aus dem")),
                 qPrintable(text.out));
        QVERIFY(text.out.contains(QRegularExpression("Bohrung mit\\s+Vorschub")));

        // The charts are drawn as shapes and text, not as pictures: their
        // titles, legends, values and the bars' names on the axis are text
        // of the page (each time type twice: legend and axis).
        const qsizetype charts = text.out.indexOf("Diagramme");
        const QString chartText = text.out.mid(charts, text.out.indexOf("Bilder") - charts);
        for (const char *expected : {"Wertschöpfungsanteile", "Zeitart-Gliederung in Prozent",
                                     "u: 0.0759 (69.4 %)", "54.3"})
            QVERIFY2(chartText.contains(QString::fromUtf8(expected)), qPrintable(chartText));
        for (const char *timeType : {"S", "TB", "TM", "TN"})
            QVERIFY2(
                chartText.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(timeType))) == 2,
                qPrintable(timeType + QStringLiteral(" in ") + chartText));
        // Only the study's picture is a picture in the pages.
        const Tool images = runTool("pdfimages", {"-list", pdf});
        QCOMPARE(images.out.count(QRegularExpression("\\n\\s+\\d+\\s+\\d+\\s+image")), 1);

        // The pages as pictures, A4 at 50 dpi.
        const QString prefix = m_home.path("seite");
        QCOMPARE(runTool("pdftoppm", {"-r", "50", "-png", pdf, prefix}).code, 0);
        for (int p = 1; p <= pages; ++p)
            QCOMPARE(pngSize(prefix + QString("-%1.png").arg(p)), QSize(414, 585));

        // The missing picture stays in the study's list.
        QVERIFY(readBytes(m_study).contains("fehlt_1.jpg"));
    }

    // The captions come from the definition file of the program language,
    // the report's own headings from its translation.
    void captionsInTheProgramLanguage() {
        CliHome english;
        QVERIFY(english.speakEnglish());
        const QString pdf = english.path("report.pdf");
        const CliRun run = english.run({"report", m_study, pdf});
        QVERIFY2(run.code == 0, run.err.constData());
        const QString text = runTool("pdftotext", {pdf, "-"}).out;
        QVERIFY(text.contains("Study name"));
        QVERIFY(text.contains("Time per unit (standard time) in minutes"));
        QVERIFY(!text.contains("ZA-Bezeichnung"));
        for (const char *heading : {"Work elements", "Charts", "Pictures"})
            QVERIFY2(text.contains(QLatin1String(heading)), heading);
        for (const char *heading : {"Ablaufabschnitte", "Diagramme", "Bilder"})
            QVERIFY2(!text.contains(QLatin1String(heading)), heading);
    }

    void wrongCalls_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("no output") << QStringList{"report", "x.dod"} << 2;
        QTest::newRow("not a pdf") << QStringList{"report", "x.dod", "x.png"} << 2;
        QTest::newRow("missing study") << QStringList{"report", "fehlt.dod", "x.pdf"} << 1;
    }
    void wrongCalls() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        args.replaceInStrings(QRegularExpression("^x\\."), m_home.path("x."));
        QCOMPARE(m_home.run(args).code, code);
        QVERIFY(!QFile::exists(m_home.path("x.pdf")));
    }
};

QTEST_GUILESS_MAIN(TestCliReport)
#include "test_cli_report.moc"
