// The page "Simulation - Zeit/SVZ-Analyse" through the window: the button
// "Simulation" with the number of cycles typed into its field on the
// evaluated demonstration study, and on the demonstration SVZ analysis a
// double click on a code and "Ergebnis  berechnen".
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "common/numbers.h"
#include "common/system_format.h"
#include "study/work_elements.h"
#include "study_fixture.h"
#include "user_clicks.h"
#include "temporary_registry.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

class TestSimulationPage : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    std::unique_ptr<StudyFixture> m_f;
    std::unique_ptr<WorkElements> m_we;
    std::unique_ptr<TZemkvidF> m_window;

    StudySession &s() { return *m_f->s; }
    bool openTab(QTabWidget *pages, int page) { return clickTab(pages, page); }
    bool click(const char *button) { return clickButton(m_window.get(), button); }
    // A study of the installation opened in the window.
    void open(const QString &xName) {
        const QString file = m_f->exe + xName;
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/" + xName, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        s().setStudyPath(file);
        m_window->vReadDatList(file);
        m_window->resize(1366, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private slots:
    void init() {
        SystemFormat::instance().reset();
        m_f = std::make_unique<StudyFixture>();
        QVERIFY(m_f->isValid());
        // The sample code catalog of SVZ level 0.
        QDir().mkpath(m_f->exe + "MTM_DATA/deutsch");
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/MTM_DATA/deutsch/ZEMKSVI0.INA",
                            m_f->exe + "MTM_DATA/deutsch/ZEMKSVI0.INA"));
        m_f->inst->MtmDataDir = m_f->exe + "MTM_DATA/deutsch/";
        m_we = std::make_unique<WorkElements>(s());
        m_window = std::make_unique<TZemkvidF>(s(), *m_we);
    }
    void cleanup() {
        m_window.reset();
        m_we.reset();
        m_f.reset();
        SystemFormat::instance().reset();
    }

    // Six elements, three cycles typed in, the disturbance of the study
    // inserted into the third cycle.
    void simulationOfTheDemoStudy() {
        open("demo_video.dod");
        QVERIFY(openTab(m_window->pageControl1(), TZemkvidF::PageErgebnis));
        QVERIFY(click("gbErgebnis"));
        QVERIFY(openTab(m_window->pageControl1(), TZemkvidF::PageVideo));
        QVERIFY(openTab(m_window->pageControl2(), TZemkvidF::PageSimulation));

        auto *cycles = m_window->findChild<QSpinBox *>("rgZY");
        QVERIFY(cycles && cycles->isVisible());
        QTest::mouseClick(cycles, Qt::LeftButton);
        QWidget *typed = QApplication::focusWidget();
        QVERIFY(typed && (typed == cycles || cycles->isAncestorOf(typed)));
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed, "3");
        QTest::keyClick(typed, Qt::Key_Return);
        QCOMPARE(cycles->value(), 3);
        QCOMPARE(s().headerValue("DOD_ZYK"), QString("3"));
        QCOMPARE(s().simulationCycles(), 3); // for the next load of the elements

        QVERIFY(click("agbSimulation"));
        const StringGrid &g2 = s().StringGrid2;
        const QStringList elements = m_f->column(g2, "SAA");
        QCOMPARE(elements.size(), 6 * 3 + 2);
        QCOMPARE(elements.mid(0, 6), QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(m_f->column(g2, "AA_ZY").mid(12, 1), QStringList({"3"}));
        QCOMPARE(m_f->column(g2, "SK").count("-"), 1);
        GridView *view = m_window->viewOf(g2);
        QVERIFY(view && view->isVisible());
        QCOMPARE(s().currentMeasuredIndex(), int(StudySession::Grid2));

        const QByteArray shots = qgetenv("ZZ_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            m_window->grab().save(QString::fromLocal8Bit(shots) + "/simulation_page.png");
    }

    // A double click on a code of the code grid adds an element with its
    // results; "Ergebnis  berechnen" computes the totals with its status
    // texts; the study simulates on opening.
    void svzAnalysis() {
        open("demo_svz.dod");
        QCOMPARE(s().analysis(), StudySession::Analysis::SV);
        // The stored three cycles of the seven elements with a time per
        // piece (the setup element has none).
        QCOMPARE(LastUsedRow(s().StringGrid2), 7 * 3);
        GridView *codes = m_window->viewOf(s().StringGridSVZ);
        QVERIFY(codes && codes->isVisible());
        const int row = m_f->column(s().StringGridSVZ, "ABL_NR").indexOf("ZG30") + 1;
        QVERIFY(row > 0);
        const int last = LastUsedRow(s().StringGridAA);
        s().StringGridAA.setCurrentRow(s().StringGridAA.gridRowCount() - 1);
        const QModelIndex at = codes->indexOf(row, 1);
        codes->scrollTo(at);
        QTest::mouseDClick(codes->viewport(), Qt::LeftButton, {}, codes->visualRect(at).center());
        QCOMPARE(LastUsedRow(s().StringGridAA), last + 1);
        QCOMPARE(m_f->cell(s().StringGridAA, last + 1, "CODE"), QString("ZG30"));
        QCOMPARE(StrToFloatAny(m_f->cell(s().StringGridAA, last + 1, "TEG")), 52.0);

        const double before = StrToFloatAny(s().recordValue("ZEMKSV02", "GTE"));
        QVERIFY(openTab(m_window->pageControl1(), TZemkvidF::PageErgebnis));
        QVERIFY(click("gbErgebnis"));
        QCOMPARE(StrToFloatAny(s().recordValue("ZEMKSV02", "GTE")), before + 52);
        const QStringList status = m_f->dialogs.statusTexts;
        QVERIFY(status.contains(" 1 / 9 Ablaufabschnitte werden ausgewertet"));
        QVERIFY(status.contains("Gesamtergebnis wird berechnet"));
    }
};

QTEST_MAIN(TestSimulationPage)
#include "test_simulation_page.moc"
