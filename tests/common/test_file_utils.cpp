// File names, numbering of picture names, file times and listings, on real
// files in a temporary directory.
#include "common/file_utils.h"
#include "common/system_format.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates or truncates the file and writes the given bytes. A failed open makes QVERIFY2 return
// from this helper only, so the test records the failure but carries on.
void touch(const QString &path, const QByteArray &content = "x") {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

} // namespace

class TestFileUtils : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from separators reset from the default locale, so values set by one test
    // function cannot reach the next.
    void init() { SystemFormat::instance().reset(); }
    void cleanup() {
        // separators() switches the default locale; restoring the C locale before the reset keeps
        // the German or US separators from reaching later tests.
        QLocale::setDefault(QLocale::c());
        SystemFormat::instance().reset();
    }

    void fileNames_data();
    void fileNames();
    void nextFileName_data();
    void nextFileName();
    void separators();
    void fileDateText();
    void fileAge();
    void listings();
};

// Every row calls the function under test while the table is built, so fileNames only compares.
// FileNameOnly cuts the directory and everything from the first dot ("b.c.txt" gives "b") unless
// the name starts with a dot. FileNameNoExt drops only the last extension and leaves dots in
// directory names alone.
void TestFileUtils::fileNames_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");
    QTest::newRow("only: first dot") << FileNameOnly("/a/b.c.txt") << "b";
    QTest::newRow("only: leading dot") << FileNameOnly("/a/.hidden.txt") << ".hidden.txt";
    QTest::newRow("only: no dot") << FileNameOnly("name") << "name";
    QTest::newRow("noext: last ext") << FileNameNoExt("/a/b.c.txt") << "/a/b.c";
    QTest::newRow("noext: dot in dir") << FileNameNoExt("/a.d/b") << "/a.d/b";
    // DisplayFileName compares directory and extension ignoring case and a trailing slash. The
    // same directory with the default extension gives the bare name, another directory keeps the
    // path, another extension stays on the name, and .unk or .mc files give empty text.
    QTest::newRow("display: same dir") << DisplayFileName("/d/S1.DOD", "/D", ".dod") << "S1";
    QTest::newRow("display: other dir") << DisplayFileName("/e/S1.dod", "/d/", ".dod") << "/e/S1";
    QTest::newRow("display: other ext") << DisplayFileName("/d/S1.txt", "/d/", ".dod") << "S1.txt";
    QTest::newRow("display: .UN") << DisplayFileName("/d/S1.unk", "/d/", ".dod") << "";
    QTest::newRow("display: .MC") << DisplayFileName("/d/x_v.mc", "/e/", ".dod") << "";
}

void TestFileUtils::fileNames() {
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

// Each ? stands for exactly one digit, so in "none" neither Bild01 nor Bild0001 matches and
// numbering starts at 0. An nrIn of -1 asks for one more than the highest match (7 gives 8). Any
// other value is used as given and zero-padded to the pattern (42 gives Bild042).
void TestFileUtils::nextFileName_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("nrIn");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("nrOut");
    QTest::newRow("after last") << QStringList{"Bild007.jpg", "Bild001.jpg", "Other009.jpg"}
                                << "Bild???.jpg" << -1 << "Bild008.jpg" << 8;
    QTest::newRow("none") << QStringList{"Bild01.jpg", "Bild0001.jpg"} << "Bild???.jpg" << -1
                          << "Bild000.jpg" << 0;
    QTest::newRow("case of the name ignored")
        << QStringList{"bild003.JPG", "Bild002.jpg"} << "Bild???.jpg" << -1 << "Bild004.jpg" << 4;
    QTest::newRow("number given") << QStringList{"Bild007.jpg"} << "Bild???.jpg" << 42
                                  << "Bild042.jpg" << 42;
    // S1__12_5.jpg does not fit S1__7_?, so the highest match is 1 and the result is 2. The next
    // row shows that +, ( and [ in the pattern are taken literally.
    QTest::newRow("one digit snapshot") << QStringList{"S1__7_0.jpg", "S1__7_1.jpg", "S1__12_5.jpg"}
                                        << "S1__7_?.jpg" << -1 << "S1__7_2.jpg" << 2;
    QTest::newRow("special characters")
        << QStringList{"a+(1)[x]_3.jpg"} << "a+(1)[x]_?.jpg" << -1 << "a+(1)[x]_4.jpg" << 4;
}

void TestFileUtils::nextFileName() {
    QFETCH(QStringList, present);
    QFETCH(QString, pattern);
    QFETCH(int, nrIn);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : present)
        touch(dir.filePath(name));
    // A directory of a matching name is no file.
    QVERIFY(QDir(dir.path()).mkdir("Bild999.jpg"));
    // NextFileName takes the number by reference and leaves in it the number it used, which nrOut
    // checks.
    int nr = nrIn;
    const QString result = NextFileName(dir.path() + "/" + pattern, nr);
    QFETCH(QString, expected);
    QCOMPARE(result, dir.path() + "/" + expected);
    QTEST(nr, "nrOut");
}

// SystemFormat keeps the separators it read until reset(), so each locale switch needs a reset
// before the getters reflect it.
void TestFileUtils::separators() {
    SystemFormat &format = SystemFormat::instance();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    format.reset();
    QCOMPARE(format.decimalSeparator(), QChar(','));
    QCOMPARE(format.dateSeparator(), QChar('.'));
    QCOMPARE(format.timeSeparator(), QChar(':'));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    format.reset();
    QCOMPARE(format.decimalSeparator(), QChar('.'));
    QCOMPARE(format.dateSeparator(), QChar('/'));

    format.setShortDatePattern("dd-mm-yyyy");
    QCOMPARE(format.dateSeparator(), QChar('-'));
    format.setDecimalSeparator(',');
    // applyTableSeparators overrides earlier choices: the decimal separator becomes '.' even after
    // ',' was set, and the date separator becomes ':'.
    format.applyTableSeparators();
    QCOMPARE(format.decimalSeparator(), QChar('.'));
    QCOMPARE(format.dateSeparator(), QChar(':'));
    QCOMPARE(format.shortDatePattern(), QString("dd-mm-yyyy")); // the pattern stays
}

