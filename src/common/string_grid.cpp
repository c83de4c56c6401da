// The grid of text cells, its model face and the shared table operations.
#include "common/string_grid.h"

#include "common/system_format.h"
#include "common/text_utils.h"

#include <algorithm>
#include <cmath>

namespace {

// The stored line break shows as a real one, and an edited line break is
// stored the way every cell keeps it.
QString shownText(const QString &text) {
    if (!text.contains(StringGrid::kLineBreak)) return text;
    QString shown = text;
    shown.replace(StringGrid::kLineBreak, QLatin1Char('\n'));
    return shown;
}

QString storedText(const QString &text) {
    QString stored = text;
    stored.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    stored.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return ZellText(stored);
}

} // namespace

StringGrid::StringGrid(QObject *parent) : StringGrid(2, 2, parent) {}

StringGrid::StringGrid(int xCols, int xRows, QObject *parent) : QAbstractTableModel(parent) {
    m_cols = std::max(1, xCols);
    m_widths = QList<int>(m_cols, kDefaultColumnWidth);
    m_checkBoxes = QList<bool>(m_cols, false);
    m_rows = QList<QStringList>(std::max(1, xRows), emptyRow());
    clampCurrent();
}

// --- Cells -------------------------------------------------------------------

QString StringGrid::cell(int xRow, int xCol) const {
    if (xRow < 0 || xRow >= gridRowCount() || xCol < 0 || xCol >= m_cols) return QString();
    return m_rows.at(xRow).at(xCol);
}

void StringGrid::setCell(int xRow, int xCol, const QString &xText) {
    if (xRow < 0 || xRow >= gridRowCount() || xCol < 0 || xCol >= m_cols) return;
    QString &target = m_rows[xRow][xCol];
    if (target == xText) return;
    target = xText;
    cellChanged(xRow, xCol);
}

QStringList StringGrid::rowCells(int xRow) const {
    if (xRow < 0 || xRow >= gridRowCount()) return QStringList();
    return m_rows.at(xRow);
}

void StringGrid::setRowCells(int xRow, const QStringList &xCells) {
    if (xRow < 0 || xRow >= gridRowCount()) return;
    QStringList cells = xCells;
    cells.resize(m_cols);
    if (m_rows.at(xRow) == cells) return;
    m_rows[xRow] = cells;
    GridUpdate update(*this);
    cellChanged(xRow, 0);
    cellChanged(xRow, m_cols - 1);
}

void StringGrid::clearRow(int xRow) {
    setRowCells(xRow, QStringList());
}

void StringGrid::setContents(int xCols, QList<QStringList> xRows) {
    beginResetModel();
    const int oldCols = m_cols;
    m_cols = std::max(1, xCols);
    m_widths.resize(m_cols);
    m_checkBoxes.resize(m_cols);
    for (int c = oldCols; c < m_cols; ++c) {
        m_widths[c] = kDefaultColumnWidth;
        m_checkBoxes[c] = false;
    }
    if (xRows.isEmpty()) xRows.append(QStringList());
    for (QStringList &row : xRows) {
        if (row.size() != m_cols) row.resize(m_cols);
    }
    m_rows = std::move(xRows);
    m_filtered = false;
    m_shown.clear();
    clampCurrent();
    structureChanged();
    endResetModel();
    emit gridReplaced();
    emit columnWidthsChanged();
}

void StringGrid::insertGridRows(int xRow, int xCount) {
    if (xCount <= 0) return;
    const int at = std::clamp(xRow, 1, gridRowCount());
    int pos = at - 1;
    if (m_filtered)
        pos = int(std::lower_bound(m_shown.begin(), m_shown.end(), at) - m_shown.begin());
    beginInsertRows(QModelIndex(), pos, pos + xCount - 1);
    m_rows.insert(at, xCount, emptyRow());
    if (m_filtered) {
        for (auto it = m_shown.begin() + pos; it != m_shown.end(); ++it)
            *it += xCount;
        std::vector<int> added(xCount);
        for (int i = 0; i < xCount; ++i)
            added[i] = at + i;
        m_shown.insert(m_shown.begin() + pos, added.begin(), added.end());
    }
    endInsertRows();
    clampCurrent();
    structureChanged();
    emit gridRowsInserted(at, xCount);
}

