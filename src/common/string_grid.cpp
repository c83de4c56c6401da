// The grid of text cells, its model face and the shared table operations.
#include "common/string_grid.h"

#include "common/cell_text.h"
#include "common/system_format.h"
#include "common/text_utils.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// One counter serves every grid, so a new revision differs from every earlier one of any grid. It
// is atomic, so grids in different threads draw distinct numbers.
quint64 nextRevision() {
    static std::atomic<quint64> revisions{0};
    return ++revisions;
}

} // namespace

// The default grid has two columns and two rows: row 0 for the titles and row 1 for data.
StringGrid::StringGrid(QObject *parent) : StringGrid(2, 2, parent) {}

StringGrid::StringGrid(int xCols, int xRows, QObject *parent) : QAbstractTableModel(parent) {
    // The column count is set first, so m_cols and m_emptyText are ready before any row is built.
    setColumnCountOnly(xCols);
    m_revision = nextRevision();
    m_rows.reserve(size_t(std::max(1, xRows)));
    for (int r = 0; r < std::max(1, xRows); ++r)
        m_rows.push_back(emptyRow());
    clampCurrent();
}

StringGrid::~StringGrid() = default;

// --- The row store -------------------------------------------------------------

namespace {

// Each data cell of a stored row text is followed by this separator, the last one included.
constexpr char16_t kSeparator = u'\t';

const char16_t *unitsOf(const QString &xText) {
    return reinterpret_cast<const char16_t *>(xText.constData());
}

// The index just past the xFields-th tab of a text; its size when it has
// fewer tabs.
qsizetype afterFields(const QString &xText, int xFields) {
    // Example: for 'a\tb\tc\t' with xFields 2, the result is 4, just after 'b\t'; xFields 0 gives
    // 0.
    const char16_t *begin = unitsOf(xText);
    const char16_t *end = begin + xText.size();
    const char16_t *p = begin;
    for (int k = 0; k < xFields; ++k) {
        p = std::find(p, end, kSeparator);
        if (p == end) break;
        ++p;
    }
    return p - begin;
}

// Cell 0 as a plain number: digits without a leading zero, short enough for
// 32 bits.
bool plainNumber(const QString &xText, qint32 &xNumber) {
    const qsizetype n = xText.size();
    // Only texts such as '7' or '123456789' become numbers. '', '007', '-1' and ten digits stay
    // text, so the head reads back exactly as it was written. Nine digits always fit below 2^31.
    if (n == 0 || n > 9 || (n > 1 && xText.at(0) == u'0')) return false;
    qint32 value = 0;
    for (const QChar c : xText) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    xNumber = value;
    return true;
}

bool holdsLineBreak(const QString &xText) {
    const char16_t *begin = unitsOf(xText);
    const char16_t *end = begin + xText.size();
    return std::find_if(begin, end, [](char16_t c) { return c == u'\r' || c == u'\n'; }) != end;
}

// Line breaks in the stored form (tabs are the caller's).
void storeLineBreaks(QString &xText) {
    // CR LF is replaced first, so it becomes one stored break rather than two.
    xText.replace(QLatin1String("\r\n"), QString(StringGrid::kLineBreak));
    xText.replace(u'\r', StringGrid::kLineBreak);
    xText.replace(u'\n', StringGrid::kLineBreak);
}

} // namespace

QString StringGrid::headOf(const Row &xRow) {
    if (xRow.number >= 0) return QString::number(xRow.number);
    return xRow.extra ? xRow.extra->head : QString();
}

bool StringGrid::setHead(Row &xRow, const QString &xText) {
    qint32 number = 0;
    if (plainNumber(xText, number)) {
        // Returns false when nothing changed, so setCell can skip the change notice.
        if (xRow.number == number) return false;
        xRow.number = number;
        // The text head is cleared so that dropUnusedExtra can free an extra that no longer holds
        // anything.
        if (xRow.extra) xRow.extra->head.clear();
        dropUnusedExtra(xRow);
        return true;
    }
    // An equal text head changes nothing. A numeric row asked to hold '007' becomes a text head.
    if (xRow.number < 0 && headOf(xRow) == xText) return false;
    xRow.number = -1;
    if (!xRow.extra) xRow.extra = std::make_unique<RowExtra>();
    xRow.extra->head = xText;
    dropUnusedExtra(xRow);
    return true;
}

void StringGrid::dropUnusedExtra(Row &xRow) {
    // extra is kept only while it holds a split row or a text head.
    if (xRow.extra && !xRow.extra->split && xRow.extra->head.isEmpty()) xRow.extra.reset();
}

// Caches the tab positions of one row in m_tabs, where m_tabs[c] is the index of the tab closing
// column c, so reading several cells of the same row scans its text once. The row must be unsplit
// with m_cols-1 tabs. Every change of a row's text other than setCell's must call forgetTabs so
// the cache is not applied to another text.
StringGrid::Span StringGrid::spanOf(int xRow, int xCol) const {
    const QString &text = m_rows[size_t(xRow)].text;
    if (m_tabsRow != xRow) {
        m_tabs.resize(size_t(m_cols));
        const char16_t *begin = unitsOf(text);
        const char16_t *p = begin;
        for (int c = 1; c < m_cols; ++c) {
            p = std::find(p, begin + text.size(), kSeparator);
            m_tabs[size_t(c)] = p - begin;
            ++p;
        }
        m_tabsRow = xRow;
    }
    // Example with 4 columns and the text 'ab\t\tc\t': the tabs are at 2, 3 and 5. Column 1 is
    // 0..2 ('ab'), column 2 starts at 3 with size 0, and column 3 is 'c' at 4.
    const qsizetype from = xCol == 1 ? 0 : m_tabs[size_t(xCol - 1)] + 1;
    return {from, m_tabs[size_t(xCol)] - from};
}

