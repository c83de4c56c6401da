// The command-line program as a user runs it: a real process on a real
// installation tree (the staged build tree or a copy with its own settings).
#include "zip_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one CLI run; code stays -1 after a timeout or an abnormal exit, so a check for 0 and
// a check for a positive code both fail then.
struct Run {
    int code = -1;
    QByteArray out, err;
};

Run runCli(const QStringList &args) {
    QProcess p;
    // The executable path comes from the build directory compiled into the test, so each run
    // starts the built program as a separate process.
    p.start(QStringLiteral(ZZ_BUILD_DIR "/zizivudiz-cli"), args);
    Run r;
    // After 60 s without an exit the run returns with code -1 and nothing captured.
    if (!p.waitForFinished(60000))
        return r;
    // A crash counts as -1 rather than as its exit code, which tests requiring a positive code
    // would otherwise accept.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An installation of its own: global settings with the archive password.
QString makeHome(QTemporaryDir &dir, const QByteArray &password = "p4w1f7r2x9u6z") {
    const QString home = dir.filePath("home");
    QDir().mkpath(home);
    // The settings use CRLF line endings under section [ZEMKZT]; the password parameter lets a
    // test give the installation a password that differs from the one its archives use.
    writeFile(home + "/ZEMK_INI.GST", "[ZEMKZT]\r\nTempDir=1\r\nDOD_PASSWORD=" + password + "\r\n");
    writeFile(home + "/ZEMK__FD.IOI", "");
    return home;
}

// The document in single-byte Windows-1252 form; the literal is split after \xdf because the
// following 'e' is a hex digit and would otherwise be read into the escape.
const QByteArray kDoc = "[ZEMKZT00]\r\nBESCHR\tMEDIA\r\nM\xfcller \x80 Stra\xdf" "e\tvideo.mp4\r\n";
// Expected output: the same document with ü, € and ß in UTF-8 and the CRLF line endings kept.
const QByteArray kDocUtf8 = "[ZEMKZT00]\r\nBESCHR\tMEDIA\r\nMüller € Straße\tvideo.mp4\r\n";

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    // A plain, unarchived file; apart from the recoding nothing may change, and nothing may go to
    // standard error.
    void plainDocumentAsUtf8() {
        QTemporaryDir dir;
        const QString home = makeHome(dir);
        const QString doc = dir.filePath("a.dod");
        writeFile(doc, kDoc);
        const Run r = runCli({"--home", home, "text", doc});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, kDocUtf8);
        QVERIFY(r.err.isEmpty());
    }

    // The same document inside an archive encrypted with makeHome's default password must print
    // exactly as the plain one.
    void encryptedDocument() {
        QTemporaryDir dir;
        const QString home = makeHome(dir);
        const QString doc = dir.filePath("enc.dod");
        ZipEntry e;
        e.content = kDoc;
        QVERIFY(writeZipArchive(doc, {e}, "p4w1f7r2x9u6z"));
        const Run r = runCli({"--home", home, "text", doc});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, kDocUtf8);
    }

    // The password is a setting of the installation, not of the program.
    void wrongPasswordSettingFails() {
        // Only the home's password differs from the archive's, so the failure can only come from
        // the installation's setting.
        QTemporaryDir dir;
        const QString home = makeHome(dir, "other");
        const QString doc = dir.filePath("enc.dod");
        ZipEntry e;
        e.content = kDoc;
        QVERIFY(writeZipArchive(doc, {e}, "p4w1f7r2x9u6z"));
        const Run r = runCli({"--home", home, "text", doc});
        QVERIFY(r.code > 0);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith("Exception: "), r.err.constData());
    }

    // damageCiphertext alters the encrypted bytes while the password matches, so this failure
    // comes from the content, not the settings; standard output is not checked here.
    void damagedArchiveFails() {
        QTemporaryDir dir;
        const QString home = makeHome(dir);
        const QString doc = dir.filePath("bad.dod");
        ZipEntry e;
        e.content = kDoc;
        e.damageCiphertext = true;
        QVERIFY(writeZipArchive(doc, {e}, "p4w1f7r2x9u6z"));
        const Run r = runCli({"--home", home, "text", doc});
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.startsWith("Exception: "), r.err.constData());
    }

    // Rows without --home run against the build tree's installation; 'home missing' names a home
    // directory that does not exist.
    void missingFileAndBadUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("missing file") << QStringList{"text", "/nonexistent/x.dod"};
        QTest::newRow("home without command") << QStringList{"--home", "/tmp"};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("text without file") << QStringList{"text"};
        QTest::newRow("home missing") << QStringList{"--home", "/nonexistent", "text", "x"};
    }
    // Any positive code passes; only the streams are fixed: nothing on standard output, something
    // on standard error.
    void missingFileAndBadUsage() {
        QFETCH(QStringList, args);
        const Run r = runCli(args);
        QVERIFY(r.code > 0);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    // Asking for help is no error: the usage goes to standard output.
    void help_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("no arguments") << QStringList{};
        // --help is still honoured when it follows --home.
        QTest::newRow("after --home") << QStringList{"--home", "/tmp", "--help"};
    }
    void help() {
        QFETCH(QStringList, args);
        const Run r = runCli(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("usage: zizivudiz-cli"), r.out.constData());
        // Each command must start an entry indented by two spaces and be followed by a space, so a
        // mere mention elsewhere in the text does not count.
        for (const char *command : {"text", "evaluate", "resave", "recompute", "export"})
            QVERIFY2(r.out.contains(QByteArray("\n  ") + command + ' '), command);
        QVERIFY(r.err.isEmpty());
    }

    // Without --home the build tree is the installation: the shipped global
    // settings hold the password.
    void stagedInstallation() {
        QTemporaryDir dir;
        const QString doc = dir.filePath("enc.dod");
        ZipEntry e;
        e.content = kDoc;
        // The only archive here that sets AE1 explicitly; the others keep ZipEntry's default
        // encryption.
        e.encryption = ZipEntry::Encryption::AE1;
        QVERIFY(writeZipArchive(doc, {e}, "p4w1f7r2x9u6z"));
        const Run r = runCli({"text", doc});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, kDocUtf8);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
