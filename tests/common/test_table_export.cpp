// Table exports read back: CSV, text and HTML parsed here, the Excel
// workbook taken apart record by record (compound file, string table,
// cells), the RTF document read cell by cell, and both converted by
// LibreOffice where it is installed.
#include "common/codec1252.h"
#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/table_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

using Cells = QList<QStringList>;

// The grid's break character; the readers turn each format's breaks back into it, and withBreaks
// turns it into a format's form.
const QChar kBreak = StringGrid::kLineBreak;

// Numbers, quotes, commas, markup, RTF specials, a line break, a character
// beyond Windows-1252 and blanks at the edges.
Cells fixtureRows() {
    // Row 0 holds titles and column 0 the numbers; every row has four cells.
    return {
        {"Nr.", "Name", "Wert", "Notiz"},
        {"1", "Bohren", "1.5", "a, \"b\""},
        {"2", QString::fromUtf8("Fräsen € ü"), "12", QString("zwei") + kBreak + "Zeilen"},
        {"3", QString::fromUtf8("Ω Omega"), "-0.25", ""},
        {"4", "<&> \\{}", "007", " padded "},
    };
}

void loadFixture(StringGrid &grid) {
    grid.setContents(4, fixtureRows());
}

QByteArray readBytes(const QString &file) {
    QFile f(file);
    // A file that cannot be opened reads as empty, so a failed export shows up as a compare
    // against empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Maps the grid's break to what a format writes: '\n' for CSV and the workbook, a blank for plain
// text.
Cells withBreaks(Cells cells, QChar replacement) {
    for (QStringList &row : cells) {
        for (QString &cell : row)
            cell.replace(kBreak, replacement);
    }
    return cells;
}

// --- Readers of the text formats ----------------------------------------------

Cells parseCsv(const QString &text) {
    // A quote anywhere switches to quoted mode, where commas and line breaks are kept and a
    // doubled quote gives one quote; outside quotes a comma ends a cell and a line break a row.
    Cells rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                cell += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            row << cell;
            cell.clear();
        } else if (ch == '\r' || ch == '\n') {
            // \r\n is one row end, not a row followed by an empty one.
            if (ch == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else {
            cell += ch;
        }
    }
    // Text after the last line break is not returned, so every row has to end with a break.
    return rows;
}

Cells parseHtml(const QString &html, bool *titleCells) {
    // Non-greedy matches with DotMatchesEverythingOption stop each row and cell at its own closing
    // tag, across line breaks; \1 lets a th close only at </th>.
    static const QRegularExpression rowRe(QStringLiteral("<tr>(.*?)</tr>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellRe(QStringLiteral("<(t[hd])>(.*?)</\\1>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression refRe(QStringLiteral("&#(\\d+);"));
    Cells rows;
    *titleCells = false;
    auto rowIt = rowRe.globalMatch(html);
    while (rowIt.hasNext()) {
        const QString inner = rowIt.next().captured(1);
        QStringList row;
        auto cellIt = cellRe.globalMatch(inner);
        while (cellIt.hasNext()) {
            const auto m = cellIt.next();
            if (m.captured(1) == "th") *titleCells = true;
            QString text = m.captured(2);
            // <br> becomes the grid's break, then numeric references &#n; become their characters.
            text.replace("<br>", QString(kBreak));
            QString decoded;
            qsizetype last = 0;
            auto refIt = refRe.globalMatch(text);
            while (refIt.hasNext()) {
                const auto r = refIt.next();
                decoded += text.mid(last, r.capturedStart() - last);
                const char32_t code = r.captured(1).toUInt();
                decoded += QString::fromUcs4(&code, 1);
                last = r.capturedEnd();
            }
            decoded += text.mid(last);
            decoded.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
            // &amp; is decoded last, so a written "&amp;lt;" gives "&lt;" and not "<".
            decoded.replace("&amp;", "&");
            row << decoded;
        }
        rows << row;
    }
    return rows;
}

// The cells of an RTF table: text between \intbl and \cell, rows ended by
// \row; \line is the cell's line break.
Cells parseRtf(const QByteArray &rtf, QString *why) {
    Cells rows;
    QStringList row;
    QString cell;
    // Counts open braces so that imbalance can be reported at the end.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char ch = rtf.at(i);
        if (ch == '{') {
            // The font table group is skipped with its nested groups, keeping font names out of
            // cells; the loop leaves i past the closing brace, and --i undoes the step the for
            // loop adds.
            if (rtf.mid(i, 9) == "{\\fonttbl") { // a destination: skip it whole
                int inner = 0;
                do {
                    if (rtf.at(i) == '{') ++inner;
                    if (rtf.at(i) == '}') --inner;
                    ++i;
                } while (inner > 0 && i < rtf.size());
                --i;
                continue;
            }
            ++depth;
        } else if (ch == '}') {
            --depth;
        } else if (ch == '\r' || ch == '\n') {
            continue;
        } else if (ch == '\\') {
            const char next = i + 1 < rtf.size() ? rtf.at(i + 1) : 0;
            // Escaped \, { and } are literal characters.
            if (next == '\\' || next == '{' || next == '}') {
                cell += QLatin1Char(next);
                ++i;
            } else if (next == '\'') {
                // \'hh is one Windows-1252 byte in hex; i += 3 and the loop's step skip all four
                // characters.
                cell += decodeCp1252(QByteArray::fromHex(rtf.mid(i + 2, 2)));
                i += 3;
            } else {
                // A control word is letters, then an optional signed number, then at most one
                // blank that only ends it; i = k - 1 lets the loop's step land on the next
                // character.
                qsizetype j = i + 1;
                while (j < rtf.size() && std::isalpha(uchar(rtf.at(j))))
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                qsizetype k = j;
                if (k < rtf.size() && rtf.at(k) == '-') ++k;
                while (k < rtf.size() && std::isdigit(uchar(rtf.at(k))))
                    ++k;
                const int number = rtf.mid(j, k - j).toInt();
                if (k < rtf.size() && rtf.at(k) == ' ') ++k;
                i = k - 1;
                if (word == "cell") {
                    row << cell;
                    cell.clear();
                } else if (word == "row") {
                    rows << row;
                    row.clear();
                } else if (word == "line") {
                    cell += kBreak;
                } else if (word == "tab") {
                    cell += QLatin1Char('\t');
                } else if (word == "u") {
                    cell += QChar(ushort(number < 0 ? number + 65536 : number));
                    ++i; // the fallback character
                }
            }
        } else {
            cell += QLatin1Char(ch);
        }
    }
    // Unbalanced braces are reported through why; the cells found are still returned.
    if (depth != 0) *why = QStringLiteral("unbalanced braces");
    return rows;
}

// --- The Excel workbook, taken apart ----------------------------------------------

quint16 u16(const QByteArray &b, qsizetype at) {
    // Little-endian: the first byte is the low one; u32 joins two such halves, low half first.
    return quint16(uchar(b.at(at)) | uchar(b.at(at + 1)) << 8);
}

quint32 u32(const QByteArray &b, qsizetype at) {
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// cells[r][c] holds row r, column c; sheet s's rows start at s × 65536, so a second sheet
// continues the row numbers.
struct Workbook {
    QString error;
    Cells cells;
    QList<QList<bool>> numeric; // per cell: a NUMBER record
    int sheets = 0;
    // Set when FAT sector numbers had to be read from DIFAT sectors beyond the header's own list.
    bool usedDifat = false;
};

// The "Workbook" stream of a compound file, every structure checked.
QByteArray workbookStream(const QByteArray &file, Workbook &book) {
    // Marks the end of a sector chain.
    constexpr quint32 kEnd = 0xFFFFFFFE;
    // Besides the signature, the header must give sector shift 9, 2^9 = 512-byte sectors, and byte
    // order 0xFFFE.
    if (!file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) || u16(file, 0x1E) != 9 ||
        u16(file, 0x1C) != 0xFFFE) {
        book.error = "not a compound file with 512-byte sectors";
        return {};
    }
    // Sector n starts after the 512-byte header, at 512 + n × 512; a sector past the file's end
    // reads short or empty.
    const auto sector = [&](quint32 n) { return file.mid(512 + qsizetype(n) * 512, 512); };
    const quint32 fatCount = u32(file, 0x2C);
    QList<quint32> fatSectors;
    // The header holds up to 109 FAT sector numbers; further ones come from the DIFAT chain, 127
    // per sector, with the next DIFAT sector in its last four bytes.
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors << u32(file, 0x4C + 4 * i);
    QList<quint32> difatSectors;
    for (quint32 d = u32(file, 0x44); d != kEnd && quint32(fatSectors.size()) < fatCount;) {
        difatSectors << d;
        const QByteArray s = sector(d);
        for (int i = 0; i < 127 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(s, 4 * i);
        d = u32(s, 508);
    }
    book.usedDifat = !difatSectors.isEmpty();
    // The header's DIFAT count must match the sectors walked.
    if (quint32(difatSectors.size()) != u32(file, 0x48)) book.error = "DIFAT count";
    QByteArray fat;
    for (quint32 s : fatSectors)
        fat += sector(s);
    // Entry s of the FAT: four bytes each, 128 to a sector.
    const auto next = [&](quint32 s) { return u32(fat, 4 * qsizetype(s)); };
    // FAT and DIFAT sectors must carry the marks the format reserves for them in the FAT itself.
    for (quint32 s : fatSectors)
        if (next(s) != 0xFFFFFFFD) book.error = "FAT sector not marked";
    for (quint32 s : difatSectors)
        if (next(s) != 0xFFFFFFFC) book.error = "DIFAT sector not marked";
    const auto chain = [&](quint32 start) {
        QByteArray data;
        for (quint32 s = start, guard = 0; s != kEnd; s = next(s)) {
            // At most as many steps as the file has sectors, so a cycle ends; a sector number
            // outside the FAT also stops the walk.
            if (++guard > quint32(file.size() / 512) || 4 * qsizetype(s) >= fat.size()) {
                book.error = "broken sector chain";
                return QByteArray();
            }
            data += sector(s);
        }
        return data;
    };
    // The directory chain starts at header offset 0x30; entries are 128 bytes and the first must
    // be the root, type 5.
    const QByteArray dir = chain(u32(file, 0x30));
    if (dir.size() < 128 || dir.at(0x42) != 5) book.error = "no root entry";
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        // The name length at 0x40 is in bytes and counts the closing null: "Workbook" takes 18
        // bytes, 18 / 2 - 1 = 8 characters.
        const QString name = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(dir.constData() + e), u16(dir, e + 0x40) / 2 - 1);
        if (name == "Workbook" && dir.at(e + 0x42) == 2) {
            // The root's child field must point at this entry's index.
            if (u32(dir, 0x4C) != quint32(e / 128)) book.error = "root does not lead to it";
            const quint32 size = u32(dir, e + 0x78);
            // A smaller stream belongs in the mini stream, which this reader does not follow.
            if (size < 4096) book.error = "stream belongs in the mini stream";
            // The chain is a whole number of sectors; left(size) cuts it to the stream's size.
            return chain(u32(dir, e + 0x74)).left(size);
        }
    }
    book.error = "no Workbook stream";
    return {};
}

// The shared strings, reading across CONTINUE records the way the format
// splits them; the EXTSST buckets must point at the starts of strings.
QStringList readStrings(const QByteArray &stream, const QList<qsizetype> &records,
                        const QByteArray &extsst, QString &error) {
    // records holds the offsets of the string table's first record and of its continuation
    // records, in order.
    int rec = 0;
    // Reading starts after the 4-byte record header and 8 bytes of counts, the unique count being
    // the second.
    qsizetype pos = records.at(0) + 4 + 8;
    const auto end = [&]() { return records.at(rec) + 4 + u16(stream, records.at(rec) + 2); };
    const quint32 unique = u32(stream, records.at(0) + 8);
    // Strings per EXTSST bucket; 0 when no EXTSST was found, which turns the bucket check off.
    const int dsst = extsst.isEmpty() ? 0 : u16(extsst, 0);
    QStringList strings;
    for (quint32 n = 0; n < unique; ++n) {
        // A string may start exactly at a record's end and then begins in the next record's body.
        if (pos == end()) pos = records.at(++rec) + 4;
        // Every dsst-th string, its bucket (8 bytes, after a 2-byte header) must hold the string's
        // stream offset and its offset from its record's start, header included.
        if (dsst && n % dsst == 0) {
            const qsizetype bucket = 2 + 8 * (n / dsst);
            if (u32(extsst, bucket) != quint32(pos) ||
                records.at(rec) + u16(extsst, bucket + 4) != pos)
                error = "EXTSST bucket off";
        }
        // The 3-byte header, a character count and a flag byte whose bit 0 means two-byte
        // characters, must not be split across records.
        if (end() - pos < 3) error = "string header split";
        const int length = u16(stream, pos);
        bool wide = stream.at(pos + 2) & 1;
        pos += 3;
        QString s;
        // Each continuation record opens with its own flag byte, so a string can switch between
        // one- and two-byte characters part way.
        while (s.size() < length) {
            if (pos == end()) {
                pos = records.at(++rec) + 4;
                wide = stream.at(pos++) & 1;
            }
            s += wide ? QChar(u16(stream, pos)) : QChar(uchar(stream.at(pos)));
            pos += wide ? 2 : 1;
        }
        strings << s;
    }
    return strings;
}

Workbook readWorkbook(const QByteArray &file) {
    Workbook book;
    const QByteArray stream = workbookStream(file, book);
    if (!book.error.isEmpty()) return book;
    QList<qsizetype> sheetStarts, sstRecords;
    QByteArray extsst;
    qsizetype pos = 0;
    // The stream must open with a BOF record of the globals type.
    if (u16(stream, 0) != 0x0809 || u16(stream, 6) != 0x0005) book.error = "no globals BOF";
    // Records are walked as id, length and body up to 0x000A, which ends the globals.
    while (pos + 4 <= stream.size()) {
        const quint16 id = u16(stream, pos);
        const quint16 len = u16(stream, pos + 2);
        // A body over 8224 bytes is reported, but walking goes on.
        if (len > 8224) book.error = "record too long";
        const QByteArray body = stream.mid(pos + 4, len);
        // The first four bytes of each 0x0085 record give a sheet's offset in the stream.
        if (id == 0x0085) sheetStarts << u32(body, 0);
        // 0x00FC starts the string table; 0x003C records join it only after it and before 0x00FF,
        // whose body is the EXTSST, so continuations of other records stay out.
        if (id == 0x00FC || (id == 0x003C && !sstRecords.isEmpty() && extsst.isEmpty()))
            sstRecords << pos;
        if (id == 0x00FF) extsst = body;
        pos += 4 + len;
        if (id == 0x000A) break;
    }
    if (sstRecords.isEmpty()) {
        book.error = "no string table";
        return book;
    }
    const QStringList strings = readStrings(stream, sstRecords, extsst, book.error);
    book.sheets = int(sheetStarts.size());
    for (int s = 0; s < book.sheets; ++s) {
        pos = sheetStarts.at(s);
        // Each sheet's offset must lead to a BOF of the sheet type; its records are read up to
        // 0x000A.
        if (u16(stream, pos) != 0x0809 || u16(stream, pos + 6) != 0x0010) {
            book.error = "sheet offset does not lead to a sheet";
            return book;
        }
        for (;;) {
            const quint16 id = u16(stream, pos);
            const quint16 len = u16(stream, pos + 2);
            const QByteArray body = stream.mid(pos + 4, len);
            pos += 4 + len;
            if (id == 0x000A) break;
            // Only 0x00FD cells, with a string index at offset 6, and 0x0203 cells, with an 8-byte
            // double at offset 6, are kept.
            if (id != 0x00FD && id != 0x0203) continue;
            // Row 70000 of a table is row 4464 of the second sheet and lands at 65536 + 4464.
            const int row = s * 65536 + u16(body, 0);
            const int col = u16(body, 2);
            // Rows and columns grow as records arrive; cells without a record stay empty and not
            // numeric.
            while (book.cells.size() <= row) {
                book.cells.append(QStringList());
                book.numeric.append(QList<bool>());
            }
            QStringList &cells = book.cells[row];
            QList<bool> &numeric = book.numeric[row];
            if (cells.size() <= col) {
                cells.resize(col + 1);
                numeric.resize(col + 1);
            }
            if (id == 0x00FD) {
                // An index past the table gives an empty string through value().
                cells[col] = strings.value(u32(body, 6));
            } else {
                double value = 0;
                std::memcpy(&value, body.constData() + 6, 8);
                // The number goes back to text through generalFloatText, so it compares with the
                // grid's cell.
                cells[col] = generalFloatText(value);
                numeric[col] = true;
            }
        }
    }
    return book;
}

// --- LibreOffice -------------------------------------------------------------------

QString libreOffice() {
    // The first of soffice and libreoffice found on PATH, or empty.
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return QString();
}

// Converts a file with LibreOffice; the converted text, or empty on failure.
QString convertWithLibreOffice(const QString &program, const QString &file, const QString &filter,
                               const QString &ext) {
    QTemporaryDir out;
    QTemporaryDir profile;
    QProcess p;
    // -env:UserInstallation gives LibreOffice a fresh profile in a temporary directory instead of
    // the user's.
    p.start(program, {"-env:UserInstallation=file://" + profile.path(), "--headless",
                      "--convert-to", filter, "--outdir", out.path(), file});
    // Two minutes at most; a timeout gives an empty string.
    if (!p.waitForFinished(120000)) return QString();
    // The output is named after the input's base name with the new extension, in the out
    // directory.
    const QString result = out.filePath(QFileInfo(file).completeBaseName() + "." + ext);
    // A missing output reads as empty bytes, so a failed conversion returns an empty string.
    return QString::fromUtf8(readBytes(result));
}

} // namespace

