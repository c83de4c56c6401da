// Reading and writing whole plain text files in the system code page
// (Windows-1252), the form of every small text file of the suite. Both keep
// the text exactly as it stands: no line-break translation, no byte-order mark.
#pragma once

#include <QString>
#include <QStringList>

// The whole file decoded from Windows-1252, every byte one character.
// A missing file gives the empty text and is no error. A file that exists
// but cannot be opened or read gives the empty text and sets *xError to the
// reason; pass xError wherever an unreadable file must not pass for an empty
// one (above all before writing the text back). *xError is cleared on success.
QString ReadTextFile(const QString &xFile, QString *xError = nullptr);

// The outcome of WriteTextFile. replaced lists the distinct characters the
// code page cannot hold; they were written as "?" and the caller should tell
// the user. On failure the old file is left as it was.
struct TextWriteResult {
    bool ok = false;
    QString error;
    QStringList replaced;
};

// Replaces the file by the text, atomically: the new content is written
// beside the file and renamed over it only when complete, so a failed write
// (no permission, missing directory, full disk) leaves the old file intact.
// An empty text deletes the file and creates none. A symbolic link to a
// directory standing at the file's place is removed (the link only) first.
[[nodiscard]] TextWriteResult WriteTextFile(const QString &xFile, const QString &xText);