void StringGrid::removeGridRows(int xRow, int xCount) {
    const int at = std::max(1, xRow);
    const int count = std::min(xCount, gridRowCount() - at);
    if (count <= 0) return;
    int first = at - 1;
    int last = at + count - 2;
    if (m_filtered) {
        first = int(std::lower_bound(m_shown.begin(), m_shown.end(), at) - m_shown.begin());
        last =
            int(std::lower_bound(m_shown.begin(), m_shown.end(), at + count) - m_shown.begin()) - 1;
    }
    const bool shownRemoved = first <= last;
    if (shownRemoved) beginRemoveRows(QModelIndex(), first, last);
    m_rows.remove(at, count);
    if (m_filtered) {
        m_shown.erase(m_shown.begin() + first, m_shown.begin() + last + 1);
        for (auto it = m_shown.begin() + first; it != m_shown.end(); ++it)
            *it -= count;
    }
    if (shownRemoved) endRemoveRows();
    clampCurrent();
    structureChanged();
    emit gridRowsRemoved(at, count);
}

void StringGrid::setGridRowCount(int xRows) {
    const int rows = std::max(1, xRows);
    if (rows > gridRowCount())
        insertGridRows(gridRowCount(), rows - gridRowCount());
    else
        removeGridRows(rows, gridRowCount() - rows);
}

void StringGrid::setGridColumnCount(int xCols) {
    const int cols = std::max(1, xCols);
    if (cols == m_cols) return;
    if (cols > m_cols)
        beginInsertColumns(QModelIndex(), m_cols, cols - 1);
    else
        beginRemoveColumns(QModelIndex(), cols, m_cols - 1);
    const int oldCols = m_cols;
    m_cols = cols;
    for (QStringList &row : m_rows)
        row.resize(cols);
    m_widths.resize(cols);
    m_checkBoxes.resize(cols);
    for (int c = oldCols; c < cols; ++c) {
        m_widths[c] = kDefaultColumnWidth;
        m_checkBoxes[c] = false;
    }
    if (cols > oldCols)
        endInsertColumns();
    else
        endRemoveColumns();
    clampCurrent();
    structureChanged();
    emit gridReplaced();
    emit columnWidthsChanged();
}

void StringGrid::structureChanged() {
    // Cells collected during an update may have moved: announce them all.
    if (m_updateDepth == 0 || m_dirtyTop < 0) return;
    m_dirtyTop = 1;
    m_dirtyBottom = gridRowCount() - 1;
    m_dirtyLeft = 0;
    m_dirtyRight = m_cols - 1;
    m_dirtyNumbers = true;
}

void StringGrid::beginUpdate() {
    ++m_updateDepth;
}