class TestTableExport : public QObject {
    Q_OBJECT
private slots:
    void exportCells_data() {
        // fixed says whether row 0 and column 0 are exported; the filter keeps odd rows.
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<Cells>("expected");
        const Cells all = fixtureRows();
        QTest::newRow("everything") << true << false << all;
        Cells inner;
        // Without fixed cells the titles and numbers go: rows 1 to 4 without their first cell.
        for (qsizetype r = 1; r < all.size(); ++r)
            inner << all.at(r).mid(1);
        QTest::newRow("without fixed cells") << false << false << inner;
        // The filter keeps rows 1 and 3; title row 0 is exported regardless.
        QTest::newRow("filtered rows") << true << true << Cells{all[0], all[1], all[3]};
    }
    void exportCells() {
        QFETCH(bool, fixed);
        QFETCH(bool, filtered);
        QFETCH(Cells, expected);
        StringGrid grid;
        loadFixture(grid);
        grid.setExportsFixedCells(fixed);
        if (filtered) grid.setRowFilter([](int r) { return r % 2 == 1; });
        QCOMPARE(ExportCells(grid), expected);
    }

    // CSV leaves out the fixed cells, and so does every later export.
    void csvThenText() {
        QTemporaryDir dir;
        StringGrid grid;
        loadFixture(grid);
        // The upper-case extension is still recognised.
        const QString csv = dir.filePath("Liste.CSV");
        const TableExportResult result = ExportTable(grid, csv);
        QVERIFY2(result.ok && result.written, qPrintable(result.error));
        // Ω is not in Windows-1252: it is reported and written as '?', while € and ü are kept.
        QCOMPARE(result.replaced, QStringList{QString::fromUtf8("Ω")});
        const QByteArray bytes = readBytes(csv);
        QVERIFY(bytes.contains("? Omega\r\n") || bytes.contains("? Omega,"));
        // CSV leaves the fixed cells out; breaks are compared as '\n', which the reader keeps
        // inside quoted fields.
        Cells expected = withBreaks(ExportCells(grid), QLatin1Char('\n'));
        // The third exported row, without its number, starts with the replaced Name cell.
        expected[2][0] = "? Omega";
        QCOMPARE(parseCsv(decodeCp1252(bytes)), expected);
        // Writing CSV switches the grid's fixed-cell export off, so the later text file has no
        // "Nr." title.
        QVERIFY(!grid.exportsFixedCells());

        const QString txt = dir.filePath("Liste.txt");
        QVERIFY(ExportTable(grid, txt).ok);
        QVERIFY(!readBytes(txt).contains("Nr."));
    }

