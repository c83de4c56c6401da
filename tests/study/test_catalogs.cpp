// Catalog pages: the current page and its fallback, hidden pages, the "all"
// page, the page choice with groups, SVZ codes and levels, ratings.
#include "common/codec1252.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/user_dialogs.h"
#include "study/catalogs.h"
#include "study_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The "[1 Montage]" section is the one page the tests expect to be shown and offered, and its
// first item carries a remark after "»". The "[_intern]" section is the page they expect never to
// be offered, yet its items still appear on the "all" page. It repeats "TR Rüsten" so that the
// "all" page can be checked for listing each item once.
const QString kTimeTypes = "[1 Montage]\r\n"
                           "TB Tätigkeit bei » nur mit Werkzeug\r\n"
                           "TR Rüsten\r\n"
                           "\r\n"
                           "[_intern]\r\n"
                           "XX Verborgen\r\n"
                           "TR Rüsten\r\n";

// The "[G-- Gruppen]" section lists the groups by a letter code followed by "-". With group A
// chosen, the tests expect only "SA1" and "SA2" to be offered; "SB1" is left out.
const QString kActivities = "[G-- Gruppen]\r\n"
                            "A- Montagegruppe\r\n"
                            "B- Prüfgruppe\r\n"
                            "[SA1 Montage A]\r\n"
                            "V1 Schrauben\r\n"
                            "[SA2 Montage A2]\r\n"
                            "V2 Nieten\r\n"
                            "[SB1 Prüfen]\r\n"
                            "P1 Messen\r\n";

} // namespace

// Each test builds its own Catalogs over the files that initTestCase writes once into the
// temporary directory; ProgramParameters holds the stored page choices.
class TestCatalogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both paths end in "/" because file names are appended to them directly.
    QString m_daten, m_mtm;

    // The data, ZART and VORG directories all point at one folder so that both catalog files are
    // found there. MtmDataDir is kept apart because the SVZ tests read level 0 from it and later
    // levels from the data directory.
    Installation installation() const {
        Installation inst(m_dir.path(), SystemInfo{});
        inst.DatenDir = m_daten;
        inst.ZartDir = m_daten;
        inst.VorgDir = m_daten;
        inst.MtmDataDir = m_mtm;
        return inst;
    }

