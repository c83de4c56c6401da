// The definition store: numbering, field and attribute lookups, decimals,
// display titles, the grid-to-table map, the column cache and the limits.
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "study/current_record.h"
#include "study/definition_store.h"

#include <QTest>

namespace {

// The attribute names every fixture shares, in position order.
const QStringList kAttributes = {
    "NAME=", "TYP=", "DisplayLabel=", "DisplayWidth=", "Visible=", "DEZIMAL=", "BESCHR="};

// Each section is wrapped in its bracketed header and followed by an empty line, matching the
// layout of a definition file.
QStringList section(const QString &name, const QStringList &lines) {
    return QStringList{"[" + name + "]"} + lines + QStringList{""};
}

// A small definition file: the measured-value table with the groups the
// conversion needs, an interval table and a further section that is no
// definition.
QStringList fixture() {
    return section("PAR", {"Dez3=4"}) +
           section("ZEMKZT20.IND",
                   {"SAA=I;Element;9;1;0", "AA_ZY=I;Zyklus;3;1;0", ". a comment line",
                    "M_EZ=N;;10;0;0  ' milliseconds", "M_FZ=N;;10;0;0", "EZEHT=N;Einzelzeit;;0;12",
                    "FZEHT=N;Fortschritt;;1;2", "LG =N;;6;1;0", "EZ=N;EZ;;1;0", "FZ=N;FZ;;1;0"}) +
           section("ZEMK__DF.IND", kAttributes) +
           section("ZEMKZT60.IND", {"NR=I;;;1", "M_BEGINN=N", "M_ENDE=N", "M_DAUER=N",
                                    "BEGINNEHT=N", "ENDEEHT=N", "DAUEREHT=N", "BEGINN=N"});
}

// The parameters are built from "name=value" lines so that each data row can state its own.
ProgramParameters params(const QStringList &lines) {
    ProgramParameters p;
    p.setLines(lines);
    return p;
}

} // namespace

class TestDefinitionStore : public QObject {
    Q_OBJECT
private slots:
    void numberingFollowsSortedNames() {
        DefinitionStore store;
        store.build(section("ZEMKZT20.IND", {"SAA=I"}) + section("ZEMK__DF.IND", kAttributes) +
                    section("ZEMKSV02.IND", {"MEDIA=C"}) + section("DOD", {"x=1"}) +
                    section(".IND", {"a=b"}));
        // Only sections named "<name>.IND" with a non-empty name count as tables, so "DOD" and
        // ".IND" are left out. Numbers follow the sorted names, and lookups ignore case.
        QCOMPARE(store.tableCount(), 3);
        QCOMPARE(store.tableNumber("ZEMK__DF"), 0);
        QCOMPARE(store.tableNumber("zemksv02"), 1);
        QCOMPARE(store.tableNumber("ZEMKZT20"), 2);
        QCOMPARE(store.tableNumber("DOD"), -1);
        QCOMPARE(store.tableName(1), QString("ZEMKSV02"));
    }

    // "_" sorts before digits and letters whatever their case.
    void attributeSectionSortsFirst_data() {
        QTest::addColumn<QString>("other");
        QTest::newRow("digit") << "ZEMK00.IND";
        QTest::newRow("lower case") << "zemk_a.ind";
        QTest::newRow("letter") << "ZEMKA.IND";
    }
    void attributeSectionSortsFirst() {
        QFETCH(QString, other);
        DefinitionStore store;
        // The other section comes first in the text, so only sorting can put "ZEMK__DF" at index
        // 0.
        store.build(section(other, {"F=x"}) + section("ZEMK__DF.IND", kAttributes));
        QCOMPARE(store.tableName(0), QString("ZEMK__DF"));
    }

