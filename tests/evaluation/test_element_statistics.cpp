// The evaluation of one work element: which measuring points count, mean
// time, rating, basic time, spread and epsilon, the fields written into the
// element row, the rating fill and the detail grid of the " Daten " page.
#include "evaluation/element_statistics.h"
#include "evaluation_fixture.h"

#include "study/current_record.h"

#include <QTest>

using Fields = QStringList; // "FIELD=value" with the value as a number

// The tests go through EvaluationFixture, whose grids hold data from row 1 on, so the first
// element and the first point sit in row 1.
class TestElementStatistics : public QObject {
    Q_OBJECT

    // Compares the element row's fields with numbers as written with each
    // field's decimals.
    static void compareFields(const EvaluationFixture &f, int row, const Fields &expected) {
        for (const QString &pair : expected) {
            const QString field = pair.section(u'=', 0, 0);
            // Each expected pair is "FIELD=number"; section(u'=', 1) keeps everything after the
            // first "=".
            const double value = pair.section(u'=', 1).toDouble();
            // Appending the field name to both sides lets a failure show which field differs.
            QCOMPARE(f.elementText(row, field) + " " + field,
                     f.formatted("ZEMKZT10", field, value) + " " + field);
        }
    }

private slots:
    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        // Empty and "-" read as 0 without error.
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("dash") << "-" << true << 0;
        QTest::newRow("blanks") << " 12 " << true << 12;
        QTest::newRow("negative") << "-50" << true << -50;
        // Halves round to even: 12.5 gives 12, 13.5 gives 14.
        QTest::newRow("tie down to even") << "12.5" << true << 12;
        QTest::newRow("tie up to even") << "13.5" << true << 14;
        // A comma is accepted as the decimal separator, and -2.7 rounds to -3.
        QTest::newRow("comma") << "-2,7" << true << -3;
        QTest::newRow("word") << "abc" << false << 0;
        QTest::newRow("trailing letter") << "1a" << false << 0;
        QTest::newRow("separator only") << "." << false << 0;
        QTest::newRow("two separators") << "1.2.3" << false << 0;
        // A value beyond int fails instead of wrapping.
        QTest::newRow("beyond int") << "99999999999" << false << 0;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int read = -1;
        QCOMPARE(readWholeNumber(text, read), ok);
        if (ok) QCOMPARE(read, value);
    }

    // Each row: the study kind, the element's time type and further fields,
    // its points "cycle:EZ:LG:BM:SK", StartEps, and the fields expected.
    void element_data() {
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<QString>("elementFields");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<int>("startEps");
        QTest::addColumn<Fields>("expected");

        // Single times are divided by 100: 120 + 80 + 100 = 300 gives A_TI 3 and a mean A_TIM of
        // 1. Ratings 110 and 90 give A_LG 200 over A_LGN 2, so A_LGM is 100 and A_TG = 1 x 100 /
        // 100 = 1. MIN_W and MAX_W carry their cycles in IMIN_W and IMAX_W.
        QTest::newRow("cyclic 120/80/100, ratings 110, empty, 90")
            << true << "ZART=TB" << QStringList{"1:120:110", "2:80:", "3:100:90"} << 4
            << Fields{"A_TI=3",    "A_TIB=3",    "A_N=3",       "A_TIM=1",  "A_LG=200",  "A_LGN=2",
                      "A_LGM=100", "A_TG=1",     "MIN_W=80",    "IMIN_W=2", "MAX_W=120", "IMAX_W=1",
                      "A_TIEPS=1", "A_TGB=3.02", "A_TIB2=3.08", "BEZ_ZY=3", "A_ZI=1",    "A_ZE=3",
                      "A_EPS=0",   "A_N_=0",     "A_TG1=0",     "A_TI0=0"};
        // No point counts, so MIN_W keeps 99999 and MAX_W 0.
        QTest::newRow("time type A leaves out every point")
            << true << "ZART=A" << QStringList{"1:100:100", "2:120:100"} << 4
            << Fields{"A_N=0",   "A_TI=0",      "A_TIM=0", "A_TG=0",  "A_EPS=0",
                      "A_VAR=0", "MIN_W=99999", "MAX_W=0", "A_ZI=14", "A_ZE=-1"};
        // Cycle 2 is skipped: 100 + 300 + 400 + 500 = 1300 gives A_TI 13 and A_TIM 13 / 4 = 3.25.
        // With no ratings A_LGM is 100.
        QTest::newRow("A2 leaves out cycle 2")
            << true << "ZART=A2" << QStringList{"1:100", "2:200", "3:300", "4:400", "5:500"} << 4
            << Fields{"A_N=4",     "A_TI=13",  "A_TIM=3.25", "MIN_W=100", "IMIN_W=1",
                      "MAX_W=500", "IMAX_W=5", "A_LGM=100",  "A_ZE=-1"};
        // With StartEps 4, four points leave every spread figure at 0, while five points produce
        // them.
        QTest::newRow("four points give no epsilon")
            << true << "ZART=TB" << QStringList{"1:90", "2:100", "3:110", "4:100"} << 4
            << Fields{"A_N=4", "A_STAND=0", "A_VAR=0", "A_EPS=0", "A_N_=0"};
        // Sum of squares of deviations 0.02 over 4: s = 0.0707, v = 7.07 %,
        // t(5) = 2.7747, eps = 2.7747 * 7.07 / sqrt(5) = 8.77 %.
        QTest::newRow("five points give epsilon")
            << true << "ZART=TB" << QStringList{"1:90", "2:100", "3:110", "4:100", "5:100"} << 4
            << Fields{"A_N=5", "A_STAND=0.0707", "A_VAR=7.07", "A_EPS=8.77", "A_N_=9"};
        // StartEps 0 still gives no spread for a single point.
        QTest::newRow("no spread of a single point, StartEps 0")
            << true << "ZART=TB" << QStringList{"1:100"} << 0
            << Fields{"A_N=1", "A_TIM=1", "A_STAND=0", "A_VAR=0", "A_EPS=0", "A_N_=0"};
        // The expected BEZ_ZY of 5 and per-unit times of 100 fit quantities 1, 2 and 2, point 3
        // taking the 2 above it; 500 / 5 gives A_TIM 1.
        QTest::newRow("reference quantity carried over")
            << true << "ZART=TB" << QStringList{"1:100::0", "2:200::2", "3:200::"} << 4
            << Fields{"BEZ_ZY=5",  "A_TI=5",    "BEZUGS_M=5", "A_TIM=1",
                      "MIN_W=100", "MAX_W=100", "A_N=3"};
        // The negative point stays out of the mean, so 200 / 2 gives A_TIM 1, and its size of 50
        // appears as A_TI0 0.5.
        QTest::newRow("negative single time")
            << true << "ZART=TB" << QStringList{"1:100", "2:-50", "3:100"} << 4
            << Fields{"A_TI0=0.5", "A_N=2", "A_TI=2", "A_TIM=1"};
        // In a non-cyclic study A_TIM is the sum, 2. The ratings average 110, so A_TG = 2 x 110 /
        // 100 = 2.2.
        QTest::newRow("non-cyclic: sum of times, rating 110")
            << false << "ZART=TB" << QStringList{"1:100:100", "2:100:120"} << 4
            << Fields{"A_TIM=2", "A_LGM=110", "A_TG=2.2", "A_TGB=2.2", "MIN_W=100", "MAX_W=100"};
        // Time type TU gives A_ZE 6, and the rating is set to 100 despite points rated 120 and
        // 130.
        QTest::newRow("A_ZE 6 rates 100")
            << true << "ZART=TU" << QStringList{"1:100:120", "2:100:130"} << 4
            << Fields{"A_ZE=6", "A_LGM=100", "A_TG=1"};
        QTest::newRow("A_ZE 7 rates 100")
            << true << "ZART=TUN" << QStringList{"1:100:120", "2:100:130"} << 4
            << Fields{"A_ZE=7", "A_LGM=100", "A_TG=1"};
        // An element quantity of 4 and 2 workers leave A_TIM and A_TG at 1 here.
        QTest::newRow("element quantity and workers")
            << true << "ZART=TB;BEZUGS_M=4;ANZ_MA=2" << QStringList{"1:100", "2:100"} << 4
            << Fields{"BEZUGS_M=4", "A_TIM=1", "A_TG=1"};
        // SK "+" keeps the 300 out of the count, and it is not booked as a negative time in A_TI0
        // either.
        QTest::newRow("marked points take no part")
            << true << "ZART=TB" << QStringList{"1:100", "2:300:::+"} << 4
            << Fields{"A_N=1", "A_TI=1", "A_TI0=0"};
        // A single time keeps its decimals (one frame is 0.07 HM); a
        // rating is a whole percentage.
        QTest::newRow("time with decimals, rating rounded to even")
            << true << "ZART=TB" << QStringList{"1:100.5:109.5"} << 4
            << Fields{"A_TI=1.005", "A_LG=110"};
    }
    void element() {
        QFETCH(bool, cyclic);
        QFETCH(QString, elementFields);
        QFETCH(QStringList, points);
        QFETCH(int, startEps);
        QFETCH(Fields, expected);

        EvaluationFixture f;
        const int row = f.addElement("AA_NR=1;" + elementFields);
        f.addElement("AA_NR=2;ZART=TB");
        // Element 2's point sits before element 1's points, so points must be picked by AA_NR, not
        // by position.
        f.addPoint(2, 1, "999", "100"); // another element's point in between
        for (const QString &p : points) {
            const QStringList v = p.split(u':');
            // value() gives an empty string for parts the point text leaves out, so "1:100" has no
            // rating, quantity or mark.
            f.addPoint(1, v.value(0).toInt(), v.value(1), v.value(2), v.value(3), v.value(4));
        }
        QVERIFY(f.evaluate(cyclic, startEps));
        compareFields(f, row, expected);
        // A clean run posts no message.
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    // With "LG auffüllen" ticked a point without rating takes its
    // neighbour's, stored negative and counted by its magnitude.
    void filledRatingsCount() {
        EvaluationFixture f;
        f.par.setCheckBoxState("cbLGFuellen", true);
        const int row = f.addElement("AA_NR=1;ZART=TB");
        f.addPoint(1, 1, "100");
        f.addPoint(1, 2, "100", "120");
        QVERIFY(f.evaluate());
        // Point 1 had no rating and takes point 2's 120, stored as -120.
        QCOMPARE(f.measuredText(1, "LG"), QString("-120"));
        // The filled rating counts by its size: 120 + 120 = 240 over two ratings.
        compareFields(f, row, {"A_LG=240", "A_LGN=2", "A_LGM=120"});
    }

    // Steps 1 and 3 still fill an empty number and time type.
    void elementWithoutPointsKeepsItsResults() {
        EvaluationFixture f;
        // No points for this element, so the results already in its row stay as written, text
        // included.
        const int row = f.addElement("A_TI=9.999;A_N=7;A_TIM=3.3000");
        QVERIFY(f.evaluate());
        QCOMPARE(f.elementText(row, "A_TI"), QString("9.999"));
        QCOMPARE(f.elementText(row, "A_N"), QString("7"));
        QCOMPARE(f.elementText(row, "A_TIM"), QString("3.3000"));
        QCOMPARE(f.elementText(row, "AA_NR"), QString("1"));
        QCOMPARE(f.elementText(row, "ZART"), QString("TB"));
        // The element's entry records that it was not evaluated.
        QVERIFY(!f.evaluation.elements().at(size_t(row)).evaluated);
    }

    // The header's annual quantity is in place before the costs are
    // computed, so the first evaluation already gives a year's costs.
    void recordCompletionAndCosts() {
        EvaluationFixture f;
        f.setHeader("JMENGE", "1000");
        const int row =
            f.addElement("AA_NR=1;ZART=TB;BESCHR1=Teil greifen;KSTD_V=60;RPP=20;IK=900");
        f.addPoint(1, 1, "150", "100");
        QVERIFY(f.evaluate());
        // 150 divided by 100 at rating 100 gives 1.5, written with four decimals.
        QCOMPARE(f.elementText(row, "A_TG"), QString("1.5000"));
        QCOMPARE(f.elementText(row, "JMENGE"), QString("1000"));
        QCOMPARE(f.elementText(row, "WS"), QString("w"));
        QCOMPARE(f.elementText(row, "BESCHR"), QString("Teil greifen"));
        // FK is FK_ST times the annual quantity, 1.5 x 1000 = 1500. RP is 20 % of that, 300, and
        // FK_O = 1500 - 300 = 1200.
        compareFields(f, row, {"FK_ST=1.5", "FK=1500", "RP=300", "FK_O=1200", "AMORT=3"});
        // The header lists totals as key=value texts: by WS, under SVORG with key nz, and by time
        // type.
        QCOMPARE(f.headerText("S_WS"), QString("w=1.5000"));
        QCOMPARE(f.headerText("SVORG"), QString("nz=1.5000"));
        QCOMPARE(f.headerText("SZART"), QString("TB=1.5000"));
        QCOMPARE(f.headerText("GJMENGE"), QString("1000"));
        QCOMPARE(f.headerText("GAMORT"), f.formatted("ZEMKZT00", "GAMORT", 3));

        // A second press gives the same figures.
        const QStringList first = f.elements.rowCells(row);
        QVERIFY(f.evaluate());
        // Nothing is summed twice: a rerun leaves the row cell for cell as before.
        QCOMPARE(f.elements.rowCells(row), first);
    }

    void runningSumsByKey() {
        QStringList sums;
        addRunningSum(sums, "w", 1.25);
        addRunningSum(sums, "v", 0.5);
        // Keys match without regard to case, so "W" adds to "w" (1.25 + 1 = 2.25), and the first
        // spelling is kept.
        addRunningSum(sums, "W", 1);
        // Empty and blank keys are ignored, and sums carry four decimals.
        addRunningSum(sums, "", 7);
        addRunningSum(sums, " ", 7);
        QCOMPARE(sums, (QStringList{"w=2.2500", "v=0.5000"}));
    }

    // A cell that is no number stops the evaluation: the elements before
    // keep their new results, the header is not written.
    void notANumberStops() {
        EvaluationFixture f;
        f.addElement("AA_NR=1;ZART=TB");
        f.addElement("AA_NR=2;ZART=TB");
        f.addElement("AA_NR=3;ZART=TB");
        f.addPoint(1, 1, "100");
        f.addPoint(2, 1, "abc");
        f.addPoint(3, 1, "100");
        QVERIFY(!f.evaluate());
        // Element 1 was evaluated before the bad cell; elements 2 and 3 get no A_N.
        QCOMPARE(f.elementText(1, "A_N"), QString("1"));
        QCOMPARE(f.elementText(2, "A_N"), QString());
        QCOMPARE(f.elementText(3, "A_N"), QString());
        QCOMPARE(f.headerText("TI_SUM"), QString());
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The single message quotes the offending text.
        QVERIFY(f.dialogs.messages.first().contains("'abc'"));
    }

    // Missing result fields are told once per evaluation, not per element.
    void missingFieldsInOneMessage() {
        EvaluationFixture f(
            withoutFields(shippedDefinition(), "ZEMKZT10.IND", {"A_VAR", "A_STAND"}));
        for (int e = 1; e <= 3; ++e) {
            f.addElement(QString("AA_NR=%1;ZART=TB").arg(e));
            f.addPoint(e, 1, "100");
        }
        QVERIFY(f.evaluate());
        // Three elements, yet a single message listing both fields, one per line.
        QCOMPARE(f.dialogs.messages,
                 QStringList{"A_VAR <-nicht vorhanden\nA_STAND <-nicht vorhanden"});
        // The last element's other results are still written.
        QCOMPARE(f.elementText(3, "A_EPS"), QString("0"));
    }

    void ratingFill_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("after");
        // Empty ratings take the nearest rated point below, stored negative; the last point has
        // none below and takes the 90 above it.
        QTest::newRow("fill from the nearest rated point below")
            << QStringList{"", "110", "", "90", ""} << true
            << QStringList{"-110", "110", "-90", "90", "-90"};
        // Negative values count as filled, so a second fill gives the same list.
        QTest::newRow("a filled rating is no new rating")
            << QStringList{"-110", "110", "-90", "90", "-90"} << true
            << QStringList{"-110", "110", "-90", "90", "-90"};
        // With only the first point rated, every later point takes -100 from above.
        QTest::newRow("only the first point rated")
            << QStringList{"100", "", ""} << true << QStringList{"100", "-100", "-100"};
        QTest::newRow("no rating at all")
            << QStringList{"", "", ""} << true << QStringList{"", "", ""};
        // Unticked, the filled (negative) ratings are cleared and the real ones stay.
        QTest::newRow("unticked removes filled ratings")
            << QStringList{"-110", "110", "-90", ""} << false << QStringList{"", "110", "", ""};
    }
    void ratingFill() {
        QFETCH(QStringList, before);
        QFETCH(bool, ticked);
        QFETCH(QStringList, after);
        EvaluationFixture f;
        // All points belong to element 1, cycle 1, in grid rows 1 onward.
        for (const QString &lg : before)
            f.addPoint(1, 1, "100", lg);
        QString error;
        QVERIFY(fillRatings(f.measured, f.store.measuredColumns(), ticked, &error));
        QStringList result;
        for (int r = 1; r <= before.size(); ++r)
            result << f.measuredText(r, "LG");
        QCOMPARE(result, after);
    }

    void ratingFillStopsAtText() {
        EvaluationFixture f;
        f.addPoint(1, 1, "100", "gut");
        f.addPoint(1, 2, "100", "-100");
        QString error;
        // Text in the LG column fails the fill even when unticked, and the error quotes it.
        QVERIFY(!fillRatings(f.measured, f.store.measuredColumns(), false, &error));
        QVERIFY(error.contains("'gut'"));
    }

    // The detail grid: the element's points, the extremes of the positive
    // single times (first on ties) and the next marked outlier.
    void detailGrid() {
        EvaluationFixture f;
        // Renamed and rebound as StringGridMWD, the measured grid serves as the detail grid for
        // the calls below.
        f.measured.setObjectName("StringGridMWD");
        f.store.setGridTable("StringGridMWD", "ZEMKZT20");
        const MeasuredColumns &cols = f.store.measuredColumns();
        // These are rows 1 to 7 of element 1; the negative times sit in rows 3 and 7.
        for (const char *ez : {"50", "30", "-20", "30", "80", "80", "-90"})
            f.addPoint(1, 1, ez);
        f.addPoint(2, 1, "10"); // row 8, another element
        f.addPoint(1, 1, "0");  // row 9
        f.addElement("ZART=TB");
        QCOMPARE(detailElementNumber(f.elements, f.store, 1), 1);

        // Element 1 has 8 points, rows 1 to 7 and 9; the rows keep their grid numbers after
        // filtering.
        QCOMPARE(filterDetail(f.measured, cols, 1), 8);
        // The smallest positive time, 30, is in rows 2 and 4, and the first wins. The 0 in row 9
        // and the negative times do not count.
        QCOMPARE(selectSmallestTime(f.measured, cols), 2);
        // The largest, 80, is in rows 5 and 6, which gives row 5; it also becomes the current row.
        QCOMPARE(selectLargestTime(f.measured, cols), 5);
        QCOMPARE(f.measured.currentRow(), 5);
        // From row 5 the next outlier is row 7; after that the search wraps round to row 3.
        QCOMPARE(selectNextOutlier(f.measured, cols), 7);
        QCOMPARE(selectNextOutlier(f.measured, cols), 3); // wraps round
        QCOMPARE(selectNextOutlier(f.measured, cols), 7);

        // Element 2 has only row 8.
        QCOMPARE(filterDetail(f.measured, cols, 2), 1);
        QCOMPARE(selectSmallestTime(f.measured, cols), 8);
        QCOMPARE(selectNextOutlier(f.measured, cols), 8); // none: stays
        // An element without points gives 0, and the selections then return 0.
        QCOMPARE(filterDetail(f.measured, cols, 3), 0);
        QCOMPARE(selectLargestTime(f.measured, cols), 0);
        QCOMPARE(selectNextOutlier(f.measured, cols), 0);
    }
};

// No GUI application object is needed.
QTEST_GUILESS_MAIN(TestElementStatistics)
#include "test_element_statistics.moc"
