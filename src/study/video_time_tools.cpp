/*
 * Reads and sets the file-system times of videos and carries a source video's last-write time over
 * to the copies a conversion made. writeConversionTimeFile records the conversion start in a file
 * inside the directory. carryTimesOver later reads that start back and lists the directory's
 * videos through videoExtensions and isVideoFile. It pairs each video written after the start with
 * a sibling of the same FileNameOnly stem written before it, then sets the copy's time with
 * setLastWriteTime. convertedVideoName and conversionArguments build the ffmpeg call whose output
 * gets paired this way, conversionProgressMs reads its progress lines, and videoEditorProgram
 * picks an editor executable.
 */
#include "study/video_time_tools.h"

#include "common/file_utils.h"
#include "common/sections.h"
#include "common/text_file.h"
#include "common/text_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

// Callers append this name directly to a directory, so that directory text must already end in
// "/".
const char *const kConversionTimeFile = "_Konvert_Time.txt";

namespace {

// A time Qt cannot supply, such as a birth time the file system does not keep, becomes an absent
// value. A valid time is turned into local time so that all three fields are in one zone.
std::optional<QDateTime> validTime(const QDateTime &xTime) {
    if (!xTime.isValid()) return std::nullopt;
    return xTime.toLocalTime();
}

// The stored form of the time of a file: the start key compares with it.
QString stampOf(const QString &xFile) {
    return DateTextToStamp(FileDateText(xFile));
}

} // namespace

VideoFileTimes readVideoFileTimes(const QString &xFile) {
    VideoFileTimes t;
    const QFileInfo info(xFile);
    // A missing file yields a result with all three times absent.
    if (!info.exists()) return t;
    t.created = validTime(info.fileTime(QFileDevice::FileBirthTime));
    t.accessed = validTime(info.fileTime(QFileDevice::FileAccessTime));
    t.modified = validTime(info.fileTime(QFileDevice::FileModificationTime));
    return t;
}

