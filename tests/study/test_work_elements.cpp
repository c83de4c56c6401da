// Editing the work-element table on a study loaded from a real document with
// the shipped definition file: choices in cells and from the list boxes, how
// a catalog item fills code and description, new element rows, selection by
// number, the editing mode, row operations, clipboard, export, pictures,
// form fields and the measures of an element.
#include "common/codec1252.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/system_format.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/catalogs.h"
#include "study/current_record.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/point_recorder.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "study_fixture.h"
#include "temporary_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Each list box item is a code followed by its catalog text. The text after the code ("Rüsten" for
// TR) is what the description takes when it follows the catalog.
const QStringList kTimeTypes = {"TB Tätigkeit beeinflussbar", "TR Rüsten", "TW Warten"};
// Activities in the same code-and-text form as the time types.
const QStringList kActivities = {"V1 Schrauben", "V2 Nieten"};

// Elements 1 to 3 (POS 10, empty, 30; element 2 carries its time type's
// catalog text, element 1 a typed one), further ones up to xElements, and
// measures: two for element 1, one for element 2.
QString studyText(int xElements) {
    // The study uses the ZT analysis, with tab-separated rows ending in CRLF. Each row ends with
    // an extra tab, and element 2's description is exactly TB's catalog text, so tests can tell
    // catalog text from typed text.
    QString text = "[DOD]\r\nDOD_P=ZT\r\n\r\n"
                   "[ZEMKZT10]\r\nAA_NR\tPOS\tFOLGE\tZART\tVORG\tBESCHR1\tBILD\tIK\r\n"
                   "1\t10\t\tTB\t\tTeil greifen\t\t\t\r\n"
                   "2\t\t\tTB\t\tTätigkeit beeinflussbar\t\t\t\r\n"
                   "3\t30\t5\tTR\t\tRüsten\t\t\t\r\n";
    // Extra elements get an empty POS and a text "Schritt N", so direct dial has element numbers
    // up to 12.
    for (int e = 4; e <= xElements; ++e)
        text += QString("%1\t\t\tTB\t\tSchritt %1\t\t\t\r\n").arg(e);
    // Measures give AA_NR as the element and OIK as the cost. Element 1 has 100.50 and 50, which
    // sum to 150.50; element 2 has 200; element 3 has none. The amortisation test relies on these
    // sums.
    text += "\r\n[ZEMKZTPO]\r\nAA_NR\tMNR\tMASSN\tOIK\r\n"
            "1\t1\tVorrichtung\t100.50\t\r\n"
            "2\t1\tGreifer\t200\t\r\n"
            "1\t2\tAblage\t50\t\r\n";
    return text;
}

} // namespace

class TestWorkElements : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    // A fresh fixture is built in init for every test, so no study state carries over between
    // tests.
    std::unique_ptr<StudyFixture> m_f;
    QString m_exe;
    // Built on the fixture's session, so it must be released before the fixture.
    std::unique_ptr<WorkElements> m_we;
    // The fake clock handed to WorkElements. Tests advance it by hand to land inside or outside
    // the 200 ms window in which repeated selections and clicks are ignored.
    qint64 m_now = 10000;
    // Everything the recorder and the hooks receive, in call order; tests compare it with the
    // expected list.
    QStringList m_log;

    StudySession &s() { return *m_f->s; }
    StringGrid &aa() { return m_f->s->StringGridAA; }
    WorkElements &we() { return *m_we; }

    int column(const StringGrid &grid, const QString &field) { return m_f->col(grid, field); }
    QString cell(const StringGrid &grid, int row, const QString &field) {
        return m_f->cell(grid, row, field);
    }
    QString aaCell(int row, const QString &field) { return cell(aa(), row, field); }

    // Loading must leave the study unmodified, with one element per data row; otherwise the later
    // isModified checks would mean nothing.
    void loadStudy(int xElements = 3) {
        m_f->loadStudy(studyText(xElements), "studien/Montage.dod");
        QCOMPARE(s().elementCount(), xElements);
        QVERIFY(!s().isModified());
    }

    // The recorder and the windows' hooks write what they were asked into
    // the log.
    class LogRecorder : public PointRecorder {
    public:
        explicit LogRecorder(TestWorkElements &xTest) : m_t(xTest) {}
        // The checks run in order: an element number wins, then a time type or activity, and
        // otherwise a plain point is logged. It always reports success.
        bool recordPoint(const PointRequest &p) override {
            if (p.element > 0)
                m_t.m_log << QString("element:%1").arg(p.element);
            else if (!p.timeType.isEmpty() || !p.activity.isEmpty())
                m_t.m_log << QString("item:%1|%2").arg(p.timeType, p.activity);
            else
                m_t.m_log << "point";
            return true;
        }
        void recordInterruption(const QString &item) override { m_t.m_log << "zart:" + item; }
        // The second number is logged as passed; direct dial passes 2 and a grid click passes 1.
        void elementChosen(int e, int how) override {
            m_t.m_log << QString("selected:%1:%2").arg(e).arg(how);
        }
        // Tests switch this by setting the fixture's main.playing, which is what the Enter+Stop
        // cases depend on.
        bool clockRuns() const override { return m_t.s().mainWindow().IsPlaying(); }

    private:
        TestWorkElements &m_t;
    };
    std::unique_ptr<LogRecorder> m_recorder;

    // A new recorder and new hook lambdas are installed on each new WorkElements, all writing into
    // m_log.
    void hookLog() {
        m_recorder = std::make_unique<LogRecorder>(*this);
        we().setRecorder(m_recorder.get());
        WorkElementHooks &h = we().hooks();
        h.openPicture = [this](const QString &f) { m_log << "open:" + f; };
        h.showResultPicture = [this](const QString &f) { m_log << "show:" + f; };
        h.amortisationChanged = [this] { m_log << "amort"; };
    }

