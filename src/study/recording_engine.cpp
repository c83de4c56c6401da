/*
 * Turns a player or study-clock position into measuring points and keeps the measured grids, the
 * work elements and the player in step. recordPoint sets the element and any interruption marker,
 * then Stopp works out the point's element, single time and progressive time. trelms then gives it
 * a cycle and writes its row into StringGrid1, and WriteUB writes an interruption into StringGrid3
 * as an interval. m_point carries one point from Stopp through trelms and WriteUB, so the three
 * run in that order. The session holds the shared state: markers, cycle counters, last progressive
 * time per slot and the pending position. Deleting the last point rebuilds the counters and last
 * times from the rows that remain, while the time-base methods move the selected row and the
 * player together.
 */
#include "study/recording_engine.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/catalogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_clock.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keys of the program parameters; setOption stores "1" or "0" under them and option reads them
// back.
const char *const RecordingEngine::kZaStop = "cbZAST";
const char *const RecordingEngine::kPlzStop = "cbPLZST";
const char *const RecordingEngine::kEnterStop = "cbEnterST";
const char *const RecordingEngine::kAaLimit = "cbAA";
const char *const RecordingEngine::kDeleteMenuCaption = "Messwert löschen";
const char *const RecordingEngine::kNoPointAtOrigin =
    "Kein Messpunkt: Die Position ist der Beginn der Zeitaufnahme.";
const char *const RecordingEngine::kNoPointBeforeOrigin =
    "Kein Messpunkt: Die Position liegt vor dem Beginn der Zeitaufnahme (Startpos).";

namespace {

// Marker values: "+" is compared with the session's split marker and "-" is written as the point
// marker of an interruption; both end up in a point's SK cell.
const QString kSplit = QStringLiteral("+");
const QString kInterruption = QStringLiteral("-");

// A time cell as milliseconds: the integer the recording writes, or any
// number a hand-edited cell holds; 0 when it holds none.
qint64 timeOf(const QString &xText) {
    // An exact integer parse is tried first; only when it fails does StrToFloatAny run, and the
    // qint64 cast drops the fraction toward zero, so " 1500 " gives 1500 and "1500.9" gives 1500
    // if StrToFloatAny reads it.
    bool ok = false;
    const qint64 v = QStringView(xText).trimmed().toLongLong(&ok);
    return ok ? v : qint64(StrToFloatAny(xText));
}

// Every numeric cell is written as plain decimal text so that timeOf and StrToIntLead read it back
// unchanged.
QString number(qint64 xValue) {
    return QString::number(xValue);
}

} // namespace

RecordingEngine::RecordingEngine(StudySession &xSession, WorkElements &xElements,
                                 StudyClock *xClock, RepeatGuard::Clock xGuardClock,
                                 QObject *parent)
    : QObject(parent), m_session(xSession), m_elements(xElements), m_clock(xClock),
      m_fixedGuard(std::move(xGuardClock)) {
    // Whatever moves the current row of a measured grid (the user, playback,
    // a new point), the work-element selection follows it.
    for (StringGrid *grid :
         {&m_session.StringGrid1, &m_session.StringGrid2, &m_session.StringGrid3}) {
        // The lambda captures the grid so that measuredRowChanged can ignore signals from any grid
        // that is not the session's current measured grid.
        connect(grid, &StringGrid::currentCellChanged, this,
                [this, grid](int, int) { measuredRowChanged(*grid); });
    }
    // Every recompute (loading, saving, emptying, the engine's own) resets
    // the markers and the pending position; their displays follow.
    connect(&m_session, &StudySession::measuredValuesRecomputed, this, [this] {
        SetKr();
        agbPosTitel();
    });
}

const DefinitionStore &RecordingEngine::store() const {
    return m_session.dataModule().store();
}

int RecordingEngine::maxCycle() const {
    return m_session.maxCycle();
}

void RecordingEngine::resetForStudy() {
    // Clearing m_explicit lets the first point after loading advance the element through Ablaufi
    // again.
    m_point = Point();
    m_explicit = 0;
    SetKr();
    agbPosTitel();
    // Loading selects the last point without the elements following it: the
    // next point of a continued study must close the element after that
    // point's, not after the first.
    SyncAA();
}

// --- Recording -----------------------------------------------------------------------

qint64 RecordingEngine::currentPosition() const {
    // The clock only counts while it runs; a stopped clock falls back to the main window's media
    // position.
    if (m_clock && m_clock->isRunning()) return m_clock->position();
    return m_session.mainWindow().mediaPosition();
}

bool RecordingEngine::clockRuns() const {
    return (m_clock && m_clock->isRunning()) || m_session.mainWindow().IsPlaying();
}

