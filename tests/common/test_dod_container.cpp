// Reading study documents in plain and encrypted form, on real files.
#include "common/codec1252.h"
#include "common/dod_container.h"
#include "common/sections.h"
#include "common/user_dialogs.h"
#include "zip_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Enc = ZipEntry::Encryption;
// ZipEntry is declared a metatype so that QFETCH can carry lists of entries as a column of data
// rows in readsEncryptedForm.
Q_DECLARE_METATYPE(ZipEntry)

static const QByteArray kPassword = "p4w1f7r2x9u6z";
// The fileType rows show that these ten bytes alone are enough for DodFileType to return 3, while
// the first nine of them give 0.
static const QByteArray kSignature("\x50\x4B\x03\x04\x14\x00\x01\x00\x63\x00", 10);
// A document as stored on disk: Windows-1252, CR LF.
static const QByteArray kDocBytes = "[ZEMKZT00]\r\nDOD_P=ZT\r\nNAME=M\xFC"
                                    "ller \xE4\xF6\xFC\xDF \x80\r\n[ZEMKZT20]\r\n1\t2\t-300\r\n";
// The text kDocBytes must read to; the comparisons in readsEncryptedForm and
// readsUtf8WithByteOrderMark hold only while both constants match character for character.
static const QString kDocText = QString::fromUtf8("[ZEMKZT00]\r\nDOD_P=ZT\r\nNAME=Müller äöüß "
                                                  "€\r\n[ZEMKZT20]\r\n1\t2\t-300\r\n");

// Builds an entry holding the sample document by default; every other field keeps ZipEntry's
// default, and cases then change flags, versionNeeded, name, claimedSize or damageCiphertext on
// the copy.
static ZipEntry entry(Enc encryption, bool deflate, const QByteArray &content = kDocBytes) {
    ZipEntry e;
    e.encryption = encryption;
    e.deflate = deflate;
    e.content = content;
    return e;
}

