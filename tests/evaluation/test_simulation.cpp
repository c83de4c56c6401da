// The simulation of cycles: the sequence of a flat and of a structured work
// plan, the cycles laid out with the time degree, disturbance intervals
// inserted into the pieces they fall into, and the cycle grid of a loaded
// study with the intervals told which piece took them.
#include "common/numbers.h"
#include "common/string_grid.h"
#include "evaluation_fixture.h"
#include "study/definition_store.h"
#include "study/simulation.h"
#include "study/study_session.h"
#include "study_fixture.h"

#include <QTest>

#include <limits>

namespace {

// "1000/500,40000/5000" as intervals (begin/duration in ms).
std::vector<SimulationInterval> intervalsOf(const QString &xText) {
    std::vector<SimulationInterval> out;
    for (const QString &i : xText.split(u',', Qt::SkipEmptyParts)) {
        SimulationInterval interval;
        interval.begin = i.section(u'/', 0, 0).toDouble();
        interval.duration = i.section(u'/', 1, 1).toDouble();
        out.push_back(interval);
    }
    return out;
}

// A point as "element/occurrence/end/duration", "-" appended for an
// inserted interval.
QString pointText(const SimulatedPoint &p) {
    return QStringLiteral("%1/%2/%3/%4%5")
        .arg(p.element)
        .arg(p.occurrence)
        .arg(FloatToStrDez(0, p.end), FloatToStrDez(0, p.duration), p.interval ? "-" : "");
}

// A work-element grid of table xTable with rows "FIELD=value;...", laid
// out as a sequence; each entry as "element:hm".
QStringList sequenceOf(const QString &xTable, const QStringList &xRows, int xDegree,
                       bool *xCut = nullptr) {
    DefinitionStore store;
    store.build(shippedDefinition());
    StringGrid grid;
    grid.setObjectName(QStringLiteral("StringGridAA"));
    store.setGridTable(grid.objectName(), xTable);
    const QStringList fields = store.fieldList(xTable);
    QList<QStringList> rows{QStringList{QString()} + fields};
    for (const QString &r : xRows) {
        QStringList cells(fields.size() + 1);
        cells[0] = QString::number(rows.size());
        for (const QString &pair : r.split(u';', Qt::SkipEmptyParts))
            cells[store.tableColumn(xTable, pair.section(u'=', 0, 0))] = pair.section(u'=', 1);
        rows << cells;
    }
    grid.setContents(int(fields.size()) + 1, rows);
    QStringList out;
    for (const SimulationStep &s : simulationSequence(grid, store, xDegree, xCut))
        out << s.element + u':' + FloatToStrDez(2, s.hm);
    return out;
}

} // namespace