// Order matters: the element must be selected before Stopp reads StringGridAA's current row, and
// the interruption marker must be set before Stopp and trelms so that Ablaufi is skipped and the
// cycle is reused instead of raised.
bool RecordingEngine::recordPoint(const PointRequest &xPoint) {
    StudySession &s = m_session;
    if (xPoint.element > 0) {
        // The element asked for, as if the user had chosen it.
        StringGrid &aa = s.StringGridAA;
        // An element beyond the grid is not selected, but the choice still counts as explicit.
        if (xPoint.element < aa.gridRowCount()) aa.setCurrentRow(xPoint.element);
        // Keeps a 2 (chosen by number) rather than lowering it to 1.
        if (m_explicit == 0) m_explicit = 1;
    }
    const bool interruption = !xPoint.interruption.isEmpty();
    // An interruption's point is marked: it stays with the selected element.
    if (interruption) s.setPointMarker(kInterruption);
    const bool accepted = Stopp(xPoint.time);
    if (accepted) {
        trelms(xPoint.cycle);
        if (interruption) {
            // The interval ends at the point's progressive time and lasts its single time, both
            // set by Stopp.
            WriteUB(m_point.element, m_point.cycle, m_point.ez, m_point.fz, xPoint.interruption);
            // The work goes on in the same element and cycle after the
            // interruption.
            s.setSplitMarker(kSplit);
        } else if (m_point.element > s.elementCount()) {
            // In a non-cyclic study Stopp always sets element to elementCount + 1, so every
            // accepted point opens its element here; in a cyclic study only a selected row beyond
            // the counted elements does.
            m_elements.WriteAA(m_point.element, xPoint.timeType, xPoint.activity);
        }
    }
    if (interruption) {
        // The point marker is dropped whether or not the point was accepted; SetKr also shows the
        // split marker set just above.
        s.setPointMarker(QString());
        SetKr();
    }
    return accepted;
}

// Example: origin 10000, position 25000 and last 12000 give now = 15000, ez = 3000 and fz = 15000.
bool RecordingEngine::Stopp(qint64 xPosition) {
    StudySession &s = m_session;
    const bool cyclic = s.isCyclic();
    m_point.cycle = std::max(1, s.pointCycle());
    const int worker = s.currentWorker();
    // A cyclic study keeps one last progressive time in slot 0; a non-cyclic one keeps one per
    // worker.
    const int slot = cyclic ? 0 : worker;
    const qint64 last = s.lastProgressive(slot);
    const qint64 origin = s.studyOrigin();

    qint64 now = 0;
    QString clock;
    // The pending position is already study time, so the origin is added back only for the
    // time-of-day text; it is used once and then cleared.
    if (s.pendingPosition() != 0) {
        now = s.pendingPosition();
        s.setPendingPosition(0);
        agbPosTitel();
        // The time of day of the position itself: the pending position is
        // that of a point deleted or repeated, whose time of day this is.
        clock = s.timeUnits().ClockText(now + origin);
    } else {
        const qint64 position = xPosition == PointRequest::kNow ? currentPosition() : xPosition;
        now = position - origin;
        clock = s.timeUnits().ClockText(position);
    }
    // A press of "Messung" records a point or says why it does not.
    if (now == 0) {
        s.dialogs().message(QString::fromUtf8(kNoPointAtOrigin));
        return false;
    }
    // A point not later than the slot's last is refused; while paused it instead moves the
    // selected row, e.g. last 15000 and now 14000 calls FZChange(14000). A last of 0 or 1 never
    // blocks.
    if (last > 1 && now <= last) {
        if (s.mainWindow().IsPause())
            FZChange(now);
        else
            s.dialogs().message(s.dataModule().messages().GetMsg(QStringLiteral("PGMV16")));
        return false;
    }
    // A first point before the origin would be stored as a negative
    // progressive time, which reads as a marked point.
    if (now < 0) {
        s.dialogs().message(QString::fromUtf8(kNoPointBeforeOrigin));
        return false;
    }
    m_point.clock = clock;
    if (!cyclic) {
        // Non-cyclic: each point opens the next element and the cycle field carries the worker.
        m_point.element = s.elementCount() + 1;
        m_point.cycle = worker;
    } else {
        m_point.element = std::max(1, s.StringGridAA.currentRow());
        // Ablaufi runs only after a first point and without split or point marker, so split parts
        // and interruptions stay on the selected element.
        if (last > 0 && s.pointMarker().isEmpty() && s.splitMarker().isEmpty()) Ablaufi();
    }
    m_point.ez = now - last;
    m_point.fz = now;
    // The slot's last time is updated here, before trelms writes the row.
    s.setLastProgressive(slot, now);
    m_explicit = 0;
    if (m_clock) m_clock->setLastPoint(now);
    return true;
}

void RecordingEngine::Ablaufi() {
    if (!m_session.isCyclic()) return;
    // The target advances only in direction "v" and only when no element was chosen since the last
    // point.
    if (m_session.directionMarker() != QLatin1String("v") || m_explicit != 0) return;
    // With the element limit ticked and 5 counted elements, element 5 wraps to 1; without it, it
    // becomes 6.
    if (option(kAaLimit) && m_point.element == m_session.elementCount())
        m_point.element = 1;
    else
        ++m_point.element;
}

