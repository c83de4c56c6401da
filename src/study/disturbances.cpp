/*
 * Measures a disturbance during recording and turns it into either an interval or a process time
 * in the work-element grid. agbST1Click and agbST2Click take the begin and end from the recording
 * engine's position, stored relative to the study origin; the end step also ensures a usable
 * degree and builds the duration and process-time captions. agbST3Click writes the interval
 * through the engine and agbST4Click writes the process time into StringGridAA, both using the
 * marks set by the earlier steps. The degree lives in the session and the study header, and
 * captionsChanged tells the view to reread the captions.
 */
#include "study/disturbances.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/recording_engine.h"
#include "study/study_session.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The decimals the definition file gives a unit ("Min=Minuten;4").
int unitDecimals(const TimeUnits &xUnits, int xUnit) {
    // QStringList::value yields an empty line for a unit past the list, which has no "=" and so
    // gives 0 decimals.
    const QString line = xUnits.decimalLines().value(xUnit);
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return 0;
    // The text after "=" is split at ";" and field 1 is read as a number.
    return StrToIntLead(GetFeld(line.mid(eq + 1), u';', 1));
}

} // namespace

Disturbances::Disturbances(StudySession &xSession, RecordingEngine &xEngine, QObject *parent)
    : QObject(parent), m_session(xSession), m_engine(xEngine) {}

qint64 Disturbances::processTime(qint64 xDuration, int xDegree) {
    // The product of a duration and a percentage is exact in long double.
    const long double p = std::nearbyint(static_cast<long double>(xDuration) * xDegree / 100.0L);
    constexpr long double lo = static_cast<long double>(std::numeric_limits<qint64>::min());
    constexpr long double hi = static_cast<long double>(std::numeric_limits<qint64>::max());
    // Results outside the qint64 range saturate at its lower or upper end instead of overflowing
    // the cast.
    if (!(p > lo && p < hi))
        return p < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return static_cast<qint64>(p);
}

QString Disturbances::msg(const char *xKey) const {
    return m_session.dataModule().messages().GetMsg(QLatin1String(xKey));
}

QString Disturbances::caption(const char *xKey, const QString &xValue) const {
    return msg(xKey) + u'\n' + xValue;
}

int Disturbances::timeDegree() const {
    return m_session.simulationRating();
}

void Disturbances::setTimeDegree(int xDegree) {
    m_session.setSimulationRating(xDegree);
    // Also written to the study header as DOD_LG, so the degree is kept with the study.
    m_session.setHeaderValue(QStringLiteral("DOD_LG"), QString::number(xDegree));
    emit captionsChanged();
}

QString Disturbances::degreeCaption() const {
    return caption("PGMV09", QString::number(timeDegree()));
}

QString Disturbances::unitCaption() const {
    return caption("PGMV04", m_session.timeUnits().currentUnitName());
}

void Disturbances::agbST1Click() {
    const TimeUnits &units = m_session.timeUnits();
    const qint64 position = m_engine.currentPosition();
    // Kept relative to the study origin, while the caption shows the absolute position.
    m_begin = position - m_session.studyOrigin();
    m_beginCaption = caption("PGMV21", units.PositionText(units.currentUnit(), position));
    emit captionsChanged();
}

void Disturbances::agbST2Click() {
    // Done before the process time is computed, so the caption never uses a degree below
    // kMinDegree.
    if (timeDegree() < kMinDegree) setTimeDegree(kDefaultDegree);
    const TimeUnits &units = m_session.timeUnits();
    const int unit = units.currentUnit();
    const qint64 position = m_engine.currentPosition();
    m_end = position - m_session.studyOrigin();
    m_endCaption = caption("PGMV06", units.PositionText(unit, position));
    m_disturbanceCaption = caption("PGMV07", units.DurationText(TimeUnits::MSec, unit, duration()));
    m_processCaption = caption("PGMV08", units.DurationText(TimeUnits::MSec, unit, processTime()));
    emit captionsChanged();
}

bool Disturbances::agbST3Click() {
    // The time of day of the interval's end, as an interruption has it.
    const QString clock = m_session.timeUnits().ClockText(m_end + m_session.studyOrigin());
    return m_engine.writeInterval(0, 0, duration(), m_end, QString(), clock);
}

