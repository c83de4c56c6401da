// The container of study documents and of the definition file: the text is
// stored either plainly or as the single entry "zip.tmp" of a ZIP archive
// encrypted with WinZip AES. Reading yields the text in both cases; the
// system itself only ever writes the plain form.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class UserDialogs;

// Where the archive password lives: the global settings file, this section
// and key. The password is always handed in by the caller.
inline constexpr char kDodPasswordSection[] = "ZEMKZT";
inline constexpr char kDodPasswordKey[] = "DOD_PASSWORD";

// The most text a document may hold, in either form: far above the largest
// real study (a million measuring points take about 75 MB), low enough that
// a damaged or hostile file is refused before it can exhaust memory.
inline constexpr qint64 kDodMaxTextSize = qint64(128) * 1024 * 1024;
// The most lines a document may hold (twice the lines of a study of a
// million measuring points). Every line, however short, becomes a row of
// strings when it is loaded, so a text of nothing but short lines would take
// many times its size in memory.
inline constexpr qint64 kDodMaxLines = kDodMaxTextSize / 64;

// 3 when the file begins with the local header of the encrypted form
// (50 4B 03 04 14 00 01 00 63 00), else 0 (also for a missing file or one
// shorter than 10 bytes).
int DodFileType(const QString &xFile);

// The outcome of reading a document. error is the complete message for the
// user ("Exception: " + the archive library's message for a bad archive, or
// the reason a plain file could not be read); text is then empty. A missing
// file gives the empty text and no error. Any ZIP archive (whatever its
// version and flags) is read as one: an archive without the entry "zip.tmp",
// and a text beyond the limits above, are errors.
struct DodReadResult {
    QString text;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads the document in either form; the archive entry is read into memory
// and never touches the disk. For the command-line program and for callers
// that report errors themselves.
[[nodiscard]] DodReadResult readDodChecked(const QString &xFile, const QString &xPassword,
                                           qint64 xMaxTextSize = kDodMaxTextSize);

// The same, split into lines as LinesOfText splits the text, without ever
// holding the whole text besides its lines (the form a study is loaded in).
struct DodLinesResult {
    QStringList lines;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
[[nodiscard]] DodLinesResult readDodLines(const QString &xFile, const QString &xPassword,
                                          qint64 xMaxTextSize = kDodMaxTextSize);

// The text of the document, the empty text on any failure; the error message
// goes to xDialogs->error() when xDialogs is given.
QString ReadDod(const QString &xFile, const QString &xPassword, UserDialogs *xDialogs = nullptr);
