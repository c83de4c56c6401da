// zizivudiz-cli export on the staged installation and its demonstration study.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "common/codec1252.h"

namespace {

// Only the exit code and standard error are kept; code stays -1 after a timeout or an abnormal
// exit.
struct Run {
    int code = -1;
    QByteArray err;
};

// Every export reads the staged demonstration study, so the expected counts below depend on that
// file.
Run exportTable(const QString &table, const QString &out) {
    QProcess p;
    p.start(QStringLiteral(ZZ_BUILD_DIR "/zizivudiz-cli"),
            {"export", QStringLiteral(ZZ_BUILD_DIR "/ZemkMobil/demo_video.dod"), table, out});
    Run r;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.err = p.readAllStandardError();
    return r;
}

QString readCp1252(const QString &file) {
    QFile f(file);
    // An unreadable file yields an empty string, which then fails the content checks.
    return f.open(QIODevice::ReadOnly) ? decodeCp1252(f.readAll()) : QString();
}

} // namespace

class TestCliExport : public QObject {
    Q_OBJECT
private slots:
    // The work elements of the demo study, one line per element, in the
    // definition's column order (AA_NR first).
    void csvHoldsTheElements() {
        QTemporaryDir dir;
        const QString out = dir.filePath("elemente.csv");
        const Run r = exportTable("ZEMKZT10", out);
        QCOMPARE(r.code, 0);
        // Rows end in CRLF; skipping empty parts drops the empty piece after the final line break.
        const QStringList lines = readCp1252(out).split("\r\n", Qt::SkipEmptyParts);
        // Six elements, numbered 1 to 6 in the first column.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.first().startsWith("1,"));
        QVERIFY(lines.first().contains("Teil greifen"));
        QVERIFY(lines.last().startsWith("6,"));
    }

    void htmlHoldsTitlesAndCells() {
        QTemporaryDir dir;
        const QString out = dir.filePath("messwerte.html");
        QCOMPARE(exportTable("ZEMKZT20", out).code, 0);
        const QString html = readCp1252(out);
        // The tag counts are case-insensitive, so upper- and lower-case tags both count.
        QVERIFY(html.contains("<table", Qt::CaseInsensitive));
        // 32 measuring points plus the title row.
        QCOMPARE(html.count("<tr", Qt::CaseInsensitive), 33);
    }

    void refusals_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("unknown table") << "ZEMKXX99" << "x.csv" << QByteArray("knows no table");
        QTest::newRow("unknown extension") << "ZEMKZT10" << "x.pdf" << QByteArray("no export format");
        // A directory that does not exist inside the temporary directory; only the message's
        // program-name prefix is fixed.
        QTest::newRow("unwritable") << "ZEMKZT10" << "missing/x.csv" << QByteArray("zizivudiz-cli:");
    }
    void refusals() {
        QFETCH(QString, table);
        QFETCH(QString, file);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const Run r = exportTable(table, dir.filePath(file));
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.contains(message), r.err.constData());
        // A refused export must not leave a partial file behind.
        QVERIFY(!QFile::exists(dir.filePath(file)));
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
