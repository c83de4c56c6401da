// Start-up of the common services on a real temporary installation tree:
// directories, path macros, the layered settings and the program parameters.
#include "common/ini_file.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates missing parent directories and truncates older content; a failed open returns only from
// this helper.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An unreadable or missing file gives an empty array.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh installation tree with its own system temp directory and
// environment, so nothing of the machine leaks into a test.
struct Tree {
    // Owns the whole tree and removes it when the Tree is destroyed; exe and sysTemp end in a
    // slash like the directories Installation reports.
    QTemporaryDir root;
    QString exe, sysTemp;
    QHash<QString, QString> env;

    Tree() {
        exe = root.filePath("prog") + "/";
        sysTemp = root.filePath("systmp") + "/";
        QDir().mkpath(exe);
        QDir().mkpath(sysTemp);
    }
    // The env lambda captures this and looks variables up at call time, so entries added to env
    // later still count. The Tree must therefore outlive every use of the returned SystemInfo.
    SystemInfo sys() {
        SystemInfo s;
        s.userName = "anna";
        s.computerName = "ws01";
        s.systemTempPath = sysTemp;
        s.env = [this](const QString &n) { return env.value(n); };
        return s;
    }
    // Replaces the global settings file beside the program; each call overwrites what an earlier
    // call wrote.
    void gst(const QByteArray &text) { writeFile(exe + "ZEMK_INI.GST", text); }
};

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    void initTestCase() {
        // The registry lives in the user's config directory.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
    // Wiping the config directory before each test drops registry values such as DataDir and
    // SourceDir written by earlier tests.
    void init() {
        QDir(m_config.path()).removeRecursively();
        QDir().mkpath(m_config.path());
    }

    // No zemkzt file is written here, so the DATADIR entry is ignored and the program directory
    // serves as data directory. The ZEMKPARU.INI section is named after the user from SystemInfo.
    // With no other settings StartEps is 4 and the temp directory is the system one.
    void dataDirWithoutSuiteProgramIsExeDir() {
        Tree t;
        t.gst("[ZEMKDIR]\r\nDATADIR=/somewhere/else/\r\n");
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        QCOMPARE(inst.DataDir, t.exe);
        QCOMPARE(inst.ParDir, t.exe + "_INI/");
        QVERIFY(QFileInfo(t.exe + "_INI").isDir());
        QCOMPARE(inst.IniDir, t.exe);
        QCOMPARE(inst.UserIniFile, t.exe + "ZEMK__FK.IOK");
        // ZEMKPARU.INI is created for the user.
        QCOMPARE(readFile(inst.ParDir + "ZEMKPARU.INI"), QByteArray("[anna]\r\nDRUCKAW=H110\r\n"));
        QCOMPARE(inst.NetUserName, QStringLiteral("anna"));
        QCOMPARE(inst.StartEps, 4);
        QCOMPARE(inst.TempDir, t.sysTemp);
    }

    // With zemkzt present and DATADIR empty, the suite's registry DataDir is taken, gets a
    // trailing slash and is written back into DATADIR of the global settings.
    void dataDirFromRegistry() {
        Tree t;
        writeFile(t.exe + "zemkzt", "");
        t.gst("[ZEMKDIR]\r\nDATADIR=\r\n");
        const QString regData = t.root.filePath("suitedata");
        QDir().mkpath(regData + "/_INI");
        QVERIFY(RegWriteText(Installation::kSuiteKey, "DataDir", regData, kHKeyLocalMachine));
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        QCOMPARE(inst.DataDir, regData + "/");
        QCOMPARE(IniReadText(t.exe + "ZEMK_INI.GST", "ZEMKDIR", "DATADIR"), regData + "/");

        // With the marker file beside the program the program's directory stays.
        Tree t2;
        writeFile(t2.exe + "zemkzt", "");
        // ZEMK__FD.IOI keeps DataDir and IniDir at the program directory even with zemkzt present.
        writeFile(t2.exe + "ZEMK__FD.IOI", "");
        t2.gst("[ZEMKDIR]\r\nDATADIR=\r\n");
        Installation inst2(t2.exe, t2.sys());
        inst2.InitVerzeichnisse();
        QCOMPARE(inst2.DataDir, t2.exe);
        QCOMPARE(inst2.IniDir, t2.exe);
    }

    void dataDirWithoutIniFallsBack() {
        Tree t;
        writeFile(t.exe + "zemkzt", "");
        QDir().mkpath(t.exe + "_INI");
        const QString other = t.root.filePath("other");
        QDir().mkpath(other);
        // DATADIR names an existing directory without _INI, so it is passed over for the program
        // directory, which has one.
        t.gst("[ZEMKDIR]\r\nDATADIR=" + other.toUtf8() + "\r\n");
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        QCOMPARE(inst.DataDir, t.exe);

        // ... and is taken when it has its _INI directory.
        QDir().mkpath(other + "/_INI");
        Installation inst2(t.exe, t.sys());
        inst2.InitVerzeichnisse();
        QCOMPARE(inst2.DataDir, other + "/");
    }

    void tempDirChoice() {
        Tree t;
        const QString mine = t.root.filePath("mytemp");
        // TempDir=1 in ZEMKZT keeps the system temp directory even though TEMPDIR names another.
        t.gst("[ZEMKZT]\r\nTempDir=1\r\n[ZEMKDIR]\r\nTEMPDIR=" + mine.toUtf8() + "\r\n");
        Installation a(t.exe, t.sys());
        a.InitVerzeichnisse();
        QCOMPARE(a.TempDir, t.sysTemp);

        // TempDir=0 selects TEMPDIR, which gets a trailing slash and is created.
        t.gst("[ZEMKZT]\r\nTempDir=0\r\n[ZEMKDIR]\r\nTEMPDIR=" + mine.toUtf8() + "\r\n");
        Installation b(t.exe, t.sys());
        b.InitVerzeichnisse();
        QCOMPARE(b.TempDir, mine + "/");
        QVERIFY(QFileInfo(mine).isDir());

        // The global parameter TEMP has the last word.
        const QString late = t.root.filePath("late");
        // Overwriting the file also drops the ZEMKZT section. <EXEDIR> is expanded, the remark
        // after ' and the space before it are cut, and the directory is created.
        t.gst("[GLOBAL_PAR]\r\nTEMP=<EXEDIR>late ' remark\r\n");
        Installation c(t.exe, t.sys());
        c.InitVerzeichnisse();
        QCOMPARE(c.TempDir, t.exe + "late/");
        QVERIFY(QFileInfo(t.exe + "late").isDir());
    }

    // A user file of 5 bytes is deleted by InitVerzeichnisse, while one of 10 bytes is kept.
    void userIniFileBelowTenBytesIsDeleted_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("5 bytes") << 5 << false;
        QTest::newRow("10 bytes") << 10 << true;
    }
    void userIniFileBelowTenBytesIsDeleted() {
        QFETCH(int, size);
        QFETCH(bool, kept);
        Tree t;
        writeFile(t.exe + "ZEMK__FK.IOK", QByteArray(size, ' '));
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        QCOMPARE(QFileInfo::exists(inst.UserIniFile), kept);
    }

    // Macro names ignore case. After InitVerzeichnisse alone, <SP> gives 00 and the other language
    // macros give nothing. <ENV_name> is looked up through SystemInfo at each occurrence and is
    // left as is when the variable is unset. Registry macros read the suite key, and a missing
    // value falls back to the program directory.
    void expandMacros_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // %E exe dir, %D data dir
        QTest::newRow("no macro") << "/x/Y"
                                  << "/x/Y";
        QTest::newRow("datadir keeps the path's case") << "<datadir>Bilder"
                                                       << "%DBilder";
        QTest::newRow("exedir and pgmdir") << "<EXEDIR>a|<PgmDir>b"
                                           << "%Ea|%Eb";
        QTest::newRow("user and client") << "/u/<USER>/<CLIENT>"
                                         << "/u/anna/ws01";
        QTest::newRow("windows dirs are empty") << "<WINDIR>x<SYSDIR>y"
                                                << "xy";
        QTest::newRow("language macros") << "L<SP>_<SP1>_<SPRACHE>_<SPRACHE1\\>"
                                         << "L00___";
        QTest::newRow("environment") << "<ENV_TEMP>/x"
                                     << "/envtemp/x";
        QTest::newRow("environment twice") << "<ENV_TEMP>:<env_temp>"
                                           << "/envtemp:/envtemp";
        QTest::newRow("first > before the environment macro") << "<FOO>/<ENV_TEMP>"
                                                              << "<FOO>/<ENV_TEMP>";
        QTest::newRow("unset variable stays") << "<ENV_NOPE>/x"
                                              << "<ENV_NOPE>/x";
        QTest::newRow("registry macro falls back to exedir") << "<cdsetup>x"
                                                             << "%Ex";
        QTest::newRow("registry macro") << "<SourceDir>x"
                                        << "/src/x";
    }
    void expandMacros() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Tree t;
        t.env.insert("TEMP", "/envtemp");
        // SourceDir is written before the Installation is built, for the <SourceDir> row; init
        // removes it again before the next row.
        QVERIFY(RegWriteText(Installation::kSuiteKey, "SourceDir", "/src", kHKeyLocalMachine));
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        // Placeholders in the expectation are filled from the Installation itself, so the rows
        // need no temp paths.
        expected.replace("%E", inst.ExeDir).replace("%D", inst.DataDir);
        QCOMPARE(inst.ExpandMacros(text), expected);
    }

    // CheckDir trims the text. An absolute path gets a trailing slash and is created, while a
    // relative one, including one starting with a macro, comes back untouched and is not created.
    // A macro inside an absolute path stays in the returned text, but the directory created is the
    // expanded one.
    void checkDir_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // %R = temp root
        QTest::addColumn<QString>("created");
        QTest::newRow("absolute gets slash and is created") << " %R/Daten/Sub "
                                                            << "%R/Daten/Sub/"
                                                            << "%R/Daten/Sub";
        QTest::newRow("relative untouched") << "Daten"
                                            << "Daten"
                                            << "";
        QTest::newRow("empty") << "   "
                               << ""
                               << "";
        QTest::newRow("macro kept, expansion created") << "%R/<USER>"
                                                       << "%R/<USER>"
                                                       << "%R/anna";
        QTest::newRow("leading macro counts as relative") << "<EXEDIR>made"
                                                          << "<EXEDIR>made"
                                                          << "";
    }
    void checkDir() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, created);
        Tree t;
        Installation inst(t.exe, t.sys());
        auto fill = [&](QString s) { return s.replace("%R", t.root.path()).replace("%E", t.exe); };
        QCOMPARE(inst.CheckDir(fill(text)), fill(expected));
        if (!created.isEmpty()) QVERIFY(QFileInfo(fill(created)).isDir());
        // Relative rows must create nothing, neither in the current directory nor beside the
        // program.
        QVERIFY(!QFileInfo::exists(QDir::current().filePath("Daten")));
        QVERIFY(!QFileInfo::exists(t.exe + "made"));
    }

    void isRelPath() {
        QVERIFY(Installation::IsRelPath("a/b"));
        QVERIFY(!Installation::IsRelPath("/a/b"));
    }

    // The user file overrides the global settings value by value. Its BILD wins with the remark
    // after ' cut, its empty KEEP falls back to the global value, and its StartEps replaces the
    // default.
    void layeredValues() {
        Tree t;
        t.gst("[ZEMKDIR]\r\nBILD=/global/bild\r\nKEEP=/global/keep\r\n");
        writeFile(t.exe + "ZEMK__FK.IOK",
                  "[ZEMKDIR]\r\nBILD=/user/bild 'mine\r\nKEEP=\r\n[ZEMKZT]\r\nStartEps=7\r\n"
                  "Empty=\r\nOwned=u\r\n");
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        QCOMPARE(inst.ReadGstValue("ZEMKDIR", "BILD"), QStringLiteral("/user/bild"));
        QCOMPARE(inst.ReadGstValue("ZEMKDIR", "KEEP"), QStringLiteral("/global/keep"));
        QCOMPARE(inst.StartEps, 7);
        // An empty override falls back to ZEMKZT_.INI, where the default applies.
        writeFile(inst.ParDir + "ZEMKZT_.INI", "[ZEMKZT]\r\nDatum=dd.mm.yy\r\n");
        QCOMPARE(inst.ReadZtValue("Empty", "dflt"), QStringLiteral("dflt"));
        // Datum has no user entry, so ZEMKZT_.INI wins over the default; Decimals is found nowhere
        // and gives the default.
        QCOMPARE(inst.ReadZtValue("Datum", "dd.mm.yyyy"), QStringLiteral("dd.mm.yy"));
        QCOMPARE(inst.ReadZtInt("Decimals", 0), 0);
        // Writes go where the value already lives.
        QVERIFY(inst.WriteZtValue("Owned", "u2"));
        QVERIFY(inst.WriteZtValue("Datum", "yyyy-mm-dd"));
        QCOMPARE(IniReadText(inst.UserIniFile, "ZEMKZT", "Owned"), QStringLiteral("u2"));
        QCOMPARE(IniReadText(inst.ParDir + "ZEMKZT_.INI", "ZEMKZT", "Datum"),
                 QStringLiteral("yyyy-mm-dd"));
        // A flag found in no file gives the default passed.
        QVERIFY(inst.ZtFlag("Missing", true));
    }

    // The user file merges into the global section. A key replaces the same key's value in place,
    // @=0 discards every global line first, remarks after ' are cut, and reading stops at a line
    // starting with {.
    void readSectionMerged_data() {
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no override") << QByteArray() << QStringList{"x=1", "y=2"};
        QTest::newRow("replaces one value")
            << QByteArray("[GLOBAL_PAR]\r\nx=9\r\n") << QStringList{"x=9", "y=2"};
        QTest::newRow("@=0 replaces the whole section")
            << QByteArray("[GLOBAL_PAR]\r\n@=0\r\nx=9\r\n") << QStringList{"x=9"};
        QTest::newRow("appends, stops at a brace line")
            << QByteArray("[GLOBAL_PAR]\r\nz=3 'c\r\n{STOP}\r\nw=4\r\n")
            << QStringList{"x=1", "y=2", "z=3"};
    }
    void readSectionMerged() {
        QFETCH(QByteArray, override);
        QFETCH(QStringList, expected);
        Tree t;
        t.gst("[GLOBAL_PAR]\r\nx=1\r\ny=2\r\n");
        if (!override.isEmpty()) writeFile(t.exe + "ZEMK__FK.IOK", override);
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        QStringList list;
        // ReadSectionMerged fills the list given and also keeps the result in GlobalPar.
        inst.ReadSectionMerged(inst.globalSettingsFile(), "GLOBAL_PAR", list);
        QCOMPARE(list, expected);
        QCOMPARE(inst.GlobalPar, expected);
    }

    // After InitVerzeichnisse, the user's parameter directory is ParDir plus the user name.
    // DatenDir defaults to ZEMKDATA beside the program, ZartDir follows it, and BILD from the
    // parameters gets a trailing slash.
    void laterDirectories() {
        Tree t;
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        ProgramParameters par;
        par.setLines({"BILD=/pics"});
        inst.InitDataDirs(par);
        QCOMPARE(inst.UserParDir, t.exe + "_INI/anna/");
        QCOMPARE(inst.DatenDir, t.exe + "ZEMKDATA/");
        QCOMPARE(inst.ZartDir, inst.DatenDir);
        QCOMPARE(inst.BildDir, QStringLiteral("/pics/"));
        // Sibling programs hand directories over in the hand-off file.
        QVERIFY(inst.HandOffWrite("DATEN", "/handed/daten"));
        // The hand-off file lives in the system temp directory.
        QCOMPARE(QFileInfo(inst.HandOffFile()).path() + "/", t.sysTemp);
        // Rerunning InitDataDirs picks up the handed-over DATEN, so the hand-off must be written
        // before the call.
        inst.InitDataDirs(par);
        QCOMPARE(inst.DatenDir, QStringLiteral("/handed/daten/"));
        // The language name enters the paths as given: MTM_DATA/deutsch here, and the bitmaps
        // under Sprachen/ENGLISCH below.
        inst.InitDocDirs("deutsch");
        QCOMPARE(inst.HtmlDir, t.exe + "DLG_html/");
        QCOMPARE(inst.MtmDataDir, t.exe + "MTM_DATA/deutsch/");
        inst.InitDocDirs("ENGLISCH");
        QCOMPARE(inst.BmpDir, t.exe + "Sprachen/ENGLISCH/DLG_bmp/");
    }

    // The sample catalogues follow the language when it brings its own, each
    // kind only when its file is there; a data directory handed over or of
    // the user's own stays whatever the language.
    void cataloguesFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("languageFiles");
        QTest::addColumn<QString>("daten"); // "handed:" a hand-off, else the parameter
        QTest::addColumn<QString>("zart");  // relative to the installation unless absolute
        QTest::addColumn<QString>("svz");
        const QString own = "Sprachen/ENGLISCH/ZEMKDATA/";
        const QStringList all{"ZEMKZTU0.INA", "ZEMKZTA0.INA", "ZEMKSVI0.INA", "ZEMKSVI2.INA"};
        QTest::newRow("installed, English") << "ENGLISCH" << all << "" << own << own;
        // With only ZEMKZTU0.INA present, the catalogues and templates move to the language
        // directory while SvzDir stays at ZEMKDATA.
        QTest::newRow("installed, English without SVZ codes")
            << "ENGLISCH" << QStringList{"ZEMKZTU0.INA"} << "" << own << "ZEMKDATA/";
        QTest::newRow("installed, German") << "deutsch" << all << ""
                                           << "ZEMKDATA/"
                                           << "ZEMKDATA/";
        QTest::newRow("user's own") << "ENGLISCH" << all << "/own/daten"
                                    << "/own/daten/"
                                    << "/own/daten/";
        QTest::newRow("handed over") << "ENGLISCH" << all << "handed:/handed/daten"
                                     << "/handed/daten/"
                                     << "/handed/daten/";
    }
    void cataloguesFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, languageFiles);
        QFETCH(QString, daten);
        Tree t;
        for (const QString &file : languageFiles)
            writeFile(t.exe + "Sprachen/ENGLISCH/ZEMKDATA/" + file, "[1 x]\r\n");
        Installation inst(t.exe, t.sys());
        inst.InitVerzeichnisse();
        ProgramParameters par;
        if (daten.startsWith("handed:"))
            QVERIFY(inst.HandOffWrite("DATEN", daten.mid(7)));
        else if (!daten.isEmpty())
            par.setLines({"DATEN=" + daten});
        inst.InitDataDirs(par);
        inst.InitDocDirs(language);
        // Absolute expectations stay as they are; relative ones are taken below the program
        // directory.
        const auto where = [&t](const QString &xDir) {
            return xDir.startsWith('/') ? xDir : t.exe + xDir;
        };
        QFETCH(QString, zart);
        QFETCH(QString, svz);
        QCOMPARE(inst.ZartDir, where(zart));
        // VorgDir follows ZartDir in every row.
        QCOMPARE(inst.VorgDir, where(zart));
        QCOMPARE(inst.SvzDir, where(svz));
    }

    void exeIniFileAndFormPos() {
        QTemporaryDir d;
        // ExeIniFile replaces everything from the first dot of the file name with .ini, leaving
        // dots in the directory alone.
        QCOMPARE(ExeIniFile("/opt/zz.d/ZiziVudiz.bin.x"),
                 QStringLiteral("/opt/zz.d/ZiziVudiz.ini"));
        QCOMPARE(ExeIniFile("/opt/zz/zizivudiz"), QStringLiteral("/opt/zz/zizivudiz.ini"));
        const QString prog = d.filePath("zizivudiz");
        // With the flag false nothing is written and the ini file is not even created. With true,
        // the four numbers are stored comma-joined in argument order as Pos_ plus the form name
        // under ZEMKZT.
        QVERIFY(!SaveFormPos(prog, "Nav", false, 1, 2, 3, 4));
        QVERIFY(!QFileInfo::exists(ExeIniFile(prog)));
        QVERIFY(SaveFormPos(prog, "Nav", true, 10, 20, 300, 400));
        QCOMPARE(IniReadText(ExeIniFile(prog), "ZEMKZT", "Pos_Nav"),
                 QStringLiteral("10,20,300,400"));
    }

    void programParameters() {
        QTemporaryDir d;
        const QString dir = d.filePath("user") + "/";
        ProgramParameters par;
        // load keeps only the [PAR] lines of the given list, cutting remarks after ' and dropping
        // other sections.
        par.load(dir, {"[PAR]", "TimeUnit=5 ' Minuten", "Dez2=3", "[OTHER]", "x=1"});
        QCOMPARE(par.lines(), (QStringList{"TimeUnit=5", "Dez2=3"}));
        // Names ignore case, and a missing one gives the default passed.
        QCOMPARE(par.intValue("timeunit", 0), 5);
        QCOMPARE(par.intValue("Missing", 42), 42);
        // cbEZEHT counts as checked without any line for it, while other boxes do not.
        QVERIFY(par.checkBoxState("cbEZEHT"));
        QVERIFY(!par.checkBoxState("cbOther"));
        par.setCheckBoxState("cbEZEHT", false);
        QVERIFY(!par.checkBoxState("cbEZEHT"));
        QVERIFY(par.f1Color().startsWith("4,46,3,44,"));
        // fwColor follows F1Color while it has no value of its own, also after F1Color is changed.
        QCOMPARE(par.fwColor(), par.f1Color());
        par.setValue("F1Color", "1,2");
        QCOMPARE(par.fwColor(), QStringLiteral("1,2"));
        par.setValue("Vol", 80);
        // save creates the user directory, which did not exist, and load with an empty list then
        // reads back the same lines.
        QVERIFY(par.save(dir));

        ProgramParameters back;
        back.load(dir, {});
        QCOMPARE(back.lines(), par.lines());

        // A parameter file written with a byte-order mark by another program.
        writeFile(dir + "ZIZIVUDIZ.PAR", "\xEF\xBB\xBFName=\xC3\xA4\r\n");
        back.load(dir, {});
        QCOMPARE(back.value("Name"), QStringLiteral("ä"));
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "test_installation.moc"
