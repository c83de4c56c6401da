// "Ergebnis  berechnen" on an open study: what the data window's result
// button runs, in its order, on a StudySession. The evaluation itself works
// on the grids (study_totals.h); this is the command around it: save a new
// study first, recompute the measured values, take over the header form,
// evaluate, and show the header record again.
#pragma once

#include "evaluation/study_totals.h"

#include <QStringList>
#include <functional>

class StudySession;
class TimeTypePointerTable;
struct RecordForm;

class ResultCommand {
public:
    ResultCommand(StudySession &xSession, const TimeTypePointerTable &xPointers)
        : m_session(xSession), m_pointers(xPointers) {}

    // The evaluation of an SVZ analysis, run in place of the time-analysis
    // evaluation (none set: runSvzEvaluation, svz_results.h).
    void setSvzEvaluation(std::function<void()> xEvaluate) { m_svz = std::move(xEvaluate); }

    // The button. xForm is the header form of the result page when it shows
    // one: its changed fields are stored into the header record first, and
    // it shows the record afterwards. The study charts are the caller's to
    // redraw. False when the evaluation stopped at a cell that is no number
    // (the message has been shown).
    bool gbErgebnisClick(RecordForm *xForm = nullptr);

    // The totals of the last time-analysis evaluation.
    const StudyTotals &totals() const { return m_totals; }
    int evaluatedElements() const { return m_evaluated; }

    // The header record (ZEMKZT00 or ZEMKSV02) as values in field order,
    // and back into the document (only the fields that changed).
    static QStringList readHeader(StudySession &xSession, const QString &xTable);
    static void writeHeader(StudySession &xSession, const QString &xTable, const QStringList &xOld,
                            const QStringList &xNew);

private:
    StudySession &m_session;
    const TimeTypePointerTable &m_pointers;
    std::function<void()> m_svz;
    StudyTotals m_totals;
    int m_evaluated = 0;
};
