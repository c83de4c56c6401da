// Text helpers at their edges: blanks, missing and trailing separators, empty
// texts, comment lines and name lookups.
#include "common/system_format.h"
#include "common/text_utils.h"

#include <QTest>

// Qt Test fixture for the text helpers; each slot ending in _data builds the rows for the slot of
// the same name without that suffix, and Qt runs that slot once per row.
class TestTextUtils : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function and every data row, so the decimal separator that
    // addAndPercentValues sets on the SystemFormat singleton never carries into a later test.
    void init() { SystemFormat::instance().reset(); }

    void trims_data();
    void trims();
    void getFeld_data();
    void getFeld();
    void setFeld_data();
    void setFeld();
    void splitText_data();
    void splitText();
    void splitFirst();
    void replaceAll_data();
    void replaceAll();
    void cellTexts();
    void delimitedItem_data();
    void delimitedItem();
    void cleanLines();
    void endAndEmptyLines();
    void nameValueLines();
    void remapColumns();
    void addAndPercentValues();
    void hex();
};

// One row per helper call that yields a text: name of the case, the result, the expected text.
void TestTextUtils::trims_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");
    // TrimBlanks removes spaces only: a tab, CR and LF count as content, so this text comes back
    // unchanged.
    const QString tabbed = QStringLiteral("\t a \r\n");
    QTest::newRow("TrimBlanks keeps tab and line breaks") << TrimBlanks(tabbed) << tabbed;
    QTest::newRow("TrimBlanks spaces only") << TrimBlanks("  a b  ") << "a b";
    QTest::newRow("StripTrailing") << StripTrailing("x00", '0') << "x";
    // StripTrailing and StripLeading each take runs of the character from one end only, so "00x0"
    // keeps its last zero.
    QTest::newRow("StripLeading") << StripLeading("00x0", '0') << "x0";
    QTest::newRow("LeftText longer") << LeftText("abc", 5) << "abc";
    // A count past the length returns the whole text, and a negative count returns empty text
    // rather than failing.
    QTest::newRow("LeftText negative") << LeftText("abc", -1) << "";
    QTest::newRow("RightText") << RightText("abc", 2) << "bc";
    QTest::newRow("PadLeftChar") << PadLeftChar("7", '0', 3) << "007";
    // PadLeftChar only pads and never cuts a text that is already longer than the width.
    QTest::newRow("PadLeftChar longer") << PadLeftChar("1234", '0', 3) << "1234";
    // A slash is appended only when the text does not already end with one, and empty text stays
    // empty.
    QTest::newRow("AddBackslash") << AddBackslash("/a") << "/a/";
    QTest::newRow("AddBackslash present") << AddBackslash("/a/") << "/a/";
    QTest::newRow("AddBackslash empty") << AddBackslash("") << "";
    QTest::newRow("DelBackslash") << DelBackslash("/a/") << "/a";
    // The part before the separator comes back trimmed; with no separator the whole text is
    // returned, also trimmed.
    QTest::newRow("TextBefore") << TextBefore(" a ; b", ';') << "a";
    QTest::newRow("TextBefore none") << TextBefore(" ab ", ';') << "ab";
    QTest::newRow("TextAfterLast") << TextAfterLast("a;b; c ", ';') << "c";
    // The second argument is a set of separator characters, and 1 picks the second separator
    // found: ',' is number 0 and ';' is number 1, giving "a,b". With fewer separators than asked,
    // the whole text is returned.
    QTest::newRow("TextBeforeNth set") << TextBeforeNth("a,b;c", ",;", 1) << "a,b";
    QTest::newRow("TextBeforeNth too few") << TextBeforeNth("a,b", ",", 3) << "a,b";
    QTest::newRow("DropLastChar single") << DropLastChar("a") << "";
    // The first character is never removed, so "xxx" keeps one "x".
    QTest::newRow("TrimRightChar keeps first") << TrimRightChar("xxx", 'x') << "x";
    QTest::newRow("TrimRightChar") << TrimRightChar("ab;;", ';') << "ab";
    // Each end loses its quote on its own, so a quote on one side only is still removed, and a
    // lone quote leaves empty text.
    QTest::newRow("UnQuote") << UnQuote("\"a b\"", '"') << "a b";
    QTest::newRow("UnQuote one side") << UnQuote("\"ab", '"') << "ab";
    QTest::newRow("UnQuote lone quote") << UnQuote("\"", '"') << "";
    // Everything from the first ' onward goes and only the right side is trimmed, so the leading
    // blank of " A=1" stays.
    QTest::newRow("CutComment") << CutComment(" A=1 'note") << " A=1";
    QTest::newRow("CutComment leading") << CutComment("'all comment") << "";
    QTest::newRow("CutComment none") << CutComment("A=1  ") << "A=1";
    // An empty text gives empty text rather than reading past its end.
    QTest::newRow("FirstChar empty") << FirstChar("") << "";
}

