// The evaluation on the data window: "Ergebnis  berechnen" on the demo study
// gives the header the same results as the command-line program, and the
// detail grid of " Daten " follows the element row with Min/Max/MPos.
#include "app/data_window.h"
#include "app/result_page.h"
#include "common/numbers.h"
#include "common/registry.h"
#include "common/system_format.h"
#include "study/definition_store.h"
#include "study/work_elements.h"
#include "study_fixture.h"
#include "temporary_registry.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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
};

QTEST_MAIN(TestResultPage)
#include "test_result_page.moc"
