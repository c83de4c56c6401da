// Reading and writing whole plain text files in the system code page
// (Windows-1252), the form of every small text file of the suite. Both keep
// the text exactly as it stands: no line-break translation, no byte-order
// mark written. A file that a text editor saved as UTF-8 with its byte-order
// mark is read as UTF-8 (the mark would otherwise hide its first line).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The whole file decoded from Windows-1252, every byte one character (UTF-8
// when the file begins with the UTF-8 byte-order mark, the mark dropped).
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

// Decodes bytes as ReadTextFile decodes a file.
QString decodeTextBytes(const QByteArray &xBytes);

// Splits a text handed in as pieces of its bytes into lines, each decoded as
// ReadTextFile decodes a file, with the result of LinesOfText on the decoded
// whole (CR LF, LF or CR ends a line; a final break adds no line). A long
// document is so never held as bytes, as one text and as lines at once.
class TextLineDecoder {
public:
    // More than xMaxBreaks line breaks (a CR LF pair is one) make add() fail.
    explicit TextLineDecoder(qint64 xMaxBreaks) : m_maxBreaks(xMaxBreaks) {}
    // False once the text holds too many line breaks.
    [[nodiscard]] bool add(QByteArrayView xBytes);
    // The lines, after the last piece.
    QStringList finish();

private:
    void addLine(QByteArrayView xLine);

    QStringList m_lines;
    QByteArray m_partial; // the start of a line not ended yet
    qint64 m_breaks = 0;
    qint64 m_maxBreaks;
    bool m_first = true;   // no line made yet (the byte-order mark is looked for in it)
    bool m_utf8 = false;
    bool m_afterCr = false; // the last piece ended with CR (an LF may follow)
};

// Replaces xFile by xBytes atomically: they are written to a new file beside
// it, flushed to the disk, and only a complete copy is renamed over the old
// file. A symbolic link is followed to the file it names. Only a regular file
// (or none) is ever replaced: a directory, device, FIFO or socket at that
// place is an error. The empty text on success, else "file: reason" with the
// system's own reason ("No space left on device", "File too large" ...).
QString replaceFileAtomically(const QString &xFile, const QByteArray &xBytes);
// The same with the content written by xWrite to the descriptor of the new
// file; xWrite returns 0, or the errno of the write that failed.
QString replaceFileAtomically(const QString &xFile, const std::function<int(int)> &xWrite);

// Replaces the file by the text, atomically: the new content is written
// beside the file and renamed over it only when complete, so a failed write
// (no permission, missing directory, full disk) leaves the old file intact.
// An empty text deletes the file and creates none. A symbolic link to a
// directory standing at the file's place is removed (the link only) first.
[[nodiscard]] TextWriteResult WriteTextFile(const QString &xFile, const QString &xText);

// The same for a text given as its lines, each followed by CR LF: a long
// document is encoded line by line and never held as one text besides.
[[nodiscard]] TextWriteResult WriteTextLines(const QString &xFile, const QStringList &xLines);