// A split part or interruption on an element never counted starts that element's counter at 1.
int RecordingEngine::cycleOrOne(int xElement) {
    const int counter = m_session.cycleCounter(xElement);
    if (counter > 0) return counter;
    m_session.setCycleCounter(xElement, 1);
    return 1;
}

void RecordingEngine::trelms(int xCycle) {
    StudySession &s = m_session;
    m_explicit = 0;
    const bool cyclic = s.isCyclic();
    const QString splitBefore = s.splitMarker();
    const int element = m_point.element;
    if (cyclic) {
        // The counter before this point, needed if a requested cycle overrides the one given here.
        const int counted = s.cycleCounter(element);
        // Split part: the marker is consumed and the element's cycle is reused, not raised.
        if (splitBefore == kSplit) {
            s.setSplitMarker(QString());
            SetKr();
            m_point.cycle = cycleOrOne(element);
        } else if (!s.pointMarker().isEmpty()) {
            m_point.cycle = cycleOrOne(element);
        } else {
            // A normal point raises the counter: 3 becomes cycle 4, and 4 is stored.
            m_point.cycle = s.cycleCounter(element) + 1;
            s.setCycleCounter(element, m_point.cycle);
        }
        if (xCycle > 0 && xCycle != m_point.cycle) {
            // The cycle asked for (a proposal's); the element's count goes
            // on from the highest cycle recorded.
            m_point.cycle = xCycle;
            // Example: counter 4 was just raised to 5, and a request for cycle 2 writes cycle 2
            // and sets the counter back to max(4, 2) = 4.
            s.setCycleCounter(element, std::max(counted, xCycle));
        }
    }
    s.setPointCycle(m_point.cycle);
    if (element < 1) return;

    StringGrid &g = s.StringGrid1;
    // New points are always appended after the last used row.
    const int row = LastUsedRow(g) + 1;
    MWWrite(row, element, m_point.cycle, m_point.ez, m_point.fz);
    if (cyclic) {
        // The split marker was already cleared above, so splitBefore is what still marks a split
        // part with "+" in SK; an interruption's "-" takes precedence.
        const QString marker = s.pointMarker().isEmpty() ? splitBefore : s.pointMarker();
        g.setCell(row, store().measuredColumns().SK, marker);
    }
    s.setMaxCycle(std::max(s.maxCycle(), m_point.cycle));
    g.setCurrentRow(row);
    SyncAA();
    s.setLastElement(element, m_point.cycle);
    s.setHighestElement(std::max(s.highestElement(), element));
    s.setModified();
}

// Rows below 1 are the header and are never written.
void RecordingEngine::MWWrite(int xRow, int xAA, int xZY, qint64 xEZ, qint64 xFZ) {
    if (xRow < 1) return;
    StringGrid &g = m_session.StringGrid1;
    const MeasuredColumns &mc = store().measuredColumns();
    EnsureRow(g, xRow);
    // The number cell on its own: inside a batch it would announce the
    // whole number column of a large table as changed.
    g.setCell(xRow, 0, number(xRow));
    GridUpdate update(g);
    g.setCell(xRow, mc.SAA, number(xAA));
    g.setCell(xRow, mc.AA_NR, number(xAA));
    g.setCell(xRow, mc.AA_ZY, number(xZY));
    // ZEIT takes m_point.clock, so MWWrite belongs to the point Stopp just computed.
    g.setCell(xRow, mc.ZEIT, m_point.clock);
    g.setCell(xRow, mc.M_EZ, number(xEZ));
    g.setCell(xRow, mc.M_FZ, number(xFZ));
    m_session.ReadColEHTZeile(g, xRow, DefinitionStore::MeasuredTriple, 1);
}

void RecordingEngine::elementChosen(int xElement, int xHow) {
    // Only how the element was chosen is kept, and it lasts until the next point or the start of
    // playback.
    Q_UNUSED(xElement);
    m_explicit = xHow;
}

void RecordingEngine::recordInterruption(const QString &xItem) {
    StudySession &s = m_session;
    // Interruptions are only recorded in a cyclic study on the first page; empty codes and codes
    // starting with "T" or "t" record nothing.
    if (!s.isCyclic() || s.lowerPage() != 0) return;
    const QString code = CatalogItemPart(xItem, 0);
    if (code.isEmpty() || code.at(0).toUpper() == u'T') return;
    PointRequest point;
    point.interruption = xItem;
    recordPoint(point);
}

// --- Markers ---------------------------------------------------------------------------

QString RecordingEngine::markerTitle() const {
    // Example: direction "v", split "+" and no point marker give "v+".
    return m_session.directionMarker() + m_session.splitMarker() + m_session.pointMarker();
}

