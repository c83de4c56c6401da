// Region definitions of picture cards: the value under a point (regions,
// rows, cells and their edges), the defaults of a row and the completion of
// a value, read from a definition file with its comments.
#include "cards/card_definition.h"
#include "study_fixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A region 0..300 with a row at y 30 (cells A1 at x 100, A2 at x 200)
// closed at y 100, and a second region below it whose right edge is the
// picture's; the header of the second row carries defaults.
const QStringList kDefinition = {
    "#0=0;300;;;ZEMKSV12;CODE,TE,ZART;Karte eins",
    "0030,0100=A1",
    "----,0200=A2",
    "0060,0000=Zeile|;;TB",
    "----,0100=B1;;",
    "----,0200=B2;5",
    "0100,0000=",
    "#1=0;-1;;;;;",
    "0150,0050=C1",
    "----,0400=C2!x",
    "0190,0050=",
};

} // namespace

class TestCardDefinition : public QObject {
    Q_OBJECT
private slots:
    void valueOfPoint_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("value");
        QTest::newRow("first cell") << 120 << 40 << "A1";
        QTest::newRow("last cell") << 250 << 40 << "A2";
        QTest::newRow("left of the first cell") << 50 << 40 << "";
        QTest::newRow("the first row's own y") << 120 << 30 << "A1";
        QTest::newRow("on the left edge of a cell") << 100 << 40 << "";
        QTest::newRow("on the last cell's edge") << 200 << 40 << "A2";
        QTest::newRow("second row") << 150 << 70 << "B1;;";
        QTest::newRow("above the region") << 120 << 10 << "";
        QTest::newRow("right of region 0") << 350 << 40 << "";
        QTest::newRow("second region, right edge -1") << 500 << 160 << "C2!x";
        QTest::newRow("second region to the picture's bottom") << 60 << 300 << "";
        QTest::newRow("between the regions") << 60 << 120 << "";
    }
    void valueOfPoint() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, value);
        CardDefinition def;
        def.setLines(kDefinition);
        QCOMPARE(def.fWert(y, x, 640, 420).value, value);
    }

    void headerValues() {
        CardDefinition def;
        def.setLines(kDefinition);
        QCOMPARE(def.table(), QString("ZEMKSV12"));
        QCOMPARE(def.fields(), QString("CODE,TE,ZART"));
        QCOMPARE(def.caption(), QString("Karte eins"));
        // A definition of one line has no values.
        def.setLines({kDefinition.first()});
        QCOMPARE(def.fWert(40, 120, 640, 420).line, -1);
    }

    // The defaults of a row come from the last labelled row line above the
    // cell; a card with one field name has none.
    void defaults() {
        CardDefinition def;
        def.setLines(kDefinition);
        QCOMPARE(def.defaultsFor(def.fWert(40, 120, 640, 420).line), QString());
        QCOMPARE(def.defaultsFor(def.fWert(70, 150, 640, 420).line), QString(";TB"));
        def.setLines(QStringList(kDefinition).replaceInStrings("CODE,TE,ZART", "CODE"));
        QCOMPARE(def.defaultsFor(def.fWert(70, 150, 640, 420).line), QString());
    }

    void completion_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QString>("completed");
        QTest::newRow("worked case") << "C1;;"
                                     << "X;Y"
                                     << "C1;X;Y";
        QTest::newRow("given fields stay") << "C1;5"
                                           << "X;Y"
                                           << "C1;5;Y";
        QTest::newRow("empty defaults skipped") << "C1"
                                                << ";TB;1"
                                                << "C1;;TB;1";
        QTest::newRow("trailing ; removed") << "C1;;"
                                            << "X"
                                            << "C1;X";
        QTest::newRow("command untouched") << "tree!a.txt"
                                           << "X;Y"
                                           << "tree!a.txt";
    }
    void completion() {
        QFETCH(QString, value);
        QFETCH(QString, defaults);
        QFETCH(QString, completed);
        QCOMPARE(CardDefinition::completeValue(value, defaults), completed);
    }

    // The file beside the picture, read with the comment rules.
    void fileOfPicture() {
        QTemporaryDir dir;
        QCOMPARE(CardDefinition::definitionFileOf(dir.path() + "/Karte.jpg"),
                 dir.path() + "/Karte.txt");
        writeCp1252File(dir.path() + "/Karte.txt", ". dropped line\r\n' comment\r\n" +
                                                       kDefinition.join("   ' note\r\n") + "\r\n");
        CardDefinition def;
        QVERIFY(def.load(dir.path() + "/Karte.txt"));
        QCOMPARE(def.lines(), kDefinition);
        QVERIFY(!def.load(dir.path() + "/Fehlt.txt"));
        QVERIFY(def.isEmpty());
    }
};

QTEST_MAIN(TestCardDefinition)
#include "test_card_definition.moc"