// xFields is m_cols-1. With 3 fields, 'a\tb' becomes 'a\tb\t\t' and 'a\tb\tc' becomes 'a\tb\tc\t'.
// 'a\tb\tc\td' is cut after its third tab to 'a\tb\tc\t'.
QString StringGrid::storedRowText(const QString &xLine, int xFields) {
    const qsizetype tabs = xLine.count(kSeparator);
    // A line in the stored form, every field followed by a tab, is the row.
    if (tabs == xFields && xLine.endsWith(kSeparator)) return xLine;
    // Fields beyond the last column are dropped, missing ones are empty.
    if (tabs >= xFields) return xLine.first(afterFields(xLine, xFields));
    QString text;
    text.reserve(xLine.size() + xFields - tabs);
    text.append(xLine).append(QString(xFields - tabs, kSeparator));
    return text;
}

StringGrid::Row StringGrid::rowOfLine(const QString &xLine) const {
    const int fields = m_cols - 1;
    // A grid of only the head column, or an empty line, gets the plain empty row. Rows built from
    // lines carry no head (number -1).
    if (fields == 0 || xLine.isEmpty()) return emptyRow();
    return Row{storedRowText(xLine, fields), nullptr, -1};
}

// Cells beyond m_cols are ignored. A cell holding a tab cannot live in the tab-joined text, so
// such a row is kept split, with its data cells in a list padded to m_cols-1 entries. If every
// data cell is empty, the row keeps emptyRow's text.
StringGrid::Row StringGrid::rowOfCells(const QStringList &xCells) const {
    Row row = emptyRow();
    if (!xCells.isEmpty()) setHead(row, xCells.at(0));
    const qsizetype n = std::min<qsizetype>(xCells.size(), m_cols);
    bool empty = true, tabs = false;
    // The count starts at m_cols to leave room for the tabs.
    qsizetype size = m_cols;
    for (qsizetype c = 1; c < n; ++c) {
        const QString &cell = xCells.at(c);
        empty = empty && cell.isEmpty();
        tabs = tabs || cell.contains(kSeparator);
        size += cell.size();
    }
    if (empty) return row;
    if (tabs) {
        if (!row.extra) row.extra = std::make_unique<RowExtra>();
        row.extra->split = true;
        row.extra->cells = xCells.mid(1, n - 1);
        row.extra->cells.resize(m_cols - 1);
        row.text.clear();
        return row;
    }
    row.text.clear();
    row.text.reserve(size);
    for (qsizetype c = 1; c < m_cols; ++c) {
        if (c < n) row.text.append(xCells.at(c));
        row.text.append(kSeparator);
    }
    return row;
}

// The row's text is split into a list before a cell receives a tab. The cached offsets belong to
// the text being dropped, so they are forgotten. Splitting yields one element more than there are
// fields, the empty piece after the final tab.
void StringGrid::splitRow(Row &xRow) const {
    if (isSplit(xRow)) return;
    forgetTabs();
    QStringList cells = xRow.text.split(kSeparator);
    cells.removeLast(); // after the last tab
    if (!xRow.extra) xRow.extra = std::make_unique<RowExtra>();
    xRow.extra->cells = std::move(cells);
    xRow.extra->split = true;
    xRow.text.clear();
}

// Runs after m_cols has changed, with the old count in xOldCols. A split row's list is resized. A
// joined text gains or loses trailing fields: growing appends tabs, or uses m_emptyText for an
// empty text. Shrinking cuts after m_cols-1 tabs.
void StringGrid::fitRow(Row &xRow, int xOldCols) const {
    if (isSplit(xRow)) {
        xRow.extra->cells.resize(m_cols - 1);
    } else if (m_cols > xOldCols) {
        if (xRow.text.isEmpty())
            xRow.text = m_emptyText;
        else
            xRow.text.append(QString(m_cols - xOldCols, kSeparator));
    } else if (m_cols < xOldCols) {
        xRow.text.truncate(afterFields(xRow.text, m_cols - 1));
        // Only tabs are left, so the row is replaced by m_emptyText.
        if (xRow.text.size() == m_cols - 1) xRow.text = m_emptyText;
    }
}

// Sets only the count and the per-column arrays, without model signals; callers announce the
// change themselves. There is at least one column. New columns get the default width and no check
// box, and kept columns keep theirs.
void StringGrid::setColumnCountOnly(int xCols) {
    const int oldCols = m_cols;
    m_cols = std::max(1, xCols);
    m_emptyText = QString(m_cols - 1, kSeparator);
    m_widths.resize(m_cols);
    m_checkBoxes.resize(m_cols);
    for (int c = oldCols; c < m_cols; ++c) {
        m_widths[c] = kDefaultColumnWidth;
        m_checkBoxes[c] = false;
    }
}