bool RecordingEngine::splitDown() const {
    return m_session.splitMarker() == kSplit;
}

void RecordingEngine::SetKr() {
    const QString title = markerTitle();
    // Cell (0,0) is the title of column 0, where the markers are shown.
    m_session.StringGrid1.setCell(0, 0, title);
    emit markersChanged(title, splitDown());
}

void RecordingEngine::agbSplittClick() {
    StudySession &s = m_session;
    if (s.isCyclic()) {
        s.setSplitMarker(splitDown() ? QString() : kSplit);
        SetKr();
        return;
    }
    // Non-cyclic: the next point takes the last point's progressive time as the pending position,
    // so it shares that time; when LastFZ is 0, the current position is used instead.
    s.setSplitMarker(QString());
    SetKr();
    s.setPendingPosition(s.LastFZ());
    recordPoint({});
}

void RecordingEngine::StringGrid1FixedCellClick(int xCol, int xRow) {
    if (xCol != 0 || xRow != 0) return;
    // The repeat guard drops a click that it, timed by its own clock, counts as a repeat.
    if (m_fixedGuard.isRepeat(m_session.StringGrid1.objectName())) return;
    if (!m_session.isCyclic()) return;
    const bool down = m_session.directionMarker() == QLatin1String("v");
    // "v" becomes ">" and any other value becomes "v".
    m_session.setDirectionMarker(down ? QStringLiteral(">") : QStringLiteral("v"));
    SetKr();
}

// --- Deleting ----------------------------------------------------------------------------

QString RecordingEngine::agbPosTitel() {
    StudySession &s = m_session;
    QString caption = s.dataModule().messages().GetMsg(QStringLiteral("PGMV14"));
    const qint64 pending = s.pendingPosition();
    if (pending != 0)
        caption += u'\n' + s.timeUnits().DurationText(TimeUnits::MSec, s.timeUnits().currentUnit(),
                                                      pending);
    emit posCaptionChanged(caption);
    return caption;
}

// Scans upward from row xBefore - 1, clamped to the grid, down to row 1, skipping empty rows, so
// it finds the nearest earlier row whose leading integer in xColumn equals xValue.
bool RecordingEngine::lastPointFor(int xColumn, int xValue, int xBefore, int &xRow) const {
    const StringGrid &g = m_session.StringGrid1;
    for (int r = std::min(xBefore, g.gridRowCount()) - 1; r >= 1; --r) {
        if (IsRowEmpty(g, r)) continue;
        if (StrToIntLead(g.cell(r, xColumn)) == xValue) {
            xRow = r;
            return true;
        }
    }
    return false;
}

void RecordingEngine::agbDelClick() {
    deleteLastPoint(true);
}

void RecordingEngine::deleteLastPoint(bool xButton) {
    StudySession &s = m_session;
    // Only the button clears the pending position; agbPosClick sets it just before calling here.
    if (xButton) s.setPendingPosition(0);
    agbPosTitel();
    StringGrid &g = s.StringGrid1;
    const MeasuredColumns &mc = store().measuredColumns();
    const int last = LastUsedRow(g);
    if (last == 0) return;

    const bool cyclic = s.isCyclic();
    int worker = 1;
    if (cyclic) {
        g.setCurrentRow(last);
        // The element's counter becomes the cycle of its last point that
        // stays: lowering it by one would be wrong after a split part or an
        // interruption, which did not raise it.
        const int element = StrToIntLead(g.cell(last, mc.SAA));
        int row = 0;
        const int cycle =
            lastPointFor(mc.SAA, element, last, row) ? StrToIntLead(g.cell(row, mc.AA_ZY)) : 0;
        s.setCycleCounter(element, cycle);
        // An interruption point also takes the last interval row of StringGrid3 with it.
        if (g.cell(last, mc.SK) == kInterruption) DeleteLastUsedRow(s.StringGrid3);
    } else {
        worker = std::max(1, StrToIntLead(g.cell(last, mc.AA_ZY)));
        // On the first page, the element this point closed is removed as well; the count never
        // drops below 0.
        if (s.lowerPage() == 0) {
            DeleteLastUsedRow(s.StringGridAA);
            s.setElementCount(std::max(0, s.elementCount() - 1));
        }
    }
    DeleteLastUsedRow(g);
    g.setCurrentRow(g.gridRowCount() - 1);
    // Once row 1 has no number left, the table is set up again by MWInit.
    if (g.cell(1, 0).isEmpty()) s.MWInit(g);
    if (cyclic) {
        s.setLastProgressive(0, s.LastFZ());
    } else {
        // The worker's own last point, not the study's: the next point of
        // this worker is measured from it.
        int row = 0;
        // The magnitude is used because a marked point stores a negative time.
        const qint64 time = lastPointFor(mc.AA_ZY, worker, g.gridRowCount(), row)
                                ? timeOf(g.cell(row, mc.M_FZ))
                                : 0;
        s.setLastProgressive(worker, std::abs(time));
    }
    SyncAA();
    s.setModified();
}

