// The evaluation on the data window: "Ergebnis  berechnen" on the demo study
// gives the header the same results as the command-line program, and the
// detail grid of " Daten " follows the element row with Min/Max/MPos.
#include "app/data_window.h"
#include "app/result_page.h"
#include "common/installation.h"
#include "common/numbers.h"
#include "common/registry.h"
#include "common/system_format.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

bool copyTree(const QString &from, const QString &to) {
    QDir().mkpath(to);
    for (const QFileInfo &fi :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + fi.fileName();
        if (fi.isDir() ? !copyTree(fi.filePath(), target)
                       : fi.suffix() != QLatin1String("mp4") && !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

class TestResultPage : public QObject {
    Q_OBJECT

    QTemporaryDir m_registry;
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_demo;
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<TimeUnits> m_units;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<NoVideoMainWindow> m_main;
    std::unique_ptr<StudySession> m_session;
    std::unique_ptr<WorkElements> m_we;
    std::unique_ptr<TZemkvidF> m_window;

    StudySession &s() { return *m_session; }
    int mwdColumn(const char *field) {
        return m_data->store().gridColumn(s().StringGridMWD.objectName(), QLatin1String(field));
    }
    // The single time in HM of the shown detail rows.
    QList<int> shownEz() {
        QList<int> ez;
        for (int row : s().StringGridMWD.shownRows())
            if (row > 0) ez << StrToIntLead(s().StringGridMWD.cell(row, mwdColumn("EZ")));
        return ez;
    }

private slots:
    void initTestCase() { setRegistryDirectory(m_registry.path() + "/"); }
    void cleanupTestCase() { setRegistryDirectory(QString()); }

    void init() {
        SystemFormat::instance().reset();
        m_root = std::make_unique<QTemporaryDir>();
        const QString exe = m_root->path() + "/";
        QVERIFY(copyTree(ZZ_SOURCE_DIR "/data", m_root->path()));
        m_demo = exe + "ZemkMobil/demo_video.dod";
        SystemInfo sys;
        sys.userName = "anna";
        sys.systemTempPath = exe + "tmp/";
        sys.env = [](const QString &) { return QString(); };
        m_inst = std::make_unique<Installation>(exe, sys);
        m_inst->InitVerzeichnisse();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_data = std::make_unique<DataModule>(*m_inst);
        m_data->start(m_dialogs.get());
        m_units = std::make_unique<TimeUnits>();
        InitTimeUnits(*m_units, *m_data);
        m_main = std::make_unique<NoVideoMainWindow>();
        m_session = std::make_unique<StudySession>(*m_data, *m_units, *m_dialogs, *m_main);
        m_we = std::make_unique<WorkElements>(*m_session);
        m_window = std::make_unique<TZemkvidF>(*m_session, *m_we);
        s().setStudyPath(m_demo);
        m_window->vReadDatList(m_demo);
    }
    void cleanup() {
        m_window.reset();
        m_we.reset();
        m_session.reset();
        m_main.reset();
        m_units.reset();
        m_data.reset();
        m_dialogs.reset();
        m_inst.reset();
        m_root.reset();
        SystemFormat::instance().reset();
    }

    // The button evaluates the study in place, as the command-line program
    // does on a copy of the same file.
    void buttonGivesTheCliResults() {
        const QString copy = m_root->path() + "/copy.dod";
        QVERIFY(QFile::copy(m_demo, copy));
        QProcess cli;
        cli.start(ZZ_BUILD_DIR "/zizivudiz-cli", {"--home", m_root->path(), "evaluate", copy});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);

        auto *button = m_window->findChild<QPushButton *>("gbErgebnis");
        QVERIFY(button && button->isEnabled());
        QVERIFY(s().recordValue("ZEMKZT00", "GTE").isEmpty());
        m_window->pageControl1()->setCurrentIndex(TZemkvidF::PageErgebnis);
        QTest::mouseClick(button, Qt::LeftButton);
        const QString gte = s().recordValue("ZEMKZT00", "GTE");
        QVERIFY(StrToFloatAny(gte) > 0);
        QVERIFY(s().isModified());
        QVERIFY(s().DatenSpeichern(m_demo));

        // Both files now carry the same results in the header.
        auto header = [this](const QString &file) {
            NoVideoMainWindow main;
            StudySession other(*m_data, *m_units, *m_dialogs, main);
            other.vReadDatList(file);
            return other.recordValues("ZEMKZT00");
        };
        QCOMPARE(header(m_demo), header(copy));
        QVERIFY(
            m_dialogs->statusTexts.last().contains("te = " + FloatToStrDez(4, StrToFloatAny(gte))));
    }

    void detailGridFollowsTheElement() {
        m_window->pageControl1()->setCurrentIndex(TZemkvidF::PageDaten);
        s().StringGridAA.setCurrentRow(2);
        const QList<int> ez = shownEz();
        QCOMPARE(ez.size(), 5); // element 2 was measured in five cycles
        for (int row : s().StringGridMWD.shownRows())
            if (row > 0) QCOMPARE(StrToIntLead(s().StringGridMWD.cell(row, mwdColumn("SAA"))), 2);

        auto *min = m_window->findChild<QPushButton *>("agbMin");
        auto *max = m_window->findChild<QPushButton *>("agbMax");
        QVERIFY(min && max && m_window->findChild<QPushButton *>("agbMPos"));
        QTest::mouseClick(min, Qt::LeftButton);
        QCOMPARE(
            StrToIntLead(s().StringGridMWD.cell(s().StringGridMWD.currentRow(), mwdColumn("EZ"))),
            *std::min_element(ez.begin(), ez.end()));
        QTest::mouseClick(max, Qt::LeftButton);
        QCOMPARE(
            StrToIntLead(s().StringGridMWD.cell(s().StringGridMWD.currentRow(), mwdColumn("EZ"))),
            *std::max_element(ez.begin(), ez.end()));
    }
};

QTEST_MAIN(TestResultPage)
#include "test_result_page.moc"
