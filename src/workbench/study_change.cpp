/*
 * Records an edit of the open study as the difference between a snapshot taken before it and the
 * study after it, and plays that difference back in either direction. Before copies the header and
 * text lists, the recording state, the clock state and, for each grid from savedGrids, its
 * revision, column count, row images and current cell. The StudyChange constructor compares each
 * grid from both ends inwards into blocks of rows, renumbered rows or one whole-grid block, and
 * diffs the two string lists with linesBetween. undo and redo both go through apply, which writes
 * grids, header, text, recording state and clock back from the before or after side. delta names
 * the touched places for the views, and absorb folds an immediately following change of the same
 * shape into this one.
 */
#include "workbench/study_change.h"

#include <algorithm>

namespace {

// Compares only the six markers the next point follows; simRating, simCycles and cyclic are
// checked separately in delta's figures flag.
bool sameMarkers(const StudySession::RecordingState &a, const StudySession::RecordingState &b) {
    return a.direction == b.direction && a.split == b.split && a.pointMarker == b.pointMarker &&
           a.pendingPos == b.pendingPos && a.nextElement == b.nextElement && a.worker == b.worker;
}

// A line still sharing its data with the snapshot is equal by pointer and size without reading its
// characters; anything else falls back to a content comparison.
bool sameLine(const QString &a, const QString &b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

// Before keeps the grids in this order, so each change's grid list follows it too, which lets
// absorb pair two changes' grids by index.
QList<StringGrid *> StudyChange::savedGrids(StudySession &xSession) {
    StudySession &s = xSession;
    return {&s.StringGrid1, &s.StringGrid2, &s.StringGrid3, &s.StringGridAA, &s.StringGridO};
}

StudyChange::Before::Before(StudySession &xSession)
    : m_header(xSession.headerList()), m_text(xSession.storedText()),
      m_measuredInGrid(xSession.measuredInGrid()), m_state(xSession.recordingState()),
      m_clock(xSession.timeUnits().clockState()) {
    // The current cell is kept as QPoint(column, row), so x is the column and y the row.
    for (StringGrid *g : savedGrids(xSession))
        m_grids.push_back(Grid{g, g->revision(), g->gridColumnCount(), g->rowImages(),
                               QPoint(g->currentColumn(), g->currentRow())});
}

// Finds the one changed stretch between two lists by trimming the common head and then the common
// tail, the tail never reaching into the head. Example: [A,B,C] to [A,X,Y,C] gives head 1 and tail
// 1, so at is 1, before is [B] and after is [X,Y].
StudyChange::Lines StudyChange::linesBetween(const QStringList &xBefore,
                                             const QStringList &xAfter) {
    Lines lines;
    const qsizetype nb = xBefore.size(), na = xAfter.size();
    qsizetype head = 0;
    while (head < nb && head < na && sameLine(xBefore.at(head), xAfter.at(head)))
        ++head;
    // Equal lists leave changed false, which makes apply do nothing.
    if (head == nb && head == na) return lines;
    qsizetype tail = 0;
    while (tail < nb - head && tail < na - head &&
           sameLine(xBefore.at(nb - 1 - tail), xAfter.at(na - 1 - tail)))
        ++tail;
    lines.changed = true;
    lines.at = int(head);
    lines.before = xBefore.mid(head, nb - head - tail);
    lines.after = xAfter.mid(head, na - head - tail);
    return lines;
}

// Replaces the from side at position at with the to side, and undo swaps the sides. Continuing the
// example, undo on [A,X,Y,C] removes X and Y at 1 and inserts B, giving [A,B,C].
void StudyChange::Lines::apply(QStringList &xList, bool xUndo) const {
    if (!changed) return;
    const QStringList &from = xUndo ? after : before;
    const QStringList &to = xUndo ? before : after;
    // The position and the removed count are clamped to the list, so a list shorter than expected
    // loses only the lines it has.
    const qsizetype at = std::min<qsizetype>(this->at, xList.size());
    xList.remove(at, std::min(from.size(), xList.size() - at));
    for (qsizetype i = 0; i < to.size(); ++i)
        xList.insert(at + i, to.at(i));
}

// Estimates memory as one QString object plus two bytes per UTF-16 unit for each line on either
// side.
qsizetype StudyChange::Lines::bytes() const {
    qsizetype n = 0;
    for (const QStringList *list : {&before, &after})
        for (const QString &line : *list)
            n += qsizetype(sizeof(QString)) + 2 * line.size();
    return n;
}

StudyChange::StudyChange(const Before &xBefore, StudySession &xSession)
    : m_measuredInGridBefore(xBefore.m_measuredInGrid),
      m_measuredInGridAfter(xSession.measuredInGrid()), m_stateBefore(xBefore.m_state),
      m_stateAfter(xSession.recordingState()), m_clockBefore(xBefore.m_clock),
      m_clockAfter(xSession.timeUnits().clockState()) {
    m_markersChanged = !sameMarkers(m_stateBefore, m_stateAfter);
    for (const Before::Grid &was : xBefore.m_grids) {
        StringGrid &g = *was.grid;
        // An unchanged revision means nothing wrote the grid, so its rows are not compared at all.
        if (g.revision() == was.revision) continue;
        GridChange change{
            &g, was.columns, g.gridColumnCount(), false,
            {}, {},          was.current,         QPoint(g.currentColumn(), g.currentRow())};
        // A different column count makes the rows incomparable, so the whole grid's before and
        // after images form one block starting at row 0.
        if (was.columns != g.gridColumnCount()) {
            // The columns changed (a table read anew): the grid whole.
            change.whole = true;
            change.blocks.push_back(Block{0, was.rows, g.rowImages()});
            m_grids.push_back(std::move(change));
            continue;
        }
        // The title row on its own: the markers shown there change with
        // most points, and must not join a block with the last row.
        if (!g.rowIs(0, was.rows.front()))
            change.blocks.push_back(Block{0, {was.rows.front()}, {g.rowImage(0)}});
        const int nb = int(was.rows.size()), na = g.gridRowCount();
        // Row 0 was handled above, so the head scan starts at row 1.
        int head = 1;
        while (head < nb && head < na && g.rowIs(head, was.rows[size_t(head)]))
            ++head;
        // The tail scan stops where it would meet the head, so no row is counted on both ends.
        int tail = 0;
        while (tail < nb - head && tail < na - head &&
               g.rowIs(na - 1 - tail, was.rows[size_t(nb - 1 - tail)]))
            ++tail;
        // Both sides of the middle have equal length exactly when the row count is unchanged.
        if (nb - head - tail == na - head - tail) {
            // Rows written in place: a block for each run of changed rows.
            for (int r = head; r < na - tail;) {
                if (g.rowIs(r, was.rows[size_t(r)])) {
                    ++r;
                    continue;
                }
                Block block{r, {}, {}};
                for (; r < na - tail && !g.rowIs(r, was.rows[size_t(r)]); ++r) {
                    block.before.push_back(was.rows[size_t(r)]);
                    block.after.push_back(g.rowImage(r));
                }
                change.blocks.push_back(std::move(block));
            }
        } else {
            // Rows came or went. Those after the place moved and were most
            // likely renumbered: kept as their numbers only.
            int moved = 0;
            // Rows just inside the exact tail that still match under rowIs with true are kept only
            // by their old and new numbers, which shrinks the block. Example: 10 rows become 11 by
            // an insert at 4 whose followers got new numbers; head is 4, tail 0, moved 6, so after
            // rows 5 to 10 are renumbered and the block at 4 holds no before row and one after
            // row.
            while (moved < nb - head - tail && moved < na - head - tail &&
                   g.rowIs(na - 1 - tail - moved, was.rows[size_t(nb - 1 - tail - moved)], true))
                ++moved;
            for (int i = 0; i < moved; ++i) {
                const int after = na - 1 - tail - i;
                change.renumbered.push_back(Renumbered{
                    after, was.rows[size_t(nb - 1 - tail - i)].number, g.rowImage(after).number});
            }
            tail += moved;
            // The rows between the unchanged ends.
            Block block{head, {}, {}};
            block.before.assign(was.rows.begin() + head, was.rows.begin() + (nb - tail));
            for (int r = head; r < na - tail; ++r)
                block.after.push_back(g.rowImage(r));
            change.blocks.push_back(std::move(block));
        }
        // A grid whose revision moved but whose rows all match leaves no blocks and is dropped,
        // its current cell included.
        if (!change.blocks.empty()) m_grids.push_back(std::move(change));
    }
    m_header = linesBetween(xBefore.m_header, xSession.headerList());
    m_text = linesBetween(xBefore.m_text, xSession.storedText());
}

// Writes each renumbered row's number, before or after side, into column 0 while a GridUpdate on
// the grid is alive.
void StudyChange::renumber(StringGrid &xGrid, const std::vector<Renumbered> &xRows, bool xUndo) {
    if (xRows.empty()) return;
    GridUpdate update(xGrid);
    for (const Renumbered &r : xRows)
        xGrid.setCell(r.row, 0, QString::number(xUndo ? r.before : r.after));
}

void StudyChange::undo(StudySession &xSession) const {
    apply(xSession, true);
}

void StudyChange::redo(StudySession &xSession) const {
    apply(xSession, false);
}

void StudyChange::apply(StudySession &xSession, bool xUndo) const {
    for (const GridChange &c : m_grids) {
        StringGrid &g = *c.grid;
        // A whole-grid change restores the column count and all rows in one call from its single
        // block.
        if (c.whole) {
            const Block &b = c.blocks.front();
            g.setRowImages(xUndo ? c.columnsBefore : c.columnsAfter, xUndo ? b.before : b.after);
        } else if (xUndo) {
            // On undo the numbers go back first, because renumbered rows are indexed by their
            // positions after the edit, which the blocks then shift.
            renumber(g, c.renumbered, true);
            // Backwards, so that each block finds its rows where it left them.
            for (auto b = c.blocks.rbegin(); b != c.blocks.rend(); ++b)
                g.putRowImages(b->row, int(b->after.size()), b->before);
        } else {
            // Forwards on redo, each block replacing its before count of rows; only then do the
            // rows stand where the renumbered entries name them, so renumbering comes last.
            for (const Block &b : c.blocks)
                g.putRowImages(b.row, int(b.before.size()), b.after);
            renumber(g, c.renumbered, false);
        }
        const QPoint current = xUndo ? c.currentBefore : c.currentAfter;
        // setCurrentCell takes the row first, hence y before x.
        g.setCurrentCell(current.y(), current.x());
    }
    m_header.apply(xSession.headerList(), xUndo);
    // A change of the measured-in-grid flag alone also rewrites the text, since restoreStoredText
    // carries that flag.
    if (m_text.changed || m_measuredInGridBefore != m_measuredInGridAfter) {
        QStringList text = xSession.storedText();
        m_text.apply(text, xUndo);
        xSession.restoreStoredText(text, xUndo ? m_measuredInGridBefore : m_measuredInGridAfter);
    }
    // The recording state is written back every time, even when unchanged; the clock only when it
    // differed.
    xSession.setRecordingState(xUndo ? m_stateBefore : m_stateAfter);
    if (m_clockBefore != m_clockAfter)
        xSession.timeUnits().setClockState(xUndo ? m_clockBefore : m_clockAfter);
}

// Counts the object itself, both line diffs, the two clock dates at two bytes per unit, and for
// each grid its record, its renumbered entries, its blocks and the bytes each row image reports.
qsizetype StudyChange::bytes() const {
    qsizetype n = qsizetype(sizeof(StudyChange)) + m_header.bytes() + m_text.bytes() +
                  2 * (m_clockBefore.date.size() + m_clockAfter.date.size());
    for (const GridChange &c : m_grids) {
        n += qsizetype(sizeof(GridChange)) + qsizetype(c.renumbered.size() * sizeof(Renumbered));
        for (const Block &b : c.blocks) {
            n += qsizetype(sizeof(Block));
            for (const auto *rows : {&b.before, &b.after})
                for (const StringGrid::RowImage &r : *rows)
                    n += r.bytes();
        }
    }
    return n;
}

bool StudyDelta::touches(const StringGrid &xGrid) const {
    return std::any_of(rows.begin(), rows.end(), [&](const Rows &r) { return r.grid == &xGrid; });
}

bool StudyDelta::touches(const StringGrid &xGrid, int xRow) const {
    return std::any_of(rows.begin(), rows.end(), [&](const Rows &r) {
        // A moved range has no end: any row from first onward counts, since rows that came or went
        // shift everything below them.
        return r.grid == &xGrid && xRow >= r.first && (r.moved || xRow <= r.last);
    });
}

StudyDelta StudyChange::delta() const {
    StudyDelta d;
    for (const GridChange &c : m_grids) {
        for (const Block &b : c.blocks) {
            // Example: a block at row 4 with no before row and one after row gives moved true and
            // count 1, so first and last are both 4; an in-place block of 3 rows at row 7 gives 7
            // to 9, not moved.
            const bool moved = c.whole || b.before.size() != b.after.size();
            const int count = int(std::max(b.before.size(), b.after.size()));
            d.rows.push_back({c.grid, b.row, b.row + std::max(0, count - 1), moved});
        }
        // Each renumbered row adds a single-row range, since only its number cell was written.
        for (const Renumbered &r : c.renumbered)
            d.rows.push_back({c.grid, r.row, r.row, false});
    }
    if (m_header.changed) {
        for (const QStringList *lines : {&m_header.before, &m_header.after})
            for (const QString &line : *lines) {
                // The key is the text before the first '=', collected from both sides without
                // duplicates.
                const QString key = line.section(u'=', 0, 0);
                if (!d.headerKeys.contains(key)) d.headerKeys << key;
            }
    }
    d.text = m_text.changed || m_measuredInGridBefore != m_measuredInGridAfter;
    // Figures follow the markers, the clock and the three simulation fields of the recording
    // state.
    d.figures = m_markersChanged || m_clockBefore != m_clockAfter ||
                m_stateBefore.simRating != m_stateAfter.simRating ||
                m_stateBefore.simCycles != m_stateAfter.simCycles ||
                m_stateBefore.cyclic != m_stateAfter.cyclic;
    return d;
}

// Fails at once unless both changes leave the text, the measured flag and the clock alone and
// agree on whether the header changed.
bool StudyChange::absorb(const StudyChange &xNext) {
    // The same places: the same grids with the same blocks written in place.
    if (m_grids.size() != xNext.m_grids.size() || m_text.changed || xNext.m_text.changed ||
        m_measuredInGridBefore != m_measuredInGridAfter ||
        xNext.m_measuredInGridBefore != xNext.m_measuredInGridAfter ||
        m_header.changed != xNext.m_header.changed || m_clockBefore != m_clockAfter ||
        xNext.m_clockBefore != xNext.m_clockAfter)
        return false;
    // Header edits must be in place and at the same position, and the first change's after length
    // must equal the second's before length, so the second's after lines can replace the first's.
    if (m_header.changed &&
        (m_header.at != xNext.m_header.at || m_header.before.size() != m_header.after.size() ||
         xNext.m_header.before.size() != xNext.m_header.after.size() ||
         m_header.after.size() != xNext.m_header.before.size()))
        return false;
    // Each grid pair must be the same grid, neither whole nor renumbered, with unchanged columns
    // and in-place blocks at the same rows; every check finishes before anything is written, so a
    // false return leaves this change untouched.
    for (size_t i = 0; i < m_grids.size(); ++i) {
        const GridChange &a = m_grids[i], &b = xNext.m_grids[i];
        if (a.grid != b.grid || a.whole || b.whole || !a.renumbered.empty() ||
            !b.renumbered.empty() || a.blocks.size() != b.blocks.size() ||
            a.columnsAfter != b.columnsBefore || a.columnsBefore != a.columnsAfter ||
            b.columnsBefore != b.columnsAfter)
            return false;
        for (size_t k = 0; k < a.blocks.size(); ++k) {
            const Block &x = a.blocks[k], &y = b.blocks[k];
            if (x.row != y.row || x.before.size() != x.after.size() ||
                y.before.size() != y.after.size() || x.after.size() != y.before.size())
                return false;
        }
    }
    // Merging keeps this change's before sides and takes the next change's after sides, current
    // cells, header lines and recording state.
    for (size_t i = 0; i < m_grids.size(); ++i) {
        GridChange &a = m_grids[i];
        const GridChange &b = xNext.m_grids[i];
        for (size_t k = 0; k < a.blocks.size(); ++k)
            a.blocks[k].after = b.blocks[k].after;
        a.currentAfter = b.currentAfter;
    }
    if (m_header.changed) m_header.after = xNext.m_header.after;
    m_stateAfter = xNext.m_stateAfter;
    // The marker flag is recomputed against the merged ends, so markers that changed and changed
    // back count as unchanged.
    m_markersChanged = !sameMarkers(m_stateBefore, m_stateAfter);
    return true;
}
