// The evaluation on the data window: "Ergebnis  berechnen" on the demo study
// gives the header the same results as the command-line program, and the
// detail grid of " Daten " follows the element row with Min/Max/MPos.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/result_page.h"
#include "common/numbers.h"
#include "common/registry.h"
#include "common/system_format.h"
#include "study/definition_store.h"
#include "study/work_elements.h"
#include "study_fixture.h"
#include "temporary_registry.h"
#include "user_clicks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

class TestResultPage : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    std::unique_ptr<StudyFixture> m_f;
    std::unique_ptr<WorkElements> m_we;
    std::unique_ptr<TZemkvidF> m_window;
    QString m_demo;

    StudySession &s() { return *m_f->s; }
    // The single times in HM of the detail rows shown.
    QList<int> shownEz() {
        QList<int> ez;
        for (int row : s().StringGridMWD.shownRows())
            if (row > 0) ez << StrToIntLead(m_f->cell(s().StringGridMWD, row, "EZ"));
        return ez;
    }
    int currentEz() {
        return StrToIntLead(m_f->cell(s().StringGridMWD, s().StringGridMWD.currentRow(), "EZ"));
    }
    QString element(int row, const char *field) { return m_f->cell(s().StringGridAA, row, field); }

    // What a user does: a click on a page's tab, on a button, on a cell.
    bool openPage(int page) { return clickTab(m_window->pageControl1(), page); }
    bool click(const char *button) { return clickButton(m_window.get(), button); }
    bool clickRow(const StringGrid &grid, int row) {
        return ::clickRow(m_window->viewOf(grid), row);
    }
    bool evaluate() { return openPage(TZemkvidF::PageErgebnis) && click("gbErgebnis"); }

