// The interface helpers without widgets: repeat guard, window placement,
// documentation links and label files, code lookups and document numbers.
#include "common/ui_helpers.h"
#include "common/user_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders first, so a path such as ".../doc/index.txt" can be written into an
// empty temporary directory. An empty byte array leaves a zero-length file whose existence is all
// several tests need. A failed open makes QVERIFY record the failure and return from this helper
// only.
void writeFile(const QString &file, const QByteArray &bytes = QByteArray()) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Order matters in this list: by the expected results each "!" line sets which ;-separated part
// applies to the code lines below it. So AA1, above any "!" line, yields its whole value, while
// AB1 under "!x=1" yields "zweite". "[G1]" opens a group block, "G3=#B3" sends group G3 to the
// block headed "#B3", and an unknown group such as G9 gets the plain AB1 line's whole value.
const QStringList kDescriptions = {
    "AA1=Hinlangen@kurz;Greifen;Bringen",
    "!x=1",
    "AB1=erste;zweite;dritte",
    "AF1=nur eins",
    "!y=0-2",
    "AC1=a;b@-@;c",
    "G3=#B3",
    "[G1]",
    "!w=1",
    "AB1=Gruppe eins;Gruppe zwei",
    "#B3",
    "AB1=B3 eins;B3 zwei",
    "!z=-1",
    "AD1=weg;weg2",
    "AE1=",
};

} // namespace

// QTest columns and QFETCH need the metatype declared, otherwise the std::optional column of
// placeForm_data cannot be used.
Q_DECLARE_METATYPE(std::optional<FormPosition>)

class TestUiHelpers : public QObject {
    Q_OBJECT
private slots:
    // Each call: "sender@milliseconds" and whether it counts as a repeat.
    void repeatGuard_data() {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QList<bool>>("repeats");
        QTest::newRow("same button 150 ms apart")
            << QStringList{"btA@1000", "btA@1150"} << QList<bool>{false, true};
        QTest::newRow("two buttons 10 ms apart")
            << QStringList{"btA@1000", "btB@1010"} << QList<bool>{false, false};
        // The limit lies at 200 ms: 199 ms after the first press still counts as a repeat, 200 ms
        // does not.
        QTest::newRow("199 ms is a repeat, 200 ms is not")
            << QStringList{"btA@0", "btA@199", "btA@200"} << QList<bool>{false, true, false};
        // Timing runs from the last accepted press: btA@250 is 250 ms after btA@0, though only 100
        // ms after the rejected btA@150.
        QTest::newRow("a repeat does not restart the timing")
            << QStringList{"btA@0", "btA@150", "btA@250"} << QList<bool>{false, true, false};
        // A different sender in between resets the guard, so btA@100 counts as new although it is
        // only 100 ms after btA@0.
        QTest::newRow("another control in between")
            << QStringList{"btA@0", "btB@50", "btA@100"} << QList<bool>{false, false, false};
    }
    void repeatGuard() {
        QFETCH(QStringList, calls);
        QFETCH(QList<bool>, repeats);
        qint64 now = 0;
        // The guard reads the time through this clock function; capturing now by reference lets
        // each loop step move the clock before the call.
        RepeatGuard guard([&now] { return now; });
        for (qsizetype i = 0; i < calls.size(); ++i) {
            // "btA@1150" splits into the sender name and the time in milliseconds.
            const QStringList parts = calls.at(i).split(u'@');
            now = parts.at(1).toLongLong();
            QCOMPARE(guard.isRepeat(parts.at(0)), repeats.at(i));
        }
    }