void StringGrid::endUpdate() {
    if (m_updateDepth == 0 || --m_updateDepth > 0) return;
    m_dirtyBottom = std::min(m_dirtyBottom, gridRowCount() - 1);
    m_dirtyRight = std::min(m_dirtyRight, m_cols - 1);
    if (m_dirtyTop >= 0 && std::max(1, m_dirtyTop) <= m_dirtyBottom)
        emit gridRowsEdited(std::max(1, m_dirtyTop), m_dirtyBottom);
    if (m_dirtyTop >= 0 && m_dirtyTop <= m_dirtyBottom && m_dirtyLeft <= m_dirtyRight) {
        // The model rows of the changed grid rows: a block without filter,
        // the shown rows inside the range with one.
        int first = m_dirtyTop - 1;
        int last = m_dirtyBottom - 1;
        if (m_filtered) {
            first =
                int(std::lower_bound(m_shown.begin(), m_shown.end(), m_dirtyTop) - m_shown.begin());
            last = int(std::upper_bound(m_shown.begin(), m_shown.end(), m_dirtyBottom) -
                       m_shown.begin()) -
                   1;
        }
        if (first <= last) emit dataChanged(index(first, m_dirtyLeft), index(last, m_dirtyRight));
    }
    if (m_dirtyTitles) emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    if (m_dirtyNumbers && rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    m_dirtyTop = m_dirtyBottom = m_dirtyLeft = m_dirtyRight = -1;
    m_dirtyTitles = m_dirtyNumbers = false;
}

void StringGrid::cellChanged(int xRow, int xCol) {
    if (m_updateDepth > 0) {
        if (xRow == 0) {
            m_dirtyTitles = true;
            return;
        }
        if (xCol == 0) m_dirtyNumbers = true;
        if (m_dirtyTop < 0) {
            m_dirtyTop = m_dirtyBottom = xRow;
            m_dirtyLeft = m_dirtyRight = xCol;
        } else {
            m_dirtyTop = std::min(m_dirtyTop, xRow);
            m_dirtyBottom = std::max(m_dirtyBottom, xRow);
            m_dirtyLeft = std::min(m_dirtyLeft, xCol);
            m_dirtyRight = std::max(m_dirtyRight, xCol);
        }
        return;
    }
    if (xRow == 0) {
        emit headerDataChanged(Qt::Horizontal, xCol, xCol);
        return;
    }
    emit gridRowsEdited(xRow, xRow);
    const int row = modelRowOf(xRow);
    if (row < 0) return;
    const QModelIndex at = index(row, xCol);
    emit dataChanged(at, at);
    if (xCol == 0) emit headerDataChanged(Qt::Vertical, row, row);
}

// --- Columns -----------------------------------------------------------------

int StringGrid::columnWidth(int xCol) const {
    return (xCol >= 0 && xCol < m_cols) ? m_widths.at(xCol) : 0;
}

void StringGrid::setColumnWidths(const QList<int> &xWidths) {
    bool changed = false;
    for (int c = 0; c < m_cols && c < xWidths.size(); ++c) {
        const int width = std::max(0, xWidths.at(c));
        changed = changed || m_widths.at(c) != width;
        m_widths[c] = width;
    }
    if (changed) emit columnWidthsChanged();
}

void StringGrid::setColumnWidth(int xCol, int xWidth) {
    if (xCol < 0 || xCol >= m_cols || m_widths.at(xCol) == std::max(0, xWidth)) return;
    m_widths[xCol] = std::max(0, xWidth);
    emit columnWidthsChanged();
}

bool StringGrid::isCheckBoxColumn(int xCol) const {
    return xCol >= 0 && xCol < m_cols && m_checkBoxes.at(xCol);
}

void StringGrid::setCheckBoxColumn(int xCol, bool xOn) {
    if (xCol < 0 || xCol >= m_cols || m_checkBoxes.at(xCol) == xOn) return;
    m_checkBoxes[xCol] = xOn;
    if (rowCount() > 0) emit dataChanged(index(0, xCol), index(rowCount() - 1, xCol));
}

void StringGrid::setNumberColumnRightAligned(bool xOn) {
    if (m_numbersRight == xOn) return;
    m_numbersRight = xOn;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::TextAlignmentRole});
}

// --- Current cell, selection mode --------------------------------------------

void StringGrid::setCurrentCell(int xRow, int xCol) {
    const int rows = gridRowCount();
    const int row = std::clamp(xRow, std::min(1, rows - 1), rows - 1);
    const int col = std::clamp(xCol, 0, m_cols - 1);
    if (row == m_curRow && col == m_curCol) return;
    m_curRow = row;
    m_curCol = col;
    emit currentCellChanged(row, col);
}

void StringGrid::clampCurrent() {
    // Rows or columns went away under the current cell: the view follows.
    setCurrentCell(m_curRow, m_curCol);
}

void StringGrid::setRowSelect(bool xOn) {
    if (m_rowSelect == xOn) return;
    m_rowSelect = xOn;
    emit rowSelectChanged(xOn);
}

// --- Row filter ----------------------------------------------------------------

void StringGrid::setRowFilter(const std::function<bool(int)> &xAccept) {
    beginResetModel();
    m_shown.clear();
    for (int r = 1; r < gridRowCount(); ++r) {
        if (xAccept(r)) m_shown.push_back(r);
    }
    m_filtered = true;
    endResetModel();
}

void StringGrid::clearRowFilter() {
    if (!m_filtered) return;
    beginResetModel();
    m_filtered = false;
    m_shown.clear();
    endResetModel();
}

bool StringGrid::isRowShown(int xRow) const {
    return xRow >= 1 && xRow < gridRowCount() && modelRowOf(xRow) >= 0;
}

