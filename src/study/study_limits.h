// The range of the numbers a study keeps: times in milliseconds (the
// measured points, their single times, the intervals, the study's time
// origin) and the numbers of elements and cycles. Within it, sums and
// differences of times and the number of the next cycle cannot overflow
// anywhere, whatever a file says. A study read from a file is brought into
// the range, and the user is told what was changed.
#pragma once

#include <QStringList>
#include <QtGlobal>

class StudySession;

namespace StudyLimits {

// About 31 years: far beyond any study, far below the 64-bit limit.
inline constexpr qint64 kMaxMs = 1'000'000'000'000;
// Element and cycle numbers: a cycle proposed thousands of cycles later,
// or a colour computed from an element's number, stays within an int.
inline constexpr int kMaxNumber = 1'000'000;

// xValue within [-xLimit, xLimit].
inline qint64 bounded(qint64 xValue, qint64 xLimit) {
    return xValue < -xLimit ? -xLimit : xValue > xLimit ? xLimit : xValue;
}

// Brings the times and numbers of xSession's measured values, intervals and
// header into the range; a line per value changed ("Zeile 3, Fz ms:
// -9223372036854775808 -> -1000000000000"), empty when all were within it.
QStringList bound(StudySession &xSession);
// The message that tells the user about the changes xChanges of bound().
QString boundMessage(const QStringList &xChanges);

} // namespace StudyLimits