void RecordingEngine::agbPosClick() {
    StudySession &s = m_session;
    // A second press only cancels the pending position.
    if (s.pendingPosition() != 0) {
        s.setPendingPosition(0);
        agbPosTitel();
        return;
    }
    const qint64 pending = s.LastFZ();
    s.setPendingPosition(pending);
    // With no recorded time, nothing is deleted and the caption stays plain.
    if (pending > 0) {
        deleteLastPoint(false);
        // Deleting the only point recomputes the table, which drops the
        // pending position; it is the point of this button.
        s.setPendingPosition(pending);
    }
    agbPosTitel();
}

// --- Times of recorded points and intervals -----------------------------------------------

qint64 RecordingEngine::GetM_FZ(int xRow) {
    // FZChange relies on these bounds: row 0 gives 0 as the lower limit, and a row past the end or
    // without a time gives LastFZ.
    if (xRow < 1) return 0;
    StringGrid &g = m_session.StringGrid1;
    if (xRow >= g.gridRowCount()) return m_session.LastFZ();
    const qint64 v = std::abs(timeOf(g.cell(xRow, store().measuredColumns().M_FZ)));
    return v == 0 ? m_session.LastFZ() : v;
}

bool RecordingEngine::FZChange(qint64 xFZ) {
    StudySession &s = m_session;
    StringGrid &g = s.StringGrid1;
    const int r = g.currentRow();
    if (r < 1 || r >= g.gridRowCount()) return false;
    const qint64 before = GetM_FZ(r - 1);
    const qint64 after = GetM_FZ(r + 1);
    TimeUnits &units = s.timeUnits();
    const int unit = units.currentUnit();
    // Both limits are strict: with neighbours 10000 and 20000, 15000 is accepted while 10000 and
    // 20000 are refused with the message.
    if (!(before < xFZ && xFZ < after)) {
        const Messages &msg = s.dataModule().messages();
        const auto text = [&](qint64 v) { return units.DurationText(TimeUnits::MSec, unit, v); };
        s.dialogs().message(text(xFZ) + u'\r' + msg.GetMsg(QStringLiteral("PGMV22")) + u' ' +
                            text(before) + QStringLiteral(" - ") + text(after) + u' ' +
                            msg.GetMsg(QStringLiteral("PGMV23")) + QStringLiteral("\r\r") +
                            msg.GetMsg(QStringLiteral("PGMV24")));
        return false;
    }
    s.SanduhrAn();
    const MeasuredColumns &mc = store().measuredColumns();
    const int element = std::max(1, s.StringGridAA.currentRow());
    {
        GridUpdate update(g);
        g.setCell(r, mc.SAA, number(element));
        g.setCell(r, mc.AA_NR, number(element));
        // A row without a time, such as one inserted by Messwerteinfgen1Click, also gets a cycle:
        // the element's next cycle in a cyclic study, whose counter is not stored, or the current
        // point cycle otherwise.
        if (timeOf(g.cell(r, mc.M_FZ)) == 0) {
            const int zy = s.isCyclic() ? s.cycleCounter(element) + 1 : s.pointCycle();
            g.setCell(r, mc.AA_ZY, number(zy));
        }
        g.setCell(r, mc.M_FZ, number(xFZ));
        g.setCell(r, mc.ZEIT, units.ClockText(xFZ + s.studyOrigin()));
    }
    // MWInit runs once the batch has closed, and the row after r is read again along with r
    // itself.
    s.MWInit(g);
    s.ReadColEHTZeile(g, r, DefinitionStore::MeasuredTriple, 1);
    s.ReadColEHTZeile(g, r + 1, DefinitionStore::MeasuredTriple, 1);
    // m_point keeps the moved time as the newest point's time.
    m_point.fz = xFZ;
    s.setModified();
    g.setCurrentRow(r);
    s.SanduhrAus();
    return true;
}

int RecordingEngine::GridSearchPos(const StringGrid &gGrid, const QString &xFelder, qint64 xFZ,
                                   int &ok) const {
    ok = -1;
    // ok stays -1 for time 0 or an unknown column; only the first name in xFelder is looked up.
    if (xFZ == 0) return -1;
    const QString field = xFelder.section(u',', 0, 0).trimmed();
    const int col = store().gridColumn(gGrid.objectName(), field);
    if (col < 0) return -1;
    ok = 0;
    const int last = LastUsedRow(gGrid);
    int lastPositive = 0;
    for (int r = last; r >= 1 && lastPositive == 0; --r)
        if (timeOf(gGrid.cell(r, col)) > 0) lastPositive = r;
    // No row with a positive time: the new row goes first.
    if (lastPositive == 0) return 1;
    if (xFZ > timeOf(gGrid.cell(lastPositive, col))) {
        // Later than every positive time: it goes after the last used row, and ok is 1 only when
        // empty rows remain below it.
        if (gGrid.gridRowCount() - 1 > last) ok = 1;
        return last + 1;
    }
    ok = 3;
    // Otherwise it goes after the lowest row whose time is below xFZ; times 1000, 5000 and 9000
    // with xFZ 6000 give row 3 and ok 3.
    for (int r = last; r >= 1; --r)
        if (timeOf(gGrid.cell(r, col)) < xFZ) return r + 1;
    return 1;
}

