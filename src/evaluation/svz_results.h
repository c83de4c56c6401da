// The results of an SVZ analysis: its work elements are built from codes of
// a predetermined-time catalog (times in TMU, 1 TMU = 0.0006 min) instead of
// measurements. MAERG computes one element's result fields from its time per
// occurrence and its counts; the SVZ evaluation computes every element, the
// totals of the header record ZEMKSV02 and the elements' value-add shares.
#pragma once

#include "evaluation/element_statistics.h"

#include <QString>
#include <QStringList>

class DefinitionStore;
class Messages;
class ProgramParameters;
class StringGrid;
class StudySession;
class TimeTypePointerTable;
class UserDialogs;

// Minutes per TMU.
inline constexpr double kMinutesPerTmu = 0.0006;

// What MAERG leaves for the totals of one element (TMU).
struct SvzElementTimes {
    bool computed = false; // false: TE was not greater than 0
    double ATB = 0, ATU = 0, ATR = 0;
};

// The header totals of one SVZ evaluation, named after their fields.
struct SvzTotals {
    double GTB = 0, GTU = 0, GTR = 0, GTE = 0, GTE_T = 0, GTR_T = 0, GTA = 0;
    double GTE_M = 0, GTA_M = 0, MTP = 0, MTV = 0, MTER = 0, MTTU = 0, MTR = 0, MTE = 0, MTA = 0;
};

class SvzEvaluation {
public:
    static const char *const kHeaderTable; // "ZEMKSV02"

    SvzEvaluation(const DefinitionStore &xStore, ProgramParameters &xPar, const Messages &xMessages,
                  const TimeTypePointerTable &xPointers, UserDialogs &xDialogs);

    // The result fields of element row xi of xElements (a grid registered as
    // showing an SVZ element table). An element whose TE is not greater than
    // 0 gets zero results (no stale figures of an earlier TE survive) and
    // adds nothing to the running sums.
    SvzElementTimes MAERG(StringGrid &xElements, int xi);

    // Every element, the header totals into xHeader (ZEMKSV02 values in field
    // order; a short list is extended) and the value-add shares. False, with
    // nothing changed, when the element table has no field TEG.
    bool run(StringGrid &xElements, QStringList &xHeader);

    const SvzTotals &totals() const { return m_totals; }
    const RunningSums &sums() const { return m_sums; }
    // Result fields the definition lacks, noted once each.
    const QStringList &missingFields() const { return m_missing; }

private:
    void writeHeader(QStringList &xHeader);

    const DefinitionStore &m_store;
    ProgramParameters &m_par;
    const Messages &m_messages;
    const TimeTypePointerTable &m_pointers;
    UserDialogs &m_dialogs;
    QStringList m_missing;
    ResultFieldWriter m_writer;
    RunningSums m_sums;
    SvzTotals m_totals;
};

// "Ergebnis  berechnen" on an open SVZ analysis: the measured values
// recomputed, the evaluation on the work-element grid and the header record
// of the document, the study marked changed, the missing result fields
// reported. False when the element table is no SVZ table.
bool runSvzEvaluation(StudySession &xSession, const TimeTypePointerTable &xPointers);
