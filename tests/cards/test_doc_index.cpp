// Index files of the documentation: the prepared lines ("0;Leer" in front
// when needed), the tree they give (levels, parents, settings lines,
// switched-off blocks, images, the start level), the commands of a node,
// the description list of an index and which targets a card may open.
#include "cards/doc_index.h"
#include "study_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDocIndex : public QObject {
    Q_OBJECT
private slots:
    void leerInFront_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("added");
        QTest::newRow("levels 1 and 2 only") << QStringList{"1;a", "2;b"} << true;
        QTest::newRow("level 1 before level 0") << QStringList{"1;a", "0;b"} << true;
        QTest::newRow("level 0 first") << QStringList{"0;a", "1;b"} << false;
        QTest::newRow("settings before level 0") << QStringList{"-1;T", "0;a", "1;b"} << false;
    }
    void leerInFront() {
        QFETCH(QStringList, lines);
        QFETCH(bool, added);
        QStringList prepared = lines;
        PrepareIndexLines(prepared);
        QCOMPARE(prepared, added ? QStringList{"0;Leer"} + lines : lines);
    }

    void tree() {
        const QStringList lines = {"-1;Meine Karten", "-2;1", "0;A",   "1;A1;bild!a1.jpg;zweit",
                                   "2;A11",           "*1",   "2;weg", "3;weg auch",
                                   "1;A2;;;7",        "0;B",  "-4;0",  "1;B1",
                                   "-4;5,6,8",        "1;B2", "-9;x",  "0;C;open!c.pdf"};
        const DocIndex index = BuildDocIndex(lines, true);
        QCOMPARE(index.caption, QString("Meine Karten"));
        QVERIFY(index.hasStartLevel);
        QCOMPARE(index.startLevel, 1);
        QStringList texts;
        QList<int> parents, images;
        for (const DocNode &n : index.nodes) {
            texts << n.text;
            parents << n.parent;
            images << n.image;
        }
        QCOMPARE(texts, QStringList({"A", "A1", "A11", "A2", "B", "B1", "B2", "C"}));
        QCOMPARE(parents, QList<int>({-1, 0, 1, 0, -1, 4, 4, -1}));
        // Automatic: 3 with a command, 1 at level 0, 2 deeper; an own image
        // wins; "-4;0" shows none; a list gives the level's entry.
        QCOMPARE(images, QList<int>({1, 3, 2, 7, 1, -1, 6, 5}));
        QCOMPARE(index.nodes.at(1).data1, QString("bild!a1.jpg"));
        QCOMPARE(index.nodes.at(1).data2, QString("zweit"));
        QCOMPARE(index.deepestLevel(), 2);
        // Without icons no node has an image.
        for (const DocNode &n : BuildDocIndex(lines, false).nodes)
            QCOMPARE(n.image, -1);
    }

    void expandLevels_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<bool>>("expanded"); // levels 0, 1, 2
        QTest::newRow("0 collapses all") << 0 << QList<bool>{false, false, false};
        QTest::newRow("1 shows level 1") << 1 << QList<bool>{true, false, false};
        QTest::newRow("2 = deepest") << 2 << QList<bool>{true, true, false};
        QTest::newRow("beyond the deepest") << 5 << QList<bool>{true, true, true};
        QTest::newRow("-1 expands all") << -1 << QList<bool>{true, true, true};
    }
    void expandLevels() {
        QFETCH(int, shown);
        QFETCH(QList<bool>, expanded);
        const DocIndex index = BuildDocIndex({"0;a", "1;b", "2;c"}, false);
        for (int level = 0; level < 3; ++level)
            QCOMPARE(index.isExpanded(level, shown), expanded.at(level));
    }

    void commands_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("parts"); // verb|argument
        QTest::newRow("tree then bild")
            << "tree!/d/a.txt@bild!/d/b.jpg" << QStringList{"tree|/d/a.txt", "bild|/d/b.jpg"};
        QTest::newRow("in brackets, verb in capitals")
            << " ( OPEN!x.pdf ) " << QStringList{"open|x.pdf"};
        QTest::newRow("page list not split")
            << "bild!/d/uas@.txt" << QStringList{"bild|/d/uas@.txt"};
        QTest::newRow("no verb") << "exit" << QStringList{"|exit"};
        QTest::newRow("'!' first is no verb") << "!x" << QStringList{"|!x"};
    }
    void commands() {
        QFETCH(QString, line);
        QFETCH(QStringList, parts);
        QStringList got;
        for (const DocCommand &c : SplitDocCommands(line))
            got << c.verb + u'|' + c.argument;
        QCOMPARE(got, parts);
    }

    // The description list lies beside the index under the index's base
    // name; the directory's dots do not cut it; a picture index reads the
    // html one when that exists, else its directory's index_bes.txt.
    void descriptionFile() {
        QTemporaryDir dir;
        const QString base = dir.path() + "/doku.v2/";
        QCOMPARE(DescriptionFileOfIndex(base + "karten.index.txt"), base + "karten_bes.txt");
        const QString bmp = dir.path() + "/DLG_bmp/";
        QCOMPARE(DescriptionFileOfIndex(bmp + "index.txt"), bmp + "index_bes.txt");
        writeCp1252File(dir.path() + "/DLG_html/teil_bes.txt", "A=a\r\n");
        QCOMPARE(DescriptionFileOfIndex(bmp + "teil.txt"), dir.path() + "/DLG_html/teil_bes.txt");
    }

    // A card opens documents and web pages, never programs or scripts.
    void safeDocuments() {
        QTemporaryDir dir;
        const QString doc = dir.path() + "/blatt.pdf";
        const QString script = dir.path() + "/los.sh";
        const QString program = dir.path() + "/prog";
        writeCp1252File(doc, "%PDF");
        writeCp1252File(script, "echo");
        writeCp1252File(program, "x");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(IsSafeDocument(doc));
        QVERIFY(!IsSafeDocument(script));
        QVERIFY(!IsSafeDocument(program));
        QVERIFY(!IsSafeDocument(dir.path() + "/fehlt.pdf"));
        QVERIFY(IsSafeDocument("www.example.org/karte"));
        QCOMPARE(DocumentUrlText("www.example.org"), QString("https://www.example.org"));
    }
};

QTEST_MAIN(TestDocIndex)
#include "test_doc_index.moc"
