// The grid of text cells: filling, the row operations with their empty-row
// rules, the row filter and the model face a view relies on.
#include "common/string_grid.h"
#include "common/system_format.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rows written as cells separated by '|', column 0 first.
void load(StringGrid &grid, const QStringList &rows) {
    QList<QStringList> cells;
    // Starts at 1 so that an empty row list still gives the grid one column; otherwise the widest
    // row sets the count, so "a|b" and "c" give two columns and the short row is passed on as it
    // is.
    int cols = 1;
    for (const QString &row : rows) {
        cells.append(row.split(QLatin1Char('|')));
        cols = std::max(cols, int(cells.last().size()));
    }
    grid.setContents(cols, cells);
}

// Reads every grid row, filtered or not, and joins its cells with '|', so the result compares
// directly with an L(...) list.
QStringList dump(const StringGrid &grid) {
    QStringList rows;
    for (int r = 0; r < grid.gridRowCount(); ++r)
        rows << grid.rowCells(r).join(QLatin1Char('|'));
    return rows;
}

// Splits on ';' into the row strings load() and dump() use, e.g. L("Nr.|A;1|a") gives "Nr.|A" and
// "1|a".
QStringList L(const char *text) {
    return QString::fromUtf8(text).split(QLatin1Char(';'));
}

} // namespace