    // Columns start at the same place in every line, one blank apart.
    void textIsAligned() {
        StringGrid grid;
        // Lines end with \r\n, so splitting leaves an empty last piece.
        const QStringList lines = decodeCp1252(exported(grid, "liste.txt")).split("\r\n");
        const Cells cells = withBreaks(ExportCells(grid), QLatin1Char(' '));
        QCOMPARE(lines.size(), cells.size() + 1);
        QCOMPARE(lines.last(), QString());
        // Where column c starts: after the previous column's widest cell and one blank.
        qsizetype offset = 0;
        for (int c = 0; c < 4; ++c) {
            qsizetype width = 0;
            for (int r = 0; r < cells.size(); ++r) {
                QString cell = cells[r][c];
                // Ω is written as '?' in Windows-1252.
                if (cell == QString::fromUtf8("Ω Omega")) cell = "? Omega";
                QCOMPARE(lines[r].mid(offset, cell.size()), cell);
                if (c > 0) QCOMPARE(lines[r].mid(offset - 1, 1), QString(" "));
                width = std::max(width, cell.size());
            }
            offset += width + 1;
        }
    }

    // A very long cell (a pasted description) widens its column only so
    // far: the other rows are not padded to its length, and the RTF width
    // of a cell of millions of characters is the widest column, not an
    // overflowed number.
    void longCellsBoundColumns() {
        Cells cells(200, QStringList{"1", "kurz"});
        cells[1][1] = QString(10000, u'x');
        const QString text = TableToText(cells);
        QVERIFY(text.contains(cells[1][1]));
        // The bound allows 100 characters a row beyond the long cell; padding all 200 rows to its
        // length would take about two million.
        QVERIFY2(text.size() < 10000 + 200 * 100, qPrintable(QString::number(text.size())));

        // With 20 million characters the \cellx boundary stays at 4000.
        const Cells huge{{QString(20'000'000, u'y')}};
        const QByteArray rtf = TableToRtf(huge, false);
        QVERIFY(rtf.contains("\\cellx4000"));
    }

