// Writers of the export formats and the choice among them.
#include "common/table_export.h"

#include "common/codec1252.h"
#include "common/string_grid.h"
#include "common/text_file.h"
#include "common/xlsx_book.h"

#include <xlsxwriter.h>

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

const QChar kBreak = StringGrid::kLineBreak;
const QLatin1String kCrLf("\r\n");

int columnsOf(const QList<QStringList> &cells) {
    int cols = 0;
    for (const QStringList &row : cells)
        cols = std::max(cols, int(row.size()));
    return cols;
}

} // namespace

// --- Which cells ------------------------------------------------------------

QList<QStringList> ExportCells(const StringGrid &xTable) {
    const bool fixed = xTable.exportsFixedCells();
    const int firstCol = fixed ? 0 : 1;
    QList<QStringList> cells;
    const QList<int> rows = xTable.shownRows();
    cells.reserve(rows.size() + 1);
    const auto take = [&](int row) {
        QStringList cellsOfRow = xTable.rowCells(row);
        if (firstCol > 0) cellsOfRow.removeFirst();
        cells.append(cellsOfRow);
    };
    if (fixed) take(0);
    for (int row : rows)
        take(row);
    return cells;
}

// --- Plain text and CSV -----------------------------------------------------

QString TableToText(const QList<QStringList> &xCells) {
    // Columns are padded to their longest cell up to a bound: one long text
    // (a description, a note) must not pad every row of the file to its size.
    constexpr qsizetype kMaxColumnWidth = 80;
    const int cols = columnsOf(xCells);
    QList<qsizetype> widths(cols, 0);
    for (const QStringList &row : xCells) {
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::clamp(row.at(c).size(), widths[c], kMaxColumnWidth);
    }
    QString text;
    for (const QStringList &row : xCells) {
        QString line;
        for (int c = 0; c < row.size(); ++c) {
            QString cell = row.at(c);
            cell.replace(kBreak, QLatin1Char(' '));
            if (c > 0) line += QLatin1Char(' ');
            line += cell.leftJustified(widths.at(c), QLatin1Char(' '));
        }
        text += line + kCrLf;
    }
    return text;
}

QString TableToCsv(const QList<QStringList> &xCells) {
    QString text;
    for (const QStringList &row : xCells) {
        for (int c = 0; c < row.size(); ++c) {
            QString cell = row.at(c);
            cell.replace(kBreak, QLatin1Char('\n'));
            if (c > 0) text += QLatin1Char(',');
            const bool quote = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                               cell.contains(QLatin1Char('\n')) ||
                               cell.contains(QLatin1Char('\r')) ||
                               cell.startsWith(QLatin1Char(' ')) || cell.endsWith(QLatin1Char(' '));
            if (quote) {
                cell.replace(QLatin1String("\""), QLatin1String("\"\""));
                text += QLatin1Char('"') + cell + QLatin1Char('"');
            } else {
                text += cell;
            }
        }
        text += kCrLf;
    }
    return text;
}

// --- HTML ---------------------------------------------------------------------

namespace {

// Markup characters as entities, characters beyond Windows-1252 as
// numeric references, so the page keeps every character in a 1252 file.
QString htmlText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (ch == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (ch == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (ch == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (ch == kBreak)
            out += QLatin1String("<br>");
        else if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(ch, text.at(i + 1)));
            ++i;
        } else if (cp1252ByteFor(ch.unicode()) < 0)
            out += QStringLiteral("&#%1;").arg(ch.unicode());
        else
            out += ch;
    }
    return out;
}

} // namespace

QString TableToHtml(const QList<QStringList> &xCells, bool xTitleRow, const QString &xTitle) {
    QString html = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n"
                                  "<meta charset=\"windows-1252\">\r\n<title>") +
                   htmlText(xTitle) +
                   QStringLiteral("</title>\r\n</head>\r\n<body>\r\n"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n");
    for (qsizetype r = 0; r < xCells.size(); ++r) {
        const bool title = xTitleRow && r == 0;
        const QLatin1String open(title ? "<th>" : "<td>");
        const QLatin1String close(title ? "</th>" : "</td>");
        html += QLatin1String("<tr>");
        for (const QString &cell : xCells.at(r))
            html += open + htmlText(cell) + close;
        html += QLatin1String("</tr>\r\n");
    }
    html += QLatin1String("</table>\r\n</body>\r\n</html>\r\n");
    return html;
}