QString setLastWriteTime(const QString &xFile, const QDateTime &xTime) {
    // Only millisecond precision reaches the file, because the QDateTime is read as milliseconds
    // since the epoch.
    const qint64 ms = xTime.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT in the first entry leaves the access time untouched, and its tv_sec is then
    // ignored.
    times[0].tv_nsec = UTIME_OMIT;
    // This is floor division, so the nanosecond part stays within 0..999999999 even before 1970.
    // For example, ms = -1500 gives tv_sec = (-2499)/1000 = -2 and tv_nsec = (-1500 + 2000) *
    // 1000000 = 500000000, while ms = 1500 gives 1 and 500000000.
    times[1].tv_sec = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    times[1].tv_nsec = long((ms - qint64(times[1].tv_sec) * 1000) * 1000000);
    // Flags 0 means a symbolic link is followed to its target. On failure the text names the file
    // and gives the errno message.
    if (utimensat(AT_FDCWD, QFile::encodeName(xFile).constData(), times, 0) != 0)
        return xFile + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

QDateTime stampOfDay(const QDate &xDay, int xHours, int xMinutes, int xSeconds) {
    // The seconds are added to local midnight instead of building a QTime, so values past the end
    // of the day roll over. For example, 25 h 0 min 0 s on a day gives 01:00 of the next day.
    return QDateTime(xDay, QTime(0, 0)).addSecs(xSeconds + xMinutes * 60 + xHours * 3600);
}

QString writeConversionTimeFile(const QString &xDir, const QDateTime &xStart) {
    // Two lines are written: the start in local time, then the fixed pattern line that describes
    // its layout.
    const TextWriteResult w =
        WriteTextLines(xDir + QLatin1String(kConversionTimeFile),
                       {dateTimeText(xStart.toLocalTime()), QStringLiteral("MM/TT/JJJJ HH:MM:SS")});
    // Empty text on success, else the writer's error text.
    return w.ok ? QString() : w.error;
}

QStringList videoExtensions(const QStringList &xDefinitionLines) {
    QStringList ext;
    QStringList media;
    GetSection(QStringLiteral("MEDIA_EXT"), false, xDefinitionLines, media);
    // The definition's own MEDIA value goes first, trimmed, lowered and given a leading dot if it
    // lacks one, so "MP4" becomes ".mp4".
    const QString own = ValueOf(media, QStringLiteral("MEDIA")).trimmed().toLower();
    if (!own.isEmpty()) ext << (own.startsWith(u'.') ? own : u'.' + own);
    for (const char *e :
         {".3g2", ".3gp",  ".3gp2", ".3gpp", ".amv",   ".asf",   ".avi",   ".divx", ".dv",
          ".flv", ".m1v",  ".m2v",  ".m2t",  ".m2ts",  ".m4v",   ".mkv",   ".mov",  ".mp2v",
          ".mp4", ".mp4v", ".mpe",  ".mpeg", ".mpeg1", ".mpeg2", ".mpeg4", ".mpg",  ".mpv2",
          ".mts", ".mxf",  ".ogv",  ".ts",   ".vob",   ".vro",   ".webm",  ".wmv"})
        if (!ext.contains(QLatin1String(e))) ext << QLatin1String(e);
    return ext;
}

bool isVideoFile(const QString &xName, const QStringList &xExtensions) {
    // Lowering only the name is enough because every entry of videoExtensions is lower case.
    const QString name = xName.toLower();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name whose last dot is its first character, such as ".mp4", is rejected. The text from the
    // last dot is compared, so "a.cfr.mp4" matches ".mp4".
    return dot > 0 && xExtensions.contains(name.mid(dot));
}

QList<CarriedTime> carryTimesOver(const QString &xDir, const QStringList &xVideoExtensions,
                                  QStringList *xErrors) {
    QList<CarriedTime> carried;
    const QString timeFile = xDir + QLatin1String(kConversionTimeFile);
    // Without the time file there is no start to compare with, so nothing is changed and the list
    // stays empty.
    if (!QFileInfo(timeFile).isFile()) return carried;
    // Only the first line of the time file matters; the pattern line after it is ignored.
    const QString startKey = DateTextToStamp(LinesOfText(ReadTextFile(timeFile)).value(0));

    QStringList videos;
    // Name order makes the copies, and so the returned list, follow file name order.
    for (const QFileInfo &f : QDir(xDir).entryInfoList(QDir::Files, QDir::Name))
        if (isVideoFile(f.fileName(), xVideoExtensions)) videos << f.fileName();

    // Decide every file first: a copy that has been given its source's time
    // must not then pass for a source of another.
    struct Change {
        QString source, converted;
    };
    QList<Change> changes;
    for (const QString &converted : videos) {
        // Only a video stamped strictly after the start counts as a copy. Stamps are compared as
        // strings.
        if (stampOf(xDir + converted) <= startKey) continue;
        const QString stem = FileNameOnly(converted);
        QString source;
        QDateTime oldest;
        for (const QString &sibling : videos) {
            if (sibling == converted || FileNameOnly(sibling) != stem) continue;
            // A sibling must be stamped strictly before the start to be a source. A file stamped
            // exactly at the start is neither source nor copy.
            if (stampOf(xDir + sibling) >= startKey) continue;
            const QDateTime t = QFileInfo(xDir + sibling).lastModified();
            // The sibling with the earliest modification time wins. On a tie the first in name
            // order stays, since only a strictly earlier time replaces it. One source may serve
            // several copies.
            if (source.isEmpty() || t < oldest) source = sibling, oldest = t;
        }
        // A copy without any qualifying source keeps its own time.
        if (!source.isEmpty()) changes.append({source, converted});
    }
    for (const Change &c : changes) {
        const QString error = setLastWriteTime(
            xDir + c.converted,
            QFileInfo(xDir + c.source).fileTime(QFileDevice::FileModificationTime));
        // A failed change goes to xErrors when that is given and leaves the pair out of the
        // result; the remaining pairs still go ahead.
        if (error.isEmpty())
            carried.append({c.source, c.converted});
        else if (xErrors)
            *xErrors << error;
    }
    return carried;
}

QString carriedTimesText(const QList<CarriedTime> &xCarried) {
    QStringList lines;
    for (const CarriedTime &c : xCarried)
        lines << c.source + QStringLiteral(" -> ") + c.converted;
    // The lines are joined without a trailing line break, and an empty list gives empty text.
    return lines.join(u'\n');
}

QString convertedVideoName(const QString &xVideo) {
    const QFileInfo info(xVideo);
    // For a bare file name, path() is ".", so "Band.mp4" gives "./Band.cfr.mp4".
    return info.path() + u'/' + FileNameOnly(xVideo) + QStringLiteral(".cfr.mp4");
}

QStringList conversionArguments(const QString &xVideo, const QString &xOutput,
                                int xKeyframeDistance) {
    // The same number fills both -g and -keyint_min, so keyframes come at one fixed distance.
    const QString g = QString::number(xKeyframeDistance);
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
            QStringLiteral("-i"), xVideo,
            // The first video track and whatever audio there is.
            QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-map"),
            QStringLiteral("0:a?"),
            // Every frame at its place of a constant rate: a frame step is
            // then one frame and a time names one frame.
            QStringLiteral("-fps_mode"), QStringLiteral("cfr"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-crf"), QStringLiteral("18"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            // A keyframe every few frames, none left out at scene cuts, and
            // no reordered frames: a step back decodes a few frames at most.
            QStringLiteral("-g"), g, QStringLiteral("-keyint_min"), g,
            QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-bf"),
            QStringLiteral("0"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-f"),
            QStringLiteral("mp4"), QStringLiteral("-progress"), QStringLiteral("pipe:1"),
            QStringLiteral("-nostats"), xOutput};
}

qint64 conversionProgressMs(const QByteArray &xLine) {
    // Trimming drops the line end and surrounding spaces, so a line ending in "\r\n" still parses.
    const QByteArray line = xLine.trimmed();
    // "out_time_us" where ffmpeg writes it; "out_time_ms" is microseconds too.
    for (const char *key : {"out_time_us=", "out_time_ms="})
        if (line.startsWith(key)) {
            bool ok = false;
            const qint64 us = line.mid(qsizetype(std::strlen(key))).toLongLong(&ok);
            // A value that does not parse, or is negative, gives -1. Otherwise microseconds become
            // milliseconds: "out_time_us=2500000" gives 2500.
            return ok && us >= 0 ? us / 1000 : -1;
        }
    return -1;
}

const QStringList &knownVideoEditors() {
    // The list is built once, and its order is the search order used by videoEditorProgram.
    static const QStringList editors = {
        QStringLiteral("shotcut"),       QStringLiteral("kdenlive"), QStringLiteral("openshot-qt"),
        QStringLiteral("avidemux3_qt5"), QStringLiteral("avidemux"), QStringLiteral("losslesscut"),
        QStringLiteral("flowblade"),     QStringLiteral("pitivi"),   QStringLiteral("vidcutter")};
    return editors;
}

QString videoEditorProgram(const QString &xEditVideoExe) {
    const QString named = xEditVideoExe.trimmed();
    if (!named.isEmpty()) {
        const QFileInfo info(named);
        // A configured path to an executable file is returned as an absolute path. If it is not
        // one, the text is looked up on the PATH as a program name.
        if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
        const QString onPath = QStandardPaths::findExecutable(named);
        if (!onPath.isEmpty()) return onPath;
    }
    // Reached when nothing is configured or the configured program was not found. The first known
    // editor on the PATH wins.
    for (const QString &editor : knownVideoEditors()) {
        const QString found = QStandardPaths::findExecutable(editor);
        if (!found.isEmpty()) return found;
    }
    return QString();
}