    // A table whose name sorts before the attribute-name section takes
    // number 0 but does not take over the attribute names.
    void attributesFoundByName() {
        DefinitionStore store;
        // "ZARTZIZE" sorts before "ZEMK__DF", so the attribute section becomes number 1, and
        // attribute names are still found through it by its name.
        store.build(section("ZEMK__DF.IND", kAttributes) +
                    section("ZARTZIZE.IND", {"ZART=A;Zeitart;6;1;0", "ZI=IS;ZI;3;1;0"}));
        QCOMPARE(store.tableNumber("ZARTZIZE"), 0);
        QCOMPARE(store.attribute(0, 1, "DisplayLabel"), QString("ZI"));
        // "Zeitart" is seven characters, longer than its width 6, so it stays uncut. "ZI" is
        // padded to its width 3 as "ZI ".
        QCOMPARE(store.displayTitle("StringGridZ", "ZARTZIZE", ProgramParameters()),
                 QString("Zeitart\tZI "));
        DefinitionStore without;
        without.build(section("ZEMKZT20.IND", {"SAA=I;Element;9;1;0"}));
        // Without the attribute section no attribute name can be resolved, so even "NAME" is
        // empty.
        QCOMPARE(without.attribute(0, 0, "NAME"), QString());
    }

    void fieldsAndAttributes() {
        DefinitionStore store;
        store.build(fixture());
        const int t = store.tableNumber("ZEMKZT20");
        // The ". a comment line" entry is not a field, and names lose the blank before "=".
        QCOMPARE(store.fieldList("ZEMKZT20"),
                 QStringList({"SAA", "AA_ZY", "M_EZ", "M_FZ", "EZEHT", "FZEHT", "LG", "EZ", "FZ"}));
        // Field and attribute names are matched without regard to case. EZEHT is index 4 after
        // SAA, AA_ZY, M_EZ and M_FZ.
        const int ezeht = store.fieldNumber(t, "ezeht");
        QCOMPARE(ezeht, 4);
        QCOMPARE(store.attribute(t, ezeht, "TYP"), QString("N"));
        QCOMPARE(store.attribute(t, ezeht, "displaylabel"), QString("Einzelzeit"));
        // EZEHT leaves its DisplayWidth position empty. An attribute name that is not in the
        // attribute section also gives an empty string.
        QCOMPARE(store.attribute(t, ezeht, "DisplayWidth"), QString());
        QCOMPARE(store.attribute(t, ezeht, "Unknown"), QString());
        // A comment after an apostrophe does not reach the values.
        QCOMPARE(store.attribute(t, 2, "DEZIMAL"), QString("0"));
        // The blank before "=" stays in position 0 but not in the field name.
        const int lg = store.fieldNumber("ZEMKZT20", "LG");
        QCOMPARE(lg, 6);
        QCOMPARE(store.position(t, lg, 0), QString("LG "));
        QCOMPARE(store.attribute(t, lg, "NAME"), QString("LG "));
        // Unknown table or field: -1 and empty values.
        QCOMPARE(store.fieldNumber("ZEMKZT99", "SAA"), -1);
        QCOMPARE(store.fieldNumber(-1, "SAA"), -1);
        QCOMPARE(store.fieldNumber(t, "XYZ"), -1);
        QCOMPARE(store.attribute(-1, 0, "TYP"), QString());
        QCOMPARE(store.attribute(t, -1, "TYP"), QString());
        QCOMPARE(store.fieldList("ZEMKZT99"), QStringList());
        // definitionTitle joins every field name regardless of visibility.
        QCOMPARE(store.definitionTitle("ZEMKZT60"),
                 QString("NR\tM_BEGINN\tM_ENDE\tM_DAUER\tBEGINNEHT\tENDEEHT\tDAUEREHT\tBEGINN"));
        // Eight fields give eight tabs, which is nine empty cells.
        QCOMPARE(store.emptyRecord("ZEMKZT60"), QString(8, u'\t'));
        QCOMPARE(store.emptyRecord("ZEMKZT99"), QString());
    }

