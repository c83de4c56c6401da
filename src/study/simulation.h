// The simulation of cycles from standard times: the work elements are laid
// end to end on a time axis, scaled by the time degree, repeated for the
// wanted number of cycles (a structured work plan also repeats its blocks),
// and the recorded disturbance intervals are inserted at their begin times,
// splitting the piece they fall into. The result is a table of simulated
// measuring points in the layout of the measured values, shown in the cycle
// grid of the simulation page.
#pragma once

#include <QString>
#include <vector>

class DefinitionStore;
class StringGrid;
class StudySession;

// Bounds that keep a simulation finite whatever a study holds: the number of
// cycles of a study (the range of "Anzahl Zyklen erzeugen"; a stored count
// outside it is taken as the nearest bound), the cycles the command line
// accepts, the rows of a structured plan walked for one cycle (its blocks
// repeated at most until then) and the rows of one simulation.
constexpr int kMinStudyCycles = 1;
constexpr int kMaxStudyCycles = 100;
constexpr int kMaxCliCycles = 100000;
constexpr int kMaxPlanSteps = 100000;
constexpr long long kMaxSimulatedRows = 1000000;

// One laid-out element: its time in hundredths of a minute (already scaled
// by the time degree) and its number.
struct SimulationStep {
    double hm = 0;
    QString element;
};

// One interval to insert (milliseconds on the simulated axis) and, once
// inserted, the piece that took it.
struct SimulationInterval {
    double begin = 0;
    double duration = 0;
    bool inserted = false;
    QString element;
    int occurrence = 0;
};

// One simulated measuring point.
struct SimulatedPoint {
    QString element;
    int occurrence = 0; // of this element number, from 1, across all cycles
    double end = 0;     // ms
    double duration = 0;
    bool interval = false; // an inserted interval (marker "-")
    int index = 0;         // of the element in the sequence, from 1
};

// The sequence of one cycle from the work-element grid (registered in the
// store's grid-to-table map). The standard time is A_TG, or TEGM when the
// table has none (minutes); a time degree of 0 counts as 100. ZEMKZT11 is a
// structured plan whose block markers (APL_VARI not empty) repeat the rows
// of the next deeper levels round(ANZ x PANZ) times; levels SI are compared
// as numbers. Rows without a positive time are not laid out. A plan whose
// repetitions would walk more than kMaxPlanSteps rows is cut there and
// *xCut (when given) set.
std::vector<SimulationStep> simulationSequence(const StringGrid &xElements,
                                               const DefinitionStore &xStore, int xTimeDegree,
                                               bool *xCut = nullptr);

// The intervals of the interval grid (ZEMKZT60) in their order.
std::vector<SimulationInterval> simulationIntervals(const StringGrid &xIntervals,
                                                    const DefinitionStore &xStore);

// The sequence repeated xCycles times with the intervals inserted. Intervals
// are taken in their order; one that begins at 0 or before, or before the
// piece at hand, is skipped (stays not inserted) so that it does not hold up
// the others; one that begins after the piece waits for a later piece. A
// piece takes any number of intervals.
std::vector<SimulatedPoint> simulateCycles(const std::vector<SimulationStep> &xSequence,
                                           int xCycles,
                                           std::vector<SimulationInterval> &xIntervals);

// Simulations_Dat: the cycle grid StringGrid2 of the session rebuilt from its
// work elements and intervals, its times shown in the display unit. With
// xCycles 0 the cycle grid is emptied. When the study has no measured value
// and an element has a time, every interval's AANR and ZYNR receive the
// piece it was inserted into (empty when it was not). The number of
// simulated rows; -1, with a message and the cycle grid as it was, when the
// simulation would exceed kMaxSimulatedRows rows. The session runs it itself
// with its stored cycles and time degree whenever it has loaded its
// work-element table.
int Simulations_Dat(StudySession &xSession, int xCycles, int xTimeDegree);