bool Disturbances::confirmCell(int xRow, const QString &xField, const QString &xText) {
    StringGrid &aa = m_session.StringGridAA;
    const int col = m_session.store().gridColumn(aa.objectName(), xField);
    if (col < 0) return false;
    const QString current = aa.cell(xRow, col);
    // Returns false without asking when the field is not in the grid or the cell already holds the
    // text.
    if (current == xText) return false;
    if (!current.isEmpty()) {
        const QString question =
            msg("PGMV11") + QStringLiteral("  ") + xText + QStringLiteral(" -> ") + current;
        // The question shows the new text, then the current one; any answer but Yes leaves the
        // cell as it was.
        if (m_session.dialogs().question(question) != UserDialogs::Answer::Yes) return false;
    }
    aa.setCell(xRow, col, xText);
    return true;
}

bool Disturbances::agbST4Click() {
    const TimeUnits &units = m_session.timeUnits();
    const qint64 p = processTime();
    // Minutes and TMU each with the decimals of their own unit: with the
    // display unit's decimals a process time shown in TMU would be cut to
    // whole minutes, and one shown in Sek would carry hundredths of a TMU.
    const auto inUnit = [&units, p](int xUnit) {
        return FloatToStrDez(unitDecimals(units, xUnit),
                             units.Convert(TimeUnits::MSec, xUnit, double(p)));
    };
    const QString minutes = inUnit(TimeUnits::Min);
    const QString tmu = inUnit(TimeUnits::TMU);

    StringGrid &aa = m_session.StringGridAA;
    // Row 0 is the title row, so writing starts at row 1.
    int row = std::max(1, aa.currentRow());
    // When the current row is the grid's last and already has a row number in column 0, a row is
    // added at the end and taken as the target.
    if (row == aa.gridRowCount() - 1 && !aa.cell(row, 0).isEmpty()) {
        InsertRowSelect(aa, aa.gridRowCount());
        row = aa.currentRow();
    }
    const QString table = m_session.workElementTable();
    bool changed = false;
    // Other work-element tables get nothing written, and the method returns false.
    if (table == QLatin1String("ZEMKZT10") || table == QLatin1String("ZEMKZT11")) {
        changed = confirmCell(row, QStringLiteral("A_TG"), minutes);
    } else if (table == QLatin1String("ZEMKSV12")) {
        changed = confirmCell(row, QStringLiteral("TE"), tmu);
        if (changed) {
            const DefinitionStore &store = m_session.store();
            const QString grid = aa.objectName();
            // These three cells follow only once TE was accepted, without a question of their own.
            aa.setCell(row, store.gridColumn(grid, QStringLiteral("TEG")), tmu);
            aa.setCell(row, store.gridColumn(grid, QStringLiteral("TEGM")), minutes);
            aa.setCell(row, store.gridColumn(grid, QStringLiteral("CODE")), QStringLiteral("PT"));
        }
    }
    if (changed) {
        // The element count grows to the written row but never shrinks.
        if (m_session.elementCount() < row) m_session.setElementCount(row);
        m_session.setModified();
    }
    return changed;
}

Disturbances::Layout Disturbances::layoutFor(StudySession &xSession) {
    const Messages &messages = xSession.dataModule().messages();
    Layout l;
    l.cyclic = xSession.isCyclic();
    // Off the recording page only cyclic is filled; the other members keep their defaults.
    if (xSession.lowerPage() != 0) {
        l.recordingPage = false;
        return l;
    }
    StringGrid &g = xSession.StringGrid1;
    if (l.cyclic) {
        g.setCell(0, 2, QStringLiteral("Zy"));
        l.splitCaption = messages.GetMsg(QStringLiteral("PGMV12"));
        l.elementLimit = true;
        l.directDial = true;
        l.enterStop = true;
    } else {
        l.workers = true;
        g.setCell(0, 2, QStringLiteral("MA"));
        l.splitCaption = messages.GetMsg(QStringLiteral("PGMV13"));
        l.nonCyclicOptions = true;
    }
    // Set before column 0 of the title is built, since that cell reads the marker back.
    xSession.setDirectionMarker(QStringLiteral("v"));
    g.setCell(0, 0, xSession.directionMarker() + xSession.splitMarker() + xSession.pointMarker());
    return l;
}

Disturbances::Layout Disturbances::SetPGM() {
    const Layout l = layoutFor(m_session);
    // The engine is only touched when the recording page is shown.
    if (l.recordingPage) m_engine.SetKr();
    return l;
}
