// The table type: every grid of the program (work elements, measured values,
// intervals, results ...) is a StringGrid, a grid of text cells with a title
// row and a number column, plus the table operations all grids share
// (filling from tab lines, inserting and deleting rows with their empty-row
// rules, last used row, look ...). Exports are in table_export.h.
//
// Grid coordinates. Row 0 holds the titles, rows 1 .. gridRowCount() - 1
// the data; column 0 is the number/marker column, field i of a table is
// column i + 1. Every row always has gridColumnCount() cells; row 0 always
// exists. The logic addresses cells only in grid coordinates.
//
// The model face (for a QTableView). Model rows are the data rows that the
// row filter shows, in grid order: model row m is grid row m + 1 when no
// filter is set. Model columns are the grid columns, column 0 included.
// Row 0 is not a model row: headerData(Horizontal) gives the titles, and
// headerData(Vertical) gives the row's number cell (column 0), so a view
// may hide model column 0 and show the vertical header instead, which stays
// in place when the view scrolls sideways as the fixed column should.
// Use gridRow() / modelIndex() to map between the two. Column widths (0 =
// hidden), check-box columns, the current cell and the row-selection flag
// are properties of the grid that the view follows through the signals.
//
// Cell texts keep line breaks as U+0006 (the stored form); the model shows
// and edits them as "\n". Check-box columns hold "1" for a ticked box and
// the empty text otherwise.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class StringGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    // Screen measures of texts in the grid's font. The core has no fonts:
    // the window that shows the grid installs QFontMetrics-based functions;
    // without them a text is 7 pixels per character wide and 13 pixels high.
    struct TextMeasure {
        std::function<int(const QString &)> width;
        std::function<int(const QString &)> height;
    };
    static constexpr int kDefaultColumnWidth = 64;
    static constexpr QChar kLineBreak = QChar(6);

    // A non-empty tab line of cells 1 .. xFields in the form a row keeps it
    // (every field followed by a tab, fields beyond xFields dropped): the
    // line itself when it has that form already. A document that keeps
    // such lines shares them with the grid instead of holding both.
    static QString storedRowText(const QString &xLine, int xFields);

    explicit StringGrid(QObject *parent = nullptr);
    // A grid of xCols columns and xRows rows (at least 1), all cells empty.
    StringGrid(int xCols, int xRows, QObject *parent = nullptr);
    ~StringGrid() override;

    // --- Cells in grid coordinates ---------------------------------------

    int gridRowCount() const { return int(m_rows.size()); }
    int gridColumnCount() const { return m_cols; }
    // The empty text outside the grid.
    QString cell(int xRow, int xCol) const;
    // The text of cell xCol >= 1 without a copy, for reading many cells in
    // a row; valid until the grid changes. Empty for column 0 and outside.
    QStringView cellView(int xRow, int xCol) const;
    // Ignored outside the grid.
    void setCell(int xRow, int xCol, const QString &xText);
    // All cells of a row (gridColumnCount() of them); empty outside the grid.
    QStringList rowCells(int xRow) const;
    // Replaces a row's cells; missing cells become empty, extra ones are dropped.
    void setRowCells(int xRow, const QStringList &xCells);
    // Cells 1 .. xCount of a row (empty beyond the grid), each followed by a
    // tab: the form of a table line in a document, in which a tab inside a
    // cell becomes a blank and a line break (CR LF, CR or LF) the stored line
    // break. A row filled from such a line and not changed since gives that
    // very line back, without a copy.
    QString tabLine(int xRow, int xCount) const;
    // Empties every cell of a row, column 0 included.
    void clearRow(int xRow);
    // Replaces the whole grid: xCols columns (at least 1), the rows as given
    // (the first is row 0; each fitted to xCols cells, at least one row). The
    // row filter is switched off; widths and check boxes of the remaining
    // columns stay.
    void setContents(int xCols, QList<QStringList> xRows);

    // Row 0 is never removed and nothing is inserted before it: xRow is
    // bounded to 1 .. gridRowCount() for inserts, and removals start at row 1.
    void insertGridRows(int xRow, int xCount);
    void removeGridRows(int xRow, int xCount);
    // Adds or removes rows at the end / columns at the right (at least 1 each).
    void setGridRowCount(int xRows);
    void setGridColumnCount(int xCols);

    // Many cell writes (renumbering 100 000 rows) would flood a view with
    // single-cell signals: between beginUpdate() and endUpdate() (nested
    // calls counted) the changes are collected and announced once.
    void beginUpdate();
    void endUpdate();

    // A number that changes with every change of a cell, of the rows or of
    // the columns, and that no other state of any grid has had: equal
    // revisions mean equal contents.
    quint64 revision() const { return m_revision; }
    // A hash of all cells: equal for equal contents (a cell written and
    // written back leaves it as it was, unlike the revision).
    size_t contentHash() const;

    // --- Rows as kept -------------------------------------------------------

    // A row as the grid keeps it, for setting rows aside and putting them
    // back (undo): its texts are shared with the grid, not copied, so the
    // images of 100 000 rows cost a pointer or two per row.
    struct RowImage {
        QString text;      // cells 1 .. each followed by a tab, unless split
        QString head;      // cell 0 when it is not a plain number
        QStringList cells; // cells 1 .. of a split row
        qint32 number = -1;
        bool split = false;
        // The memory the row's texts take.
        qsizetype bytes() const;
    };
    std::vector<RowImage> rowImages() const;
    RowImage rowImage(int xRow) const;
    // Whether row xRow holds what xImage holds (cheap when they share texts);
    // xAnyNumber: cells 1 .. alike, cell 0 a plain number in both (the row
    // may have been renumbered).
    bool rowIs(int xRow, const RowImage &xImage, bool xAnyNumber = false) const;
    // Replaces the xCount rows from xRow on by xImages; row 0 stays a row of
    // its own (from xRow 0 the first image is the title row). Announced as
    // rows removed or inserted and rows edited, like the single operations.
    void putRowImages(int xRow, int xCount, const std::vector<RowImage> &xImages);
    // The whole grid from images of xCols columns (announced as replaced).
    void setRowImages(int xCols, const std::vector<RowImage> &xImages);

    // --- Columns -----------------------------------------------------------

    // Width in pixels; 0 hides the column.
    int columnWidth(int xCol) const;
    void setColumnWidth(int xCol, int xWidth);
    QList<int> columnWidths() const { return m_widths; }
    // All widths at once (missing ones unchanged, extra ones ignored).
    void setColumnWidths(const QList<int> &xWidths);
    bool isColumnVisible(int xCol) const { return columnWidth(xCol) != 0; }
    // A check-box column shows a box ticked when its cell reads "1".
    bool isCheckBoxColumn(int xCol) const;
    void setCheckBoxColumn(int xCol, bool xOn);
    // Right alignment of the number column (set by the common look).
    bool numberColumnRightAligned() const { return m_numbersRight; }
    void setNumberColumnRightAligned(bool xOn);

    // --- Current cell, selection mode ------------------------------------

    int currentRow() const { return m_curRow; }
    int currentColumn() const { return m_curCol; }
    // Bounded to the grid.
    void setCurrentCell(int xRow, int xCol);
    void setCurrentRow(int xRow) { setCurrentCell(xRow, m_curCol); }
    // True: whole rows are selected and cells cannot be edited.
    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool xOn);

    // --- Row filter ----------------------------------------------------------

    // Shows only the data rows for which xAccept(grid row) is true, judged
    // once now. Rows inserted while the filter is on are shown; later cell
    // changes do not re-judge a row. The logic keeps addressing all rows in
    // grid coordinates; shownRows() lists the rows that pass.
    void setRowFilter(const std::function<bool(int)> &xAccept);
    void clearRowFilter();
    bool isFiltered() const { return m_filtered; }
    bool isRowShown(int xRow) const;
    // The shown data rows in grid order (all data rows without a filter).
    QList<int> shownRows() const;
    int shownRowCount() const;
    // The last shown data row; 0 when no data row is shown.
    int lastShownRow() const;

    // --- Look and measures -------------------------------------------------

    void setTextMeasure(const TextMeasure &xMeasure);
    int textWidth(const QString &xText) const;
    int textHeight(const QString &xText) const;
    int defaultRowHeight() const { return m_rowHeight; }
    void setDefaultRowHeight(int xHeight);

    // Whether exports include the title row and the number column. A CSV
    // export switches this off for itself and every later export.
    bool exportsFixedCells() const { return m_exportFixed; }
    void setExportsFixedCells(bool xOn) { m_exportFixed = xOn; }

    // --- Model face ----------------------------------------------------------

    int gridRow(const QModelIndex &xIndex) const;
    // The model index of a grid cell; invalid for row 0 and for rows the
    // filter hides.
    QModelIndex modelIndex(int xRow, int xCol) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The grid's own rows (not the model's, which a filter may hide) as
    // they change, for whoever keeps a record of the changes: rows whose
    // cells changed (after an update: the rows it touched, all of them when
    // rows came or went within it), rows inserted or removed, and the whole
    // grid replaced.
    void gridRowsEdited(int firstRow, int lastRow);
    void gridRowsInserted(int row, int count);
    void gridRowsRemoved(int row, int count);
    void gridReplaced();
    void columnWidthsChanged();
    void currentCellChanged(int row, int column);
    void rowSelectChanged(bool on);
    void defaultRowHeightChanged(int height);

