// Time units: conversion, texts, current unit, frames and clock.
#include "common/time_units.h"

#include "common/numbers.h"
#include "common/system_format.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"

#include <QFileInfo>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kMaxTime = std::numeric_limits<qint64>::max();
constexpr qint64 kMinTime = std::numeric_limits<qint64>::min();

// The length of one unit in milliseconds (Frame aside, which depends on the
// video). Conversions divide by these exact ratios: rounded factor literals
// (0.0016667 for HM, 0.027777 for TMU) would show an hour as 6000.12 HM and
// 99 997.2 TMU where it is 6000 HM and 100 000 TMU by definition.
constexpr double kUnitMs[7] = {1, 36, 600, 1000, 36000, 60000, 3600000};

bool validUnit(int unit) {
    return unit >= 0 && unit < TimeUnits::kUnitCount;
}

// Rounds half to even into a time value; beyond the range it saturates, so
// an absurd entry cannot wrap round to a time on the other side of zero.
qint64 roundToTime(long double value) {
    if (std::isnan(value)) return 0;
    const long double r = std::nearbyint(value);
    if (r >= 9223372036854775807.0L) return kMaxTime;
    if (r <= -9223372036854775808.0L) return kMinTime;
    return qint64(r);
}

qint64 saturatedAdd(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qAddOverflow(a, b, &r)) return b > 0 ? kMaxTime : kMinTime;
    return r;
}

QString twoDigits(qint64 value) {
    return PadLeftChar(QString::number(value), QLatin1Char('0'), 2);
}

} // namespace

const char *const TimeUnits::kUnitNames = "mSec;TMU;HM;Sek;IMin;Min;Std;Frame";
const char *const TimeUnits::kUnitIndexKey = "VHMEHT_Index";
const char *const TimeUnits::kDecimalsSection = "VEHTDEZ";
const char *const TimeUnits::kNoClockFile = "ZiziVudiz.NoUhr";

TimeUnits::TimeUnits() {
    updateUnitStep();
}

QString TimeUnits::unitName(int xUnit) {
    return validUnit(xUnit) ? GetFeld(QString::fromLatin1(kUnitNames), QLatin1Char(';'), xUnit)
                            : QString();
}

int TimeUnits::unitIndex(const QString &xName) {
    return QString::fromLatin1(kUnitNames).split(QLatin1Char(';')).indexOf(xName);
}

double TimeUnits::Convert(int xFrom, int xTo, double xWert) const {
    if (xWert == 0 || std::isnan(xWert) || !validUnit(xFrom) || !validUnit(xTo)) return 0;
    if (xFrom == xTo) return xWert;
    if (xFrom == Frame) return double(xWert * m_frameMs / kUnitMs[xTo]);
    if (xTo == Frame) return double(xWert * kUnitMs[xFrom] / m_frameMs);
    // One multiplication by a whole number of milliseconds (exact for any
    // time value a study holds) and one correctly rounded division.
    return xWert * kUnitMs[xFrom] / kUnitMs[xTo];
}

QString TimeUnits::UnitValueText(int xUnit, double xWert) const {
    // The small units were once always whole numbers; a second or a
    // hundredth of a minute is far longer than a video frame, so they take
    // decimals too when the definition gives them some.
    if (xUnit >= MSec && xUnit <= Sek && m_decimals == 0) {
        if (!std::isfinite(xWert)) return QStringLiteral("0");
        // + 0.0 turns a rounded -0 into 0, which has no sign.
        return QString::number(std::nearbyint(xWert) + 0.0, 'f', 0);
    }
    return FloatToStrDez(m_decimals, xWert);
}

