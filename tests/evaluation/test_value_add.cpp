// The value-add analysis without widgets: categories and colours, the
// value-add grid with its split and the split shown, the costs of
// "Berechnen", the chart data, and a split that survives saving the study.
#include "common/font_color.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "evaluation/value_add.h"
#include "study/definition_store.h"
#include "study_fixture.h"

#include <QFile>
#include <QTest>

namespace {

// Control character 6, the separator between the entries of a split text.
const QChar k6 = QChar(6);
const QStringList kCategories{"w Wertschöpfend", "u Unterstützend", "v Verschwendung", "s Störung"};

// Lets the test data write the separator as '|'.
QString sixes(const char *xText) {
    return QString::fromUtf8(xText).replace(u'|', k6);
}

} // namespace

class TestValueAdd : public QObject {
    Q_OBJECT

    std::unique_ptr<StudyFixture> m_f;
    // Valid only after openDemo has created the fixture.
    StudySession &s() { return *m_f->s; }

    // The demonstration study opened, the value-add grid built.
    void openDemo() {
        // A fresh fixture for each test, so no study state carries over from one test to the next.
        m_f = std::make_unique<StudyFixture>();
        const QString demo = m_f->exe + "demo.dod";
        // The demonstration study is copied so that saving never writes to the source file. Owner
        // read and write are then set so the copy can be saved over.
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", demo));
        QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner);
        m_f->openStudy(demo);
        buildGrid();
    }
    // The session's value-add grid built anew (no shares).
    ValueAddGrid &buildGrid() {
        ValueAddGrid &grid = s().StringGridWS();
        // Reading the definition again rebuilds the rows and clears any shares that were typed.
        grid.ReadWSDef(m_f->store().ReadGridTabTitel("StringGridWS", "ZEMKZTWS", s().parameters()),
                       ValueAddCategories(kCategories));
        return grid;
    }
    void setElement(int xRow, const QString &xField, const QString &xValue) {
        const int col = m_f->col(s().StringGridAA, xField);
        // A field's column must be above 0, and a failed lookup reports the field name.
        QVERIFY2(col > 0, qPrintable(xField));
        s().StringGridAA.setCell(xRow, col, xValue);
    }
    static void setShares(ValueAddGrid &xGrid, const QStringList &xShares) {
        // Row 0 holds the titles, so share i goes into row i + 1.
        for (int i = 0; i < xShares.size(); ++i)
            xGrid.setCell(i + 1, ValueAddGrid::kColShare, xShares.at(i));
    }
    static ValueAddLook look() {
        // Category colours 3, 46 and 5 and palette 4, 46, 3 and 44, which the chart and colour
        // expectations below rely on.
        return {ValueAddCategories(kCategories), ValueAddColours("3,46,5", "4,46,3,44")};
    }

