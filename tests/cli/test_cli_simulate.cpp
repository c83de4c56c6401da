// zizivudiz-cli simulate (the cycle grid of a study exported as "export"
// writes a table) and evaluate on an SVZ analysis, run as the real program
// on an installation of its own.
#include "cli_home.h"
#include "common/codec1252.h"
#include "common/dod_container.h"
#include "common/sections.h"
#include "study/definition_store.h"

#include <QTest>

namespace {

// Builds the definition store from the shipped definition file, read through the same document
// reader the program uses, so the tests lay out their rows in the field order the program itself
// expects.
DefinitionStore shippedStore() {
    DefinitionStore store;
    store.build(LinesOfText(
        readDodChecked(QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI"), QString()).text));
    return store;
}

// A record line of a table: "FIELD=value;..." in definition order.
QString line(const DefinitionStore &xStore, const QString &xTable, const QString &xValues) {
    // One empty cell per field of the table; each "FIELD=value" pair fills the cell at that
    // field's number, so "AA_NR=1;A_TG=0.5" fills two cells and leaves the rest empty.
    QStringList cells(xStore.fieldList(xTable).size());
    for (const QString &pair : xValues.split(u';', Qt::SkipEmptyParts))
        cells[xStore.fieldNumber(xTable, pair.section(u'=', 0, 0))] = pair.section(u'=', 1);
    // Every record line ends with a tab after its last field.
    return cells.join(u'\t') + u'\t';
}

QByteArray readAll(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeStudy(const QString &xFile, const QStringList &xLines) {
    QFile f(xFile);
    // The lines are joined and encoded as CP1252; the file counts as written as soon as the write
    // returns a positive count.
    return f.open(QIODevice::WriteOnly) && f.write(encodeCp1252(TextOfLines(xLines)).bytes) > 0;
}

} // namespace

// Each test builds its study from definition-ordered lines, runs the real program in a fresh
// CliHome, and reads the result back by field number.
class TestCliSimulate : public QObject {
    Q_OBJECT
private slots:
    // Two elements of 0.5 and 1.0 min, stored: 2 cycles at 125 %; one
    // interval at 100 s.
    void simulate_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("ends"); // M_FZ of the rows
        // M_FZ is in milliseconds. At 125 %, 0.5 min (30000 ms) becomes 24000 and 1.0 min (60000
        // ms) becomes 48000, so cycle 1 ends at 24000 and 72000, and cycle 2 ends at 96000. Cycle
        // 2's second element is then cut by the interval 100000–106000 and ends 6000 ms later, at
        // 96000+48000+6000 = 150000.
        QTest::newRow("stored cycles and degree")
            << QStringList() << "zyklen.csv"
            << QStringList{"24000", "72000", "96000", "100000", "106000", "150000"};
        // The asked-for count overrides the stored 2: cycle 3 adds 150000+24000 = 174000 and
        // 174000+48000 = 222000.
        QTest::newRow("three cycles asked for")
            << QStringList{"--cycles", "3"} << "zyklen.csv"
            << QStringList{"24000",  "72000",  "96000",  "100000",
                           "106000", "150000", "174000", "222000"};
        // With zero cycles the file holds no row with an end time.
        QTest::newRow("no cycles") << QStringList{"--cycles", "0"} << "leer.csv" << QStringList();
    }
    void simulate() {
        QFETCH(QStringList, options);
        QFETCH(QString, out);
        QFETCH(QStringList, ends);
        CliHome home;
        const DefinitionStore store = shippedStore();
        const QString in = home.path("plan.dod");
        QVERIFY(writeStudy(in, {"[DOD]", "DOD_ZYK=2", "DOD_LG=125", "[ZEMKZT10]",
                                store.definitionTitle("ZEMKZT10"),
                                line(store, "ZEMKZT10", "AA_NR=1;A_TG=0.5"),
                                line(store, "ZEMKZT10", "AA_NR=2;A_TG=1.0"), "[ZEMKZT60]",
                                store.definitionTitle("ZEMKZT60"),
                                line(store, "ZEMKZT60", "NR=1;M_BEGINN=100000;M_DAUER=6000")}));
        const QByteArray before = readAll(in);
        // The options follow the two file arguments.
        const CliRun r = home.run(QStringList{"simulate", in, home.path(out)} + options);
        QCOMPARE(r.code, 0);
        // Simulating only writes the output; the study must stay byte for byte as it was.
        QCOMPARE(readAll(in), before);

        // Exported as "export" writes it: the table's fields, no row number.
        const int mfz = store.fieldNumber("ZEMKZT20", "M_FZ");
        const int sk = store.fieldNumber("ZEMKZT20", "SK");
        QStringList got, markers;
        for (const QString &row :
             decodeCp1252(readAll(home.path(out))).split("\r\n", Qt::SkipEmptyParts)) {
            // The output is comma separated with no row-number column, so a row's cell index is
            // the field's number in ZEMKZT20.
            const QStringList cells = row.split(u',');
            // Lines without an end time are skipped, so only simulated rows are compared.
            if (cells.value(mfz).isEmpty()) continue;
            got << cells.value(mfz);
            markers << cells.value(sk);
        }
        QCOMPARE(got, ends);
        // The fifth row is the interval's end at 106000, marked "-" in SK.
        if (!ends.isEmpty()) QCOMPARE(markers.value(4), QString("-"));
    }

    void simulateRefuses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Wrong usage exits with 2; a study that cannot be read exits with 1.
        QTest::newRow("one file") << QStringList{"simulate", "a.dod"} << 2;
        QTest::newRow("cycles not a number")
            << QStringList{"simulate", "a.dod", "b.csv", "--cycles", "x"} << 2;
        QTest::newRow("negative cycles")
            << QStringList{"simulate", "a.dod", "b.csv", "--cycles", "-1"} << 2;
        QTest::newRow("no such study") << QStringList{"simulate", "nix.dod", "b.csv"} << 1;
        // 100001 lies one above the accepted cycle count.
        QTest::newRow("cycles beyond the bound")
            << QStringList{"simulate", "a.dod", "b.csv", "--cycles", "100001"} << 2;
    }
    void simulateRefuses() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        CliHome home;
        QCOMPARE(home.run(args).code, code);
    }

    // A stored cycle count counts within 1 to 100 however it is written
    // (the largest int crashed or never ended); asked-for cycles are
    // bounded, and a simulation beyond its row limit is an error, not an
    // empty file.
    void cycleBounds_data() {
        // The expected rows follow from a stored count clamped to 1..100 with two elements: the
        // largest int gives 100 cycles × 2 = 200 rows, and -7 gives 1 cycle × 2 = 2 rows.
        QTest::addColumn<QString>("zyk");
        QTest::addColumn<QString>("time"); // A_TG of each element
        QTest::addColumn<int>("elements");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rows");
        QTest::newRow("largest int") << "2147483647"
                                     << "0.5" << 2 << QStringList() << 0 << 200;
        // Without element times nothing is simulated, whatever the count.
        QTest::newRow("largest int, no times") << "2147483647"
                                               << "" << 2 << QStringList() << 0 << 0;
        QTest::newRow("three million") << "3000000"
                                       << "0.5" << 2 << QStringList() << 0 << 200;
        QTest::newRow("negative") << "-7"
                                  << "0.5" << 2 << QStringList() << 0 << 2;
        // An asked-for count replaces the stored one: 3 × 2 = 6 rows.
        QTest::newRow("largest int, cycles asked for")
            << "2147483647"
            << "0.5" << 2 << QStringList{"--cycles", "3"} << 0 << 6;
        // 11 elements × 100000 cycles = 1100000 rows, beyond the limit of 1000000; exit code 1,
        // and -1 rows marks the case as an error.
        QTest::newRow("beyond the row limit")
            << "1"
            << "0.5" << 11 << QStringList{"--cycles", "100000"} << 1 << -1;
    }
    void cycleBounds() {
        QFETCH(QString, zyk);
        QFETCH(QString, time);
        QFETCH(int, elements);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(int, rows);
        CliHome home;
        const DefinitionStore store = shippedStore();
        QStringList doc{"[DOD]", "DOD_ZYK=" + zyk, "[ZEMKZT10]", store.definitionTitle("ZEMKZT10")};
        for (int e = 1; e <= elements; ++e)
            doc << line(store, "ZEMKZT10", QStringLiteral("AA_NR=%1;A_TG=%2").arg(e).arg(time));
        const QString in = home.path("zyk.dod");
        QVERIFY(writeStudy(in, doc));
        const QString out = home.path("zyk.csv");
        const CliRun r = home.run(QStringList{"simulate", in, out} + options);
        QCOMPARE(r.code, code);
        // In the error case the message names the limit and no output file is left behind.
        if (rows < 0) {
            QVERIFY2(r.err.contains("1000000"), r.err);
            QVERIFY(!QFile::exists(out));
            return;
        }
        const int mfz = store.fieldNumber("ZEMKZT20", "M_FZ");
        int simulated = 0;
        for (const QString &row : decodeCp1252(readAll(out)).split("\r\n", Qt::SkipEmptyParts))
            if (!row.split(u',').value(mfz).isEmpty()) ++simulated;
        QCOMPARE(simulated, rows);
    }

    // Loading a study without measured values tells each interval which
    // piece it falls into (element and occurrence), and a resave keeps it:
    // 0.5 and 1.0 min, the interval at 40 s splits element 2 of cycle 1.
    void loadAnnotatesIntervals() {
        // Without a stored degree, element 1 ends at 30000 ms and element 2 runs to 90000 ms, so
        // the interval at 40000 lies in element 2 of cycle 1.
        CliHome home;
        const DefinitionStore store = shippedStore();
        const QString in = home.path("intervall.dod");
        QVERIFY(writeStudy(in, {"[DOD]", "[ZEMKZT10]", store.definitionTitle("ZEMKZT10"),
                                line(store, "ZEMKZT10", "AA_NR=1;A_TG=0.5"),
                                line(store, "ZEMKZT10", "AA_NR=2;A_TG=1.0"), "[ZEMKZT60]",
                                store.definitionTitle("ZEMKZT60"),
                                line(store, "ZEMKZT60", "NR=1;M_BEGINN=40000;M_DAUER=5000")}));
        const QString out = home.path("gespeichert.dod");
        QCOMPARE(home.run({"resave", in, out}).code, 0);
        const QStringList text = decodeCp1252(readAll(out)).split("\r\n");
        // The data line sits two lines below the section header, after the title line.
        const qsizetype at = text.indexOf("[ZEMKZT60]");
        QVERIFY(at >= 0 && at + 2 < text.size());
        const QStringList cells = text.at(at + 2).split(u'\t');
        // AANR and ZYNR are filled by loading, while M_BEGINN keeps its written value.
        QCOMPARE(cells.value(store.fieldNumber("ZEMKZT60", "AANR")), QString("2"));
        QCOMPARE(cells.value(store.fieldNumber("ZEMKZT60", "ZYNR")), QString("1"));
        QCOMPARE(cells.value(store.fieldNumber("ZEMKZT60", "M_BEGINN")), QString("40000"));
    }

    // An SVZ analysis is evaluated as the button does and its totals
    // printed: 2 x 24 TMU basic, 562 TMU setup, an order of 10.
    void evaluateSvzAnalysis() {
        // SV02 holds the order (quantity 10, 5 % allowance) and SV12 the positions: one TB
        // position of 24 TMU done twice and one TR position of 562 TMU.
        CliHome home;
        const DefinitionStore store = shippedStore();
        const QString in = home.path("svz.dod");
        QVERIFY(
            writeStudy(in, {"[DOD]", "DOD_P=SV", "[ZEMKSV02]", store.definitionTitle("ZEMKSV02"),
                            line(store, "ZEMKSV02", "MENGE=10;PZP=5"), "[ZEMKSV12]",
                            store.definitionTitle("ZEMKSV12"),
                            line(store, "ZEMKSV12", "POS=10;ZART=TB;TE=24;ANZ=2"),
                            line(store, "ZEMKSV12", "POS=20;ZART=TR;TE=562")}));
        const QString out = home.path("svz_out.dod");
        // "-o" names the file the evaluated study is written to, and the totals go to standard
        // output.
        const CliRun r = home.run({"evaluate", in, "-o", out});
        QCOMPARE(r.code, 0);
        const QString text = QString::fromUtf8(r.out);
        QVERIFY2(text.contains("(GTE): 48.0 TMU"), r.out);
        QVERIFY2(text.contains("(GTR): 562.0 TMU"), r.out);
        // The total is setup plus quantity times basic: 562 + 10 × 48 = 1042 TMU.
        QVERIFY2(text.contains("(GTA): 1042.0 TMU"), r.out);
        // 48 TMU = 0.0288 min, with 5 % personal allowance 0.03024.
        QVERIFY2(text.contains("(MTE): 0.0302 min"), r.out);
        // The saved study carries the same rounded per-unit time that was printed.
        QVERIFY(decodeCp1252(readAll(out)).contains("0.0302"));
    }
};

QTEST_GUILESS_MAIN(TestCliSimulate)
#include "test_cli_simulate.moc"
