// Font texts, the spreadsheet palette and registry values kept in INI files
// of a temporary config directory.
#include "common/font_color.h"
#include "common/registry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestFontColorRegistry : public QObject {
    Q_OBJECT

private slots:
    // An empty directory drops the override set by the registry tests, so registryDefaultDirectory
    // sees the location derived from XDG_CONFIG_HOME.
    void cleanup() { setRegistryDirectory(QString()); }

    void fontText_data();
    void fontText();
    void excelColours_data();
    void excelColours();
    void registryRoundTrip();
    void registryDefaultDirectory();
};

// The text holds the name, the size and four style fields, then an optional colour. Any non-zero
// style value sets the flag and is written as 1: weight 700 reads as bold, and italic -1 and
// strike-out 2 as set. The charset argument lands in the spec, and empty text yields an empty name
// and size 0.
void TestFontColorRegistry::fontText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("charset");
    QTest::addColumn<FontSpec>("font");
    QTest::addColumn<QString>("written");
    FontSpec plain;
    plain.name = "Arial";
    plain.size = 10;
    QTest::newRow("plain") << "Arial,10,0,0,0,0" << -1 << plain << "Arial,10,0,0,0,0";

    FontSpec styled;
    styled.name = "DejaVu Sans";
    styled.size = 12;
    styled.bold = true;
    styled.underline = true;
    styled.color = 255;
    styled.charset = 0;
    QTest::newRow("styles, colour, charset")
        << "DejaVu Sans,12,700,0,1,0,255" << 0 << styled << "DejaVu Sans,12,1,0,1,0,255";

    FontSpec system;
    system.name = "Tahoma";
    system.size = 8;
    system.italic = true;
    system.strikeOut = true;
    system.color = -16777208; // a system colour of the toolkit
    QTest::newRow("system colour")
        << "Tahoma,8,0,-1,0,2,-16777208" << -1 << system << "Tahoma,8,0,1,0,1,-16777208";

    FontSpec empty;
    empty.charset = 2;
    QTest::newRow("empty: default font") << "" << 2 << empty << ",0,0,0,0,0";
}

// Reading the written text again must give the same spec, so the written form is stable over a
// second round trip.
void TestFontColorRegistry::fontText() {
    QFETCH(QString, text);
    QFETCH(int, charset);
    QFETCH(FontSpec, font);
    QFETCH(QString, written);
    const FontSpec read = FontFromText(text, charset);
    QCOMPARE(read, font);
    QCOMPARE(FontToText(read), written);
    QCOMPARE(FontFromText(written, charset), font);
}

// Only indexes 1 to 56 have colours; 0, 57 and negative indexes give 0, the same value as black at
// index 1. Red sits in the low byte and blue in the third, as rows 3 and 5 show.
void TestFontColorRegistry::excelColours_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("colour");
    QTest::newRow("0 outside") << 0 << 0;
    QTest::newRow("1 black") << 1 << 0;
    QTest::newRow("2 white") << 2 << 0xFFFFFF;
    QTest::newRow("3 red in the low byte") << 3 << 0x0000FF;
    QTest::newRow("5 blue in the third") << 5 << 0xFF0000;
    QTest::newRow("18") << 18 << RGBFarbe(153, 51, 102);
    QTest::newRow("23") << 23 << RGBFarbe(0, 102, 204);
    QTest::newRow("40") << 40 << RGBFarbe(255, 204, 153);
    QTest::newRow("48") << 48 << RGBFarbe(150, 150, 150);
    QTest::newRow("53") << 53 << RGBFarbe(153, 51, 0);
    QTest::newRow("56 last") << 56 << RGBFarbe(51, 51, 51);
    QTest::newRow("57 outside") << 57 << 0;
    QTest::newRow("negative") << -3 << 0;
}

void TestFontColorRegistry::excelColours() {
    QFETCH(int, index);
    QFETCH(int, colour);
    QCOMPARE(ExcelFarbe(index), colour);
}

void TestFontColorRegistry::registryRoundTrip() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // The directory does not exist yet; the first write creates it.
    const QString dir = config.filePath("cfg/zizivudiz");
    setRegistryDirectory(dir);
    const QString suiteKey = "\\SOFTWARE\\duraz32";

    // Reading creates nothing.
    QCOMPARE(RegReadText(suiteKey, "DataDir", kHKeyLocalMachine), QString());
    QVERIFY(!QFile::exists(dir));

    QVERIFY(RegWriteText(suiteKey, "DataDir", "/srv/daten/", kHKeyLocalMachine));
    // registryFile drops the leading backslash, turns the remaining backslash into '_' and appends
    // .ini.
    QCOMPARE(registryFile(suiteKey), dir + "/SOFTWARE_duraz32.ini");
    QVERIFY(QFile::exists(dir + "/SOFTWARE_duraz32.ini"));
    QCOMPARE(RegReadText(suiteKey, "DataDir", kHKeyLocalMachine), QString("/srv/daten/"));
    // Both hives and both separators name the same key; names ignore case.
    QCOMPARE(RegReadText("SOFTWARE/duraz32", "datadir", 0), QString("/srv/daten/"));
    // Without a hive argument the write reaches the same entry, and the upper-case name overwrites
    // DataDir instead of adding a second entry.
    QVERIFY(RegWriteText(suiteKey, "DATADIR", "/x/"));
    QCOMPARE(RegReadText(suiteKey, "DataDir"), QString("/x/"));

    // Names with separators, values with "=", ";", "@" and non-Latin text.
    const QString value = "a=b;c @d \u20ac";
    QVERIFY(RegWriteText("\\SOFTWARE\\ZiziVudiz", "Recent/1\\x", value));
    QCOMPARE(RegReadText("\\SOFTWARE\\ZiziVudiz", "Recent/1\\x"), value);
    // A name containing '/' is stored whole: its first part alone reads as empty, like a missing
    // name.
    QCOMPARE(RegReadText("\\SOFTWARE\\ZiziVudiz", "Recent"), QString());
    QCOMPARE(RegReadText("\\SOFTWARE\\ZiziVudiz", "missing"), QString());

    // A binary value reads as upper-case hex pairs.
    {
        // QSettings writes straight into the key's file; leaving the scope destroys it and flushes
        // the value before RegReadText reads it.
        QSettings settings(registryFile("\\SOFTWARE\\Cards"), QSettings::IniFormat);
        settings.setValue("Flags", QByteArray("\x01\xab\x00\xff", 4));
    }
    QCOMPARE(RegReadText("\\SOFTWARE\\Cards", "Flags"), QString("01AB00FF"));

    // A key whose file cannot be created reports failure.
    QFile blocker(config.filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setRegistryDirectory(config.filePath("blocked/zizivudiz"));
    QVERIFY(!RegWriteText(suiteKey, "DataDir", "/y/"));
}

void TestFontColorRegistry::registryDefaultDirectory() {
    QTemporaryDir config;
    // A null result from qgetenv means the variable was unset, which the end of the test restores
    // with qunsetenv instead of setting it empty.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCOMPARE(registryDirectory(), config.path() + "/zizivudiz/");
    QVERIFY(RegWriteText("\\SOFTWARE\\ZiziVudiz", "Lang", "EN"));
    QVERIFY(QFile::exists(config.path() + "/zizivudiz/SOFTWARE_ZiziVudiz.ini"));
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}

QTEST_GUILESS_MAIN(TestFontColorRegistry)
#include "test_font_color_registry.moc"
