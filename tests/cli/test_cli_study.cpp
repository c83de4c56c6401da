// The study commands of the command-line program as a user runs them: a real
// process on an installation of its own (the shipped definition file), study
// documents in a temporary directory.
#include "common/codec1252.h"
#include "common/sections.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int code = -1;
    QByteArray out, err;
};

QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The cells of a saved table's data line, by the names of its title line.
QString cell(const QByteArray &doc, const QString &table, int row, const QString &field) {
    QStringList lines;
    GetSection(table, false, LinesOfText(decodeCp1252(doc)), lines);
    if (row >= lines.size()) return QStringLiteral("<no row>");
    return lines.at(row).split(u'\t').value(int(lines.first().split(u'\t').indexOf(field)));
}

class Home {
public:
    QTemporaryDir dir;
    QString home;

    Home() {
        home = dir.filePath("home");
        QDir().mkpath(home);
        QFile::copy(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI", home + "/ZIZIVUDIZ.INI");
        writeBytes(home + "/ZEMK_INI.GST", "[ZEMKZT]\r\nTempDir=1\r\nDOD_PASSWORD=x\r\n");
        writeBytes(home + "/ZEMK__FD.IOI", "");
    }

    Run run(const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("HOME", dir.filePath("user"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZZ_BUILD_DIR "/zizivudiz-cli"), QStringList{"--home", home} + args);
        Run r;
        if (!p.waitForFinished(60000)) return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
};

// A hand-made study: an unknown section first, measured values whose title
// lists the fields in another order and whose derived cells are stale, a
// video that is not there.
const QByteArray kStudy = "[NOTIZ]\r\nvon Hand: \xe4\xf6\xfc\r\n\r\n"
                          "[ZEMKZT20]\r\nM_FZ\tSAA\tAA_ZY\tEZ\r\n"
                          "1200\t1\t1\t99\r\n3000\t2\t1\t99\r\n4400\t1\t2\t99\r\n"
                          "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n1\tTB\tGr\xf6\xdf"
                          "e\r\n2\tTB\t\r\n"
                          "[ZEMKZT00]\r\nPGM_NR\tMEDIA\r\n1\t/mnt/usb/clip.mp4\r\n";

} // namespace

class TestCliStudy : public QObject {
    Q_OBJECT
private slots:
    void resaveAndRecompute_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("resave") << "resave";
        QTest::newRow("recompute") << "recompute";
    }
    void resaveAndRecompute() {
        QFETCH(QString, command);
        Home h;
        const QString in = h.dir.filePath("in.dod");
        const QString out = h.dir.filePath("out.dod");
        writeBytes(in, kStudy);
        const Run r = h.run({command, in, out});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QCOMPARE(readBytes(in), kStudy);
        const QByteArray saved = readBytes(out);
        QVERIFY(saved.startsWith("[NOTIZ]\r\nvon Hand: \xe4\xf6\xfc\r\n\r\n[ZEMKZT00]\r\n"));
        QCOMPARE(saved.count('\n'), saved.count("\r\n"));
        QStringList names;
        SectionNames(false, LinesOfText(decodeCp1252(saved)), names);
        QCOMPARE(names,
                 QStringList({"NOTIZ", "ZEMKZT00", "ZEMKZT50", "ZEMKZT20", "ZEMKZT10", "DOD"}));
        QCOMPARE(cell(saved, "ZEMKZT20", 2, "M_FZ"), QString("3000"));
        QCOMPARE(cell(saved, "ZEMKZT20", 2, "M_EZ"), QString("1800"));
        QCOMPARE(cell(saved, "ZEMKZT20", 3, "EZ"), QString("2.33")); // HM 7.33 - 5.00
        QCOMPARE(cell(saved, "ZEMKZT20", 3, "SFZ"), QString("7.33"));
        QCOMPARE(cell(saved, "ZEMKZT10", 1, "BESCHR1"), QString("Größe"));
        QCOMPARE(cell(saved, "ZEMKZT00", 1, "MEDIA"), QString("/mnt/usb/clip.mp4"));

        // Saving what was saved changes nothing.
        const QString again = h.dir.filePath("again.dod");
        QCOMPARE(h.run({command, out, again}).code, 0);
        QCOMPARE(readBytes(again), saved);
    }

