// Entering SVZ elements: a code taken over from the code grid, values from a
// card, the current element or a new one after the last, the results
// computed at once.
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "evaluation/svz_entry.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"
#include "study_fixture.h"

#include <QTest>

namespace {

// An SVZ analysis with one element and a code grid of one code.
class EntryFixture : public StudyFixture {
public:
    EntryFixture() {
        const DefinitionStore &st = store();
        QStringList element(st.fieldList("ZEMKSV12").size());
        element[st.fieldNumber("ZEMKSV12", "POS")] = "10";
        element[st.fieldNumber("ZEMKSV12", "CODE")] = "ALT";
        element[st.fieldNumber("ZEMKSV12", "BESCHR1")] = "alte Beschreibung";
        element[st.fieldNumber("ZEMKSV12", "TE")] = "7";
        const QStringList doc{"[DOD]", "DOD_P=SV", "[ZEMKSV12]", st.definitionTitle("ZEMKSV12"),
                              element.join(u'\t') + u'\t'};
        loadStudy(doc.join("\r\n") + "\r\n", "svz.dod");
        s->StringGridAA.setGridRowCount(2); // the element and nothing below
        codes.setObjectName(QStringLiteral("CodeGrid"));
        const QStringList fields = st.fieldList("ZEMKSVI0");
        codes.setContents(int(fields.size()) + 1, {QStringList{QString()} + fields});
    }
    void setCode(const QString &xCode, const QString &xGtr, const QString &xGtb,
                 const QString &xGtu, const QString &xGte) {
        codes.setGridRowCount(2);
        codes.setRowCells(1, {"1", xCode, "Teil greifen", xGtr, xGtb, xGtu, xGte});
        codes.setCurrentRow(1);
    }
    QString element(int xRow, const QString &xField) const {
        return cell(s->StringGridAA, xRow, xField);
    }
    TimeTypePointerTable pointers;
    StringGrid codes;
};

} // namespace

class TestSvzEntry : public QObject {
    Q_OBJECT
private slots:
    // TE is the sum of the code's three times, or its own time when that is
    // larger.
    void codeTakenOver_data() {
        QTest::addColumn<QString>("gtr");
        QTest::addColumn<QString>("te");
        QTest::newRow("own time larger") << "0"
                                         << "30";
        QTest::newRow("sum larger") << "10"
                                    << "35";
    }
    void codeTakenOver() {
        QFETCH(QString, gtr);
        QFETCH(QString, te);
        EntryFixture e;
        QVERIFY(e.isValid());
        e.setCode("ZG20", gtr, "20", "5", "30");
        e.s->StringGridAA.setCurrentRow(1);
        e.s->setModified(false);
        SvzEntry entry(*e.s, e.pointers);
        // The only row is the last one and taken: the code goes to a new one.
        QCOMPARE(entry.AWGrid(e.codes, 1), 2);
        QCOMPARE(e.element(2, "TE"), te);
        QCOMPARE(e.element(2, "CODE"), QString("ZG20"));
        QCOMPARE(e.element(2, "BESCHR1"), QString("Teil greifen"));
        // Computed at once: the whole time in the basic column.
        QCOMPARE(StrToFloatAny(e.element(2, "TB")), StrToFloatAny(te));
        QCOMPARE(e.element(2, "TEG"), e.element(2, "TB"));
        QCOMPARE(e.element(1, "CODE"), QString("ALT"));
        QVERIFY(e.s->isModified());
    }

    // Above the SVZ level 0 the code is a standard procedure's.
    void codeFieldByLevel() {
        EntryFixture e;
        e.data->parameters().setValue(QStringLiteral("SVZStufe"), 1);
        e.setCode("SM100", "0", "98", "0", "98");
        e.s->StringGridAA.setGridRowCount(3); // an empty last row
        e.s->StringGridAA.setCurrentRow(2);
        SvzEntry entry(*e.s, e.pointers);
        QCOMPARE(entry.AWGrid(e.codes, 1), 2);
        QCOMPARE(e.element(2, "APL_VARI"), QString("SM100"));
        QCOMPARE(e.element(2, "CODE"), QString());
        QCOMPARE(entry.AWGrid(e.codes, 0), 0);
    }

    // A card's values: the time and description from the card lists, a
    // description of the old code replaced, tabs and line breaks kept out
    // of the table's rows.
    void cardValues_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("beschr1");
        QTest::addColumn<QString>("beschr");
        QTest::newRow("description from the card list") << "CODE,WS"
                                                        << "ZG10;n"
                                                        << "Greifen leicht"
                                                        << "";
        QTest::newRow("given description stays") << "CODE,BESCHR1"
                                                 << "ZG10;eigener Text"
                                                 << "eigener Text"
                                                 << "";
        QTest::newRow("tab and line breaks")
            << "CODE,BESCHR,NOFIELD"
            << "ZG10;a\tb\r\nc\nd\re;x"
            << "Greifen leicht"
            << QString("a b") + QChar(6) + "c" + QChar(6) + "d" + QChar(6) + "e";
    }
    void cardValues() {
        QFETCH(QString, fields);
        QFETCH(QString, values);
        QFETCH(QString, beschr1);
        QFETCH(QString, beschr);
        EntryFixture e;
        SvzEntry entry(*e.s, e.pointers);
        entry.setCardLists({"ZG10=24;x", "ALT=7"},
                           {"ZG10=Greifen leicht", "ALT=alte Beschreibung"});
        e.s->StringGridAA.setGridRowCount(3);
        e.s->StringGridAA.setCurrentRow(1);
        QCOMPARE(entry.SVZWert(fields, values), 1);
        QCOMPARE(e.element(1, "CODE"), QString("ZG10"));
        QCOMPARE(e.element(1, "TE"), QString("24"));
        QCOMPARE(e.element(1, "BESCHR1"), beschr1);
        if (!beschr.isEmpty()) QCOMPARE(e.element(1, "BESCHR"), beschr);
        QCOMPARE(e.element(1, "TEGM"), QString("0.0144"));
        QCOMPARE(entry.SVZWert(QString(), values), 0);
    }

    // On the last row, taken, a card appends a new element.
    void cardOnLastRowAppends() {
        EntryFixture e;
        SvzEntry entry(*e.s, e.pointers);
        e.s->StringGridAA.setCurrentRow(e.s->StringGridAA.gridRowCount() - 1);
        const int rows = e.s->StringGridAA.gridRowCount();
        QCOMPARE(entry.SVZWert("CODE,TE", "ZX1;12"), rows);
        QCOMPARE(e.element(rows, "TE"), QString("12"));
        QCOMPARE(e.element(1, "CODE"), QString("ALT"));
    }
};

QTEST_GUILESS_MAIN(TestSvzEntry)
#include "test_svz_entry.moc"