// The helper calls already ran in trims_data while the rows were built; this slot only compares
// each pair.
void TestTextUtils::trims() {
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

// Fields separated by ';' are numbered from 0. An empty field, a number past the last field and a
// negative number all give empty text.
void TestTextUtils::getFeld_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("nr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << "a;b;c" << 0 << "a";
    QTest::newRow("last") << "a;b;c" << 2 << "c";
    QTest::newRow("empty middle") << "a;;c" << 1 << "";
    QTest::newRow("beyond") << "a;b" << 2 << "";
    // A trailing separator opens one more field, which is empty.
    QTest::newRow("after trailing sep") << "a;b;" << 2 << "";
    QTest::newRow("no sep") << "abc" << 0 << "abc";
    QTest::newRow("empty text") << "" << 0 << "";
    QTest::newRow("negative") << "a;b" << -1 << "";
}

void TestTextUtils::getFeld() {
    QFETCH(QString, text);
    QFETCH(int, nr);
    QFETCH(QString, expected);
    QCOMPARE(GetFeld(text, ';', nr), expected);
}

// SetFeld overwrites field nr in place and appends empty fields when the text has fewer; "a" with
// nr 3 gains three separators, so X lands in field 3.
void TestTextUtils::setFeld_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("nr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle") << "a;b;c" << 1 << "a;X;c";
    QTest::newRow("empty middle") << "a;;c" << 1 << "a;X;c";
    QTest::newRow("last existing") << "a;b" << 1 << "a;X";
    QTest::newRow("creates fields") << "a" << 3 << "a;;;X";
    QTest::newRow("first") << "a;b;c" << 0 << "X;b;c";
    // Empty text counts as one empty field, so reaching field 2 takes two separators.
    QTest::newRow("empty text") << "" << 2 << ";;X";
    QTest::newRow("only field") << "a" << 0 << "X";
    QTest::newRow("trailing sep kept") << "a;b;" << 1 << "a;X;";
}

void TestTextUtils::setFeld() {
    QFETCH(QString, text);
    QFETCH(int, nr);
    QFETCH(QString, expected);
    SetFeld(text, "X", ';', nr);
    QCOMPARE(text, expected);
    // Reading the field back checks that SetFeld and GetFeld count fields the same way.
    QCOMPARE(GetFeld(text, ';', nr), QString("X"));
}

// Empty text appends nothing, while a lone separator appends two empty parts, so no text and one
// empty field stay distinguishable.
void TestTextUtils::splitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << "" << QStringList{"old"};
    QTest::newRow("lone sep") << ";" << QStringList{"old", "", ""};
    QTest::newRow("gaps and trailing") << "a;;b;" << QStringList{"old", "a", "", "b", ""};
}

void TestTextUtils::splitText() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QStringList list{"old"}; // appended to, never cleared
    SplitText(list, text, ';');
    QCOMPARE(list, expected);
    // JoinText of the appended parts must rebuild the input; the check is skipped for empty text,
    // which appended no parts.
    if (!text.isEmpty()) QCOMPARE(JoinText(list.mid(1), ';'), text);
}

// SplitFirst returns the part before the first separator and removes that part and the separator
// from the text; with no separator it returns everything and leaves the text empty.
void TestTextUtils::splitFirst() {
    QString text = "a;b;c";
    QCOMPARE(SplitFirst(text, ';'), QString("a"));
    QCOMPARE(text, QString("b;c"));
    text = "abc";
    QCOMPARE(SplitFirst(text, ';'), QString("abc"));
    QVERIFY(text.isEmpty());
}

// ReplaceAll and ReplaceAllAfter run on the same rows; "all" and "after" are their expected
// results.
void TestTextUtils::replaceAll_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("after");
    // Restarting from the start finds occurrences the replacement itself forms.
    QTest::newRow("rescan") << "aab"
                            << "ab"
                            << "b"
                            << "b"
                            << "ab";
    // When nothing new can form, both helpers agree: every "-" is removed.
    QTest::newRow("remove") << "a--b--"
                            << "-"
                            << ""
                            << "ab"
                            << "ab";
    // A new text holding the old one must not hang.
    QTest::newRow("new holds old") << "a.b"
                                   << "."
                                   << ".."
                                   << "a..b"
                                   << "a..b";
    // Equal old and new texts must leave the text as it is and still finish.
    QTest::newRow("equal") << "aa"
                           << "a"
                           << "a"
                           << "aa"
                           << "aa";
}

