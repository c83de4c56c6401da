/*
 * Measures elapsed time for a live study from replaceable tick and wall-clock sources. StartUhr
 * records the start tick, stamps the clock start and zeroes the origin. Each display-timer tick
 * then formats position against the last point.
 */
#include "study/study_clock.h"

#include "common/time_units.h"
#include "common/ui_helpers.h"
#include "study/main_window_link.h"
#include "study/study_session.h"

StudyClock::StudyClock(StudySession &xSession, Ticks xTicks, Now xNow)
    : m_session(xSession),
      m_ticks(xTicks ? std::move(xTicks) : Ticks(RepeatGuard::steadyMilliseconds)),
      m_now(xNow ? std::move(xNow) : Now([] { return QDateTime::currentDateTime(); })) {}

void StudyClock::StartUhr() {
    m_startTick = m_ticks();
    m_session.timeUnits().setClockStart(m_now());
    m_running = true;
    m_session.mainWindow().startClockTimer();
    m_session.setHeaderValue(QStringLiteral("DOD_START"), QStringLiteral("0"));
    m_session.SetStart();
    m_lastPoint = 0;
}

void StudyClock::EndeUhr() {
    m_running = false;
    m_session.mainWindow().stopClockTimer();
}

qint64 StudyClock::position() const {
    // A stopped clock reports 0 rather than the time since its last start.
    return m_running ? m_ticks() - m_startTick : 0;
}

QString StudyClock::displayText() const {
    const TimeUnits &units = m_session.timeUnits();
    if (!m_running || units.noClock()) return QString();
    return units.stopwatchText(position(), m_lastPoint);
}
