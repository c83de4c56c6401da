// The study clock: when a study is recorded live without a video, the time
// since the clock was started stands in for the player's position. It stamps
// the study's clock start and date from the moment it starts, sets the study
// time origin to 0 and runs the main window's stopwatch display. Both time
// sources can be replaced, so tests decide what "now" is.
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

class StudySession;

class StudyClock {
public:
    // A monotonic time in milliseconds, and the wall clock.
    using Ticks = std::function<qint64()>;
    using Now = std::function<QDateTime()>;

    explicit StudyClock(StudySession &xSession, Ticks xTicks = {}, Now xNow = {});

    // Starts (or restarts) the clock: the clock start and study date become
    // now, the study time origin 0, and the main window's clock timer runs.
    void StartUhr();
    // Stops the clock and the main window's clock timer.
    void EndeUhr();
    bool isRunning() const { return m_running; }

    // Milliseconds since the clock started; 0 while it does not run.
    qint64 position() const;
    // The progressive time of the last measuring point, which the stopwatch
    // subtracts for its single time.
    qint64 lastPoint() const { return m_lastPoint; }
    void setLastPoint(qint64 xTime) { m_lastPoint = xTime; }
    // The stopwatch line for one tick of the display timer; empty while the
    // clock does not run or the clock panels are switched off.
    QString displayText() const;

private:
    StudySession &m_session;
    Ticks m_ticks;
    Now m_now;
    bool m_running = false;
    qint64 m_startTick = 0;
    qint64 m_lastPoint = 0;
};