    // A point whose element is missing or 0 (a study edited by hand) stays
    // a point through every command that saves: its time is its own, not
    // the next element's.
    void pointsWithoutElementKept_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("resave") << "resave";
        QTest::newRow("recompute") << "recompute";
        QTest::newRow("evaluate") << "evaluate";
    }
    void pointsWithoutElementKept() {
        QFETCH(QString, command);
        Home h;
        const QString in = h.dir.filePath("in.dod");
        const QString out = h.dir.filePath("out.dod");
        writeBytes(in, "[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tM_FZ\r\n"
                       "1\t1\t1\t1000\r\n\t1\t\t1800\r\n0\t1\t0\t2500\r\n2\t1\t2\t4500\r\n"
                       "[ZEMKZT10]\r\nAA_NR\tZART\r\n1\tTB\r\n2\tTB\r\n");
        const Run r =
            command == "evaluate" ? h.run({command, in, "-o", out}) : h.run({command, in, out});
        QCOMPARE(r.code, 0);
        const QByteArray saved = readBytes(out);
        QStringList saa, ez;
        for (int row = 1; row <= 4; ++row) {
            saa << cell(saved, "ZEMKZT20", row, "SAA");
            ez << cell(saved, "ZEMKZT20", row, "M_EZ");
        }
        QCOMPARE(saa, QStringList({"1", "", "0", "2"}));
        QCOMPARE(ez, QStringList({"1000", "800", "700", "2000"}));
        QCOMPARE(cell(saved, "ZEMKZT20", 5, "SAA"), QString("<no row>"));
        if (command == "evaluate") QCOMPARE(cell(saved, "ZEMKZT10", 2, "A_TI"), QString("0.0333"));
        // And so again at the next save.
        const QString again = h.dir.filePath("again.dod");
        QCOMPARE(h.run({"resave", out, again}).code, 0);
        QCOMPARE(readBytes(again), saved);
    }

    // A kind of analysis this program does not know stays as it is, with
    // the video its study names.
    void unknownKindKept() {
        Home h;
        const QString in = h.dir.filePath("in.dod");
        const QString out = h.dir.filePath("out.dod");
        writeBytes(in, "[DOD]\r\nDOD_P=XX\r\n"
                       "[ZEMKZT00]\r\nPGM_NR\tMEDIA\r\n1\t/mnt/usb/clip.mp4\r\n"
                       "[ZEMKZT10]\r\nAA_NR\tZART\r\n1\tTB\r\n");
        QCOMPARE(h.run({"resave", in, out}).code, 0);
        const QByteArray saved = readBytes(out);
        QVERIFY2(saved.contains("\r\nDOD_P=XX\r\n"), saved.constData());
        QCOMPARE(cell(saved, "ZEMKZT00", 1, "MEDIA"), QString("/mnt/usb/clip.mp4"));
    }

    // The demonstration study as shipped, evaluated: the single times of
    // every element differ by a frame or more, so no element shows an
    // epsilon of 0; the study's variation is a percentage, its deviation
    // minutes.
    void demonstrationStudy() {
        Home h;
        const QString study = h.dir.filePath("demo.dod");
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", study));
        QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner);
        const Run r = h.run({"evaluate", study});
        QCOMPARE(r.code, 0);
        const QByteArray saved = readBytes(study);
        for (int row = 1; row <= 6; ++row) {
            const QString eps = cell(saved, "ZEMKZT10", row, "A_EPS");
            QVERIFY2(eps.toDouble() > 0, qPrintable(QString("element %1: %2").arg(row).arg(eps)));
        }
        QCOMPARE(cell(saved, "ZEMKZT00", 1, "G_EPS"), QString("2.46"));
        QCOMPARE(cell(saved, "ZEMKZT00", 1, "G_VAR"), QString("1.98"));
        QCOMPARE(cell(saved, "ZEMKZT00", 1, "G_STAND"), QString("0.0021"));
    }

    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("missing output") << QStringList{"resave", "<in>"} << 2;
        QTest::newRow("missing input") << QStringList{"recompute", "<dir>/nope.dod", "<out>"} << 1;
        QTest::newRow("damaged archive") << QStringList{"resave", "<zip>", "<out>"} << 1;
        QTest::newRow("output not writable") << QStringList{"resave", "<in>", "<in>/x.dod"} << 1;
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Home h;
        const QString in = h.dir.filePath("in.dod");
        const QString zip = h.dir.filePath("zip.dod");
        const QString out = h.dir.filePath("out.dod");
        writeBytes(in, kStudy);
        writeBytes(zip, QByteArray("PK\x03\x04\x14\x00\x01\x00\x63\x00", 10) + "kaputt");
        for (QString &a : args) {
            a.replace("<in>", in);
            a.replace("<zip>", zip);
            a.replace("<out>", out);
            a.replace("<dir>", h.dir.path());
        }
        const Run r = h.run(args);
        QCOMPARE(r.code, code);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(readBytes(in), kStudy);
    }
};

QTEST_GUILESS_MAIN(TestCliStudy)
#include "test_cli_study.moc"
