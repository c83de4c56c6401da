// Entering SVZ elements: a code picked from the code grid of the simulation
// page (AWGrid) or values handed over by a card program (SVZWert) fill the
// current work element, or a new one after the last, and its results are
// computed at once (MAERG).
#pragma once

#include "evaluation/svz_results.h"

#include <QString>
#include <QStringList>

class CurrentRecord;
class StringGrid;
class StudySession;
class TimeTypePointerTable;

class SvzEntry {
public:
    SvzEntry(StudySession &xSession, const TimeTypePointerTable &xPointers);

    // The card lists: per code a value line whose first value is the time in
    // TMU, and the code descriptions (both 'code=...' lines).
    void setCardLists(const QStringList &xValues, const QStringList &xDescriptions) {
        m_values = xValues;
        m_descriptions = xDescriptions;
    }

    // The current row of the code grid aGrid into the work-element grid; the
    // element's row, or 0 when ok is not 1 or the code grid has no current
    // code.
    int AWGrid(const StringGrid &aGrid, int ok);
    // Values from a card: xFelder field names separated by ",", xWerte the
    // values separated by ";" in the same order, the first being the code.
    // The element's row, or 0 when either is empty.
    int SVZWert(const QString &xFelder, const QString &xWerte);
    // The time and description of code xCode from the card lists into the
    // record of element row xRow (the record in hand when given).
    void SVZWertBesch(const QString &xCode, int xRow, CurrentRecord *xRecord = nullptr);

private:
    // The row an entry goes to, and its record: the current row, or a new
    // row after the last when that one is taken.
    int targetRow(CurrentRecord &xRecord) const;
    void finish(CurrentRecord &xRecord, int xRow);

    StudySession &m_session;
    SvzEvaluation m_evaluation;
    QStringList m_values;
    QStringList m_descriptions;
};
