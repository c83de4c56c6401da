// The study session on real files: study documents written into a temporary
// installation that carries the shipped definition file, loaded, changed and
// saved; the bytes on disk are what the checks look at.
#include "common/codec1252.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/system_format.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"
#include "study_fixture.h"
#include "temporary_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using Values = QMap<QString, QString>;

// Returns only the bytes of encodeCp1252's result and drops anything else it carries, so tests
// compare raw file contents directly against what the session should have written.
QByteArray cp1252(const QString &text) {
    return encodeCp1252(text).bytes;
}

// Every test document goes through here, so files on disk are joined and encoded the same way as
// the expected prefix in roundTripLayout.
QByteArray docBytes(const QStringList &lines) {
    return cp1252(TextOfLines(lines));
}

// Reverses docBytes: decodes a saved file as code page 1252 and splits it into lines, so checks on
// saved sections work on text rather than bytes.
QStringList savedLines(const QString &file) {
    return LinesOfText(decodeCp1252(readBytes(file)));
}

// The cell of field xField in data line xRow (from 1) of a saved section,
// found through the section's own title line.
QString savedCell(const QStringList &text, const QString &table, int row, const QString &field) {
    // GetSection leaves the section without its header line, so index 0 is the title line and data
    // lines start at 1; that is why row counts from 1, and row 0 would return the title itself.
    QStringList lines;
    GetSection(table, false, text, lines);
    // Returns a visible marker instead of an empty string, so a missing row or section can never
    // pass a comparison against an expected empty cell, as in timeRecords, which expects an empty
    // ZAE.
    if (row >= lines.size() || lines.isEmpty()) return QStringLiteral("<no row>");
    // The field is looked up in the saved title line, not in the definition, so the check holds
    // whatever field order the section was written in.
    const int i = int(lines.first().split(u'\t').indexOf(field));
    if (i < 0) return QStringLiteral("<no field>");
    // value() yields an empty string when a row has fewer cells than the title, so a short line
    // reads as empty cells rather than failing.
    return lines.at(row).split(u'\t').value(i);
}

// The names of the section headers of a text, in order.
QStringList headers(const QStringList &text) {
    QStringList names;
    // Any line that starts with '[' counts as a header. Without a ']', indexOf gives -1, and mid
    // with a negative length takes the rest of the line, so "[abc" still yields "abc".
    for (const QString &l : text)
        if (l.startsWith(u'[')) names << l.mid(1, l.indexOf(u']') - 1);
    return names;
}

} // namespace

// One installation, one data module, one session per test function, and
// documents built from the definition's own field lists.
class Env : public StudyFixture {
public:
    // The definition's line of field names for a table; documents built here use it as their title
    // line, so they match the layout a save writes.
    QString title(const QString &table) { return store().definitionTitle(table); }
    // A data line in definition order, each cell followed by a tab.
    QString row(const QString &table, const Values &values) {
        // Cells follow the definition's field order, and fields missing from values become empty
        // cells. With fields A and B and values {B: x}, the line is "\tx\t".
        QString line;
        for (const QString &f : store().fieldList(table))
            line += values.value(f) + u'\t';
        return line;
    }
    QStringList table(const QString &table, const QList<Values> &rows) {
        // A section is its header, the definition's title and one line per row. No empty line is
        // added, so sections built here follow each other directly.
        QStringList lines{"[" + table + "]", title(table)};
        for (const Values &v : rows)
            lines << row(table, v);
        return lines;
    }
    QStringList points(const QList<Values> &rows) { return table("ZEMKZT20", rows); }
    // PGM_NR 1 gives a cyclic study and 2 a non-cyclic one, as nonCyclicOrder and badDocuments
    // check; media fills the MEDIA field that the video lookup reads.
    QStringList header(bool cyclic = true, const QString &media = QString()) {
        return table("ZEMKZT00", {{{"PGM_NR", cyclic ? "1" : "2"}, {"MEDIA", media}}});
    }
    QStringList elements(int n) {
        QList<Values> rows;
        // Work elements numbered from 1 to n, each with ZART TB. Saving and the Speichern paths
        // refuse a study without work elements (checkSave, newStudy), so most documents here
        // include at least one.
        for (int i = 1; i <= n; ++i)
            rows << Values{{"AA_NR", QString::number(i)}, {"ZART", "TB"}};
        return table("ZEMKZT10", rows);
    }
    QString write(const QString &name, const QStringList &lines) {
        // The name is appended to exe exactly as given, so every file of a test lands in that
        // Env's own temporary installation.
        const QString file = exe + name;
        writeBytes(file, docBytes(lines));
        return file;
    }
    void load(const QString &file) { openStudy(file); }
    QString loadLines(const QStringList &lines) {
        // Always writes study.dod, so a second loadLines in the same Env overwrites the first
        // document. The path is returned for checks on the study path and on the bytes left on
        // disk.
        const QString file = write("study.dod", lines);
        load(file);
        return file;
    }
    // Fields of the measured values.
    int col(const QString &field) { return store().tableColumn("ZEMKZT20", field); }
    // Grid rows count from 1 because row 0 is the title row; col maps a field to its column
    // through the definition, the same mapping that readTable checks against the grid's column
    // count.
    QString cell(int row, const QString &field) { return s->StringGrid1.cell(row, col(field)); }
    QStringList column(const QString &field) { return StudyFixture::column(s->StringGrid1, field); }
};

// Each test function builds its own Env, so no study, grid or file state carries over from one
// function to the next. Only the registry member lives as long as the test object.
class TestStudySession : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

