/*
 * Simulates measured cycles from standard times. simulationSequence turns the work-element grid
 * into one cycle of timed steps, repeating the blocks of a structured plan; simulationIntervals
 * reads the disturbance intervals; simulateCycles lays the steps end to end for each cycle and
 * splits a piece where an interval begins, recording in the interval list which piece took each
 * one. Simulations_Dat runs these in that order on the session's grids, refuses a result above
 * kMaxSimulatedRows before simulating, writes the interval assignments back when the study has no
 * measured values, and rebuilds the cycle grid from the points.
 */
#include "study/simulation.h"

#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <cmath>

namespace {

// A laid-out piece, or an interval inserted into one, as a row.
struct PieceWriter {
    // References to the output and to the current step; occurrence and index are fixed per piece,
    // so the parts of a split piece and the intervals inserted into it all carry the same element,
    // occurrence and sequence position.
    std::vector<SimulatedPoint> &points;
    const SimulationStep &step;
    int occurrence;
    int index;
    void write(double xEnd, double xDuration, bool xInterval) {
        points.push_back({step.element, occurrence, xEnd, xDuration, xInterval, index});
    }
};

} // namespace

std::vector<SimulationStep> simulationSequence(const StringGrid &xElements,
                                               const DefinitionStore &xStore, int xTimeDegree,
                                               bool *xCut) {
    std::vector<SimulationStep> sequence;
    if (xCut) *xCut = false;
    // The table is found through the grid's object name; its column positions decide which cells
    // are read.
    const QString table = xStore.tableOfGrid(xElements.objectName());
    int colTime = xStore.tableColumn(table, QStringLiteral("A_TG"));
    if (colTime < 0) colTime = xStore.tableColumn(table, QStringLiteral("TEGM"));
    const int colNr = xStore.tableColumn(table, QStringLiteral("AA_NR"));
    // A time degree of 125 gives 1.25, so a time of 2 becomes 2 * 100 / 1.25 = 160 hundredths.
    const double degree = (xTimeDegree == 0 ? 100 : xTimeDegree) / 100.0;
    const int last = LastUsedRow(xElements);

    const auto layOut = [&](int r) {
        const double t = colTime < 0 ? 0 : StrToFloatAny(xElements.cell(r, colTime));
        // The negated test also rejects a NaN time.
        if (!(t > 0)) return;
        QString number = colNr < 0 ? QString() : xElements.cell(r, colNr);
        // Without an element number, the row's first cell is used.
        if (number.isEmpty()) number = xElements.cell(r, 0);
        sequence.push_back({t * 100 / degree, number});
    };

    // Any other table is laid out row by row, from 1 to the last used row.
    if (table.compare(QLatin1String("ZEMKZT11"), Qt::CaseInsensitive) != 0) {
        for (int r = 1; r <= last; ++r)
            layOut(r);
        return sequence;
    }

    // A structured plan: a marker row opens a block of the rows after it,
    // which ends where the level drops; the block is then walked again
    // until its repetitions are used up.
    const int colSi = xStore.tableColumn(table, QStringLiteral("SI"));
    const int colVari = xStore.tableColumn(table, QStringLiteral("APL_VARI"));
    const int colAnz = xStore.tableColumn(table, QStringLiteral("ANZ"));
    const int colPanz = xStore.tableColumn(table, QStringLiteral("PANZ"));
    const auto level = [&](int r) {
        return colSi < 0 ? 0 : StrToIntLead(xElements.cell(r, colSi));
    };
    struct Block {
        int marker;
        long long remaining;
    };
    // The stack of open blocks; its depth, not the markers' own levels, decides which blocks a
    // drop in level ends.
    std::vector<Block> open;
    int previous = 0;
    int steps = 0;
    for (int r = 1; r <= last; ++r) {
        // Every repetition walks at least one row, so this bounds the plan
        // however large its counts are.
        if (++steps > kMaxPlanSteps) {
            if (xCut) *xCut = true;
            break;
        }
        // A drop to level n ends every open block deeper than n entries: the innermost one with
        // repetitions left restarts at the row after its marker, and exhausted ones are popped.
        // Example: a marker at row 2, level 0, count 3, rows 3 and 4 at level 1 and row 5 at level
        // 0. Row 5 sends the walk back to row 3 twice; the third time the block is popped and row
        // 5 is laid out.
        if (!open.empty() && level(r) < previous) {
            const size_t l = size_t(std::max(level(r), 0)) + 1;
            while (open.size() >= l) {
                Block &inner = open.back();
                if (inner.remaining > 0) {
                    --inner.remaining;
                    // The loop body goes on with the restarted row at once; the row that caused
                    // the drop is visited again once the block runs out.
                    r = inner.marker + 1;
                    break;
                }
                open.pop_back();
            }
        }
        // A marker row is not laid out itself; a count of 1 or less opens no block, so its rows
        // are walked once.
        if (colVari >= 0 && !xElements.cell(r, colVari).isEmpty()) {
            const double count = std::nearbyint(StrToFloatAny(xElements.cell(r, colAnz)) *
                                                StrToFloatAny(xElements.cell(r, colPanz)));
            // Converted only within range: 1e308 x 1e308 is infinite, and
            // more repetitions than the walk allows are never reached.
            if (count > 1)
                open.push_back({r, count - 1 < kMaxPlanSteps ? (long long)(count - 1)
                                                             : (long long)kMaxPlanSteps});
        } else {
            layOut(r);
        }
        // The level of the row actually handled, which after a restart is the row after the
        // marker.
        previous = level(r);
    }
    return sequence;
}