// Ends a model reset that the caller has begun. Even an empty vector leaves row 0, and any row
// filter is dropped.
void StringGrid::replaceRows(std::vector<Row> xRows) {
    if (xRows.empty()) xRows.push_back(emptyRow());
    forgetTabs();
    m_rows = std::move(xRows);
    m_filtered = false;
    m_shown.clear();
    clampCurrent();
    structureChanged();
    endResetModel();
    emit gridReplaced();
    emit columnWidthsChanged();
}

// --- Cells -------------------------------------------------------------------

QString StringGrid::cell(int xRow, int xCol) const {
    // Out-of-range cells read as empty.
    if (xRow < 0 || xRow >= gridRowCount() || xCol < 0 || xCol >= m_cols) return QString();
    const Row &row = m_rows[size_t(xRow)];
    if (xCol == 0) return headOf(row);
    if (isSplit(row)) return row.extra->cells.at(xCol - 1);
    const Span span = spanOf(xRow, xCol);
    // An empty cell gives a null QString rather than a zero-length copy.
    if (span.size == 0) return QString();
    return QString(row.text.constData() + span.from, span.size);
}

QStringView StringGrid::cellView(int xRow, int xCol) const {
    // Column 0 is not served: a numeric head exists only as a number, not as text to view. The
    // view points into the row's storage and holds only until the row is next written.
    if (xRow < 0 || xRow >= gridRowCount() || xCol < 1 || xCol >= m_cols) return {};
    const Row &row = m_rows[size_t(xRow)];
    if (isSplit(row)) return row.extra->cells.at(xCol - 1);
    const Span span = spanOf(xRow, xCol);
    return QStringView(row.text).sliced(span.from, span.size);
}

void StringGrid::setCell(int xRow, int xCol, const QString &xText) {
    if (xRow < 0 || xRow >= gridRowCount() || xCol < 0 || xCol >= m_cols) return;
    Row &row = m_rows[size_t(xRow)];
    if (xCol == 0) {
        if (!setHead(row, xText)) return;
    } else if (isSplit(row)) {
        QString &target = row.extra->cells[xCol - 1];
        // An unchanged cell returns before the notice, here and below.
        if (target == xText) return;
        target = xText;
    } else {
        const Span span = spanOf(xRow, xCol);
        if (QStringView(row.text).sliced(span.from, span.size) == xText) return;
        // A tab would shift every later column, so the row is split and the cell is kept as given.
        if (xText.contains(kSeparator)) {
            splitRow(row);
            row.extra->cells[xCol - 1] = xText;
        } else {
            // The spanOf call above left this row's offsets in m_tabs; they are shifted below
            // instead of being rescanned.
            const qsizetype size = row.text.size() + xText.size() - span.size;
            // The text is written in place only when it is not shared and the new size fits its
            // capacity.
            if (row.text.isDetached() && size <= row.text.capacity()) {
                row.text.replace(span.from, span.size, xText);
            } else {
                // A text shared with the document, or one too small for the
                // new cell: a copy with a little room for the cells written
                // next, not the half of its size that Qt's growth adds (a
                // long table recomputed row by row would keep that in every
                // row).
                const QStringView old(row.text);
                QString text;
                text.reserve(size + 16);
                text.append(old.first(span.from))
                    .append(xText)
                    .append(old.sliced(span.from + span.size));
                row.text = std::move(text);
            }
            // The tabs after the cell moved with its new size.
            for (int c = xCol; c < m_cols; ++c)
                m_tabs[size_t(c)] += xText.size() - span.size;
        }
    }
    // Every write that changed something reaches this notice.
    cellChanged(xRow, xCol);
}

// Mixes the column count and every row's number, head and cells. A row's form enters the hash, so
// a split row and a joined row with the same cells give different values.
size_t StringGrid::contentHash() const {
    size_t hash = qHash(m_cols);
    for (const Row &row : m_rows) {
        hash = qHash(row.number, hash);
        if (row.extra) {
            hash = qHash(row.extra->head, hash);
            if (row.extra->split) {
                // Cells one by one, told apart from a text of joined cells.
                hash = qHash(row.extra->cells.size() + 1, hash);
                for (const QString &cell : std::as_const(row.extra->cells))
                    hash = qHash(cell, hash);
                continue;
            }
        }
        hash = qHash(row.text, hash);
    }
    return hash;
}

// --- Rows as kept ----------------------------------------------------------------

qsizetype StringGrid::RowImage::bytes() const {
    // An estimate of memory use: the struct, two bytes per UTF-16 unit of its texts, and a QString
    // object per split cell.
    qsizetype n = qsizetype(sizeof(RowImage)) + 2 * (text.size() + head.size());
    for (const QString &c : cells)
        n += qsizetype(sizeof(QString)) + 2 * c.size();
    return n;
}

// Describes a row independently of the grid, for setting rows aside and restoring them. The
// QString copies share their data, which rowIs uses to skip comparing.
StringGrid::RowImage StringGrid::imageOf(const Row &xRow) {
    RowImage image;
    image.number = xRow.number;
    if (isSplit(xRow)) {
        image.split = true;
        image.cells = xRow.extra->cells;
    } else {
        image.text = xRow.text;
    }
    if (xRow.extra) image.head = xRow.extra->head;
    return image;
}

