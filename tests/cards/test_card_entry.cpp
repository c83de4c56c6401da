// Card entries: the entry a pick becomes (parametric values with their
// quantity, descriptions by mode, fields cut to the values), and carrying
// entries out on an SVZ analysis: values into the current element with
// their results, the middle button to the MTM window, a cancelled quantity
// or a card of another table changing nothing.
#include "cards/card_entry.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/string_grid.h"
#include "evaluation/svz_entry.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"
#include "study_fixture.h"

#include <QTest>

namespace {

const QStringList kDescriptions = {"ZG10=Teil greifen", "ZF20=Teil fügen"};

// An SVZ analysis of one element, ready for card entries.
class CardFixture : public StudyFixture {
public:
    explicit CardFixture(const QString &xAnalysis = QStringLiteral("SV")) {
        const DefinitionStore &st = store();
        QStringList element(st.fieldList("ZEMKSV12").size());
        element[st.fieldNumber("ZEMKSV12", "POS")] = "10";
        element[st.fieldNumber("ZEMKSV12", "CODE")] = "ALT";
        element[st.fieldNumber("ZEMKSV12", "TE")] = "7";
        const QStringList doc{"[DOD]", "DOD_P=" + xAnalysis, "[ZEMKSV12]",
                              st.definitionTitle("ZEMKSV12"), element.join(u'\t') + u'\t'};
        loadStudy(doc.join("\r\n") + "\r\n", "svz.dod");
        s->StringGridAA.setGridRowCount(2);
        s->StringGridAA.setCurrentRow(1);
        svz = std::make_unique<SvzEntry>(*s, pointers);
        svz->setCardLists({"ZG10=24;G;1"}, kDescriptions);
        entry = std::make_unique<CardEntry>(dialogs);
        entry->descriptions = kDescriptions;
        entry->setStudy(s.get(), svz.get());
        entry->mtmLine = [](const QString &xCode) {
            return xCode == "ZG10" ? QString("ZG10\tTeil greifen\t0\t24") : QString();
        };
        entry->showMtmInfo = [this](const QString &xLine) { shown << xLine; };
    }
    QString element(int xRow, const QString &xField) const {
        return cell(s->StringGridAA, xRow, xField);
    }
    TimeTypePointerTable pointers;
    std::unique_ptr<SvzEntry> svz;
    std::unique_ptr<CardEntry> entry;
    QStringList shown;
};

} // namespace