std::vector<SimulationInterval> simulationIntervals(const StringGrid &xIntervals,
                                                    const DefinitionStore &xStore) {
    QString table = xStore.tableOfGrid(xIntervals.objectName());
    // An unregistered grid is read as ZEMKZT60; a missing column gives 0.
    if (table.isEmpty()) table = QStringLiteral("ZEMKZT60");
    const int colBegin = xStore.tableColumn(table, QStringLiteral("M_BEGINN"));
    const int colDuration = xStore.tableColumn(table, QStringLiteral("M_DAUER"));
    std::vector<SimulationInterval> intervals;
    const int last = LastUsedRow(xIntervals);
    intervals.reserve(size_t(std::max(last, 0)));
    // Every row up to the last used one becomes an interval, also one without a begin, which
    // simulateCycles then skips.
    for (int r = 1; r <= last; ++r) {
        SimulationInterval i;
        i.begin = colBegin < 0 ? 0 : StrToFloatAny(xIntervals.cell(r, colBegin));
        i.duration = colDuration < 0 ? 0 : StrToFloatAny(xIntervals.cell(r, colDuration));
        intervals.push_back(i);
    }
    return intervals;
}

std::vector<SimulatedPoint> simulateCycles(const std::vector<SimulationStep> &xSequence,
                                           int xCycles,
                                           std::vector<SimulationInterval> &xIntervals) {
    std::vector<SimulatedPoint> points;
    // Nothing to lay out: no cycle can place a piece or an interval.
    if (xSequence.empty() || xCycles <= 0) return points;
    // Computed in long long so that a large count cannot overflow; the reservation is capped at
    // kMaxSimulatedRows.
    const long long pieces = (long long)xSequence.size() * xCycles;
    points.reserve(size_t(std::min(pieces, kMaxSimulatedRows)));
    // Occurrences per element number, kept across cycles, so the third piece of element "5"
    // overall gets occurrence 3.
    QHash<QString, int> counters;
    // Index of the next interval to place; it only moves forward, across pieces and cycles, so the
    // intervals are taken strictly in their order.
    size_t pending = 0;
    double T = 0;
    // Counted from 0 below the bound: "cycle <= xCycles" would overflow for
    // the largest count.
    for (int cycle = 0; cycle < xCycles; ++cycle) {
        for (size_t i = 0; i < xSequence.size(); ++i) {
            const SimulationStep &step = xSequence[i];
            // Hundredths of a minute times 600 give milliseconds: 160 becomes 96000.
            double d = step.hm * 600;
            double S = T;
            T += d;
            int &counter = counters[step.element];
            ++counter;
            PieceWriter piece{points, step, counter, int(i) + 1};

            while (pending < xIntervals.size()) {
                SimulationInterval &interval = xIntervals[pending];
                const double a = interval.begin;
                // This also skips an interval that begins inside an earlier inserted interval,
                // since S then lies past its begin.
                if (!(a > 0) || a < S) {
                    ++pending; // cannot be placed any more; the next one may
                    continue;
                }
                if (a > T) break; // a later piece takes it
                double rest = d;
                // Example: S 0, d 1000 and an interval at 400 lasting 200. The part before it ends
                // at 400 with 400, the interval ends at 600 with 200, and the remaining 600
                // follows, ending at 1200. An interval beginning exactly at T leaves no rest.
                if (a > S) {
                    piece.write(a, a - S, false);
                    rest = d - (a - S);
                }
                // The interval starts at its begin also when that is the
                // piece's start.
                T = a + interval.duration;
                piece.write(T, interval.duration, true);
                d = rest > 0 ? rest : 0;
                S = T;
                T += d;
                interval.inserted = true;
                interval.element = step.element;
                interval.occurrence = counter;
                ++pending;
            }
            // A piece whose time was used up before an interval writes no further row.
            if (d > 0) piece.write(T, d, false);
        }
    }
    return points;
}