StringGrid::Row StringGrid::rowOfImage(const RowImage &xImage) {
    Row row{xImage.text, nullptr, xImage.number};
    // An extra is made only when it holds something, the same rule dropUnusedExtra keeps.
    if (xImage.split || !xImage.head.isEmpty()) {
        row.extra = std::make_unique<RowExtra>();
        row.extra->head = xImage.head;
        row.extra->split = xImage.split;
        if (xImage.split) row.extra->cells = xImage.cells;
    }
    return row;
}

std::vector<StringGrid::RowImage> StringGrid::rowImages() const {
    std::vector<RowImage> images;
    images.reserve(m_rows.size());
    for (const Row &row : m_rows)
        images.push_back(imageOf(row));
    return images;
}

StringGrid::RowImage StringGrid::rowImage(int xRow) const {
    // An out-of-range row gives the image of an empty row.
    if (xRow < 0 || xRow >= gridRowCount()) return imageOf(emptyRow());
    return imageOf(m_rows[size_t(xRow)]);
}

bool StringGrid::rowIs(int xRow, const RowImage &xImage, bool xAnyNumber) const {
    if (xRow < 0 || xRow >= gridRowCount()) return false;
    const Row &row = m_rows[size_t(xRow)];
    // With xAnyNumber, any two numeric heads match, so a row renumbered from 5 to 6 still counts
    // as the same. Text heads never match in that mode, since both numbers must be >= 0.
    if (xAnyNumber ? (row.number < 0 || xImage.number < 0) : row.number != xImage.number)
        return false;
    if (isSplit(row) != xImage.split) return false;
    if ((row.extra ? row.extra->head : QString()) != xImage.head) return false;
    if (xImage.split) return row.extra->cells == xImage.cells;
    // A row not written since it was set aside still shares its text.
    if (row.text.constData() == xImage.text.constData() && row.text.size() == xImage.text.size())
        return true;
    return row.text == xImage.text;
}

void StringGrid::putRowImages(int xRow, int xCount, const std::vector<RowImage> &xImages) {
    // Replaces xCount rows from xRow with the images, growing or shrinking the block. Row 0 takes
    // the first image alone and is never inserted or removed. Example: xRow 0, xCount 3 and 5
    // images. Row 0 gets image 0, count becomes 2 at row 1, and 4 images remain. So 2 rows are
    // inserted at row 3 and rows 1..4 are written.
    int at = std::clamp(xRow, 0, gridRowCount());
    int count = std::clamp(xCount, 0, gridRowCount() - at);
    size_t next = 0;
    if (at == 0) {
        if (count > 0 && next < xImages.size()) {
            m_rows[0] = rowOfImage(xImages[next++]);
            forgetTabs();
            cellChanged(0, 0);
        }
        if (count > 0) --count;
        at = 1;
    }
    const int images = int(xImages.size() - next);
    // Rows come or go before any cell is written: an update that saw rows
    // move would announce every row as edited.
    if (count > images)
        removeGridRows(at + images, count - images);
    else if (images > count)
        insertGridRows(at + count, images - count);
    if (images == 0) return;
    // The two cellChanged calls below mark the first and last corners of the rewritten block, so
    // the range they collect spans every written cell.
    GridUpdate update(*this);
    for (int i = 0; i < images; ++i)
        m_rows[size_t(at + i)] = rowOfImage(xImages[next + size_t(i)]);
    forgetTabs();
    cellChanged(at, 0);
    cellChanged(at + images - 1, m_cols - 1);
}

void StringGrid::setRowImages(int xCols, const std::vector<RowImage> &xImages) {
    // The whole grid, column count included, is replaced as one model reset; replaceRows ends the
    // reset begun here.
    beginResetModel();
    setColumnCountOnly(xCols);
    std::vector<Row> rows;
    rows.reserve(xImages.size());
    for (const RowImage &image : xImages)
        rows.push_back(rowOfImage(image));
    replaceRows(std::move(rows));
}

// Always gives m_cols entries, the head and then each data cell; an empty cell is a null string.
QStringList StringGrid::rowCells(int xRow) const {
    if (xRow < 0 || xRow >= gridRowCount()) return QStringList();
    const Row &row = m_rows[size_t(xRow)];
    QStringList cells;
    cells.reserve(m_cols);
    cells.append(headOf(row));
    if (isSplit(row)) {
        cells.append(row.extra->cells);
    } else {
        qsizetype from = 0;
        for (int c = 1; c < m_cols; ++c) {
            const qsizetype tab = row.text.indexOf(kSeparator, from);
            cells.append(tab > from ? row.text.mid(from, tab - from) : QString());
            from = tab + 1;
        }
    }
    return cells;
}