QList<int> StringGrid::shownRows() const {
    QList<int> rows;
    if (m_filtered) {
        rows = QList<int>(m_shown.begin(), m_shown.end());
    } else {
        rows.reserve(gridRowCount() - 1);
        for (int r = 1; r < gridRowCount(); ++r)
            rows.append(r);
    }
    return rows;
}

int StringGrid::lastShownRow() const {
    if (!m_filtered) return gridRowCount() - 1;
    return m_shown.empty() ? 0 : m_shown.back();
}

int StringGrid::shownRowCount() const {
    return m_filtered ? int(m_shown.size()) : gridRowCount() - 1;
}

int StringGrid::modelRowOf(int xRow) const {
    if (xRow < 1 || xRow >= gridRowCount()) return -1;
    if (!m_filtered) return xRow - 1;
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), xRow);
    return (it != m_shown.end() && *it == xRow) ? int(it - m_shown.begin()) : -1;
}

// --- Look and measures ---------------------------------------------------------

void StringGrid::setTextMeasure(const TextMeasure &xMeasure) {
    m_measure = xMeasure;
}

int StringGrid::textWidth(const QString &xText) const {
    // No column is wider than this many characters need; measuring only
    // them keeps a cell of millions of characters from overflowing the width.
    constexpr qsizetype kWidestText = 1024;
    if (xText.size() > kWidestText) return textWidth(xText.left(kWidestText));
    return m_measure.width ? m_measure.width(xText) : 7 * int(xText.size());
}

int StringGrid::textHeight(const QString &xText) const {
    return m_measure.height ? m_measure.height(xText) : 13;
}

void StringGrid::setDefaultRowHeight(int xHeight) {
    if (m_rowHeight == xHeight) return;
    m_rowHeight = xHeight;
    emit defaultRowHeightChanged(xHeight);
}

// --- Model face ------------------------------------------------------------------

int StringGrid::gridRow(const QModelIndex &xIndex) const {
    if (!xIndex.isValid() || xIndex.model() != this || xIndex.row() >= rowCount()) return -1;
    return physicalRow(xIndex.row());
}

QModelIndex StringGrid::modelIndex(int xRow, int xCol) const {
    const int row = modelRowOf(xRow);
    if (row < 0 || xCol < 0 || xCol >= m_cols) return QModelIndex();
    return index(row, xCol);
}

int StringGrid::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : shownRowCount();
}

int StringGrid::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_cols;
}

QVariant StringGrid::data(const QModelIndex &index, int role) const {
    const int row = gridRow(index);
    const int col = index.column();
    if (row < 0 || col >= m_cols) return QVariant();
    const QString &text = m_rows.at(row).at(col);
    const bool box = m_checkBoxes.at(col);
    switch (role) {
    case Qt::DisplayRole:
        if (box) return QVariant();
        return shownText(text);
    case Qt::EditRole:
        return shownText(text);
    case Qt::CheckStateRole:
        if (!box) return QVariant();
        return text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (col == 0 && m_numbersRight) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool StringGrid::setData(const QModelIndex &index, const QVariant &value, int role) {
    const int row = gridRow(index);
    const int col = index.column();
    if (row < 0 || col >= m_cols) return false;
    if (role == Qt::CheckStateRole) {
        if (!m_checkBoxes.at(col)) return false;
        const bool ticked = value.toInt() == Qt::Checked;
        setCell(row, col, ticked ? QStringLiteral("1") : QString());
        return true;
    }
    if (role != Qt::EditRole && role != Qt::DisplayRole) return false;
    setCell(row, col, storedText(value.toString()));
    return true;
}

QVariant StringGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_cols) return QVariant();
        return shownText(m_rows.at(0).at(section));
    }
    if (section < 0 || section >= rowCount()) return QVariant();
    return m_rows.at(physicalRow(section)).at(0);
}

bool StringGrid::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                               int role) {
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= m_cols)
        return false;
    setCell(0, section, storedText(value.toString()));
    return true;
}