class TestCardEntry : public QObject {
    Q_OBJECT
private slots:
    void quantity_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("q");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("number") << "5" << 5.0;
        QTest::newRow("decimal comma") << "2,5" << 2.5;
        QTest::newRow("one slash four") << "1/4" << 0.25;
        QTest::newRow("denominator 0") << "3/0" << 3.0;
    }
    void quantity() {
        QFETCH(QString, answer);
        QFETCH(double, q);
        QCOMPARE(CardQuantity(answer), q);
    }

    // The worked cases of the parametric value and of the description
    // modes: the entry for a pick, with the quantity answered.
    void entryOfPick_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("entry");
        const QString screw = "ZS-~10~2~0~Umdrehungen~Schraube~30";
        QTest::newRow("capped at the maximum") << "CODE,TE" << screw + ";0" << 0 << "25"
                                               << "tab!1!ZEMKSV12!CODE,TE!ZS25;30";
        QTest::newRow("base + factor * q, '-' replaced") << "CODE,TE" << screw + ";0" << 0 << "5"
                                                         << "tab!1!ZEMKSV12!CODE,TE!ZS5;20";
        QTest::newRow("q 0 with base 0 gives the factor") << "CODE,TE"
                                                          << "Z-~0~4~1~n~~0;9" << 0 << ""
                                                          << "tab!1!ZEMKSV12!CODE,TE!Z1;4";
        QTest::newRow("negative offset + q replaced once") << "CODE,TE"
                                                           << "A-B-~0~1~-7~n~~0" << 0 << "2"
                                                           << "tab!1!ZEMKSV12!CODE,TE!A-5B-5;2";
        QTest::newRow("fields cut before BESCHR, values to the fields")
            << "CODE,TE,BESCHR1"
            << "ZG10;24;x;y" << 0 << ""
            << "tab!1!ZEMKSV12!CODE,TE!ZG10;24";
        QTest::newRow("mode 1") << "CODE,TE"
                                << "ZG10;24" << 1 << ""
                                << "tab!1!ZEMKSV12!CODE,TE,BESCHR1!ZG10;24;Teil greifen";
        QTest::newRow("mode 2") << "CODE,TE"
                                << "ZG10;24" << 2 << ""
                                << "tab!1!ZEMKSV12!CODE,TE,BESCHR!ZG10;24;Teil greifen";
        QTest::newRow("mode 3")
            << "CODE,TE"
            << "ZG10;24" << 3 << ""
            << "tab!1!ZEMKSV12!CODE,TE,BESCHR1,BESCHR!ZG10;24;Teil greifen;Teil greifen";
        QTest::newRow("parametric description wins")
            << "CODE,TE" << screw + ";0" << 1 << "1"
            << "tab!1!ZEMKSV12!CODE,TE,BESCHR1!ZS1;12;Schraube";
        QTest::newRow("not CODE: kept as picked")
            << "APL_VARI,TE,BESCHR1"
            << "ZG-~1~2~3~t~d~0;5;x;y" << 3 << ""
            << "tab!1!ZEMKSV12!APL_VARI,TE,BESCHR1!ZG-~1~2~3~t~d~0;5;x;y";
    }
    void entryOfPick() {
        QFETCH(QString, fields);
        QFETCH(QString, values);
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(QString, entry);
        ScriptedDialogs dialogs;
        dialogs.texts << answer;
        CardEntry cards(dialogs);
        cards.descriptions = kDescriptions;
        cards.descriptionMode = mode;
        const std::optional<QString> built = cards.GetFClip("ZEMKSV12", fields, values, 1, "");
        QVERIFY(built);
        QCOMPARE(*built, entry);
        // A quantity is asked for a parametric code only, titled with its title.
        const bool asks = values.contains('~') && fields.startsWith("CODE");
        QCOMPARE(dialogs.askedTexts.size(), asks ? 1 : 0);
        if (asks)
            QVERIFY(dialogs.askedTexts.first().startsWith(ParametricValue::parse(values).title));
    }

    // Cancelling the quantity enters nothing (the empty answer of a
    // cancelled dialog used to become a quantity of 0).
    void cancelledQuantityChangesNothing() {
        CardFixture f;
        QVERIFY(f.isValid());
        f.s->setModified(false);
        const CardPick pick{"ZS-~10~2~0~Umdrehungen~Schraube~30;0", "ZEMKSV12", "CODE,TE", 1};
        QCOMPARE(f.entry->Karte_Enter_Tab(pick), CardEntry::Result::Cancelled);
        QCOMPARE(f.element(1, "CODE"), QString("ALT"));
        QCOMPARE(LastUsedRow(f.s->StringGridAA), 1);
        QVERIFY(!f.s->isModified());
    }

    // A left pick goes into the current element: the card's values, the
    // time from the card value list, the description, the results.
    void leftPickEntersValues() {
        CardFixture f;
        QVERIFY(f.isValid());
        // The pick's values are cut before ";tbl" and the fields to the values.
        const CardPick pick{"ZG10;0;TB;tbl;x", "ZEMKSV12", "CODE,TE,ZART,ANZ", 1};
        QCOMPARE(f.entry->Karte_Enter_Tab(pick), CardEntry::Result::Entered);
        // The only row is taken and the last one: a new element after it.
        QCOMPARE(f.entry->lastRow(), 2);
        QCOMPARE(f.element(2, "CODE"), QString("ZG10"));
        QCOMPARE(f.element(2, "ZART"), QString("TB"));
        QCOMPARE(f.element(2, "TE"), QString("24"));
        QCOMPARE(f.element(2, "BESCHR1"), QString("Teil greifen"));
        QCOMPARE(StrToFloatAny(f.element(2, "TEG")), 24.0);
        QVERIFY(f.s->isModified());
        QVERIFY(f.shown.isEmpty());
    }

    // A middle pick shows the code's MTM line and enters nothing.
    void middlePickShowsMtmInfo() {
        CardFixture f;
        QVERIFY(f.isValid());
        QCOMPARE(f.entry->Karte_Enter("tab!3!ZEMKSV12!CODE,TE!ZG10;24"),
                 CardEntry::Result::MtmShown);
        QCOMPARE(f.shown, QStringList{"ZG10\tTeil greifen\t0\t24"});
        QCOMPARE(f.entry->Karte_Enter("tab!3!ZEMKSV12!CODE!ZX77"), CardEntry::Result::NoMtmLine);
        QCOMPARE(f.shown.size(), 1);
        QCOMPARE(LastUsedRow(f.s->StringGridAA), 1);
    }

    // Entries go only into an SVZ analysis whose element table is the
    // entry's; otherwise the user is told and nothing changes.
    void entryTableHonoured_data() {
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("result");
        QTest::newRow("other table")
            << "SV"
            << "tab!1!ZEMKSV13!CODE,TE!ZG10;24" << int(CardEntry::Result::Refused);
        QTest::newRow("time analysis")
            << "ZT"
            << "tab!1!ZEMKSV12!CODE,TE!ZG10;24" << int(CardEntry::Result::Refused);
        QTest::newRow("not an entry") << "SV"
                                      << "ZG10;24" << int(CardEntry::Result::Ignored);
        QTest::newRow("table in other case")
            << "SV"
            << "tab!2!zemksv12!CODE,TE!ZG10;24" << int(CardEntry::Result::Entered);
    }
    void entryTableHonoured() {
        QFETCH(QString, analysis);
        QFETCH(QString, entry);
        QFETCH(int, result);
        CardFixture f(analysis);
        QVERIFY(f.isValid());
        const int before = LastUsedRow(f.s->StringGridAA);
        QCOMPARE(int(f.entry->Karte_Enter(entry)), result);
        const bool entered = result == int(CardEntry::Result::Entered);
        QCOMPARE(LastUsedRow(f.s->StringGridAA), before + (entered ? 1 : 0));
        QCOMPARE(f.dialogs.messages.size(), result == int(CardEntry::Result::Refused) ? 1 : 0);
    }

    // With a translation handed in, the messages and a quantity's title are
    // the program language's; the card's values stay as picked.
    void speaksTheProgramLanguage_data() {
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no SVZ analysis") << "ZT"
                                         << "tab!1!ZEMKSV12!CODE,TE!ZG10;24"
                                         << "Card values can be taken into an SVZ analysis only.";
        QTest::newRow("card of another table")
            << "SV"
            << "tab!1!ZEMKSV13!CODE,TE!ZG10;24"
            << "The card belongs to the table ZEMKSV13, the work elements of the SVZ analysis "
               "are in ZEMKSV12: nothing taken.";
        QTest::newRow("quantity of a parametric code")
            << "SV"
            << "ZF5-~0~5~0~Anzahl Umdrehungen~Schraube eindrehen~60;0"
            << "Number of turns|";
    }
    void speaksTheProgramLanguage() {
        QFETCH(QString, analysis);
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        Translator english;
        QVERIFY(english.LoadTranslation(ZZ_SOURCE_DIR "/data/", "ENGLISCH"));
        CardFixture f(analysis);
        QVERIFY(f.isValid());
        f.entry->translate = [&english](const QString &xText) { return english.translate(xText); };
        const int before = LastUsedRow(f.s->StringGridAA);
        if (entry.startsWith("tab!")) {
            QCOMPARE(f.entry->Karte_Enter(entry), CardEntry::Result::Refused);
            QCOMPARE(f.dialogs.messages, QStringList{shown});
        } else {
            // The quantity is cancelled: only its question is seen.
            const CardPick pick{entry, "ZEMKSV12", "CODE,TE", 1};
            QCOMPARE(f.entry->Karte_Enter_Tab(pick), CardEntry::Result::Cancelled);
            QCOMPARE(f.dialogs.askedTexts, QStringList{shown});
        }
        QCOMPARE(LastUsedRow(f.s->StringGridAA), before);
    }
};

QTEST_MAIN(TestCardEntry)
#include "test_card_entry.moc"