// Gives the row's data cells in the stored form, each followed by a tab, fitted to xCount fields.
// With 'a\tb\tc\t', xCount 2 gives 'a\tb\t' and xCount 5 gives 'a\tb\tc\t\t\t'. Tabs inside split
// cells become blanks so the fields stay aligned.
QString StringGrid::tabLine(int xRow, int xCount) const {
    const int count = std::max(0, xCount);
    if (xRow < 0 || xRow >= gridRowCount()) return QString(count, kSeparator);
    const Row &row = m_rows[size_t(xRow)];
    QString line;
    if (isSplit(row)) {
        for (int c = 0; c < count; ++c) {
            QString text = row.extra->cells.value(c);
            text.replace(kSeparator, u' ');
            line += text;
            line += kSeparator;
        }
    } else {
        const int have = m_cols - 1;
        if (count == have)
            line = row.text;
        else if (count < have)
            line = row.text.left(afterFields(row.text, count));
        else
            line = row.text + QString(count - have, kSeparator);
    }
    // The scan comes first, so a line without breaks skips the three replaces.
    if (holdsLineBreak(line)) storeLineBreaks(line);
    return line;
}

void StringGrid::setRowCells(int xRow, const QStringList &xCells) {
    if (xRow < 0 || xRow >= gridRowCount()) return;
    QStringList cells = xCells;
    // The list is resized to m_cols, so a shorter list counts its missing cells as empty. An
    // unchanged row returns without a notice; otherwise the row, head included, is rebuilt and
    // announced from column 0 to the last.
    cells.resize(m_cols);
    if (rowCells(xRow) == cells) return;
    m_rows[size_t(xRow)] = rowOfCells(cells);
    forgetTabs();
    GridUpdate update(*this);
    cellChanged(xRow, 0);
    cellChanged(xRow, m_cols - 1);
}

void StringGrid::clearRow(int xRow) {
    // Clears the head as well as every data cell.
    setRowCells(xRow, QStringList());
}

// xRows is taken by value and cleared once converted, so its lists can be released before the rows
// are installed. Without any rows, row 0 is still created.
void StringGrid::setContents(int xCols, QList<QStringList> xRows) {
    beginResetModel();
    setColumnCountOnly(xCols);
    std::vector<Row> rows;
    rows.reserve(size_t(std::max<qsizetype>(1, xRows.size())));
    for (const QStringList &cells : std::as_const(xRows))
        rows.push_back(rowOfCells(cells));
    xRows.clear();
    replaceRows(std::move(rows));
}

void StringGrid::insertGridRows(int xRow, int xCount) {
    if (xCount <= 0) return;
    // The rows go before xRow, clamped to 1..gridRowCount, so row 0 stays first and the end
    // position appends. Under a filter the new rows are shown, at the model position of the first
    // shown row at or after 'at'. Example: shown [2,5,7] and 2 rows inserted at 5 give
    // [2,5,6,7,9].
    const int at = std::clamp(xRow, 1, gridRowCount());
    int pos = at - 1;
    if (m_filtered)
        pos = int(std::lower_bound(m_shown.begin(), m_shown.end(), at) - m_shown.begin());
    beginInsertRows(QModelIndex(), pos, pos + xCount - 1);
    std::vector<Row> added;
    added.reserve(size_t(xCount));
    for (int i = 0; i < xCount; ++i)
        added.push_back(emptyRow());
    forgetTabs();
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    if (m_filtered) {
        for (auto it = m_shown.begin() + pos; it != m_shown.end(); ++it)
            *it += xCount;
        std::vector<int> shown(xCount);
        for (int i = 0; i < xCount; ++i)
            shown[i] = at + i;
        m_shown.insert(m_shown.begin() + pos, shown.begin(), shown.end());
    }
    endInsertRows();
    clampCurrent();
    structureChanged();
    emit gridRowsInserted(at, xCount);
}

void StringGrid::removeGridRows(int xRow, int xCount) {
    // Row 0 is never removed, and count is cut to the rows that exist. Under a filter only the
    // shown rows in the range are announced. Example: shown [2,5,7] and rows 4..5 removed give
    // [2,5]. When none of the removed rows is shown, no begin/endRemoveRows is sent.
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
    forgetTabs();
    m_rows.erase(m_rows.begin() + at, m_rows.begin() + at + count);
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
    // At least row 0 remains.
    const int rows = std::max(1, xRows);
    if (rows > gridRowCount())
        insertGridRows(gridRowCount(), rows - gridRowCount());
    else
        removeGridRows(rows, gridRowCount() - rows);
}

void StringGrid::setGridColumnCount(int xCols) {
    const int cols = std::max(1, xCols);
    if (cols == m_cols) return;
    // The view is told of the new or removed columns around fitting every row to the new count.
    if (cols > m_cols)
        beginInsertColumns(QModelIndex(), m_cols, cols - 1);
    else
        beginRemoveColumns(QModelIndex(), cols, m_cols - 1);
    const int oldCols = m_cols;
    forgetTabs();
    setColumnCountOnly(cols);
    for (Row &row : m_rows)
        fitRow(row, oldCols);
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
    // Every change of the row or column layout takes a new revision.
    m_revision = nextRevision();
    // Cells collected during an update may have moved: announce them all.
    if (m_updateDepth == 0 || m_dirtyTop < 0) return;
    // The widened range starts at row 1, since row 0 is tracked through m_dirtyTitles.
    m_dirtyTop = 1;
    m_dirtyBottom = gridRowCount() - 1;
    m_dirtyLeft = 0;
    m_dirtyRight = m_cols - 1;
    m_dirtyNumbers = true;
}

