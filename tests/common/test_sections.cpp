// Section mechanics on line lists and the profile-rule INI layer.
#include "common/ini_file.h"
#include "common/sections.h"
#include "common/text_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Splits at every '|', so "||" gives a blank line and "" gives one empty line, not an empty list;
// rows that need no lines use QStringList() instead.
static QStringList L(const char *text) {
    // '|' separates lines in the tables below.
    return QString::fromUtf8(text).split(u'|');
}

// An unopenable file gives an empty array, so the failure test can compare contents without a
// separate check.
static QByteArray readBytes(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static void writeBytes(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class TestSections : public QObject {
    Q_OBJECT
private slots:
    // CRLF, LF and CR each end a line, blank lines inside are kept, a final break adds no empty
    // line, and empty text gives no lines.
    void linesOfText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("crlf") << "a\r\nb\r\n" << L("a|b");
        QTest::newRow("mixed breaks") << "a\nb\rc" << L("a|b|c");
        QTest::newRow("blank lines kept") << "a\r\n\r\nb" << L("a||b");
    }
    void linesOfText() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(LinesOfText(text), lines);
    }

    // Header names match case-sensitively and text after the closing bracket is ignored. A section
    // ends at the next header of the same bracket kind, trailing blank and end-of-file marker
    // lines are trimmed, the first of two equal headers wins, and a header with no lines counts as
    // not found.
    void getSection_data() {
        QTest::addColumn<QStringList>("src");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("braces");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("dest");
        const QStringList abc = L("[A]|x=1|[B]|y=2||[C]");
        QTest::newRow("middle, trailing blank trimmed") << abc << "B" << false << true << L("y=2");
        QTest::newRow("header on the last line") << abc << "C" << false << false << QStringList();
        QTest::newRow("first") << abc << "A" << false << true << L("x=1");
        QTest::newRow("next header last line")
            << L("[A]|x=1|[B]") << "A" << false << true << L("x=1");
        QTest::newRow("case-sensitive") << abc << "a" << false << false << QStringList();
        QTest::newRow("remark after header")
            << L("[A] remark|x=1") << "A" << false << true << L("x=1");
        QTest::newRow("other bracket kind does not end")
            << L("{A}|x=1|[B]|{C}|z") << "A" << true << true << L("x=1|[B]");
        QTest::newRow("first of two headers wins")
            << L("[A]|x=1|[A]|x=2") << "A" << false << true << L("x=1");
        QTest::newRow("end-of-file markers trimmed")
            << L("[A]|x=1|\x1a|  ") << "A" << false << true << L("x=1");
        QTest::newRow("empty list") << QStringList() << "A" << false << false << QStringList();
        QTest::newRow("empty section") << L("[A]|[B]|y") << "A" << false << false << QStringList();
    }
    void getSection() {
        QFETCH(QStringList, src);
        QFETCH(QString, name);
        QFETCH(bool, braces);
        QFETCH(bool, found);
        QFETCH(QStringList, dest);
        // The stale entry proves that GetSection clears its output, also when nothing is found.
        QStringList out = {QStringLiteral("stale")};
        QCOMPARE(GetSection(name, braces, src, out), found);
        QCOMPARE(out, dest);
    }

    // Besides the section lines, lines starting with ". " or an apostrophe are dropped, remarks
    // after an apostrophe are cut and blanks are trimmed.
    void extractSectionCleans() {
        QStringList out;
        QVERIFY(ExtractSection("P", false, L("[P]|. comment|A=1 ' note|'only note|  B=2  |[Q]|x"),
                               out));
        QCOMPARE(out, L("A=1|B=2"));
    }

    // The old section is removed and the new one appended at the end, after one blank line once
    // trailing blank lines are trimmed; no lines means delete only, an empty text gets no blank
    // line, and a line merely containing "[A]" is no header.
    void putAndDelete_data() {
        QTest::addColumn<QStringList>("dest");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("replaced section moves to the end")
            << L("[A]|x=1|[B]|y=2") << L("z=3") << L("[B]|y=2||[A]|z=3");
        QTest::newRow("no lines deletes") << L("[A]|x=1|[B]|y=2") << QStringList() << L("[B]|y=2");
        QTest::newRow("appended after trimmed blank lines")
            << L("[B]|y=2|||") << L("z=3") << L("[B]|y=2||[A]|z=3");
        QTest::newRow("into an empty text") << QStringList() << L("z=3") << L("[A]|z=3");
        QTest::newRow("line merely containing the header stays")
            << L("[B]|v=[A]|[A]|x=1") << QStringList() << L("[B]|v=[A]");
    }
    void putAndDelete() {
        QFETCH(QStringList, dest);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        PutSection("A", false, lines, dest);
        QCOMPARE(dest, expected);
    }

    // With the header absent the call returns false and leaves the list as it was, also when the
    // list is empty.
    void deleteSectionMissing() {
        QStringList dest = L("[B]|y=2");
        QVERIFY(!DeleteSection("A", false, dest));
        QCOMPARE(dest, L("[B]|y=2"));
        QStringList empty;
        QVERIFY(!DeleteSection("A", false, empty));
    }

    // The list is replaced, names starting with "_" are skipped, only the requested bracket kind
    // is read ({} when true), and the count returned equals the names kept.
    void sectionNames() {
        QStringList names = {QStringLiteral("stale")};
        QCOMPARE(SectionNames(false, L("[ABC]|x=1|[_HIDDEN]|{BR}|[ZEMKZT20]"), names), 2);
        QCOMPARE(names, L("ABC|ZEMKZT20"));
        QCOMPARE(SectionNames(true, L("[ABC]|{BR}"), names), 1);
        QCOMPARE(names, L("BR"));
    }

    // A missing file gives false. The file is not read as UTF-8: its single high byte must come
    // back as the one character in the comparison.
    void readFileSection() {
        QTemporaryDir dir;
        const QString f = dir.filePath("a.ini");
        QStringList none;
        QVERIFY(!ReadFileSection(f, "A", none));
        writeBytes(f, "[A]\r\nk=\xe4\r\n[B]\r\n");
        QStringList out;
        QVERIFY(ReadFileSection(f, "A", out));
        QCOMPARE(out, QStringList{QStringLiteral("k=ä")});
        QStringList names;
        QCOMPARE(SectionNamesOfFile(f, names), 2);
    }

    // --- profile layer -----------------------------------------------------

    void iniRead_data() {
        // Sections and keys match in any case and only the first section of a name is seen; ';'
        // lines are comments and the first duplicate key wins. The raw read removes double or
        // single quotes around a value but keeps an apostrophe remark; the text read also cuts at
        // the apostrophe, even inside double quotes; a miss gives the default "-".
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");
        const QByteArray f = "; comment\r\n[Dirs]\r\nPath=C:\\Daten 'remark\r\n"
                             "Quoted=\"C:\\A B\\\"\r\nSingle='x y'\r\n  Spaced  =  v  \r\n"
                             "dup=first\r\nDUP=second\r\n;Hidden=1\r\nQuoteComment=\"a'b\"\r\n"
                             "[dirs]\r\nLater=1\r\n[Other]\r\nPath=other\r\n";
        QTest::newRow("comment cut") << f << "Dirs"
                                     << "Path"
                                     << "C:\\Daten 'remark"
                                     << "C:\\Daten";
        QTest::newRow("double quotes") << f << "Dirs"
                                       << "Quoted"
                                       << "C:\\A B\\"
                                       << "C:\\A B\\";
        QTest::newRow("single quotes (raw only)") << f << "Dirs"
                                                  << "Single"
                                                  << "x y"
                                                  << "x y";
        QTest::newRow("trimmed key and value") << f << "Dirs"
                                               << "spaced"
                                               << "v"
                                               << "v";
        QTest::newRow("case-insensitive section") << f << "DIRS"
                                                  << "path"
                                                  << "C:\\Daten 'remark"
                                                  << "C:\\Daten";
        QTest::newRow("first occurrence wins") << f << "Dirs"
                                               << "dup"
                                               << "first"
                                               << "first";
        QTest::newRow("comment line is no key") << f << "Dirs"
                                                << "Hidden"
                                                << "-"
                                                << "-";
        QTest::newRow("apostrophe inside quotes still a comment") << f << "Dirs"
                                                                  << "QuoteComment"
                                                                  << "a'b"
                                                                  << "a";
        QTest::newRow("second section of the same name unseen") << f << "Dirs"
                                                                << "Later"
                                                                << "-"
                                                                << "-";
        QTest::newRow("missing section") << f << "None"
                                         << "Path"
                                         << "-"
                                         << "-";
    }
    void iniRead() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, raw);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString f = dir.filePath("s.ini");
        writeBytes(f, file);
        QCOMPARE(IniReadRaw(f, section, key, "-"), raw);
        QCOMPARE(IniReadText(f, section, key, "-"), text);
    }

    // A value longer than kIniMaxValueLength is cut to exactly that length; IniReadInt gives the
    // default for a missing key or a missing file.
    void iniValueCut() {
        QTemporaryDir dir;
        const QString f = dir.filePath("long.ini");
        writeBytes(f, "[S]\r\nk=" + QByteArray(3000, 'x') + "\r\n");
        QCOMPARE(IniReadRaw(f, "S", "k").size(), kIniMaxValueLength);
        QCOMPARE(IniReadInt(f, "S", "missing", 7), 7);
        QCOMPARE(IniReadInt(QString(dir.filePath("none.ini")), "S", "k", 3), 3);
    }

    // A write changes only its own key; every other byte stays.
    void iniWriteKeepsOtherLines_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        // The file mixes CRLF with a bare LF, ends without a break and holds a non-ASCII byte, so
        // the byte comparison proves untouched lines keep their exact bytes and breaks.
        const QByteArray f = "; Kopf \xe4\r\n[A]\r\nx = 1 'note\r\nY=2\n\r\n[B]\r\nz=3";
        // Section and key match in any case and the replaced line keeps the file's key spelling as
        // "x=9", losing its blanks and remark. A new key goes after the section's last non-blank
        // line with CRLF, a missing final break is added first, and a new section goes at the end.
        QTest::newRow("replace existing, keep key spelling")
            << f << "a"
            << "X" << QByteArray("; Kopf \xe4\r\n[A]\r\nx=9\r\nY=2\n\r\n[B]\r\nz=3");
        QTest::newRow("new key after last line of section")
            << f << "A"
            << "w" << QByteArray("; Kopf \xe4\r\n[A]\r\nx = 1 'note\r\nY=2\nw=9\r\n\r\n[B]\r\nz=3");
        QTest::newRow("new key in last section without final break")
            << f << "B"
            << "q"
            << QByteArray("; Kopf \xe4\r\n[A]\r\nx = 1 'note\r\nY=2\n\r\n[B]\r\nz=3\r\nq=9\r\n");
        QTest::newRow("new section at the end")
            << f << "C"
            << "k"
            << QByteArray(
                   "; Kopf \xe4\r\n[A]\r\nx = 1 'note\r\nY=2\n\r\n[B]\r\nz=3\r\n[C]\r\nk=9\r\n");
        QTest::newRow("new file") << QByteArray() << "S"
                                  << "k" << QByteArray("[S]\r\nk=9\r\n");
    }
    void iniWriteKeepsOtherLines() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString f = dir.filePath("w.ini");
        if (!before.isEmpty()) writeBytes(f, before);
        QVERIFY(IniWrite(f, section, key, "9"));
        QCOMPARE(readBytes(f), after);
        // Reading the value back checks that the written line is found again by the reader.
        QCOMPARE(IniReadText(f, section, key), QStringLiteral("9"));
    }

    // The folder part of this path is a plain file, so the INI file cannot be created; IniWrite
    // must return false and leave that file's bytes as they were.
    void iniWriteFailsWithoutDamage() {
        QTemporaryDir dir;
        const QString blocker = dir.filePath("plain");
        writeBytes(blocker, "not a directory");
        QVERIFY(!IniWrite(blocker + "/x.ini", "S", "k", "v"));
        QCOMPARE(readBytes(blocker), QByteArray("not a directory"));
    }

    // Output is "key=value" lines of the first section matching in any case, trimmed and with
    // quotes removed. ';' lines and lines without "=" are skipped, a later duplicate key ("B"
    // after "b") is dropped, and a missing file leaves the output empty.
    void readIniSection() {
        QTemporaryDir dir;
        const QString f = dir.filePath("r.ini");
        writeBytes(f, "[S]\r\n b = 2 \r\n;c=3\r\na=\"1\"\r\nB=dup\r\nnoequals\r\n[T]\r\nt=1\r\n");
        QStringList out = {QStringLiteral("stale")};
        ReadIniSection(f, "s", out);
        QCOMPARE(out, L("b=2|a=1"));
        ReadIniSection(dir.filePath("missing.ini"), "S", out);
        QVERIFY(out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSections)
#include "test_sections.moc"