bool RecordingEngine::WriteUB(int xAA, int xZY, qint64 xEZ, qint64 xFZ, const QString &xZart) {
    return writeInterval(xAA, xZY, xEZ, xFZ, xZart, m_point.clock);
}

bool RecordingEngine::writeInterval(int xAA, int xZY, qint64 xEZ, qint64 xFZ, const QString &xZart,
                                    const QString &xClock) {
    StudySession &s = m_session;
    StringGrid &g = s.StringGrid3;
    const DefinitionStore &st = store();
    const QString grid = g.objectName();
    const auto col = [&st, &grid](const char *xField) {
        return st.gridColumn(grid, QLatin1String(xField));
    };
    const qint64 begin = xFZ - xEZ;
    const int last = LastUsedRow(g);
    int row = last + 1;
    // A cyclic study on the first page only appends; elsewhere the interval is sorted in by its
    // end against the begin column.
    if (!s.isCyclic() || s.lowerPage() != 0) {
        int ok = 0;
        const int pos = GridSearchPos(g, QStringLiteral("M_BEGINN"), xFZ, ok);
        if (pos >= 1) row = pos;
        if (row > 1 && row - 1 <= last) {
            const qint64 before = timeOf(g.cell(row - 1, col("M_ENDE")));
            // Example: the interval above ends at 8000 and the new one begins at 7000, so it is
            // refused and the message shows 8000.
            if (begin < before || !(before < xFZ)) {
                TimeUnits &units = s.timeUnits();
                s.dialogs().message(
                    s.dataModule().messages().GetMsg(QStringLiteral("PGMV10")) +
                    QStringLiteral(": ") +
                    units.DurationText(TimeUnits::MSec, units.currentUnit(), before));
                return false;
            }
        }
        if (row <= last) InsertRow(g, row);
    }
    EnsureRow(g, row);

    const QString code = CatalogItemPart(xZart, 0);
    QString text = CatalogItemPart(xZart, 1);
    // If the item carries no text, the code's text is taken from the time-type list.
    if (text.isEmpty()) text = CatalogCodeText(m_elements.listBoxItems(WorkElements::lbZART), code);
    {
        GridUpdate update(g);
        g.setCell(row, 0, number(row));
        g.setCell(row, col("NR"), number(row));
        g.setCell(row, col("AANR"), number(xAA));
        g.setCell(row, col("ZYNR"), number(xZY));
        g.setCell(row, col("M_BEGINN"), number(begin));
        g.setCell(row, col("M_ENDE"), number(xFZ));
        g.setCell(row, col("M_DAUER"), number(xEZ));
        g.setCell(row, col("BZEIT"), xClock);
        g.setCell(row, col("ZART"), code);
        g.setCell(row, col("BESCHR"), text);
        s.ReadColEHTZeile(g, row, DefinitionStore::IntervalTriple, 1);
    }
    s.setModified();
    return true;
}

// --- Menu of the measured-value grid ---------------------------------------------------------

bool RecordingEngine::Messwerteinfgen1Click() {
    StudySession &s = m_session;
    // Only works on the first page while the player is paused.
    if (s.lowerPage() != 0 || !s.mainWindow().IsPause()) return false;
    s.SanduhrAn();
    StringGrid &g = s.StringGrid1;
    const MeasuredColumns &mc = store().measuredColumns();
    // The current row is clamped into the data rows, 1 to the last grid row.
    const int r = std::clamp(g.currentRow(), 1, g.gridRowCount() - 1);
    const QString saa = g.cell(r, mc.SAA);
    const QString aaNr = g.cell(r, mc.AA_NR);
    const QString zy = g.cell(r, mc.AA_ZY);
    // The new row at r repeats the element and cycle cells of the row that stood there; its times
    // stay empty until FZChange sets them.
    InsertRow(g, r);
    {
        GridUpdate update(g);
        g.setCell(r, mc.SAA, saa);
        g.setCell(r, mc.AA_NR, aaNr);
        g.setCell(r, mc.AA_ZY, zy);
    }
    if (!s.isCyclic()) {
        // Point n closes element n: the elements get a row at the same place.
        StringGrid &aa = s.StringGridAA;
        InsertRow(aa, r);
        // The new element row copies the row above it, with its number cell set to r.
        if (r > 1) {
            QStringList cells = aa.rowCells(r - 1);
            cells[0] = number(r);
            aa.setRowCells(r, cells);
        }
        aa.setCurrentRow(r);
        s.SetAA_AA();
        s.SetAA_MW();
        // The element count is taken again from the rows in use.
        s.setElementCount(LastUsedRow(aa));
    }
    g.setCurrentRow(r);
    s.setModified();
    s.SanduhrAus();
    return true;
}