    void html() {
        StringGrid grid;
        const QString text = decodeCp1252(exported(grid, "liste.HTML"));
        // The HTML declares the Windows-1252 charset it is written in.
        QVERIFY(text.contains("charset=\"windows-1252\""));
        bool titleCells = false;
        // parseHtml turns <br> back into the grid's break, so cells compare unchanged; at least
        // one th marks the titles.
        QCOMPARE(parseHtml(text, &titleCells), ExportCells(grid));
        QVERIFY(titleCells);
    }

    void rtfDocument() {
        StringGrid grid;
        const QByteArray rtf = exported(grid, "liste.doc");
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QString why;
        QCOMPARE(parseRtf(rtf, &why), ExportCells(grid));
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void xlsCells() {
        StringGrid grid;
        const Workbook book = readWorkbook(exported(grid, "liste.xls"));
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.sheets, 1);
        Cells cells = book.cells;
        // The reader sizes each row to its last written cell; resizing to 4 adds trailing empty
        // cells such as the empty Notiz.
        for (QStringList &row : cells)
            row.resize(4);
        QCOMPARE(cells, withBreaks(ExportCells(grid), QLatin1Char('\n')));
        // Numbers are number cells; "007" keeps its zeros as text.
        QVERIFY(book.numeric[1][2]);
        QVERIFY(book.numeric[3][2]);
        QVERIFY(!book.numeric[4][2]);
        QVERIFY(!book.numeric[1][1]);
    }