int Simulations_Dat(StudySession &xSession, int xCycles, int xTimeDegree) {
    const DefinitionStore &store = xSession.store();
    StringGrid &grid = xSession.StringGrid2;
    const QString table = QStringLiteral("ZEMKZT20");
    QString title;
    int width = 0;
    // With no cycles, only ReadGridTab is called on the grid and 0 is returned.
    if (xCycles <= 0) {
        xSession.ReadGridTab(grid, table, title, true, false, width);
        return 0;
    }
    // Without work elements nothing changes and 0 is returned.
    if (LastUsedRow(xSession.StringGridAA) == 0) return 0;

    bool cut = false;
    const std::vector<SimulationStep> sequence =
        simulationSequence(xSession.StringGridAA, store, xTimeDegree, &cut);
    if (cut)
        xSession.dialogs().message(
            QStringLiteral("Der Arbeitsplan wiederholt seine Bl\u00f6cke zu oft: simuliert wird "
                           "ein Zyklus nur bis zur %1. durchlaufenen Zeile.")
                .arg(kMaxPlanSteps));
    std::vector<SimulationInterval> intervals = simulationIntervals(xSession.StringGrid3, store);
    // Each interval adds at most two rows (the part before it and itself).
    const long long rowsWanted =
        (long long)sequence.size() * xCycles + 2LL * (long long)intervals.size();
    if (rowsWanted > kMaxSimulatedRows) {
        xSession.dialogs().message(
            QStringLiteral("Die Simulation erg\u00e4be %1 Zeilen, mehr als die h\u00f6chstens "
                           "%2: bitte weniger Zyklen erzeugen.")
                .arg(rowsWanted)
                .arg(kMaxSimulatedRows));
        return -1;
    }
    const std::vector<SimulatedPoint> points = simulateCycles(sequence, xCycles, intervals);

    // Which piece took which interval, while the study has no measured value
    // of its own. Elements without a time simulate nothing: the intervals
    // keep what they say then.
    if (LastUsedRow(xSession.StringGrid1) == 0 && !intervals.empty() && !sequence.empty()) {
        StringGrid &g3 = xSession.StringGrid3;
        const QString t60 = store.tableOfGrid(g3.objectName());
        const int colAa = store.tableColumn(t60, QStringLiteral("AANR"));
        const int colZy = store.tableColumn(t60, QStringLiteral("ZYNR"));
        GridUpdate update(g3);
        for (size_t j = 0; j < intervals.size(); ++j) {
            const SimulationInterval &i = intervals[j];
            if (colAa >= 0) g3.setCell(int(j) + 1, colAa, i.inserted ? i.element : QString());
            if (colZy >= 0)
                g3.setCell(int(j) + 1, colZy,
                           i.inserted ? QString::number(i.occurrence) : QString());
        }
    }

    xSession.ReadGridTab(grid, table, title, true, false, width);
    const int cols = grid.gridColumnCount();
    const auto column = [&](const char *xField) {
        return store.tableColumn(table, QLatin1String(xField));
    };
    const int cSaa = column("SAA"), cZy = column("AA_ZY"), cSfz = column("SFZ"), cSk = column("SK"),
              cFolge = column("FOLGE"), cMez = column("M_EZ"), cMfz = column("M_FZ");
    QList<QStringList> rows;
    rows.reserve(qsizetype(points.size()) + 1);
    // Row 0, the header, is taken from the freshly read grid.
    rows.append(grid.rowCells(0));
    for (const SimulatedPoint &p : points) {
        QStringList row(cols);
        // Columns the table lacks (-1) or that lie beyond the grid's width are skipped.
        const auto put = [&](int xCol, const QString &xText) {
            if (xCol >= 0 && xCol < cols) row[xCol] = xText;
        };
        const QString end = FloatToStrDez(0, p.end);
        // The running row number is rows.size() before appending, so the first point gets 1.
        put(0, QString::number(rows.size()));
        put(cSaa, p.element);
        put(cZy, QString::number(p.occurrence));
        // SFZ and M_FZ both get the end time; M_EZ gets the duration.
        put(cSfz, end);
        put(cSk, p.interval ? QStringLiteral("-") : QString());
        put(cFolge, QString::number(p.index));
        put(cMez, FloatToStrDez(0, p.duration));
        put(cMfz, end);
        rows.append(row);
    }
    // A grid with only the header still gets one empty data row.
    if (rows.size() < 2) rows.append(QStringList(cols));
    grid.setContents(cols, std::move(rows));
    xSession.ReadColEHT(grid, DefinitionStore::MeasuredTriple, 1);
    // The number of points, which is 0 when no step had a positive time.
    return int(points.size());
}