    void decimals_data() {
        QTest::addColumn<QString>("dezimal");
        QTest::addColumn<QStringList>("par");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "3" << QStringList() << 3;
        // A DEZIMAL value below 10 is used as it is, even when a "Dez" parameter exists.
        QTest::newRow("nine") << "9" << QStringList{"Dez0=5"} << 9;
        // 10 and up name a parameter instead: 12 reads "Dez3" and 10 reads "Dez1". A missing
        // parameter gives 0.
        QTest::newRow("12 with Dez3") << "12" << QStringList{"Dez3=4"} << 4;
        QTest::newRow("12 without Dez3") << "12" << QStringList{"Dez2=4"} << 0;
        QTest::newRow("10 is Dez1") << "10" << QStringList{"Dez1=2"} << 2;
        // An empty, non-numeric or negative DEZIMAL gives 0.
        QTest::newRow("empty") << "" << QStringList{"Dez1=2"} << 0;
        QTest::newRow("not a number") << "x" << QStringList() << 0;
        QTest::newRow("negative") << "-2" << QStringList() << 0;
    }
    void decimals() {
        QFETCH(QString, dezimal);
        QFETCH(QStringList, par);
        QFETCH(int, expected);
        DefinitionStore store;
        store.build(section("ZEMK__DF.IND", kAttributes) +
                    section("ZEMKT.IND", {"F=N;;;1;" + dezimal}));
        QCOMPARE(store.decimals(store.tableNumber("ZEMKT"), 0, params(par)), expected);
    }