private slots:
    // The catalog texts contain umlauts and "»", so they are written through the CP1252 writer.
    // The SVZ tests add their files later in their own slots.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_daten = m_dir.path() + "/daten/";
        m_mtm = m_dir.path() + "/MTM_DATA/deutsch/";
        writeCp1252File(m_daten + "ZEMKZTU0.INA", kTimeTypes);
        writeCp1252File(m_daten + "ZEMKZTA0.INA", kActivities);
    }

    // Part 0 is the first word and part 1 the rest with its surrounding blanks removed. An item
    // that is only a code gives that code for both parts.
    void itemParts_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("code and text") << "TB Tätigkeit bei"
                                       << "TB"
                                       << "Tätigkeit bei";
        QTest::newRow("blanks around the text") << "TB   Tätigkeit  "
                                                << "TB"
                                                << "Tätigkeit";
        QTest::newRow("no blank") << "TB"
                                  << "TB"
                                  << "TB";
    }
    void itemParts() {
        QFETCH(QString, item);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(CatalogItemPart(item, 0), code);
        QCOMPARE(CatalogItemPart(item, 1), text);
    }

    void remarkIsCutOff() {
        // Everything from "»" on is dropped, along with the blank in front of it, so both parts
        // come out without the remark.
        const QString item = CatalogItemShown("TB Tätigkeit bei \u00BB nur mit Werkzeug");
        QCOMPARE(item, QString("TB Tätigkeit bei"));
        QCOMPARE(CatalogItemPart(item, 0), QString("TB"));
        QCOMPARE(CatalogItemPart(item, 1), QString("Tätigkeit bei"));
    }

    void codeText() {
        const QStringList items = {"XTR anderes", "TB Tätigkeit", "TR Rüsten"};
        // "XTR anderes" also contains "TR", but only a code at the start of an item counts. "T" is
        // a prefix of two codes but no full code, so it finds nothing, and neither does an empty
        // code.
        QCOMPARE(CatalogCodeText(items, "TR"), QString("Rüsten")); // line start preferred
        QCOMPARE(CatalogCodeText(items, "T"), QString());
        QCOMPARE(CatalogCodeText(items, ""), QString());
    }

    void currentPageWithoutChoice() {
        const Installation inst = installation();
        ProgramParameters par;
        Catalogs cat(inst, par);
        // The caption starts as "old" to show that loadPage overwrites it even when no dialog is
        // involved.
        QString caption = "old";
        // The hidden page is no page to show; the first visible one is.
        QCOMPARE(cat.loadPage("ZART", caption, false),
                 QStringList({"TB Tätigkeit bei", "TR Rüsten"}));
        QCOMPARE(caption, QString("Montage"));
        // A stored page that no longer exists falls back the same way.
        par.setValue("VSeite_ZART", "9 Wege");
        caption.clear();
        QCOMPARE(cat.loadPage("ZART", caption, false).size(), 2);
        QCOMPARE(caption, QString("Montage"));
        // The fallback is not written back, so the stored choice survives until a page is actually
        // chosen.
        QCOMPARE(par.value("VSeite_ZART"), QString("9 Wege"));
    }

    void missingFileOrKind() {
        Installation inst = installation();
        // This directory is never created, so the ZART file cannot be found.
        inst.ZartDir = m_dir.path() + "/nowhere/";
        ProgramParameters par;
        Catalogs cat(inst, par);
        QString caption = "Zeitart";
        // An empty result leaves the caller's caption untouched, both for a missing file and for
        // an unknown catalog kind.
        QVERIFY(cat.loadPage("ZART", caption, true).isEmpty());
        QCOMPARE(caption, QString("Zeitart"));
        QVERIFY(cat.loadPage("XYZ", caption, false).isEmpty());
        QCOMPARE(caption, QString("Zeitart"));
    }

    void choosingAPage() {
        const Installation inst = installation();
        ProgramParameters par;
        // RecordingDialogs keeps each offered list joined with ";", the index it ticked, and
        // returns the scripted choices. With no choice scripted, the dialog counts as dismissed.
        RecordingDialogs dialogs;
        Catalogs cat(inst, par, &dialogs);
        QString caption;
        // Dismissed: the current page stays and nothing is stored.
        QCOMPARE(cat.loadPage("ZART", caption, true).size(), 2);
        // Only the visible page is offered, followed by the "all" entry; "_intern" is not in the
        // list.
        QCOMPARE(dialogs.offered, QStringList{"Montage;Alle"});
        // Index 0 is ticked because Montage is the current page.
        QCOMPARE(dialogs.ticked, QList<int>{0});
        QVERIFY(!par.contains("VSeite_ZART"));

        // The "all" page: every item once, sorted, hidden pages included.
        dialogs.choices = {1};
        QCOMPARE(cat.loadPage("ZART", caption, true),
                 QStringList({"TB Tätigkeit bei", "TR Rüsten", "XX Verborgen"}));
        QCOMPARE(caption, QString("Alle"));
        QCOMPARE(par.value("VSeite_ZART"), QString("Alle"));
        // The tick shows the page that was current before the choice, which was still Montage.
        QCOMPARE(dialogs.ticked.last(), 0);

        // The all page is named by the parameter "ALL".
        par.setValue("ALL", "Sämtliche");
        dialogs.offered.clear();
        cat.loadPage("ZART", caption, true);
        QCOMPARE(dialogs.offered, QStringList{"Montage;Sämtliche"});
        QCOMPARE(caption, QString("Montage"));
    }

    void groupsNarrowTheActivityPages() {
        const Installation inst = installation();
        ProgramParameters par;
        RecordingDialogs dialogs;
        Catalogs cat(inst, par, &dialogs);
        QString caption;
        // Index 0 picks the first group.
        dialogs.choices = {0};
        // The group page lists no items of its own. Choosing from it sets the selected group to
        // the code without its "-" and stores the whole item line.
        QVERIFY(cat.loadPage("VORG--", caption, true).isEmpty());
        QCOMPARE(dialogs.offered.last(), QString("Montagegruppe;Prüfgruppe;Alle"));
        QCOMPARE(caption, QString("Montagegruppe"));
        QCOMPARE(cat.selectedGroup(), QString("A"));
        QCOMPARE(par.value("VSeite_VORG--"), QString("A- Montagegruppe"));

        // Index 1 among "Montage A;Montage A2;Alle" is "Montage A2". Its section header without
        // brackets, "SA2 Montage A2", is what gets stored.
        dialogs.choices = {1};
        QCOMPARE(cat.loadPage("VORG", caption, true), QStringList{"V2 Nieten"});
        QCOMPARE(dialogs.offered.last(), QString("Montage A;Montage A2;Alle"));
        QCOMPARE(caption, QString("Montage A2"));
        QCOMPARE(par.value("VSeite_VORG"), QString("SA2 Montage A2"));

        // A group without pages of its own offers every page.
        cat.setSelectedGroup("C");
        cat.loadPage("VORG", caption, true);
        // The ticked index 2 is the stored page "Montage A2" in this longer list, where "Gruppen"
        // now takes index 0.
        QCOMPARE(dialogs.offered.last(), QString("Gruppen;Montage A;Montage A2;Prüfen;Alle"));
        QCOMPARE(dialogs.ticked.last(), 2);

        // Loading the groups without a choice takes the group from the parameter.
        Catalogs fresh(inst, par);
        fresh.loadPage("VORG--", caption, false);
        QCOMPARE(fresh.selectedGroup(), QString("A"));
    }

    void svzCodesAndLevels() {
        // Level 0 of the CODE catalog is read from the MTM directory and higher levels from the
        // data directory, so each file gets content the test can tell apart.
        writeCp1252File(m_mtm + "ZEMKSVI0.INA", "[1 MTM]\r\nAA1 Hinlangen\r\n");
        writeCp1252File(m_daten + "ZEMKSVI0.INA",
                        "[1 Eigene]\r\nE1 Eigenes\r\n[2 Mehr]\r\nE2 x\r\n");
        const Installation inst = installation();
        ProgramParameters par;
        RecordingDialogs dialogs;
        Catalogs cat(inst, par, &dialogs);
        QString caption;
        // With no "SVZStufe" stored, the level is 0 and the MTM file is read.
        QCOMPARE(cat.loadPage("CODE", caption, false), QStringList{"AA1 Hinlangen"});

        const QStringList names =
            Catalogs::svzLevelNames({"[SVZ]", "MTM-1", "Stufe 1", "Stufe 2", "[X]"});
        QCOMPARE(names, QStringList({"MTM-1", "Stufe 1", "Stufe 2"}));
        QCOMPARE(cat.chooseSvzLevel(names), -1); // dismissed
        dialogs.choices = {0};
        // Choosing the level that is already current also returns -1 and stores nothing.
        QCOMPARE(cat.chooseSvzLevel(names), -1); // the same level
        dialogs.choices = {2};
        QCOMPARE(cat.chooseSvzLevel(names), 2);
        QCOMPARE(par.intValue("SVZStufe", 0), 2);
        // The level number sits between "VSeite_" and the kind, so each level remembers its own
        // page.
        QCOMPARE(cat.pageParameter("CODE"), QString("VSeite_2CODE"));

        // From level 1 on the codes come from the data directory.
        dialogs.choices = {1};
        // Index 1 in the data file's "Eigene;Mehr;Alle" is "Mehr", whose only item is "E2 x".
        QCOMPARE(cat.loadPage("CODE", caption, true), QStringList{"E2 x"});
        QCOMPARE(par.value("VSeite_2CODE"), QString("2 Mehr"));
    }

    void svzDetail() {
        // The detail lines are tab-separated. "XAA1" contains "AA1" but must not match it, so a
        // match needs the code at the start of the line.
        writeCp1252File(m_mtm + "ZEMKSVI2.INA",
                        "XAA1\tfalsch\r\nAA1\tHinlangen 1\r\nAA10\tzehn\r\n");
        writeCp1252File(m_daten + "ZEMKSVI2.INA", "AA1\teigen\r\n");
        const Installation inst = installation();
        ProgramParameters par;
        Catalogs cat(inst, par);
        // false reads the MTM file and true the data directory file; an unknown or empty code
        // gives an empty string.
        QCOMPARE(cat.lookupSvzDetail(false, "AA1"), QString("AA1\tHinlangen 1"));
        QCOMPARE(cat.lookupSvzDetail(true, "AA1"), QString("AA1\teigen"));
        QCOMPARE(cat.lookupSvzDetail(false, "AA2"), QString());
        QCOMPARE(cat.lookupSvzDetail(false, ""), QString());
    }

    void ratings() {
        // The list steps by 5 in 20 entries, so it runs from 100 to 100 + 19 × 5 = 195.
        QCOMPARE(Catalogs::ratingList(100).first(), QString("100"));
        QCOMPARE(Catalogs::ratingList(100).last(), QString("195"));
        QCOMPARE(Catalogs::ratingList(70).size(), 20);
        const Installation inst = installation();
        ProgramParameters par;
        RecordingDialogs dialogs;
        Catalogs cat(inst, par, &dialogs);
        // With no "btLG" stored, the start is 70.
        QCOMPARE(cat.ratingStart(), 70);
        QCOMPARE(cat.chooseRatingStart(), -1);
        // The dialog offers the list from 50 and ticks 4, because 50, 55, 60, 65, 70 puts the
        // current 70 at index 4.
        QCOMPARE(dialogs.offered.last(), Catalogs::ratingList(50).join(u';'));
        QCOMPARE(dialogs.ticked.last(), 4);
        // Index 10 is 50 + 10 × 5 = 100, which is returned, stored as "btLG" and read back by
        // ratingStart.
        dialogs.choices = {10};
        QCOMPARE(cat.chooseRatingStart(), 100);
        QCOMPARE(par.value("btLG"), QString("100"));
        QCOMPARE(cat.ratingStart(), 100);
    }
};

QTEST_GUILESS_MAIN(TestCatalogs)
#include "test_catalogs.moc"