    void placeForm_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("reserve");
        QTest::addColumn<int>("formWidth");
        QTest::addColumn<int>("formHeight");
        QTest::addColumn<int>("mouseX");
        QTest::addColumn<int>("mouseY");
        QTest::addColumn<std::optional<FormPosition>>("position");
        // Work area 1000 x 800: bottom = 800 - h + 20, right = 1000 - w - 1.
        using P = std::optional<FormPosition>;
        // Only modes 1 to 10 place the form; 0 and 11 give no position at all.
        QTest::newRow("0 does nothing") << 0 << 0 << 200 << 100 << 0 << 0 << P();
        QTest::newRow("11 does nothing") << 11 << 0 << 200 << 100 << 0 << 0 << P();
        // Centre: left = (1000 - 200) / 2 = 400, and with bottom = 800 - 100 + 20 = 720 the top is
        // 720 / 2 = 360.
        QTest::newRow("1 centre") << 1 << 0 << 200 << 100 << 0 << 0 << P({400, 360});
        QTest::newRow("3 bottom centre") << 3 << 0 << 200 << 100 << 0 << 0 << P({400, 720});
        // The reserve is taken off the bottom: 720 - 50 = 670.
        QTest::newRow("reserve") << 3 << 50 << 200 << 100 << 0 << 0 << P({400, 670});
        QTest::newRow("4 top left") << 4 << 0 << 200 << 100 << 0 << 0 << P({0, 0});
        // Right = 1000 - 200 - 1 = 799, bottom 720.
        QTest::newRow("9 bottom right") << 9 << 0 << 200 << 100 << 0 << 0 << P({799, 720});
        // Mode 2 is top centre here; (1000 - 195) / 2 = 402.5 rounds half to even, giving 402.
        QTest::newRow("half to even") << 2 << 0 << 195 << 100 << 0 << 0 << P({402, 0});
        QTest::newRow("10 at the mouse") << 10 << 0 << 200 << 100 << 100 << 300 << P({100, 300});
        // The mouse position 900, 750 is clamped to the right limit 799 and the bottom limit 720.
        QTest::newRow("10 below the lowest top")
            << 10 << 0 << 200 << 100 << 900 << 750 << P({799, 720});
        // Bottom would be 800 - 900 + 20 = -80 and is raised to 2, so the centred top is 2 / 2 =
        // 1; the negative left (1000 - 1200) / 2 becomes 0.
        QTest::newRow("larger than the screen")
            << 1 << 0 << 1200 << 900 << 0 << 0 << P({0, 1}); // bottom at least 2
    }
    void placeForm() {
        QFETCH(int, mode);
        QFETCH(int, reserve);
        QFETCH(int, formWidth);
        QFETCH(int, formHeight);
        QFETCH(int, mouseX);
        QFETCH(int, mouseY);
        QFETCH(std::optional<FormPosition>, position);
        // A fixed 1000 x 800 work area; only the form size and mouse position vary by row.
        const PlaceFormArea area{1000, 800, formWidth, formHeight, mouseX, mouseY};
        const auto placed = PlaceForm(area, mode, reserve);
        // Comparing has_value first means position is dereferenced only when both sides hold a
        // value.
        QCOMPARE(placed.has_value(), position.has_value());
        if (placed) {
            QCOMPARE(placed->left, position->left);
            QCOMPARE(placed->top, position->top);
        }
    }

    void linkLists() {
        QTemporaryDir dir;
        const QString doc = dir.path() + "/doc/";
        const QString index = doc + "index.txt";
        // CR LF line ends, ". " starts a comment line and "' " starts a trailing remark. The last
        // three lines have no dot in the name, only an extension, or no third field.
        writeFile(index, "Bild;x;open!<DIR>bild1.jpg\r\n"
                         ". a comment\r\n"
                         "Text;x;plain.pdf ' remark\r\n"
                         "Leer;x;open!nodot\r\n"
                         "Punkt;x;open!.jpg\r\n"
                         "Ohne;x\r\n");
        QStringList list;
        // Asked for field 2, only the first two lines yield a name; the prefix up to "!", the
        // "<DIR>" marker and the trailing remark are dropped.
        QCOMPARE(ReadLinkList(index, 2, list), 2);
        QCOMPARE(list, QStringList({"bild1.jpg", "plain.pdf"}));
        // With field 0 the count is 5, every line but the comment line, so the return depends on
        // the field read.
        QCOMPARE(ReadLinkList(index, 0, list), 5);

        list.clear();
        // An empty list makes the function read the index file itself and return its first name
        // made absolute against the index file's folder.
        QCOMPARE(FirstLinkFile(index, list), doc + "bild1.jpg");
        list = QStringList{"/abs/x.pdf", "y.pdf"};
        // A non-empty list is used instead of the file's names, and an absolute first entry comes
        // back unchanged.
        QCOMPARE(FirstLinkFile(index, list), QString("/abs/x.pdf"));
        // A missing index file gives an empty result even with a list in hand.
        QCOMPARE(FirstLinkFile(doc + "missing.txt", list), QString());
        writeFile(doc + "empty.txt", ". nothing\r\n");
        list.clear();
        // A file holding only comment lines gives no first file either.
        QCOMPARE(FirstLinkFile(doc + "empty.txt", list), QString());

        QCOMPARE(AbsPath("/doc/", "a.pdf"), QString("/doc/a.pdf"));
        QCOMPARE(AbsPath("/doc/", "/x/a.pdf"), QString("/x/a.pdf"));
        // RelPath drops the base folder prefix; an empty base returns the path as it is.
        QCOMPARE(RelPath("/doc/", "/doc/sub/a.pdf"), QString("sub/a.pdf"));
        QCOMPARE(RelPath("", "/doc/a.pdf"), QString("/doc/a.pdf"));
    }

    void linkTarget() {
        QTemporaryDir dir;
        const QString doc = dir.path() + "/doc/";
        writeFile(doc + "bild1.jpg");
        writeFile(doc + "Bild2.jpg");
        const QString dirFile = doc + "index.txt";
        // Only the part after "!" is resolved; the prefix before it is kept in front of the
        // absolute path.
        QCOMPARE(LinkTarget("open!bild1.jpg", dirFile), "open!" + doc + "bild1.jpg");
        // A name with no file in the folder gives an empty string.
        QCOMPARE(LinkTarget("open!fehlt.jpg", dirFile), QString());
        // The folder marker is matched without regard to case, "<dir>" as well as "<DIR>".
        QCOMPARE(LinkTarget("Bild!<dir>Bild2.jpg", dirFile), "Bild!" + doc + "Bild2.jpg");
        QCOMPARE(LinkTarget("Open!WWW.example.de", dirFile), QString("Open!WWW.example.de"));
        // No file named Prog is written, yet the expanded path is expected back.
        QCOMPARE(LinkTarget("exec!<DIR>Prog", dirFile), "exec!" + doc + "Prog");
        // Without "!" there is no target.
        QCOMPARE(LinkTarget("open bild1.jpg", dirFile), QString());
    }

    void labelFile() {
        QTemporaryDir dir;
        const QString pic = dir.path() + "/pic.jpg";
        // The label file for pic.jpg is pic@.txt beside it, with lines of the form "NAME;text". "'
        // " lines are skipped, and a line without text, "C", still adds its name.
        writeFile(dir.path() + "/pic@.txt", "A;Hand links\r\n' remark\r\nB;Hand rechts\r\nC\r\n");
        QStringList names;
        // The texts come back in file order, each followed by a CR.
        QCOMPARE(ReadLabelFile(pic, names), QString("Hand links\rHand rechts\r"));
        QCOMPARE(names, QStringList({"A", "B", "C"}));
        // Passing the label file itself gives the same result.
        QCOMPARE(ReadLabelFile(dir.path() + "/pic@.txt", names),
                 QString("Hand links\rHand rechts\r"));
        QCOMPARE(ReadLabelFile(dir.path() + "/none.jpg", names), QString());
        // names still held A, B and C from before, so a missing label file also clears the name
        // list.
        QVERIFY(names.isEmpty());
    }

    // modeIn picks the folder tried first (1 html, 0 pictures). mode returns the folder used, or
    // -1 when neither index.txt exists, and in that case the html path is still returned.
    void indexTxtFile_data() {
        QTest::addColumn<bool>("html");
        QTest::addColumn<bool>("bmp");
        QTest::addColumn<int>("modeIn");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("modeOut");
        QTest::newRow("html wanted and there") << true << true << 1 << "html" << 1;
        QTest::newRow("html wanted, only pictures") << false << true << 1 << "bmp" << 0;
        QTest::newRow("pictures first") << true << true << 0 << "bmp" << 0;
        QTest::newRow("only html") << true << false << 0 << "html" << 1;
        QTest::newRow("none") << false << false << 1 << "html" << -1;
    }
    void indexTxtFile() {
        QFETCH(bool, html);
        QFETCH(bool, bmp);
        QFETCH(int, modeIn);
        QFETCH(QString, file);
        QFETCH(int, modeOut);
        QTemporaryDir dir;
        const QString htmlDir = dir.path() + "/html/";
        const QString bmpDir = dir.path() + "/bmp/";
        if (html) writeFile(htmlDir + "index.txt");
        if (bmp) writeFile(bmpDir + "index.txt");
        int mode = modeIn;
        QCOMPARE(IndexTxtFile(htmlDir, bmpDir, mode),
                 (file == "html" ? htmlDir : bmpDir) + "index.txt");
        QCOMPARE(mode, modeOut);
    }

    void openMatchingFile() {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QStringList opened;
        const auto open = [&opened](const QString &f) { opened << f; };
        ScriptedDialogs dialogs;
        // Mode 1 with no matching file returns false.
        QVERIFY(!OpenMatchingFile(d, "dok_1.*", 1, &dialogs, open));
        writeFile(d + "dok_1.pdf");
        // Mode 0 only reports that a match exists and opens nothing.
        QVERIFY(OpenMatchingFile(d, "dok_1.*", 0, &dialogs, open));
        QVERIFY(opened.isEmpty());
        QVERIFY(OpenMatchingFile(d, "dok_1.*", 1, &dialogs, open));
        QCOMPARE(opened, QStringList{d + "dok_1.pdf"});
        writeFile(d + "dok_1.doc");
        opened.clear();
        // With two matches a choice is asked for; with no scripted choice the call still returns
        // true but opens nothing.
        QVERIFY(OpenMatchingFile(d, "dok_1.*", 1, &dialogs, open)); // dismissed
        QVERIFY(opened.isEmpty());
        // The next scripted choice picks entry 1 of the matches.
        dialogs.choices = {1};
        QVERIFY(OpenMatchingFile(d, "dok_1.*", 1, &dialogs, open));
        QCOMPARE(opened, QStringList{d + "dok_1.pdf"}); // in name order: .doc, .pdf
    }

    void codeValue() {
        const QStringList codes = {"AA1=Hinlangen;12.5;x", "AB1=nur"};
        // The code is matched after trimming and without regard to case; field 1 is the second
        // ;-separated part of the value.
        QCOMPARE(CodeValue(" aa1 ", 1, codes), QString("12.5"));
        // A field beyond the last part gives an empty string.
        QCOMPARE(CodeValue("AB1", 2, codes), QString());
        QCOMPARE(CodeValue("", 0, {"=leer"}), QString());
    }

    void codeDescription_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("description");
        // "@" in the value is shown as a blank.
        QTest::newRow("no ! line above: the whole value") << "AA1"
                                                          << ""
                                                          << "Hinlangen kurz;Greifen;Bringen";
        QTest::newRow("one field") << "AB1"
                                   << ""
                                   << "zweite";
        // AF1 has no second part, so under "!x=1" its first part is used.
        QTest::newRow("empty field: first part of the value") << "AF1"
                                                              << ""
                                                              << "nur eins";
        QTest::newRow("field range, @ marks") << "AC1"
                                              << ""
                                              << "a b c";
        QTest::newRow("group block") << "AB1"
                                     << "G1"
                                     << "Gruppe zwei";
        QTest::newRow("group by its value line") << "AB1"
                                                 << "G3"
                                                 << "B3 zwei";
        QTest::newRow("missing group: plain value") << "AB1"
                                                    << "G9"
                                                    << "erste;zweite;dritte";
        // Under "!z=-1" nothing is shown.
        QTest::newRow("negative field") << "AD1"
                                        << ""
                                        << "";
        QTest::newRow("empty value") << "AE1"
                                     << ""
                                     << "";
        QTest::newRow("unknown code") << "ZZ9"
                                      << ""
                                      << "";
    }
    void codeDescription() {
        QFETCH(QString, code);
        QFETCH(QString, group);
        QFETCH(QString, description);
        QCOMPARE(CodeDescription(code, group, kDescriptions), description);
    }

    // Though "!bes=-" comes after every code line, it switches all descriptions off, group lookups
    // included, unlike the field lines whose place in the list matters.
    void descriptionsSwitchedOff() {
        const QStringList list = kDescriptions + QStringList{"!bes=-"};
        for (const char *code : {"AA1", "AB1", "AC1", "AF1"})
            QCOMPARE(CodeDescription(code, "", list), QString());
        QCOMPARE(CodeDescription("AB1", "G1", list), QString());
    }

    void dokNummer_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("number");
        // In "3000X.6" the leading 3000 goes and the ".6" ending becomes a leading 6; any other
        // ending is simply dropped.
        QTest::newRow("3000 .6") << "3000X.6"
                                 << "6X";
        QTest::newRow("3000 other ending") << "3000X.5"
                                           << "X";
        // The three zeros at positions 2 to 4 are cut together with what precedes them, and the
        // ending too.
        QTest::newRow("000 in 2 to 4") << "A000B.1"
                                       << "B";
        QTest::newRow("50 prefix") << "50AB"
                                   << "AB";
        // A code containing "~" is kept whole.
        QTest::newRow("tilde") << "X~1.2"
                               << "X~1.2";
        // Repeated dots before the last part leave only "AB".
        QTest::newRow("dots before the last") << "AB..3"
                                              << "AB";
        QTest::newRow("plain") << "ABC"
                               << "ABC";
    }
    void dokNummer() {
        QFETCH(QString, code);
        QFETCH(QString, number);
        QCOMPARE(DokNummer(code), number);
    }
};

// GUI-less main: the helpers under test need no widgets.
QTEST_GUILESS_MAIN(TestUiHelpers)
#include "test_ui_helpers.moc"
