// The results of an SVZ analysis: one element's figures from its time per
// occurrence, counts and time type (MAERG), the header totals, the shares,
// an element without a time, and the evaluation of a saved study giving the
// same document when it is evaluated again after saving and opening.
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "evaluation/result_command.h"
#include "evaluation/svz_results.h"
#include "evaluation_fixture.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study_fixture.h"

#include <QTest>

namespace {

// The time types of the tests: R setup (ZE 1), U unaffectable (ZE 7), B
// basic (ZE 3); any other code has no part (ZE -1).
const QStringList kPointers{"R=2;1", "U=7;7", "B=1;3"};

// "FIELD=value;..." as a list of pairs.
QList<QPair<QString, QString>> pairs(const QString &xText) {
    // Each non-empty part splits at its first '=': the text before it is the field, and everything
    // after it, further '=' included, is the value. "ZT=" gives an empty value, and a part without
    // '=' gives the whole part as the field with an empty value.
    QList<QPair<QString, QString>> out;
    for (const QString &p : xText.split(u';', Qt::SkipEmptyParts))
        out.append({p.section(u'=', 0, 0), p.section(u'=', 1)});
    return out;
}

// Holds one evaluation wired to a definition store built from the shipped definition, parameters
// loaded from a directory that does not exist, the test pointer table and an element grid bound to
// table ZEMKSV12. Each test builds its own, so no state passes between data rows.
class SvzFixture {
public:
    SvzFixture() : evaluation(store, par, messages, pointers, dialogs) {
        const QStringList definition = shippedDefinition();
        store.build(definition);
        par.load(QStringLiteral("/nonexistent/"), definition);
        messages.load(definition);
        pointers.setLines(kPointers);
        elements.setObjectName(QStringLiteral("StringGridAA"));
        store.setGridTable(QStringLiteral("StringGridAA"), QStringLiteral("ZEMKSV12"));
        const QStringList fields = store.fieldList(QStringLiteral("ZEMKSV12"));
        // The column count is the field count plus one. The single starting row holds an empty
        // cell followed by the field names, so it is the title row and addElement's first element
        // lands in row 1.
        elements.setContents(int(fields.size()) + 1, {QStringList{QString()} + fields});
        // One empty string per field of the header table ZEMKSV02, indexed by field number.
        header = QStringList(store.fieldCount(store.tableNumber("ZEMKSV02")));
    }
    int addElement(const QString &xFields) {
        // The new row's index is the row count before growing, so elements are numbered 1, 2, 3
        // after the title row. Fields not named stay empty.
        const int row = elements.gridRowCount();
        elements.setGridRowCount(row + 1);
        elements.setCell(row, 0, QString::number(row));
        for (const auto &[field, value] : pairs(xFields))
            elements.setCell(row, column(field), value);
        return row;
    }
    int column(const QString &xField) const {
        const int c = store.tableColumn("ZEMKSV12", xField);
        // An unknown field name stops the whole run, so a typo in the test data cannot quietly
        // address column -1.
        if (c < 0) qFatal("no field %s", qPrintable(xField));
        return c;
    }
    QString element(int xRow, const QString &xField) const {
        return elements.cell(xRow, column(xField));
    }
    QString headerText(const QString &xField) const {
        // QList::value gives an empty string for an index out of range, so an unknown header field
        // reads as empty.
        return header.value(store.fieldNumber("ZEMKSV02", xField));
    }
    void setHeader(const QString &xField, const QString &xValue) {
        header[store.fieldNumber("ZEMKSV02", xField)] = xValue;
    }

