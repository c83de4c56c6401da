// File names, listings, times and sizes.
#include "common/file_utils.h"

#include "common/numbers.h"
#include "common/system_format.h"
#include "common/text_file.h"
#include "common/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool hasWildcards(const QString &name) {
    return name.contains(QLatin1Char('?')) || name.contains(QLatin1Char('*'));
}

// The files (not directories) of the pattern's directory whose names match its
// file-name part, in the order the file system gives them.
QFileInfoList matchingFiles(const QString &pattern) {
    const QFileInfo info(pattern);
    QString expression;
    for (QChar c : info.fileName()) {
        if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else if (c == QLatin1Char('*'))
            expression += QLatin1String(".*");
        else
            expression += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(expression),
                                QRegularExpression::CaseInsensitiveOption);
    QFileInfoList result;
    const QFileInfoList entries =
        QDir(info.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (re.match(entry.fileName()).hasMatch()) result += entry;
    }
    return result;
}

// The first file matching a name: the name itself when it is a file, else
// the first match of the pattern (names ignoring case).
QFileInfo firstMatch(const QString &xFile) {
    // An empty name matches nothing and gives an empty QFileInfo.
    if (xFile.isEmpty()) return QFileInfo();
    const QFileInfo exact(xFile);
    // When the exact name is not a file, the case-insensitive pattern search still finds, say,
    // "A.DOD" for "a.dod" on a case-sensitive file system.
    if (!hasWildcards(exact.fileName()) && exact.isFile()) return exact;
    const QFileInfoList matches = matchingFiles(xFile);
    return matches.isEmpty() ? QFileInfo() : matches.constFirst();
}

bool lessIgnoringCase(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

// Takes the text after the last "/" and cuts it at the first dot, so "/x/a.b.c" gives "a". A
// leading dot (dot 0) keeps the whole name, so ".cfg" stays ".cfg".
QString FileNameOnly(const QString &xPath) {
    QString name = xPath.mid(xPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) name.truncate(dot);
    return name;
}

// Cuts at the last dot, so "/x/a.tar.gz" gives "/x/a.tar". A dot that lies before the last "/"
// belongs to a directory, so "d.x/name" is returned whole.
QString FileNameNoExt(const QString &xPath) {
    const qsizetype dot = xPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < xPath.lastIndexOf(QLatin1Char('/'))) return xPath;
    return xPath.left(dot);
}

// xNr -1 asks for the next free number; any other value is used as given and no files are read.
QString NextFileName(const QString &xMuster, int &xNr) {
    const qsizetype run = xMuster.indexOf(QLatin1Char('?'));
    if (run < 0) {
        // A pattern without "?" names one fixed file; xNr becomes 0 only when it asked for a
        // number.
        if (xNr == -1) xNr = 0;
        return xMuster;
    }
    qsizetype runEnd = run;
    while (runEnd < xMuster.size() && xMuster.at(runEnd) == QLatin1Char('?'))
        ++runEnd;
    const int runLength = int(runEnd - run);

    if (xNr == -1) {
        QStringList names;
        for (const QFileInfo &info : matchingFiles(xMuster))
            names += info.fileName();
        if (names.isEmpty()) {
            xNr = 0;
        } else {
            std::sort(names.begin(), names.end(), lessIgnoringCase);
            // The run's place within the file name (the directory part holds no "?").
            const qsizetype nameStart = xMuster.lastIndexOf(QLatin1Char('/')) + 1;
            xNr = StrToIntLead(names.constLast().mid(run - nameStart, runLength)) + 1;
        }
    }
    // The number, formatted to the run's length by IntToStrNull, replaces the run of "?".
    return xMuster.left(run) + IntToStrNull(xNr, runLength) + xMuster.mid(runEnd);
}

// Drops the directory when it equals xDir ignoring case. It also drops the extension when it
// equals xExt, which must include its dot, as in ".dod".
QString DisplayFileName(const QString &xFile, const QString &xDir, const QString &xExt) {
    const QFileInfo info(xFile);
    const QString dir = AddBackslash(info.path());
    QString name =
        dir.compare(AddBackslash(xDir), Qt::CaseInsensitive) == 0 ? info.fileName() : xFile;
    const qsizetype dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : info.fileName().mid(dot);
    // A file whose extension contains ".UN" or ".MC" anywhere, ignoring case, gets an empty name.
    if (ext.contains(QLatin1String(".UN"), Qt::CaseInsensitive) ||
        ext.contains(QLatin1String(".MC"), Qt::CaseInsensitive))
        return QString();
    if (!ext.isEmpty() && ext.compare(xExt, Qt::CaseInsensitive) == 0) name.chop(ext.size());
    return name;
}

// Month, day, four-digit year, then hour, minute and second, each field at a fixed width, with the
// system's separators between them.
QString dateTimeText(const QDateTime &dateTime) {
    const SystemFormat &format = SystemFormat::instance();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const auto two = [](int n) { return IntToStrNull(n, 2); };
    return two(date.month()) + format.dateSeparator() + two(date.day()) + format.dateSeparator() +
           IntToStrNull(date.year(), 4) + QLatin1Char(' ') + two(time.hour()) +
           format.timeSeparator() + two(time.minute()) + format.timeSeparator() +
           two(time.second());
}

