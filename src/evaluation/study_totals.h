// The evaluation of a whole time analysis: every work element is evaluated
// (element_statistics.h) and added into the study totals; the observed time
// is distributed over the time-study totals with their shares of the
// recording time, the standard time per unit and the setup time are built
// from the elements' mean and basic times, the elements' epsilons make the
// study epsilon, and everything goes into the header record ZEMKZT00.
#pragma once

#include "evaluation/element_statistics.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class DefinitionStore;
class Messages;
class ProgramParameters;
class StringGrid;
class TimeTypePointerTable;
class UserDialogs;

// R(x): x rounded to 5 decimals (cut after adding half a unit of the fifth
// decimal), over the whole range of minutes a study can hold.
double RoundTo5(double xValue);

// The accumulators and results of one study evaluation, named after the
// header fields they are written to.
struct StudyTotals {
    // Observed time by the total pointer ZI (index 1 to 14; 11 is the third
    // free total, which is not written).
    std::array<double, 15> totals{};
    std::array<double, 15> percentages{};
    double AZ_SUM = 0;
    // Standard-time parts by the pointer ZE (0 ERG9, 1 GTRI1, 2 GTRI2,
    // 3 GTIB1, 4 GTIB2, 5 GTIB3, 6 GTIUH, 7 GTIUN, 8 GTB_1, 9 GTB_2, 10 GTB_3);
    // GTB_1..3 also receive the basic times of ZE 3..5.
    std::array<double, 11> parts{};
    double GTRG = 0; // rated setup time
    double GZER = 0; // relaxation base, then the relaxation percentage used
    int GMAX_N = 0;
    double GMXEPS = 0, G_MX = 0;
    double GIK = 0, GFK_ST = 0, GFK = 0, GRP = 0, GFK_O = 0;
    QStringList GS_WS; // value-add split totals

    // Header inputs.
    double GMENGETE = 0, GMENGE_Z = 0, JMENGE = 0;
    double GTUZP = 0, headerGZER = 0, PZV = 0, PZP = 0, PEPS_ = 0;
    int ANZ_M = 0;
    int ANZ_AA = 0;

    // The standard-time build-up.
    double GTRI = 0, GTIU = 0, GTIB = 0, GTGB = 0, GTI = 0;
    double GLGM = 0, GTG = 0, GTUZ = 0, GTER = 0, GTV = 0, GTP = 0, GTE = 0, GTR = 0;
    double G_EPS = 0, G_STAND = 0, G_VAR = 0;
    int G_N_ = 0;
    double GTIUPROZ = 0, GTIBPROZ = 0, GTGPROZ = 0, GTUA = 0, GTEPROZ = 0, GTRPROZ = 0;
    double GLGMPROZ = 0;
};

// Adds an evaluated element into the totals (skipped elements add nothing).
void addElementToTotals(StudyTotals &xTotals, const ElementFigures &xElement, int xStartEps);
// Adds the rows of the interval grid (ZEMKZT60): their duration DAUER (HM)
// in minutes to the total of their time type, the recording time and the
// time-type sums.
void addIntervalsToTotals(StudyTotals &xTotals, const StringGrid &xIntervals,
                          const DefinitionStore &xStore, const TimeTypePointerTable &xPointers,
                          QStringList &xTimeTypeSums);
// Recording time less pauses, and the share of every total in it.
void computePercentages(StudyTotals &xTotals);
// Time per unit, setup time and study epsilon from the parts. xOnProcess:
// the allowances are computed on the basic time plus the allowance on
// unaffectable time ("Tg + Prozess (%)").
void buildStandardTime(StudyTotals &xTotals, bool xOnProcess, int xCycleMaximum);

// Blank header fields among the remembered allowances (GTUZP, GZER, PZER,
// PZTU, PZV, PZP, PEPS_) filled from the user parameters of the same names.
// xHeader holds the values of the header table (ZEMKZT00 or ZEMKSV02) in
// field order. True when any was filled.
bool fillRememberedDefaults(QStringList &xHeader, const DefinitionStore &xStore,
                            const ProgramParameters &xPar,
                            const QString &xTable = QStringLiteral("ZEMKZT00"));

// The time-analysis evaluation ("Ergebnis  berechnen" once the study is
// saved, the measured values recomputed and the header form stored).
class StudyEvaluation {
public:
    static const char *const kHeaderTable; // "ZEMKZT00"

    StudyEvaluation(const DefinitionStore &xStore, ProgramParameters &xPar,
                    const Messages &xMessages, const TimeTypePointerTable &xPointers,
                    UserDialogs &xDialogs);

    // StartEps and the kind of study.
    void setStartEps(int xStartEps) { m_startEps = xStartEps; }
    void setCyclic(bool xCyclic) { m_cyclic = xCyclic; }

    // Where the counted measuring points of an element come from. By
    // default one index of the measured grid built per run; a comparison
    // may pass another source that must give the same rows.
    using PointRows = std::function<std::vector<int>(int xElementNumber)>;
    void setPointRowSource(PointRows xSource) { m_pointSource = std::move(xSource); }

    // Evaluates the study: the element grid (registered in the store as
    // showing ZEMKZT10 or ZEMKZT11), the measured-value grid, the interval
    // grid and the header record (ZEMKZT00 values in field order; short
    // lists are extended). False when a cell was no number: the message has
    // been shown, the elements before keep their results, the header is
    // not written.
    bool run(StringGrid &xElements, StringGrid &xMeasured, const StringGrid &xIntervals,
             QStringList &xHeader);

    const StudyTotals &totals() const { return m_totals; }
    const StudyRunState &state() const { return m_state; }
    // The figures of every element row of the last run (index = row).
    const std::vector<ElementFigures> &elements() const { return m_figures; }

private:
    void readHeaderInputs(const QStringList &xHeader);
    void writeHeader(QStringList &xHeader);
    void writeElementShares(StringGrid &xElements, const QStringList &xHeader);
    void reportMissingFields();
    QString headerValue(const QStringList &xHeader, const char *xField) const;

    const DefinitionStore &m_store;
    ProgramParameters &m_par;
    const Messages &m_messages;
    const TimeTypePointerTable &m_pointers;
    UserDialogs &m_dialogs;
    int m_startEps = 4;
    bool m_cyclic = true;
    PointRows m_pointSource;

    StudyTotals m_totals;
    StudyRunState m_state;
    std::vector<ElementFigures> m_figures;
};
