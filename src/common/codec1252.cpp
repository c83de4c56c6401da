// Windows-1252 codec: a 256-entry decode table, and its inverse for encoding.
#include "common/codec1252.h"

#include <array>

namespace {

// 0x80-0x9F; the undefined bytes map to the C1 control of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Built at compile time: bytes 0x00-0x7F and 0xA0-0xFF map to the code point of the same number,
// and only 0x80-0x9F come from kHighControls.
constexpr std::array<char16_t, 256> makeDecodeTable() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : char16_t(b);
    return table;
}

constexpr std::array<char16_t, 256> kDecode = makeDecodeTable();

} // namespace

// One character per byte, so the string has the same length as the input and every slot of the
// uninitialized buffer is written.
QString decodeCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        out[i] = kDecode[in[i]];
    return text;
}

// Searches the 32 table entries only for characters outside the identity ranges. A C1 control kept
// in the table, such as U+0081, maps back to its own byte, so decoding and then encoding restores
// the file. A character found nowhere gives -1.
int cp1252ByteFor(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return int(ch);
    for (int i = 0; i < int(kHighControls.size()); ++i) {
        if (kHighControls[i] == ch) return 0x80 + i;
    }
    return -1;
}

// Each UTF-16 unit yields at most one byte, so the buffer is first grown by the text's length and
// then cut back to the bytes actually written. For example, a surrogate pair plus two ASCII
// letters is 4 units but gives 3 bytes. A lone surrogate is treated as a single unit: it is
// written as "?" and recorded as it stands. m_seen persists across calls, so each character is
// recorded once over all pieces.
void Cp1252Encoder::append(QStringView xText, QByteArray &xOut) {
    const qsizetype start = xOut.size();
    xOut.resize(start + xText.size());
    char *out = xOut.data() + start;
    qsizetype written = 0;
    const char16_t *in = xText.utf16();
    const qsizetype n = xText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = in[i];
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            out[written++] = char(unit);
            continue;
        }
        char32_t ch = unit;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            ch = QChar::surrogateToUcs4(unit, in[i + 1]);
            units = 2;
        }
        const int byte = cp1252ByteFor(ch);
        if (byte >= 0) {
            out[written++] = char(byte);
            continue;
        }
        out[written++] = '?';
        if (!m_seen.contains(ch)) {
            m_seen.insert(ch);
            m_replaced << xText.mid(i, units).toString();
        }
        // Skips the low surrogate of a pair that was consumed as one character.
        i += units - 1;
    }
    xOut.truncate(start + written);
}

// A fresh encoder, so replaced holds only the characters of this one text.
Cp1252Encoded encodeCp1252(QStringView text) {
    Cp1252Encoder encoder;
    Cp1252Encoded result;
    encoder.append(text, result.bytes);
    result.replaced = encoder.takeReplaced();
    return result;
}