private slots:
    // Categories by code and the colours of categories and palette; a
    // category beyond "FWColor" takes the palette entry of its index.
    void categoriesAndColours() {
        const ValueAddCategories cats(QStringList{"w Wert", "ww Doppelt", "u Unter"});
        QCOMPARE(cats.indexOf("w"), 0);
        // A code matches only the whole first token: ww is not taken for w, and a description such
        // as Wert is not a code.
        QCOMPARE(cats.indexOf("ww"), 1);
        QCOMPARE(cats.indexOf("u"), 2);
        QCOMPARE(cats.indexOf("x"), -1);
        QCOMPARE(cats.indexOf("Wert"), -1);

        // A trailing comma adds no entry. The category list then has two entries, so index 2 falls
        // back to palette entry 2, which is 7.
        const ValueAddColours colours("3,", "4,46,7,");
        QCOMPARE(colours.categoryIndex(0), 3);
        QCOMPARE(colours.categoryIndex(1), 46);
        QCOMPARE(colours.categoryIndex(2), 7);
        QCOMPARE(colours.categoryColour(2), ExcelFarbe(7));
        QCOMPARE(colours.paletteColour(1), ExcelFarbe(46));
        ValueAddLook l{cats, colours};
        // ww is category 1, whose colour is 46, and an unknown code has colour -1.
        QCOMPARE(l.colourOfCode("ww"), ExcelFarbe(46));
        QCOMPARE(l.colourOfCode("x"), -1);

        ProgramParameters par;
        QCOMPARE(ValueAddColours(par).categoryIndex(1), 46); // both lists default
    }

    // The file of the language wins over the section of the definition file.
    void categoriesLoaded() {
        QTemporaryDir dir;
        const QStringList def{"[WS]", "w Aus dem Abschnitt", "[X]"};
        // Without a language file, the [WS] section of the definition is read up to the next
        // section.
        QCOMPARE(ValueAddCategories::load(dir.path() + "/", "ZE02", def).lines(),
                 QStringList{"w Aus dem Abschnitt"});
        // A file named after the language code in the directory replaces the section. It is
        // written in code page 1252, umlaut included.
        writeCp1252File(dir.path() + "/ZE02H_WS.INI", "w Wertschöpfend\r\nz Zusatz\r\n");
        QCOMPARE(ValueAddCategories::load(dir.path() + "/", "ZE02", def).lines(),
                 (QStringList{"w Wertschöpfend", "z Zusatz"}));
    }

    // Read_WSDef: a row per category with a blank at position 2 or later,
    // the sum row, and only the category shares editable.
    void gridBuilt() {
        ValueAddGrid grid;
        // The line "w  Wert " gives code w and the trimmed description Wert. The line starting
        // with a blank is dropped, which leaves two category rows.
        grid.ReadWSDef("WS\tAnteil %\tMinuten\tBeschreibung",
                       ValueAddCategories(QStringList{"w  Wert ", " x kein Code", "u Unter"}));
        QCOMPARE(grid.gridRowCount(), 4);
        QCOMPARE(grid.rowCells(0), (QStringList{"", "WS", "Anteil %", "Minuten", "Beschreibung"}));
        QCOMPARE(grid.rowCells(1), (QStringList{"", "w", "", "", "Wert"}));
        QCOMPARE(grid.rowCells(2), (QStringList{"", "u", "", "", "Unter"}));
        // The sum row shows the letter U+01A9 and the word Summe.
        QCOMPARE(grid.rowCells(3), (QStringList{"", "\u01A9", "", "", "Summe"}));
        // Only the share column of the category rows is editable; the sum row and all other
        // columns are not.
        for (int r = 1; r < 4; ++r)
            for (int c = 1; c < 5; ++c)
                QCOMPARE(bool(grid.flags(grid.modelIndex(r, c)) & Qt::ItemIsEditable),
                         r < 3 && c == ValueAddGrid::kColShare);
    }

    void split_data() {
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QStringList>("column3");
        QTest::addColumn<QString>("sumShare");
        QTest::addColumn<QString>("split");
        // 50 % and 30 % of 2 minutes give 1.000 and 0.600, which sum to 1.600 with a share sum of
        // 80. Categories without a share get no split entry.
        QTest::newRow("50 and 30 of 2 minutes")
            << QStringList{"50", "30", "", ""} << 2.0
            << QStringList{"1.000", "0.600", "", "", "1.600"} << "80" << sixes("w=1.000|u=0.600");
        // 33.5 % and 66.5 % of 1.5 minutes are 0.5025 and 0.9975. The split keeps four decimals
        // while the grid shows three, and a share of 0 counts like a blank.
        QTest::newRow("shares with decimals, 0 and blanks")
            << QStringList{"", "33.5", "0", "66.5"} << 1.5
            << QStringList{"", "0.503", "", "0.998", "1.500"} << "100"
            << sixes("u=0.5025|s=0.9975");
        // With no shares, the split is empty and the sum cells show 0.
        QTest::newRow("no shares") << QStringList{"", "", "", ""} << 3.0
                                   << QStringList{"", "", "", "", "0"} << "0" << QString();
    }
    void split() {
        QFETCH(QStringList, shares);
        QFETCH(double, minutes);
        ValueAddGrid grid;
        grid.ReadWSDef("WS\tA\tM\tB", ValueAddCategories(kCategories));
        setShares(grid, shares);
        // QTEST compares against the data column of the same name in the current row.
        QTEST(grid.splitElement(minutes), "split");
        QStringList column3;
        for (int r = 1; r < grid.gridRowCount(); ++r)
            column3 += grid.cell(r, ValueAddGrid::kColMinutes);
        QTEST(column3, "column3");
        QTEST(grid.cell(grid.sumRow(), ValueAddGrid::kColShare), "sumShare");
    }

    // What was typed comes back after "Berechnen" (split, then shown): the
    // split keeps the minutes exactly enough, only the grid rounds them.
    void typedSharesKept_data() {
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QStringList>("shownMinutes");
        const QStringList sixtyThirtyTen{"60", "30", "", "10"};
        // 60, 30 and 10 % of 0.0167 minutes are 0.01002, 0.00501 and 0.00167, shown as 0.010,
        // 0.005 and 0.002 with a sum of 0.017. Shares worked back from the shown minutes would
        // give 59 % for 0.010 of 0.017, so the typed 60 must be kept, not recomputed.
        QTest::newRow("60/30/10 of a short element")
            << sixtyThirtyTen << 0.0167 << QStringList{"0.010", "0.005", "", "0.002", "0.017"};
        QTest::newRow("60/30/10 of 0.1262 minutes")
            << sixtyThirtyTen << 0.1262 << QStringList{"0.076", "0.038", "", "0.013", "0.126"};
        QTest::newRow("decimals typed") << QStringList{"", "33.5", "", "66.5"} << 1.5
                                        << QStringList{"", "0.503", "", "0.998", "1.500"};
    }
    void typedSharesKept() {
        QFETCH(QStringList, shares);
        QFETCH(double, minutes);
        ValueAddGrid grid;
        grid.ReadWSDef("WS\tA\tM\tB", ValueAddCategories(kCategories));
        setShares(grid, shares);
        // The split is shown back into the same grid, and the share cells must still hold what was
        // typed.
        grid.showSplit(grid.splitElement(minutes));
        QStringList shown, shownMinutes;
        for (int r = 1; r < grid.sumRow(); ++r)
            shown += grid.cell(r, ValueAddGrid::kColShare);
        for (int r = 1; r < grid.gridRowCount(); ++r)
            shownMinutes += grid.cell(r, ValueAddGrid::kColMinutes);
        QCOMPARE(shown, shares);
        QTEST(shownMinutes, "shownMinutes");
    }

    // Before the study is evaluated the element has no standard time:
    // "Berechnen" says so and changes nothing (the typed shares stay).
    void berechnenBeforeEvaluation() {
        openDemo();
        const int row = 2;
        // Clearing A_TG leaves the element without a standard time.
        setElement(row, "A_TG", "");
        const QString split = m_f->cell(s().StringGridAA, row, "AS_WS");
        s().StringGridAA.setCurrentRow(row);
        ValueAddGrid &grid = s().StringGridWS();
        setShares(grid, {"60", "30", "", "10"});
        // Cleared first, so the final check shows that the command itself marked nothing.
        s().setModified(false);
        // The command returns false and shows exactly one message, which contains Vorgabezeit.
        QVERIFY(!ValueAddCommand(s()).agbRechAmortClick());
        QCOMPARE(m_f->dialogs.messages.size(), 1);
        QVERIFY(m_f->dialogs.messages.first().contains("Vorgabezeit"));
        QCOMPARE(grid.cell(1, ValueAddGrid::kColShare), "60");
        QCOMPARE(grid.cell(4, ValueAddGrid::kColShare), "10");
        QCOMPARE(m_f->cell(s().StringGridAA, row, "AS_WS"), split);
        QVERIFY(!s().isModified());
    }

    // Showing a split: minutes and shares of their sum. A line of 0
    // minutes has no share, and a sum of 0 gives no shares at all.
    void showSplit_data() {
        QTest::addColumn<QString>("split");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QStringList>("minutes");
        // Each share is a line's minutes over their sum: 1 and 3 of 4 give 25 and 75. The minute
        // cells show the split's own text, and only the sum row is formatted.
        QTest::newRow("1 and 3 minutes")
            << sixes("w=1|v=3") << QStringList{"25", "", "75", "", "100"}
            << QStringList{"1", "", "3", "", "4.000"};
        // A line of 0 minutes shows its minutes but no share.
        QTest::newRow("a line of 0 minutes")
            << sixes("w=2|u=0.000") << QStringList{"100", "", "", "", "100"}
            << QStringList{"2", "0.000", "", "", "2.000"};
        // A sum of 0 gives no shares at all, not even in the sum row.
        QTest::newRow("only 0 minutes") << sixes("w=0|u=0.000") << QStringList{"", "", "", "", ""}
                                        << QStringList{"0", "0.000", "", "", "0"};
        QTest::newRow("empty") << QString() << QStringList{"", "", "", "", ""}
                               << QStringList{"", "", "", "", ""};
        // An unknown code is skipped, so s alone holds 100 %.
        QTest::newRow("unknown code") << sixes("x=5|s=1.5") << QStringList{"", "", "", "100", "100"}
                                      << QStringList{"", "", "", "1.5", "1.500"};
    }
    void showSplit() {
        QFETCH(QString, split);
        ValueAddGrid grid;
        grid.ReadWSDef("WS\tA\tM\tB", ValueAddCategories(kCategories));
        // Every share cell starts at 9, so the test also sees that showSplit clears the rows the
        // split does not name.
        setShares(grid, {"9", "9", "9", "9"});
        grid.showSplit(split);
        QStringList shares, minutes;
        for (int r = 1; r < grid.gridRowCount(); ++r) {
            shares += grid.cell(r, ValueAddGrid::kColShare);
            minutes += grid.cell(r, ValueAddGrid::kColMinutes);
        }
        QTEST(shares, "shares");
        QTEST(minutes, "minutes");
    }

    // "Berechnen" on the demonstration study: the investment of the shown
    // measures, the costs and the split; saved and opened again, the
    // element and its charts are the same.
    void berechnenRoundTrip() {
        openDemo();
        ValueAddGrid &grid = s().StringGridWS();
        StringGrid &aa = s().StringGridAA;
        const int row = 2;
        // The expected figures fit this trace: FK_ST = 60 × 1.5 / 60 = 1.5, FK = 1.5 × 1000 =
        // 1500, RP = 20 % of 1500 = 300 and FK_O = 1500 − 300 = 1200. IK is 500 + 400 = 900 from
        // the measures of element 2, and AMORT = 900 / 300 = 3.
        setElement(row, "KSTD_V", "60");
        setElement(row, "A_TG", "1.5");
        setElement(row, "JMENGE", "1000");
        setElement(row, "RPP", "20");
        StringGrid &o = s().StringGridO;
        const int oik = m_f->col(o, "OIK"), oaa = m_f->col(o, "AA_NR");
        QVERIFY(oik > 0 && oaa > 0);
        o.setGridRowCount(4);
        // Row 1 is cleared before it is filled. Rows 1 and 3 belong to element 2, and row 2, with
        // 7000, belongs to element 1.
        o.setRowCells(1, {});
        o.setCell(1, oaa, "2"), o.setCell(1, oik, "500");
        o.setCell(2, oaa, "1"), o.setCell(2, oik, "7000");
        o.setCell(3, oaa, "2"), o.setCell(3, oik, "400");
        // Only rows of element 2 pass the filter, so the 7000 of element 1 stays out of IK.
        o.setRowFilter([&](int r) { return o.cell(r, oaa) == "2"; });
        aa.setCurrentRow(row);
        // A split of 50/30/20 over 1.5 minutes gives w 0.750, u 0.450 and s 0.300.
        setShares(grid, {"50", "30", "", "20"});
        s().setModified(false);

        ValueAddCommand(s()).agbRechAmortClick();
        QVERIFY(s().isModified());
        const QStringList fields{"IK", "FK_ST", "FK", "RP", "FK_O", "AMORT", "AS_WS"};
        QStringList values;
        for (const QString &f : fields)
            values += m_f->cell(aa, row, f);
        QCOMPARE(values, (QStringList{"900", "1.5000", "1500.00", "300.00", "1200.00", "3.00",
                                      sixes("w=0.750|u=0.450|s=0.300")}));
        QCOMPARE(grid.cell(grid.sumRow(), ValueAddGrid::kColMinutes), "1.500");

        const auto element = [&](const QString &f) { return m_f->cell(s().StringGridAA, row, f); };
        const QStringList def = m_f->data->definitionLines();
        QList<ChartData> before;
        for (const char *name : {"ChartWSOpt", "ChartFKOpt", "ChartIKOpt"})
            before += chartOfRecord(name, element, def, look());
        QCOMPARE(before.at(1).points.size(), 2);
        QCOMPARE(before.at(1).points.at(0).valueText, "1500.00");

        const QString saved = m_f->exe + "saved.dod";
        QVERIFY(s().DatenSpeichern(saved));
        // Opening the unsaved demonstration study in between shows an empty AS_WS there, so the
        // values found next can only come from the saved file.
        m_f->openStudy(m_f->exe + "demo.dod");
        QCOMPARE(m_f->cell(s().StringGridAA, row, "AS_WS"), QString());
        m_f->openStudy(saved);
        // The grid is built anew, so its shares start empty and can come only from showElement.
        ValueAddGrid &grid2 = buildGrid();
        for (const QString &f : fields)
            QCOMPARE(m_f->cell(s().StringGridAA, row, f), values.at(fields.indexOf(f)));
        // showElement turns the saved AS_WS back into shares: 0.750 of 1.500 is 50 %, and 0.300 is
        // 20 %.
        ValueAddCommand(s()).showElement(row);
        QCOMPARE(grid2.cell(1, ValueAddGrid::kColShare), "50");
        QCOMPARE(grid2.cell(4, ValueAddGrid::kColShare), "20");
        for (int i = 0; i < before.size(); ++i) {
            const ChartData after = chartOfRecord(before.at(i).name, element, def, look());
            QCOMPARE(after.points.size(), before.at(i).points.size());
            for (int p = 0; p < after.points.size(); ++p) {
                QCOMPARE(after.points.at(p).label, before.at(i).points.at(p).label);
                QCOMPARE(after.points.at(p).valueText, before.at(i).points.at(p).valueText);
                QCOMPARE(after.points.at(p).colour, before.at(i).points.at(p).colour);
            }
        }
    }

    // Without measures with an investment, "Berechnen" keeps IK; RP 0
    // gives AMORT 0.
    void berechnenWithoutMeasures() {
        openDemo();
        setElement(1, "IK", "250");
        setElement(1, "KSTD_V", "30");
        setElement(1, "A_TG", "2");
        s().StringGridAA.setCurrentRow(1);
        // A filter that hides every measure leaves no investment, so IK keeps its 250.
        s().StringGridO.setRowFilter([](int) { return false; });
        ValueAddCommand(s()).agbRechAmortClick();
        const StringGrid &aa = s().StringGridAA;
        QCOMPARE(m_f->cell(aa, 1, "IK"), "250");
        QCOMPARE(m_f->cell(aa, 1, "FK"), "1.00");
        // With RP 0, AMORT shows 0.
        QCOMPARE(m_f->cell(aa, 1, "RP"), "0");
        QCOMPARE(m_f->cell(aa, 1, "AMORT"), "0");
    }

    // Filling a chart in its three colour modes; only values above 0 are
    // points, and a chart without one is hidden.
    void fillChart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("colours");
        const ValueAddLook l = look();
        // Mode 0 colours by position among all entries, dropped ones included. A at 0 takes
        // palette colour 4, B at 1 is 0 and is dropped, and C at 2 takes 3. An empty label or a
        // missing value makes no point.
        QTest::newRow("palette by position")
            << "ChartZart" << QStringList{"A=10", "B=0", "C=5.5", "=7", "D"} << 0
            << QStringList{"A", "C"} << QList<int>{ExcelFarbe(4), ExcelFarbe(3)};
        // Mode 1 colours by the label's category: u is category 1 (46), w is category 0 (3), and x
        // has none (-1).
        QTest::newRow("category of the label")
            << "ChartWS" << QStringList{"u=2", "w=1", "x=3"} << 1 << QStringList{"u", "w", "x"}
            << QList<int>{ExcelFarbe(46), ExcelFarbe(3), -1};
        // Mode 2 reads the colour after the ';'. An entry without one gets -1, and a value of 0 is
        // dropped.
        QTest::newRow("colour after the value")
            << "ChartFKOpt" << QStringList{"Summe FK=1500.00;46", "Opt=0;4", "Ohne=12"} << 2
            << QStringList{"Summe FK", "Ohne"} << QList<int>{ExcelFarbe(46), -1};
        QTest::newRow("all 0") << "ChartIKOpt" << QStringList{"A=0;3", "B=0.00;4"} << 2
                               << QStringList{} << QList<int>{};
    }
    void fillChart() {
        QFETCH(QString, name);
        QFETCH(QStringList, data);
        QFETCH(int, mode);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, colours);
        const ChartData chart = ::fillChart(name, data, mode, look());
        QStringList gotLabels;
        QList<int> gotColours;
        for (const ChartPoint &p : chart.points) {
            gotLabels += p.label;
            gotColours += p.colour;
            QVERIFY(p.value > 0);
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotColours, colours);
        QCOMPARE(chart.visible(), !labels.isEmpty());
    }

    // The charts of a record: titles and kinds, the chart sections of the
    // definition file, the time types as percentages sorted by label.
    void chartsOfRecord() {
        const QStringList def{"[ChartGFKOpt]", "GFK;Summe FK;46", "GFK_O;Summe FK (Opt.);4",
                              "LEER;Leer;5", "[X]"};
        QHash<QString, QString> header{{"GFK", "1500.00"},
                                       {"GFK_O", "1200.00"},
                                       {"SZART", sixes("VZ=1|TB=3|AZ=0")},
                                       {"S_WS", sixes("w=3|u=1")}};
        const auto field = [&](const QString &f) { return header.value(f); };
        // Each section line FIELD;label;colour becomes label=value;colour, with the value taken
        // from the record. LEER has no value and gives no entry.
        QCOMPARE(chartSectionData(def, "ChartGFKOpt", field),
                 (QStringList{"Summe FK=1500.00;46", "Summe FK (Opt.)=1200.00;4"}));

        const ChartData fk = chartOfRecord("ChartGFKOpt", field, def, look());
        QCOMPARE(fk.title, "Fertigungskostenvergleich");
        QCOMPARE(fk.axisTitle, "EUR");
        QVERIFY(!fk.pie);
        QCOMPARE(fk.points.at(1).colour, ExcelFarbe(4));

        // SZART gives VZ 1, TB 3 and AZ 0 out of 4, so TB is 75.0 %, VZ is 25.0 % and AZ is
        // dropped. After sorting, TB comes first and takes palette entry 0, colour 4.
        const ChartData zart = chartOfRecord("ChartZart", field, def, look());
        QCOMPARE(zart.title, "Zeitart-Gliederung in Prozent");
        QCOMPARE(zart.axisTitle, "%");
        QCOMPARE(zart.points.size(), 2);
        QCOMPARE(zart.points.at(0).label, "TB");
        QCOMPARE(zart.points.at(0).valueText, "75.0");
        QCOMPARE(zart.points.at(0).colour, ExcelFarbe(4));
        QCOMPARE(zart.points.at(1).label, "VZ");
        QCOMPARE(zart.points.at(1).valueText, "25.0");

        const ChartData ws = chartOfRecord("ChartWS", field, def, look());
        QVERIFY(ws.pie);
        // The two study pies say what they split by.
        QCOMPARE(ws.title, "Wertschöpfungsanteile nach Hauptkategorie");
        QCOMPARE(chartOfRecord("ChartGWSOpt", field, def, look()).title,
                 "Wertschöpfungsanteile nach Aufteilung");
        // The points keep the order of S_WS, so the second one is u with its category colour 46.
        QCOMPARE(ws.points.size(), 2);
        QCOMPARE(ws.points.at(1).colour, ExcelFarbe(46));
        // ChartGWSOpt finds no data in this record and stays hidden.
        QVERIFY(!chartOfRecord("ChartGWSOpt", field, def, look()).visible());
        QCOMPARE(chartNames().size(), 8);
        QVERIFY(isStudyChart("ChartGIKOpt") && isStudyChart("ChartZart"));
        QVERIFY(!isStudyChart("ChartIKOpt") && !isStudyChart("ChartWSOpt"));
    }

    // The colour table of the settings.
    void colourTable() {
        StringGrid grid;
        const QStringList names{"1=Schwarz", "3=Rot", "46=Orange"};
        // A title row, then one row per index in the list, with the trailing comma adding none. An
        // index without a name shows an empty name.
        xls_Farben(grid, "3,46,9,", names);
        QCOMPARE(grid.gridRowCount(), 4);
        QCOMPARE(grid.rowCells(0), (QStringList{"Nr.", "Farbe", "Index", "Sort"}));
        QCOMPARE(grid.rowCells(2), (QStringList{"2", "Orange", "46", ""}));
        QCOMPARE(grid.rowCells(3), (QStringList{"3", "", "9", ""}));
        // The pairs are joined by ';', with each '=' replaced by a blank.
        QCOMPARE(colourNamesText(names), "1 Schwarz;3 Rot;46 Orange");
    }
};

QTEST_GUILESS_MAIN(TestValueAdd)
#include "test_value_add.moc"