    // Only texts that read back unchanged become number cells.
    void xlsNumberCells() {
        // Each text pairs with whether it must be a number cell: "-0", "1.50", "07", "1e5" and
        // "+1" stay strings, and the 11-digit number is a number cell but the 12-digit one is not.
        const QStringList texts = {"0",  "-0",          "1.50",         "1.",  ".5", "-12.5",
                                   "07", "12345678901", "123456789012", "1e5", "+1", "0.25"};
        const QList<bool> numeric = {true,  false, false, false, false, true,
                                     false, true,  false, false, false, true};
        const Workbook book = readWorkbook(TableToXls({texts}));
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        // Every text reads back unchanged, whichever record holds it.
        QCOMPARE(book.cells.value(0), texts);
        QCOMPARE(book.numeric.value(0), numeric);
    }

    // Strings longer than a record, and more text than one record holds,
    // continue in CONTINUE records; wide and narrow strings mixed.
    void xlsLongStrings() {
        // 5000 two-byte Ω make 10000 bytes and 9000 'x' make 9000, both over the 8224-byte record
        // limit; 400 rows mixing € and narrow text add more string data.
        Cells rows = {{"Kurz", QString(5000, QChar(0x3A9)), QString(9000, 'x')}};
        for (int i = 0; i < 400; ++i)
            rows.append({QStringLiteral("Text %1 ").arg(i) + QString(30, QChar(0x20AC)),
                         QStringLiteral("Zeile %1").arg(i), QString()});
        const Workbook book = readWorkbook(TableToXls(rows));
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        Cells cells = book.cells;
        for (QStringList &row : cells)
            row.resize(3);
        QCOMPARE(cells, rows);
    }

