// Message texts, the program and suite language, and the rules for
// translating one window text.
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/registry.h"
#include "common/user_dialogs.h"
#include "temporary_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders first, so a path such as exeDir + "Sprachen/..." works in a fresh
// temporary folder; a failed open fails the running test through QVERIFY, which returns from this
// helper only.
void writeFile(const QString &file, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The tests read this "Sprache" value under kProgramRegKey in the local-machine hive to see
// whether a call stored a language; an empty string means nothing was stored.
QString storedLanguage() {
    return RegReadText(QLatin1String(kProgramRegKey), "Sprache", kHKeyLocalMachine);
}

} // namespace

// Covers message lookup, the program language from sprachedir.txt or the registry, the language
// dialog, the definition file and file numbers, and the Translator with its key rules, file
// loading and collecting modes.
class TestMessages : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

private slots:
    // QtTest runs init before every test function and every data row, so removing the registry
    // file here starts each case with no stored language.
    void init() { QFile::remove(registryFile(QLatin1String(kProgramRegKey))); }

    // Lookup only sees the [ZEMK__FS] section, so X in [PAR] or [DOD] gives ""; keys match in any
    // case, apostrophes around a whole value are removed while its inner blanks stay, apostrophes
    // inside a value are text, and an unknown key gives "".
    void getMsg_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "PGMV04"
                               << "Zeiteinheit";
        QTest::newRow("key ignores case") << "pgmv04"
                                          << "Zeiteinheit";
        QTest::newRow("apostrophes keep blanks") << "PGMV99"
                                                 << "   Achtung  ";
        QTest::newRow("inner apostrophes are text") << "PGMV10"
                                                    << "Datei 'x' fehlt";
        // A line starting with "." is still a key line here: the key ".PGMV11" finds "raw".
        QTest::newRow("dot line is no comment") << ".PGMV11"
                                                << "raw";
        QTest::newRow("unknown") << "PGMV98"
                                 << "";
        QTest::newRow("other section") << "X"
                                       << "";
    }
    void getMsg() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        Messages m;
        // The blank line and the [DOD] header after it end [ZEMK__FS], so "X=2" is as far out of
        // reach as "X=1" before the section.
        m.load({"[PAR]", "X=1", "[ZEMK__FS]", "PGMV04=Zeiteinheit", "PGMV99='   Achtung  '",
                "PGMV10=Datei 'x' fehlt", ".PGMV11=raw", "", "[DOD]", "X=2"});
        QCOMPARE(m.GetMsg(key), text);
    }

    // A sprachedir.txt beside the exe wins and marks the language fixed; its first line is trimmed
    // and may end in CRLF or LF, "deutsch" gives an empty name, and the file's language is never
    // written to the registry. Without the file the registry value is used, and an empty one is
    // stored as "DEUTSCH" while the name returned stays empty.
    void programLanguage_data() {
        QTest::addColumn<QByteArray>("sprachedir"); // "-" for no file
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("file says deutsch") << QByteArray("deutsch\r\n") << "ENGLISCH"
                                           << "" << true << "ENGLISCH";
        QTest::newRow("file names a language") << QByteArray("  ENGLISCH  \r\nrest") << ""
                                               << "ENGLISCH" << true << "";
        QTest::newRow("file with LF") << QByteArray("FRANCAIS\n") << ""
                                      << "FRANCAIS" << true << "";
        QTest::newRow("empty registry value is filled") << QByteArray("-") << ""
                                                        << "" << false << "DEUTSCH";
        QTest::newRow("registry language") << QByteArray("-") << "ENGLISCH"
                                           << "ENGLISCH" << false << "ENGLISCH";
    }
    void programLanguage() {
        QFETCH(QByteArray, sprachedir);
        QFETCH(QString, registry);
        QFETCH(QString, name);
        QFETCH(bool, fixed);
        QFETCH(QString, storedAfter);
        // Each row gets its own temporary exe folder, so a sprachedir.txt from an earlier row
        // cannot leak in; exeDir ends in "/" because the paths here are built by plain
        // concatenation.
        QTemporaryDir exe;
        const QString exeDir = exe.path() + "/";
        if (sprachedir != "-") writeFile(exeDir + "sprachedir.txt", sprachedir);
        // Rows with an empty registry column set nothing, and init has already removed any stored
        // value.
        if (!registry.isEmpty()) QVERIFY(SetSprache(registry));
        const ProgramLanguage lang = GetSprache(exeDir);
        QCOMPARE(lang.name, name);
        QCOMPARE(lang.fixed, fixed);
        QCOMPARE(storedLanguage(), storedAfter);
    }

    void chooseLanguage() {
        QTemporaryDir exe;
        const QString exeDir = exe.path() + "/";
        Messages msgs;
        msgs.setLines({"PGMV41=Neustart erforderlich"});
        ScriptedDialogs none;
        // With no Sprachen folder and no scripted choice the call returns false and shows no
        // message.
        QVERIFY(!ChooseLanguage(none, exeDir, "", msgs));
        QVERIFY(none.messages.isEmpty());

        // Only files named ZiziVudiz-<NAME>.lng count, so other.txt is ignored; the list starts
        // with DEUTSCH and then the found names in sorted order, ENGLISCH before FRANCAIS although
        // FRANCAIS was written first.
        writeFile(exeDir + "Sprachen/ZiziVudiz-FRANCAIS.lng", "");
        writeFile(exeDir + "Sprachen/ZiziVudiz-ENGLISCH.lng", "");
        writeFile(exeDir + "Sprachen/other.txt", "");
        QCOMPARE(LanguageChoices(exeDir), QStringList({"DEUTSCH", "ENGLISCH", "FRANCAIS"}));

        // Dismissed, or the current language chosen again: nothing changes.
        ScriptedDialogs dismissed;
        QVERIFY(!ChooseLanguage(dismissed, exeDir, "", msgs));
        ScriptedDialogs same;
        // Choice 0 is DEUTSCH, which is the current language when the current name is "", so it
        // counts as no change and nothing is stored.
        same.choices = {0};
        QVERIFY(!ChooseLanguage(same, exeDir, "", msgs));
        QCOMPARE(storedLanguage(), QString());

        ScriptedDialogs other;
        // Index 2 of the list above is FRANCAIS; choosing it while ENGLISCH is current stores
        // FRANCAIS and shows the PGMV41 text of msgs exactly once.
        other.choices = {2};
        QVERIFY(ChooseLanguage(other, exeDir, "ENGLISCH", msgs));
        QCOMPARE(storedLanguage(), QString("FRANCAIS"));
        QCOMPARE(other.messages, QStringList{"Neustart erforderlich"});
    }

    // An empty language gives the base ZIZIVUDIZ.INI, a language with a file under Sprachen gives
    // that file, and a language without one (FRANCAIS) falls back to the base file.
    void definitionFile() {
        QTemporaryDir ini;
        const QString iniDir = ini.path() + "/";
        writeFile(iniDir + "Sprachen/ZIZIVUDIZ-ENGLISCH.INI", "[X]\r\n");
        QCOMPARE(DefinitionFileFor(iniDir, ""), iniDir + "ZIZIVUDIZ.INI");
        QCOMPARE(DefinitionFileFor(iniDir, "ENGLISCH"), iniDir + "Sprachen/ZIZIVUDIZ-ENGLISCH.INI");
        QCOMPARE(DefinitionFileFor(iniDir, "FRANCAIS"), iniDir + "ZIZIVUDIZ.INI");
    }

    // The number after "=" in [SpracheFNr] is read with any apostrophe remark ignored, names match
    // in any case, and a value that is no number or a missing name gives 0. DEUTSCH gives 0 even
    // when listed with 5; prefix 0 is "ZEMK", any other is "ZE" plus two digits.
    void fileNumbers() {
        const QStringList def = {"[SpracheFNr]", "ENGLISCH=2 ' English", "FRANCAIS=x", "[END]"};
        QCOMPARE(SprachFileNr(def, "englisch"), 2);
        QCOMPARE(SprachFileNr(def, "FRANCAIS"), 0);
        QCOMPARE(SprachFileNr(def, "ITALIANO"), 0);
        QCOMPARE(SprachFileNr({"[SpracheFNr]", "DEUTSCH=5", "[END]"}, "DEUTSCH"), 0);
        QCOMPARE(SprachFilePrefix(0), QString("ZEMK"));
        QCOMPARE(SprachFilePrefix(2), QString("ZE02"));
        QCOMPARE(SprachFilePrefix(12), QString("ZE12"));
    }

    // The suite number comes from a file Sprache.NN in the data folder (none gives 0). The name is
    // the key whose value starts with that whole number, so "ITALIANO=12" does not answer 1 and
    // "2,en" answers 2; no match or a missing file gives DEUTSCH.
    void suiteLanguage() {
        QTemporaryDir dir;
        const QString dataDir = dir.path() + "/";
        QCOMPARE(SuiteSprachNr(dataDir), 0);
        writeFile(dataDir + "Sprache.03", "");
        QCOMPARE(SuiteSprachNr(dataDir), 3);

        const QString gst = dataDir + "ZEMK_INI.GST";
        writeFile(gst, "[SpracheFNr]\r\nITALIANO=12\r\nENGLISCH=2,en\r\nFRANCAIS=3\r\n");
        QCOMPARE(SuiteSprachName(gst, 2), QString("ENGLISCH"));
        QCOMPARE(SuiteSprachName(gst, 3), QString("FRANCAIS"));
        QCOMPARE(SuiteSprachName(gst, 1), QString("DEUTSCH")); // "=12" is not "=1"
        QCOMPARE(SuiteSprachName(dataDir + "missing.GST", 2), QString("DEUTSCH"));
    }

    // The key drops the & accelerator, surrounding quotes and apostrophes, dots, a trailing comma,
    // parentheses, a "%s" placeholder, leading digits and a colon. A text left with no letters or
    // just one letter gives "", as does one starting with "@" or "z_"; ß counts as a letter.
    void translationKey_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("accelerator and dots") << "&Speichern..."
                                              << "Speichern";
        QTest::newRow("double quotes") << "\"Datei\""
                                       << "Datei";
        QTest::newRow("apostrophes, trailing comma") << "'Ende,'"
                                                     << "Ende";
        QTest::newRow("short quoted text") << "\"a"
                                           << "";
        QTest::newRow("placeholder") << "Datei %s"
                                     << "Datei";
        QTest::newRow("parentheses") << "((Wert))"
                                     << "Wert";
        QTest::newRow("open parenthesis at the end") << "Wert ("
                                                     << "Wert";
        QTest::newRow("colon and digits") << "12 Summe:"
                                          << "Summe";
        QTest::newRow("no letters") << "12.5 %"
                                    << "";
        QTest::newRow("one letter at the end") << "12 A"
                                               << "";
        QTest::newRow("umlauts are letters") << "Schließen"
                                             << "Schließen";
        QTest::newRow("at sign") << "@Speichern"
                                 << "";
        QTest::newRow("z_ prefix") << "z_Speichern"
                                   << "";
    }
    void translationKey() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(Translator::translationKey(text), key);
    }

    // Only the key part is replaced, so the accelerator, dots, outer blanks and quotes stay around
    // the translation. The list holds entries for "tbOpen", "?", "Max", "Te", "M1 Taste" and
    // "C:Daten", so these rows test the exclusion rules rather than missing keys; keys are
    // case-sensitive.
    void translate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("caption") << "&Speichern..."
                                 << "&Save...";
        QTest::newRow("blanks around are kept") << " Speichern "
                                                << " Save ";
        QTest::newRow("quoted") << "'Speichern'"
                                << "'Save'";
        QTest::newRow("button name") << "tbOpen"
                                     << "tbOpen";
        QTest::newRow("question mark") << "?"
                                       << "?";
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("excluded word") << "Max"
                                       << "Max";
        QTest::newRow("part of the exclusion text") << "Te"
                                                    << "Te";
        QTest::newRow("M and a digit") << "M1 Taste"
                                       << "M1 Taste";
        QTest::newRow("path") << "C:Daten"
                              << "C:Daten";
        QTest::newRow("key case matters") << "speichern"
                                          << "speichern";
        QTest::newRow("translation equals key") << "Ende"
                                                << "Ende";
        QTest::newRow("not in the file") << "Öffnen"
                                         << "Öffnen";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("umlaut key") << "Schließen"
                                    << "Close";
    }
    void translate() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        Translator t;
        // "# comment" has no "=", so it adds no entry.
        t.setTranslations({"# comment", "Speichern=Save", "tbOpen=Open", "?=What", "Max=Maximum",
                           "Te=Parts", "M1 Taste=Key", "C:Daten=Data", "Ende=Ende",
                           "Schließen=Close"});
        QCOMPARE(t.translate(text), result);
    }

    // A new Translator is inactive and LoadTranslation returns false while
    // Sprachen/ZiziVudiz-<NAME>.lng is missing; after a successful load it is active. The file
    // here starts with a UTF-8 byte order mark, and the lookup of "Schließen" shows the rest was
    // read as UTF-8.
    void loadTranslationWithByteOrderMark() {
        QTemporaryDir exe;
        const QString exeDir = exe.path() + "/";
        Translator t;
        QVERIFY(!t.isActive());
        QVERIFY(!t.LoadTranslation(exeDir, "ENGLISCH"));
        writeFile(exeDir + "Sprachen/ZiziVudiz-ENGLISCH.lng", "\xEF\xBB\xBFSchlie\xC3\x9F"
                                                              "en=Close\r\nSpeichern=Save\r\n");
        QVERIFY(t.LoadTranslation(exeDir, "ENGLISCH"));
        QVERIFY(t.isActive());
        QCOMPARE(t.translate("Schließen"), QString("Close"));
        // Without a mark the file is Windows-1252.
        writeFile(exeDir + "Sprachen/ZiziVudiz-FRANCAIS.lng", "Schlie\xDF"
                                                              "en=Fermer\r\n");
        // Loading a second language into the same Translator switches its lookups to that file;
        // the & in front of the text stays in front of the result.
        QVERIFY(t.LoadTranslation(exeDir, "FRANCAIS"));
        QCOMPARE(t.translate("&Schließen"), QString("&Fermer"));
    }

    // Long lines of a damaged file are not used (a translation of megabytes
    // held up the report for minutes while it was laid out): the lines after
    // them translate, the first usable line of a key wins, a line without
    // "=" gives nothing, and a key equal to its translation leaves the text.
    void longLinesAndRepeatedKeys() {
        // This key is far over the length limit, so its line is skipped and translating the key
        // returns it unchanged.
        const QString longKey = QString(2000000, u'a');
        // Exactly kMaxTranslationLength: "Ende=" + longest is still used, while "Datei=" + longest
        // + "L" is one over and skipped, so "Datei=File" becomes the first usable line and wins
        // over "Datei=Fichier".
        const QString longest(Translator::kMaxTranslationLength, u'L');
        Translator t;
        t.setTranslations({QString(3000000, u'x'), longKey + "=lang", "Datei=" + longest + "L",
                           "Datei=File", "Datei=Fichier", "Hilfe=Hilfe", "Ansicht",
                           "Ende=" + longest});
        QCOMPARE(t.translate("&Datei"), QString("&File"));
        QCOMPARE(t.translate(longKey), longKey);
        QCOMPARE(t.translate("Ende"), longest);
        QCOMPARE(t.translate("Hilfe "), QString("Hilfe "));
        QCOMPARE(t.translate("Ansicht"), QString("Ansicht"));
        // The 3,000,000-character line has no "=", so it neither translates nor stops the lines
        // after it.
        QCOMPARE(t.translate(QString(3000000, u'x')), QString(3000000, u'x'));
        // A new list replaces the old one whole.
        t.setTranslations({"Datei=Fichier"});
        QCOMPARE(t.translate("Datei"), QString("Fichier"));
        QCOMPARE(t.translate("Ende"), QString("Ende"));
    }

    // Mode 1 collects each key once and skips calls whose name is empty or equal to the text, and
    // separators "-"; "&Datei..." and "Datei" both give the key "Datei". A Translator in collect
    // mode counts as active without a loaded file.
    void collection() {
        Translator keys;
        keys.setCollectMode(1);
        QVERIFY(keys.isActive());
        keys.translate("&Datei...", "mnDatei");
        keys.translate("Datei", "mnDatei2"); // the same key once
        keys.translate("Ansicht", "");       // no current name
        keys.translate("Hilfe", "Hilfe");    // name equals text
        keys.translate("-", "N1");           // separator
        QCOMPARE(keys.collection(), QStringList{"Datei"});

        Translator pairs;
        // Mode 2 stores "name=key": " Datei " under "mnDatei" gives "mnDatei=Datei", and the call
        // whose name equals its text is skipped again.
        pairs.setCollectMode(2);
        pairs.translate(" Datei ", "mnDatei");
        pairs.translate("Hilfe", "Hilfe");
        QCOMPARE(pairs.collection(), QStringList{"mnDatei=Datei"});
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