class TestSimulation : public QObject {
    Q_OBJECT
private slots:
    void sequence_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("degree");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("flat, numbers from AA_NR or the row")
            << "ZEMKZT10" << QStringList{"AA_NR=7;A_TG=0.5", "A_TG=1", "AA_NR=9;A_TG=0"} << 100
            << QStringList{"7:50.00", "2:100.00"};
        QTest::newRow("time degree shortens, 0 counts as 100")
            << "ZEMKZT10" << QStringList{"A_TG=1.0"} << 125 << QStringList{"1:80.00"};
        QTest::newRow("degree 0") << "ZEMKZT10" << QStringList{"A_TG=1.0"} << 0
                                  << QStringList{"1:100.00"};
        QTest::newRow("SVZ elements by their minutes")
            << "ZEMKSV12" << QStringList{"TEGM=0.0144", "TEGM=x", "TEGM=0.03"} << 100
            << QStringList{"1:1.44", "3:3.00"};
        const QString marker = "SI=0;APL_VARI=B1;ANZ=3;PANZ=1";
        QTest::newRow("block repeated before the outer row")
            << "ZEMKZT11" << QStringList{marker, "SI=1;A_TG=0.1", "SI=1;A_TG=0.2", "SI=0;A_TG=0.3"}
            << 100 << QStringList{"2:10.00", "3:20.00", "2:10.00", "3:20.00",
                                  "2:10.00", "3:20.00", "4:30.00"};
        QTest::newRow("block at the end laid out once")
            << "ZEMKZT11" << QStringList{"SI=0;A_TG=0.3", marker, "SI=1;A_TG=0.1"} << 100
            << QStringList{"1:30.00", "3:10.00"};
        QTest::newRow("repetitions rounded, one opens nothing")
            << "ZEMKZT11"
            << QStringList{"SI=0;APL_VARI=B;ANZ=2;PANZ=0.6", "SI=1;A_TG=0.1", "SI=0;A_TG=0.3"}
            << 100 << QStringList{"2:10.00", "3:30.00"};
        QTest::newRow("nested blocks")
            << "ZEMKZT11"
            << QStringList{"SI=0;APL_VARI=A;ANZ=2;PANZ=1", "SI=1;APL_VARI=B;ANZ=2;PANZ=1",
                           "SI=2;A_TG=0.1", "SI=1;A_TG=0.2", "SI=0;A_TG=0.3"}
            << 100 << QStringList{"3:10.00", "3:10.00", "4:20.00", "3:10.00",
                                  "3:10.00", "4:20.00", "5:30.00"};
        // Levels are numbers: from 10 back to 9 is a drop (as text it is
        // not), which repeats the innermost of ten open blocks.
        QStringList deep;
        for (int level = 0; level <= 9; ++level)
            deep << QStringLiteral("SI=%1;APL_VARI=B%1;ANZ=2;PANZ=1").arg(level);
        deep << "SI=10;A_TG=0.1"
             << "SI=9;A_TG=0.2";
        QTest::newRow("levels compared as numbers")
            << "ZEMKZT11" << deep << 100 << QStringList{"11:10.00", "11:10.00", "12:20.00"};
    }
    void sequence() {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        QFETCH(int, degree);
        QFETCH(QStringList, expected);
        QCOMPARE(sequenceOf(table, rows, degree), expected);
    }

    // Repetition counts of a structured plan that a hostile or damaged study
    // may hold: the walk is cut at its bound (a loop over them would not end,
    // and 1e308 x 1e308 is no count at all) and the plan's first rows are
    // laid out.
    void hostileRepetitions_data() {
        QTest::addColumn<QString>("anz");
        QTest::addColumn<QString>("panz");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a billion") << "1000000000"
                                   << "1" << true;
        QTest::newRow("infinite product") << "1E+308"
                                          << "1E+308" << true;
        QTest::newRow("largest 64-bit count") << "9223372036854775807"
                                              << "1" << true;
        QTest::newRow("not a number") << "nan"
                                      << "1" << false;
        QTest::newRow("negative") << "-1E+308"
                                  << "1E+308" << false;
    }
    void hostileRepetitions() {
        QFETCH(QString, anz);
        QFETCH(QString, panz);
        QFETCH(bool, cut);
        bool wasCut = !cut;
        const QStringList rows{QStringLiteral("SI=0;APL_VARI=B;ANZ=%1;PANZ=%2").arg(anz, panz),
                               "SI=1;A_TG=0.1", "SI=1;A_TG=0.2", "SI=0;A_TG=0.3"};
        const QStringList sequence = sequenceOf("ZEMKZT11", rows, 100, &wasCut);
        QCOMPARE(wasCut, cut);
        QVERIFY(sequence.size() <= kMaxPlanSteps);
        if (cut)
            QCOMPARE(sequence.mid(0, 3), QStringList({"2:10.00", "3:20.00", "2:10.00"}));
        else
            QCOMPARE(sequence, QStringList({"2:10.00", "3:20.00", "4:30.00"}));
    }

    // The largest cycle count ends: elements without a time lay out nothing
    // (the count ran past its type before), and no point is reserved for
    // cycles that produce none.
    void largestCycleCount() {
        std::vector<SimulationInterval> none;
        QVERIFY(simulateCycles({}, std::numeric_limits<int>::max(), none).empty());
        const std::vector<SimulationStep> one{{0.0, "1"}};
        std::vector<SimulationInterval> late = intervalsOf("40000/5000");
        // 100 000 cycles of a piece without duration: no row, no interval.
        QVERIFY(simulateCycles(one, 100000, late).empty());
        QVERIFY(!late.front().inserted);
    }

    // Two elements of 0.5 and 1.0 minutes.
    void cycles_data() {
        QTest::addColumn<int>("cycles");
        QTest::addColumn<QString>("intervals");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("inserted"); // element/occurrence per interval
        QTest::newRow("plain repetition") << 2 << ""
                                          << QStringList{"1/1/30000/30000", "2/1/90000/60000",
                                                         "1/2/120000/30000", "2/2/180000/60000"}
                                          << "";
        QTest::newRow("interval splits the second element")
            << 1 << "40000/5000"
            << QStringList{"1/1/30000/30000", "2/1/40000/10000", "2/1/45000/5000-",
                           "2/1/95000/50000"}
            << "2/1";
        QTest::newRow("interval at a piece's end takes no time of the next")
            << 1 << "30000/1000"
            << QStringList{"1/1/30000/30000", "1/1/31000/1000-", "2/1/91000/60000"} << "1/1";
        // An interval at 0 or out of order is passed over; the later ones are
        // still inserted.
        QTest::newRow("interval at 0 does not block the others")
            << 2 << "0/500,40000/5000,10000/100,130000/2000"
            << QStringList{"1/1/30000/30000",  "2/1/40000/10000",  "2/1/45000/5000-",
                           "2/1/95000/50000",  "1/2/125000/30000", "2/2/130000/5000",
                           "2/2/132000/2000-", "2/2/187000/55000"}
            << ",2/1,,2/2";
        QTest::newRow("a piece takes any number of intervals")
            << 1 << "31000/100,32000/100,33000/100,34000/100,35000/100,35100/50"
            << QStringList{"1/1/30000/30000", "2/1/31000/1000", "2/1/31100/100-", "2/1/32000/900",
                           "2/1/32100/100-",  "2/1/33000/900",  "2/1/33100/100-", "2/1/34000/900",
                           "2/1/34100/100-",  "2/1/35000/900",  "2/1/35100/100-", "2/1/35150/50-",
                           "2/1/90550/55400"}
            << "2/1,2/1,2/1,2/1,2/1,2/1";
        QTest::newRow("interval after the last piece")
            << 1 << "500000/10" << QStringList{"1/1/30000/30000", "2/1/90000/60000"} << "";
    }
    void cycles() {
        QFETCH(int, cycles);
        QFETCH(QString, intervals);
        QFETCH(QStringList, expected);
        QFETCH(QString, inserted);
        const std::vector<SimulationStep> sequence{{50, "1"}, {100, "2"}};
        std::vector<SimulationInterval> list = intervalsOf(intervals);
        QStringList points;
        for (const SimulatedPoint &p : simulateCycles(sequence, cycles, list))
            points << pointText(p);
        QCOMPARE(points, expected);
        QStringList taken;
        for (const SimulationInterval &i : list)
            taken << (i.inserted ? i.element + u'/' + QString::number(i.occurrence) : QString());
        QCOMPARE(taken.join(u','), inserted);
    }

    // A loaded study simulates as its elements are loaded, with its stored
    // cycles and time degree; the cycle grid holds the measured-value
    // columns; the intervals learn their pieces.
    void cycleGridOfLoadedStudy() {
        StudyFixture e;
        QVERIFY(e.isValid());
        const DefinitionStore &store = e.store();
        const auto line = [&](const QString &xTable, const QString &xValues) {
            QStringList cells(store.fieldList(xTable).size());
            for (const QString &pair : xValues.split(u';'))
                cells[store.fieldNumber(xTable, pair.section(u'=', 0, 0))] = pair.section(u'=', 1);
            return cells.join(u'\t') + u'\t';
        };
        const QStringList doc{"[DOD]",
                              "DOD_ZYK=2",
                              "DOD_LG=125",
                              "[ZEMKZT10]",
                              store.definitionTitle("ZEMKZT10"),
                              line("ZEMKZT10", "AA_NR=1;A_TG=0.5"),
                              line("ZEMKZT10", "AA_NR=2;A_TG=1.0"),
                              "[ZEMKZT60]",
                              store.definitionTitle("ZEMKZT60"),
                              line("ZEMKZT60", "NR=1;AANR=5;ZYNR=5;M_BEGINN=0;M_DAUER=100"),
                              line("ZEMKZT60", "NR=2;M_BEGINN=100000;M_DAUER=6000")};
        e.loadStudy(doc.join("\r\n") + "\r\n", "sim.dod");
        const StringGrid &g2 = e.s->StringGrid2;
        // 0.5 and 1.0 min at 125 %: 24 000 and 48 000 ms.
        QCOMPARE(e.column(g2, "SAA"), QStringList({"1", "2", "1", "2", "2", "2"}));
        QCOMPARE(e.column(g2, "AA_ZY"), QStringList({"1", "1", "2", "2", "2", "2"}));
        QCOMPARE(e.column(g2, "M_EZ"),
                 QStringList({"24000", "48000", "24000", "4000", "6000", "44000"}));
        QCOMPARE(e.column(g2, "M_FZ"),
                 QStringList({"24000", "72000", "96000", "100000", "106000", "150000"}));
        QCOMPARE(e.column(g2, "SFZ"), e.column(g2, "M_FZ"));
        QCOMPARE(e.column(g2, "SK"), QStringList({"", "", "", "", "-", ""}));
        QCOMPARE(e.column(g2, "FOLGE"), QStringList({"1", "2", "1", "2", "2", "2"}));
        // Shown in the display unit.
        QVERIFY(!e.cell(g2, 1, "FZEHT").isEmpty());
        const StringGrid &g3 = e.s->StringGrid3;
        QCOMPARE(e.column(g3, "AANR"), QStringList({"", "2"}));
        QCOMPARE(e.column(g3, "ZYNR"), QStringList({"", "2"}));

        // No cycles: the cycle grid is emptied.
        QCOMPARE(Simulations_Dat(*e.s, 0, 100), 0);
        QCOMPARE(LastUsedRow(g2), 0);
        // Three cycles at 100 %: the second interval splits the second
        // cycle's first element.
        QCOMPARE(Simulations_Dat(*e.s, 3, 100), 8);
        QCOMPARE(e.column(e.s->StringGrid3, "AANR"), QStringList({"", "1"}));

        // Elements without a time simulate nothing and leave the intervals
        // as they are.
        StringGrid &aa = e.s->StringGridAA;
        for (int r = 1; r <= LastUsedRow(aa); ++r)
            aa.setCell(r, e.col(aa, "A_TG"), QString());
        QCOMPARE(Simulations_Dat(*e.s, 3, 100), 0);
        QCOMPARE(e.column(e.s->StringGrid3, "AANR"), QStringList({"", "1"}));
    }
};

QTEST_GUILESS_MAIN(TestSimulation)
#include "test_simulation.moc"
