// The study's exports as a user reaches them in the running program: the
// button "Excel-Export" of the result page saves what was typed and
// evaluated and writes the export file and the result workbook beside the
// study; "Datei" › "Bericht (PDF)..." writes the report into the file the
// user chose.
#include "app/data_window.h"
#include "study/study_session.h"
#include "study_fixture.h"
#include "user_clicks.h"
#include "window_app.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {
constexpr int kSettle = 10000;
} // namespace

class TestReportActions : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp; // one per test
    std::unique_ptr<WindowApp> m_app;
    QString m_study;

    TZemkvidF *data() const { return m_app->window->dataWindow(); }

private slots:
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        const QString inst = m_tmp->filePath("inst");
        QVERIFY(WindowApp::makeInstallation(inst));
        m_study = m_tmp->filePath("studie/demo.dod");
        QVERIFY(WindowApp::makeStudy(m_study, "demo_video.mp4", 36660));
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.mp4",
                            m_tmp->filePath("studie/demo_video.mp4")));
        m_app = std::make_unique<WindowApp>();
        QVERIFY(m_app->start(inst, m_tmp->filePath("tmp"), m_study));
        QVERIFY(QTest::qWaitFor([this] { return data() && data()->isVisible(); }, kSettle));
    }
    void cleanup() {
        m_app.reset();
        m_tmp.reset();
    }

    void excelExportButton() {
        TZemkvidF &w = *data();
        QVERIFY(clickTab(w.pageControl1(), TZemkvidF::PageErgebnis));
        QVERIFY(clickButton(&w, "gbErgebnis"));
        // A header field typed and not stored yet.
        auto *name = w.findChild<QLineEdit *>("f00_ZA_NR");
        QVERIFY(name);
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, "ZA-77");
        // Asked whether to save the changes first: yes.
        m_app->dialogs.answers = {UserDialogs::Answer::Yes};
        QVERIFY(clickButton(&w, "gbExcel"));
        QCOMPARE(m_app->dialogs.questions.size(), 1);

        const QString base = m_tmp->filePath("studie/demo");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(base + ".xlsx"), kSettle);
        QVERIFY(QFile::exists(base + "_v.mc1"));
        const QByteArray saved = readBytes(m_study);
        QVERIFY(saved.contains("\tZA-77\t"));
        QVERIFY(saved.contains("\t0.1262\t"));
        QVERIFY(readBytes(base + "_v.mc1").contains("\x04ZA-77\x04"));
        QVERIFY(!w.session().isModified());
    }

    void reportFromTheMenu() {
        const QString pdf = m_tmp->filePath("bericht.pdf");
        m_app->dialogs.fileNames << pdf;
        TZIZIVUDIZF &main = *m_app->window;
        QMenuBar *bar = main.menuBar();
        QMenu *datei = main.findChild<QMenu *>("Datei1");
        QVERIFY(datei);
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(datei->menuAction()).center());
        QVERIFY(QTest::qWaitFor([&] { return datei->isVisible(); }, kSettle));
        auto *report = main.findChild<QAction *>("BerichtPDF1");
        QVERIFY(report && report->isVisible());
        QTest::mouseClick(datei, Qt::LeftButton, {}, datei->actionGeometry(report).center());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), kSettle);
        QVERIFY(readBytes(pdf).startsWith("%PDF"));
        QVERIFY(m_app->dialogs.statusTexts.contains("Bericht (PDF): " + pdf));
    }
};

QTEST_MAIN(TestReportActions)
#include "test_report_actions.moc"