QString TimeUnits::MsText(int xUnit, qint64 xMs) const {
    // Frames and the general number form are no whole ratio of milliseconds.
    if (!validUnit(xUnit) || xUnit == Frame || m_decimals < 0 || m_decimals > 18)
        return UnitValueText(xUnit, Convert(MSec, xUnit, double(xMs)));
    if (xMs == 0) return QStringLiteral("0");
    // The quotient itself is rounded, in whole numbers: the magnitude times
    // 10^n (at most 2^63 x 10^18) fits in 128 bits.
    __extension__ typedef unsigned __int128 Wide;
    const bool whole = xUnit <= Sek && m_decimals == 0;
    const int n = whole ? 0 : m_decimals;
    const quint64 magnitude = xMs < 0 ? quint64(0) - quint64(xMs) : quint64(xMs);
    Wide scaled = magnitude;
    for (int i = 0; i < n; ++i)
        scaled *= 10;
    const Wide length = Wide(quint64(kUnitMs[xUnit]));
    Wide q = scaled / length;
    const Wide twiceRest = (scaled % length) * 2;
    // Whole numbers of the small units round half to even, decimals half
    // away from zero, as every other number is written.
    if (twiceRest > length || (twiceRest == length && (!whole || (q & 1) != 0))) ++q;

    QString digits;
    do {
        digits.prepend(QChar(u'0' + char16_t(q % 10)));
        q /= 10;
    } while (q != 0);
    const bool zero =
        std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    if (n > 0) {
        if (digits.size() <= n) digits.prepend(QString(n + 1 - digits.size(), QLatin1Char('0')));
        digits.insert(digits.size() - n, QLatin1Char('.'));
    }
    return (xMs < 0 && !zero) ? QLatin1Char('-') + digits : digits;
}

QString TimeUnits::PositionText(int xUnit, qint64 xPos) const {
    qint64 time = 0;
    if (qSubOverflow(xPos, m_origin, &time)) return QStringLiteral("0");
    if (time < 0) time = 0;
    // Frames of a varying rate are counted, not measured.
    if (xUnit == Frame && !m_frameStarts.isEmpty())
        return UnitValueText(xUnit, double(frameAt(m_origin + time) - frameAt(m_origin)));
    if (xUnit == Frame) {
        const double value = Convert(MSec, xUnit, double(time));
        return std::isfinite(value) ? UnitValueText(xUnit, value) : QStringLiteral("0");
    }
    return MsText(xUnit, time);
}

QString TimeUnits::DurationText(int xFrom, int xTo, qint64 xWert) const {
    if (xFrom == MSec) return MsText(xTo, xWert);
    return UnitValueText(xTo, Convert(xFrom, xTo, double(xWert)));
}

void TimeUnits::SetEHT(int i) {
    m_unit = i;
    const QString line =
        (i >= 0 && i < m_decimalLines.size()) ? m_decimalLines.at(i) : QStringLiteral("HM=HM;1");
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        const QString value = ValueOf(m_decimalLines, line.left(eq));
        m_decimals = StrToIntLead(GetFeld(value, QLatin1Char(';'), 1));
    }
    // The step always follows the unit, also when its line gives no decimals:
    // a stale step would move the video by another unit's length.
    updateUnitStep();
    m_shownPos.reset();
}

void TimeUnits::updateUnitStep() {
    m_unitStep = roundToTime(Convert(m_unit, MSec, 1));
}

int TimeUnits::chooseUnit(UserDialogs &xDialogs) {
    const int chosen = xDialogs.chooseFromList(QString::fromLatin1(kUnitNames), m_unit);
    if (!validUnit(chosen)) return -1;
    if (chosen != m_unit) SetEHT(chosen);
    return chosen;
}

void TimeUnits::setFramesPerSecond(double xFps) {
    // A video that reports no usable rate is taken as 15 frames per second.
    // The rate is kept as exact as it comes (30000/1001 in single precision
    // would put frame 240 of such a video, at 8008 ms, into frame 239).
    m_fps = (std::isfinite(xFps) && xFps > 0) ? xFps : 15.0;
    m_frameMs = 1000.0L / m_fps;
    m_frameStep = roundToTime(m_frameMs);
    m_frameStarts.clear();
    updateUnitStep();
    m_shownPos.reset();
}

void TimeUnits::setFrameStarts(const QList<qint64> &xStartsMs) {
    m_frameStarts = xStartsMs;
    m_shownPos.reset();
}

void TimeUnits::setStudyOrigin(qint64 xOrigin) {
    // Every shown position depends on the origin: the display must redraw.
    if (xOrigin != m_origin) m_shownPos.reset();
    m_origin = xOrigin;
}