    // Visibility in the measured-value grids comes from the column check
    // boxes, elsewhere (and when the box is not stored) from Visible.
    void visibility_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("par");
        QTest::addColumn<bool>("shown");
        // StringGrid1 reads "cb<field>", StringGrid2 reads "cb<field>2" and StringGridMWD reads
        // "cb<field>3", while StringGrid3 ignores them. EZEHT has Visible 0, so it is shown only
        // when the box for that grid is set.
        QTest::newRow("cb shows in StringGrid1")
            << "StringGrid1" << QStringList{"cbEZEHT=1"} << true;
        QTest::newRow("cb ignored in StringGrid3")
            << "StringGrid3" << QStringList{"cbEZEHT=1"} << false;
        QTest::newRow("cycle grid has its own box")
            << "StringGrid2" << QStringList{"cbEZEHT=1"} << false;
        QTest::newRow("cb2 in StringGrid2") << "StringGrid2" << QStringList{"cbEZEHT2=1"} << true;
        QTest::newRow("cb3 in StringGridMWD")
            << "StringGridMWD" << QStringList{"cbEZEHT3=1"} << true;
        QTest::newRow("empty cb falls back") << "StringGrid1" << QStringList{"cbEZEHT="} << false;
        QTest::newRow("absent cb falls back") << "StringGrid1" << QStringList() << false;
    }
    void visibility() {
        QFETCH(QString, grid);
        QFETCH(QStringList, par);
        QFETCH(bool, shown);
        DefinitionStore store;
        store.build(fixture());
        const QStringList titles = store.displayTitle(grid, "ZEMKZT20", params(par)).split(u'\t');
        // A hidden field keeps its slot as an empty title, so the count stays at nine.
        QCOMPARE(titles.size(), 9);
        QCOMPARE(titles.at(4), shown ? QString("Einzelzeit") : QString());
    }

    void titleLine() {
        DefinitionStore store;
        store.build(fixture());
        // cbFZEHT "0" hides a visible field; cbSAA "-" compares below "0".
        const ProgramParameters par = params({"cbFZEHT=0", "cbSAA=-"});
        QCOMPARE(store.displayTitle("StringGrid1", "ZEMKZT20", par),
                 QString("\tZyklus\t\t\t\t\tLG    \tEZ\tFZ"));
        // Outside the measured-value grids Visible decides; the label is
        // padded to DisplayWidth, an empty label gives the field name.
        QCOMPARE(store.displayTitle("StringGridAA", "ZEMKZT20", par),
                 QString("Element  \tZyklus\t\t\t\tFortschritt\tLG    \tEZ\tFZ"));
        QCOMPARE(store.displayTitle("StringGrid1", "ZEMKZT99", par), QString());
    }

    // The padding is the width of the missing "0" digits in spaces of the
    // grid's font, rounded half to even.
    void titlePadding_data() {
        // LG has DisplayWidth 6 but only two characters, so four digit widths must be filled: 4 ×
        // 6 = 24, and 24 / 3 = 8 spaces.
        QTest::addColumn<int>("digitWidth");
        QTest::addColumn<int>("spaceWidth");
        QTest::addColumn<int>("spaces");
        QTest::newRow("equal widths") << 1 << 1 << 4;
        QTest::newRow("digit twice a space") << 6 << 3 << 8;
        QTest::newRow("rounded") << 5 << 3 << 7;      // 20 / 3 = 6.67
        QTest::newRow("half to even") << 5 << 8 << 2; // 20 / 8 = 2.5
        QTest::newRow("zero-width space") << 5 << 0 << 0;
    }
    void titlePadding() {
        QFETCH(int, digitWidth);
        QFETCH(int, spaceWidth);
        QFETCH(int, spaces);
        DefinitionStore store;
        store.build(fixture());
        // The width function gives each blank the space width and every other character the digit
        // width.
        const TextWidthFunction width = [=](const QString &text) {
            int w = 0;
            for (QChar c : text)
                w += c == u' ' ? spaceWidth : digitWidth;
            return w;
        };
        const QStringList titles =
            store.displayTitle("StringGrid3", "ZEMKZT20", params({}), width).split(u'\t');
        // Column 6 of the title is LG, which StringGrid3 shows because its Visible is 1.
        QCOMPARE(titles.at(6), "LG" + QString(spaces, u' '));
    }

    void gridToTableMap() {
        DefinitionStore store;
        store.build(fixture());
        const ProgramParameters par;
        // A grid is mapped to no table until a title has been read for it.
        QCOMPARE(store.gridColumn("StringGrid3", "M_BEGINN"), -1);
        const QString title = store.ReadGridTabTitel("StringGrid3", "ZEMKZT60", par);
        QCOMPARE(title, store.displayTitle("StringGrid3", "ZEMKZT60", par));
        QCOMPARE(store.tableOfGrid("StringGrid3"), QString("ZEMKZT60"));
        // Field 0 is grid column 1: column 0 is never a field.
        QCOMPARE(store.gridColumn("StringGrid3", "NR"), 1);
        // Grid names are matched without regard to case. M_ENDE is field 2 and so column 3.
        QCOMPARE(store.gridColumn("stringgrid3", "M_ENDE"), 3);
        QCOMPARE(store.gridColumn("StringGrid3", "SAA"), -1);
        // A value may carry further text after ";".
        store.setGridTable("StringGrid1", "ZEMKZT20;extra");
        QCOMPARE(store.tableOfGrid("StringGrid1"), QString("ZEMKZT20"));
        // AA_ZY is field 1 and so column 2.
        QCOMPARE(store.gridColumn("StringGrid1", "AA_ZY"), 2);
        // A new title moves the grid to the new table.
        store.ReadGridTabTitel("StringGrid3", "ZEMKZT20", par);
        QCOMPARE(store.gridColumn("StringGrid3", "NR"), -1);
        // Rebuilding starts a fresh map.
        store.build(fixture());
        // Rebuilding drops the mapping set by setGridTable as well as those set by reading titles.
        QCOMPARE(store.tableOfGrid("StringGrid1"), QString());
    }

    void columnCacheAndTriples() {
        DefinitionStore store;
        store.build(fixture());
        const MeasuredColumns &c = store.measuredColumns();
        // Each cached column is the field index plus 1, so FZ, field 8, is column 9. Fields the
        // table lacks, such as ZEIT and SK, stay -1.
        QCOMPARE(c.SAA, 1);
        QCOMPARE(c.AA_ZY, 2);
        QCOMPARE(c.M_EZ, 3);
        QCOMPARE(c.M_FZ, 4);
        QCOMPARE(c.EZEHT, 5);
        QCOMPARE(c.LG, 7);
        QCOMPARE(c.FZ, 9);
        QCOMPARE(c.ZEIT, -1);
        QCOMPARE(c.SK, -1);
        const TimeColumns m = store.timeColumns(DefinitionStore::MeasuredTriple);
        // The measured triple points at M_EZ, EZEHT and EZ, and its group size of 2 matches the
        // M_EZ/M_FZ pair.
        QCOMPARE(m.msColumn, 3);
        QCOMPARE(m.displayColumn, 5);
        QCOMPARE(m.standardColumn, 8);
        QCOMPARE(m.groupSize, 2);
        const TimeColumns i = store.timeColumns(DefinitionStore::IntervalTriple);
        // The interval triple points at M_BEGINN, BEGINNEHT and BEGINN of ZEMKZT60, and its group
        // size of 3 matches Beginn, Ende and Dauer.
        QCOMPARE(i.msColumn, 2);
        QCOMPARE(i.displayColumn, 5);
        QCOMPARE(i.standardColumn, 8);
        QCOMPARE(i.groupSize, 3);
    }

    void missingDefinitionFile() {
        DefinitionStore store;
        store.build({});
        // An empty definition text leaves every lookup at its not-found value.
        QCOMPARE(store.tableCount(), 0);
        QCOMPARE(store.tableNumber("ZEMKZT20"), -1);
        QCOMPARE(store.measuredColumns().SAA, -1);
        QCOMPARE(store.timeColumns(DefinitionStore::MeasuredTriple).msColumn, -1);
    }

    void limits() {
        QStringList text = section("ZEMK__DF.IND", kAttributes);
        // 21 sections are kept, the 22nd in sorted order is dropped.
        for (int i = 1; i <= 21; ++i)
            text += section(QString("ZT%1.IND").arg(i, 2, 10, QChar(u'0')), {"F=x"});
        QStringList many;
        for (int i = 0; i < 165; ++i)
            many << QString("F%1=x").arg(i);
        text += section("ZT01.IND", many); // a repeated name takes no second number
        QStringList wide = {"W=" + QStringList(40, "v").join(u';')};
        DefinitionStore store;
        store.build(text);
        // "ZEMK__DF" plus ZT01 to ZT20 fill the 21 places, so ZT20 gets number 20 and ZT21 gets
        // none.
        QCOMPARE(store.tableCount(), DefinitionStore::kMaxSections);
        QCOMPARE(store.tableNumber("ZT20"), 20);
        QCOMPARE(store.tableNumber("ZT21"), -1);
        // The repeated "ZT01" section with 165 fields is ignored, so the first one's single field
        // remains.
        QCOMPARE(store.fieldList("ZT01"), QStringList{"F"});

        DefinitionStore wideStore;
        wideStore.build(section("ZEMK__DF.IND", kAttributes) + section("A.IND", many) +
                        section("B.IND", wide));
        // Fields are cut at the limit: F160 is the last one kept, at index 160.
        QCOMPARE(wideStore.fieldCount(wideStore.tableNumber("A")), DefinitionStore::kMaxFields);
        QCOMPARE(wideStore.fieldNumber("A", "F160"), 160);
        QCOMPARE(wideStore.fieldNumber("A", "F161"), -1);
        const int b = wideStore.tableNumber("B");
        // "W" has 40 values after its name, but only positions up to 30 are kept.
        QCOMPARE(wideStore.position(b, 0, 30), QString("v"));
        QCOMPARE(wideStore.position(b, 0, 31), QString());
    }

    void currentRecordOfAGrid() {
        DefinitionStore store;
        store.build(fixture());
        StringGrid grid(10, 3);
        grid.setObjectName("StringGrid1");
        store.ReadGridTabTitel("StringGrid1", "ZEMKZT20", ProgramParameters());
        CurrentRecord rec(store);
        // The record takes one entry per grid column, with column 0 as an empty name.
        rec.prepareForGrid(grid);
        QCOMPARE(rec.table(), QString("ZEMKZT20"));
        QCOMPARE(rec.fields().size(), 10);
        QCOMPARE(rec.fields().at(0), QString());
        QCOMPARE(rec.indexOf("SAA"), 1); // entry i is grid column i
        QCOMPARE(rec.values(), QStringList(10));

        // Names are matched without regard to case, while unknown or empty names are ignored.
        // "1,5" is read as 1.5, and an empty value counts as 0.
        rec.setValue("lg", "1,5");
        rec.setValue("XYZ", "ignored");
        rec.setValue("", "not a field");
        QCOMPARE(rec.number("LG"), 1.5);
        QCOMPARE(rec.number("EZ"), 0.0);
        QCOMPARE(rec.value("XYZ"), QString());
        QCOMPARE(rec.values().at(0), QString());

        // Beyond the grid: it grows, the number cell gets the row number and
        // the row becomes current.
        rec.storeRow(grid, 5);
        QCOMPARE(grid.gridRowCount(), 6);
        QCOMPARE(grid.cell(5, 0), QString("5"));
        // LG is field 6 and so column 7.
        QCOMPARE(grid.cell(5, 7), QString("1,5"));
        QCOMPARE(grid.currentRow(), 5);

        // A loaded row keeps its other cells and its number cell.
        grid.setRowCells(2, {"7", "3", "1", "", "", "", "", "100", "", ""});
        // Loading replaces the record's earlier 1,5 in LG with the row's 100, so storing writes
        // back the whole row with only AA_ZY changed.
        rec.loadRow(grid, 2);
        QCOMPARE(rec.value("AA_ZY"), QString("1"));
        rec.setValue("AA_ZY", "2");
        rec.storeRow(grid, 2);
        QCOMPARE(grid.rowCells(2), QStringList({"7", "3", "2", "", "", "", "", "100", "", ""}));
        QCOMPARE(grid.currentRow(), 2);
    }

    void currentRecordOfATable() {
        DefinitionStore store;
        store.build(fixture());
        CurrentRecord rec(store);
        // A record prepared for a table has no column-0 slot, so NR is index 0.
        rec.prepareForTable("ZEMKZT60");
        QCOMPARE(rec.fields().size(), 8);
        QCOMPARE(rec.indexOf("NR"), 0);
        // A grid showing no known table gives a record of column 0 only.
        StringGrid grid(4, 2);
        grid.setObjectName("StringGridX");
        rec.prepareForGrid(grid);
        // "StringGridX" was never mapped to a table, so the record keeps only column 0 and takes
        // no values.
        QCOMPARE(rec.fields(), QStringList{QString()});
        rec.setValue("NR", "1");
        QCOMPARE(rec.value("NR"), QString());
    }

    void setGridField() {
        DefinitionStore store;
        store.build(fixture());
        StringGrid grid(10, 3);
        grid.setObjectName("StringGrid1");
        store.setGridTable("StringGrid1", "ZEMKZT20");
        grid.setCurrentRow(2);
        // The value goes into the current row at the field's grid column, and that column is
        // returned.
        QCOMPARE(SetGridField(store, grid, "LG", "110"), 7);
        QCOMPARE(grid.cell(2, 7), QString("110"));
        // ZEIT is not a field of the table, so -1 comes back and the row keeps only the value
        // written before.
        QCOMPARE(SetGridField(store, grid, "ZEIT", "x"), -1);
        QCOMPARE(grid.rowCells(2).join(u'|'), QString("|||||||110||"));
    }

    void lineWithoutEqualsIsNoField() {
        DefinitionStore store;
        store.build(section("ZEMK__DF.IND", kAttributes) +
                    section("T.IND", {"A=x", "junk", "B=y"}));
        // A line without "=" is skipped, so the fields after it keep their numbers in order.
        QCOMPARE(store.fieldList("T"), QStringList({"A", "B"}));
    }
};

QTEST_GUILESS_MAIN(TestDefinitionStore)
#include "test_definition_store.moc"