private slots:

    void init() {
        // Resetting the number and date formats first keeps a format changed by an earlier test
        // from leaking into this one.
        SystemFormat::instance().reset();
        m_f = std::make_unique<StudyFixture>();
        QVERIFY(m_f->isValid());
        m_exe = m_f->exe;
        // Picture paths in writeDok and showPicture are expected under this directory.
        m_f->inst->BildDir = m_exe + "bilder/";
        // The clock lambda reads m_now on each call, so later changes to m_now take effect at
        // once.
        m_we = std::make_unique<WorkElements>(s(), [this] { return m_now; });
        we().setListBoxItems(WorkElements::lbZART, kTimeTypes);
        we().setListBoxItems(WorkElements::lbVORG, kActivities);
        // The ratings run from 70 in steps of 5 up to 165, 20 entries. List box index 6 is
        // therefore 70 + 6·5 = 100.
        we().setListBoxItems(WorkElements::lbLG, Catalogs::ratingList(70));
        m_log.clear();
        hookLog();
    }
    void cleanup() {
        // m_we goes first because it refers to the session that m_f owns.
        m_we.reset();
        m_f.reset();
        SystemFormat::instance().reset();
    }

    // Loading renumbers: AA_NR is the row, an empty POS follows the one
    // before, an empty FOLGE becomes "0".
    void loadingRenumbers() {
        // Element 2 has no POS and follows element 1's 10, so it becomes 11.
        loadStudy();
        QCOMPARE(aaCell(1, "POS"), QString("10"));
        QCOMPARE(aaCell(2, "POS"), QString("11"));
        QCOMPARE(aaCell(3, "POS"), QString("30"));
        QCOMPARE(aaCell(2, "FOLGE"), QString("0"));
        QCOMPARE(aaCell(3, "FOLGE"), QString("5"));
        QCOMPARE(aaCell(3, "AA_NR"), QString("3"));
    }

    void cellChoices_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("choices");
        QStringList lg;
        // 70 to 165 in steps of 5 gives 20 ratings; every choice list ends with "_" to empty the
        // cell.
        for (int v = 70; v <= 165; v += 5)
            lg << QString::number(v);
        QStringList counts;
        for (int v = 0; v < 20; ++v)
            counts << QString::number(v);
        QTest::newRow("LG") << "LG" << lg + QStringList{"_"};
        QTest::newRow("ANZ_MA") << "ANZ_MA" << counts + QStringList{"_"};
        QTest::newRow("ZART") << "ZART" << kTimeTypes + QStringList{"_"};
        QTest::newRow("VORG") << "VORG" << kActivities + QStringList{"_"};
        QTest::newRow("WS") << "WS"
                            << QStringList{"w Wertschöpfend", "u Unterstützend, notwendig",
                                           "v Verschwendung, vermeidbar", "s Störung und Warten",
                                           "_"};
        // A free text field offers no choices at all, not even "_".
        QTest::newRow("text field") << "BESCHR1" << QStringList();
    }
    void cellChoices() {
        QFETCH(QString, field);
        QFETCH(QStringList, choices);
        loadStudy();
        // Column 0 is the number column, so a found field is always above 0.
        QVERIFY(column(aa(), field) > 0);
        QCOMPARE(we().cellChoices(aa(), column(aa(), field)), choices);
    }

    // A double click on an LG cell showing 85: the menu ticks 85; the
    // chosen entry goes into the cell, "_" empties it.
    void ratingCell_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");
        // In the menu, index 3 is 85 (70, 75, 80, 85) and index 4 is 90. Index 20 is "_", one past
        // the 20 ratings, and -1 stands for a dismissed menu.
        QTest::newRow("85 again") << 3 << "85" << false;
        QTest::newRow("90") << 4 << "90" << true;
        QTest::newRow("_ empties") << 20 << "" << true;
        QTest::newRow("dismissed") << -1 << "85" << false;
    }
    void ratingCell() {
        QFETCH(int, choice);
        QFETCH(QString, text);
        QFETCH(bool, changed);
        loadStudy();
        const int col = column(aa(), "LG");
        // The cell is set directly, so the study stays unmodified until the menu choice writes
        // something different.
        aa().setCell(2, col, "85");
        aa().setCurrentCell(2, col);
        // The fixture's dialogs answer menus from this queue and record what they offered and
        // which entry was ticked.
        m_f->dialogs.choices = {choice};
        QCOMPARE(we().StringGridAADblClick(aa()), changed);
        QCOMPARE(m_f->dialogs.offered.size(), 1);
        QVERIFY(m_f->dialogs.offered.first().startsWith("70;75;80;85;"));
        QVERIFY(m_f->dialogs.offered.first().endsWith(";160;165;_"));
        QCOMPARE(m_f->dialogs.ticked.first(), 3);
        QCOMPARE(aa().cell(2, col), text);
        // Choosing the value the cell already shows, or dismissing the menu, changes nothing and
        // leaves the study unmodified.
        QCOMPARE(s().isModified(), changed);
    }

    // A time type chosen in a cell goes in with its catalog text where the
    // description was the old type's catalog text.
    void timeTypeCell() {
        loadStudy();
        // Row 2's description is TB's catalog text, so a new time type may replace it.
        aa().setCurrentCell(2, column(aa(), "ZART"));
        m_f->dialogs.choices = {2};
        // Index 2 is "TW Warten": the cell gets the code alone and the description gets the text
        // after it.
        QVERIFY(we().StringGridAADblClick(aa()));
        QCOMPARE(m_f->dialogs.ticked.first(), 0); // "TB" is the first item's code
        QCOMPARE(aaCell(2, "ZART"), QString("TW"));
        QCOMPARE(aaCell(2, "BESCHR1"), QString("Warten"));
    }

    // Code and description from a catalog item on a record of the
    // work-element grid.
    void description_data() {
        QTest::addColumn<QString>("zart");
        QTest::addColumn<QString>("vorg");
        QTest::addColumn<QString>("beschr");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("newZart");
        QTest::addColumn<QString>("newVorg");
        QTest::addColumn<QString>("newBeschr");
        QTest::newRow("typed text survives") << "TB"
                                             << ""
                                             << "Teil greifen"
                                             << "ZART"
                                             << "TR Rüsten"
                                             << "TR"
                                             << ""
                                             << "Teil greifen";
        QTest::newRow("catalog text replaced") << "TB"
                                               << ""
                                               << "Tätigkeit beeinflussbar"
                                               << "ZART"
                                               << "TR Rüsten"
                                               << "TR"
                                               << ""
                                               << "Rüsten";
        // With both codes and the description empty, the item's text after the code fills the
        // description.
        QTest::newRow("empty takes item text") << ""
                                               << ""
                                               << ""
                                               << "ZART"
                                               << "TR Rüsten"
                                               << "TR"
                                               << ""
                                               << "Rüsten";
        // A bare code without text still gets its catalog text by looking the code up in the list
        // box items.
        QTest::newRow("code alone takes catalog text") << ""
                                                       << ""
                                                       << ""
                                                       << "ZART"
                                                       << "TW"
                                                       << "TW"
                                                       << ""
                                                       << "Warten";
        QTest::newRow("old activity text replaced") << "TB"
                                                    << "V1"
                                                    << "Schrauben"
                                                    << "VORG"
                                                    << "V2 Nieten"
                                                    << "TB"
                                                    << "V2"
                                                    << "Nieten";
        // An activity chosen while ZART is empty also sets TB, the code of the first time type.
        QTest::newRow("activity sets default time type") << ""
                                                         << ""
                                                         << ""
                                                         << "VORG"
                                                         << "V1 Schrauben"
                                                         << "TB"
                                                         << "V1"
                                                         << "Schrauben";
        // A bare V2 replaces the code, but the typed description is not a catalog text, so it
        // stays.
        QTest::newRow("activity keeps typed text") << "TR"
                                                   << "V1"
                                                   << "Eigener Text"
                                                   << "VORG"
                                                   << "V2"
                                                   << "TR"
                                                   << "V2"
                                                   << "Eigener Text";
    }
    void description() {
        QFETCH(QString, zart);
        QFETCH(QString, vorg);
        QFETCH(QString, beschr);
        QFETCH(QString, field);
        QFETCH(QString, item);
        loadStudy();
        // A record bound to the data store and set up with the work-element grid's fields, so
        // values can be set by field name without touching the grid.
        CurrentRecord rec(m_f->data->store());
        rec.prepareForGrid(aa());
        rec.setValue("ZART", zart);
        rec.setValue("VORG", vorg);
        rec.setValue("BESCHR1", beschr);
        // The field argument says which code the item replaces; BESCHR1 is the description that
        // may follow the catalog.
        we().InitBeschZeil(rec, field, "BESCHR1", item);
        QTEST(rec.value("ZART"), "newZart");
        QTEST(rec.value("VORG"), "newVorg");
        QTEST(rec.value("BESCHR1"), "newBeschr");
    }

    void descriptionLeer_data() {
        QTest::addColumn<QString>("zart");
        QTest::addColumn<QString>("beschr");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("after");
        // The result is true only when the description is kept as typed text. A description equal
        // to the code's catalog text is cleared; without a code nothing is looked up, and the text
        // stays.
        QTest::newRow("catalog text cleared") << "TR"
                                              << "Rüsten" << false << "";
        QTest::newRow("typed text kept") << "TR"
                                         << "Rüsten am Band" << true << "Rüsten am Band";
        QTest::newRow("no code") << ""
                                 << "Rüsten" << false << "Rüsten";
        QTest::newRow("no description") << "TR"
                                        << "" << false << "";
    }
    void descriptionLeer() {
        QFETCH(QString, zart);
        QFETCH(QString, beschr);
        loadStudy();
        CurrentRecord rec(m_f->data->store());
        rec.prepareForGrid(aa());
        rec.setValue("ZART", zart);
        rec.setValue("BESCHR1", beschr);
        QTEST(we().InitBeschZeileLeer(rec, "ZART", "BESCHR1", kTimeTypes), "result");
        QTEST(rec.value("BESCHR1"), "after");
    }

    // An activity chosen on the last element starts the next element; on
    // an earlier one it fills that row.
    void activityFromListBox_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("count");
        // On the last element a new element 4 and a new grid row are created; on element 2 the row
        // is filled in place and the count stays at 3.
        QTest::newRow("last element") << 3 << 4 << 4;
        QTest::newRow("earlier element") << 2 << 2 << 3;
    }
    void activityFromListBox() {
        QFETCH(int, current);
        QFETCH(int, written);
        QFETCH(int, count);
        loadStudy();
        const int rows = aa().gridRowCount();
        aa().setCurrentRow(current);
        // Index 1 is "V2 Nieten".
        we().lbAWClick(WorkElements::lbVORG, 1, true);
        QCOMPARE(aa().currentRow(), written);
        QCOMPARE(aaCell(written, "VORG"), QString("V2"));
        QCOMPARE(aaCell(written, "AA_NR"), QString::number(written));
        QCOMPARE(aaCell(written, "ZART"), QString("TB"));
        QCOMPARE(aa().cell(written, 0), QString::number(written));
        QCOMPARE(s().elementCount(), count);
        // The grid grows by exactly one row, and only when a new element was started.
        QCOMPARE(aa().gridRowCount(), rows + (written > current ? 1 : 0));
        // Element 2's description was its time type's catalog text.
        QCOMPARE(aaCell(written, "BESCHR1"), QString("Nieten"));
        // Element 3 is not touched in either case.
        QCOMPARE(aaCell(3, "BESCHR1"), QString("Rüsten"));
        QVERIFY(s().isModified());
        // A plain activity choice writes into the grid and never reaches the recorder.
        QVERIFY(m_log.isEmpty());
    }

    // The analysis without a VORG field takes the activity in VORGANG.
    void activityWithoutVorgField() {
        loadStudy();
        // Switching to the other analysis changes the work-element table to ZEMKSV12, whose grid
        // has VORGANG where ZEMKZT10 has VORG.
        we().rbZAClick(true);
        QCOMPARE(s().workElementTable(), QString("ZEMKSV12"));
        aa().setCurrentRow(1);
        we().lbAWClick(WorkElements::lbVORG, 0, true);
        QCOMPARE(aaCell(1, "VORGANG"), QString("V1"));
        QCOMPARE(aaCell(1, "BESCHR1"), QString("Schrauben"));
        QCOMPARE(aaCell(1, "ZART"), QString("TB"));
    }

    // A single click chooses on the second click of the same item, or at
    // once with "rgAW" 1; a double click always.
    void listBoxClicks_data() {
        QTest::addColumn<int>("rgAW");
        // A negative value -n stands for a double click on index n-1, so -3 is a double click on
        // index 2, "TW Warten".
        QTest::addColumn<QList<int>>("clicks"); // index, negative for a double click
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("second click") << 0 << QList<int>{1, 1} << QStringList{"", "TR Rüsten"};
        // A click on another item resets the pairing, so with the sequence 1, 2, 1, 1 only the
        // fourth click chooses.
        QTest::newRow("other item between")
            << 0 << QList<int>{1, 2, 1, 1} << QStringList{"", "", "", "TR Rüsten"};
        QTest::newRow("double click") << 0 << QList<int>{-3} << QStringList{"TW Warten"};
        QTest::newRow("rgAW 1") << 1 << QList<int>{1} << QStringList{"TR Rüsten"};
    }
    void listBoxClicks() {
        QFETCH(int, rgAW);
        QFETCH(QList<int>, clicks);
        loadStudy();
        // rgAW 1 makes a single click choose at once.
        s().parameters().setValue("rgAW", rgAW);
        QStringList chosen;
        for (int click : clicks) {
            QString field;
            const bool twice = click < 0;
            // AWClick returns the chosen item text, or an empty string when the click does not
            // choose, and names the target field through its last argument.
            chosen << we().AWClick(WorkElements::lbZART, twice ? -click - 1 : click, twice, field);
            QCOMPARE(field, QString("ZART"));
        }
        QTEST(chosen, "chosen");
    }

    // Choices that are recording actions go to the engine instead of a row.
    void recordingChoices_data() {
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("cyclic time type")
            << true << 0 << "" << int(WorkElements::lbZART) << QStringList{"zart:TR Rüsten"};
        // With cbZAST set, a time type is recorded as a point carrying that type; cbPLZST does the
        // same for an activity.
        QTest::newRow("ZA+Stop") << false << 0 << "cbZAST" << int(WorkElements::lbZART)
                                 << QStringList{"item:TR Rüsten|"};
        QTest::newRow("PLZ+Stop") << false << 0 << "cbPLZST" << int(WorkElements::lbVORG)
                                  << QStringList{"item:|V2 Nieten"};
        // cbPLZST covers activities only, so a time type in a non-cyclic study is written into the
        // row.
        QTest::newRow("non-cyclic time type written")
            << false << 0 << "cbPLZST" << int(WorkElements::lbZART) << QStringList();
    }
    void recordingChoices() {
        QFETCH(bool, cyclic);
        QFETCH(int, page);
        QFETCH(QString, parameter);
        QFETCH(int, box);
        loadStudy();
        s().setCyclic(cyclic);
        s().setLowerPage(page);
        if (!parameter.isEmpty()) s().parameters().setValue(parameter, 1);
        aa().setCurrentRow(1);
        const QStringList before = aa().rowCells(1);
        we().lbAWClick(WorkElements::ListBox(box), 1, true);
        QTEST(m_log, "log");
        // A choice either goes to the recorder or changes row 1, never both and never neither.
        QCOMPARE(aa().rowCells(1) != before, m_log.isEmpty());
    }

    // A rating goes into the measured point; it starts no new element and
    // an element not in the table writes nothing.
    void ratingFromListBox() {
        loadStudy();
        const int rows = aa().gridRowCount();
        aa().setCurrentRow(3);
        StringGrid &measured = s().currentMeasuredGrid();
        measured.setCurrentRow(1);
        // Index 6 is rating 100. Even with the last element current, no element is added, because
        // a rating goes into the current measured point.
        we().lbAWClick(WorkElements::lbLG, 6, true);
        QCOMPARE(cell(measured, 1, "LG"), QString("100"));
        QCOMPARE(aa().gridRowCount(), rows);
        QCOMPARE(s().elementCount(), 3);
        QVERIFY(s().isModified());
    }

    // A time type on the disturbance page of a cyclic study goes into the
    // current interval, and starts no element.
    void timeTypeIntoInterval() {
        loadStudy();
        // Lower page 1 is where the intervals grid StringGrid3 is used; a time type chosen there
        // is routed into it instead of the element rows.
        s().setLowerPage(1);
        StringGrid &intervals = s().StringGrid3;
        intervals.setCurrentRow(1);
        aa().setCurrentRow(3);
        const QStringList last = aa().rowCells(3);
        const int rows = aa().gridRowCount();
        // Index 2 is "TW Warten"; the interval's BESCHR field gets the text.
        we().lbAWClick(WorkElements::lbZART, 2, true);
        QCOMPARE(cell(intervals, 1, "ZART"), QString("TW"));
        QCOMPARE(cell(intervals, 1, "BESCHR"), QString("Warten"));
        QVERIFY(m_log.isEmpty());
        // The element list stays as it was.
        QCOMPARE(aa().gridRowCount(), rows);
        QCOMPARE(aa().rowCells(3), last);
        QCOMPARE(s().elementCount(), 3);
    }

    void newElement_data() {
        QTest::addColumn<int>("si");
        QTest::addColumn<QString>("zart");
        QTest::addColumn<QString>("vorg");
        QTest::addColumn<QString>("newZart");
        QTest::addColumn<QString>("newVorg");
        QTest::addColumn<QString>("newBeschr");
        QTest::addColumn<int>("count");
        // With no time type given, the new element takes TB and its full catalog text.
        QTest::newRow("default time type") << 4 << ""
                                           << ""
                                           << "TB"
                                           << ""
                                           << "Tätigkeit beeinflussbar" << 4;
        QTest::newRow("time type") << 4 << "TR Rüsten"
                                   << ""
                                   << "TR"
                                   << ""
                                   << "Rüsten" << 4;
        // Writing element 6 into a study of 3 brings the element count to 6.
        QTest::newRow("activity beyond a gap") << 6 << ""
                                               << "V2 Nieten"
                                               << "TB"
                                               << "V2"
                                               << "Nieten" << 6;
    }
    void newElement() {
        QFETCH(int, si);
        QFETCH(QString, zart);
        QFETCH(QString, vorg);
        QFETCH(int, count);
        loadStudy();
        // WriteAA takes the element number, the time type item and the activity item. isWriting
        // must be false again once it returns.
        we().WriteAA(si, zart, vorg);
        QVERIFY(!we().isWriting());
        QTEST(aaCell(si, "ZART"), "newZart");
        QTEST(aaCell(si, "VORG"), "newVorg");
        QTEST(aaCell(si, "BESCHR1"), "newBeschr");
        QCOMPARE(aaCell(si, "AA_NR"), QString::number(si));
        QCOMPARE(aa().cell(si, 0), QString::number(si));
        QCOMPARE(aa().currentRow(), si);
        QCOMPARE(s().elementCount(), count);
        QVERIFY(s().isModified());
        // Writing a new element does not disturb the description of the element before it.
        QCOMPARE(aaCell(3, "BESCHR1"), QString("Rüsten"));
    }

    // The direct-dial buffer of the work-element grid.
    void directDial_data() {
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<bool>("enterStop");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QStringList>("log");
        const int enter = Qt::Key_Return;
        // With two digits, 0 then 7 selects element 7 and clears the buffer; selections by dial
        // are reported with 2.
        QTest::newRow("0 7") << 2 << true << false << QList<int>{Qt::Key_0, Qt::Key_7} << 7 << ""
                             << QStringList{"selected:7:2"};
        // 99 is past the 12 elements, so the number is dropped: the buffer empties and the row
        // stays.
        QTest::newRow("9 9 beyond 12")
            << 2 << true << false << QList<int>{Qt::Key_9, Qt::Key_9} << 1 << "" << QStringList();
        QTest::newRow("one digit waits")
            << 2 << true << false << QList<int>{Qt::Key_1} << 1 << "1" << QStringList();
        QTest::newRow("enter takes the buffer")
            << 2 << true << false << QList<int>{Qt::Key_5, enter} << 5 << ""
            << QStringList{"selected:5:2"};
        QTest::newRow("backspace empties")
            << 2 << true << false << QList<int>{Qt::Key_1, Qt::Key_Backspace, Qt::Key_0, Qt::Key_3}
            << 3 << "" << QStringList{"selected:3:2"};
        // Enter on an empty buffer records a plain point; the non-cyclic row shows this also works
        // with dialling off.
        QTest::newRow("enter records")
            << 2 << true << false << QList<int>{enter} << 1 << "" << QStringList{"point"};
        QTest::newRow("enter records, non-cyclic")
            << 0 << false << false << QList<int>{enter} << 1 << "" << QStringList{"point"};
        // With 0 digits, number keys are ignored even in a cyclic study.
        QTest::newRow("seDI 0") << 0 << true << false << QList<int>{Qt::Key_7} << 1 << ""
                                << QStringList();
        // In a non-cyclic study number keys are ignored even with 2 digits set.
        QTest::newRow("panel hidden")
            << 2 << false << false << QList<int>{Qt::Key_0, Qt::Key_7} << 1 << "" << QStringList();
        // With one digit, a single key selects element 4 at once. With cbEnterST set and the clock
        // running, the element is also recorded.
        QTest::newRow("Enter+Stop records the element")
            << 1 << true << true << QList<int>{Qt::Key_4} << 4 << ""
            << QStringList{"selected:4:2", "element:4"};
    }
    void directDial() {
        QFETCH(int, digits);
        QFETCH(bool, cyclic);
        QFETCH(bool, enterStop);
        QFETCH(QList<int>, keys);
        // Twelve elements make two-digit numbers up to 12 valid.
        loadStudy(12);
        s().setCyclic(cyclic);
        we().setDirectDialDigits(digits);
        // The digit count is stored in the DatenDI parameter.
        QCOMPARE(s().parameters().value("DatenDI"), QString::number(digits));
        s().parameters().setValue("cbEnterST", enterStop ? 1 : 0);
        m_f->main.playing = enterStop;
        aa().setCurrentRow(1);
        for (int key : keys)
            we().gridKeyDown(aa(), key);
        QTEST(aa().currentRow(), "row");
        QTEST(we().directDialBuffer(), "buffer");
        QTEST(m_log, "log");
    }

    // Number keys do nothing on the other pages.
    void directDialOnlyOnFirstPages() {
        loadStudy(12);
        we().setDirectDialDigits(1);
        s().setLowerPage(1);
        // On lower page 1 the key is not handled, so gridKeyDown returns false.
        QVERIFY(!we().gridKeyDown(aa(), Qt::Key_5));
        // Window page 1 blocks dialling as well, even with lower page 0.
        we().setWindowPage(1);
        s().setLowerPage(0);
        QVERIFY(!we().gridKeyDown(aa(), Qt::Key_5));
        QCOMPARE(aa().currentRow(), 1);
        QVERIFY(m_log.isEmpty());
    }

    // Selecting cells: another row leaves editing unless the menu is
    // ticked, the same cell again starts it, repeats within 200 ms count
    // not.
    void editingMode() {
        loadStudy();
        // With row selection off, entering the grid ticks the editing mode; the tick is then
        // cleared for the selection tests.
        SetRowSelect(aa(), false);
        we().gridEnter(aa());
        QVERIFY(s().editModeTicked());
        s().setEditModeTicked(false);

        // The arguments are the grid, then the column, then the row. A first selection in another
        // row goes back to row selection, because the menu is not ticked.
        we().StringGrid1SelectCell(aa(), 2, 1);
        QVERIFY(aa().rowSelect());
        m_now += 300;
        // 300 ms later the same cell again starts editing.
        we().StringGrid1SelectCell(aa(), 2, 1);
        QVERIFY(!aa().rowSelect());
        m_now += 100; // a repeat: ignored
        we().StringGrid1SelectCell(aa(), 2, 2);
        QVERIFY(!aa().rowSelect());
        // The ignored selection did not move the remembered row.
        QCOMPARE(we().memoryRow(), 1);
        m_now += 200;
        // This selection, 200 ms after the ignored one, counts: another row returns to row
        // selection.
        we().StringGrid1SelectCell(aa(), 2, 2);
        QVERIFY(aa().rowSelect());
        QCOMPARE(we().memoryRow(), 2);

        // The menu toggles the focus grid; ticked, rows change in editing.
        we().BearbeitungsmodusClick();
        QVERIFY(s().editModeTicked());
        QVERIFY(!aa().rowSelect());
        m_now += 300;
        we().StringGrid1SelectCell(aa(), 3, 3);
        QVERIFY(!aa().rowSelect());
        we().BearbeitungsmodusClick();
        QVERIFY(!s().editModeTicked());
        QVERIFY(aa().rowSelect());

        // Without a focus grid the menu does nothing and the tick stays off.
        we().gridExit();
        QCOMPARE(we().focusGrid(), nullptr);
        we().BearbeitungsmodusClick();
        QVERIFY(!s().editModeTicked());
    }

    // Clicks on the number column: insert when editing is ticked, else
    // edit the row from column 1.
    void numberColumnClick() {
        loadStudy();
        we().gridEnter(aa());
        s().setEditModeTicked(false);
        // The arguments are grid, column, then row. With editing not ticked, a click on row 2's
        // number edits that row from column 1.
        we().fixedCellClick(aa(), 0, 2);
        QCOMPARE(aa().currentRow(), 2);
        QCOMPARE(aa().currentColumn(), 1);
        QVERIFY(!aa().rowSelect());
        const int rows = aa().gridRowCount();
        s().setEditModeTicked(true);
        m_now += 100; // too soon after the last click
        // 100 ms after the last click falls inside the 200 ms window, so no row is inserted.
        we().fixedCellClick(aa(), 0, 2);
        QCOMPARE(aa().gridRowCount(), rows);
        m_now += 200;
        we().fixedCellClick(aa(), 0, 2);
        QCOMPARE(aa().gridRowCount(), rows + 1);
        // The empty row goes in at row 2 and pushes the old element 2 down to row 3.
        QVERIFY(IsRowEmpty(aa(), 2));
        QCOMPARE(aaCell(3, "BESCHR1"), QString("Tätigkeit beeinflussbar"));
    }

    // Down on the last row, a check box in row selection, the lower pages.
    void editingTriggers() {
        loadStudy();
        QVERIFY(aa().rowSelect());
        const int box = column(aa(), "AUSB");
        QVERIFY(aa().isCheckBoxColumn(box));
        // Clicking the check box while the grid is in row selection switches to editing and ticks
        // the menu.
        we().StringGridAAClick(2, box);
        QVERIFY(!aa().rowSelect());
        QVERIFY(s().editModeTicked());

        we().PageControl2Change(0);
        QVERIFY(aa().rowSelect());
        QVERIFY(!s().editModeTicked());
        aa().setCurrentRow(aa().gridRowCount() - 1);
        const int rows = aa().gridRowCount();
        // Down on the last row appends a row and is reported as handled. The new row's index
        // equals the old row count, and that index is also its number.
        QVERIFY(we().gridKeyDown(aa(), Qt::Key_Down));
        QCOMPARE(aa().gridRowCount(), rows + 1);
        QCOMPARE(aa().cell(rows, 0), QString::number(rows));
        QVERIFY(!aa().rowSelect());
        QVERIFY(s().editModeTicked());
        aa().setCurrentRow(1);
        // Down on any other row is left to the grid.
        QVERIFY(!we().gridKeyDown(aa(), Qt::Key_Down));

        // Lower page 2 puts the grid into editing mode.
        we().PageControl2Change(2);
        QCOMPARE(s().lowerPage(), 2);
        QVERIFY(!aa().rowSelect());
        QVERIFY(s().editModeTicked());
    }

    // A click marks the element; with "Enter+Stop" while playing it also
    // records; nothing while the session is busy.
    void elementClick_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("click") << false << false << QStringList{"selected:2:1"};
        QTest::newRow("playing") << true << false << QStringList{"selected:2:1", "element:2"};
        // While the hourglass is on, a click neither marks nor records; SanduhrAus turns it off
        // again for the next test.
        QTest::newRow("busy") << true << true << QStringList();
    }
    void elementClick() {
        QFETCH(bool, playing);
        QFETCH(bool, busy);
        loadStudy();
        s().parameters().setValue("cbEnterST", 1);
        m_f->main.playing = playing;
        if (busy) s().SanduhrAn();
        we().StringGridAAClick(2, 1);
        if (busy) s().SanduhrAus();
        QTEST(m_log, "log");
    }

    void rowOperations_data() {
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("newCurrent");
        QTest::addColumn<QString>("row2"); // BESCHR1 of row 2 afterwards
        QTest::addColumn<bool>("modified");
        // Row counts include the header row 0, so 3 elements give 4 rows. Deleting row 2 moves
        // element 3 ("Rüsten") up to it.
        QTest::newRow("delete") << 3 << 2 << "delete" << 0 << 3 << 2 << "Rüsten" << true;
        // Deleting the only element leaves one empty row instead of none.
        QTest::newRow("delete only row") << 1 << 1 << "delete" << 0 << 2 << 1 << "" << true;
        // Inserted rows are empty and do not mark the study modified.
        QTest::newRow("insert") << 3 << 2 << "insert" << 0 << 5 << 2 << "" << false;
        // Inserting on the last row puts the new row after it, at row 4.
        QTest::newRow("insert after last")
            << 3 << 3 << "insert" << 0 << 5 << 4 << "Tätigkeit beeinflussbar" << false;
        // The menu index is one less than the row count to add: index 2 appends 3 rows, 4 + 3 = 7.
        QTest::newRow("append 3") << 3 << 1 << "append" << 2 << 7 << 1 << "Tätigkeit beeinflussbar"
                                  << false;
        QTest::newRow("append dismissed")
            << 3 << 1 << "append" << -1 << 4 << 1 << "Tätigkeit beeinflussbar" << false;
    }
    void rowOperations() {
        QFETCH(int, elements);
        QFETCH(int, current);
        QFETCH(QString, op);
        QFETCH(int, choice);
        const QString file = m_exe + "one.dod";
        loadStudy(3);
        if (elements == 1) {
            // A study with one element.
            const QString one = "[ZEMKZT10]\r\nAA_NR\tBESCHR1\r\n1\tNur eins\t\r\n";
            writeCp1252File(file, one);
            s().vReadDatList(file);
        }
        we().gridEnter(aa());
        aa().setCurrentRow(current);
        m_f->dialogs.choices = {choice};
        if (op == "delete") we().Zeilelschen1Click();
        if (op == "insert") we().Zeileeinfgen1Click();
        if (op == "append") we().Zeileneinfgen1Click();
        QTEST(aa().gridRowCount(), "rows");
        QTEST(aa().currentRow(), "newCurrent");
        QTEST(aaCell(2, "BESCHR1"), "row2");
        QTEST(s().isModified(), "modified");
        if (elements == 1) QVERIFY(IsRowEmpty(aa(), 1));
        // After every operation the number column runs 1, 2, 3 … without gaps.
        for (int r = 1; r < aa().gridRowCount(); ++r)
            QCOMPARE(aa().cell(r, 0), QString::number(r));
    }

    // Cut, copy and paste on the remembered cell; the clipboard has real
    // line breaks, the cell the stored ones.
    void clipboard() {
        loadStudy();
        const int col = column(aa(), "BESCHR1");
        QString clip = "unchanged";
        // Without a focus grid nothing is copied and the string passed in stays as it was.
        QVERIFY(!we().Kopieren1Click(clip)); // no focus grid
        QCOMPARE(clip, QString("unchanged"));

        we().gridEnter(aa());
        // QChar(6) is the line break as stored in a cell; copying turns it into a real newline.
        aa().setCell(1, col, QString("Teil") + QChar(6) + "greifen");
        we().StringGrid1SelectCell(aa(), col, 1);
        QVERIFY(we().Kopieren1Click(clip));
        QCOMPARE(clip, QString("Teil\ngreifen"));
        QVERIFY(!s().isModified());

        // On paste, CRLF becomes the stored break, a tab becomes a space and the trailing newline
        // is dropped.
        QVERIFY(we().Einfgen1Click("Band\r\nlinks\tvorn\n"));
        QCOMPARE(aa().cell(1, col), QString("Band") + QChar(6) + "links vorn");
        QVERIFY(s().isModified());

        s().setModified(false);
        // Cut copies the text, empties the cell and marks the study modified.
        QVERIFY(we().Ausschneiden1Click(clip));
        QCOMPARE(clip, QString("Band\nlinks vorn"));
        QCOMPARE(aa().cell(1, col), QString());
        QVERIFY(s().isModified());

        // The whole grid is copied as one line per row, header row included, with cells separated
        // by tabs.
        QVERIFY(we().Zwischenspeicher1Click(clip));
        const QStringList lines = clip.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), aa().gridRowCount());
        QCOMPARE(lines.at(3).split('\t'), aa().rowCells(3));
    }

    void gridAsTextQuotes() {
        StringGrid grid(3, 2);
        // The grid has 3 columns and 2 rows; row 0 stays empty and becomes two tabs.
        grid.setRowCells(1, {"1", QString("a") + QChar(6) + "b", "sagt \"ja\""});
        // A cell holding a stored break is quoted and gets a real newline. A cell holding quotes
        // is quoted with each quote doubled.
        QCOMPARE(WorkElements::gridAsText(grid),
                 QString("\t\t\n1\t\"a\nb\"\t\"sagt \"\"ja\"\"\"\n"));
    }

    // "Speichern unter..": the proposal and the export of the focus grid.
    void exportFocusGrid() {
        loadStudy();
        // Without a focus grid there is nothing to export.
        QVERIFY(!we().Speichernunter1Click());
        we().gridEnter(aa());
        QCOMPARE(we().focusTableName(), QString("ZEMKZT10"));
        QCOMPARE(we().focusDisplayName(), QString("(ZEMKZT10) Ablaufabschnitte Zeitaufnahme <- "));
        WorkElements::ExportDialog dialog = we().exportDialog();
        // The proposed name is the study's file name Montage with "_A" added; the first proposal
        // uses the ZemkMobil directory and filter 1.
        QCOMPARE(dialog.fileName, QString("Montage_A"));
        QCOMPARE(dialog.directory, m_exe + "ZemkMobil/");
        QCOMPARE(dialog.filterIndex, 1);

        const QString target = m_exe + "export/liste.csv";
        QDir().mkpath(m_exe + "export");
        m_f->dialogs.fileNames = {target};
        // After the save, the target's directory and filter 2, the one matching .csv, are stored
        // as parameters and proposed next time.
        QVERIFY(we().Speichernunter1Click());
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(s().parameters().value("GridExportDir"), m_exe + "export/");
        QCOMPARE(s().parameters().value("GridExportExt"), QString("2"));
        dialog = we().exportDialog();
        QCOMPARE(dialog.directory, m_exe + "export/");
        QCOMPARE(dialog.filterIndex, 2);

        m_f->dialogs.fileNames = {" "};
        // A file name of only a space is refused and nothing is written.
        QVERIFY(!we().Speichernunter1Click());
    }

    // Pictures of an element and of the study.
    void writeDok() {
        loadStudy();
        aa().setCurrentRow(2);
        we().WriteDok("BILD", "Montage__2_0", 2);
        // Picture names are appended to the cell with commas between them.
        we().WriteDok("BILD", "Montage__2_1", 2);
        QCOMPARE(aaCell(2, "BILD"), QString("Montage__2_0,Montage__2_1"));
        QVERIFY(s().isModified());
        s().setModified(false);
        // A name already listed is not added again and leaves the study unmodified, but the
        // picture is still shown.
        we().WriteDok("BILD", "Montage__2_0", 2);
        QCOMPARE(aaCell(2, "BILD"), QString("Montage__2_0,Montage__2_1"));
        QVERIFY(!s().isModified());
        // The picture shown is BildDir plus the name plus ".jpg".
        QCOMPARE(m_log.last(), "show:" + m_exe + "bilder/Montage__2_0.jpg");

        // Element 0 writes into the study's header record ZEMKZT00 instead of a grid row.
        we().WriteDok("BILD", "Montage_0", 0);
        QCOMPARE(s().recordValue("ZEMKZT00", "BILD"), QString("Montage_0"));
        QVERIFY(s().isModified());
    }

    void showPicture() {
        loadStudy();
        QVERIFY(writeBytes(m_exe + "bilder/da.jpg", "jpeg"));
        QVERIFY(writeBytes(m_exe + "elsewhere/dort.jpg", "jpeg"));
        const int col = column(aa(), "BILD");
        // Row 1 lists a missing picture and an existing one, row 2 two existing ones, row 3 only a
        // missing one.
        aa().setCell(1, col, "fehlt,da");
        aa().setCell(2, col, "da," + m_exe + "elsewhere/dort.jpg");
        aa().setCell(3, col, "fehlt");
        we().gridEnter(aa());

        aa().setCurrentRow(1);
        // The missing name is removed from the cell, which marks the study modified; the single
        // picture left opens without a menu.
        we().Bildanzeige1Click();
        QCOMPARE(aa().cell(1, col), QString("da"));
        QVERIFY(s().isModified());
        QCOMPARE(m_log, QStringList{"open:" + m_exe + "bilder/da.jpg"});

        aa().setCurrentRow(2);
        m_f->dialogs.choices = {1};
        we().Bildanzeige1Click();
        // With two pictures a menu offers them; a full path is kept as given, while a bare name is
        // found under BildDir.
        QCOMPARE(m_f->dialogs.offered.last(), "da;" + m_exe + "elsewhere/dort.jpg");
        QCOMPARE(m_log.last(), "open:" + m_exe + "elsewhere/dort.jpg");

        aa().setCurrentRow(3);
        // Only a missing picture: the cell is emptied, message PGMV34 is shown and nothing opens,
        // so the log keeps its two entries.
        we().Bildanzeige1Click();
        QCOMPARE(aa().cell(3, col), QString());
        QCOMPARE(m_f->dialogs.messages.last(), m_f->data->messages().GetMsg("PGMV34"));
        QCOMPARE(m_log.size(), 2);
    }

    // Element form fields write on leaving when their text changed.
    void formFields() {
        loadStudy();
        aa().setCurrentRow(2);
        const int col = column(aa(), "BESCHR");
        we().fxx_Enter("f110_BESCHR", "");
        // Leaving with the text unchanged writes nothing.
        we().fxx_Exit("f110_BESCHR", "");
        QVERIFY(!s().isModified());
        we().fxx_Enter("f110_BESCHR", "");
        // A real newline is stored as QChar(6) in the current element's BESCHR cell.
        we().fxx_Exit("f110_BESCHR", "zwei\nZeilen");
        QCOMPARE(aa().cell(2, col), QString("zwei") + QChar(6) + "Zeilen");
        QVERIFY(s().isModified());
        we().fxx_Enter("f000_BESCHR", "");
        // A field of another form leaves the element row unchanged.
        we().fxx_Exit("f000_BESCHR", "anderes Formular");
        QCOMPARE(aa().cell(2, col), QString("zwei") + QChar(6) + "Zeilen");
    }

    // The measures follow the element; entering an empty list or Down on
    // its last row starts a measure of the element.
    void measures() {
        loadStudy();
        StringGrid &o = s().StringGridO;
        we().setMeasuresShown(true);
        // Element 1's measures are grid rows 1 and 3, in the order of the study text; with some
        // shown, the measures grid is left in editing mode.
        we().StringGridAARowChanging(1);
        QCOMPARE(o.shownRows(), (QList<int>{1, 3}));
        QVERIFY(!o.rowSelect());
        we().StringGridAARowChanging(3);
        // Element 3 has no measures, so nothing is shown and the grid goes back to row selection.
        QCOMPARE(o.shownRowCount(), 0);
        QVERIFY(o.rowSelect());

        aa().setCurrentRow(3);
        // Entering the empty list appends a measure for element 3 as grid row 4, numbered 1 among
        // the shown rows, and marks the study modified.
        we().StringGridOEnter();
        QCOMPARE(we().focusGrid(), &o);
        QCOMPARE(o.shownRowCount(), 1);
        const int added = o.lastShownRow();
        QCOMPARE(added, 4);
        QCOMPARE(cell(o, added, "AA_NR"), QString("3"));
        QCOMPARE(o.cell(added, 0), QString("1"));
        QVERIFY(!o.rowSelect());
        QVERIFY(s().isModified());

        // Down on the last shown measure appends another one for the same element and moves to it.
        QVERIFY(we().StringGridOKeyDown(Qt::Key_Down));
        QCOMPARE(o.shownRows(), (QList<int>{4, 5}));
        QCOMPARE(cell(o, 5, "AA_NR"), QString("3"));
        QCOMPARE(o.currentRow(), 5);
        o.setCurrentRow(4);
        // Down on a row that is not the last shown one is not handled.
        QVERIFY(!we().StringGridOKeyDown(Qt::Key_Down));

        // Entering a list that shows measures adds none.
        we().StringGridAARowChanging(1);
        we().StringGridOEnter();
        // Element 1 already shows measures, so entering adds nothing: the grid keeps its header
        // row plus five measures.
        QCOMPARE(o.gridRowCount(), 6);
    }

    void amortisation_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("ik");
        QTest::addColumn<QStringList>("log");
        // IK is the sum of the element's OIK values, written with two decimals: 100.50 + 50 =
        // 150.50, and 200 gives 200.00.
        QTest::newRow("two measures") << 1 << "150.50" << QStringList{"amort"};
        QTest::newRow("one measure") << 2 << "200.00" << QStringList{"amort"};
        // Without measures IK keeps the 7 set below and the amortisation hook is not called.
        QTest::newRow("no measure") << 3 << "7" << QStringList();
    }
    void amortisation() {
        QFETCH(int, row);
        loadStudy();
        aa().setCell(3, column(aa(), "IK"), "7");
        aa().setCurrentRow(row);
        // Whatever the measures grid shows, IK sums the element's measures.
        we().filterMeasures(2);
        we().agbRechAmortClick();
        QTEST(aaCell(row, "IK"), "ik");
        QTEST(m_log, "log");
    }

    void editorTypes_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::newRow("integer") << "LG" << int(WorkElements::EditorKind::Integer);
        QTest::newRow("decimal") << "BM" << int(WorkElements::EditorKind::Decimal);
        QTest::newRow("text") << "BESCHR1" << int(WorkElements::EditorKind::Plain);
        QTest::newRow("check box") << "AUSB" << int(WorkElements::EditorKind::CheckBox);
    }
    void editorTypes() {
        QFETCH(QString, field);
        loadStudy();
        // The editor kind follows the column's field: LG takes whole numbers, BM decimals, BESCHR1
        // plain text and AUSB a check box.
        QTEST(int(we().editgridGetEditorType(aa(), column(aa(), field))), "kind");
    }
};

QTEST_GUILESS_MAIN(TestWorkElements)
#include "test_work_elements.moc"