private:
    friend int FillTable(const QStringList &, const QString &, StringGrid &, bool, int, int, bool);

    // A grid of 100 000 rows is mostly numbers of a few characters: a text
    // per cell would cost many times the cells' own size. A row keeps its
    // cells 1 .. m_cols - 1 in one text, each followed by a tab (the form of
    // a table line in a document, so a row read from a document shares the
    // line's text), and cell 0 apart, as a number when it is a plain one.
    // Only a row with a tab inside a cell keeps its cells one by one.
    struct RowExtra {
        QString head;      // cell 0 when it is not a plain number
        QStringList cells; // cells 1 .. when split
        bool split = false;
    };
    struct Row {
        QString text;                    // cells 1 .. each followed by a tab, unless split
        std::unique_ptr<RowExtra> extra; // only where needed
        qint32 number = -1;              // cell 0 when a plain number, else -1
    };
    struct Span {
        qsizetype from, size;
    };

    static bool isSplit(const Row &xRow) { return xRow.extra && xRow.extra->split; }
    static RowImage imageOf(const Row &xRow);
    static Row rowOfImage(const RowImage &xImage);
    static QString headOf(const Row &xRow);
    // Sets cell 0; false when it held that text already.
    static bool setHead(Row &xRow, const QString &xText);
    static void dropUnusedExtra(Row &xRow);
    // Where cell xCol (1 ..) of a row that is not split stands in its text.
    // The tabs of the row asked for last are remembered: a recompute reads
    // and writes many cells of one row before it goes on to the next.
    Span spanOf(int xRow, int xCol) const;
    void forgetTabs() const { m_tabsRow = -1; }
    // The row of cells 1 .. m_cols - 1 holding the fields of a tab line.
    Row rowOfLine(const QString &xLine) const;
    Row rowOfCells(const QStringList &xCells) const;
    Row emptyRow() const { return Row{m_emptyText, nullptr, -1}; }
    void splitRow(Row &xRow) const;
    void fitRow(Row &xRow, int xOldCols) const;
    // The column count and the looks of new columns; the rows are the caller's.
    void setColumnCountOnly(int xCols);
    // Ends a model reset begun by the caller: the grid holds xRows (at least
    // one), unfiltered.
    void replaceRows(std::vector<Row> xRows);
    // FillTable's filling: rows from tab lines, each column's widest text
    // measured (by the longest texts, not every cell).
    QList<int> loadLines(int xCols, const QString *xTitle, const QStringList &xLines,
                         qsizetype xStart, bool xNumbers);

    int modelRowOf(int xRow) const;
    int physicalRow(int xModelRow) const { return m_filtered ? m_shown[xModelRow] : xModelRow + 1; }
    void cellChanged(int xRow, int xCol);
    void clampCurrent();
    void structureChanged();

    std::vector<Row> m_rows;
    QString m_emptyText;                   // the text of a row of empty cells: m_cols - 1 tabs
    mutable int m_tabsRow = -1;            // the row whose tabs m_tabs holds
    mutable std::vector<qsizetype> m_tabs; // [c]: the tab after cell c
    int m_cols = 0;
    QList<int> m_widths;
    QList<bool> m_checkBoxes;
    int m_curRow = 1;
    int m_curCol = 1;
    bool m_rowSelect = false;
    bool m_numbersRight = false;
    bool m_exportFixed = true;
    int m_rowHeight = 24;
    TextMeasure m_measure;

    bool m_filtered = false;
    std::vector<int> m_shown; // grid rows shown while filtered, ascending

    quint64 m_revision = 0;
    int m_updateDepth = 0;
    int m_dirtyTop = -1, m_dirtyBottom = -1, m_dirtyLeft = -1, m_dirtyRight = -1;
    bool m_dirtyTitles = false, m_dirtyNumbers = false;
};