    DefinitionStore store;
    ProgramParameters par;
    Messages messages;
    TimeTypePointerTable pointers;
    ScriptedDialogs dialogs;
    StringGrid elements;
    QStringList header;
    // Members are constructed in declaration order, so this one comes last: the references handed
    // over in the constructor must name members that already exist.
    SvzEvaluation evaluation;
};

// A written value equals the expected one: the same text, or both numbers
// of the same value (the fields carry their own decimals).
void compareValue(const QString &xField, const QString &xActual, const QString &xExpected) {
    // Only an expected value that is a non-empty number allows the numeric comparison. An expected
    // empty value therefore demands an empty cell, and "0" would fail it, while "0.180" against
    // "0.18" passes within 1e-9.
    if (xActual == xExpected) return;
    const bool numbers = !xExpected.isEmpty() && IsZahl(xExpected) && IsZahl(xActual);
    if (numbers && qAbs(StrToFloatAny(xActual) - StrToFloatAny(xExpected)) < 1e-9) return;
    // QFAIL returns only from this helper, so callers check currentTestFailed to stop checking
    // further fields.
    QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3").arg(xField, xActual, xExpected)));
}

} // namespace

class TestSvzResults : public QObject {
    Q_OBJECT
private slots:
    void elementFigures_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("expected");
        const QString base = "TE=100;ANZ=2;PANZ=1.5;ZART=X";
        // Each expected list names only the fields it checks. Here 100 TMU times ANZ 2 times PANZ
        // 1.5 gives ATB 300 and TEG 300, and TEGM 0.18 is 300 × 0.0006 min. ZART X matches no
        // pointer, yet the time still goes to the basic column TB.
        QTest::newRow("basic column") << base
                                      << "TB=100;TU=0;TR=0;ATB=300;ATU=0;ATR=0;TEG=300;"
                                         "TEGM=0.18;ZT=;GA=";
        // AGLZG 3 divides the 300 down to 100 and marks GA with A.
        QTest::newRow("made at the same time") << base + ";AGLZG=3"
                                               << "ATB=100;TEG=100;GA=A";
        // With AGLZR present as well, ATB is still divided by 3, but GA becomes X.
        QTest::newRow("set up at the same time wins") << base + ";AGLZG=3;AGLZR=2"
                                                      << "ATB=100;GA=X";
        // A setup type fills TR, and ATR becomes 150, while TEG and TEGM stay 0 and ZT turns TR.
        // The unaffectable row below does count its ATU 300 into TEG.
        QTest::newRow("setup column") << "TE=100;ANZ=2;PANZ=1.5;ZART=R;AGLZR=2"
                                      << "TB=0;TR=100;ATR=150;ATB=0;TEG=0;TEGM=0;ZT=TR;GA=X";
        QTest::newRow("unaffectable column") << "TE=100;ANZ=2;PANZ=1.5;ZART=U"
                                             << "TU=100;TB=0;ATU=300;TEG=300;ZT=TH";
        // PANZBM divides: 100 × 2 × 1 / 4 = 50, and 50 × 0.0006 = 0.03 min.
        QTest::newRow("reference quantity divides") << "TE=100;ANZ=2;PANZ=1;PANZBM=4;ZART=B"
                                                    << "ATB=50;TEG=50;TEGM=0.03";
        // An empty ANZ and a PANZ of 0 both become 1, so ATB equals TE.
        QTest::newRow("counts of 0 repaired") << "TE=10;ANZ=;PANZ=0"
                                              << "ANZ=1;PANZ=1.000;ATB=10";
        // An empty BESCHR takes BESCHR1, an empty WS takes w and an empty ZART takes TB. The next
        // row shows that values already given are not overwritten.
        QTest::newRow("defaults") << "TE=10;BESCHR1=Teil greifen"
                                  << "BESCHR=Teil greifen;WS=w;ZART=TB";
        QTest::newRow("own texts kept") << "TE=10;BESCHR1=kurz;BESCHR=lang;WS=n;ZART=U"
                                        << "BESCHR=lang;WS=n;ZART=U";
        // No figures of an earlier time survive an element without a time;
        // its counts are left as they are.
        QTest::newRow("no time, stale results cleared")
            << "TE=0;ANZ=0;PANZ=;TB=5;TU=5;TR=5;ATB=10;ATU=10;ATR=10;TEG=20;TEGM=0.012;"
               "GA=A;ZT=TH"
            << "TB=0;TU=0;TR=0;ATB=0;ATU=0;ATR=0;TEG=0;TEGM=0;GA=;ZT=;ANZ=0;PANZ=";
        // A negative TE clears the figures like a time of 0, and, unlike the defaults row, it
        // leaves WS empty.
        QTest::newRow("negative time as no time") << "TE=-3;TB=7;WS="
                                                  << "TB=0;WS=";
    }
    void elementFigures() {
        QFETCH(QString, fields);
        QFETCH(QString, expected);
        SvzFixture f;
        const int row = f.addElement(fields);
        // MAERG evaluates the single row in place, writing its results back into the grid cells.
        f.evaluation.MAERG(f.elements, row);
        for (const auto &[field, value] : pairs(expected + u';')) {
            compareValue(field, f.element(row, field), value);
            if (QTest::currentTestFailed()) return;
        }
        // The evaluation records each field it needed but could not find in the table, and none
        // may be missing.
        QVERIFY(f.evaluation.missingFields().isEmpty());
    }

    // The header totals and the shares: basic 1 000 TMU, setup 500 TMU, an
    // element without a time; order quantity 10.
    void totals_data() {
        QTest::addColumn<QString>("headerIn");
        QTest::addColumn<QString>("expected");
        // With MENGE 10, GTA = GTE × MENGE + GTR = 1000 × 10 + 500 = 10500, and GTA_M 6.3 is 10500
        // × 0.0006. MTA 6 is MTE 0.6 × 10 plus MTR 0.
        QTest::newRow("order of ten")
            << "MENGE=10"
            << "GTB=1000;GTU=0;GTR=500;GTE=1000;GTE_T=1000;GTR_T=500;GTA=10500;GTE_M=0.6;"
               "GTA_M=6.3;MTP=0;MTE=0.6;MTR=0;MTA=6";
        // MENGE 0 is taken as 1, so GTA = 1000 + 500 = 1500 and GTA_M = 0.9. GLZG 4 divides GTE_T
        // to 250, and GLZR -1 leaves GTR_T at 500.
        QTest::newRow("quantity 0 counts as 1, pieces at the same time")
            << "MENGE=0;GLZG=4;GLZR=-1"
            << "GTA=1500;GTE_T=250;GTR_T=500;GTA_M=0.9";
        // tvp 5 %, tvs 3 %, ter 10 % on 0.6 min; tuz 0 (no unaffectable
        // time); the setup allowances 8 % of 0.3 min.
        QTest::newRow("allowances")
            << "MENGE=2;PZP=5;PZV=3;PZER=10;PZTU=20"
            << "MTP=0.03;MTV=0.018;MTER=0.06;MTTU=0;MTE=0.708;MTR=0.024;MTA=1.44";
    }
    void totals() {
        QFETCH(QString, headerIn);
        QFETCH(QString, expected);
        SvzFixture f;
        // The first element gives 250 × 4 = 1000 TMU of basic time with value add w, and the
        // second gives 500 TMU of setup with n. The third has no time and must add nothing. In the
        // allowances row, MTE 0.708 = 0.6 + 0.03 + 0.018 + 0.06, and MTA 1.44 = 0.708 × 2 + MTR
        // 0.024.
        f.addElement("TE=250;ANZ=4;ZART=B;WS=w");
        f.addElement("TE=500;ZART=R;WS=n");
        f.addElement("TE=;BESCHR1=leer");
        for (const auto &[field, value] : pairs(headerIn))
            f.setHeader(field, value);
        // For an SVZ table, run returns true and writes the totals into the header and the shares
        // into the element rows.
        QVERIFY(f.evaluation.run(f.elements, f.header));
        for (const auto &[field, value] : pairs(expected)) {
            compareValue(field, f.headerText(field), value);
            if (QTest::currentTestFailed()) return;
        }
        // Value add and time types in TMU per piece plus setup.
        QCOMPARE(f.headerText("S_WS"), QString("w=1000.0000") + QChar(6) + "n=500.0000");
        QCOMPARE(f.headerText("SZART"), QString("B=1000.0000") + QChar(6) + "R=500.0000");
        // Shares of GTE + GTR.
        QCOMPARE(f.element(1, "PWS"), QString("67"));
        QCOMPARE(f.element(2, "PWS"), QString("0"));
        QCOMPARE(f.element(3, "PWS"), QString("0"));
    }

    // Allowances typed into the header are remembered for the next study.
    void allowancesRemembered() {
        SvzFixture f;
        f.addElement("TE=10");
        f.setHeader("PZP", "5");
        // A header value of a single blank is remembered as an empty value, not as a blank.
        f.setHeader("PZER", " ");
        QVERIFY(f.evaluation.run(f.elements, f.header));
        QCOMPARE(f.par.value("PZP"), QString("5"));
        QCOMPARE(f.par.value("PZER"), QString());
    }

    void notAnSvzTable() {
        SvzFixture f;
        // Binding the grid to another table makes run refuse: it returns false and leaves the
        // header, here GTE 7, untouched.
        f.store.setGridTable(QStringLiteral("StringGridAA"), QStringLiteral("ZEMKZT10"));
        f.header[f.store.fieldNumber("ZEMKSV02", "GTE")] = "7";
        QVERIFY(!f.evaluation.run(f.elements, f.header));
        QCOMPARE(f.headerText("GTE"), QString("7"));
    }

    // "Ergebnis  berechnen" on a saved SVZ analysis, saved, opened and
    // evaluated again: the same document.
    void evaluateSaveOpenSameBytes() {
        StudyFixture e;
        QVERIFY(e.isValid());
        const DefinitionStore &store = e.store();
        // Builds one record line: one cell per field of the table in field order, with the named
        // values set, joined by tabs and ending in a trailing tab.
        const auto line = [&](const QString &xTable, const QString &xValues) {
            QStringList cells(store.fieldList(xTable).size());
            for (const auto &[field, value] : pairs(xValues))
                cells[store.fieldNumber(xTable, field)] = value;
            return cells.join(u'\t') + u'\t';
        };
        const QStringList doc{"[DOD]",
                              "DOD_P=SV",
                              "[ZEMKSV02]",
                              store.definitionTitle("ZEMKSV02"),
                              line("ZEMKSV02", "APL_BES=Montage;MENGE=25;PZP=5;PZV=2"),
                              "[ZEMKSV12]",
                              store.definitionTitle("ZEMKSV12"),
                              line("ZEMKSV12", "POS=10;CODE=ZG10;ZART=TB;TE=24;ANZ=2"),
                              line("ZEMKSV12", "POS=20;CODE=ZF30;ZART=TB;TE=38;PANZ=0.5"),
                              line("ZEMKSV12", "POS=30;CODE=SR100;ZART=RA;TE=562"),
                              line("ZEMKSV12", "POS=40;CODE=ZP10;ZART=P;TE=28;WS=u")};
        const QString first = e.loadStudy(TextOfLines(doc), "svz.dod");
        TimeTypePointerTable pointers;
        pointers.load(e.inst->IniDir, e.data->definitionLines());
        // Evaluates the loaded study, and the next line saves it back over the file it was loaded
        // from.
        QVERIFY(ResultCommand(*e.s, pointers).gbErgebnisClick());
        QVERIFY(e.s->DatenSpeichern(first));
        const QByteArray once = readBytes(first);
        // GTE and MTE being filled shows that the evaluation wrote its results before the bytes
        // were taken.
        QVERIFY(!e.s->recordValue("ZEMKSV02", "GTE").isEmpty());
        QVERIFY(StrToFloatAny(e.s->recordValue("ZEMKSV02", "MTE")) > 0);

        // Reopening the saved file, evaluating again and saving under a new name must give
        // identical bytes. So evaluating an already evaluated study changes nothing, and saving
        // writes the same output.
        e.openStudy(first);
        QVERIFY(ResultCommand(*e.s, pointers).gbErgebnisClick());
        const QString second = e.exe + "svz2.dod";
        QVERIFY(e.s->DatenSpeichern(second));
        QCOMPARE(readBytes(second), once);
    }
};

QTEST_GUILESS_MAIN(TestSvzResults)
#include "test_svz_results.moc"