private slots:

    void init() {
        SystemFormat::instance().reset();
        m_f = std::make_unique<StudyFixture>();
        QVERIFY(m_f->isValid());
        m_demo = m_f->exe + "demo_video.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", m_demo));
        QFile::setPermissions(m_demo, QFile::ReadOwner | QFile::WriteOwner);
        m_we = std::make_unique<WorkElements>(s());
        m_window = std::make_unique<TZemkvidF>(s(), *m_we);
        s().setStudyPath(m_demo);
        m_window->vReadDatList(m_demo);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        m_we.reset();
        m_f.reset();
        SystemFormat::instance().reset();
    }

    // The button evaluates the study in place, as the command-line program
    // does on a copy of the same file.
    void buttonGivesTheCliResults() {
        const QString copy = m_f->exe + "copy.dod";
        QVERIFY(QFile::copy(m_demo, copy));
        QProcess cli;
        cli.start(ZZ_BUILD_DIR "/zizivudiz-cli", {"--home", m_f->exe, "evaluate", copy});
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
            StudySession other(*m_f->data, m_f->units, m_f->dialogs, main);
            other.vReadDatList(file);
            return other.recordValues("ZEMKZT00");
        };
        QCOMPARE(header(m_demo), header(copy));
        QVERIFY(m_f->dialogs.statusTexts.last().contains("te = " +
                                                         FloatToStrDez(4, StrToFloatAny(gte))));
    }

    void detailGridFollowsTheElement() {
        m_window->pageControl1()->setCurrentIndex(TZemkvidF::PageDaten);
        s().StringGridAA.setCurrentRow(2);
        const QList<int> ez = shownEz();
        QCOMPARE(ez.size(), 5); // element 2 was measured in five cycles
        for (int row : s().StringGridMWD.shownRows())
            if (row > 0) QCOMPARE(m_f->cell(s().StringGridMWD, row, "SAA"), QString("2"));

        auto *min = m_window->findChild<QPushButton *>("agbMin");
        auto *max = m_window->findChild<QPushButton *>("agbMax");
        QVERIFY(min && max && m_window->findChild<QPushButton *>("agbMPos"));
        QTest::mouseClick(min, Qt::LeftButton);
        QCOMPARE(currentEz(), *std::min_element(ez.begin(), ez.end()));
        QTest::mouseClick(max, Qt::LeftButton);
        QCOMPARE(currentEz(), *std::max_element(ez.begin(), ez.end()));
    }

    // "Merker" on the largest single time of element 2: the evaluation
    // leaves it out of the mean and sums it in A_TI0, "MPos" finds it; a
    // second "Merker" counts it again.
    void merkerMarksAnOutlier() {
        QVERIFY(evaluate());
        const QString sum = element(2, "A_TI");
        QCOMPARE(element(2, "A_N"), QString("5"));

        QVERIFY(openPage(TZemkvidF::PageDaten));
        QVERIFY(clickRow(s().StringGridAA, 2));
        QVERIFY(click("agbMax"));
        const int row = s().StringGridMWD.currentRow();
        const double largest = StrToFloatAny(m_f->cell(s().StringGridMWD, row, "EZ"));
        QVERIFY(largest > 0);
        QVERIFY(click("btnMerker"));
        QVERIFY(s().isModified());
        QVERIFY(StrToFloatAny(m_f->cell(s().StringGrid1, row, "M_FZ")) < 0);

        QVERIFY(evaluate());
        QCOMPARE(element(2, "A_N"), QString("4"));
        QCOMPARE(StrToFloatAny(element(2, "A_TI0")), largest / 100);
        QCOMPARE(StrToFloatAny(element(2, "A_TI")),
                 std::round((StrToFloatAny(sum) - largest / 100) * 10000) / 10000);
        QCOMPARE(StrToFloatAny(element(2, "A_TIM")),
                 std::round(StrToFloatAny(element(2, "A_TI")) / 4 * 10000) / 10000);

        QVERIFY(openPage(TZemkvidF::PageDaten));
        QVERIFY(clickRow(s().StringGridAA, 2));
        QVERIFY(clickRow(s().StringGridMWD, s().StringGridMWD.shownRows().constFirst()));
        QVERIFY(click("agbMPos"));
        QCOMPARE(s().StringGridMWD.currentRow(), row);
        QCOMPARE(StrToFloatAny(m_f->cell(s().StringGridMWD, row, "EZ")), -largest);
        QVERIFY(click("btnMerker"));

        QVERIFY(evaluate());
        QCOMPARE(element(2, "A_N"), QString("5"));
        QCOMPARE(element(2, "A_TI"), sum);
        QCOMPARE(StrToFloatAny(element(2, "A_TI0")), 0.0);
    }

    // The allowances used last fill a blank header on screen as soon as the
    // page " Ergebnis " opens; showing the page changes nothing of the study
    // (leaving it neither), the evaluation writes them into the record.
    void rememberedAllowancesWhenThePageOpens() {
        QStringList header = s().recordValues("ZEMKZT00");
        const int pzp = s().store().fieldNumber("ZEMKZT00", "PZP");
        header[pzp].clear();
        s().setRecordValues("ZEMKZT00", header);
        s().setModified(false);
        s().parameters().setValue("PZP", "3.5");

        QVERIFY(openPage(TZemkvidF::PageErgebnis));
        auto *edit = m_window->findChild<QLineEdit *>("f00_PZP");
        QVERIFY(edit);
        QCOMPARE(edit->text(), QString("3.5"));
        QVERIFY(s().recordValue("ZEMKZT00", "PZP").isEmpty());
        QVERIFY(openPage(TZemkvidF::PageVideo));
        QVERIFY(s().recordValue("ZEMKZT00", "PZP").isEmpty());
        QVERIFY(!s().isModified());

        QVERIFY(evaluate());
        QCOMPARE(s().recordValue("ZEMKZT00", "PZP"), QString("3.5"));
        QCOMPARE(edit->text(), QString("3.5"));
        QVERIFY(s().isModified());
    }

    // "Tg + Prozess (%)": ticked, the allowances are computed on the basic
    // time plus the allowance on unaffectable time (here 100 % of it); the
    // choice is kept.
    void processOption() {
        QVERIFY(openPage(TZemkvidF::PageErgebnis));
        auto *tuz = m_window->findChild<QLineEdit *>("f00_GTUZP");
        QVERIFY(tuz);
        QTest::mouseClick(tuz, Qt::LeftButton);
        tuz->selectAll();
        QTest::keyClicks(tuz, "100");
        const auto value = [this](const char *field) {
            return StrToFloatAny(s().recordValue("ZEMKZT00", field));
        };
        QVERIFY(click("gbErgebnis"));
        const double onBasicTime = value("GTER");
        QVERIFY(value("GTUZ") > 0.01);

        QVERIFY(click("cbProzess"));
        QCOMPARE(s().parameters().value("cbProzess"), QString("1"));
        QVERIFY(click("gbErgebnis"));
        QVERIFY(std::fabs(value("GTER") - onBasicTime - value("GTUZ") * value("GZER") / 100) <
                0.00015);

        // A new window shows the box as it was left.
        m_window.reset();
        m_window = std::make_unique<TZemkvidF>(s(), *m_we);
        auto *box = m_window->findChild<QCheckBox *>("cbProzess");
        QVERIFY(box && box->isChecked());
    }
};

QTEST_MAIN(TestResultPage)
#include "test_result_page.moc"