void StringGrid::beginUpdate() {
    // Updates nest; only the outermost endUpdate sends the collected notices.
    ++m_updateDepth;
}

void StringGrid::endUpdate() {
    // An endUpdate without a matching beginUpdate is ignored.
    if (m_updateDepth == 0 || --m_updateDepth > 0) return;
    // The range is clipped in case rows or columns went away during the update.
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
            // Example: shown [2,5,7] and dirty rows 3..7 give model rows 1..2.
            first =
                int(std::lower_bound(m_shown.begin(), m_shown.end(), m_dirtyTop) - m_shown.begin());
            last = int(std::upper_bound(m_shown.begin(), m_shown.end(), m_dirtyBottom) -
                       m_shown.begin()) -
                   1;
        }
        if (first <= last) emit dataChanged(index(first, m_dirtyLeft), index(last, m_dirtyRight));
    }
    // Titles and row heads live in the headers, so their changes go out as header notices over the
    // whole axis.
    if (m_dirtyTitles) emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    if (m_dirtyNumbers && rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    m_dirtyTop = m_dirtyBottom = m_dirtyLeft = m_dirtyRight = -1;
    m_dirtyTitles = m_dirtyNumbers = false;
}

void StringGrid::cellChanged(int xRow, int xCol) {
    // Every change takes a new revision. Inside an update the cell is only recorded: row 0 marks
    // the titles, column 0 the row heads, and every other cell widens the dirty rectangle. Outside
    // an update the notice goes out at once.
    m_revision = nextRevision();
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
    // A row hidden by the filter still reports gridRowsEdited; only the view notice is skipped.
    if (row < 0) return;
    const QModelIndex at = index(row, xCol);
    emit dataChanged(at, at);
    if (xCol == 0) emit headerDataChanged(Qt::Vertical, row, row);
}

// --- Columns -----------------------------------------------------------------

int StringGrid::columnWidth(int xCol) const {
    // Out-of-range columns have width 0.
    return (xCol >= 0 && xCol < m_cols) ? m_widths.at(xCol) : 0;
}

void StringGrid::setColumnWidths(const QList<int> &xWidths) {
    bool changed = false;
    // Widths beyond m_cols are ignored, missing ones keep the old width, and negative ones become
    // 0. One signal is sent for the whole list.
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
    // The whole column is announced because DisplayRole and CheckStateRole both change with the
    // box.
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
    // The row is clamped to 1..rows-1, so the title row never becomes current unless the grid has
    // only row 0. Example: with 5 rows, 0 becomes 1 and 9 becomes 4.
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
    // xAccept is called once per data row now. The filter is a snapshot and is not applied again
    // when cells change. m_shown stays ascending, which every lower_bound lookup relies on.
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
    // A filter that hides every row gives 0.
    return m_shown.empty() ? 0 : m_shown.back();
}

int StringGrid::shownRowCount() const {
    return m_filtered ? int(m_shown.size()) : gridRowCount() - 1;
}

int StringGrid::modelRowOf(int xRow) const {
    if (xRow < 1 || xRow >= gridRowCount()) return -1;
    if (!m_filtered) return xRow - 1;
    // A binary search in m_shown; a grid row that is not shown gives -1.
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
    // Without a measure each character counts 7, so 'abc' is 21 wide.
    return m_measure.width ? m_measure.width(xText) : 7 * int(xText.size());
}

int StringGrid::textHeight(const QString &xText) const {
    // Without a measure each text is 13 high.
    return m_measure.height ? m_measure.height(xText) : 13;
}

void StringGrid::setDefaultRowHeight(int xHeight) {
    if (m_rowHeight == xHeight) return;
    m_rowHeight = xHeight;
    emit defaultRowHeightChanged(xHeight);
}

// --- Model face ------------------------------------------------------------------

int StringGrid::gridRow(const QModelIndex &xIndex) const {
    // Indices of other models are rejected, as are rows beyond the current count, such as indices
    // from a view not yet told of a removal.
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
    const QString text = cell(row, col);
    // Check-box columns show no text, only a check state in which "1" is ticked and anything else
    // is not. EditRole gives the text either way, and setData reverses shownCellText with
    // storedCellText.
    const bool box = m_checkBoxes.at(col);
    switch (role) {
    case Qt::DisplayRole:
        if (box) return QVariant();
        return shownCellText(text);
    case Qt::EditRole:
        return shownCellText(text);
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
        // Unticking stores an empty cell, not "0".
        const bool ticked = value.toInt() == Qt::Checked;
        setCell(row, col, ticked ? QStringLiteral("1") : QString());
        return true;
    }
    if (role != Qt::EditRole && role != Qt::DisplayRole) return false;
    setCell(row, col, storedCellText(value.toString()));
    return true;
}

QVariant StringGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_cols) return QVariant();
        return shownCellText(cell(0, section));
    }
    if (section < 0 || section >= rowCount()) return QVariant();
    // The vertical header shows the row's head, not the model row number.
    return headOf(m_rows[size_t(physicalRow(section))]);
}

bool StringGrid::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                               int role) {
    // Only the title row, row 0, is edited through the header.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= m_cols)
        return false;
    setCell(0, section, storedCellText(value.toString()));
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

// nearbyint follows the current rounding mode; in the default mode, to nearest with ties to even,
// 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double value) {
    return int(std::nearbyint(value));
}

} // namespace

