// What one edit changed in the open study, kept so that it can be taken back
// and done again: the rows of the saved grids that differ (grouped into
// blocks of consecutive rows), the lines of the header list and of the
// document text that differ, the recording state before and after, and the
// current cells. Nothing unchanged is kept: the grid rows a StudyChange
// holds share their texts with the grid until the grid writes them.
//
// How an edit is found: before it, StudyChange::Before sets the study aside
// cheaply (the grids' rows as RowImages, which share their texts; the text
// and header lists, which Qt shares). After it, the grids are compared with
// what was set aside from both ends inwards; a row the edit did not write
// still shares its text, so a long table costs a pointer comparison per row.
// This one comparison sees every way a grid can be written (cells, rows,
// whole tables, filling from lines) without a hook in each of them.
#pragma once

#include "common/string_grid.h"
#include "common/time_units.h"
#include "study/study_session.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <vector>

// What an edit, an undo or a redo touched, named for the views that show
// it: per grid the rows written (rows that came or went: from the first of
// them to the grid's end), the keys of the header values, whether the
// document text or the figures beside the tables changed. A view redraws
// what is named and nothing else.
struct StudyDelta {
    struct Rows {
        const StringGrid *grid = nullptr;
        int first = 0;
        int last = 0;       // inclusive
        bool moved = false; // rows came or went, or the columns changed
    };
    QList<Rows> rows;
    QStringList headerKeys;
    bool text = false;
    bool figures = false;  // the recording state and the figures kept with it
    bool restored = false; // by an undo or redo (else the edit just made)

    bool touches(const StringGrid &xGrid) const;
    // Whether row xRow of xGrid is named.
    bool touches(const StringGrid &xGrid, int xRow) const;
    bool touchesHeader(const QString &xKey) const { return headerKeys.contains(xKey); }
};

class StudyChange {
public:
    // The study as it was before an edit.
    class Before {
    public:
        explicit Before(StudySession &xSession);

    private:
        friend class StudyChange;
        struct Grid {
            StringGrid *grid;
            quint64 revision;
            int columns;
            std::vector<StringGrid::RowImage> rows;
            QPoint current;
        };
        std::vector<Grid> m_grids;
        QStringList m_header;
        QStringList m_text;
        bool m_measuredInGrid;
        StudySession::RecordingState m_state;
        TimeUnits::ClockState m_clock;
    };

    // The difference between xBefore and the study now.
    StudyChange(const Before &xBefore, StudySession &xSession);

    // Whether the edit changed nothing: nothing a save would write, and
    // none of the markers the next measuring point follows (direction,
    // split, point marker, pending position, chosen element, worker).
    bool isEmpty() const {
        return m_grids.empty() && !m_header.changed && !m_text.changed && !m_markersChanged &&
               m_clockBefore == m_clockAfter;
    }
    // The study as before the edit, and as after it again.
    void undo(StudySession &xSession) const;
    void redo(StudySession &xSession) const;
    // The memory the change holds.
    qsizetype bytes() const;
    // What the change touches.
    StudyDelta delta() const;
    // Takes xNext, made right after this change, into it when both wrote
    // the same places (the same rows of the same grids in place, the same
    // header lines, nothing else): one change from before this one to after
    // xNext. False (nothing taken) otherwise.
    bool absorb(const StudyChange &xNext);

    // The grids whose rows a save writes (and the recovery journal follows).
    static QList<StringGrid *> savedGrids(StudySession &xSession);

private:
    struct Block {
        int row;
        std::vector<StringGrid::RowImage> before, after;
    };
    // A row that only moved and got another number (rows renumbered after
    // one came or went), by its row after the edit.
    struct Renumbered {
        int row;
        qint32 before, after;
    };
    struct GridChange {
        StringGrid *grid;
        int columnsBefore, columnsAfter;
        // Columns changed: the blocks hold the whole grid.
        bool whole = false;
        std::vector<Block> blocks;
        std::vector<Renumbered> renumbered;
        QPoint currentBefore, currentAfter;
    };
    struct Lines {
        bool changed = false;
        int at = 0;
        QStringList before, after;
        void apply(QStringList &xList, bool xUndo) const;
        qsizetype bytes() const;
    };
    static void renumber(StringGrid &xGrid, const std::vector<Renumbered> &xRows, bool xUndo);
    static Lines linesBetween(const QStringList &xBefore, const QStringList &xAfter);
    void apply(StudySession &xSession, bool xUndo) const;

    std::vector<GridChange> m_grids;
    Lines m_header;
    Lines m_text;
    bool m_measuredInGridBefore = false, m_measuredInGridAfter = false;
    StudySession::RecordingState m_stateBefore, m_stateAfter;
    bool m_markersChanged = false;
    // The study clock started: the date and begin a save writes.
    TimeUnits::ClockState m_clockBefore, m_clockAfter;
};