Qt::ItemFlags StringGrid::flags(const QModelIndex &index) const {
    if (gridRow(index) < 0 || index.column() >= m_cols) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The number column is fixed; in row-selection mode nothing is edited.
    if (m_rowSelect || index.column() == 0) return f;
    if (m_checkBoxes.at(index.column())) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// --- The shared table operations ------------------------------------------------

namespace {

const QChar kTab = QLatin1Char('\t');

// The fields of a tab line after an empty number cell, fitted to cols cells.
QStringList rowOfLine(const QString &line, int cols) {
    QStringList cells;
    cells.reserve(cols);
    cells.append(QString());
    qsizetype from = 0;
    while (cells.size() < cols) {
        const qsizetype tab = line.indexOf(kTab, from);
        cells.append(line.mid(from, tab < 0 ? -1 : tab - from));
        if (tab < 0) break;
        from = tab + 1;
    }
    cells.resize(cols);
    return cells;
}

int roundHalfEven(double value) {
    return int(std::nearbyint(value));
}

} // namespace

int FillTable(const QStringList &xLines, const QString &xTitel, StringGrid &xTable, bool xCalcWidth,
              int xStart, int xWidth, bool xNumbers) {
    const int start = std::max(0, xStart);
    const bool titled = !xTitel.isEmpty();
    const int cols = titled ? int(xTitel.count(kTab)) + 2 : 2;
    const int rowCount = std::max(1, int(xLines.size()) + (titled ? 1 : 0) - start);

    QList<QStringList> rows;
    rows.reserve(rowCount);
    if (titled) rows.append(rowOfLine(xTitel, cols));
    for (qsizetype i = start; i < xLines.size(); ++i)
        rows.append(rowOfLine(xLines.at(i), cols));
    while (rows.size() < rowCount)
        rows.append(QStringList(cols));

    if (xNumbers) {
        rows[0][0] = QStringLiteral("Nr.");
        for (int r = 1; r < rowCount; ++r)
            rows[r][0] = QString::number(r);
    }

    // Widths: each column as wide as its widest cell.
    QList<int> widths(cols, 0);
    for (const QStringList &row : std::as_const(rows)) {
        for (int c = 1; c < cols; ++c) {
            const QString &text = row.at(c);
            if (!text.isEmpty()) widths[c] = std::max(widths[c], xTable.textWidth(text));
        }
    }
    for (int c = 1; c < cols; ++c)
        widths[c] += 8;
    widths[0] = xNumbers ? xTable.textWidth(rowCount >= 1000 ? QStringLiteral("00000")
                                                             : QStringLiteral("000")) +
                               8
                         : xTable.textWidth(QStringLiteral("X")) + 8;
    for (int c = 0; c < cols; ++c) {
        if (rows.at(0).at(c).isEmpty()) widths[c] = 0;
    }

    xTable.setContents(cols, std::move(rows));
    int sum = 0;
    int lastVisible = -1;
    for (int c = 0; c < cols; ++c) {
        sum += widths.at(c);
        if (widths.at(c) != 0) lastVisible = c;
    }
    int result = sum + 40;
    if (!xCalcWidth && sum + 40 < xWidth) {
        if (lastVisible >= 0) widths[lastVisible] = xWidth - sum - 32;
        result = xWidth;
    }
    xTable.setColumnWidths(widths);
    return result;
}

void SetTitleRow(StringGrid &xTable, int xRow, const QString &xTitel) {
    if (xRow < 0 || xRow >= xTable.gridRowCount()) return;
    const QStringList fields = xTitel.split(kTab);
    GridUpdate update(xTable);
    for (int c = 0; c < xTable.gridColumnCount(); ++c) {
        if (c < fields.size()) xTable.setCell(xRow, c, fields.at(c));
        if (c >= fields.size() || fields.at(c).isEmpty()) xTable.setColumnWidth(c, 0);
    }
}

void SetRowSelect(StringGrid &xTable, bool xOn) {
    xTable.setRowSelect(xOn);
}

void SelectRow(StringGrid &xTable, int xRow) {
    if (xRow >= 1 && xRow < xTable.gridRowCount()) xTable.setCurrentRow(xRow);
}

void InsertRow(StringGrid &xTable, int xRow) {
    xTable.insertGridRows(xRow, 1);
    Renumber(xTable);
}

void InsertRowSelect(StringGrid &xTable, int xRow) {
    InsertRow(xTable, xRow);
    xTable.setCurrentRow(std::clamp(xRow, 1, xTable.gridRowCount() - 1));
}

void DeleteRow(StringGrid &xTable, int xRow) {
    if (xRow < 1 || xRow >= xTable.gridRowCount()) return;
    if (xTable.gridRowCount() > 2) {
        xTable.removeGridRows(xRow, 1);
        Renumber(xTable);
    } else {
        xTable.clearRow(xRow);
    }
}

bool IsRowEmpty(const StringGrid &xTable, int xRow) {
    const int row = xRow < 0 ? xTable.currentRow() : xRow;
    if (row >= xTable.gridRowCount()) return true;
    for (int c = 1; c < xTable.gridColumnCount(); ++c) {
        if (!xTable.cell(row, c).isEmpty()) return false;
    }
    return true;
}

int LastUsedRow(const StringGrid &xTable) {
    for (int r = xTable.gridRowCount() - 1; r > 0; --r) {
        if (!IsRowEmpty(xTable, r)) return r;
    }
    return 0;
}

int DeleteLastUsedRow(StringGrid &xTable) {
    const int last = LastUsedRow(xTable);
    if (last > 1) {
        xTable.removeGridRows(last, 1);
        return xTable.gridRowCount() - 1;
    }
    // The caller writes into row 1 next: it must exist.
    EnsureRow(xTable, 1);
    xTable.clearRow(1);
    return 1;
}

int GoToLastUsedRow(StringGrid &xTable) {
    const int last = LastUsedRow(xTable);
    if (last > 0) xTable.setCurrentRow(last);
    return last;
}

int TrimEmptyRows(StringGrid &xTable, int xCol) {
    if (xCol < 0 || xCol >= xTable.gridColumnCount()) return xTable.gridRowCount() - 1;
    int keep = xTable.gridRowCount();
    while (keep > 1 && xTable.cell(keep - 1, xCol).compare(QLatin1String(" ")) < 0)
        --keep;
    xTable.removeGridRows(keep, xTable.gridRowCount() - keep);
    return xTable.gridRowCount() - 1;
}

void AddRows(StringGrid &xTable, int n) {
    xTable.insertGridRows(xTable.gridRowCount(), n);
}

void EnsureRow(StringGrid &xTable, int xRow) {
    if (xRow >= xTable.gridRowCount()) AddRows(xTable, xRow - xTable.gridRowCount() + 1);
}

int AppendRowAtEnd(StringGrid &xTable) {
    if (xTable.currentRow() != xTable.lastShownRow()) return -1;
    AddRows(xTable, 1);
    const int row = xTable.gridRowCount() - 1;
    xTable.setCell(row, 0, QString::number(xTable.shownRowCount()));
    return row;
}

void Renumber(StringGrid &xTable) {
    if (!xTable.isColumnVisible(0)) return;
    GridUpdate update(xTable);
    for (int r = 1; r < xTable.gridRowCount(); ++r)
        xTable.setCell(r, 0, QString::number(r));
}

bool FillFirstColumn(StringGrid &xTable) {
    bool filled = false;
    const int last = LastUsedRow(xTable);
    GridUpdate update(xTable);
    for (int r = 1; r <= last; ++r) {
        if (TrimBlanks(xTable.cell(r, 1)).isEmpty()) {
            xTable.setCell(r, 1, xTable.cell(r, 0));
            filled = true;
        }
    }
    return filled;
}

void ClearTable(StringGrid &xTable) {
    xTable.removeGridRows(1, xTable.gridRowCount() - 1);
    AddRows(xTable, 1);
}

void TableLook(StringGrid &xTable) {
    xTable.setNumberColumnRightAligned(true);
    xTable.setDefaultRowHeight(xTable.textHeight(QStringLiteral("MgÜÖy")) + 4);
    SystemFormat::instance().applyTableSeparators();
}

QString PadToWidth(const StringGrid &xTable, const QString &xText, QChar xFill, int xLen) {
    if (xText.size() >= xLen) return xText;
    const int space = xTable.textWidth(QStringLiteral(" "));
    if (space <= 0) return xText;
    const int fill = xTable.textWidth(QString(xLen - xText.size(), xFill));
    return xText + QString(roundHalfEven(double(fill) / space + 0.5), QLatin1Char(' '));
}

QString FieldTypeCode(const QString &xTyp) {
    if (xTyp.contains(QLatin1String("IS"))) return QStringLiteral("1");
    if (xTyp.contains(QLatin1Char('N'))) return QStringLiteral("2");
    if (xTyp.contains(QLatin1Char('D'))) return QStringLiteral("3");
    return QString();
}
