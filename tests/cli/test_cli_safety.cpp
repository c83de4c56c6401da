// Nothing of a study is lost through the command-line program: writes that
// fail (a full disk, a file-size limit, a special file at the target) leave
// the old file and say why; documents that are no study, or that cannot be
// read under the installation's definition file, are refused and nothing is
// written; what is written can be read again.
#include "cli_home.h"
#include "common/codec1252.h"
#include "common/dod_container.h"
#include "common/sections.h"
#include "zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A small cyclic study: two elements, one cycle.
const QByteArray kStudy = "[ZEMKZT00]\r\nPGM_NR\r\n1\r\n"
                          "[ZEMKZT20]\r\nSAA\tAA_ZY\tM_FZ\r\n1\t1\t1200\r\n2\t1\t3000\r\n"
                          "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n1\tTB\tGreifen\r\n"
                          "2\tTB\tF\xfcgen\r\n";

QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

QString cell(const QByteArray &doc, const QString &table, int row, const QString &field) {
    QStringList lines;
    GetSection(table, false, LinesOfText(decodeCp1252(doc)), lines);
    if (row >= lines.size()) return QStringLiteral("<no row>");
    return lines.at(row).split(u'\t').value(int(lines.first().split(u'\t').indexOf(field)));
}

ZipEntry archiveEntry(const QByteArray &content, quint16 version = 0x14) {
    ZipEntry e;
    e.content = content;
    e.versionNeeded = version;
    return e;
}

} // namespace

class TestCliSafety : public QObject {
    Q_OBJECT
private slots:
    // Whatever is not a readable study is refused by every command that
    // saves, with a message naming the file, and nothing is written.
    void refusedDocuments_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text file") << QByteArray("Einkaufsliste\r\nBrot\r\n");
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xfe\xff[\x1b\x7f", 8).repeated(300);
        QTest::newRow("video") << QByteArray("\x00\x00\x00\x20"
                                             "ftypisom\x00\x00\x02\x00",
                                             16) +
                                      QByteArray(4000, '\x11');
        QTest::newRow("empty file") << QByteArray();
        ZipEntry other = archiveEntry(kStudy);
        other.name = "readme.txt";
        QTest::newRow("archive without the document") << buildZipArchive({other}, "x");
        QTest::newRow("7-Zip archive (version 5.1), another password")
            << buildZipArchive({archiveEntry(kStudy, 0x33)}, "anders");
        QTest::newRow("archive of line breaks beyond the line limit") << buildZipArchive(
            {archiveEntry("[ZEMKZT20]\r\n" + QByteArray(kDodMaxLines, '\n'))}, "x");
    }
    void refusedDocuments() {
        QFETCH(QByteArray, bytes);
        CliHome h;
        const QString in = h.path("in.dod");
        const QString out = h.path("out.dod");
        QVERIFY(writeBytes(in, bytes));
        const QList<QStringList> commands = {
            {"evaluate", in}, {"resave", in, out}, {"recompute", in, out}};
        for (const QStringList &command : commands) {
            const CliRun r = h.run(command);
            QVERIFY2(r.code > 0, qPrintable(command.first()));
            QVERIFY2(r.err.contains(QFile::encodeName(in)), r.err.constData());
            QCOMPARE(readBytes(in), bytes);
            QVERIFY(!QFileInfo::exists(out));
        }
    }