private slots:
    // QTest calls init before every test function, so formatted numbers compared below, such as
    // 1.20, do not depend on format state left behind by an earlier function.
    void init() { SystemFormat::instance().reset(); }

    // Sections in an unusual order, unknown sections and keys, a measured
    // table whose title lists its fields in another order, rows keyed "05",
    // umlauts: every untouched line survives byte for byte, the rewritten
    // sections follow in their fixed order, each after one empty line.
    void roundTripLayout() {
        // The document mixes a leading comment, foreign sections, a DOD block with an unknown key,
        // a measured table with its own field order plus an UNBEKANNT column, and tables built
        // from the definition.
        Env e;
        QStringList doc{"; von Hand bearbeitet",
                        "[FREMD_A]",
                        "Schlüssel=Wert 'mit' Apostroph",
                        "\teingerückt »x«",
                        "",
                        "[DOD]",
                        "DOD_P=ZT",
                        "DOD_START=0",
                        "EIGEN_KEY=bleibt",
                        "[ZEMKZT20]",
                        "M_FZ\tSAA\tAA_ZY\tZEIT\tUNBEKANNT",
                        "3000\t1\t1\t08:00:03\tx",
                        "6600\t2\t1\t08:00:07\tx",
                        "9000\t05\t1\t08:00:09\tx",
                        "12000\t1\t2\t08:00:12\tx"};
        doc << e.table("ZEMKZT10", {{{"AA_NR", "1"}, {"ZART", "TB"}, {"BESCHR1", "Größe prüfen"}},
                                    {{"AA_NR", "2"}, {"ZART", "TB"}}});
        doc << "[FREMD_B]"
            << "a\tb\tc";
        doc << e.table(
            "ZEMKZTPO",
            {{{"AA_NR", "1"}, {"MNR", "1"}, {"MASSN", "Vorrichtung ändern"}, {"ERLEDIGT", "1"}}});
        doc << e.table("ZEMKZT60", {{{"NR", "1"},
                                     {"AANR", "0"},
                                     {"ZYNR", "1"},
                                     {"M_BEGINN", "6600"},
                                     {"M_ENDE", "9000"},
                                     {"M_DAUER", "2400"},
                                     {"ZART", "S"},
                                     {"BESCHR", "Störung"}}});
        doc << e.table("ZEMKZT00",
                       {{{"PGM_NR", "1"}, {"BESCHR", "Prüfstand Ä"}, {"MEDIA", "fehlt"}}});
        // Loading recomputes the measured values. That is why derived cells such as M_EZ, EZ and
        // SFZ appear in the save even though the source never held them.
        const QString file = e.loadLines(doc);

        // The point keyed "05" is a point all the same (see readTable).
        QCOMPARE(e.column("SAA"), QStringList({"1", "2", "05", "1"}));
        // M_FZ and ZEIT keep the values as written, while their columns move into definition order
        // in the grid.
        QCOMPARE(e.column("M_FZ"), QStringList({"3000", "6600", "9000", "12000"}));
        QCOMPARE(e.column("ZEIT"), QStringList({"08:00:03", "08:00:07", "08:00:09", "08:00:12"}));
        // The ERLEDIGT column of the ZEMKZTPO grid is turned into check boxes during loading.
        QVERIFY(e.s->StringGridO.isCheckBoxColumn(e.store().tableColumn("ZEMKZTPO", "ERLEDIGT")));
        // Loading, including its recompute, must leave the study unmodified; otherwise merely
        // opening a study would prompt a save on close.
        QVERIFY(!e.s->isModified());

        const QString out = e.exe + "out.dod";
        QVERIFY(e.s->DatenSpeichern(out));
        const QByteArray bytes = readBytes(out);
        // What the session does not rewrite comes first, byte for byte and in its original order:
        // the comment, FREMD_A with its empty line, FREMD_B, then one empty line before the first
        // rewritten section.
        const QByteArray prefix =
            docBytes({"; von Hand bearbeitet", "[FREMD_A]", "Schlüssel=Wert 'mit' Apostroph",
                      "\teingerückt »x«", "", "[FREMD_B]", "a\tb\tc", ""});
        QVERIFY2(bytes.startsWith(prefix), bytes.left(200).constData());
        // Every newline belongs to a CRLF pair, and the file ends with one.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));

        const QStringList text = savedLines(out);
        // Fixed order for a cyclic study: header, ZEMKZT50 (created although the source had none),
        // intervals, measured values, work elements, ZEMKZTPO, and DOD last, moved from the top.
        QCOMPARE(headers(text),
                 QStringList({"FREMD_A", "FREMD_B", "ZEMKZT00", "ZEMKZT50", "ZEMKZT60", "ZEMKZT20",
                              "ZEMKZT10", "ZEMKZTPO", "DOD"}));
        // Each header has exactly one empty line above it and text above that. FREMD_A is skipped
        // because it sits right after the first line, so there is no line two above it.
        for (int i = 0; i < text.size(); ++i) {
            if (!text.at(i).startsWith(u'[') || text.at(i) == "[FREMD_A]") continue;
            QCOMPARE(text.at(i - 1), QString());
            QVERIFY(!text.at(i - 2).isEmpty());
        }

        // The measured table in definition order, the derived cells rebuilt.
        QStringList section;
        GetSection("ZEMKZT20", false, text, section);
        QCOMPARE(section.size(), 5);
        QCOMPARE(section.first(), e.title("ZEMKZT20"));
        const int fields = int(e.store().fieldList("ZEMKZT20").size());
        // Each data line holds exactly one tab per definition field, so its cells are in
        // definition order, every line ends in a tab, and the extra UNBEKANNT cells are not
        // written.
        for (int i = 1; i < section.size(); ++i) {
            QVERIFY(section.at(i).endsWith(u'\t'));
            QCOMPARE(section.at(i).count(u'\t'), fields);
        }
        QCOMPARE(savedCell(text, "ZEMKZT20", 2, "M_FZ"), QString("6600"));
        // M_EZ is the gap to the previous point: 6600 - 3000 = 3600 ms. EZ is that gap over 600:
        // row 3 gives 2400 / 600 = 4.00 and row 4 gives 3000 / 600 = 5.00. SFZ of row 4 is 12000 /
        // 600 = 20.00.
        QCOMPARE(savedCell(text, "ZEMKZT20", 2, "M_EZ"), QString("3600"));
        QCOMPARE(savedCell(text, "ZEMKZT20", 3, "EZ"), QString("4.00"));
        QCOMPARE(savedCell(text, "ZEMKZT20", 4, "EZ"), QString("5.00"));
        QCOMPARE(savedCell(text, "ZEMKZT20", 4, "SFZ"), QString("20.00"));
        // The interval's display cells follow the same rule: BEGINN is 6600 / 600 = 11.00, and
        // DAUER is 2400 / 600 = 4, written without decimals.
        QCOMPARE(savedCell(text, "ZEMKZT60", 1, "BEGINN"), QString("11.00"));
        QCOMPARE(savedCell(text, "ZEMKZT60", 1, "DAUER"), QString("4"));
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "BESCHR"), QString("Prüfstand Ä"));
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "MEDIA"), QString("fehlt"));
        // The take record gets ZAE from the ZEIT of the last point, and ZAG from its M_FZ in
        // minutes: 12000 ms / 60000 = 0.2000.
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZAE"), QString("08:00:12"));
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZAG"), QString("0.2000"));
        QCOMPARE(savedCell(text, "ZEMKZT10", 1, "BESCHR1"), QString("Größe prüfen"));
        // The umlaut is written in its one-byte code-page form, so the encoded string appears as
        // is in the raw bytes.
        QVERIFY(bytes.contains(cp1252("Prüfstand Ä")));
        QStringList dod;
        GetSection("DOD", false, text, dod);
        // An unknown key in DOD survives the rewrite of that section.
        QVERIFY(dod.contains("EIGEN_KEY=bleibt"));
        QVERIFY(!e.s->isModified());
        QCOMPARE(e.s->studyPath(), file); // DatenSpeichern alone keeps the path
        // The window caption and the Video_dod parameter follow the file just written, even though
        // studyPath stays the loaded one.
        QCOMPARE(e.main.caption, out);
        QCOMPARE(e.data->parameters().value("Video_dod"), out);

        // Opening and saving the saved study changes nothing.
        Env f;
        // A fresh Env reloads the save, so nothing from the first session's memory can hide a
        // difference in the bytes.
        f.load(out);
        const QString again = f.exe + "again.dod";
        QVERIFY(f.s->DatenSpeichern(again));
        QCOMPARE(readBytes(again), bytes);
    }

    // Edge cases of reading tables.
    void readTable_data() {
        QTest::addColumn<QStringList>("section");
        QTest::addColumn<QStringList>("saa");
        QTest::addColumn<QStringList>("mfz");
        // A title with only three fields in its own order; cells are mapped by this title onto the
        // definition's columns.
        const QString title = "SAA\tAA_ZY\tM_FZ";
        QTest::newRow("trailing tab adds no column")
            << QStringList{"[ZEMKZT20]", title, "3\t1\t120\t"} << QStringList{"3"}
            << QStringList{"120"};
        // A measuring point is kept whatever its element: leaving it out
        // would give its time to the next point. A line with nothing beyond
        // its key is no point.
        QTest::newRow("points without an element kept")
            << QStringList{"[ZEMKZT20]", title,         "05\t1\t100", "10\t1\t200", "0\t1\t300",
                           "\t1\t400",   " 2 \t1\t500", "0\t\t",      "\t \t\t"}
            << QStringList{"05", "10", "0", "", " 2 "}
            << QStringList{"100", "200", "300", "400", "500"};
        // A header with no line after it gives an empty table.
        QTest::newRow("header as last line is no section")
            << QStringList{"[ZEMKZT20]"} << QStringList{} << QStringList{};
        QTest::newRow("title only")
            << QStringList{"[ZEMKZT20]", title} << QStringList{} << QStringList{};
        // When a section stands twice, only the first occurrence is read.
        QTest::newRow("same name twice: first wins")
            << QStringList{"[ZEMKZT20]", title, "1\t1\t100", "[ZEMKZT20]", title, "2\t1\t200"}
            << QStringList{"1"} << QStringList{"100"};
        // 5000 empty cells stand between M_FZ and SAA in both the title and the row. Mapping goes
        // by position in the title, so SAA is the cell after those tabs, and the 3000 trailing
        // tabs add no point.
        QTest::newRow("thousands of tabs")
            << QStringList{"[ZEMKZT20]", "M_FZ\t" + QString(5000, u'\t') + "SAA",
                           "700\t" + QString(5000, u'\t') + "4" + QString(3000, u'\t')}
            << QStringList{"4"} << QStringList{"700"};
        // When the line after the header is data instead of field names, no row is read.
        QTest::newRow("no title line") << QStringList{"[ZEMKZT20]", "1\t1\t100", "2\t1\t200"}
                                       << QStringList{} << QStringList{};
    }
    void readTable() {
        QFETCH(QStringList, section);
        QFETCH(QStringList, saa);
        QFETCH(QStringList, mfz);
        Env e;
        // A foreign section comes first, so the measured table is not the document's first
        // section.
        e.loadLines(QStringList{"[FREMD]", "x"} + section);
        QCOMPARE(e.column("SAA"), saa);
        QCOMPARE(e.column("M_FZ"), mfz);
        // The grid always has one column per definition field plus the number column 0, whatever
        // the title held.
        QCOMPARE(e.s->StringGrid1.gridColumnCount(),
                 int(e.store().fieldList("ZEMKZT20").size()) + 1);
        // There are at least a title row and one data row, even when no point was read.
        QVERIFY(e.s->StringGrid1.gridRowCount() >= 2);
        QCOMPARE(e.s->StringGrid1.cell(0, 0), QString("Nr."));
        // Data rows are numbered from 1 in column 0; when no point was read, that cell stays
        // empty.
        QCOMPARE(e.s->StringGrid1.cell(1, 0), saa.isEmpty() ? QString() : QString("1"));
    }

    // A section that stood twice, or a header left as the very last line,
    // must not hide what is saved: the next load shows the saved table.
    void savedTableIsReadBack_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("duplicate")
            << "ZEMKZT20" << true << QStringList{"[ZEMKZT20]", "SAA\tAA_ZY\tM_FZ", "1\t1\t100",
                                                 "[ZEMKZT20]", "SAA\tAA_ZY\tM_FZ", "2\t1\t900",
                                                 "[ZEMKZT20]", "SAA\tAA_ZY\tM_FZ", "3\t1\t990"};
        QTest::newRow("dangling header") << "ZEMKZT20" << true << QStringList{"[ZEMKZT20]"};
        // Intervals of a non-cyclic study are written once, before anything
        // else: the header is still the last line then.
        QTest::newRow("dangling interval header")
            << "ZEMKZT60" << false << QStringList{"[ZEMKZT60]"};
    }
    void savedTableIsReadBack() {
        QFETCH(QString, table);
        QFETCH(bool, cyclic);
        QFETCH(QStringList, tail);
        Env e;
        e.loadLines(e.header(cyclic) + e.elements(2) + tail);
        // Measured values live in StringGrid1, keyed by M_FZ; intervals live in StringGrid3, keyed
        // by M_ENDE.
        StringGrid &g = table == "ZEMKZT20" ? e.s->StringGrid1 : e.s->StringGrid3;
        const QString ms = table == "ZEMKZT20" ? "M_FZ" : "M_ENDE";
        const int msCol = e.store().tableColumn(table, ms);
        // A new row is added after the last used one, with cells in column 1 and the ms column, so
        // it counts as used and must appear in the save.
        const int r = LastUsedRow(g) + 1;
        EnsureRow(g, r);
        g.setCell(r, 1, "2");
        g.setCell(r, msCol, "5000");
        const QString out = e.exe + "out.dod";
        QVERIFY(e.s->DatenSpeichern(out));
        // However often the section stood in the source, and even as a dangling header, the save
        // writes it exactly once.
        QCOMPARE(headers(savedLines(out)).count(table), 1);
        Env f;
        f.load(out);
        StringGrid &h = table == "ZEMKZT20" ? f.s->StringGrid1 : f.s->StringGrid3;
        // The reloaded grid ends at the added row with its 5000, so the saved section is the one
        // read back and not an older copy of it.
        QCOMPARE(LastUsedRow(h), r);
        QCOMPARE(h.cell(r, msCol), QString("5000"));
    }

    // Damaged documents load with the fallbacks, and what is saved from them
    // loads and saves again to the same bytes.
    void badDocuments_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("points");
        // This Env is only used to build the bytes; each row then loads them in a fresh Env of its
        // own.
        Env e;
        const QStringList good = e.header() + e.elements(2) +
                                 e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "1000"}},
                                           {{"SAA", "2"}, {"AA_ZY", "1"}, {"M_FZ", "2500"}}});
        const QByteArray full = docBytes(good);
        // A cut of 12 bytes lands inside the last row, and both points are still expected.
        QTest::newRow("truncated in a row") << full.left(full.size() - 12) << 2;
        // Cutting 40 bytes past the measured header stops inside its title line, so no point is
        // read.
        QTest::newRow("truncated in a title") << full.left(full.indexOf("[ZEMKZT20]") + 40) << 0;
        QByteArray garbage;
        // The seed is fixed, so every run gets the same garbage and a failure can be repeated.
        QRandomGenerator rng(4711);
        for (int i = 0; i < 20000; ++i)
            garbage += char(rng.bounded(256));
        QTest::newRow("binary garbage") << garbage << 0;
        // The explicit length below drops only the terminating zero of the literal and keeps the
        // embedded zero byte; the row of odd bytes still yields one point.
        const char raw[] = "\r\n1\t\x00\x1a\xff\t\x81\x9d\r\n";
        QTest::newRow("garbage inside a table")
            << docBytes(e.elements(1)) + "[ZEMKZT20]\r\n" + e.title("ZEMKZT20").toLatin1() +
                   QByteArray(raw, sizeof(raw) - 1)
            << 1;
        // Text where DOD_START, DOD_LG, DOD_ZYK, PGM_NR, SAA, AA_ZY and M_FZ expect numbers: both
        // rows are still kept as points.
        QTest::newRow("texts where numbers belong")
            << docBytes(QStringList{"[DOD]", "DOD_START=bald", "DOD_LG=viel", "DOD_ZYK=x"} +
                        e.table("ZEMKZT00", {{{"PGM_NR", "zwei"}}}) + e.elements(1) +
                        e.points({{{"SAA", "x1"}, {"AA_ZY", "eins"}, {"M_FZ", "abc"}},
                                  {{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "1e5"}}}))
            << 2;
        // A line of 100000 tabs yields no point.
        QTest::newRow("a line of tabs")
            << docBytes(e.elements(1) +
                        QStringList{"[ZEMKZT20]", e.title("ZEMKZT20"), QString(100000, u'\t')})
            << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("only line breaks") << QByteArray("\r\n\n\r\r") << 0;
        QTest::newRow("headers only") << QByteArray("[ZEMKZT20]\r\n[ZEMKZT10]\r\n[DOD]") << 0;
    }
    void badDocuments() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, points);
        Env e;
        const QString in = e.exe + "bad.dod";
        QVERIFY(writeBytes(in, bytes));
        e.load(in);
        // Points are counted by the grid's last used row.
        QCOMPARE(LastUsedRow(e.s->StringGrid1), points);
        // Whatever the damage, the study falls back to cyclic with origin 0. In the row with text
        // for numbers, that covers PGM_NR zwei and DOD_START bald.
        QVERIFY(e.s->isCyclic());
        QCOMPARE(e.units.studyOrigin(), qint64(0));
        const QString out1 = e.exe + "out1.dod";
        QVERIFY(e.s->DatenSpeichern(out1));
        Env f;
        f.load(out1);
        QCOMPARE(LastUsedRow(f.s->StringGrid1), points);
        const QString out2 = f.exe + "out2.dod";
        QVERIFY(f.s->DatenSpeichern(out2));
        // The second save must match the first byte for byte, so a damaged document settles after
        // one save.
        QCOMPARE(readBytes(out2), readBytes(out1));
    }

    // The stored form of the video path and its expansion.
    void mediaForm_data() {
        QTest::addColumn<QString>("file"); // relative names lie in BildDir
        QTest::addColumn<QString>("stored");
        // An .mp4 in BildDir is stored as its bare name without the extension.
        QTest::newRow("default extension in media dir") << "clip.mp4"
                                                        << "clip";
        QTest::newRow("extension in other case") << "clip.MP4"
                                                 << "clip";
        // Any extension other than .mp4 is kept.
        QTest::newRow("other extension") << "clip.avi"
                                         << "clip.avi";
        // A video outside BildDir keeps its directory and loses only the .mp4.
        QTest::newRow("other directory") << "/srv/v/clip.mp4"
                                         << "/srv/v/clip";
        // A name that has another dot is stored whole, extension included.
        QTest::newRow("dotted name keeps its extension") << "clip.take2.mp4"
                                                         << "clip.take2.mp4";
        QTest::newRow("converted") << "clip.un.mp4"
                                   << "clip.un.mp4";
    }
    void mediaForm() {
        QFETCH(QString, file);
        QFETCH(QString, stored);
        Env e;
        e.loadLines(e.elements(1));
        // Relative names in the data stand for files in BildDir; names starting with '/' are used
        // as they are.
        const QString full = file.startsWith(u'/') ? file : e.inst->BildDir + file;
        QCOMPARE(e.s->mediaStoredForm(full), stored);
        // The stored form expands back to the full name. The upper-case row is skipped here
        // because "clip" can expand to only one spelling of the extension.
        if (!file.endsWith(".MP4")) QCOMPARE(e.s->mediaExpanded(stored), full);
    }

    // Where the video of a study is looked for, and what saving stores.
    void video_data() {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("existing"); // "bild", "beside" or ""
        QTest::addColumn<QString>("opened");   // the same
        QTest::addColumn<QString>("saved");
        QTest::newRow("bare name in media dir") << "clip"
                                                << "bild"
                                                << "bild"
                                                << "clip";
        // The bare name still leads there: study and video move together.
        QTest::newRow("bare name beside study") << "clip"
                                                << "beside"
                                                << "beside"
                                                << "clip";
        // The stored directory does not exist, but clip.mp4 beside the study is found, and the
        // save stores the study directory plus the bare name.
        QTest::newRow("moved beside study") << "/nirgends/clip.mp4"
                                            << "beside"
                                            << "beside"
                                            << "<beside>";
        // When nothing is found, the stored link is saved unchanged.
        QTest::newRow("not found keeps link") << "/mnt/usb/clip.mp4"
                                              << ""
                                              << ""
                                              << "/mnt/usb/clip.mp4";
        QTest::newRow("bare name not found") << "clip"
                                             << ""
                                             << ""
                                             << "clip";
    }
    void video() {
        QFETCH(QString, media);
        QFETCH(QString, existing);
        QFETCH(QString, opened);
        QFETCH(QString, saved);
        Env e;
        const QString studyDir = e.exe + "studien/";
        const QString bild = e.inst->BildDir + "clip.mp4";
        const QString beside = studyDir + "clip.mp4";
        // The video is created only where the row says it exists.
        if (existing == "bild") QVERIFY(writeBytes(bild, "v"));
        if (existing == "beside") QVERIFY(writeBytes(beside, "v"));
        const QString file = studyDir + "s.dod";
        QVERIFY(writeBytes(file, docBytes(e.header(true, media) + e.elements(1))));
        e.load(file);
        // The expected video: BildDir, the study's directory, or none.
        const QString want = opened == "bild" ? bild : opened == "beside" ? beside : QString();
        QCOMPARE(e.s->videoFile(), want);
        // The main window is asked to open the video only when one was found, and only once.
        QCOMPARE(e.main.openedFiles, want.isEmpty() ? QStringList() : QStringList{want});
        // The save goes over the study itself, and the MEDIA cell holds the stored form the lookup
        // led to.
        QVERIFY(e.s->DatenSpeichern(file));
        QCOMPARE(savedCell(savedLines(file), "ZEMKZT00", 1, "MEDIA"),
                 saved == "<beside>" ? studyDir + "clip" : saved);
    }

    // A video opened with a study gives a clock from its file time: a guess
    // that fills a date and begin the study lacks but never replaces stored
    // ones; a clock the user set for the study does. The date is written as
    // a date.
    void timeFieldsFromTheVideo_data() {
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("storedBegin");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("begin");
        QTest::newRow("stored, file time") << "02:06:25"
                                           << "08:30:00" << false << "02:06:25"
                                           << "08:30:00";
        // With no stored date and begin, both come from the video clock.
        QTest::newRow("empty, file time") << ""
                                          << "" << false << "13.12.26"
                                          << "13:51:33";
        // A clock the user chose replaces stored values as well.
        QTest::newRow("stored, time set by the user") << "02:06:25"
                                                      << "08:30:00" << true << "13.12.26"
                                                      << "13:51:33";
    }
    void timeFieldsFromTheVideo() {
        QFETCH(QString, storedDate);
        QFETCH(QString, storedBegin);
        QFETCH(bool, chosen);
        QFETCH(QString, date);
        QFETCH(QString, begin);
        Env e;
        // One point at 30000 ms whose ZEIT matches the stored ZAE, so ZAE is the same whichever
        // way it is derived.
        const QStringList points =
            e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "30000"}, {"ZEIT", "08:30:35"}}});
        e.loadLines(
            e.table("ZEMKZT00", {{{"PGM_NR", "1"},
                                  {"ZAD", storedDate},
                                  {"ZAB", storedBegin},
                                  {"ZAE", "08:30:35"}}}) +
            e.table(
                "ZEMKZT50",
                {{{"ZNR", "1"}, {"ZAD", storedDate}, {"ZAB", storedBegin}, {"ZAE", "08:30:35"}}}) +
            e.elements(1) + points);
        // Written at 13:52:10 after 36.66 s of video: begun at 13:51:33.
        e.units.setClockFromVideo(QDateTime(QDate(2026, 12, 13), QTime(13, 52, 10)), 36660, chosen);
        // Setting the clock from the video does not mark the study as modified.
        QVERIFY(!e.s->isModified());
        const QString out = e.exe + "out.dod";
        QVERIFY(e.s->DatenSpeichern(out));
        const QStringList text = savedLines(out);
        // Both records get the same date and begin, and ZAE stays the last point's ZEIT in every
        // row.
        for (const char *table : {"ZEMKZT00", "ZEMKZT50"}) {
            QCOMPARE(savedCell(text, table, 1, "ZAD"), date);
            QCOMPARE(savedCell(text, table, 1, "ZAB"), begin);
            QCOMPARE(savedCell(text, table, 1, "ZAE"), QString("08:30:35"));
        }
    }

    // The header and take records: date, begin and end of the study.
    void timeRecords() {
        Env e;
        const QStringList stored = e.table(
            "ZEMKZT00",
            {{{"PGM_NR", "1"}, {"ZAD", "01:02:23"}, {"ZAB", "07:00:00"}, {"ZAE", "07:30:00"}}});
        const QStringList points =
            e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "30000"}, {"ZEIT", "08:30:35"}},
                      {{"SAA", "2"}, {"AA_ZY", "1"}, {"M_FZ", "90000"}, {"ZEIT", "08:31:35"}}});
        // An origin of 5000 ms: the begin becomes the clock start plus the origin, 08:30:00 + 5 s
        // = 08:30:05.
        const QStringList dod{"[DOD]", "DOD_START=5000"};

        // The clock of the study known: date and begin from it.
        e.loadLines(dod + stored + e.elements(2) + points);
        e.units.setClockStart(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 0)));
        QVERIFY(!e.units.studyDate().isEmpty());
        const QString out = e.exe + "out.dod";
        QVERIFY(e.s->DatenSpeichern(out));
        QStringList text = savedLines(out);
        // With a known clock, ZAD is the study date of the time units and replaces the stored
        // value.
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "ZAD"), e.units.studyDate());
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "ZAB"), QString("08:30:05"));
        // ZAE is the ZEIT of the last point, 08:31:35, for both records.
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "ZAE"), QString("08:31:35"));
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZNR"), QString("1"));
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZAB"), QString("08:30:05"));
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZAE"), QString("08:31:35"));
        // ZAG is the last M_FZ in minutes: 90000 ms / 60000 = 1.5000, not reduced by the origin.
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZAG"), QString("1.5000"));

        // No video, no clock: the stored date and begin stay; no measuring
        // point: no measured table, ZAE of the header as it was.
        Env f;
        // The same document without points and with no clock set.
        f.loadLines(dod + stored + f.elements(2));
        QVERIFY(f.s->DatenSpeichern(out));
        text = savedLines(out);
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "ZAD"), QString("01:02:23"));
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "ZAB"), QString("07:00:00"));
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "ZAE"), QString("07:30:00"));
        // The take record, absent from the source, is still written, with an empty ZAE and ZAG 0
        // when there is no point.
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZAE"), QString());
        QCOMPARE(savedCell(text, "ZEMKZT50", 1, "ZAG"), QString("0"));
        // With no measuring point, the measured table is left out, while the work elements stay.
        QVERIFY(!headers(text).contains("ZEMKZT20"));
        QVERIFY(headers(text).contains("ZEMKZT10"));
    }

    // The header record as a whole, in the layouts a document may hold it:
    // read in definition order, written back in one rewrite; a value for a
    // field the section lacks (an older study without the result fields)
    // makes the section take the definition's layout instead of being lost.
    void wholeRecord_data() {
        QTest::addColumn<QStringList>("section"); // lines after the header
        QTest::addColumn<int>("filled");          // values read that are not empty
        QTest::addColumn<bool>("rebuilt");        // title becomes the definition's
        // A temporary Env is used only to read the definition's title for ZEMKZT00.
        const QString full = Env().title("ZEMKZT00");
        QString fullRow = "1\tPrüfung\t";
        // One tab after each cell: two values plus one tab for each remaining field gives as many
        // tabs as fields, the same shape Env::row writes.
        fullRow += QString(full.count('\t') - 1, '\t');
        QTest::newRow("definition layout") << QStringList{full, fullRow} << 2 << false;
        QTest::newRow("other order, all fields")
            << QStringList{"BESCHR\t" + QString(full).remove("BESCHR\t"),
                           "Prüfung\t1" + QString(full.count('\t') - 1, '\t')}
            << 2 << false;
        // GZER is a definition field the shortened title holds, so three values are read. GTE is
        // absent from it, so setting GTE later rebuilds the title.
        QTest::newRow("older study without GTE")
            << QStringList{"PGM_NR\tBESCHR\tGZER", "1\tPrüfung\t5"} << 3 << true;
        // EIGEN is no definition field, so its value is not counted; the trailing tab adds no
        // cell.
        QTest::newRow("unknown field, no GTE")
            << QStringList{"EIGEN\tBESCHR\tPGM_NR", "x\tPrüfung\t1\t"} << 2 << true;
    }
    void wholeRecord() {
        QFETCH(QStringList, section);
        QFETCH(int, filled);
        QFETCH(bool, rebuilt);
        Env e;
        const QStringList fields = e.store().fieldList("ZEMKZT00");
        // Positions in definition order, the order in which recordValues returns its list.
        const auto at = [&fields](const char *f) { return int(fields.indexOf(f)); };
        const QString file = e.loadLines(QStringList{"[DOD]", "DOD_P=ZT", "[ZEMKZT00]"} + section +
                                         QStringList{"[FREMD]", "bleibt"});

        // Values come back with one entry per definition field, in definition order, whatever the
        // section's layout.
        QStringList values = e.s->recordValues("ZEMKZT00");
        QCOMPARE(values.size(), fields.size());
        QCOMPARE(values.at(at("PGM_NR")), QString("1"));
        QCOMPARE(values.at(at("BESCHR")), QString("Prüfung"));
        QCOMPARE(values.at(at("GTE")), QString());
        QCOMPARE(values.size() - values.count(QString()), filled);

        // Unchanged values rewrite nothing; an empty value for a field the
        // section lacks keeps its layout.
        const QStringList before = e.s->documentText();
        // Writing back unchanged values leaves the document text exactly as it was.
        e.s->setRecordValues("ZEMKZT00", values);
        QCOMPARE(e.s->documentText(), before);
        // An empty value for GTG, a field this section may lack, keeps the section's own title.
        e.s->setRecordValue("ZEMKZT00", "GTG", "");
        QStringList lines;
        GetSection("ZEMKZT00", false, e.s->documentText(), lines);
        QCOMPARE(lines.first(), section.first());

        values[at("GTE")] = "0.8064";
        // A tab inside a value would split the cell; recordValue returns it with a space in its
        // place.
        values[at("BESCHR")] = "Neu\tmit Tab";
        e.s->setRecordValues("ZEMKZT00", values);
        e.s->setRecordValue("ZEMKZT00", "GTG", "0.7200");
        QCOMPARE(e.s->recordValue("ZEMKZT00", "GTE"), QString("0.8064"));
        QCOMPARE(e.s->recordValue("ZEMKZT00", "GTG"), QString("0.7200"));
        QCOMPARE(e.s->recordValue("ZEMKZT00", "BESCHR"), QString("Neu mit Tab"));
        QCOMPARE(e.s->recordValue("ZEMKZT00", "PGM_NR"), QString("1"));
        GetSection("ZEMKZT00", false, e.s->documentText(), lines);
        // After both writes, the section is still title plus one record line.
        QCOMPARE(lines.size(), 2);
        // The title becomes the definition's only where the section lacked a field that now has a
        // value.
        QCOMPARE(lines.first(), rebuilt ? e.title("ZEMKZT00") : section.first());
        QCOMPARE(e.s->recordValues("ZEMKZT00").at(at("GTE")), QString("0.8064"));

        // The save keeps them, and the other sections.
        QVERIFY(e.s->DatenSpeichern(file));
        const QStringList text = savedLines(file);
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "GTE"), QString("0.8064"));
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "PGM_NR"), QString("1"));
        // The foreign section after the header record survives the save.
        QVERIFY(text.contains("bleibt"));
    }

    void nonCyclicOrder() {
        Env e;
        e.loadLines(e.header(false) + e.elements(1) +
                    e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "1000"}}}) +
                    e.table("ZEMKZT60", {{{"NR", "1"}, {"M_BEGINN", "100"}, {"M_ENDE", "400"}}}));
        QVERIFY(!e.s->isCyclic());
        const QString out = e.exe + "out.dod";
        QVERIFY(e.s->DatenSpeichern(out));
        const QStringList text = savedLines(out);
        // In a non-cyclic study, the intervals come first, before the header; the others follow in
        // the cyclic order.
        QCOMPARE(headers(text),
                 QStringList({"ZEMKZT60", "ZEMKZT00", "ZEMKZT50", "ZEMKZT20", "ZEMKZT10", "DOD"}));
        // PGM_NR 2 is written back, and the pgm_nr parameter of the data module is set to match.
        QCOMPARE(savedCell(text, "ZEMKZT00", 1, "PGM_NR"), QString("2"));
        QCOMPARE(e.data->parameters().value("pgm_nr"), QString("2"));
    }

    // An SVZ analysis: its work-element table, its header record, and the
    // positions renumbered when one is missing or repeated.
    void svzAnalysis() {
        Env e;
        // DOD_P=SV makes the study an SVZ analysis with its own tables.
        QStringList doc{"[DOD]", "DOD_P=SV"};
        doc << e.table("ZEMKSV02", {{{"APL_BES", "Montage"}, {"MEDIA", "alt"}}});
        doc << e.table("ZEMKSV12", {{{"POS", "10"}, {"CODE", "ZG10"}},
                                    {{"POS", "10"}, {"CODE", "ZF20"}},
                                    {{"POS", "30"}, {"CODE", "ZF50"}}});
        e.loadLines(doc);
        QCOMPARE(e.s->analysis(), StudySession::Analysis::SV);
        QCOMPARE(e.s->workElementTable(), QString("ZEMKSV12"));
        // An SVZ study opens on lower page 2, with Grid2 as the current measured grid.
        QCOMPARE(e.s->lowerPage(), 2);
        QCOMPARE(e.s->currentMeasuredIndex(), int(StudySession::Grid2));
        const QString out = e.exe + "out.dod";
        QVERIFY(e.s->DatenSpeichern(out));
        const QStringList text = savedLines(out);
        // Only the SVZ header, its work elements and DOD are written.
        QCOMPARE(headers(text), QStringList({"ZEMKSV02", "ZEMKSV12", "DOD"}));
        // Positions 10, 10, 30: the repeated 10 becomes 20, between its neighbours 10 and 30, and
        // each code stays with its row.
        QCOMPARE(savedCell(text, "ZEMKSV12", 2, "POS"), QString("20"));
        QCOMPARE(savedCell(text, "ZEMKSV12", 3, "POS"), QString("30"));
        QCOMPARE(savedCell(text, "ZEMKSV12", 2, "CODE"), QString("ZF20"));
        QCOMPARE(savedCell(text, "ZEMKSV02", 1, "MEDIA"), QString("alt"));
        QCOMPARE(savedCell(text, "ZEMKSV02", 1, "APL_BES"), QString("Montage"));
        QVERIFY(text.contains("DOD_P=SV"));
    }

    void renumberElements() {
        Env e;
        e.loadLines(e.table("ZEMKZT10", {{{"AA_NR", "7"}, {"POS", "10"}, {"FOLGE", "2"}},
                                         {{"AA_NR", "8"}, {"ZART", "TB"}},
                                         {{"AA_NR", "9"}, {"POS", "30"}}}));
        auto cells = [&e](const QString &field) {
            QStringList out;
            const int c = e.store().tableColumn("ZEMKZT10", field);
            for (int r = 1; r <= 3; ++r)
                out << e.s->StringGridAA.cell(r, c);
            return out;
        };
        // AA_NR is renumbered from 1 in row order. An empty POS becomes 11, one above the row
        // before it, and an empty FOLGE becomes 0.
        QCOMPARE(cells("AA_NR"), QStringList({"1", "2", "3"}));
        QCOMPARE(cells("POS"), QStringList({"10", "11", "30"}));
        QCOMPARE(cells("FOLGE"), QStringList({"2", "0", "0"}));
        // With elements loaded, the element grid selects whole rows and edit mode is off; newStudy
        // checks the opposite for an empty study.
        QVERIFY(e.s->StringGridAA.rowSelect());
        QCOMPARE(e.s->elementCount(), 3);
        QCOMPARE(e.s->highestElement(), 3);
        QCOMPARE(e.s->aaNrColumn(), e.store().tableColumn("ZEMKZT10", "AA_NR"));
        QCOMPARE(e.s->atgColumn(), e.store().tableColumn("ZEMKZT10", "A_TG"));
        QVERIFY(!e.s->editModeTicked());

        // A structured plan names another work-element table in its header.
        Env p;
        // A ZEMKZT10 key in DOD names the table that holds the work elements.
        p.loadLines(QStringList{"[DOD]", "ZEMKZT10=ZEMKZT11"} +
                    p.table("ZEMKZT11", {{{"AA_NR", "1"}, {"SI", "x"}}}));
        QCOMPARE(p.s->workElementTable(), QString("ZEMKZT11"));
        QCOMPARE(LastUsedRow(p.s->StringGridAA), 1);

        // A name that is no work-element table is not taken: neither an
        // unknown one (saving would make it an SVZ analysis) nor the
        // measured values (saving would overwrite them with the elements).
        for (const QString &name : {QStringLiteral("ZEM+ZT11"), QStringLiteral("ZEMKZT20")}) {
            Env u;
            // Each refused name leaves ZEMKZT10 as the work-element table, and the ZEMKZT11
            // section in the document is not read as elements.
            u.loadLines(QStringList{"[DOD]", "ZEMKZT10=" + name, "[ZEMKZT11]", "AA_NR"} +
                        u.elements(2) +
                        u.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "700"}}}));
            QCOMPARE(u.s->workElementTable(), QString("ZEMKZT10"));
            const QString out = u.exe + "out.dod";
            QVERIFY(u.s->DatenSpeichern(out));
            const QStringList text = savedLines(out);
            // The save keeps the study a time study, with its measured point and its elements in
            // place.
            QVERIFY(text.contains("DOD_P=ZT"));
            QCOMPARE(savedCell(text, "ZEMKZT20", 1, "M_FZ"), QString("700"));
            QCOMPARE(savedCell(text, "ZEMKZT10", 2, "ZART"), QString("TB"));
        }
    }

    // Recompute of the measured values (cyclic unless stated).
    void recompute_data() {
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("rows"); // "SAA AA_ZY M_FZ [SK [AA_NR]]"
        QTest::addColumn<QStringList>("field");
        QTest::addColumn<QList<QStringList>>("expected");
        // In seconds, FZEHT is M_FZ / 1000 and EZEHT is the gap / 1000. The HM cells FZ and EZ
        // divide by 600: 4400 / 600 = 7.33, and the gap 1400 / 600 = 2.33.
        QTest::newRow("cyclic in Sek")
            << true << int(TimeUnits::Sek) << QStringList{"1 1 1200", "2 1 3000", "3 1 4400"}
            << QStringList{"FZEHT", "EZEHT", "FZ", "EZ", "M_EZ"}
            << QList<QStringList>{{"1.20", "3.00", "4.40"},
                                  {"1.20", "1.80", "1.40"},
                                  {"2.00", "5.00", "7.33"},
                                  {"2.00", "3.00", "2.33"},
                                  {"1200", "1800", "1400"}};
        // A negative M_FZ marks a point: its cells carry the sign, -(3000 - 1000) = -2000, and the
        // next gap uses its magnitude, 4000 - 3000 = 1000.
        QTest::newRow("marked point")
            << true << int(TimeUnits::Sek) << QStringList{"1 1 1000", "2 1 -3000", "3 1 4000"}
            << QStringList{"FZEHT", "EZEHT", "FZ", "EZ", "M_EZ"}
            << QList<QStringList>{{"1.00", "-3.00", "4.00"},
                                  {"1.00", "-2.00", "1.00"},
                                  {"1.67", "-5.00", "6.67"},
                                  {"1.67", "-3.33", "1.67"},
                                  {"1000", "-2000", "1000"}};
        // In HM, FZEHT copies FZ: 1200 / 600 = 2.00 and 3000 / 600 = 5.00.
        QTest::newRow("HM copies the display cells")
            << true << int(TimeUnits::HM) << QStringList{"1 1 1200", "2 1 3000"}
            << QStringList{"FZ", "EZ", "FZEHT"}
            << QList<QStringList>{{"2.00", "5.00"}, {"2.00", "3.00"}, {"2.00", "5.00"}};
        // Minutes use four decimals: 1500 / 60000 = 0.0250, and the gap 3000 / 60000 = 0.0500.
        QTest::newRow("minutes with decimals")
            << true << int(TimeUnits::Min) << QStringList{"1 1 1500", "2 1 4500"}
            << QStringList{"FZEHT", "EZEHT"}
            << QList<QStringList>{{"0.0250", "0.0750"}, {"0.0250", "0.0500"}};
        // In a non-cyclic study, AA_ZY is the worker, and a single time is measured from that
        // worker's previous point: 25000 - 10000 = 15000 for worker 1.
        QTest::newRow("single times per worker")
            << false << int(TimeUnits::Sek) << QStringList{"1 1 10000", "2 2 18000", "3 1 25000"}
            << QStringList{"M_EZ", "EZEHT"}
            << QList<QStringList>{{"10000", "18000", "15000"}, {"10.00", "18.00", "15.00"}};
        // The split part gets AA_NR 20001, and its time counts toward the element: the third EZ is
        // (6200 - 2000) / 600 = 7.00.
        QTest::newRow("split within one cycle")
            << true << int(TimeUnits::HM)
            << QStringList{"1 1 2000 . 1", "2 1 3800 + 2", "2 1 6200 . 2"}
            << QStringList{"AA_NR", "SK", "EZ"}
            << QList<QStringList>{{"1", "20001", "2"}, {"", "+", ""}, {"3.33", "3.00", "7.00"}};
        // The interruption gets AA_NR 10001, and its time is left out: the third EZ is (6200 -
        // 3800) / 600 = 4.00.
        QTest::newRow("interruption")
            << true << int(TimeUnits::HM)
            << QStringList{"1 1 2000 . 1", "2 1 3800 - 2", "2 1 6200 . 2"}
            << QStringList{"AA_NR", "SK", "EZ"}
            << QList<QStringList>{{"1", "10001", "2"}, {"", "-", ""}, {"3.33", "3.00", "4.00"}};
    }
    void recompute() {
        QFETCH(bool, cyclic);
        QFETCH(int, unit);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, field);
        QFETCH(QList<QStringList>, expected);
        Env e;
        QList<Values> points;
        // A "." stands for an empty SK, so an AA_NR can still follow in the fifth place.
        for (const QString &r : rows) {
            const QStringList p = r.split(u' ');
            Values v{{"SAA", p[0]}, {"AA_ZY", p[1]}, {"M_FZ", p[2]}};
            if (p.size() > 3 && p[3] != ".") v.insert("SK", p[3]);
            if (p.size() > 4) v.insert("AA_NR", p[4]);
            points << v;
        }
        // The interval the interruption ends (HM end 6.33 = 3800 ms).
        const QStringList intervals =
            e.table("ZEMKZT60",
                    {{{"NR", "1"}, {"M_BEGINN", "2000"}, {"M_ENDE", "3800"}, {"ENDE", "6.33"}}});
        // The unit is set before loading, because the load's own recompute fills the display
        // cells.
        e.units.SetEHT(unit);
        // Only rows with an interruption need the interval it ends.
        const bool interrupted = std::any_of(rows.cbegin(), rows.cend(),
                                             [](const QString &r) { return r.contains(" - "); });
        e.loadLines(e.header(cyclic) + e.elements(3) + e.points(points) +
                    (interrupted ? intervals : QStringList()));
        for (int i = 0; i < field.size(); ++i)
            QCOMPARE(e.column(field.at(i)), expected.at(i));
        // After recomputing, the current row is the last point.
        QCOMPARE(e.s->StringGrid1.currentRow(), rows.size());
        if (cyclic) {
            // In a cyclic study, lastProgressive(0) is the magnitude of the last M_FZ; in the
            // marked row that is 4000.
            QCOMPARE(e.s->lastProgressive(0), qAbs(e.cell(rows.size(), "M_FZ").toLongLong()));
        } else {
            // In a non-cyclic study, each worker has its own last progressive time.
            QCOMPARE(e.s->lastProgressive(1), qint64(25000));
            QCOMPARE(e.s->lastProgressive(2), qint64(18000));
        }
        // A second recompute gives the same cells.
        const QStringList before = e.s->StringGrid1.rowCells(2);
        // Recomputing the unchanged grid gives the same cells.
        e.s->MWInit(e.s->StringGrid1);
        QCOMPARE(e.s->StringGrid1.rowCells(2), before);
    }

    // An interruption recorded since the last save: its interval has no HM
    // cells yet, and the save must still count it as an interruption, not
    // as a part of the element.
    void newInterruptionIsSavedAsOne() {
        Env e;
        e.units.SetEHT(TimeUnits::Sek);
        // Only one point is loaded; the next two are entered into the grid after loading.
        e.loadLines(e.elements(2) + e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "2000"}}}));
        StringGrid &g = e.s->StringGrid1;
        // The helper sets the number cell and gives SAA and AA_NR the same value, as freshly
        // recorded rows carry them.
        const auto point = [&](int r, const char *saa, const char *ms, const char *sk) {
            EnsureRow(g, r);
            g.setCell(r, 0, QString::number(r));
            g.setCell(r, e.col("SAA"), saa);
            g.setCell(r, e.col("AA_NR"), saa);
            g.setCell(r, e.col("AA_ZY"), "1");
            g.setCell(r, e.col("M_FZ"), ms);
            g.setCell(r, e.col("SK"), sk);
        };
        point(2, "2", "3800", "-");
        point(3, "2", "6200", "");
        StringGrid &i = e.s->StringGrid3;
        const auto c60 = [&](const char *f) { return e.store().tableColumn("ZEMKZT60", f); };
        // The interval gets only its ms cells, not its HM cells BEGINN and ENDE.
        i.setCell(1, c60("NR"), "1");
        i.setCell(1, c60("M_BEGINN"), "2000");
        i.setCell(1, c60("M_ENDE"), "3800");
        i.setCell(1, c60("M_DAUER"), "1800");
        const QString out = e.exe + "out.dod";
        QVERIFY(e.s->DatenSpeichern(out));
        const QStringList text = savedLines(out);
        // The save marks the row as an interruption with AA_NR 10001, as recompute's interruption
        // row does.
        QCOMPARE(savedCell(text, "ZEMKZT20", 2, "AA_NR"), QString("10001"));
        QCOMPARE(savedCell(text, "ZEMKZT20", 2, "SK"), QString("-"));
        // (6200 - 3800) / 600 = 4.00: the interruption's time is not counted in the element's
        // time.
        QCOMPARE(savedCell(text, "ZEMKZT20", 3, "EZ"), QString("4.00"));
        // The missing HM end is filled from M_ENDE: 3800 / 600 = 6.33.
        QCOMPARE(savedCell(text, "ZEMKZT60", 1, "ENDE"), QString("6.33"));
        // The save derives the HM cells without leaving the unit changed, so FZEHT stays in
        // seconds: 6200 / 1000 = 6.20.
        QCOMPARE(e.units.currentUnit(), int(TimeUnits::Sek));
        QCOMPARE(savedCell(text, "ZEMKZT20", 3, "FZEHT"), QString("6.20"));
    }

    // The recording state a recompute leaves, announced after each one,
    // also of an emptied table.
    void recomputeState() {
        Env e;
        // Counts each measuredValuesRecomputed signal, including the one the load sends.
        QSignalSpy recomputed(e.s.get(), &StudySession::measuredValuesRecomputed);
        e.loadLines(e.elements(2) + e.points({{{"SAA", "1"}, {"AA_ZY", "3"}, {"M_FZ", "100"}},
                                              {{"SAA", "2"}, {"AA_ZY", "5"}, {"M_FZ", "900"}},
                                              {{"SAA", "1"}, {"AA_ZY", "4"}, {"M_FZ", "1400"}}}));
        QCOMPARE(recomputed.size(), 1);
        // Per element, the highest cycle counts: element 1 has cycles 3 and 4, element 2 has 5.
        // maxCycle is 5, and LastFZ is the last point's 1400.
        QCOMPARE(e.s->cycleCounter(1), 4);
        QCOMPARE(e.s->cycleCounter(2), 5);
        QCOMPARE(e.s->maxCycle(), 5);
        QCOMPARE(e.s->LastFZ(), qint64(1400));
        e.s->setMaxCycle(9);
        QCOMPARE(e.s->maxCycle(), 9);
        e.s->setDirectionMarker(">");
        e.s->setSplitMarker("+");
        e.s->setPendingPosition(77);
        // A recompute resets maxCycle, the direction and split markers and the pending position to
        // what the grid gives.
        e.s->MWInit(e.s->StringGrid1);
        QCOMPARE(recomputed.size(), 2);
        QCOMPARE(e.s->maxCycle(), 5);
        QCOMPARE(e.s->directionMarker(), QString("v"));
        QCOMPARE(e.s->splitMarker(), QString());
        QCOMPARE(e.s->pendingPosition(), qint64(0));
        // Emptying the measured grid announces a recompute too and leaves maxCycle at 0.
        QVERIFY(e.s->ZADel(e.s->StringGrid1, 0));
        QCOMPARE(recomputed.size(), 3);
        QCOMPARE(e.s->maxCycle(), 0);
    }

    // A recompute of a grid the last one left as it was takes what that one
    // found; a changed unit, cell or interval is recomputed all the same.
    void recomputeFollowsItsInputs() {
        Env e;
        e.units.SetEHT(TimeUnits::HM);
        e.loadLines(e.header(true) + e.elements(2) +
                    e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "1200"}},
                              {{"SAA", "2"}, {"AA_ZY", "1"}, {"M_FZ", "3000"}}}));
        StringGrid &g = e.s->StringGrid1;
        // The first explicit recompute after loading, in HM: 1200 / 600 = 2.00.
        e.s->MWInit(g);
        QCOMPARE(e.column("FZEHT"), QStringList({"2.00", "5.00"}));
        e.units.SetEHT(TimeUnits::Sek);
        // Only the unit changed, yet the display cells are rebuilt in seconds.
        e.s->MWInit(g);
        QCOMPARE(e.column("FZEHT"), QStringList({"1.20", "3.00"}));
        g.setCell(2, e.col("M_FZ"), "4500");
        // A changed M_FZ is recomputed: 4500 - 1200 = 3300, and LastFZ follows it.
        e.s->MWInit(g);
        QCOMPARE(e.column("M_EZ"), QStringList({"1200", "3300"}));
        QCOMPARE(e.s->LastFZ(), qint64(4500));
        e.s->setLastProgressive(0, 99);
        // Writing 99 into lastProgressive(0) does not change the LastFZ the next recompute
        // reports.
        e.s->MWInit(g);
        QCOMPARE(e.s->LastFZ(), qint64(4500));
    }

    // Interval display cells, durations, and the display cells of one row.
    void intervalColumns() {
        Env e;
        e.units.SetEHT(TimeUnits::Min);
        e.loadLines(
            e.table("ZEMKZT60", {{{"NR", "1"},
                                  {"M_BEGINN", "1200"},
                                  {"M_ENDE", "4400"},
                                  {"M_DAUER", "3200"},
                                  {"BEGINN", "2"},
                                  {"ENDE", "7"}},
                                 {{"NR", "2"}, {"M_BEGINN", "-6000"}, {"M_ENDE", "9000"}}}));
        StringGrid &g = e.s->StringGrid3;
        auto c = [&](int r, const char *f) {
            return g.cell(r, e.store().tableColumn("ZEMKZT60", f));
        };
        // In minutes: 1200 / 60000 = 0.0200, 4400 / 60000 = 0.0733 and 3200 / 60000 = 0.0533.
        // DAUER in HM is 3200 / 600 = 5.33.
        QCOMPARE(c(1, "BEGINNEHT"), QString("0.0200"));
        QCOMPARE(c(1, "ENDEEHT"), QString("0.0733"));
        QCOMPARE(c(1, "DAUEREHT"), QString("0.0533"));
        QCOMPARE(c(1, "DAUER"), QString("5.33"));
        // A negative M_BEGINN keeps its sign: -6000 / 60000 = -0.1000.
        QCOMPARE(c(2, "BEGINNEHT"), QString("-0.1000"));
        QCOMPARE(c(2, "DAUEREHT"), QString("0.05"));

        // One measured row: the single time from the previous point of the
        // same worker.
        Env n;
        n.units.SetEHT(TimeUnits::Sek);
        n.loadLines(n.header(false) + n.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "4000"}},
                                                {{"SAA", "2"}, {"AA_ZY", "2"}, {"M_FZ", "6000"}},
                                                {{"SAA", "3"}, {"AA_ZY", "1"}, {"M_FZ", "9000"}}}));
        // The cell is spoiled first, so the check shows that the call rewrites it.
        n.s->StringGrid1.setCell(3, n.col("EZEHT"), "x");
        n.s->ReadColEHTZeile(n.s->StringGrid1, 3, 0, 1);
        // Row 3 is worker 1 again, so 9000 - 4000 = 5000 ms, which is 5.00 s, skipping worker 2's
        // row.
        QCOMPARE(n.cell(3, "EZEHT"), QString("5.00"));
        // Member 2 (the HM cells) is derived while the unit is HM.
        n.units.SetEHT(TimeUnits::HM);
        n.s->StringGrid1.setCell(3, n.col("EZ"), "x");
        n.s->ReadColEHTZeile(n.s->StringGrid1, 3, 0, 2);
        // FZ is 9000 / 600 = 15.00, and EZ is the same 5000 ms gap, 5000 / 600 = 8.33.
        QCOMPARE(n.cell(3, "FZ"), QString("15.00"));
        QCOMPARE(n.cell(3, "EZ"), QString("8.33"));
    }

    void writeSfz_data() {
        QTest::addColumn<QString>("fz");
        QTest::addColumn<QString>("sfz");
        QTest::newRow("plain") << "12"
                               << "12";
        // SFZ takes the magnitude of FZ.
        QTest::newRow("marked") << "-7"
                                << "7";
        QTest::newRow("empty") << ""
                               << "";
        // Zero and non-numeric FZ leave SFZ empty; a decimal is kept as written.
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("decimal") << "2.50"
                                 << "2.50";
        QTest::newRow("text") << "abc"
                              << "";
    }
    void writeSfz() {
        QFETCH(QString, fz);
        QFETCH(QString, sfz);
        Env e;
        e.loadLines(e.elements(1));
        e.s->StringGrid1.setCell(1, e.col("FZ"), fz);
        // A preset value, so an empty expectation shows that WriteSFZ clears the cell rather than
        // leaving it alone.
        e.s->StringGrid1.setCell(1, e.col("SFZ"), "99");
        e.s->WriteSFZ(e.s->StringGrid1);
        QCOMPARE(e.cell(1, "SFZ"), sfz);
    }

    // When closing and the "Speichern" buttons ask, show the dialog or save.
    void checkSave_data() {
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("elements");
        // By the row names, 3 is closing, 1 is Speichern and 2 is Speichern unter.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");  // "yes", "no", a file name or "" (cancel)
        QTest::addColumn<bool>("asked");      // Yes/No question shown
        QTest::addColumn<bool>("dialog");     // save dialog shown
        QTest::addColumn<QString>("savedTo"); // "study", "new" or ""
        QTest::newRow("closing unchanged") << true << false << 2 << 3 << "" << false << false << "";
        QTest::newRow("closing changed, yes")
            << true << true << 2 << 3 << "yes" << true << false << "study";
        QTest::newRow("closing changed, no")
            << true << true << 2 << 3 << "no" << true << false << "";
        QTest::newRow("closing new study")
            << false << true << 2 << 3 << "new" << false << true << "new";
        QTest::newRow("new study, dialog cancelled")
            << false << true << 2 << 1 << "" << false << true << "";
        QTest::newRow("save existing")
            << true << false << 2 << 1 << "" << false << false << "study";
        QTest::newRow("save as") << true << false << 2 << 2 << "new" << false << true << "new";
        // Without work elements nothing is asked and nothing is saved, even when the study has
        // changed.
        QTest::newRow("no work elements")
            << true << true << 0 << 3 << "yes" << false << false << "";
        QTest::newRow("no work elements, new")
            << false << true << 0 << 1 << "new" << false << false << "";
    }
    void checkSave() {
        QFETCH(bool, hasFile);
        QFETCH(bool, modified);
        QFETCH(int, elements);
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, dialog);
        QFETCH(QString, savedTo);
        Env e;
        // The [X] section keeps the file from being empty when the element count is zero.
        const QString study = e.write("study.dod", QStringList{"[X]", "y"} + e.elements(elements));
        const QByteArray original = readBytes(study);
        const QString fresh = e.exe + "neu/fresh.dod";
        // The directory must exist so the new study can be written into it.
        QDir().mkpath(e.exe + "neu");
        if (hasFile)
            e.load(study);
        else {
            // A study with no path: read, then its path cleared, so it looks like a new study.
            e.s->vReadDatList(study);
            e.s->setStudyPath(QString());
        }
        e.s->setModified(modified);
        // Queued answers and file names are what the dialog doubles return instead of asking a
        // user.
        if (answer == "yes") e.dialogs.answers << UserDialogs::Answer::Yes;
        if (answer == "no") e.dialogs.answers << UserDialogs::Answer::No;
        if (answer == "new") e.dialogs.fileNames << fresh;

        // The return value tells whether the save dialog was shown.
        const bool shown = e.s->CheckSave(mode);
        QCOMPARE(shown, dialog);
        QCOMPARE(e.dialogs.questions.size(), asked ? 1 : 0);
        if (asked) {
            // The question names the study file first and ends with the message PGMP11.
            QVERIFY(e.dialogs.questions.first().startsWith(study));
            QVERIFY(e.dialogs.questions.first().endsWith(e.data->messages().GetMsg("PGMP11")));
        }
        QCOMPARE(readBytes(study) != original, savedTo == "study");
        QCOMPARE(QFileInfo::exists(fresh), savedTo == "new");
        if (savedTo == "new")
            QCOMPARE(e.s->studyPath(), fresh);
        else
            QCOMPARE(e.s->studyPath(), hasFile ? study : QString());
        // The study stays modified only when it was modified and nothing was saved.
        QCOMPARE(e.s->isModified(), savedTo.isEmpty() && modified);
    }

    void saveFailureKeepsModified() {
        Env e;
        const QString study = e.loadLines(e.elements(1));
        // A plain file named datei, so datei/unter.dod cannot be created.
        QVERIFY(writeBytes(e.exe + "datei", "x"));
        e.s->setModified(true);
        // The failed save shows one message, keeps the modified flag, leaves the session not busy
        // and keeps the old path.
        QVERIFY(!e.s->DatenSpeichern(e.exe + "datei/unter.dod"));
        QVERIFY(e.s->isModified());
        QCOMPARE(e.dialogs.messages.size(), 1);
        QVERIFY(!e.s->isBusy());
        QCOMPARE(e.s->studyPath(), study);
    }

    void newStudy() {
        Env e;
        const QString study = e.loadLines(
            QStringList{"[DOD]", "DOD_START=3000", "EIGEN=1"} + e.elements(2) +
            e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "5000"}}}) +
            e.table("ZEMKZTPO", {{{"AA_NR", "1"}, {"MNR", "1"}}}) +
            e.table("ZEMKZT60", {{{"NR", "1"}, {"M_BEGINN", "3000"}, {"M_ENDE", "4000"}}}));
        const QByteArray before = readBytes(study);
        // Video control is on beforehand, so the check below shows that Datei_Neu turns it off.
        e.s->setVideoControl(true);
        e.s->Datei_Neu();
        // The open study is given up as it is: the caller has asked about it.
        QCOMPARE(readBytes(study), before);
        // Datei_Neu asks nothing itself; the caller asks before calling it.
        QVERIFY(e.dialogs.questions.isEmpty());
        QVERIFY(e.s->documentText().isEmpty());
        QCOMPARE(e.s->studyPath(), QString());
        QCOMPARE(e.main.caption, QString());
        QCOMPARE(LastUsedRow(e.s->StringGrid1), 0);
        QCOMPARE(LastUsedRow(e.s->StringGrid3), 0);
        QCOMPARE(LastUsedRow(e.s->StringGridAA), 0);
        QCOMPARE(LastUsedRow(e.s->StringGridO), 0);
        // The empty element grid still numbers its first row.
        QCOMPARE(e.s->StringGridAA.cell(1, 0), QString("1"));
        QVERIFY(!e.s->StringGridAA.rowSelect());
        QVERIFY(e.s->editModeTicked());
        QVERIFY(!e.s->videoControl());
        // The parameter is written as "0" when the video control goes off.
        QCOMPARE(e.data->parameters().value("cbVideoSt"), QString("0"));
        QCOMPARE(e.s->headerValue("EIGEN"), QString());
        // The new header drops keys such as EIGEN and sets DOD_PGM afresh.
        QCOMPARE(e.s->headerValue("DOD_PGM"), QString("ZiziVudiz"));
        QCOMPARE(e.units.studyOrigin(), qint64(0));
        QCOMPARE(e.s->elementCount(), 0);
        // Without work elements nothing is saved, not even by "Speichern".
        e.dialogs.fileNames << e.exe + "nie.dod";
        e.s->agbSpeichernClick();
        // The queued file name is still there, so no save dialog was opened.
        QCOMPARE(e.dialogs.fileNames.size(), 1);
        QVERIFY(e.dialogs.questions.isEmpty());
        QVERIFY(!QFileInfo::exists(e.exe + "nie.dod"));
    }

    void emptyTables_data() {
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<bool>("yes");
        QTest::newRow("cyclic, yes") << true << true;
        QTest::newRow("cyclic, no") << true << false;
        QTest::newRow("non-cyclic, yes") << false << true;
    }
    void emptyTables() {
        QFETCH(bool, cyclic);
        QFETCH(bool, yes);
        Env e;
        e.loadLines(e.header(cyclic) +
                    e.table("ZEMKZT10", {{{"AA_NR", "1"}, {"AUSB", "1"}, {"RF_NR", "4"}}}) +
                    e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "5000"}}}) +
                    e.table("ZEMKZT60", {{{"NR", "1"}, {"M_BEGINN", "3000"}, {"M_ENDE", "4000"}}}));
        e.s->setVideoControl(true);
        e.dialogs.answers << (yes ? UserDialogs::Answer::Yes : UserDialogs::Answer::No);
        // The result follows the answer to the single question.
        QCOMPARE(e.s->AlleMesswertelschen(), yes);
        QCOMPARE(e.dialogs.questions.size(), 1);
        // The table by its caption, not by its internal name.
        QVERIFY(e.dialogs.questions.first().startsWith("Messwerte\n\n"));
        QVERIFY(e.dialogs.questions.first().endsWith(e.data->messages().GetMsg("ASCP11")));
        QCOMPARE(LastUsedRow(e.s->StringGrid1), yes ? 0 : 1);
        // On yes, the intervals are emptied only in a cyclic study; in a non-cyclic one they stay.
        QCOMPARE(LastUsedRow(e.s->StringGrid3), yes && cyclic ? 0 : 1);
        const int ausb = e.store().tableColumn("ZEMKZT10", "AUSB");
        const int rf = e.store().tableColumn("ZEMKZT10", "RF_NR");
        // On yes, the AUSB and RF_NR cells of the work elements are cleared too.
        QCOMPARE(e.s->StringGridAA.cell(1, ausb), yes ? QString() : QString("1"));
        QCOMPARE(e.s->StringGridAA.cell(1, rf), yes ? QString() : QString("4"));
        // The video control goes off, and the study is marked modified, only on yes.
        QCOMPARE(e.s->videoControl(), !yes);
        QCOMPARE(e.s->isModified(), yes);

        // ZADel without asking; the work elements reset the element count.
        e.s->setNextElement(1);
        // ZADel empties the element grid without a question and resets the element count and the
        // next element to 0.
        QVERIFY(e.s->ZADel(e.s->StringGridAA, 0));
        QCOMPARE(e.dialogs.questions.size(), 1);
        QCOMPARE(e.s->elementCount(), 0);
        QCOMPARE(e.s->nextElement(), 0);
        QCOMPARE(LastUsedRow(e.s->StringGridAA), 0);
    }

    // Record forms: labels, values, memo lines, digits-only edit boxes.
    void recordForms() {
        Env e;
        e.loadLines(e.header() + e.elements(1));
        const QStringList fields = e.store().fieldList("ZEMKZT00");
        QStringList record(fields.size());
        record[fields.indexOf("PGM_NR")] = "1";
        // QChar(6) separates the lines of a memo value inside a cell.
        record[fields.indexOf("BESCHR")] = QString("Zeile 1") + QChar(6) + "Zeile 2";
        record[fields.indexOf("ZA_NR")] = "ZA-7";
        // A grid row holds the number cell first, so the fields start at index 1, the 1 passed to
        // FormReadSatz and FormWriteSatz.
        const QStringList row = QStringList{"9"} + record; // a grid row: number cell first

        RecordForm form;
        form.add("f00_BESCHR", true);
        form.add("f00_PGM_NR");
        form.add("f00_ZA_NR");
        form.add("t00_ZA_NR");
        form.add("l00_ZAB");
        form.add("l00_ABL_NR");
        form.add("f00_ABL_NR");
        form.add("f00_UNBEKANNT");
        form.add("f50_ZAB");
        form.controls["f00_UNBEKANNT"].text = "bleibt";
        // Controls are matched to fields by the name after the prefix; an "f00_" control receives
        // the value.
        e.s->FormReadSatz(form, row, "ZEMKZT00", 1);
        // The memo control shows each QChar(6) as a line break.
        QCOMPARE(form.text("f00_BESCHR"), QString("Zeile 1\nZeile 2"));
        QCOMPARE(form.text("f00_PGM_NR"), QString("1"));
        // The PGM_NR edit accepts digits only; the ZA_NR edit does not.
        QVERIFY(form.controls["f00_PGM_NR"].digitsOnly);
        QVERIFY(!form.controls["f00_ZA_NR"].digitsOnly);
        QCOMPARE(form.text("t00_ZA_NR"), QString("ZA-7"));
        // "l00_" labels get the field's caption, here Beginn, or for ABL_NR the message of that
        // name.
        QCOMPARE(form.text("l00_ZAB"), QString("Beginn"));
        QCOMPARE(form.text("l00_ABL_NR"), e.data->messages().GetMsg("ABL_NR"));
        QVERIFY(!form.text("l00_ABL_NR").isEmpty());
        // ABL_NR, empty in the record, shows the study's file name.
        QCOMPARE(form.text("f00_ABL_NR"), QString("study.dod"));
        // A control for an unknown field keeps its text.
        QCOMPARE(form.text("f00_UNBEKANNT"), QString("bleibt"));
        // An "f50_" control is not filled from a ZEMKZT00 record.
        QCOMPARE(form.text("f50_ZAB"), QString());

        QStringList back = row;
        // With nothing changed, FormWriteSatz reports false.
        QVERIFY(!e.s->FormWriteSatz(form, back, "ZEMKZT00", 1));
        // Both CRLF and LF become QChar(6) when written back.
        form.controls["f00_BESCHR"].text = "a\r\nb\nc";
        // A "t00_" control is shown but not written back: ZA_NR keeps ZA-7.
        form.controls["t00_ZA_NR"].text = "ignoriert";
        QVERIFY(e.s->FormWriteSatz(form, back, "ZEMKZT00", 1));
        QCOMPARE(back.at(1 + fields.indexOf("BESCHR")),
                 QString("a") + QChar(6) + "b" + QChar(6) + "c");
        QCOMPARE(back.at(1 + fields.indexOf("ZA_NR")), QString("ZA-7"));
        QCOMPARE(back.size(), row.size());
    }

    void readDaten() {
        Env e;
        e.loadLines(e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "500"}},
                              {{"SAA", "2"}, {"AA_ZY", "1"}, {"M_FZ", "900"}}}));
        // Read_Daten copies the measured grid into StringGridMWD, row for row.
        e.s->Read_Daten();
        StringGrid &d = e.s->StringGridMWD;
        QCOMPARE(d.gridRowCount(), e.s->StringGrid1.gridRowCount());
        QCOMPARE(d.rowCells(2), e.s->StringGrid1.rowCells(2));
        // The copy is tied to the measured table, and its SAA caption reads AA.
        QCOMPARE(e.store().tableOfGrid("StringGridMWD"), QString("ZEMKZT20"));
        QCOMPARE(d.cell(0, e.col("SAA")).trimmed(), QString("AA"));
    }

    // The study time origin and what the main window is told.
    void studyOrigin() {
        Env e;
        // A video length of 60000 ms for the main window.
        e.main.length = 60000;
        e.units.SetEHT(TimeUnits::Sek);
        // DOD_LG is empty and DOD_ZYK gives 7 simulation cycles.
        e.loadLines(QStringList{"[DOD]", "DOD_START=4200", "DOD_LG=", "DOD_ZYK=7"} + e.elements(1) +
                    e.points({{{"SAA", "1"}, {"AA_ZY", "1"}, {"M_FZ", "30000"}}}));
        QCOMPARE(e.units.studyOrigin(), qint64(4200));
        // The caption shows the origin in seconds: 4200 / 1000 = 4.20.
        QCOMPARE(e.s->startCaption(), e.data->messages().GetMsg("PGMV03") + "\n4.20");
        // Video length minus origin, in seconds: (60000 - 4200) / 1000 = 55.80.
        QCOMPARE(e.main.lengthText, QString("55.80"));
        // The empty DOD_LG yields a rating of 100.
        QCOMPARE(e.s->simulationRating(), 100);
        QCOMPARE(e.s->simulationCycles(), 7);
        // The player goes to the origin and then to the last point.
        QVERIFY(e.main.seeks.contains(4200));
        // The last seek is the origin plus the last point: 4200 + 30000 = 34200.
        QCOMPARE(e.main.seeks.last(), qint64(34200));
        QCOMPARE(e.s->StringGrid1.currentRow(), 1);
        // The loaded study becomes the only recent file.
        QCOMPARE(e.main.recentFiles, QStringList{e.s->studyPath()});

        // Closing the window: the origin goes, so does the study path.
        const QString file = e.s->studyPath();
        const QByteArray bytes = readBytes(file);
        e.main.clockRunning = true;
        e.s->FormClose(nullptr); // no study clock: the main window's display stops
        // Closing clears the origin and the study path, without saving or asking.
        QCOMPARE(e.units.studyOrigin(), qint64(0));
        QCOMPARE(e.s->studyPath(), QString());
        QVERIFY(!e.main.clockRunning);
        QCOMPARE(readBytes(file), bytes); // unchanged: not saved, nothing asked
        QVERIFY(e.dialogs.questions.isEmpty());
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestStudySession)
#include "test_study_session.moc"