// RAII form of beginUpdate()/endUpdate().
class GridUpdate {
public:
    explicit GridUpdate(StringGrid &xGrid) : m_grid(xGrid) { m_grid.beginUpdate(); }
    ~GridUpdate() { m_grid.endUpdate(); }
    GridUpdate(const GridUpdate &) = delete;
    GridUpdate &operator=(const GridUpdate &) = delete;

private:
    StringGrid &m_grid;
};

// --- The shared table operations ---------------------------------------------

// Fills a table from tab lines. With a title (one field per column from
// column 1 on) the table gets its columns and title row from it, and line
// xStart becomes row 1; without one it has 2 columns and line xStart goes
// into row 0. Fields beyond the last column are dropped. xNumbers numbers
// the data rows and titles column 0 "Nr.". Columns are sized to their
// contents; columns with an empty title are hidden. Returns the width for
// the window: the visible widths + 40 when xCalcWidth; otherwise at least
// xWidth, the last visible column taking up the room that is left.
int FillTable(const QStringList &xLines, const QString &xTitel, StringGrid &xTable, bool xCalcWidth,
              int xStart, int xWidth, bool xNumbers);
// Writes the fields of a tab line into row xRow from column 0; columns for
// which the line has no field or an empty one are hidden.
void SetTitleRow(StringGrid &xTable, int xRow, const QString &xTitel);
void SetRowSelect(StringGrid &xTable, bool xOn);
// Makes xRow current when it is a data row.
void SelectRow(StringGrid &xTable, int xRow);
// An empty row before xRow (bounded to the data rows and the end), then
// Renumber.
void InsertRow(StringGrid &xTable, int xRow);
void InsertRowSelect(StringGrid &xTable, int xRow);
// Removes data row xRow and renumbers; the only data row is emptied instead
// (a table keeps one data row). Nothing for row 0 or rows beyond the table.
void DeleteRow(StringGrid &xTable, int xRow);
// The last row with a non-empty cell right of column 0; 0 when none.
int LastUsedRow(const StringGrid &xTable);
// Removes the last used row when it is a data row after the first and
// returns the new last row index; otherwise empties the first data row
// (creating it when the table has none) and returns 1.
int DeleteLastUsedRow(StringGrid &xTable);
// LastUsedRow, made current when it is a data row.
int GoToLastUsedRow(StringGrid &xTable);
// Removes the rows at the end whose cell in column xCol is empty or sorts
// before a space (all data rows may go); returns the new last row index.
// A column outside the table removes nothing.
int TrimEmptyRows(StringGrid &xTable, int xCol);
// True when every cell right of column 0 is empty; xRow < 0 means the
// current row. A row beyond the table is empty.
bool IsRowEmpty(const StringGrid &xTable, int xRow);
void AddRows(StringGrid &xTable, int n);
void EnsureRow(StringGrid &xTable, int xRow);
// When the current row is the last shown row: appends a row, writes its row
// number (as shown) into its number cell and returns its grid row; else -1.
int AppendRowAtEnd(StringGrid &xTable);
// 1, 2, 3 ... into column 0 of the data rows, when that column is visible.
void Renumber(StringGrid &xTable);
// Every data row up to the last used one whose column-1 cell is blank gets
// its number (column 0) there; true when any was filled.
bool FillFirstColumn(StringGrid &xTable);
// Only the title row and one empty data row remain.
void ClearTable(StringGrid &xTable);
// The common look: number column right-aligned, row height of "MgÜÖy" + 4,
// and from now on "." as decimal and ":" as date separator program-wide.
void TableLook(StringGrid &xTable);
// xText followed by as many spaces as take the room of (xLen - length)
// fill characters on screen; unchanged when it has xLen characters or more.
QString PadToWidth(const StringGrid &xTable, const QString &xText, QChar xFill, int xLen);
// "1" for an integer type ("IS"), "2" number ("N"), "3" date ("D"), else "".
QString FieldTypeCode(const QString &xTyp);