QList<int> StringGrid::loadLines(int xCols, const QString *xTitle, const QStringList &xLines,
                                 qsizetype xStart, bool xNumbers) {
    // Starts a model reset that replaceRows ends. Lines from xStart become rows after an optional
    // title row. The result holds each column's widest measured text, with column 0 left at 0.
    beginResetModel();
    setColumnCountOnly(xCols);
    const qsizetype lines = std::max<qsizetype>(0, xLines.size() - xStart);
    std::vector<Row> rows;
    rows.reserve(size_t(std::max<qsizetype>(1, lines + (xTitle ? 1 : 0))));
    forgetTabs();
    m_rows.clear();

    // Shaping the text of every cell took most of the time of opening a
    // large study. A column is as wide as its widest text, and that is one
    // of its longest texts: only those are measured, a few per column.
    constexpr int kMeasured = 8;
    struct Longest {
        qsizetype size = 0;
        std::vector<std::pair<size_t, qsizetype>> at; // row and start in its text
    };
    std::vector<Longest> longest(static_cast<size_t>(m_cols));
    const auto add = [&](const QString &line) {
        rows.push_back(rowOfLine(line));
        const QString &text = rows.back().text;
        const char16_t *begin = unitsOf(text);
        const char16_t *p = begin;
        for (int c = 1; c < m_cols; ++c) {
            const char16_t *tab = std::find(p, begin + text.size(), kSeparator);
            const qsizetype size = tab - p;
            Longest &l = longest[size_t(c)];
            // A longer text restarts the list, and texts of equal length are kept up to kMeasured.
            // Example: cell sizes 3, 5, 5, 2 keep the two 5-character cells.
            if (size > l.size) {
                l.size = size;
                l.at.clear();
            }
            if (size == l.size && size > 0 && l.at.size() < kMeasured)
                l.at.emplace_back(rows.size() - 1, p - begin);
            p = tab + 1;
        }
    };
    if (xTitle) add(*xTitle);
    for (qsizetype i = xStart; i < xLines.size(); ++i)
        add(xLines.at(i));
    // Empty input still yields row 0.
    if (rows.empty()) rows.push_back(emptyRow());
    if (xNumbers) {
        // With numbers, the head of row 0 is 'Nr.' and rows from 1 on get their own index.
        setHead(rows[0], QStringLiteral("Nr."));
        for (size_t r = 1; r < rows.size(); ++r)
            rows[r].number = qint32(r);
    }

    QList<int> widths(m_cols, 0);
    for (int c = 1; c < m_cols; ++c) {
        for (const auto &[row, from] : longest[size_t(c)].at) {
            // The candidates are cut from the row texts by start and length while the rows are
            // still local, so the offsets still hold.
            const QString text = rows[row].text.mid(from, longest[size_t(c)].size);
            widths[c] = std::max(widths[c], textWidth(text));
        }
    }
    replaceRows(std::move(rows));
    return widths;
}

int FillTable(const QStringList &xLines, const QString &xTitel, StringGrid &xTable, bool xCalcWidth,
              int xStart, int xWidth, bool xNumbers) {
    const bool titled = !xTitel.isEmpty();
    // There are two columns plus one per tab of the title: 'A\tB' gives 3 columns, with A and B in
    // columns 1 and 2.
    const int cols = titled ? int(xTitel.count(kTab)) + 2 : 2;
    QList<int> widths =
        xTable.loadLines(cols, titled ? &xTitel : nullptr, xLines, std::max(0, xStart), xNumbers);
    const int rowCount = xTable.gridRowCount();

    for (int c = 1; c < cols; ++c)
        widths[c] += 8;
    // The head column is sized for '000', or '00000' from 1000 rows on; without numbers it is
    // sized for one 'X'.
    widths[0] = xNumbers ? xTable.textWidth(rowCount >= 1000 ? QStringLiteral("00000")
                                                             : QStringLiteral("000")) +
                               8
                         : xTable.textWidth(QStringLiteral("X")) + 8;
    for (int c = 0; c < cols; ++c) {
        // A column whose row-0 cell is empty is hidden with width 0. Rows from lines carry no
        // head, so without numbers column 0 is hidden this way.
        if (xTable.cell(0, c).isEmpty()) widths[c] = 0;
    }

    int sum = 0;
    int lastVisible = -1;
    for (int c = 0; c < cols; ++c) {
        sum += widths.at(c);
        if (widths.at(c) != 0) lastVisible = c;
    }
    // The returned width is the columns' sum plus 40, unless the columns are stretched to xWidth
    // and xWidth is returned instead.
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
    // Fields are written to row xRow from column 0. Columns past the fields, or with an empty
    // field, get width 0, but cells past the fields keep their text.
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
    // Row 0 and rows out of range are ignored.
    if (xRow >= 1 && xRow < xTable.gridRowCount()) xTable.setCurrentRow(xRow);
}

void InsertRow(StringGrid &xTable, int xRow) {
    xTable.insertGridRows(xRow, 1);
    // The heads are stored cell values, so the rows after the insert are renumbered.
    Renumber(xTable);
}