bool RecordingEngine::Messwertlschen1Click() {
    StudySession &s = m_session;
    if (s.lowerPage() != 0 || !s.mainWindow().IsPause()) return false;
    const QString question = QString::fromUtf8(kDeleteMenuCaption) + QStringLiteral("\n\n") +
                             s.dataModule().messages().GetMsg(QStringLiteral("ASCP11"));
    if (s.dialogs().question(question) != UserDialogs::Answer::Yes) return false;
    StringGrid &g = s.StringGrid1;
    // The same clamp as for inserting; in a non-cyclic study the matching element row goes too.
    const int r = std::clamp(g.currentRow(), 1, g.gridRowCount() - 1);
    DeleteRow(g, r);
    if (!s.isCyclic()) {
        DeleteRow(s.StringGridAA, r);
        s.SetAA_AA();
        s.SetAA_MW();
        s.setElementCount(LastUsedRow(s.StringGridAA));
    }
    s.MWInit(g);
    // The selection stays at r unless the table has become shorter than that.
    const int row = std::min(r, g.gridRowCount() - 1);
    s.ReadColEHTZeile(g, row, DefinitionStore::MeasuredTriple, 1);
    g.setCurrentRow(row);
    s.setModified();
    return true;
}

// --- Options -----------------------------------------------------------------------------------

void RecordingEngine::setOption(const char *xName, bool xOn) {
    m_session.parameters().setValue(QLatin1String(xName),
                                    xOn ? QStringLiteral("1") : QStringLiteral("0"));
}

bool RecordingEngine::option(const char *xName) const {
    // Anything but "1", an unset parameter included, counts as off.
    return m_session.parameters().value(QLatin1String(xName)) == QLatin1String("1");
}

void RecordingEngine::cbZASTClick(bool xOn) {
    setOption(kZaStop, xOn);
}

void RecordingEngine::cbPLZSTClick(bool xOn) {
    setOption(kPlzStop, xOn);
}

void RecordingEngine::cbEnterSTClick(bool xOn) {
    setOption(kEnterStop, xOn);
    emit focusWorkElements();
}

void RecordingEngine::cbAAClick(bool xOn) {
    setOption(kAaLimit, xOn);
}

void RecordingEngine::cbVideoStClick(bool xOn) {
    m_session.setVideoControl(xOn);
    emit videoControlHidden();
}

// --- Following -----------------------------------------------------------------------------------

void RecordingEngine::measuredRowChanged(StringGrid &xGrid) {
    // Ignored while selectQuietly has following switched off, while the session loads, and for any
    // grid but the current one.
    if (!m_following || m_session.isLoading()) return;
    if (&xGrid != &m_session.currentMeasuredGrid()) return;
    SyncAA();
}

void RecordingEngine::SyncAA() {
    StringGrid &g = m_session.currentMeasuredGrid();
    const int row = g.currentRow();
    // The element is read as the leading integer of column 1, falling back to column 0 when that
    // gives 0; only an existing element row is selected, and only when it is not already current.
    int element = StrToIntLead(g.cell(row, 1));
    if (element == 0) element = StrToIntLead(g.cell(row, 0));
    StringGrid &aa = m_session.StringGridAA;
    if (element >= 1 && element < aa.gridRowCount() && aa.currentRow() != element)
        aa.setCurrentRow(element);
}

// --- Time base -------------------------------------------------------------------------------

int RecordingEngine::endTimeColumn(const StringGrid &xGrid) const {
    // Intervals end at their M_ENDE column, which is found by name; every other grid ends at M_FZ.
    if (&xGrid == &m_session.StringGrid3)
        return store().gridColumn(xGrid.objectName(), QStringLiteral("M_ENDE"));
    return store().measuredColumns().M_FZ;
}

qint64 RecordingEngine::rowEndTime(const StringGrid &xGrid, int xRow) const {
    const int col = endTimeColumn(xGrid);
    // An unknown column or a row outside the data rows yields 0.
    if (col < 0 || xRow < 1 || xRow >= xGrid.gridRowCount()) return 0;
    return std::abs(timeOf(xGrid.cell(xRow, col)));
}

void RecordingEngine::selectQuietly(StringGrid &xGrid, int xRow) {
    // The positioning chooses the row itself; the elements follow once.
    const bool following = m_following;
    // The previous value is restored rather than set to true, so a caller that has already turned
    // following off keeps it off.
    m_following = false;
    SelectRow(xGrid, xRow);
    m_following = following;
    SyncAA();
}