class TestStringGrid : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function; tableLook changes the separators held by the SystemFormat
    // instance, and the reset keeps them out of the tests that follow.
    void cleanup() { SystemFormat::instance().reset(); }

    // Each row gives the tab-separated lines and title, the first line to use, whether column 0 is
    // numbered, whether widths are calculated or taken from the window width, then the expected
    // cells, column widths and returned width.
    void fillTable_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("calcWidth");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("result");
        // Default measure: 7 pixels a character; columns get 8 more.
        const QStringList two = {"x\tyyy", "z"};
        // "Nr." is 3 × 7 + 8 = 29, "A" and "x" 15, "BB" and "yyy" 29; a calculated result is the
        // widths plus 40, 29 + 15 + 29 + 40 = 113, and the short line "z" gets an empty last cell.
        QTest::newRow("numbered, calculated width")
            << two << "A\tBB" << 0 << true << true << 0 << L("Nr.|A|BB;1|x|yyy;2|z|")
            << QList<int>{29, 15, 29} << 113;
        // The window is wider than the calculated 113, so the first columns keep their widths, the
        // last widens to 195 and the window width 300 is returned.
        QTest::newRow("window wider: last column takes the rest")
            << two << "A\tBB" << 0 << true << false << 300 << L("Nr.|A|BB;1|x|yyy;2|z|")
            << QList<int>{29, 15, 195} << 300;
        // A window narrower than 113 changes nothing: the calculated widths and 113 come back.
        QTest::newRow("window narrower")
            << two << "A\tBB" << 0 << true << false << 100 << L("Nr.|A|BB;1|x|yyy;2|z|")
            << QList<int>{29, 15, 29} << 113;
        // Column 0 stays in the grid with empty cells and width 0, giving 0 + 15 + 29 + 40 = 84.
        QTest::newRow("without numbers column 0 is hidden")
            << two << "A\tBB" << 0 << false << true << 0 << L("|A|BB;|x|yyy;|z|")
            << QList<int>{0, 15, 29} << 84;
        // The column whose title field is empty gets width 0 although its data cell "2" is filled.
        QTest::newRow("empty title hides its column")
            << QStringList{"1\t2\t3"} << "A\t\tC" << 0 << true << true << 0 << L("Nr.|A||C;1|1|2|3")
            << QList<int>{29, 15, 0, 15} << 99;
        // Start 1 skips "old"; "new" then makes its column 29, wider than the 15 its title "A"
        // alone would give.
        QTest::newRow("start skips lines") << QStringList{"old", "new"} << "A" << 1 << false << true
                                           << 0 << L("|A;|new") << QList<int>{0, 29} << 69;
        // One title gives one data column, so "y" and "z" never reach the grid.
        QTest::newRow("fields beyond the last column dropped")
            << QStringList{"x\ty\tz"} << "A" << 0 << false << true << 0 << L("|A;|x")
            << QList<int>{0, 15} << 55;
        // With an empty title the first line serves as the title row and only its first field is
        // kept, giving column 0 and one more.
        QTest::newRow("no title: two columns from row 0")
            << QStringList{"a\tb", "c"} << "" << 0 << false << true << 0 << L("|a;|c")
            << QList<int>{0, 15} << 55;
        // No lines at all still gives the numbered title row and 29 + 15 + 40 = 84.
        QTest::newRow("title only") << QStringList() << "A" << 0 << true << true << 0 << L("Nr.|A")
                                    << QList<int>{29, 15} << 84;
    }
    void fillTable() {
        QFETCH(QStringList, lines);
        QFETCH(QString, title);
        QFETCH(int, start);
        QFETCH(bool, numbers);
        QFETCH(bool, calcWidth);
        QFETCH(int, width);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, widths);
        QFETCH(int, result);
        // The grid starts with other dimensions and a filter hiding every row; the checks after
        // the call show FillTable replaces both.
        StringGrid grid(5, 7);
        grid.setRowFilter([](int) { return false; });
        // Argument order: calcWidth, then start and window width, with the numbering flag last.
        QCOMPARE(FillTable(lines, title, grid, calcWidth, start, width, numbers), result);
        QCOMPARE(dump(grid), rows);
        QCOMPARE(grid.columnWidths(), widths);
        QVERIFY(!grid.isFiltered());
    }

    void numberColumnWidth_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("width");
        // 998 lines plus the title row end at number 998: three digits, 3 × 7 + 8 = 29.
        QTest::newRow("999 rows: three digits") << 998 << 29;
        // With 999 lines the table reaches 1000 rows and column 0 is sized for five digits, 5 × 7
        // + 8 = 43, though the largest number, 999, has three.
        QTest::newRow("1000 rows: five digits") << 999 << 43;
    }
    void numberColumnWidth() {
        QFETCH(int, lines);
        QFETCH(int, width);
        StringGrid grid;
        FillTable(QStringList(lines, QStringLiteral("v")), QStringLiteral("A"), grid, true, 0, 0,
                  true);
        QCOMPARE(grid.columnWidth(0), width);
        // Row 0 holds the titles, so line n lands in grid row n and carries the number n.
        QCOMPARE(grid.cell(lines, 0), QString::number(lines));
    }

    // The grid keeps a row's cells in one text: cells holding tabs, line
    // breaks, umlauts or nothing, the forms of the number column, and rows
    // and columns coming and going must all read back as they were written.
    void storedTexts() {
        StringGrid grid;
        // The stored form closes each cell with a tab: the first line is already three such cells,
        // while the third line has five fields and keeps only three.
        const QStringList lines = L("1\tÄä\t\t;2\tx;3\ta\tb\tc\td");
        FillTable(lines, QStringLiteral("A\tB\tC"), grid, true, 0, 0, true);
        QCOMPARE(dump(grid), L("Nr.|A|B|C;1|1|Ää|;2|2|x|;3|3|a|b"));
        // A line in the stored form comes back as it was read, without a copy.
        QCOMPARE(grid.tabLine(1, 3), lines.at(0));
        // isSharedWith shows the grid holds the very string data of the line, not an equal copy.
        QVERIFY(grid.tabLine(1, 3).isSharedWith(lines.at(0)));
        // The count sets how many cells come out: missing ones are empty, tabLine(3, 5) adds two,
        // and tabLine(3, 1) stops after the first.
        QCOMPARE(grid.tabLine(2, 3), QStringLiteral("2\tx\t\t"));
        QCOMPARE(grid.tabLine(3, 1), QStringLiteral("3\t"));
        QCOMPARE(grid.tabLine(3, 5), QStringLiteral("3\ta\tb\t\t\t"));

        // cell() returns the tab unchanged, but in the stored line it becomes a blank, "a b".
        grid.setCell(1, 2, QStringLiteral("a\tb"));
        // The break forms \r\n, \n and \r each become one \x06 in the stored line, while cell()
        // keeps the text as written.
        grid.setCell(2, 3, QStringLiteral("x\r\ny\nz\r"));
        QCOMPARE(grid.cell(1, 2), QStringLiteral("a\tb"));
        QCOMPARE(grid.cell(1, 3), QString());
        QCOMPARE(grid.tabLine(1, 3), QStringLiteral("1\ta b\t\t"));
        QCOMPARE(grid.tabLine(2, 3), QStringLiteral("2\tx\tx\x06y\x06z\x06\t"));

        // Column 0 keeps exactly what was set: "007" stays "007", and "-3", empty or "x" are kept
        // too.
        for (const QString &head : {QStringLiteral("007"), QStringLiteral("12"),
                                    QStringLiteral("-3"), QString(), QStringLiteral("x")}) {
            grid.setCell(3, 0, head);
            QCOMPARE(grid.cell(3, 0), head);
        }
        // Widening adds empty cells to every row; the dump shows the tab and the line breaks as
        // first written, not their stored substitutes.
        grid.setGridColumnCount(6);
        grid.setCell(3, 5, QStringLiteral("e"));
        QCOMPARE(dump(grid), L("Nr.|A|B|C||;1|1|a\tb|||;2|2|x|x\r\ny\nz\r||;x|3|a|b||e"));
        // Trace: after narrowing to A and B, the new row enters at 2 and, once row 1 is removed,
        // sits at 1 as "|neu|"; the other rows keep their numbers.
        grid.setGridColumnCount(3);
        grid.insertGridRows(2, 1);
        grid.setCell(2, 1, QStringLiteral("neu"));
        grid.removeGridRows(1, 1);
        QCOMPARE(dump(grid), L("Nr.|A|B;|neu|;2|2|x;x|3|a"));
        // A list shorter than the row leaves the missing cells empty: two values in row 1 give
        // "|\t|".
        grid.setRowCells(3, {QStringLiteral("9"), QString(), QStringLiteral("ß")});
        grid.setRowCells(1, {QString(), QStringLiteral("\t")});
        QCOMPARE(dump(grid), L("Nr.|A|B;|\t|;2|2|x;9||ß"));
        // clearRow empties column 0 as well.
        grid.clearRow(3);
        QCOMPARE(dump(grid), L("Nr.|A|B;|\t|;2|2|x;||"));
    }

    // The document keeps a line of a table in the form of the grid's row,
    // so that both share it; a change of a cell then changes only the
    // grid's copy, however many cells of the row are written after it.
    void sharedRowsChangeOnlyInTheGrid() {
        const QString stored = QString::fromLatin1("1\t2\t3\t"); // allocated, not static
        // A text already holding three tab-closed cells comes back as the same string data.
        QVERIFY(StringGrid::storedRowText(stored, 3).isSharedWith(stored));
        // Missing cells are added and extra ones dropped: "1\t2" gains an empty cell, "1\t2\t3\t4"
        // loses "4", and "1\t2\t3" only gains its closing tab.
        QCOMPARE(StringGrid::storedRowText(QStringLiteral("1\t2"), 3), QStringLiteral("1\t2\t\t"));
        QCOMPARE(StringGrid::storedRowText(QStringLiteral("1\t2\t3\t4"), 3), stored);
        QCOMPARE(StringGrid::storedRowText(QStringLiteral("1\t2\t3"), 3), stored);

        // The first line is put into stored form before FillTable, so the grid row can share it.
        const QStringList lines = {StringGrid::storedRowText(QStringLiteral("5\t6"), 3), stored};
        StringGrid grid;
        FillTable(lines, QStringLiteral("A\tB\tC"), grid, true, 0, 0, true);
        QVERIFY(grid.tabLine(1, 3).isSharedWith(lines.at(0)));
        // The last cell grows past the row's length, then earlier cells are written; the lines
        // list stays as it was, so each write changes only the grid's own row.
        grid.setCell(1, 3, QStringLiteral("ein langer Text, länger als der Platz der Zeile"));
        grid.setCell(1, 1, QStringLiteral("50"));
        // Writing an empty text and then a value into one cell must also leave the shared line
        // alone.
        grid.setCell(2, 2, QString());
        grid.setCell(2, 2, QStringLiteral("22"));
        QCOMPARE(lines, (QStringList{"5\t6\t\t", "1\t2\t3\t"}));
        QCOMPARE(grid.tabLine(1, 3),
                 QStringLiteral("50\t6\tein langer Text, länger als der Platz der Zeile\t"));
        QCOMPARE(grid.tabLine(2, 3), QStringLiteral("1\t22\t3\t"));
        // After its neighbour grew, column 2 still reads "6".
        QCOMPARE(grid.cell(1, 2), QStringLiteral("6"));
    }

    void setTitleRow() {
        StringGrid grid;
        load(grid, L("Nr.|A|B|C;1|a|b|c"));
        // The title text names columns 0 and 1 and gives column 2 an empty field; column 3 lies
        // past its end.
        SetTitleRow(grid, 0, QStringLiteral("Nr.\tX\t"));
        QCOMPARE(dump(grid), L("Nr.|X||C;1|a|b|c"));
        // Columns titled in the text get 64; the empty field and the column past the text get 0,
        // though "C" stays in its cell.
        QCOMPARE(grid.columnWidths(), (QList<int>{64, 64, 0, 0}));
    }

    // Row operations on small tables. "hidden" hides the number column.
    void rowOperation_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("expectedCurrent");
        const QStringList abc = L("Nr.|A;1|a;2|b;3|c");
        // With one data row, deleting empties it, number included, instead of removing it, so the
        // table keeps a data row.
        QTest::newRow("delete the only data row empties it")
            << "DeleteRow" << L("Nr.|A|B;1|x|y") << false << 1 << 1 << L("Nr.|A|B;||") << 0 << 1;
        QTest::newRow("delete and renumber")
            << "DeleteRow" << abc << false << 1 << 2 << L("Nr.|A;1|a;2|c") << 0 << 1;
        // Column 0 is hidden: the rows after the deleted one keep their numbers 2 and 3.
        QTest::newRow("delete, numbers hidden: not renumbered")
            << "DeleteRow" << abc << true << 1 << 1 << L("Nr.|A;2|b;3|c") << 0 << 1;
        // The current row was the deleted last row; it moves to the new last row 2.
        QTest::newRow("delete the last row moves the current row")
            << "DeleteRow" << abc << false << 3 << 3 << L("Nr.|A;1|a;2|b") << 0 << 2;
        // Row 0 holds the titles: deleting it does nothing, as deleting the missing row 4 does.
        QTest::newRow("delete title row: nothing")
            << "DeleteRow" << abc << false << 1 << 0 << abc << 0 << 1;
        QTest::newRow("delete beyond: nothing")
            << "DeleteRow" << abc << false << 1 << 4 << abc << 0 << 1;
        QTest::newRow("insert and renumber")
            << "InsertRow" << abc << false << 1 << 2 << L("Nr.|A;1|a;2|;3|b;4|c") << 0 << 1;
        // An insert at row 0 goes in at row 1, so the titles stay first.
        QTest::newRow("insert never before the titles")
            << "InsertRow" << abc << false << 1 << 0 << L("Nr.|A;1|;2|a;3|b;4|c") << 0 << 1;
        // A row past the end is appended and numbered 4.
        QTest::newRow("insert beyond appends")
            << "InsertRow" << abc << false << 1 << 9 << L("Nr.|A;1|a;2|b;3|c;4|") << 0 << 1;
        // Unlike InsertRow, this makes the inserted row 3 current.
        QTest::newRow("insert and select")
            << "InsertRowSelect" << abc << false << 1 << 3 << L("Nr.|A;1|a;2|b;3|;4|c") << 0 << 3;
        // Rows with only a number in column 0 count as unused; with none used the result is 0.
        QTest::newRow("last used row: column 0 does not count")
            << "LastUsedRow" << L("Nr.|A;1|;2|") << false << 1 << 0 << L("Nr.|A;1|;2|") << 0 << 1;
        QTest::newRow("last used row skips empty rows")
            << "LastUsedRow" << L("Nr.|A;1|a;2|;3|b;4|") << false << 1 << 0
            << L("Nr.|A;1|a;2|;3|b;4|") << 3 << 1;
        // Returns the last used row and makes it current; with none used, 0 comes back and current
        // stays at 2.
        QTest::newRow("go to last used row") << "GoToLastUsedRow" << L("Nr.|A;1|a;2|b;3|") << false
                                             << 1 << 0 << L("Nr.|A;1|a;2|b;3|") << 2 << 2;
        QTest::newRow("go to last used row: none") << "GoToLastUsedRow" << L("Nr.|A;1|;2|") << false
                                                   << 2 << 0 << L("Nr.|A;1|;2|") << 0 << 2;
        // Row 2 is the last with data and is removed; the row after it keeps its number 3, and 2
        // is returned.
        QTest::newRow("delete last used row") << "DeleteLastUsedRow" << L("Nr.|A;1|a;2|b;3|")
                                              << false << 1 << 0 << L("Nr.|A;1|a;3|") << 2 << 1;
        // When the last used row is row 1 it is emptied, not removed, and "2|" stays behind it.
        QTest::newRow("delete last used row: first data row is emptied")
            << "DeleteLastUsedRow" << L("Nr.|A;1|a;2|") << false << 1 << 0 << L("Nr.|A;|;2|") << 1
            << 1;
        // A table with only titles gets an empty data row, which becomes current, and 1 is
        // returned.
        QTest::newRow("delete last used row: table without data row")
            << "DeleteLastUsedRow" << L("Nr.|A") << false << 0 << 0 << L("Nr.|A;|") << 1 << 1;
        // Only column 1 is looked at: a blank counts as content, a tab or an empty cell does not,
        // so the last two rows go though column B holds "z" and "w"; 2, the new last row, is
        // returned.
        QTest::newRow("trim: blank cell stays, tab and empty go")
            << "TrimEmptyRows" << L("|A|B;|a|x;| |y;|\t|z;||w") << false << 1 << 1
            << L("|A|B;|a|x;| |y") << 2 << 1;
        // Every data row may be removed, leaving current row 0 and result 0.
        QTest::newRow("trim: all data rows may go")
            << "TrimEmptyRows" << L("|A;|;|") << false << 2 << 1 << L("|A") << 0 << 0;
        // Column -1 removes nothing, and the result is the last row, 2.
        QTest::newRow("trim: unknown column removes nothing")
            << "TrimEmptyRows" << L("|A;|;|") << false << 1 << -1 << L("|A;|;|") << 2 << 1;
        // With the last row current, a numbered row is appended and its index returned; current
        // stays at 1.
        QTest::newRow("append at the end")
            << "AppendRowAtEnd" << L("Nr.|A;1|a") << false << 1 << 0 << L("Nr.|A;1|a;2|") << 2 << 1;
        // Current row 2 is not the last, so nothing is appended and -1 comes back.
        QTest::newRow("append: current row not the last")
            << "AppendRowAtEnd" << abc << false << 2 << 0 << abc << -1 << 2;
        // Column 0 is filled up to the last used row, 3: the blank in row 2 counts as empty here,
        // unlike for trimming, and the unused row 4 stays empty; the result is 1 when a number was
        // written.
        QTest::newRow("fill first column up to the last used row")
            << "FillFirstColumn" << L("Nr.|A|B;1|x|y;2| |z;3||w;4||") << false << 1 << 0
            << L("Nr.|A|B;1|x|y;2|2|z;3|3|w;4||") << 1 << 1;
        // Every row up to the last used one already has a number, so 0 comes back.
        QTest::newRow("fill first column: nothing blank")
            << "FillFirstColumn" << L("Nr.|A;1|x;2|") << false << 1 << 0 << L("Nr.|A;1|x;2|") << 0
            << 1;
        // Clearing leaves the titles and one empty data row, which becomes current.
        QTest::newRow("clear table")
            << "ClearTable" << abc << false << 3 << 0 << L("Nr.|A;|") << 0 << 1;
        // Rows are added until row 3 exists; they stay unnumbered.
        QTest::newRow("ensure row")
            << "EnsureRow" << L("Nr.|A;1|a") << false << 1 << 3 << L("Nr.|A;1|a;|;|") << 0 << 1;
        // Argument -1 means the current row; column 0 is ignored, so "2|" counts as empty.
        QTest::newRow("is row empty: current row")
            << "IsRowEmpty" << L("Nr.|A;1|a;2|") << false << 2 << -1 << L("Nr.|A;1|a;2|") << 1 << 2;
        // A row past the end of the table also counts as empty.
        QTest::newRow("is row empty: beyond the table")
            << "IsRowEmpty" << L("Nr.|A;1|a") << false << 1 << 5 << L("Nr.|A;1|a") << 1 << 1;
        QTest::newRow("is row empty: data")
            << "IsRowEmpty" << L("Nr.|A;1|a") << false << 1 << 1 << L("Nr.|A;1|a") << 0 << 1;
    }
    void rowOperation() {
        QFETCH(QString, op);
        QFETCH(QStringList, rows);
        QFETCH(bool, hidden);
        QFETCH(int, current);
        QFETCH(int, arg);
        QFETCH(QStringList, expected);
        QFETCH(int, result);
        QFETCH(int, expectedCurrent);
        StringGrid grid;
        load(grid, rows);
        // The tester checks the model's signals and counts against its answers during each
        // operation and fails the test on a mismatch.
        QAbstractItemModelTester tester(&grid,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A zero width on column 0 is what "hidden" means in these rows.
        if (hidden) grid.setColumnWidth(0, 0);
        grid.setCurrentRow(current);
        // The spy is made after setCurrentRow so it records only moves the operation causes.
        QSignalSpy moved(&grid, &StringGrid::currentCellChanged);
        // Operations that return nothing leave got at 0, matching the 0 in their data rows.
        int got = 0;
        if (op == "DeleteRow")
            DeleteRow(grid, arg);
        else if (op == "InsertRow")
            InsertRow(grid, arg);
        else if (op == "InsertRowSelect")
            InsertRowSelect(grid, arg);
        else if (op == "LastUsedRow")
            got = LastUsedRow(grid);
        else if (op == "GoToLastUsedRow")
            got = GoToLastUsedRow(grid);
        else if (op == "DeleteLastUsedRow")
            got = DeleteLastUsedRow(grid);
        else if (op == "TrimEmptyRows")
            got = TrimEmptyRows(grid, arg);
        else if (op == "AppendRowAtEnd")
            got = AppendRowAtEnd(grid);
        else if (op == "FillFirstColumn")
            got = FillFirstColumn(grid);
        else if (op == "ClearTable")
            ClearTable(grid);
        else if (op == "EnsureRow")
            EnsureRow(grid, arg);
        else if (op == "IsRowEmpty")
            got = IsRowEmpty(grid, arg);
        else
            QFAIL("unknown operation");
        QCOMPARE(dump(grid), expected);
        QCOMPARE(got, result);
        QCOMPARE(grid.currentRow(), expectedCurrent);
        // A view following the current row learns where it went.
        if (expectedCurrent != current) {
            QVERIFY(!moved.isEmpty());
            // The last signal carries the final current row, e.g. 2 after the last row 3 was
            // deleted.
            QCOMPARE(moved.last().at(0).toInt(), expectedCurrent);
        }
    }

    // The filter shows a subset; the logic still works on all rows, and
    // the model rows follow inserts and removals in the right places.
    void rowFilter() {
        StringGrid grid;
        // Rows 1 to 5 alternate "x" and "y" under the title "K".
        load(grid, L("|K;|x;|y;|x;|y;|x"));
        QAbstractItemModelTester tester(&grid,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The filter reads the grid's cells, so a row's visibility follows its contents when the
        // filter runs.
        grid.setRowFilter([&](int r) { return grid.cell(r, 1) == QLatin1String("x"); });
        QCOMPARE(grid.shownRows(), (QList<int>{1, 3, 5}));
        // Model rows are the shown data rows only: grid rows 1, 3 and 5 become model rows 0, 1 and
        // 2, so model row 1 is grid row 3.
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.gridRow(grid.index(1, 1)), 3);
        // Grid row 2 is hidden and has no model index.
        QVERIFY(!grid.modelIndex(2, 1).isValid());
        QCOMPARE(grid.modelIndex(5, 1).row(), 2);

        QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);
        // A row inserted while filtered is shown at its place.
        grid.insertGridRows(3, 1);
        // Trace: inserting at grid row 3 moves the old rows 3 and 5 to 4 and 6; the new empty row,
        // though it fails the filter, is shown and enters as model row 1.
        QCOMPARE(grid.shownRows(), (QList<int>{1, 3, 4, 6}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        // Removing a hidden row renumbers without touching the model rows.
        grid.removeGridRows(2, 1);
        // Grid row 2 held a hidden "y": the shown rows 3, 4 and 6 move up to 2, 3 and 5 with no
        // rowsRemoved signal.
        QCOMPARE(removed.size(), 0);
        QCOMPARE(grid.shownRows(), (QList<int>{1, 2, 3, 5}));
        // Removing shown and hidden rows together removes the shown ones.
        grid.removeGridRows(3, 2);
        // Grid rows 3 and 4 hold a shown "x" and a hidden "y"; only the shown one, model row 2, is
        // announced, as both first and last row.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 2);
        QCOMPARE(removed.at(0).at(2).toInt(), 2);
        QCOMPARE(grid.shownRows(), (QList<int>{1, 2, 3}));
        QCOMPARE(dump(grid), L("|K;|x;|;|x"));
        QCOMPARE(grid.lastShownRow(), 3);

        // Without the filter every data row shows; the three left count 3 either way.
        grid.clearRowFilter();
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.shownRowCount(), 3);
    }

    void appendRowAtEndWhileFiltered() {
        StringGrid grid;
        // The filter keeps the rows holding "1": grid rows 1 and 3.
        load(grid, L("|A;|1;|2;|1;|2"));
        grid.setRowFilter([&](int r) { return grid.cell(r, 1) == QLatin1String("1"); });
        // Row 4 is the grid's last row but hidden, so it does not count as the end and -1 comes
        // back.
        grid.setCurrentRow(4);
        QCOMPARE(AppendRowAtEnd(grid), -1);
        // Row 3 is the last shown row; the appended row becomes grid row 5, is shown though empty,
        // and is numbered 3 as the third shown row.
        grid.setCurrentRow(3);
        // The new row is the third shown one and is numbered so.
        QCOMPARE(AppendRowAtEnd(grid), 5);
        QCOMPARE(grid.cell(5, 0), QStringLiteral("3"));
        QCOMPARE(grid.shownRows(), (QList<int>{1, 3, 5}));
    }

    void modelRoles() {
        StringGrid grid;
        // The literal is split after \x06 so that "b" is not read into the hex escape, which would
        // take every hex digit after it.
        load(grid, L("Nr.|Text|OK;1|a\x06"
                     "b|1;2|c|"));
        // Column 2 shows check boxes: its cells give no display text, "1" reads as checked and an
        // empty cell as unchecked.
        grid.setCheckBoxColumn(2, true);
        QAbstractItemModelTester tester(&grid,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // modelIndex takes a grid row; grid row 1 is model row 0.
        const QModelIndex text = grid.modelIndex(1, 1);
        const QModelIndex box = grid.modelIndex(1, 2);
        // The stored \x06 is shown as a real line break.
        QCOMPARE(grid.data(text).toString(), QStringLiteral("a\nb"));
        QVERIFY(!grid.data(box).isValid());
        QCOMPARE(grid.data(box, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(grid.data(grid.modelIndex(2, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Text"));
        QCOMPARE(grid.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));

        // Every break form is stored as \x06.
        QVERIFY(grid.setData(text, QStringLiteral("c\r\nd\ne")));
        QCOMPARE(grid.cell(1, 1), QStringLiteral("c\x06"
                                                 "d\x06"
                                                 "e"));
        // Unchecked writes an empty cell and Checked writes "1"; both an enum in a QVariant and a
        // plain int are accepted.
        QVERIFY(grid.setData(box, QVariant::fromValue(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(grid.cell(1, 2), QString());
        QVERIFY(grid.setData(box, int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(grid.cell(1, 2), QStringLiteral("1"));
        // The check role is refused on a column without check boxes.
        QVERIFY(!grid.setData(text, int(Qt::Checked), Qt::CheckStateRole));

        QVERIFY(grid.flags(text) & Qt::ItemIsEditable);
        QVERIFY(grid.flags(box) & Qt::ItemIsUserCheckable);
        QVERIFY(!(grid.flags(box) & Qt::ItemIsEditable));
        // Column 0 is not editable.
        QVERIFY(!(grid.flags(grid.modelIndex(1, 0)) & Qt::ItemIsEditable));
        QSignalSpy modeSpy(&grid, &StringGrid::rowSelectChanged);
        // Switching to row select emits rowSelectChanged once and takes away editing and checking.
        SetRowSelect(grid, true);
        QCOMPARE(modeSpy.size(), 1);
        QVERIFY(!(grid.flags(text) & Qt::ItemIsEditable));
        QVERIFY(!(grid.flags(box) & Qt::ItemIsUserCheckable));
    }

    void cellSignals() {
        StringGrid grid;
        load(grid, L("Nr.|A;1|a;2|b"));
        QSignalSpy data(&grid, &QAbstractItemModel::dataChanged);
        QSignalSpy header(&grid, &QAbstractItemModel::headerDataChanged);
        // Grid row 2 appears as model row 1 in dataChanged, the title row being the header.
        grid.setCell(2, 1, QStringLiteral("z"));
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.at(0).at(0).toModelIndex(), grid.index(1, 1));
        // A change in row 0 announces the horizontal header instead; dataChanged is not sent, as
        // its count still being 1 below shows.
        grid.setCell(0, 1, QStringLiteral("T"));
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
        // Writing the same text again sends nothing.
        grid.setCell(2, 1, QStringLiteral("z"));
        QCOMPARE(data.size(), 1); // unchanged text: no signal
    }

    // Renumbering a long table is announced once, not once per row.
    void renumberIsOneUpdate() {
        // Two columns and 5001 rows: model rows 0 to 4999 under the title row.
        StringGrid grid(2, 5001);
        QSignalSpy data(&grid, &QAbstractItemModel::dataChanged);
        Renumber(grid);
        QCOMPARE(grid.cell(5000, 0), QStringLiteral("5000"));
        // A single dataChanged covers column 0 of all model rows, 0 to 4999.
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.at(0).at(0).toModelIndex(), grid.index(0, 0));
        QCOMPARE(data.at(0).at(1).toModelIndex(), grid.index(4999, 0));
    }

    // Rows removed inside an update: the collected range is announced as a
    // whole and stays inside the model.
    void structureChangeInsideUpdate() {
        // 11 rows: model rows 0 to 9.
        StringGrid grid(2, 11);
        QAbstractItemModelTester tester(&grid,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy data(&grid, &QAbstractItemModel::dataChanged);
        {
            // While update lives, changes are collected and announced when it leaves scope.
            GridUpdate update(grid);
            grid.setCell(10, 1, QStringLiteral("x"));
            // Removing grid rows 2 to 6 leaves six grid rows, model rows 0 to 4, so the collected
            // range ends at 4 instead of the changed row 9.
            grid.removeGridRows(2, 5);
        }
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.at(0).at(1).toModelIndex(), grid.index(4, 1));
    }

    void tableLook() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // After the reset SystemFormat takes its separators from the German locale.
        SystemFormat::instance().reset();
        QCOMPARE(SystemFormat::instance().decimalSeparator(), QLatin1Char(','));
        StringGrid grid;
        // The measure gives 5 pixels a character and 16 for the height.
        grid.setTextMeasure({[](const QString &t) { return 5 * int(t.size()); },
                             [](const QString &) { return 16; }});
        TableLook(grid);
        // The locale goes back to C before the checks, but SystemFormat is not reset again.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(grid.defaultRowHeight(), 20);
        // Column 0 is right-aligned and vertically centred.
        QCOMPARE(grid.data(grid.index(0, 0), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        // '.' and ':' therefore come from TableLook, replacing the ',' read under the German
        // locale.
        QCOMPARE(SystemFormat::instance().decimalSeparator(), QLatin1Char('.'));
        QCOMPARE(SystemFormat::instance().dateSeparator(), QLatin1Char(':'));
    }

    void padToWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("result");
        // 'W' is 12 pixels wide, a space 4: k = round(w / 4 + 0.5), halves to even.
        QTest::newRow("9.5 rounds to 10") << "ab" << 5 << QString("ab") + QString(10, ' ');
        QTest::newRow("6.5 rounds to 6") << "abc" << 5 << QString("abc") + QString(6, ' ');
        // A text already of the length comes back unpadded.
        QTest::newRow("long enough") << "abcde" << 5 << "abcde";
    }
    void padToWidth() {
        QFETCH(QString, text);
        QFETCH(int, len);
        QFETCH(QString, result);
        StringGrid grid;
        // Texts starting with 'W' measure 12 a character, all others 4; the height measure is left
        // empty.
        grid.setTextMeasure({[](const QString &t) {
                                 return t.startsWith(QLatin1Char('W')) ? 12 * int(t.size())
                                                                       : 4 * int(t.size());
                             },
                             {}});
        QCOMPARE(PadToWidth(grid, text, QLatin1Char('W'), len), result);
    }

    void fieldTypeCode_data() {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("code");
        QTest::newRow("DATUM") << "DATUM"
                               << "3";
        QTest::newRow("NUM") << "NUM"
                             << "2";
        QTest::newRow("LIST") << "LIST"
                              << "1";
        // "ND" gets NUM's code 2, not DATUM's 3.
        QTest::newRow("N before D") << "ND"
                                    << "2";
        // A type matching none gives an empty code.
        QTest::newRow("other") << "C"
                               << "";
    }
    void fieldTypeCode() {
        QFETCH(QString, typ);
        QFETCH(QString, code);
        QCOMPARE(FieldTypeCode(typ), code);
    }
};

// Runs without a GUI application; the grid is used only as a model.
QTEST_GUILESS_MAIN(TestStringGrid)
#include "test_string_grid.moc"