void InsertRowSelect(StringGrid &xTable, int xRow) {
    InsertRow(xTable, xRow);
    xTable.setCurrentRow(std::clamp(xRow, 1, xTable.gridRowCount() - 1));
}

void DeleteRow(StringGrid &xTable, int xRow) {
    if (xRow < 1 || xRow >= xTable.gridRowCount()) return;
    // The last data row is never removed, only emptied, so row 1 always remains.
    if (xTable.gridRowCount() > 2) {
        xTable.removeGridRows(xRow, 1);
        Renumber(xTable);
    } else {
        xTable.clearRow(xRow);
    }
}

bool IsRowEmpty(const StringGrid &xTable, int xRow) {
    // A negative xRow means the current row. Rows past the end count as empty, and the head is not
    // looked at.
    const int row = xRow < 0 ? xTable.currentRow() : xRow;
    if (row >= xTable.gridRowCount()) return true;
    for (int c = 1; c < xTable.gridColumnCount(); ++c) {
        if (!xTable.cell(row, c).isEmpty()) return false;
    }
    return true;
}

int LastUsedRow(const StringGrid &xTable) {
    // Gives 0 when every data row is empty.
    for (int r = xTable.gridRowCount() - 1; r > 0; --r) {
        if (!IsRowEmpty(xTable, r)) return r;
    }
    return 0;
}

int DeleteLastUsedRow(StringGrid &xTable) {
    const int last = LastUsedRow(xTable);
    // Returns the new last row index. A last used row of 1 is cleared rather than removed.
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
    // compare orders by UTF-16 code units, so a cell that is empty or sorts before a single blank,
    // such as one starting with a tab, counts as empty. ' ' itself and ' a' are kept. Row 0 always
    // stays.
    while (keep > 1 && xTable.cell(keep - 1, xCol).compare(QLatin1String(" ")) < 0)
        --keep;
    xTable.removeGridRows(keep, xTable.gridRowCount() - keep);
    return xTable.gridRowCount() - 1;
}

void AddRows(StringGrid &xTable, int n) {
    xTable.insertGridRows(xTable.gridRowCount(), n);
}

void EnsureRow(StringGrid &xTable, int xRow) {
    // Rows are appended until row xRow exists.
    if (xRow >= xTable.gridRowCount()) AddRows(xTable, xRow - xTable.gridRowCount() + 1);
}

int AppendRowAtEnd(StringGrid &xTable) {
    // A row is appended only while the current row is the last shown one; otherwise -1. The new
    // row is shown even under a filter, and its head is the new count of shown rows.
    if (xTable.currentRow() != xTable.lastShownRow()) return -1;
    AddRows(xTable, 1);
    const int row = xTable.gridRowCount() - 1;
    xTable.setCell(row, 0, QString::number(xTable.shownRowCount()));
    return row;
}

void Renumber(StringGrid &xTable) {
    // The numbers are grid row indices from 1, regardless of any filter.
    if (!xTable.isColumnVisible(0)) return;
    GridUpdate update(xTable);
    for (int r = 1; r < xTable.gridRowCount(); ++r)
        xTable.setCell(r, 0, QString::number(r));
}

bool FillFirstColumn(StringGrid &xTable) {
    bool filled = false;
    const int last = LastUsedRow(xTable);
    GridUpdate update(xTable);
    // Up to the last used row, a data cell that is blank after trimming receives the row's head.
    for (int r = 1; r <= last; ++r) {
        if (TrimBlanks(xTable.cell(r, 1)).isEmpty()) {
            xTable.setCell(r, 1, xTable.cell(r, 0));
            filled = true;
        }
    }
    return filled;
}

void ClearTable(StringGrid &xTable) {
    // Row 0 and one new empty row remain.
    xTable.removeGridRows(1, xTable.gridRowCount() - 1);
    AddRows(xTable, 1);
}

void TableLook(StringGrid &xTable) {
    xTable.setNumberColumnRightAligned(true);
    // The row height is a sample with ascenders, descenders and umlauts, plus 4.
    xTable.setDefaultRowHeight(xTable.textHeight(QStringLiteral("MgÜÖy")) + 4);
    SystemFormat::instance().applyTableSeparators();
}

QString PadToWidth(const StringGrid &xTable, const QString &xText, QChar xFill, int xLen) {
    // The text gains enough blanks to take the width of xLen - size fill characters. With fill
    // width 14 and blank width 7, 2.5 rounds to 2 blanks; fill width 21 gives 3.5, which rounds to
    // 4.
    if (xText.size() >= xLen) return xText;
    const int space = xTable.textWidth(QStringLiteral(" "));
    if (space <= 0) return xText;
    const int fill = xTable.textWidth(QString(xLen - xText.size(), xFill));
    return xText + QString(roundHalfEven(double(fill) / space + 0.5), QLatin1Char(' '));
}

QString FieldTypeCode(const QString &xTyp) {
    // The checks run in order and are case-sensitive: 'NIS' gives "1", 'ND' gives "2", and
    // anything else gives an empty code.
    if (xTyp.contains(QLatin1String("IS"))) return QStringLiteral("1");
    if (xTyp.contains(QLatin1Char('N'))) return QStringLiteral("2");
    if (xTyp.contains(QLatin1Char('D'))) return QStringLiteral("3");
    return QString();
}