    // More rows than a sheet holds go on to a second sheet; a file this
    // large needs a DIFAT sector to list its FAT sectors.
    void xlsLargeTable() {
        Cells rows;
        rows.reserve(70001);
        // 70001 rows of six number cells.
        for (int r = 0; r < 70001; ++r) {
            const QString n = QString::number(r);
            rows.append({n, n, n, n, n, n});
        }
        const Workbook book = readWorkbook(TableToXls(rows));
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        // A sheet holds 65536 rows, so rows 65536 to 70000 go to the second sheet.
        QCOMPARE(book.sheets, 2);
        // The header's 109 slots map 109 × 128 sectors of 512 bytes, about 7 MB; a larger file
        // needs DIFAT.
        QVERIFY(book.usedDifat);
        QCOMPARE(book.cells.size(), 70001);
        // Row 70000 is row 4464 of the second sheet; row 65535 is the first sheet's last.
        QCOMPARE(book.cells.at(65536 + 4464), rows.at(70000));
        QCOMPARE(book.cells.at(65535), rows.at(65535));
    }

    void xlsTooManyColumns() {
        QTemporaryDir dir;
        // 258 columns and 2 rows: the export fails with a message and leaves no file.
        StringGrid grid(258, 2);
        const TableExportResult result = ExportTable(grid, dir.filePath("breit.xls"));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("breit.xls")));
    }

    void otherExtensionsWriteNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << "Liste.pdf";
        QTest::newRow("htm") << "Liste.htm";
        QTest::newRow("none") << "Liste";
    }
    void otherExtensionsWriteNothing() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        StringGrid grid;
        loadFixture(grid);
        const TableExportResult result = ExportTable(grid, dir.filePath(name));
        QVERIFY(result.ok);
        QVERIFY(!result.written);
        // Nothing is written, and unlike CSV the fixed-cell setting is left as it was.
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(grid.exportsFixedCells());
    }

    void unwritableFileIsAnError_data() {
        QTest::addColumn<QString>("ext");
        for (const char *ext : {"txt", "csv", "xls", "doc", "html"})
            QTest::newRow(ext) << QString::fromLatin1(ext);
    }
    void unwritableFileIsAnError() {
        QFETCH(QString, ext);
        QTemporaryDir dir;
        StringGrid grid;
        loadFixture(grid);
        // The subdirectory "fehlt" does not exist, so every format must fail to open its file and
        // say so.
        const TableExportResult result = ExportTable(grid, dir.filePath("fehlt/Liste." + ext));
        QVERIFY(!result.ok);
        QVERIFY(!result.written);
        QVERIFY(!result.error.isEmpty());
    }

    // An empty table still gives a file (not a deleted one).
    void emptyTableGivesAnEmptyFile() {
        QTemporaryDir dir;
        // Two columns and only the title row; with fixed cells off nothing is exported.
        StringGrid grid(2, 1);
        grid.setExportsFixedCells(false);
        const QString file = dir.filePath("leer.csv");
        // An older file under the name shows the export empties it rather than deleting or keeping
        // it.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(ExportTable(grid, file).ok);
        QVERIFY(QFile::exists(file));
        QCOMPARE(readBytes(file), QByteArray());
    }

    void libreOfficeReadsTheSameCells() {
        const QString program = libreOffice();
        if (program.isEmpty())
            QSKIP("LibreOffice (soffice/libreoffice) is not on PATH: the xls and doc files are "
                  "checked structurally only");
        QTemporaryDir dir;
        StringGrid grid;
        loadFixture(grid);
        const Cells cells = ExportCells(grid);

        const QString xls = dir.filePath("liste.xls");
        QVERIFY(ExportTable(grid, xls).ok);
        const QString csv = convertWithLibreOffice(program, xls, "csv:Text - txt - csv (StarCalc):44,34,76", "csv");
        QVERIFY2(!csv.isEmpty(), "LibreOffice did not convert the xls file");
        // Rows are padded to 4, since trailing empty cells may be left out of the converted CSV.
        Cells back = parseCsv(csv);
        for (QStringList &row : back)
            row.resize(4);
        QCOMPARE(back, withBreaks(cells, QLatin1Char('\n')));

        // The document's text holds every non-empty cell, in order.
        const QString doc = dir.filePath("liste.doc");
        QVERIFY(ExportTable(grid, doc).ok);
        const QString text = convertWithLibreOffice(program, doc, "txt:Text (encoded):UTF8", "txt");
        QVERIFY2(!text.isEmpty(), "LibreOffice did not convert the doc file");
        // Each non-empty cell, trimmed and cut at its first break, must be found after the
        // previous one, so order is checked along with presence.
        qsizetype from = 0;
        for (const QStringList &row : withBreaks(cells, QLatin1Char('\n'))) {
            for (const QString &cell : row) {
                const QString part = cell.trimmed().section('\n', 0, 0);
                if (part.isEmpty()) continue;
                const qsizetype at = text.indexOf(part, from);
                QVERIFY2(at >= 0, qPrintable("missing in the document: " + part));
                from = at + part.size();
            }
        }
    }

private:
    // Exports the fixture from the grid into a file of that name; its bytes,
    // empty when the export failed.
    QByteArray exported(StringGrid &grid, const QString &name) {
        // Loads the fixture, replacing whatever the grid held.
        loadFixture(grid);
        const TableExportResult result = ExportTable(grid, m_dir.filePath(name));
        if (!result.ok) qWarning("export failed: %s", qPrintable(result.error));
        // Empty bytes on failure make the caller's compare fail after the warning.
        return result.ok ? readBytes(m_dir.filePath(name)) : QByteArray();
    }

    // Holds the exported files and is removed with the test object.
    QTemporaryDir m_dir;
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(TestTableExport)
#include "test_table_export.moc"
