// File names, file listings, file times and sizes. Paths use "/"; patterns
// may hold "?" (one character) and "*" (any run) in their file-name part and
// match names ignoring case, as the suite's files come from Windows.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The file name without directory and without everything from its first "."
// on, unless that "." is its first character ("/a/b.c.txt" -> "b").
QString FileNameOnly(const QString &xPath);
// The path without its last extension.
QString FileNameNoExt(const QString &xPath);
// Numbers a pattern holding a run of "?" ("/p/Bild???.jpg"): with xNr -1 on
// entry, xNr becomes one more than the number in the run's place of the last
// matching file in name order (0 when none); the result is the pattern with
// the run replaced by xNr, "0"-padded to the run's length. A pattern without
// "?" is returned as it is.
QString NextFileName(const QString &xMuster, int &xNr);
// The name shown for a file in a list: the bare name when it lies in xDir,
// else the full path; empty for ".UN"/".MC" extensions; without its extension
// when that is xExt (all comparisons ignore case).
QString DisplayFileName(const QString &xFile, const QString &xDir, const QString &xExt);

// A date and time as "MM/DD/YYYY HH:NN:SS" with the program's date separator
// in place of "/" and time separator in place of ":".
QString dateTimeText(const QDateTime &dateTime);
// The file's modification time as dateTimeText; empty when it has none.
QString FileDateText(const QString &xFile);
// Such a text rearranged by position into "YYYYMMDDHHNNSS".
QString DateTextToStamp(const QString &xText);

// Packed file date and time (DOS form: date in the high word, time in two-
// second steps in the low word), local time; 0 outside 1980 to 2107.
int packFileAge(const QDateTime &dateTime);
QDateTime unpackFileAge(int age);
// The packed modification time of the first file matching xFile, 0 when none.
int FileAgeOf(const QString &xFile);
// Sets the modification time of xFile from a packed age: -1 when the file is
// missing or cannot be opened for writing, else 0 or the system error code.
int SetFileAge(const QString &xFile, int xAge);
// A file time of the system (nanoseconds since 1970-01-01 UTC, as stat gives
// it) as a local date and time, milliseconds kept.
QDateTime FileTimeToDateTime(qint64 xFileTime);

// Clears xList and fills it with the names (no directory) of the files that
// match xMask, directories excluded, in the order the file system gives them.
void ListFiles(const QString &xMask, QStringList &xList);
// Clears xList and, when the file exists, adds its lines trimmed, sorted and
// without duplicates (both ignoring case) and without lines beginning with
// "["; always false.
bool SortedUniqueLines(const QString &xFile, QStringList &xList);
// The size in bytes of the first file matching xFile, 0 when none.
qint64 FileSizeOf(const QString &xFile);
// The user's temporary directory, ending in "/".
QString SystemTempPath();
