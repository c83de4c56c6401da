// The time-type pointer table: the longest matching key wins, the defaults,
// the order of its three sources and its display in a grid.
#include "study/time_type_pointers.h"

#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "common/text_file.h"
#include "evaluation_fixture.h"
#include "study/definition_store.h"

#include <QTemporaryDir>
#include <QTest>

class TestTimeTypePointers : public QObject {
    Q_OBJECT

    static QStringList definitionWith(const QStringList &zize) {
        // Wraps the lines in a [ZARTZIZE.INI] section, followed by a blank line and another
        // section, so that the section's end is reached.
        return QStringList{"[ZARTZIZE.INI]"} + zize + QStringList{"", "[PAR]", "x=1"};
    }

private slots:
    void lookup_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("zi");
        QTest::addColumn<int>("ze");
        QTest::newRow("exact") << "TB" << 1 << 3;
        // TT matches only the key T as a prefix, which gives 1;3.
        QTest::newRow("prefix T") << "TT" << 1 << 3;
        // TR and TRW are both prefixes of TRW, and the longer key wins.
        QTest::newRow("longest key") << "TRW" << 2 << 0;
        QTest::newRow("longer than any key") << "TUNX" << 1 << 7;
        // Matching ignores case, so tun finds TUN.
        QTest::newRow("lower case") << "tun" << 1 << 7;
        QTest::newRow("no ZE") << "P" << 12 << -1;
        // An unmatched or empty code gives 14;-1. The line with an empty key matches nothing,
        // otherwise XY would get 5.
        QTest::newRow("unknown") << "XY" << 14 << -1;
        QTest::newRow("empty") << "" << 14 << -1;
        QTest::newRow("exclusion code") << "A3" << 14 << -1;
        // QQ appears twice, and the first line, 3;1, wins.
        QTest::newRow("first of equal keys") << "QQ" << 3 << 1;
        // An empty ZE after the ';' keeps -1.
        QTest::newRow("empty ZE keeps -1") << "ZX" << 2 << -1;
    }
    void lookup() {
        QFETCH(QString, code);
        QFETCH(int, zi);
        QFETCH(int, ze);
        TimeTypePointerTable table;
        table.setLines({"T=1;3", "TB=1;3", "TR=2;1", "TRW=2;0", "TU=1;6", "TUN=1;7", "P=12;-1",
                        "A=14;-1", "=5;5", "no equals sign", "QQ=3;1", "QQ=4;2", "ZX=2;"});
        const TimeTypePointers p = table.lookup(code);
        QCOMPARE(p.zi, zi);
        QCOMPARE(p.ze, ze);
    }

    void shippedTable() {
        TimeTypePointerTable table;
        // No file exists in that directory, so the lines come from the shipped definition.
        table.load("/nonexistent/", shippedDefinition());
        QCOMPARE(table.lookup("TB").ze, 3);
        QCOMPARE(table.lookup("TRW").ze, 0);
        QCOMPARE(table.lookup("VP").zi, 5);
    }

    // The file beside the definitions wins, then the suite file's section,
    // then the definition file; a source of blank lines counts as empty.
    void sources() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ini = dir.path() + "/";
        const QStringList definition = definitionWith({"TB=9;9"});
        // With neither a pointer file nor a suite file in the directory, the definition's section
        // is used.
        QCOMPARE(TimeTypePointerTable::readLines(ini, definition), QStringList{"TB=9;9"});

        QVERIFY(
            WriteTextFile(ini + "ZEMK__FD.INI", "[OTHER]\r\na=1\r\n[ZARTZIZE.INI]\r\nTB=8;8\r\n")
                .ok);
        QCOMPARE(TimeTypePointerTable::readLines(ini, definition), QStringList{"TB=8;8"});

        // A pointer file holding only blank lines counts as empty, so the suite file's section
        // still wins.
        QVERIFY(WriteTextFile(ini + "ZIZIVUDIZ.ZIZE", "  \r\n\r\n").ok);
        QCOMPARE(TimeTypePointerTable::readLines(ini, definition), QStringList{"TB=8;8"});

        // Blank lines inside a non-empty pointer file are dropped, leaving two entries.
        QVERIFY(WriteTextFile(ini + "ZIZIVUDIZ.ZIZE", "TB=7;7\r\n\r\nTR=2;1\r\n").ok);
        QCOMPARE(TimeTypePointerTable::readLines(ini, definition),
                 (QStringList{"TB=7;7", "TR=2;1"}));
    }

    void grid() {
        const QStringList definition = shippedDefinition();
        DefinitionStore store;
        store.build(definition);
        ProgramParameters par;
        par.load("/nonexistent/", definition);
        TimeTypePointerTable table;
        table.setLines({"TB=1;3", "TS=3;-1", "TX=2;"});
        StringGrid grid;
        grid.setObjectName("StringGridZIZE");
        QVERIFY(ZARTZIZE(grid, store, par, table) > 0);
        QCOMPARE(store.tableOfGrid("StringGridZIZE"), QString("ZARTZIZE"));
        // A title row plus one row per pointer line.
        QCOMPARE(grid.gridRowCount(), 4);
        QCOMPARE(grid.cell(0, 1).trimmed(), QString("Zeitart"));
        QCOMPARE(grid.rowCells(2).mid(1, 3), (QStringList{"TS", "3", "-1"}));
        // An empty ZE is shown as an empty cell, not as -1.
        QCOMPARE(grid.rowCells(3).mid(1, 3), (QStringList{"TX", "2", ""}));
    }
};

QTEST_GUILESS_MAIN(TestTimeTypePointers)
#include "test_time_type_pointers.moc"
