// Windows-1252 codec and whole-file text reading/writing on real files.
#include "common/codec1252.h"
#include "common/sections.h"
#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <iconv.h>
#include <sys/resource.h>

static QByteArray readBytes(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static bool writeBytes(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// glibc's CP1252 converter as an independent reference; -1 where it has no
// character (the five bytes Windows leaves undefined).
static int referenceDecode(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    if (cd == iconv_t(-1)) return -2;
    char in = char(byte);
    char32_t out = 0;
    char *inPtr = &in;
    char *outPtr = reinterpret_cast<char *>(&out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    return rc == size_t(-1) ? -1 : int(out);
}

class TestCodecTextFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void everyByteDecodesLikeWindowsAndRoundTrips() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = decodeCp1252(all);
        QCOMPARE(text.size(), 256);
        for (int b = 0; b < 256; ++b) {
            const int expected = referenceDecode(uchar(b));
            QVERIFY2(expected != -2, "iconv has no CP1252");
            if (expected == -1) // undefined in Windows-1252: the C1 control of the same number
                QCOMPARE(text.at(b).unicode(), char16_t(b));
            else
                QCOMPARE(text.at(b).unicode(), char16_t(expected));
        }
        const Cp1252Encoded back = encodeCp1252(text);
        QCOMPARE(back.bytes, all);
        QVERIFY(back.replaced.isEmpty());
    }

    void encodeReplacesWhatItCannotHold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("replaced");
        QTest::newRow("umlauts and euro")
            << QString::fromUtf8("ä ö ü ß € Ä") << QByteArray("\xE4 \xF6 \xFC \xDF \x80 \xC4")
            << QStringList();
        QTest::newRow("window table")
            << QString::fromUtf8("Œ™‰„–") << QByteArray("\x8C\x99\x89\x84\x96") << QStringList();
        QTest::newRow("distinct, in order")
            << QString::fromUtf8("Ω x √ Ω") << QByteArray("? x ? ?")
            << QStringList{QString::fromUtf8("Ω"), QString::fromUtf8("√")};
        // 0x80 is the euro sign, so U+0080 has no byte of its own.
        QTest::newRow("C1 control taken by the table")
            << QString(QChar(0x80)) << QByteArray("?") << QStringList{QString(QChar(0x80))};
        QTest::newRow("surrogate pair is one character")
            << QString::fromUtf8("a😀b") << QByteArray("a?b") << QStringList{QString::fromUtf8("😀")};
        QTest::newRow("lone surrogate") << (QString(QChar(0xD800)) + u'a') << QByteArray("?a")
                                        << QStringList{QString(QChar(0xD800))};
        QTest::newRow("question mark itself is no replacement")
            << QStringLiteral("?") << QByteArray("?") << QStringList();
    }
    void encodeReplacesWhatItCannotHold() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, replaced);
        const Cp1252Encoded encoded = encodeCp1252(text);
        QCOMPARE(encoded.bytes, bytes);
        QCOMPARE(encoded.replaced, replaced);
    }

    // What is written is on disk byte for byte, and reads back as written.
    void writeAndReadBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("document lines, CR LF")
            << QString::fromUtf8("[ZEMKZT00]\r\nNAME=Müller ä ö ü ß €\r\n")
            << QByteArray("[ZEMKZT00]\r\nNAME=M\xFCller \xE4 \xF6 \xFC \xDF \x80\r\n");
        QTest::newRow("lone LF and lone CR kept")
            << QStringLiteral("a\nb\rc\r\n\n\r") << QByteArray("a\nb\rc\r\n\n\r");
        QTest::newRow("tabs, NUL, no final break")
            << (QStringLiteral("1\t2") + QChar(0) + QStringLiteral("\x06x"))
            << QByteArray("1\t2\0\x06x", 6);
        QTest::newRow("5 bytes") << QStringLiteral("abcde") << QByteArray("abcde");
    }
    void writeAndReadBack() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const QString file = path("roundtrip.txt");
        QVERIFY(writeBytes(file, "old content that is longer than the new one"));
        const TextWriteResult written = WriteTextFile(file, text);
        QVERIFY2(written.ok, qPrintable(written.error));
        QVERIFY(written.replaced.isEmpty());
        QCOMPARE(readBytes(file), bytes);
        QString error = QStringLiteral("stale");
        QCOMPARE(ReadTextFile(file, &error), text);
        QVERIFY(error.isEmpty());
    }

    // A document read in pieces splits into the same lines as the whole text
    // decoded at once, wherever the pieces end (inside a CR LF pair, inside
    // the byte-order mark, inside a UTF-8 character).
    void linesDecodedInPieces_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF, LF, CR") << QByteArray("a\r\nb\nc\rd");
        QTest::newRow("final breaks add no line") << QByteArray("a\r\n\r\n\r");
        QTest::newRow("CR then CR LF") << QByteArray("x\r\r\ny");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("code page 1252") << QByteArray("M\xFCller\t\x80\r\n\x9D\x81");
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("byte-order mark, empty first line") << QByteArray("\xEF\xBB\xBF\r\nx");
        QTest::newRow("UTF-8 after the mark")
            << QByteArray("\xEF\xBB\xBF[DOD]\r\nNAME=M\xC3\xBCller \xE2\x82\xAC\nz");
        QTest::newRow("mark not at the start is text") << QByteArray("a\n\xEF\xBB\xBF");
    }
    void linesDecodedInPieces() {
        QFETCH(QByteArray, bytes);
        const QStringList whole = LinesOfText(decodeTextBytes(bytes));
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            TextLineDecoder decoder(100);
            QVERIFY(decoder.add(QByteArrayView(bytes).first(cut)));
            QVERIFY(decoder.add(QByteArrayView(bytes).sliced(cut)));
            QCOMPARE(decoder.finish(), whole);
        }
        TextLineDecoder bytewise(100);
        for (const char c : bytes)
            QVERIFY(bytewise.add(QByteArrayView(&c, 1)));
        QCOMPARE(bytewise.finish(), whole);
    }

    // The limit counts line breaks as they arrive, a CR LF pair split over
    // two pieces once.
    void lineBreakLimit() {
        TextLineDecoder two(2);
        QVERIFY(two.add("a\r"));
        QVERIFY(two.add("\nb\r\n"));
        QVERIFY(two.add("c"));
        QCOMPARE(two.finish(), (QStringList{"a", "b", "c"}));
        TextLineDecoder over(2);
        QVERIFY(over.add("a\nb\n"));
        QVERIFY(!over.add("c\n"));
    }

    // A long document is written block by block: the file holds every line
    // with its CR LF, lines longer than a block included, and a character
    // the code page cannot hold is reported once wherever it stands.
    void longDocumentWrittenInBlocks() {
        QStringList lines;
        QByteArray expected;
        for (int i = 0; i < 60000; ++i) {
            const QString line = QStringLiteral("%1\t%2\tMüller\t").arg(i).arg(i * 37);
            lines << line;
            expected += line.toLatin1() + "\r\n";
        }
        lines << QString(3 << 20, u'x') + QString::fromUtf8("Ω");
        expected += QByteArray(3 << 20, 'x') + "?\r\n";
        lines << QString::fromUtf8("€Ω") << QString();
        expected += "\x80?\r\n\r\n";
        const QString file = path("long.dod");
        const TextWriteResult written = WriteTextLines(file, lines);
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(written.replaced, QStringList{QString::fromUtf8("Ω")});
        QCOMPARE(readBytes(file), expected);
    }

    void writeReportsReplacedCharacters() {
        const QString file = path("replaced.txt");
        const TextWriteResult written = WriteTextFile(file, QString::fromUtf8("Ω=√\r\n€"));
        QVERIFY(written.ok);
        QCOMPARE(written.replaced, (QStringList{QString::fromUtf8("Ω"), QString::fromUtf8("√")}));
        QCOMPARE(readBytes(file), QByteArray("?=?\r\n\x80"));
    }

    void readMissingAndEmptyFiles() {
        QString error = QStringLiteral("stale");
        QCOMPARE(ReadTextFile(path("does-not-exist.txt"), &error), QString());
        QVERIFY(error.isEmpty());
        const QString empty = path("empty.txt");
        QVERIFY(writeBytes(empty, QByteArray()));
        QCOMPARE(ReadTextFile(empty, &error), QString());
        QVERIFY(error.isEmpty());
    }

    void readUnopenableFileReportsError() {
        const QString dir = path("a-directory");
        QVERIFY(QDir().mkpath(dir));
        QString error;
        QCOMPARE(ReadTextFile(dir, &error), QString());
        QVERIFY(error.contains(dir));
    }

    void writeEmptyTextDeletesFile() {
        const QString file = path("to-delete.txt");
        QVERIFY(writeBytes(file, "content"));
        TextWriteResult written = WriteTextFile(file, QString());
        QVERIFY(written.ok);
        QVERIFY(!QFile::exists(file));
        written = WriteTextFile(file, QString());
        QVERIFY(written.ok);
        QVERIFY(!QFile::exists(file));
    }

    // Where the file's place holds a link to a directory, the link is
    // replaced and the directory it points to is left alone.
    void writeReplacesLinkToDirectory() {
        const QString target = path("linked-dir");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(writeBytes(target + "/inside.txt", "keep"));
        const QString link = path("doc-link.dod");
        QVERIFY(QFile::link(target, link));
        const TextWriteResult written = WriteTextFile(link, QStringLiteral("x\r\n"));
        QVERIFY2(written.ok, qPrintable(written.error));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(link), QByteArray("x\r\n"));
        QCOMPARE(readBytes(target + "/inside.txt"), QByteArray("keep"));
    }

    void writeFailureReachesCaller_data() {
        QTest::addColumn<QString>("file");
        // Tests may run as root, which ignores permission bits; these fail for root too.
        QTest::newRow("directory is a regular file") << path("plain-file/doc.dod");
        QTest::newRow("directory missing") << path("no/such/dir/doc.dod");
        QTest::newRow("proc file system") << QStringLiteral("/proc/zizivudiz-test.dod");
        QTest::newRow("name is a directory") << path("a-directory");
    }
    void writeFailureReachesCaller() {
        QFETCH(QString, file);
        QVERIFY(writeBytes(path("plain-file"), "regular"));
        QVERIFY(QDir().mkpath(path("a-directory")));
        const TextWriteResult written = WriteTextFile(file, QString::fromUtf8("text Ω"));
        QVERIFY(!written.ok);
        QVERIFY(!written.error.isEmpty());
        QVERIFY(!QFileInfo(file).isFile());
        QCOMPARE(readBytes(path("plain-file")), QByteArray("regular"));
    }

    // A write that runs out of space half-way (here: the process's file-size
    // limit, which binds root as well) leaves the old file exactly as it was
    // and no half-written file beside it.
    void failedWriteKeepsOldFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("study.dod");
        const QByteArray old = "[ZEMKZT00]\r\nold=1\r\n";
        QVERIFY(writeBytes(file, old));

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const TextWriteResult written = WriteTextFile(file, QString(100000, u'x'));
        // The same for a long document written block by block.
        const TextWriteResult lines =
            WriteTextLines(file, QStringList(40000, QString(100, u'y')));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written.ok);
        QVERIFY(!written.error.isEmpty());
        QVERIFY(!lines.ok);
        QVERIFY2(lines.error.contains(QStringLiteral("File too large")), qPrintable(lines.error));
        QCOMPARE(readBytes(file), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"study.dod"});
    }
};

QTEST_GUILESS_MAIN(TestCodecTextFile)
#include "test_codec_textfile.moc"
