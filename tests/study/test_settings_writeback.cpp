// The settings dialog's logic: the value-add, colour and pointer grids it
// shows, the lines and lists each step writes, and OK on real files: only
// what changed is written, a file that cannot be written is reported while
// the rest is still applied.
#include "study/settings_writeback.h"

#include "common/dod_container.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_file.h"
#include "evaluation/value_add.h"
#include "study/definition_store.h"
#include "study/time_type_pointers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList shippedDefinition() {
    return LinesOfText(
        readDodChecked(QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI"), QString()).text);
}

QByteArray bytesOf(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grid with a title row and the given data rows.
void fill(StringGrid &xGrid, int xCols, const QList<QStringList> &xRows) {
    QList<QStringList> rows{QStringList(xCols)};
    for (QStringList r : xRows) {
        while (r.size() < xCols)
            r << QString();
        rows << r;
    }
    xGrid.setContents(xCols, rows);
}

} // namespace

class TestSettingsWriteback : public QObject {
    Q_OBJECT

    // An installation's parameters and the three grids as the dialog fills
    // them from the shipped definition file.
    struct Dialog {
        QTemporaryDir dir;
        QString parDir, iniDir;
        QStringList definition = shippedDefinition();
        ProgramParameters par;
        DefinitionStore store;
        TimeTypePointerTable pointers;
        StringGrid ws, colours, zize;
        std::unique_ptr<SettingsWriteback> wb;
        SettingsPage page;

        Dialog() {
            parDir = dir.filePath("par/");
            iniDir = dir.filePath("ini/");
            QDir().mkpath(iniDir);
            store.build(definition);
            par.load(parDir, definition);
            pointers.load(iniDir, definition);
            zize.setObjectName("StringGridZIZE");
            wb = std::make_unique<SettingsWriteback>(par, parDir, iniDir, QString());
            ValueAddGrid session;
            session.ReadWSDef("WS\tAnteil\tMinuten\tBeschreibung",
                              ValueAddCategories::load(iniDir, QString(), definition));
            wb->fillValueAddGrid(ws, session);
            QStringList names;
            GetSection("FARBEN.INI", false, definition, names);
            xls_Farben(colours, par.f1Color(), names);
            ZARTZIZE(zize, store, par, pointers);
            page = wb->readPage();
            wb->remember(page, ws, zize);
        }
        SettingsWriteResult ok() { return wb->apply(page, ws, colours, zize); }
        QStringList filesIn(const QString &xDir) const { return QDir(xDir).entryList(QDir::Files); }
    };

private slots:
    // The page shows the categories of the value-add grid without its sum
    // row, each with the colour it is painted in.
    void valueAddGridShown() {
        Dialog d;
        QCOMPARE(d.ws.gridRowCount(), 5); // title + w, u, v, s
        QCOMPARE(d.ws.cell(0, 0), QString("Nr."));
        QCOMPARE(d.ws.cell(0, 2), QString("ColorIndex"));
        QCOMPARE(d.ws.rowCells(1).mid(0, 3), (QStringList{"1", "w", "4"}));
        QCOMPARE(d.ws.cell(4, 1), QString("s"));
        QCOMPARE(d.ws.cell(4, 4), QString("Störung und Warten"));
        // "FWColor" names the categories' colours in order.
        d.par.setValue("FWColor", "10,11,");
        StringGrid session;
        fill(session, 5, {{"", "a"}, {"", "b"}, {"", "c"}, {"", "Ʃ"}});
        StringGrid shown;
        d.wb->fillValueAddGrid(shown, session);
        QCOMPARE(shown.gridRowCount(), 4);
        QCOMPARE(shown.cell(1, 2), QString("10"));
        QCOMPARE(shown.cell(2, 2), QString("11"));
        // Beyond the list the palette's entry, as the charts paint it.
        QCOMPARE(shown.cell(3, 2), QString("3"));
    }

    // Keys TI and VERL: the width is 5.
    void valueAddLines() {
        StringGrid g;
        fill(g, 5,
             {{"1", "TI", "4", "", "Tätigkeit"},
              {"2", "", "5", "", "no key: no line"},
              {"3", "VERL", "6", "", "Verlust"}});
        QCOMPARE(SettingsWriteback::valueAddLines(g),
                 (QStringList{"TI   Tätigkeit", "VERL Verlust"}));
        QCOMPARE(SettingsWriteback::valueAddColours(g), QString("4,5,6,"));
    }

    void sortedPalette_data() {
        QTest::addColumn<QStringList>("sort");
        QTest::addColumn<QString>("palette");
        // Indices in table order: 4, 46, 3, 44, 7.
        QTest::newRow("none") << QStringList(5) << "4,46,3,44,7,";
        QTest::newRow("1 and 2") << QStringList{"", "", "2", "", "1"} << "7,3,4,46,44,";
        // Empty places are dropped: a lone place 5 comes first.
        QTest::newRow("lone last place") << QStringList{"5", "", "", "", ""} << "4,46,3,44,7,";
        QTest::newRow("beyond the list ignored")
            << QStringList{"", "99", "", "6", "1"} << "7,4,46,3,44,";
        QTest::newRow("zero, negative, text ignored")
            << QStringList{"0", "-2", "x", " 2", ""} << "44,4,46,3,7,";
    }
    void sortedPalette() {
        QFETCH(QStringList, sort);
        QFETCH(QString, palette);
        StringGrid g;
        const QStringList idx{"4", "46", "3", "44", "7"};
        QList<QStringList> rows;
        for (int i = 0; i < idx.size(); ++i)
            rows << QStringList{QString::number(i + 1), "name", idx.at(i), sort.at(i)};
        fill(g, 4, rows);
        QCOMPARE(SettingsWriteback::sortedPalette(g), palette);
    }

    void pointerChoice_data() {
        QTest::addColumn<bool>("zi");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("written");
        QTest::newRow("_ leaves the cell empty") << true << "3" << 3 << 0 << "";
        QTest::newRow("ZI 1") << true << "" << 0 << 1 << "1";
        QTest::newRow("ZI 10") << true << "1" << 1 << 10 << "10";
        QTest::newRow("ZI 14") << true << "14" << 12 << 12 << "14";
        QTest::newRow("ZE 0") << false << "-1" << -1 << 1 << "0";
        QTest::newRow("ZE 5") << false << "5" << 6 << 6 << "5";
        QTest::newRow("dismissed") << false << "5" << 6 << -1 << "";
    }
    void pointerChoice() {
        QFETCH(bool, zi);
        QFETCH(QString, cell);
        QFETCH(int, ticked);
        QFETCH(int, choice);
        QFETCH(QString, written);
        const QStringList &values =
            zi ? SettingsWriteback::ziValues() : SettingsWriteback::zeValues();
        const QStringList offered = SettingsWriteback::pointerChoices(values).split(';');
        QCOMPARE(offered.first(), QString("_"));
        QCOMPARE(offered.size(), values.size() + 1);
        QCOMPARE(SettingsWriteback::pointerChoiceOf(values, cell), ticked);
        QCOMPARE(SettingsWriteback::pointerOfChoice(values, choice), written);
    }

    void colourChoice() {
        const QString names = colourNamesText({"1=Schwarz", "2=Weiß", "10=Grün", "3=Rot"});
        QCOMPARE(names, QString("1 Schwarz;2 Weiß;10 Grün;3 Rot"));
        QCOMPARE(SettingsWriteback::colourChoiceOf(names, "10"), 2);
        QCOMPARE(SettingsWriteback::colourChoiceOf(names, "1"), 0);
        QCOMPARE(SettingsWriteback::colourChoiceOf(names, "99"), -1);
        QCOMPARE(SettingsWriteback::colourOfChoice(names, 3), QString("3"));
        QCOMPARE(SettingsWriteback::colourOfChoice(names, 7), QString());
    }

    // The pointer grid's rows give back the table's lines.
    void pointerGridRoundTrip() {
        Dialog d;
        QCOMPARE(SettingsWriteback::pointerLines(d.zize), d.pointers.lines());
    }

    // OK on an untouched dialog writes no file and changes no parameter,
    // although the dialog shows 60 where "pnLG" is missing.
    void okWithoutChangeChangesNothing() {
        Dialog d;
        // A parameter list without "pnLG": the dialog shows 60, the data
        // window uses 50.
        QStringList lines = d.par.lines();
        lines.removeIf([](const QString &l) { return l.startsWith("pnLG="); });
        d.par.setLines(lines);
        d.page = d.wb->readPage();
        d.wb->remember(d.page, d.ws, d.zize);
        QCOMPARE(d.page.pnLG, 60);
        const QStringList before = d.par.lines();
        const SettingsWriteResult r = d.ok();
        QVERIFY(!r.anyChange());
        QVERIFY(r.errors.isEmpty());
        QCOMPARE(d.par.lines(), before);
        QVERIFY(!d.par.contains("pnLG"));
        QVERIFY(d.filesIn(d.iniDir).isEmpty());
        QVERIFY(!QFileInfo::exists(d.parDir));
    }

    // Every step after changes, as the files hold it.
    void okWritesTheChanges() {
        Dialog d;
        d.page.checkBoxes["cbLG"] = true;
        d.page.checkBoxes["cbEZEHT"] = false;
        d.page.pnZART = 120;
        d.page.editVideoExe = "/usr/bin/shotcut";
        d.ws.setCell(1, 1, "TI");
        d.ws.setCell(2, 1, "VERL");
        d.ws.setCell(3, 2, "10");
        d.colours.setCell(5, 3, "1");
        d.colours.setCell(3, 3, "2");
        d.zize.setCell(2, 3, "5");
        const SettingsWriteResult r = d.ok();
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QVERIFY(r.parametersChanged && r.categoriesWritten && r.coloursChanged &&
                r.paletteChanged && r.pointersChanged);

        QCOMPARE(bytesOf(d.iniDir + "H_WS.INI"), QByteArray("TI   Wertsch\xF6pfend\r\n"
                                                            "VERL Unterst\xFCtzend, notwendig\r\n"
                                                            "v    Verschwendung, vermeidbar\r\n"
                                                            "s    St\xF6rung und Warten\r\n"));
        const QByteArray zize = bytesOf(d.iniDir + "ZIZIVUDIZ.ZIZE");
        QVERIFY(zize.startsWith("T=1;3\r\nTB=1;5\r\nTH=1;3\r\n"));
        QCOMPARE(r.pointerLines, LinesOfText(ReadTextFile(d.iniDir + "ZIZIVUDIZ.ZIZE")));
        TimeTypePointerTable reread;
        reread.load(d.iniDir, d.definition);
        QCOMPARE(reread.lookup("TB").ze, 5);

        ProgramParameters saved;
        saved.load(d.parDir, {});
        QCOMPARE(saved.value("cbLG"), QString("1"));
        QCOMPARE(saved.value("cbEZEHT"), QString("0"));
        QCOMPARE(saved.value("pnZART"), QString("120"));
        QCOMPARE(saved.value("pnLG"), QString("50"));
        QCOMPARE(saved.value("EditVideoEXE"), QString("/usr/bin/shotcut"));
        QCOMPARE(saved.value("FWColor"), QString("4,44,10,46,"));
        QVERIFY(saved.value("F1Color").startsWith("7,3,4,46,44,23,43,"));
        QVERIFY(saved.value("F1Color").endsWith(",56,"));
        QCOMPARE(saved.value("F1Color").count(','), 56);
    }

    // A file that cannot be written is reported; the others and the
    // parameters are still written, the old file stays whole.
    void failedWriteReportedRestApplied_data() {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("H_WS.INI") << "H_WS.INI";
        QTest::newRow("ZIZIVUDIZ.ZIZE") << "ZIZIVUDIZ.ZIZE";
    }
    void failedWriteReportedRestApplied() {
        QFETCH(QString, blocked);
        Dialog d;
        // A directory in the file's place cannot be replaced.
        QVERIFY(QDir().mkpath(d.iniDir + blocked + "/keep"));
        d.ws.setCell(1, 4, "neu");
        d.zize.setCell(1, 2, "2");
        d.page.pnLG = 70;
        const SettingsWriteResult r = d.ok();
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors.first().contains(blocked), qPrintable(r.errors.first()));
        QVERIFY(QFileInfo(d.iniDir + blocked + "/keep").isDir());
        const QString other = blocked == "H_WS.INI" ? "ZIZIVUDIZ.ZIZE" : "H_WS.INI";
        QVERIFY(QFileInfo(d.iniDir + other).isFile());
        ProgramParameters saved;
        saved.load(d.parDir, {});
        QCOMPARE(saved.value("pnLG"), QString("70"));
        // Changed pointers are reported only when the file took them: the
        // table in use is what the disk gives.
        QCOMPARE(r.pointersChanged, blocked != "ZIZIVUDIZ.ZIZE");
        QVERIFY(r.pointerLines.first().startsWith("T=2;"));
        const QStringList onDisk = TimeTypePointerTable::readLines(d.iniDir, {});
        QCOMPARE(onDisk.value(0).startsWith("T=2;"), r.pointersChanged);
    }
};

QTEST_GUILESS_MAIN(TestSettingsWriteback)
#include "test_settings_writeback.moc"