void TestFileUtils::fileDateText() {
    QTemporaryDir dir;
    const QString path = dir.filePath("video.mp4");
    touch(path);
    const QDateTime when(QDate(2026, 12, 10), QTime(7, 16, 23));
    {
        // setFileTime needs an open file; the block closes it again before the time is read back
        // by path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    SystemFormat &format = SystemFormat::instance();
    format.setDateSeparator('/');
    format.setTimeSeparator(':');
    const QString english = FileDateText(path);
    QCOMPARE(english, QString("12/10/2026 07:16:23"));
    format.applyTableSeparators();
    const QString table = FileDateText(path);
    QCOMPARE(table, QString("12:10:2026 07:16:23"));
    // DateTextToStamp reads either separator form back into one digit string of year, month, day,
    // hour, minute and second.
    QCOMPARE(DateTextToStamp(english), QString("20261210071623"));
    QCOMPARE(DateTextToStamp(table), QString("20261210071623"));
    // A missing file and an empty path both give an empty string rather than a time.
    QCOMPARE(FileDateText(dir.filePath("missing")), QString());
    QCOMPARE(FileDateText(""), QString());
}

void TestFileUtils::fileAge() {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.avi");
    touch(path);
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    // packFileAge and unpackFileAge convert between a date-time and an int. SetFileAge writes the
    // packed value as the file's modification time and returns 0 on success, and FileAgeOf reads
    // it back.
    const int age = packFileAge(when);
    QCOMPARE(unpackFileAge(age), when);
    QCOMPARE(SetFileAge(path, age), 0);
    QCOMPARE(QFileInfo(path).lastModified(), when);
    QCOMPARE(FileAgeOf(path), age);
    QCOMPARE(FileAgeOf(dir.filePath("*.AVI")), age); // first match of a pattern
    // Odd seconds do not fit the packed form: they are cut to two-second steps.
    QCOMPARE(unpackFileAge(packFileAge(when.addSecs(1))), when);

    QCOMPARE(SetFileAge(dir.filePath("missing"), age), -1);
    QCOMPARE(SetFileAge(dir.path(), age), -1); // a directory cannot be opened for writing
    QVERIFY(SetFileAge(path, 0) > 0);          // no valid date: a system error code
    QCOMPARE(FileAgeOf(dir.filePath("missing")), 0);
    // A date before the earliest one the packed form holds packs to 0, the same value SetFileAge
    // rejects.
    QCOMPARE(packFileAge(QDateTime(QDate(1979, 12, 31), QTime(0, 0))), 0);

    // FileTimeToDateTime takes nanoseconds since the epoch and rounds down to milliseconds.
    // 1700000000123456789 ns gives 1700000000123 ms, and -1 ns gives -1 ms, not 0.
    QCOMPARE(FileTimeToDateTime(Q_INT64_C(1700000000123456789)),
             QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000000123)));
    QCOMPARE(FileTimeToDateTime(-1), QDateTime::fromMSecsSinceEpoch(-1));
}

void TestFileUtils::listings() {
    QTemporaryDir dir;
    touch(dir.filePath("a.txt"), "12345");
    touch(dir.filePath("b.TXT"));
    touch(dir.filePath("c.dat"));
    QVERIFY(QDir(dir.path()).mkdir("d.txt"));

    QStringList list{"old"};
    // ListFiles replaces the list, dropping "old". It matches ignoring case, so b.TXT is listed,
    // skips the directory d.txt, and yields bare names in no fixed order, hence the sort.
    ListFiles(dir.filePath("*.txt"), list);
    list.sort();
    QCOMPARE(list, (QStringList{"a.txt", "b.TXT"}));
    ListFiles(dir.filePath("?.dat"), list);
    QCOMPARE(list, QStringList{"c.dat"});

    QCOMPARE(FileSizeOf(dir.filePath("a.txt")), qint64(5));
    // FileSizeOf also takes a pattern and gives the size of its match; a missing file gives 0.
    QCOMPARE(FileSizeOf(dir.filePath("a.*")), qint64(5));
    QCOMPARE(FileSizeOf(dir.filePath("none.txt")), qint64(0));

    const QString lines = dir.filePath("lines.txt");
    // SortedUniqueLines trims each line and drops lines starting with '[', closed or not. It
    // counts duplicates once ignoring case, so b and B, or a and " a ", each appear once, and it
    // sorts the rest; "old" is replaced.
    touch(lines, "b\r\n  a \r\n[sec]\r\n  [x\r\nB\r\na\r\n\xe4\r\n");
    list = QStringList{"old"};
    QVERIFY(!SortedUniqueLines(lines, list));
    QCOMPARE(list, (QStringList{"a", "b", QString(QChar(0xE4))}));
    // A missing file still empties the list given.
    QVERIFY(!SortedUniqueLines(dir.filePath("missing"), list));
    QVERIFY(list.isEmpty());

    QVERIFY(SystemTempPath().endsWith('/'));
    QCOMPARE(SystemTempPath(), QDir::tempPath() + "/");
}

QTEST_GUILESS_MAIN(TestFileUtils)
#include "test_file_utils.moc"
