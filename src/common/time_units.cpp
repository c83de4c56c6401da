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

// The factors the displayed values have always been computed with. They are
// rounded decimal literals, not exact ratios, and the shown times depend on
// them (36 000 ms are 999.972 TMU), so they must stay as they are. The Frame
// row and column are computed from the frame duration instead.
constexpr double kFactors[7][7] = {
    // mSec     TMU        HM         Sek      IMin          Min           Std
    {1, 0.027777, 0.0016667, 0.001, 0.0000277778, 0.0000166667, 0.000000277778}, // mSec
    {36, 1, 0.06, 0.036, 0.001, 0.0006, 0.00001},                                // TMU
    {600, 16.667, 1, 0.6, 0.0166667, 0.01, 0.000166667},                         // HM
    {1000, 27.78, 1.66667, 1, 0.0277778, 0.0166667, 0.000277778},                // Sek
    {36000, 1000, 60, 36, 1, 0.6, 0.01},                                         // IMin
    {60000, 1666.7, 100, 60, 1.66667, 1, 0.0166667},                             // Min
    {3600000, 100000, 6000, 3600, 100, 60, 1},                                   // Std
};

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

double TimeUnits::factor(int xFrom, int xTo) const {
    if (xFrom < Frame && xTo < Frame) return kFactors[xFrom][xTo];
    return 0; // the Frame entries are computed by Convert
}

double TimeUnits::Convert(int xFrom, int xTo, double xWert) const {
    if (xWert == 0 || std::isnan(xWert) || !validUnit(xFrom) || !validUnit(xTo)) return 0;
    if (xFrom == Frame && xTo == Frame) return xWert;
    if (xFrom == Frame) return double(xWert * (m_frameMs * kFactors[MSec][xTo]));
    if (xTo == Frame) return double(xWert * (kFactors[xFrom][MSec] / m_frameMs));
    return xWert * factor(xFrom, xTo);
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

QString TimeUnits::PositionText(int xUnit, qint64 xPos) const {
    qint64 time = 0;
    if (qSubOverflow(xPos, m_origin, &time)) return QStringLiteral("0");
    if (time < 0) time = 0;
    // Frames of a varying rate are counted, not measured.
    if (xUnit == Frame && !m_frameStarts.isEmpty())
        return UnitValueText(xUnit, double(frameAt(m_origin + time) - frameAt(m_origin)));
    const double value = Convert(MSec, xUnit, double(time));
    if (!std::isfinite(value)) return QStringLiteral("0");
    return UnitValueText(xUnit, value);
}

QString TimeUnits::DurationText(int xFrom, int xTo, qint64 xWert) const {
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

void TimeUnits::setFramesPerSecond(float xFps) {
    // A video that reports no usable rate is taken as 15 frames per second.
    m_fps = (std::isfinite(xFps) && xFps > 0) ? xFps : 15.0f;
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
    if (m_unit == Frame && !m_frameStarts.isEmpty()) {
        // A frame number names that frame, wherever it begins.
        const double typed = StrToFloatAny(xText);
        const qint64 frame = std::isfinite(typed) ? qint64(std::floor(qBound(0.0, typed, 1e12))) : 0;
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
