// The container of study documents and of the definition file: the text is
// stored either plainly or as the single entry "zip.tmp" of a ZIP archive
// encrypted with WinZip AES. Reading yields the text in both cases; the
// system itself only ever writes the plain form.
#pragma once

#include <QString>
#include <QtGlobal>

class UserDialogs;

// Where the archive password lives: the global settings file, this section
// and key. The password is always handed in by the caller.
inline constexpr char kDodPasswordSection[] = "ZEMKZT";
inline constexpr char kDodPasswordKey[] = "DOD_PASSWORD";

// The most the archive entry may expand to. Real documents are a few hundred
// kilobytes; an entry that claims or produces more is damaged or hostile and
// is refused before it can exhaust memory.
inline constexpr qint64 kDodMaxEntrySize = qint64(256) * 1024 * 1024;

// 3 when the file begins with the local header of the encrypted form
// (50 4B 03 04 14 00 01 00 63 00), else 0 (also for a missing file or one
// shorter than 10 bytes).
int DodFileType(const QString &xFile);

// The outcome of reading a document. error is the complete message for the
// user ("Exception: " + the archive library's message for a bad archive, or
// the reason a plain file could not be read); text is then empty. A missing
// file and an archive without the entry "zip.tmp" give the empty text and no
// error.
struct DodReadResult {
    QString text;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads the document in either form; the archive entry is read into memory
// and never touches the disk. For the command-line program and for callers
// that report errors themselves.
[[nodiscard]] DodReadResult readDodChecked(const QString &xFile, const QString &xPassword,
                                           qint64 xMaxEntrySize = kDodMaxEntrySize);

// The text of the document, the empty text on any failure; the error message
// goes to xDialogs->error() when xDialogs is given.
QString ReadDod(const QString &xFile, const QString &xPassword, UserDialogs *xDialogs = nullptr);