// --- RTF document ------------------------------------------------------------

namespace {

QByteArray rtfText(const QString &text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (ch == kBreak) {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue; // no other control character has a place in a cell
        } else if (u < 0x80) {
            out += char(u);
        } else if (const int byte = cp1252ByteFor(u); byte >= 0) {
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            // One \u per UTF-16 unit, "?" for readers without Unicode.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

QByteArray TableToRtf(const QList<QStringList> &xCells, bool xTitleRow) {
    const int cols = columnsOf(xCells);
    // Column widths in twips from the longest text, within sane bounds.
    constexpr qsizetype kWidestColumn = 4000;
    QList<int> widths(cols, 600);
    for (const QStringList &row : xCells) {
        for (int c = 0; c < row.size(); ++c) {
            // The character count is bounded first: a cell of millions of
            // characters must not overflow the width computation.
            const qsizetype chars = std::min<qsizetype>(row.at(c).size(), kWidestColumn);
            widths[c] = int(std::clamp<qsizetype>(chars * 110 + 200, widths.at(c), kWidestColumn));
        }
    }
    qint64 total = 0;
    for (int w : widths)
        total += w;
    // A4 with 2 cm margins; wide tables turn the page, wider ones shrink.
    const int portrait = 11906 - 2 * 1134;
    const int landscape = 16838 - 2 * 1134;
    const bool turned = total > portrait;
    const int room = turned ? landscape : portrait;
    if (total > room) {
        for (int &w : widths)
            w = std::max(1, int(qint64(w) * room / total));
    }

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n";
    rtf += turned ? "\\landscape\\paperw16838\\paperh11906" : "\\paperw11906\\paperh16838";
    rtf += "\\margl1134\\margr1134\\margt1134\\margb1134\r\n";
    for (qsizetype r = 0; r < xCells.size(); ++r) {
        const bool title = xTitleRow && r == 0;
        rtf += "\\trowd\\trgaph70\\trleft0";
        if (title) rtf += "\\trhdr";
        int right = 0;
        for (int c = 0; c < cols; ++c) {
            right += widths.at(c);
            rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                   "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                   QByteArray::number(right);
        }
        rtf += "\r\n";
        const QStringList &row = xCells.at(r);
        for (int c = 0; c < cols; ++c) {
            rtf += "\\pard\\intbl\\plain\\f0\\fs20";
            rtf += title ? "\\b " : " ";
            if (c < row.size()) rtf += rtfText(row.at(c));
            rtf += "\\cell\r\n";
        }
        rtf += "\\row\r\n";
    }
    rtf += "\\pard\\par\r\n}\r\n";
    return rtf;
}

// --- Excel 97 workbook ---------------------------------------------------------

namespace {

constexpr int kMaxSheetRows = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxRecordBody = 8224;
constexpr int kMaxCellText = 32767;
constexpr quint16 kCellXf = 15;

void putU16(QByteArray &b, quint16 v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}

void putU32(QByteArray &b, quint32 v) {
    putU16(b, quint16(v & 0xFFFF));
    putU16(b, quint16(v >> 16));
}

void setU32(QByteArray &b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void putF64(QByteArray &b, double v) {
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(b, quint32(bits & 0xFFFFFFFF));
    putU32(b, quint32(bits >> 32));
}

void putRecord(QByteArray &stream, quint16 id, const QByteArray &body) {
    putU16(stream, id);
    putU16(stream, quint16(body.size()));
    stream += body;
}

bool fitsLatin1(const QString &text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

void putChars(QByteArray &b, QStringView text, bool wide) {
    for (const QChar ch : text) {
        if (wide)
            putU16(b, ch.unicode());
        else
            b += char(ch.unicode());
    }
}

// A text with an 8-bit length, as sheet and font names are stored.
void putShortString(QByteArray &b, const QString &text) {
    const bool wide = !fitsLatin1(text);
    b += char(text.size());
    b += char(wide ? 1 : 0);
    putChars(b, text, wide);
}

// Texts that read back as the same number become number cells, so that a
// spreadsheet can compute with them; "007", "1.50" or "-0" stay texts. Up
// to 11 characters, which Excel's General format shows unchanged.
bool numberCell(const QString &text, double &value) {
    const qsizetype n = text.size();
    if (n == 0 || n > 11 || text == QLatin1String("-0")) return false;
    const auto digit = [&](qsizetype i) {
        return i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
    };
    qsizetype i = text.at(0) == QLatin1Char('-') ? 1 : 0;
    if (!digit(i)) return false;
    if (text.at(i++) != QLatin1Char('0')) {
        while (digit(i))
            ++i;
    }
    if (i < n) {
        // A fraction: digits after the point, the last one not 0.
        if (text.at(i++) != QLatin1Char('.') || !digit(i)) return false;
        while (digit(i))
            ++i;
        if (i < n || text.at(n - 1) == QLatin1Char('0')) return false;
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// A cell as the sheet stores it: a number or an index into the strings.
struct SheetCell {
    quint16 col = 0;
    bool number = false;
    quint32 string = 0;
    double value = 0;
};

// The shared string table, split into CONTINUE records as the format wants
// (a string's characters may continue in the next record after a fresh
// option byte), with the EXTSST index of every dsst-th string.
void putStringTable(QByteArray &stream, const QStringList &strings, quint32 references) {
    const int dsst = std::max(8, int(strings.size()) / 128 + 1);
    QByteArray extsst;
    putU16(extsst, quint16(dsst));

    QByteArray body;
    putU32(body, references);
    putU32(body, quint32(strings.size()));
    quint16 id = 0x00FC; // SST, then CONTINUE
    qsizetype recordStart = stream.size();
    const auto flush = [&]() {
        putRecord(stream, id, body);
        body.clear();
        id = 0x003C;
        recordStart = stream.size();
    };
    for (qsizetype i = 0; i < strings.size(); ++i) {
        const QString &s = strings.at(i);
        const bool wide = !fitsLatin1(s);
        const int charSize = wide ? 2 : 1;
        // Length and option byte must stay together with a first character.
        if (body.size() + 3 + (s.isEmpty() ? 0 : charSize) > kMaxRecordBody) flush();
        if (i % dsst == 0) {
            putU32(extsst, quint32(recordStart + 4 + body.size()));
            putU16(extsst, quint16(4 + body.size()));
            putU16(extsst, 0);
        }
        putU16(body, quint16(s.size()));
        body += char(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype room = (kMaxRecordBody - body.size()) / charSize;
            if (room == 0) {
                flush();
                body += char(wide ? 1 : 0);
                room = (kMaxRecordBody - 1) / charSize;
            }
            const qsizetype n = std::min(room, s.size() - done);
            putChars(body, QStringView(s).mid(done, n), wide);
            done += n;
        }
    }
    flush();
    putRecord(stream, 0x00FF, extsst);
}

QByteArray xfRecordBody(quint16 options, quint8 usedAttributes) {
    QByteArray b;
    putU16(b, 0);       // font
    putU16(b, 0);       // number format: General
    putU16(b, options); // type, protection, parent
    b += char(0x20);    // aligned bottom
    b += char(0);       // rotation
    b += char(0);       // indent
    b += char(usedAttributes);
    putU32(b, 0); // borders
    putU32(b, 0);
    putU16(b, 0x20C0); // pattern colours: automatic
    return b;
}

QByteArray bofBody(quint16 type) {
    QByteArray b;
    putU16(b, 0x0600); // BIFF8
    putU16(b, type);
    putU16(b, 0x0DBB); // build
    putU16(b, 0x07CC); // year
    putU32(b, 0);
    putU32(b, 0x0006); // lowest version that reads everything: BIFF8
    return b;
}

// The compound file around the workbook stream: FAT (and DIFAT for
// large files), one directory sector, the stream. The stream is kept at
// 4096 bytes or more so that it lives in normal sectors, not the mini stream.
QByteArray compoundFile(QByteArray stream) {
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDifat = 0xFFFFFFFC;
    if (stream.size() < 4096) stream.append(4096 - stream.size(), '\0');
    const quint32 streamSize = quint32(stream.size());
    if (stream.size() % 512) stream.append(512 - stream.size() % 512, '\0');
    const quint32 streamSectors = quint32(stream.size() / 512);

    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = fatSectors + difatSectors + 1 + streamSectors;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirSector = fatSectors + difatSectors;
    const quint32 firstStream = dirSector + 1;

    QList<quint32> fat(fatSectors * 128, kFree);
    for (quint32 s = 0; s < fatSectors; ++s)
        fat[s] = kFat;
    for (quint32 s = 0; s < difatSectors; ++s)
        fat[fatSectors + s] = kDifat;
    fat[dirSector] = kEnd;
    for (quint32 s = 0; s < streamSectors; ++s)
        fat[firstStream + s] = s + 1 < streamSectors ? firstStream + s + 1 : kEnd;

    QByteArray file;
    file.reserve(qsizetype(512) * (1 + firstStream + streamSectors));
    file += QByteArray::fromHex("D0CF11E0A1B11AE1");
    file.append(16, '\0'); // class id
    putU16(file, 0x003E);  // minor version
    putU16(file, 0x0003);  // major version: 512-byte sectors
    putU16(file, 0xFFFE);  // little endian
    putU16(file, 9);       // sector shift
    putU16(file, 6);       // mini sector shift
    file.append(6, '\0');
    putU32(file, 0); // directory sectors (not used in version 3)
    putU32(file, fatSectors);
    putU32(file, dirSector);
    putU32(file, 0);    // transaction signature
    putU32(file, 4096); // mini stream cut-off
    putU32(file, kEnd); // no mini FAT
    putU32(file, 0);
    putU32(file, difatSectors ? fatSectors : kEnd);
    putU32(file, difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        putU32(file, i < fatSectors ? i : kFree);

    for (quint32 v : fat)
        putU32(file, v);
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 fatIndex = 109 + d * 127 + i;
            putU32(file, fatIndex < fatSectors ? fatIndex : kFree);
        }
        putU32(file, d + 1 < difatSectors ? fatSectors + d + 1 : kEnd);
    }

    const auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start,
                           quint32 size) {
        QByteArray e;
        for (const QChar ch : name)
            putU16(e, ch.unicode());
        e.append(64 - e.size(), '\0');
        putU16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e += char(type);
        e += char(type ? 1 : 0); // black
        putU32(e, kFree);        // left sibling: none
        putU32(e, kFree);        // right sibling: none
        putU32(e, child);
        e.append(16 + 4 + 8 + 8, '\0'); // class id, state, times
        putU32(e, start);
        putU32(e, size);
        putU32(e, 0);
        file += e;
    };
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, kFree, firstStream, streamSize);
    entry(QString(), 0, kFree, 0, 0);
    entry(QString(), 0, kFree, 0, 0);

    file += stream;
    return file;
}

} // namespace

QByteArray TableToXls(const QList<QStringList> &xCells) {
    const int cols = columnsOf(xCells);
    if (cols > kMaxColumns) return QByteArray();
    const int rows = int(xCells.size());
    const int sheets = std::max(1, (rows + kMaxSheetRows - 1) / kMaxSheetRows);

    // Every non-empty cell as a number or a shared string, row by row.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    std::vector<SheetCell> sheetCells;
    std::vector<qsizetype> rowStart;
    rowStart.reserve(rows + 1);
    quint32 references = 0;
    for (const QStringList &row : xCells) {
        rowStart.push_back(qsizetype(sheetCells.size()));
        for (int c = 0; c < row.size(); ++c) {
            const QString &cell = row.at(c);
            if (cell.isEmpty()) continue;
            SheetCell sc;
            sc.col = quint16(c);
            sc.number = numberCell(cell, sc.value);
            if (!sc.number) {
                QString text = cell.left(kMaxCellText);
                text.replace(kBreak, QLatin1Char('\n'));
                const auto it = stringIndex.constFind(text);
                if (it != stringIndex.constEnd()) {
                    sc.string = it.value();
                } else {
                    sc.string = quint32(strings.size());
                    stringIndex.insert(text, sc.string);
                    strings.append(text);
                }
                ++references;
            }
            sheetCells.push_back(sc);
        }
    }
    rowStart.push_back(qsizetype(sheetCells.size()));

    QByteArray stream;
    putRecord(stream, 0x0809, bofBody(0x0005));
    {
        QByteArray b;
        putU16(b, 1200); // strings are UTF-16
        putRecord(stream, 0x0042, b);
    }
    {
        QByteArray b;
        putU16(b, 0);
        putU16(b, 0);
        putU16(b, 0x4000);
        putU16(b, 0x2000);
        putU16(b, 0x0038); // scroll bars and sheet tabs visible
        putU16(b, 0);      // active sheet
        putU16(b, 0);      // first visible tab
        putU16(b, 1);      // selected sheets
        putU16(b, 600);    // tab bar width
        putRecord(stream, 0x003D, b);
    }
    // Five fonts (index 4 does not exist in the format, so five fill 0-5).
    for (int i = 0; i < 5; ++i) {
        QByteArray b;
        putU16(b, 200); // 10 points
        putU16(b, 0);
        putU16(b, 0x7FFF); // automatic colour
        putU16(b, 400);    // normal weight
        putU16(b, 0);
        b += char(0);
        b += char(0);
        b += char(0);
        b += char(0);
        putShortString(b, QStringLiteral("Arial"));
        putRecord(stream, 0x0031, b);
    }
    // 15 style XFs (the first is Normal) and the cell XF that every cell uses.
    putRecord(stream, 0x00E0, xfRecordBody(0xFFF5, 0x00));
    for (int i = 1; i < 15; ++i)
        putRecord(stream, 0x00E0, xfRecordBody(0xFFF5, 0xF4));
    putRecord(stream, 0x00E0, xfRecordBody(0x0001, 0x00));
    {
        QByteArray b;
        putU16(b, 0x8000); // built-in style, XF 0
        b += char(0);      // Normal
        b += char(0xFF);
        putRecord(stream, 0x0293, b);
    }
    QList<qsizetype> sheetOffsets;
    for (int s = 0; s < sheets; ++s) {
        QByteArray b;
        putU32(b, 0); // offset of the sheet, set below
        b += char(0); // visible
        b += char(0); // worksheet
        putShortString(b, QStringLiteral("Tabelle%1").arg(s + 1));
        sheetOffsets.append(stream.size() + 4);
        putRecord(stream, 0x0085, b);
    }
    putStringTable(stream, strings, references);
    putRecord(stream, 0x000A, QByteArray());

    // Column widths in 1/256 of a character from the longest text.
    QList<int> chars(cols, 0);
    for (const QStringList &row : xCells) {
        for (int c = 0; c < row.size(); ++c)
            chars[c] = std::max(chars[c], int(row.at(c).size()));
    }

    for (int s = 0; s < sheets; ++s) {
        setU32(stream, sheetOffsets.at(s), quint32(stream.size()));
        const int first = s * kMaxSheetRows;
        const int count = std::min(kMaxSheetRows, rows - first);
        putRecord(stream, 0x0809, bofBody(0x0010));
        {
            QByteArray b;
            putU32(b, 0);
            putU32(b, 0); // no row blocks are indexed
            putU32(b, 0);
            putU32(b, quint32(stream.size() + 4 + 16)); // the DEFCOLWIDTH that follows
            putRecord(stream, 0x020B, b);
        }
        {
            QByteArray b;
            putU16(b, 8);
            putRecord(stream, 0x0055, b);
        }
        for (int c = 0; c < cols; ++c) {
            QByteArray b;
            putU16(b, quint16(c));
            putU16(b, quint16(c));
            putU16(b, quint16(std::clamp(chars.at(c) + 2, 4, 60) * 256));
            putU16(b, kCellXf);
            putU16(b, 0);
            putU16(b, 0);
            putRecord(stream, 0x007D, b);
        }
        {
            QByteArray b;
            putU32(b, 0);
            putU32(b, quint32(std::max(0, count)));
            putU16(b, 0);
            putU16(b, quint16(count > 0 ? cols : 0));
            putU16(b, 0);
            putRecord(stream, 0x0200, b);
        }
        {
            QByteArray b;
            putU16(b, s == 0 ? 0x06B6 : 0x00B6); // the first sheet is selected and shown
            putU16(b, 0);
            putU16(b, 0);
            putU16(b, 64); // grid line colour: automatic
            putU16(b, 0);
            putU16(b, 0);
            putU16(b, 0);
            putU32(b, 0);
            putRecord(stream, 0x023E, b);
        }
        for (int r = 0; r < count; ++r) {
            for (qsizetype i = rowStart[first + r]; i < rowStart[first + r + 1]; ++i) {
                const SheetCell &sc = sheetCells[i];
                putU16(stream, sc.number ? 0x0203 : 0x00FD);
                putU16(stream, sc.number ? 14 : 10);
                putU16(stream, quint16(r));
                putU16(stream, sc.col);
                putU16(stream, kCellXf);
                if (sc.number)
                    putF64(stream, sc.value);
                else
                    putU32(stream, sc.string);
            }
        }
        putRecord(stream, 0x000A, QByteArray());
    }
    return compoundFile(stream);
}

// --- Office Open XML workbook ----------------------------------------------------

QString TableToXlsx(const QList<QStringList> &xCells, bool xTitleRow, const QString &xFile,
                    int xSheetRows) {
    const int sheetRows = std::clamp(xSheetRows, 1, kXlsxSheetRows);
    if (columnsOf(xCells) > int(LXW_COL_MAX))
        return QStringLiteral("%1: a worksheet holds at most %2 columns.")
            .arg(QFileInfo(xFile).absoluteFilePath())
            .arg(LXW_COL_MAX);
    XlsxBook book(xFile);
    XlsxLook title;
    title.bold = true;
    // As the .xls export: a sheet full, the rows go on at the top of the
    // next one ("Name", "Name (2)", ...).
    const QString name = QFileInfo(xFile).completeBaseName();
    lxw_worksheet *sheet = book.addSheet(name);
    for (qsizetype r = 0; r < xCells.size() && sheet; ++r) {
        const int row = int(r % sheetRows);
        if (row == 0 && r > 0 && !(sheet = book.addSheet(name))) break;
        const QStringList &cells = xCells.at(r);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (r == 0 && xTitleRow)
                book.writeText(sheet, row, int(c), cells.at(c), title);
            else
                book.write(sheet, row, int(c), cells.at(c));
        }
        if (!book.error().isEmpty()) break;
    }
    return book.close();
}

// --- The choice by extension ---------------------------------------------------

TableExportResult ExportTable(StringGrid &xTable, const QString &xFile) {
    TableExportResult result;
    const QString ext = QFileInfo(xFile).suffix().toLower();
    QByteArray bytes;
    if (ext == QLatin1String("csv")) {
        xTable.setExportsFixedCells(false);
        const Cp1252Encoded encoded = encodeCp1252(TableToCsv(ExportCells(xTable)));
        bytes = encoded.bytes;
        result.replaced = encoded.replaced;
    } else if (ext == QLatin1String("txt")) {
        const Cp1252Encoded encoded = encodeCp1252(TableToText(ExportCells(xTable)));
        bytes = encoded.bytes;
        result.replaced = encoded.replaced;
    } else if (ext == QLatin1String("html")) {
        bytes = encodeCp1252(TableToHtml(ExportCells(xTable), xTable.exportsFixedCells(),
                                         QFileInfo(xFile).completeBaseName()))
                    .bytes;
    } else if (ext == QLatin1String("doc")) {
        bytes = TableToRtf(ExportCells(xTable), xTable.exportsFixedCells());
    } else if (ext == QLatin1String("xlsx")) {
        result.error = TableToXlsx(ExportCells(xTable), xTable.exportsFixedCells(), xFile);
        result.ok = result.error.isEmpty();
        result.written = result.ok;
        return result;
    } else if (ext == QLatin1String("xls")) {
        bytes = TableToXls(ExportCells(xTable));
        if (bytes.isEmpty()) {
            result.error = QStringLiteral("A spreadsheet holds at most 256 columns.");
            return result;
        }
    } else {
        result.ok = true;
        return result;
    }
    result.error = replaceFileAtomically(xFile, bytes);
    result.ok = result.error.isEmpty();
    result.written = result.ok;
    return result;
}