// Each helper gets its own copy of the text; QTEST compares against the column of that name in the
// current row.
void TestTextUtils::replaceAll() {
    QFETCH(QString, text);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QString all = text;
    ReplaceAll(all, oldText, newText);
    QTEST(all, "all");
    QString after = text;
    ReplaceAllAfter(after, oldText, newText);
    QTEST(after, "after");
}

void TestTextUtils::cellTexts() {
    // Trailing line breaks are dropped, the inner CR LF becomes character 6 and the tab a space.
    QCOMPARE(ZellText("a\r\nb\tc\r\n\r\n"), QString("a") + QChar(6) + "b c");
    QCOMPARE(ZellText("\r\n"), QString(QChar(6))); // the first character stays
    QCOMPARE(CrToChar("a\r\nb", '|'), QString("a|b"));
    // Positions count from 1: searching "b" in "abab" from position 3 finds position 4, and a miss
    // gives 0.
    QCOMPARE(PosFrom("b", "abab", 3), 4);
    QCOMPARE(PosFrom("x", "abab", 1), 0);
    // The trailing separator is counted as well.
    QCOMPARE(CountChar("a;b;", ';'), 2);
}

void TestTextUtils::delimitedItem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The first line contains "A1\t" inside "XA1\t", so the first row shows that a line starting
    // with the key wins over an earlier line that only contains it.
    const QString text = "XA1\tinner\r\nA1\tsecond\r\nB2\tthird";
    QTest::newRow("line start preferred") << text << "A1\t"
                                          << "A1\tsecond";
    QTest::newRow("last line") << text << "B2\t"
                               << "B2\tthird";
    QTest::newRow("first line") << "A1\tfirst\r\nB2\tx"
                                << "A1\t"
                                << "A1\tfirst";
    // With no line starting with the key, the line containing it is returned, without its line
    // break.
    QTest::newRow("only inside") << "xB2\ty\r\nz"
                                 << "B2\t"
                                 << "xB2\ty";
    // A key found nowhere gives empty text.
    QTest::newRow("missing") << text << "C3\t"
                             << "";
}

void TestTextUtils::delimitedItem() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(DelimitedItem(text, key, "\r\n"), expected);
}

void TestTextUtils::cleanLines() {
    QStringList lines{"A=1 'note", ". comment", "'commented out", "   ",
                      "  B = 2  ", ".x=1",      "\tC=3"};
    // Comments after ' are cut, lines starting with '.' and lines left blank are dropped, and
    // spaces at both ends are trimmed while the leading tab of "\tC=3" stays.
    CleanLines(lines);
    QCOMPARE(lines, (QStringList{"A=1", "B = 2", "\tC=3"}));
}

void TestTextUtils::endAndEmptyLines() {
    QStringList lines{"a", "", "b", "  ", QString(QChar(0x1A)) + "junk", " \n", ""};
    // Lines of spaces only are blank, so the count runs up to " \n" at index 5.
    QCOMPARE(CountUsedLines(lines), 6); // "\n" is no blank
    // TrimEndLines keeps only "a", "", "b": the line beginning with character 0x1A, the lines
    // after it and the blank line before it all go, while the inner empty line stays.
    TrimEndLines(lines);
    QCOMPARE(lines, (QStringList{"a", "", "b"}));
    QCOMPARE(CountUsedLines(QStringList{"", " "}), 0);

    QStringList withBreaks{" a\r\n", "\r\n", "  ", "b"};
    // Line breaks at the ends are removed first and lines empty after that are dropped; the
    // leading space of " a" is kept.
    DelEmptyLines(withBreaks);
    QCOMPARE(withBreaks, (QStringList{" a", "b"}));

    // The prefix is compared by case, so "ab" does not match "A" but "Ab" at index 2 does; an
    // empty prefix or an empty list gives -1.
    QCOMPARE(IndexOfPrefix({"xa", "ab", "Ab"}, "A"), 2);
    QCOMPARE(IndexOfPrefix({"ab"}, ""), -1);
    QCOMPARE(IndexOfPrefix({}, "a"), -1);
}

