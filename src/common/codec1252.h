// Windows-1252, the code page of every text file the suite reads and writes.
// Exact and table-driven, so that the result never depends on the locale or
// on which codecs the Qt build happens to carry.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The result of encoding: the bytes, plus every distinct character that the
// code page cannot hold and that was therefore written as "?" (in order of
// first appearance, each entry one character, a surrogate pair kept whole).
struct Cp1252Encoded {
    QByteArray bytes;
    QStringList replaced;
};

// Every byte decodes to exactly one character. 0x80-0x9F follow the
// Windows table; the five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the C1 control characters of the same number, so any file
// survives a read and a write unchanged.
QString decodeCp1252(QByteArrayView bytes);

// Each character becomes one byte; a character the code page cannot hold
// (a surrogate pair counts as one character) becomes "?".
Cp1252Encoded encodeCp1252(QStringView text);

// The same for a text encoded piece by piece into a buffer of the caller's
// (a long document is written out in blocks and never held encoded whole);
// replaced() collects the characters written as "?" over all pieces.
class Cp1252Encoder {
public:
    void append(QStringView xText, QByteArray &xOut);
    const QStringList &replaced() const { return m_replaced; }
    QStringList takeReplaced() { return std::move(m_replaced); }

private:
    QSet<char32_t> m_seen;
    QStringList m_replaced;
};

// The byte for one character, or -1 when the code page has none.
int cp1252ByteFor(char32_t ch);