void RecordingEngine::SetTimeVar(qint64 xTime, bool xPlayToNext) {
    // Positions below 100 ms are ignored.
    if (xTime < 100) return;
    const qint64 t = xTime - m_session.studyOrigin();
    m_followed = double(t);
    StringGrid &g = m_session.currentMeasuredGrid();
    const int row = std::max(1, g.currentRow());
    const qint64 end = rowEndTime(g, row);
    // Moves at most one row per call: if row 3 ends at 12000 and t is 12500, row 4 becomes
    // current; if row 2 ends at 10000 and t is 9000, row 2 does.
    if (end < t) {
        // Only onto rows that hold something: an empty row at the end of
        // the table is no measuring point to follow.
        if (row < LastUsedRow(g)) g.setCurrentRow(row + 1);
        if (xPlayToNext) m_session.mainWindow().btnPause();
    } else if (t < end && row > 1 && t < rowEndTime(g, row - 1)) {
        g.setCurrentRow(row - 1);
    }
}

void RecordingEngine::SetFramePosRow(double xPos) {
    MainWindowLink &main = m_session.mainWindow();
    // Study time is rounded and shifted by the origin to give the media position.
    qint64 target = std::llround(xPos) + m_session.studyOrigin();
    // Never beyond the end of the video.
    if (main.mediaLength() > 0) target = std::min(target, main.mediaLength());
    main.SetFramePosM(target);
    m_followed = xPos;
    emit rowPositioned(xPos);
}

void RecordingEngine::SetFramePos(double xPos) {
    // The player moves first, then the row, then the main window's track.
    SetFramePosRow(xPos);
    SetRowStart(std::llround(xPos));
    m_session.mainWindow().SetTrackPos();
}

void RecordingEngine::SetRowStart(qint64 xPos) {
    // Does nothing until an element has been recorded.
    if (m_session.highestElement() <= 0) return;
    StringGrid &g = m_session.currentMeasuredGrid();
    const int last = std::max(1, LastUsedRow(g));
    int row = last;
    // Example: with ends 4000, 9000 and 15000 and xPos 9000, row 2 is chosen, since the end only
    // has to be reached; the last row is the fallback.
    for (int r = 1; r < last; ++r) {
        if (rowEndTime(g, r) >= xPos) {
            row = r;
            break;
        }
    }
    selectQuietly(g, row);
}

qint64 RecordingEngine::measuringPointTarget(int ok, double xLengthValue, qint64 xMediaLength) {
    // The intervals have no "previous point": the measured rows are walked.
    StringGrid &current = m_session.currentMeasuredGrid();
    StringGrid &g = &current == &m_session.StringGrid3 ? m_session.StringGrid1 : current;
    const int last = LastUsedRow(g);
    // On an empty table the player goes to the media length, and only a forward step records
    // xLengthValue as the followed time.
    if (last == 0) {
        if (ok > 0) m_followed = xLengthValue;
        return xMediaLength;
    }
    const int target = g.currentRow() + ok;
    double pos = 0;
    int select = 0;
    // A point at or before row 1 is study time 0 with row 1 selected; a point past the last row is
    // the last time with no row selected.
    if (target <= 1) {
        select = 1;
    } else if (target > last) {
        pos = double(&g == &m_session.StringGrid1 ? m_session.LastFZ() : rowEndTime(g, last));
    } else {
        // A row's measuring point starts where the row above ends: from row 4 with ok -1 the
        // target is row 3 at row 2's end time.
        pos = double(rowEndTime(g, target - 1));
        select = target;
    }
    qint64 media = std::llround(pos) + m_session.studyOrigin();
    // Never beyond the end of the video.
    if (xMediaLength > 0) media = std::min(media, xMediaLength);
    m_followed = pos;
    emit rowPositioned(pos);
    if (select > 0) selectQuietly(g, select);
    return media;
}

void RecordingEngine::SetPosMGrid() {
    StringGrid &g = m_session.currentMeasuredGrid();
    const int row = g.currentRow();
    // An interval row starts at its own begin, read as a magnitude.
    if (&g == &m_session.StringGrid3) {
        const int col = store().gridColumn(g.objectName(), QStringLiteral("M_BEGINN"));
        SetFramePos(col < 0 ? 0.0 : double(std::abs(timeOf(g.cell(row, col)))));
        return;
    }
    // Row 1 or none starts at the study's beginning, after SetpnUhr.
    if (row <= 1) {
        m_session.mainWindow().SetpnUhr();
        SetFramePos(0);
        return;
    }
    SetFramePos(double(rowEndTime(g, row - 1)));
}

double RecordingEngine::GetRowFZHM() {
    StringGrid &g = m_session.currentMeasuredGrid();
    const int col = endTimeColumn(g);
    // Already one point counts: a start that found "no point yet" would take
    // the player back to the study's beginning.
    if (col < 0 || LastUsedRow(g) == 0) return 0;
    // The cell is read as it stands, so a marked point comes back negative.
    return double(timeOf(g.cell(g.currentRow(), col)));
}