// Returns an empty text for an empty name, a missing file or an invalid modification time.
QString FileDateText(const QString &xFile) {
    const QFileInfo info(xFile);
    if (xFile.isEmpty() || !info.exists()) return QString();
    const QDateTime modified = info.lastModified();
    return modified.isValid() ? dateTimeText(modified) : QString();
}

// Reads fixed positions of the text that dateTimeText produces, so it holds only when both
// separators are one character. "MM/DD/YYYY hh:mm:ss" becomes "YYYYMMDDhhmmss".
QString DateTextToStamp(const QString &xText) {
    return xText.mid(6, 4) + xText.mid(0, 2) + xText.mid(3, 2) + xText.mid(11, 2) +
           xText.mid(14, 2) + xText.mid(17, 2);
}

// The high 16 bits hold the day in 5 bits, the month in 4 and the year minus 1980 in 7, so only
// the years 1980 to 2107 fit; other dates give 0. The low 16 bits hold seconds halved, minutes and
// hours. For 13:30:45 the low half is 22 + (30 << 5) + (13 << 11) = 27606, and an odd second comes
// back one lower.
int packFileAge(const QDateTime &dateTime) {
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    if (!date.isValid() || date.year() < 1980 || date.year() > 2107) return 0;
    const quint32 day =
        quint32(date.day()) | quint32(date.month()) << 5 | quint32(date.year() - 1980) << 9;
    const quint32 clock =
        quint32(time.second() / 2) | quint32(time.minute()) << 5 | quint32(time.hour()) << 11;
    return int(day << 16 | clock);
}

// A field out of range makes the result invalid. Age 0, for example, decodes to month 0 and
// therefore to an invalid QDateTime.
QDateTime unpackFileAge(int age) {
    const quint32 packed = quint32(age);
    const quint32 day = packed >> 16;
    const quint32 clock = packed & 0xFFFF;
    const QDate date(int(day >> 9) + 1980, int(day >> 5 & 0x0F), int(day & 0x1F));
    const QTime time(int(clock >> 11), int(clock >> 5 & 0x3F), int(clock & 0x1F) * 2);
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time);
}

// Returns 0 when no file matches, the same value as for a date outside the packable years.
int FileAgeOf(const QString &xFile) {
    const QFileInfo info = firstMatch(xFile);
    return info.exists() ? packFileAge(info.lastModified()) : 0;
}

// Returns -1 when the file cannot be opened for writing, EINVAL for an age that does not unpack,
// otherwise 0 or the errno from futimens. The packed time is taken as local time, converted to
// seconds since the epoch, and set as the modification time.
int SetFileAge(const QString &xFile, int xAge) {
    const int fd = ::open(QFile::encodeName(xFile).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = 0;
    const QDateTime when = unpackFileAge(xAge);
    if (!when.isValid()) {
        result = EINVAL;
    } else {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT; // the access time stays
        times[1].tv_sec = time_t(when.toSecsSinceEpoch());
        times[1].tv_nsec = 0;
        if (::futimens(fd, times) != 0) result = errno;
    }
    ::close(fd);
    return result;
}

// The input is in nanoseconds since the epoch; the division by one million gives milliseconds.
QDateTime FileTimeToDateTime(qint64 xFileTime) {
    // Whole milliseconds, rounded down also before 1970.
    qint64 msecs = xFileTime / 1000000;
    // Integer division truncates toward zero, so a negative remainder steps down one: -1 ns gives
    // -1 ms, not 0.
    if (xFileTime % 1000000 < 0) --msecs;
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

// The list is cleared first and is left in file-system order.
void ListFiles(const QString &xMask, QStringList &xList) {
    xList.clear();
    for (const QFileInfo &info : matchingFiles(xMask))
        xList += info.fileName();
}

// Line ends in all three conventions become LF before splitting. Each line is trimmed, and lines
// starting with "[" are dropped. The rest are sorted ignoring case and adjacent case-insensitive
// duplicates are removed. Because the sort is stable, the kept spelling is the one that comes
// first in the file. A missing file leaves the list empty.
bool SortedUniqueLines(const QString &xFile, QStringList &xList) {
    xList.clear();
    if (!QFileInfo(xFile).isFile()) return false;
    QString text = ReadTextFile(xFile);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it starts no new one.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    for (const QString &line : std::as_const(lines)) {
        const QString trimmed = TrimBlanks(line);
        if (!trimmed.startsWith(QLatin1Char('['))) xList += trimmed;
    }
    std::stable_sort(xList.begin(), xList.end(), lessIgnoringCase);
    const auto sameIgnoringCase = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    xList.erase(std::unique(xList.begin(), xList.end(), sameIgnoringCase), xList.end());
    return false;
}

// Returns 0 both for a missing file and for an empty one.
qint64 FileSizeOf(const QString &xFile) {
    const QFileInfo info = firstMatch(xFile);
    return info.exists() ? info.size() : 0;
}

// AddBackslash is applied to the directory Qt reports as the temporary path.
QString SystemTempPath() {
    return AddBackslash(QDir::tempPath());
}