TimeUnits::PositionEntry TimeUnits::enterPosition(const QString &xText, qint64 xMediaLength) const {
    PositionEntry entry;
    if (xText.isEmpty()) return entry;
    entry.empty = false;
    if (m_unit == Frame) {
        // A frame number names that frame, wherever it begins: at the whole
        // millisecond of its start (a start rounded to the nearest one may
        // lie in the frame before).
        const double typed = StrToFloatAny(xText);
        const qint64 frame =
            std::isfinite(typed) ? qint64(std::floor(qBound(0.0, typed, 1e12))) : 0;
        entry.target = frameStartMs(frameAt(m_origin) + frame);
        entry.time = entry.target - m_origin;
    } else {
        entry.time = roundToTime(Convert(m_unit, MSec, StrToFloatAny(xText)));
        entry.target = saturatedAdd(entry.time, m_origin);
    }
    if (entry.target > xMediaLength) {
        entry.beyondEnd = true;
        entry.lengthText = PositionText(m_unit, xMediaLength);
        entry.target = xMediaLength;
    }
    return entry;
}

bool TimeUnits::takeDisplayPosition(qint64 xPos, QString *xText) {
    if (m_shownPos && *m_shownPos == xPos) return false;
    m_shownPos = xPos;
    if (xText) *xText = PositionText(m_unit, xPos);
    return true;
}

bool TimeUnits::noClockMarkerExists(const QString &xExeDir) {
    return QFileInfo::exists(AddBackslash(xExeDir) + QLatin1String(kNoClockFile));
}

namespace {

int secondsOfDay(const QTime &time) {
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

// Written with the time separator, as the program's own date separator
// also is once a table has been styled, a date reads as a time of day
// ("13:12:26"): a date field holds a date.
QString dateText(const QDate &date) {
    const QChar sep = u'.';
    return twoDigits(date.day()) + sep + twoDigits(date.month()) + sep +
           twoDigits(date.year() % 100);
}

} // namespace

void TimeUnits::setClockFromVideo(const QDateTime &xLastWrite, qint64 xMediaLength, bool xChosen) {
    m_clockChosen = m_clockChosen || xChosen;
    const QDateTime t = xLastWrite.toLocalTime();
    // File dates have a resolution of two seconds.
    const int end = secondsOfDay(t.time()) & ~1;
    m_clockStart = int(end - roundToTime(xMediaLength / 1000.0L));
    m_studyDate = dateText(t.date());
}

void TimeUnits::setClockStart(const QDateTime &xNow) {
    m_clockChosen = true;
    const QDateTime t = xNow.toLocalTime();
    m_clockStart = secondsOfDay(t.time());
    m_studyDate = dateText(t.date());
}

QString TimeUnits::ClockText(qint64 xPos) const {
    qint64 seconds = saturatedAdd(m_clockStart, roundToTime(xPos / 1000.0L));
    // A recording that began before midnight shows the times of that day.
    if (seconds < 0) seconds = (seconds % 86400 + 86400) % 86400;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) +
           QLatin1Char(':') + twoDigits(seconds % 60);
}

QString TimeUnits::stopwatchText(qint64 xPos, qint64 xLastPoint) const {
    qint64 single = 0;
    if (qSubOverflow(xPos, xLastPoint, &single)) single = 0;
    return QStringLiteral("E: ") + PositionText(m_unit, single) + QStringLiteral(" / F: ") +
           PositionText(m_unit, xPos);
}

qint64 TimeUnits::frameAt(qint64 xMs) const {
    if (!m_frameStarts.isEmpty()) {
        const auto after = std::upper_bound(m_frameStarts.cbegin(), m_frameStarts.cend(), xMs);
        if (after == m_frameStarts.cbegin()) return 0;
        const qint64 k = qint64(after - m_frameStarts.cbegin()) - 1;
        if (after != m_frameStarts.cend()) return k;
        // Beyond the last frame: on the grid from there.
        const qint64 past = xMs - m_frameStarts.last();
        return k + qint64(std::floor(double(past) * double(m_fps) / 1000.0 + 1e-6));
    }
    return qint64(std::floor(double(xMs) * double(m_fps) / 1000.0 + 1e-6));
}

qint64 TimeUnits::frameStartMs(qint64 xFrame) const {
    if (!m_frameStarts.isEmpty() && xFrame >= 0) {
        if (xFrame < m_frameStarts.size()) return m_frameStarts.at(xFrame);
        const qint64 past = xFrame - (m_frameStarts.size() - 1);
        return m_frameStarts.last() +
               qint64(std::ceil(double(past) * 1000.0 / double(m_fps) - 1e-6));
    }
    return qint64(std::ceil(double(xFrame) * 1000.0 / double(m_fps) - 1e-6));
}
