// The video file's time stamp, from which the wall-clock time of every
// measuring point is derived, and the tools that keep it: reading the file
// times, setting the last-write time exactly, the conversion time file
// "_Konvert_Time.txt" written before a conversion, and carrying the source
// videos' times over to the copies a conversion made.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The times the file system keeps for a file, in local time. A Linux file
// system need not keep a creation time; it is then absent.
struct VideoFileTimes {
    std::optional<QDateTime> created;
    std::optional<QDateTime> accessed;
    std::optional<QDateTime> modified;
};
VideoFileTimes readVideoFileTimes(const QString &xFile);

// Sets the last-write time exactly (to the nanosecond the system keeps);
// the last-access time stays. The empty text on success, else the reason.
QString setLastWriteTime(const QString &xFile, const QDateTime &xTime);
// The time from the calendar's day and the three spin edits, in local time.
QDateTime stampOfDay(const QDate &xDay, int xHours, int xMinutes, int xSeconds);

// "_Konvert_Time.txt".
extern const char *const kConversionTimeFile;
// Writes the conversion time file into xDir (ending in "/"): the start time
// as dateTimeText and the fixed pattern line. The empty text on success.
QString writeConversionTimeFile(const QString &xDir, const QDateTime &xStart);

// The extensions (lower case, with ".") of the files that count as videos:
// the media extension of the definition file's section "MEDIA_EXT" and the
// video formats the open dialog offers.
QStringList videoExtensions(const QStringList &xDefinitionLines);
bool isVideoFile(const QString &xName, const QStringList &xExtensions);

struct CarriedTime {
    QString source;    // file name
    QString converted; // file name
};
// "Konvertierte Videos Zeit setzen" in xDir (ending in "/"): nothing without
// the conversion time file. Every video written after the conversion start
// gets the last-write time of its source: the oldest video beside it with
// the same name up to the first "." that was written before the start. A
// study document or a picture never counts, in either role. The files
// changed, in name order; xErrors receives the files that could not be
// changed.
QList<CarriedTime> carryTimesOver(const QString &xDir, const QStringList &xVideoExtensions,
                                  QStringList *xErrors = nullptr);
// The report: a line "source -> converted" per file.
QString carriedTimesText(const QList<CarriedTime> &xCarried);

// The name of the converted copy beside a video: the same name up to the
// first "." (so that carrying the times over finds its source) followed by
// ".cfr.mp4": "/v/Band.mp4" -> "/v/Band.cfr.mp4".
QString convertedVideoName(const QString &xVideo);
// The arguments of ffmpeg for that copy: H.264 at a constant frame rate with
// a keyframe every xKeyframeDistance frames and no B-frames, so that every
// frame step and every seek lands fast and on the right frame; audio kept;
// progress reported on standard output.
QStringList conversionArguments(const QString &xVideo, const QString &xOutput,
                                int xKeyframeDistance = 5);
// The position in ms a line of ffmpeg's progress output reports; -1 for
// other lines.
qint64 conversionProgressMs(const QByteArray &xLine);

// "Video bearbeiten": the editor to start, "EditVideoEXE" when that file is
// an executable program, else the first of the video editors found on the
// PATH; empty when there is none.
QString videoEditorProgram(const QString &xEditVideoExe);
const QStringList &knownVideoEditors();