// True only when the file opened and every byte was written; Truncate means a longer earlier
// content cannot survive past the new end.
static bool writeBytes(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Reading a document straight into lines gives the lines of the text that
// reading it whole gives, and the same refusal.
static bool linesAgree(const QString &file, const QString &password,
                       qint64 bound = kDodMaxTextSize) {
    // Both readers get the same bound, so a refusal for size must come from each of them alike.
    const DodReadResult whole = readDodChecked(file, password, bound);
    const DodLinesResult lines = readDodLines(file, password, bound);
    // Errors are compared first, because two failed reads would otherwise pass on their empty
    // lines alone.
    if (lines.error != whole.error) {
        qWarning("errors differ: \"%s\" / \"%s\"", qPrintable(lines.error),
                 qPrintable(whole.error));
        return false;
    }
    return lines.lines == LinesOfText(whole.text);
}

class TestDodContainer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Incremented before use, so the first case writes doc1.dod and no two calls of newPath share
    // a name.
    int m_serial = 0;
    // Every case gets its own file, so that no case reads another's leftovers.
    QString newPath() { return m_dir.filePath(QStringLiteral("doc%1.dod").arg(++m_serial)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fileType_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        // Both variants give 0 here, yet readsEncryptedForm expects the same entries to read to
        // the full text.
        ZipEntry dataDescriptor = entry(Enc::AE2, true);
        dataDescriptor.flags = 0x0009;
        ZipEntry version51 = entry(Enc::AE2, true);
        version51.versionNeeded = 0x33;
        QTest::newRow("encrypted form") << buildZipArchive({entry(Enc::AE2, true)}, kPassword) << 3;
        QTest::newRow("signature alone") << kSignature << 3;
        // One byte short of the signature is enough to make the file count as type 0.
        QTest::newRow("9 bytes of it") << kSignature.left(9) << 0;
        QTest::newRow("data descriptor flag") << buildZipArchive({dataDescriptor}, kPassword) << 0;
        QTest::newRow("version needed 5.1") << buildZipArchive({version51}, kPassword) << 0;
        QTest::newRow("plain document") << kDocBytes << 0;
        QTest::newRow("5 bytes") << QByteArray("PK\x03\x04\x14") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void fileType() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        const QString file = newPath();
        QVERIFY(writeBytes(file, bytes));
        QCOMPARE(DodFileType(file), type);
        // Checked in every row: a file that does not exist is type 0.
        QCOMPARE(DodFileType(m_dir.filePath("missing.dod")), 0);
    }

    // The encrypted form in all its variants reads to the exact text, in
    // memory: the temporary directory stays empty. Archives that stock tools
    // write with other versions and flags are archives all the same.
    void readsEncryptedForm_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::newRow("AE-2 deflate") << QList<ZipEntry>{entry(Enc::AE2, true)};
        QTest::newRow("AE-1 deflate") << QList<ZipEntry>{entry(Enc::AE1, true)};
        QTest::newRow("AE-2 stored") << QList<ZipEntry>{entry(Enc::AE2, false)};
        QTest::newRow("AE-1 stored") << QList<ZipEntry>{entry(Enc::AE1, false)};
        ZipEntry other = entry(Enc::AE2, true, "not the document");
        other.name = "readme.txt";
        ZipEntry upper = entry(Enc::AE1, true);
        upper.name = "ZIP.TMP";
        // The document entry comes second and its name is in capitals, while the first entry holds
        // other content.
        QTest::newRow("second entry, name in capitals") << QList<ZipEntry>{other, upper};
        ZipEntry dataDescriptor = entry(Enc::AE2, true);
        dataDescriptor.flags = 0x0009;
        ZipEntry version51 = entry(Enc::AE2, true);
        version51.versionNeeded = 0x33;
        QTest::newRow("data descriptor flag") << QList<ZipEntry>{dataDescriptor};
        QTest::newRow("version needed 5.1, as 7-Zip writes") << QList<ZipEntry>{version51};
    }
    void readsEncryptedForm() {
        QFETCH(QList<ZipEntry>, entries);
        const QString file = newPath();
        QVERIFY(writeZipArchive(file, entries, kPassword));

        // TMPDIR points to a fresh directory so that any temporary file the reader makes would
        // show up in the emptiness check at the end.
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        ScriptedDialogs dialogs;
        const QString text = ReadDod(file, QString::fromLatin1(kPassword), &dialogs);
        const DodReadResult checked = readDodChecked(file, QString::fromLatin1(kPassword));
        const DodLinesResult lines = readDodLines(file, QString::fromLatin1(kPassword));
        // Restored before any check, because a failing QVERIFY returns at once and would leave
        // TMPDIR pointing at the deleted directory.
        qputenv("TMPDIR", savedTmp);
        QVERIFY(lines.ok());
        QCOMPARE(lines.lines, LinesOfText(kDocText));

        QCOMPARE(text, kDocText);
        // No message on success: ScriptedDialogs records each message the reader shows.
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(checked.text, kDocText);
        QVERIFY(checked.ok());
        QVERIFY(
            QDir(tmp.path())
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    // Everything that is not an archive is read as plain text.
    void readsPlainForm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("document") << kDocBytes;
        QTest::newRow("5 bytes") << QByteArray("ab\r\nc");
        QTest::newRow("empty") << QByteArray();
        // The loop stops once the text reaches 5 MiB; i % 3 nonzero gives CR LF, else odd i gives
        // LF, else CR, so i = 0 ends in CR, i = 1 in CR LF, i = 3 in LF and i = 6 in CR.
        QByteArray large;
        for (int i = 0; large.size() < (5 << 20); ++i)
            large += QByteArray::number(i) + "\t\xFC\t" + (i % 3 ? "\r\n" : i % 2 ? "\n" : "\r");
        QTest::newRow("5 MB, every kind of line break") << large;
    }
    void readsPlainForm() {
        QFETCH(QByteArray, bytes);
        const QString file = newPath();
        QVERIFY(writeBytes(file, bytes));
        ScriptedDialogs dialogs;
        const QString text = ReadDod(file, QString::fromLatin1(kPassword), &dialogs);
        // Each byte decodes to one character, so the sizes match only when nothing is dropped or
        // added.
        QCOMPARE(text.size(), bytes.size());
        QCOMPARE(text, decodeCp1252(bytes));
        QVERIFY(dialogs.messages.isEmpty());
        // The plain form is no archive, so the empty password must make no difference.
        QVERIFY(linesAgree(file, QString()));
    }

    // A text editor saves UTF-8 with a byte-order mark: the mark goes, the
    // rest is UTF-8, and the first line is the header it was.
    void readsUtf8WithByteOrderMark() {
        const QString file = newPath();
        // The mark is followed by UTF-8, not Windows-1252, so ü and € take two and three bytes
        // here.
        QVERIFY(writeBytes(file, "\xEF\xBB\xBF" + kDocText.toUtf8()));
        const DodReadResult checked = readDodChecked(file, QString());
        QVERIFY(checked.ok());
        QCOMPARE(checked.text, kDocText);
        QVERIFY(linesAgree(file, QString()));
    }

    // A missing document is not an error: empty text, no message, and ok() from the checked
    // reader.
    void silentEmptyTextForMissingFile() {
        const QString file = newPath();
        ScriptedDialogs dialogs;
        QCOMPARE(ReadDod(file, QString::fromLatin1(kPassword), &dialogs), QString());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(readDodChecked(file, QString::fromLatin1(kPassword)).ok());
    }

    // Every archive failure gives the empty text and one message
    // "Exception: " + the reason, shown once and returned to the caller.
    void archiveFailures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("password");
        // One good archive serves both password rows, so only the password differs between them.
        const QByteArray good = buildZipArchive({entry(Enc::AE2, true)}, kPassword);
        // Stored AE-2 has no CRC: only the authentication code can catch this.
        ZipEntry flippedStored = entry(Enc::AE2, false);
        flippedStored.damageCiphertext = true;
        ZipEntry flippedDeflate = entry(Enc::AE1, true);
        flippedDeflate.damageCiphertext = true;
        // Differs from kPassword only in the case of its last character.
        QTest::newRow("wrong password") << good << QByteArray("p4w1f7r2x9u6Z");
        QTest::newRow("no password") << good << QByteArray();
        QTest::newRow("damaged, stored")
            << buildZipArchive({flippedStored}, kPassword) << kPassword;
        QTest::newRow("damaged, deflated")
            << buildZipArchive({flippedDeflate}, kPassword) << kPassword;
        QTest::newRow("signature then garbage")
            << kSignature + QByteArray(200, '\x5A') << kPassword;
        // Cut at half its size, so the file still begins with the signature.
        QTest::newRow("truncated") << good.left(good.size() / 2) << kPassword;
        ZipEntry other = entry(Enc::AE2, true);
        other.name = "zip.tmp.bak";
        QTest::newRow("archive without zip.tmp")
            << buildZipArchive({other}, kPassword) << kPassword;
    }
    void archiveFailures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, password);
        const QString file = newPath();
        QVERIFY(writeBytes(file, bytes));
        // Each case still begins like an archive, so every failure here is an archive failure and
        // not a plain read.
        QCOMPARE(DodFileType(file), 3);
        ScriptedDialogs dialogs;
        QCOMPARE(ReadDod(file, QString::fromLatin1(password), &dialogs), QString());
        // Exactly one message: the failure is shown once, not again by an inner step.
        QCOMPARE(dialogs.messages.size(), 1);
        const QString message = dialogs.messages.first();
        QVERIFY(message.startsWith("Exception: "));
        // "Exception: " has 11 characters, so a length above 15 requires a reason of at least 5
        // characters after it.
        QVERIFY(message.size() > 15);
        const DodReadResult checked = readDodChecked(file, QString::fromLatin1(password));
        QCOMPARE(checked.text, QString());
        // The checked reader returns the very text the dialog showed.
        QCOMPARE(checked.error, message);
        QVERIFY(!checked.ok());
        QVERIFY(linesAgree(file, QString::fromLatin1(password)));
        // A failed read gives no lines at all, whatever LinesOfText makes of an empty text.
        QVERIFY(readDodLines(file, QString::fromLatin1(password)).lines.isEmpty());
    }

    // The bound holds both for what an entry claims and for what it
    // produces; the refusal names the bound, so it is ours and not a later
    // size check of the library.
    void entrySizeBound_data() {
        QTest::addColumn<int>("size");
        // Any other value is written as the entry's stated size in place of its real one.
        QTest::addColumn<qint64>("claimed"); // -1: the true size
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<bool>("accepted");
        // The bound is inclusive: 4096 bytes pass a bound of 4096 and 4097 are refused.
        QTest::newRow("at the bound") << 4096 << qint64(-1) << false << qint64(4096) << true;
        QTest::newRow("one byte over") << 4097 << qint64(-1) << false << qint64(4096) << false;
        // Refused for its claim of 5000 although it holds only 100 bytes.
        QTest::newRow("claims over, is small")
            << 100 << qint64(5000) << false << qint64(4096) << false;
        // Stored with a claim of 100 but 100000 bytes of content, so only the produced size can
        // trip the bound.
        QTest::newRow("produces over, claims little")
            << 100000 << qint64(100) << true << qint64(4096) << false;
        // A claim of 0xF0000000 bytes is refused under the default bound kDodMaxTextSize.
        QTest::newRow("claims 3.75 GiB")
            << 1000 << qint64(0xF0000000) << false << kDodMaxTextSize << false;
    }
    void entrySizeBound() {
        QFETCH(int, size);
        QFETCH(qint64, claimed);
        QFETCH(bool, stored);
        QFETCH(qint64, bound);
        QFETCH(bool, accepted);
        // Stored rows turn deflate off; all others deflate.
        ZipEntry e = entry(Enc::AE2, !stored, QByteArray(size, 'x'));
        e.claimedSize = claimed;
        const QString file = newPath();
        QVERIFY(writeZipArchive(file, {e}, kPassword));
        const DodReadResult result = readDodChecked(file, QString::fromLatin1(kPassword), bound);
        QCOMPARE(result.ok(), accepted);
        // Content is all 'x', one character per byte, so an accepted text is exactly size
        // characters long.
        QCOMPARE(result.text.size(), accepted ? size : 0);
        if (!accepted) {
            QVERIFY(result.error.startsWith("Exception: "));
            // The bound's number in the message shows the refusal comes from this check.
            QVERIFY2(result.error.contains(QString::number(bound)), qPrintable(result.error));
        }
        QVERIFY(linesAgree(file, QString::fromLatin1(kPassword), bound));
    }

    // The same bound for a plain file, checked before it is read; and a text
    // of nothing but line breaks, which would cost many times its size in
    // lines, is refused by its number of lines.
    void plainTextBounds() {
        const QString file = newPath();
        // 4097 bytes fail at a bound of 4096 and pass at 4097, the same inclusive bound as for
        // archives.
        QVERIFY(writeBytes(file, QByteArray(4097, 'x')));
        DodReadResult result = readDodChecked(file, QString(), 4096);
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains("4096"), qPrintable(result.error));
        QVERIFY(readDodChecked(file, QString(), 4097).ok());
        QVERIFY(linesAgree(file, QString(), 4096));

        // kDodMaxLines + 1 line feeds: the byte size is small, so only the line count can refuse
        // it, and the message names kDodMaxLines.
        QVERIFY(writeBytes(file, QByteArray(kDodMaxLines + 1, '\n')));
        result = readDodChecked(file, QString());
        QVERIFY(!result.ok());
        QCOMPARE(result.text, QString());
        QVERIFY2(result.error.contains(QString::number(kDodMaxLines)), qPrintable(result.error));
        QVERIFY(linesAgree(file, QString()));
    }

    void unreadablePlainFileReportsError() {
        // A directory with a document's name cannot be read as a file; the single message must
        // name its path.
        const QString dir = m_dir.filePath("folder.dod");
        QVERIFY(QDir().mkpath(dir));
        ScriptedDialogs dialogs;
        QCOMPARE(ReadDod(dir, QString::fromLatin1(kPassword), &dialogs), QString());
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().contains(dir));
        QVERIFY(linesAgree(dir, QString()));
    }
};

QTEST_GUILESS_MAIN(TestDodContainer)
#include "test_dod_container.moc"