    // Without a usable definition file every table would count as unknown
    // and be dropped by the save: nothing is saved.
    void brokenDefinition_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("truncated to half") << "half";
        QTest::newRow("encrypted with another password") << "password";
    }
    void brokenDefinition() {
        QFETCH(QString, kind);
        CliHome h;
        const QString definition = h.home + "/ZIZIVUDIZ.INI";
        const QByteArray full = readBytes(definition);
        QVERIFY(!full.isEmpty());
        QVERIFY(QFile::remove(definition));
        if (kind == "half") QVERIFY(writeBytes(definition, full.left(full.size() / 2)));
        if (kind == "password")
            QVERIFY(writeZipArchive(definition, {archiveEntry(full)}, "anders"));
        const QString in = h.path("in.dod");
        QVERIFY(writeBytes(in, kStudy));
        const CliRun r = h.run({"evaluate", in});
        QVERIFY(r.code > 0);
        QVERIFY(r.err.contains("ZIZIVUDIZ.INI"));
        QCOMPARE(readBytes(in), kStudy);
    }

    // A full disk: the study saved in place and an export both fail with the
    // system's reason, the study is as it was and no partial file is left.
    void fullDisk() {
        if (::geteuid() != 0) QSKIP("mounting a small file system needs root");
        CliHome h;
        const QString disk = h.path("disk");
        QVERIFY(QDir().mkpath(disk));
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no tmpfs here");
        const auto unmount =
            qScopeGuard([&disk] { ::umount(QFile::encodeName(disk).constData()); });
        const QString in = disk + "/in.dod";
        QVERIFY(writeBytes(in, kStudy));
        {
            QFile filler(disk + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(512, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const QStringList before = QDir(disk).entryList(QDir::Files | QDir::Hidden);

        CliRun r = h.run({"evaluate", in});
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.contains("No space left on device"), r.err.constData());
        QCOMPARE(readBytes(in), kStudy);

        r = h.run({"export", in, "ZEMKZT20", disk + "/out.txt"});
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.contains("No space left on device"), r.err.constData());
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), before);
    }

    // A file-size limit (SIGXFSZ ignored, as a shell with ulimit -f and a
    // trapped signal leaves it) is a failed write like any other.
    void fileSizeLimit() {
        CliHome h;
        const QString in = h.path("demo.dod");
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", in));
        QVERIFY(QFileInfo(in).size() > 4096);
        const QString out = h.path("out.dod");
        QVERIFY(writeBytes(out, "old"));
        const CliRun r = h.run({"resave", in, out}, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{2048, 2048};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.contains("File too large"), r.err.constData());
        QCOMPARE(readBytes(out), QByteArray("old"));
    }

    // Only a regular file (or none) is replaced by a save.
    void specialFileAtTarget_data() {
        QTest::addColumn<bool>("device");
        QTest::newRow("FIFO") << false;
        QTest::newRow("character device") << true;
    }
    void specialFileAtTarget() {
        QFETCH(bool, device);
        if (device && ::geteuid() != 0) QSKIP("making a device node needs root");
        CliHome h;
        const QString in = h.path("in.dod");
        QVERIFY(writeBytes(in, kStudy));
        const QString target = h.path("special");
        const QByteArray name = QFile::encodeName(target);
        if (device)
            QCOMPARE(::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)), 0); // a null device
        else
            QCOMPARE(::mkfifo(name.constData(), 0666), 0);
        const CliRun r = h.run({"resave", in, target});
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.contains("not a regular file"), r.err.constData());
        struct stat st {};
        QCOMPARE(::lstat(name.constData(), &st), 0);
        QVERIFY(device ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
    }

    // A marked point out of time order: its single times are negative, and
    // what is written for them is still a number the reader accepts.
    void markedPointOutOfOrder() {
        CliHome h;
        const QString in = h.path("in.dod");
        const QString out = h.path("out.dod");
        QByteArray study = kStudy;
        study.replace("2\t1\t3000", "2\t1\t-300");
        QVERIFY(writeBytes(in, study));
        QCOMPARE(h.run({"recompute", in, out}).code, 0);
        const QByteArray saved = readBytes(out);
        QVERIFY2(!saved.contains("--"), saved.constData());
        QCOMPARE(cell(saved, "ZEMKZT20", 2, "M_EZ"), QString("-900"));
        const CliRun r = h.run({"evaluate", out});
        QVERIFY2(r.code == 0, r.err.constData());
    }

    // A study a text editor saved as UTF-8 with a byte-order mark.
    void byteOrderMark() {
        CliHome h;
        const QString in = h.path("in.dod");
        const QString out = h.path("out.dod");
        QVERIFY(writeBytes(in, "\xEF\xBB\xBF" + decodeCp1252(kStudy).toUtf8()));
        QCOMPARE(h.run({"resave", in, out}).code, 0);
        const QByteArray saved = readBytes(out);
        QCOMPARE(cell(saved, "ZEMKZT20", 2, "M_FZ"), QString("3000"));
        QCOMPARE(cell(saved, "ZEMKZT10", 2, "BESCHR1"), QString("Fügen"));
        QVERIFY(!saved.contains("\xEF\xBB\xBF"));
    }
};

QTEST_GUILESS_MAIN(TestCliSafety)
#include "test_cli_safety.moc"