void TestTextUtils::nameValueLines() {
    QStringList list{"noequals", "Alpha=1", "beta=x=y", "alpha=2", "Alphabet=3"};
    // The name is the text before the first '=', compared without case and as a whole: "alp" does
    // not match "Alpha", and a line without '=' has no name.
    QCOMPARE(IndexOfName(list, "ALPHA"), 1);
    QCOMPARE(IndexOfName(list, "alp"), -1);
    QCOMPARE(IndexOfName(list, "noequals"), -1);
    // Only the first '=' splits, so the value keeps the later one; a missing name gives a null
    // QString.
    QCOMPARE(ValueOf(list, "Beta"), QString("x=y"));
    QCOMPARE(ValueOf(list, "gamma"), QString());

    // Only the first matching line changes, and it keeps its own spelling of the name; a name not
    // present is appended as "name=value".
    SetValueOf(list, "alpha", "9");
    QCOMPARE(list.at(1), QString("Alpha=9")); // the first line, its name kept
    QCOMPARE(list.at(3), QString("alpha=2"));
    SetValueOf(list, "Gamma", "");
    QCOMPARE(list.constLast(), QString("Gamma="));

    QString name, value;
    // Without '=' SplitNameValue leaves the name empty and makes the whole text the value, while
    // SplitNameValueB returns false and clears both; an empty name before '=' still counts as a
    // split.
    SplitNameValue("a=b=c", name, value);
    QCOMPARE(name + "|" + value, QString("a|b=c"));
    SplitNameValue("plain", name, value);
    QCOMPARE(name + "|" + value, QString("|plain"));
    QVERIFY(!SplitNameValueB("plain", name, value));
    QVERIFY(name.isEmpty() && value.isEmpty());
    QVERIFY(SplitNameValueB("=v", name, value));
    QCOMPARE(value, QString("v"));
}

void TestTextUtils::remapColumns() {
    QStringList rows{"A;B;C", "1;2;3", "4"};
    // With an empty second argument the first row is the header. Columns are matched without case,
    // a name not in the header such as X gets empty cells, and the short row "4" reads as A=4 with
    // B and C empty, giving ";;4".
    RemapColumns(rows, "", ';', "c;X;a");
    QCOMPARE(rows, (QStringList{"c;X;a", "3;;1", ";;4"}));

    QStringList data{"1;2"};
    // With a header given, every row is data and the new header is inserted in front.
    RemapColumns(data, "A;B", ';', "B;A");
    QCOMPARE(data, (QStringList{"B;A", "2;1"}));
}

void TestTextUtils::addAndPercentValues() {
    SystemFormat::instance().setDecimalSeparator(',');
    QStringList list{"A=1,5"};
    // Values are read with either separator, summed per name (1,5 + 1.25 = 2.75), new names are
    // appended, and "noise" without '=' adds nothing.
    AddValues("A=1.25\r\nB=2\r\nnoise\r\n", list);
    // Written back in the general form with the system separator.
    QCOMPARE(list, (QStringList{"A=2,75", "B=2"}));
    // The name is found without case, so "b" adds 0.5 to B, giving 2.5.
    AddToValue(list, "b", 0.5);
    QCOMPARE(list, (QStringList{"A=2,75", "B=2,5"}));

    SystemFormat::instance().setDecimalSeparator('.');
    // The shares are divided by the sum of all values, 1+3+0-1+1 = 4, so x is 25.0 and y 75.0 with
    // one decimal; z and w, not above zero, are left out, and every line ends with CR LF.
    const QStringList shares{"x=1", "y=3", "z=0", "w=-1", "v=1"};
    QCOMPARE(PercentValues(shares, 1), QString("x=25.0\r\ny=75.0\r\nv=25.0\r\n"));
    QCOMPARE(PercentValues({"a=1", "b=-1"}, 1), QString()); // no sum to share
}

void TestTextUtils::hex() {
    QCOMPARE(HexCharValue('F'), 15);
    // Lower-case digits are not recognised and read as 0.
    QCOMPARE(HexCharValue('f'), 0); // upper case only
    QCOMPARE(HexByteValue("A"), 10);
    // A three-digit text still yields no more than 255.
    QCOMPARE(HexByteValue("1FF"), 255);
    const QString text = QString("A\x01") + QChar(0xE9) + QChar(0x20AC);
    // Characters below 256 give two upper-case digits each; character 0x20AC gives four.
    QCOMPARE(TextToHex(text), QString("4101E920AC"));
    QCOMPARE(HexToText("4101E9"), QString("A\x01") + QChar(0xE9));
    QCOMPARE(HexToText("414"), QString("A")); // a last single digit is ignored
}

// QTEST_GUILESS_MAIN builds main with a QCoreApplication; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestTextUtils)
#include "test_text_utils.moc"
