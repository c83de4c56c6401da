// The recovery journal read back over a study: every record is checked
// against the grid it names before anything is replayed; a damaged journal
// restores what lies before the damage and nothing after it, never grows a
// grid beyond what a study may hold, and the restored study saves and loads
// with all its measured values.
#include "common/string_grid.h"
#include "study/definition_store.h"
#include "study/recovery_journal.h"
#include "study/study_session.h"
#include "study_fixture.h"
#include "temporary_registry.h"

#include <QFile>
#include <QTest>

namespace {

const char kStudy[] = "[DOD]\r\n"
                      "DOD_P=ZT\r\n"
                      "\r\n"
                      "[ZEMKZT00]\r\n"
                      "PGM_NR\tMEDIA\r\n"
                      "1\t\t\r\n"
                      "\r\n"
                      "[ZEMKZT10]\r\n"
                      "AA_NR\tBESCHR1\tZART\r\n"
                      "1\tGreifen\tTB\t\r\n"
                      "2\tFügen\tTB\t\r\n"
                      "\r\n"
                      "[ZEMKZT20]\r\n"
                      "SAA\tAA_ZY\tM_FZ\r\n"
                      "1\t1\t800\t\r\n"
                      "2\t1\t2000\t\r\n"
                      "1\t2\t2600\t\r\n"
                      "2\t2\t3500\t\r\n";

struct Fixture : StudyFixture {
    QString study;
    Fixture() { study = loadStudy(QString::fromUtf8(kStudy), QStringLiteral("studie.dod")); }
    QString journalFile() const { return study + QStringLiteral(".journal"); }
    void writeJournal(const QByteArray &xBytes) const {
        QVERIFY(writeBytes(journalFile(), xBytes));
    }
    QStringList column(const StringGrid &xGrid, const char *xField) const {
        return StudyFixture::column(xGrid, QLatin1String(xField));
    }
    // A record that writes row xRow of xGrid: its cells now, with the
    // fields given changed.
    QByteArray row(const StringGrid &xGrid, int xRow,
                   const QList<std::pair<const char *, const char *>> &xFields) const {
        QStringList cells = xGrid.rowCells(xRow);
        cells.resize(xGrid.gridColumnCount());
        for (const auto &[field, value] : xFields)
            cells[col(xGrid, QLatin1String(field))] = QString::fromUtf8(value);
        return "R\t" + xGrid.objectName().toUtf8() + '\t' + QByteArray::number(xRow) + '\t' +
               cells.join(u'\t').toUtf8() + '\n';
    }
    // The valid edit every journal below begins with: element 2's description.
    QByteArray edit() const { return row(s->StringGridAA, 2, {{"BESCHR1", "Geschraubt"}}); }
};

} // namespace

class TestRecoveryJournal : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

private slots:
    // A journal as the program writes it: rows written, one past the end
    // appended, rows inserted and removed, a grid replaced, the header; the
    // line cut off by the crash is left out and cut from the file, so the
    // next change continues a sound journal.
    void soundJournalReplays() {
        Fixture f;
        QVERIFY(!f.study.isEmpty());
        StringGrid &g = f.s->StringGrid1;
        QCOMPARE(g.gridRowCount(), 5);
        StringGrid &o = f.s->StringGridO;
        const QByteArray sound =
            "ZZJ1\n" + f.edit() +
            f.row(g, 5, {{"SAA", "1"}, {"AA_ZY", "3"}, {"M_FZ", "4100"}}) + // one past the end
            "I\tStringGrid1\t2\t1\n" +
            f.row(g, 2, {{"SAA", "3"}, {"AA_ZY", "1"}, {"M_FZ", "1400"}}) +
            "D\tStringGrid1\t4\t1\n" + "Z\tStringGridO\t" +
            QByteArray::number(o.gridColumnCount()) + "\t2\n" +
            f.row(o, 1, {{"MNR", "1"}, {"MASSN", "Vorrichtung"}}) + "H\tDOD_P=ZT\tDOD_START=200\n";
        f.writeJournal(sound + "R\tStringGrid1\t1\t1\t9\t9");
        RecoveryJournal journal(*f.s);
        const JournalScan scan = journal.scan(f.study);
        QVERIFY(!scan.damaged());
        QCOMPARE(scan.valid, 8);
        QCOMPARE(journal.replay(f.study), 8);
        QCOMPARE(f.column(g, "SAA"), QStringList({"1", "3", "2", "2", "1"}));
        QCOMPARE(f.column(g, "M_FZ"), QStringList({"800", "1400", "2000", "3500", "4100"}));
        QCOMPARE(f.cell(f.s->StringGridAA, 2, QStringLiteral("BESCHR1")), QString("Geschraubt"));
        QCOMPARE(o.gridRowCount(), 2);
        QCOMPARE(f.column(o, "MASSN"), QStringList({"Vorrichtung"}));
        QCOMPARE(f.s->headerValue(QStringLiteral("DOD_START")), QString("200"));
        QCOMPARE(readBytes(f.journalFile()), sound);
    }

    // Records that do not fit the grid they name, or are no records: the
    // journal is damaged at that line; the edit before it is restored and
    // nothing from it on. Each must be refused without growing anything.
    void damagedJournal_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("row index at the largest number")
            << QByteArray("R\tStringGrid1\t2147483647\tx");
        QTest::newRow("row index beyond the largest number")
            << QByteArray("R\tStringGrid1\t99999999999999999999\tx");
        QTest::newRow("row far beyond the grid") << QByteArray("R\tStringGrid1\t30000000");
        QTest::newRow("row two past the grid") << QByteArray("R\tStringGrid1\t6\t\t1\t1");
        QTest::newRow("negative row") << QByteArray("R\tStringGrid1\t-1\tx");
        QTest::newRow("row no number") << QByteArray("R\tStringGrid1\teins\tx");
        QTest::newRow("more cells than columns")
            << QByteArray("R\tStringGrid1\t1") + QByteArray("\tx").repeated(200);
        QTest::newRow("two billion rows inserted") << QByteArray("I\tStringGrid1\t1\t2000000000");
        QTest::newRow("rows inserted beyond the grid") << QByteArray("I\tStringGrid1\t7\t1");
        QTest::newRow("rows inserted before the titles") << QByteArray("I\tStringGrid1\t0\t1");
        QTest::newRow("no rows inserted") << QByteArray("I\tStringGrid1\t1\t0");
        QTest::newRow("titles removed") << QByteArray("D\tStringGrid1\t0\t1");
        QTest::newRow("more rows removed than there are") << QByteArray("D\tStringGrid1\t2\t9");
        QTest::newRow("grid of two billion rows") << QByteArray("Z\tStringGrid1\t18\t2000000000");
        QTest::newRow("grid of two billion columns") << QByteArray("Z\tStringGrid1\t2000000000\t2");
        QTest::newRow("grid of no columns") << QByteArray("Z\tStringGrid1\t0\t2");
        QTest::newRow("count missing") << QByteArray("I\tStringGrid1\t1");
        QTest::newRow("unknown grid") << QByteArray("R\tStringGridX\t1\tx");
        QTest::newRow("unknown record") << QByteArray("X\tStringGrid1\t1\t1");
        QTest::newRow("empty line") << QByteArray();
        QTest::newRow("header line that starts a section") << QByteArray("H\tDOD_P=ZT\t[ZEMKZT20]");
        QTest::newRow("header line with a line break") << QByteArray("H\tDOD_P=ZT\\n[ZEMKZT20]");
    }
    void damagedJournal() {
        QFETCH(QByteArray, record);
        Fixture f;
        QVERIFY(!f.study.isEmpty());
        const QStringList points = f.column(f.s->StringGrid1, "M_FZ");
        const QByteArray valid = "ZZJ1\n" + f.edit();
        // A valid record after the damage is not replayed either.
        f.writeJournal(valid + record + '\n' + f.row(f.s->StringGridAA, 1, {{"BESCHR1", "Nie"}}));
        RecoveryJournal journal(*f.s);
        const JournalScan scan = journal.scan(f.study);
        QVERIFY(scan.damaged());
        QCOMPARE(scan.badLine, 3);
        QCOMPARE(scan.valid, 1);
        QVERIFY(!scan.reason.isEmpty());
        QCOMPARE(journal.replay(f.study), 1);
        QCOMPARE(f.cell(f.s->StringGridAA, 2, QStringLiteral("BESCHR1")), QString("Geschraubt"));
        QCOMPARE(f.cell(f.s->StringGridAA, 1, QStringLiteral("BESCHR1")), QString("Greifen"));
        QCOMPARE(f.s->StringGrid1.gridRowCount(), 5);
        QCOMPARE(f.column(f.s->StringGrid1, "M_FZ"), points);
        QCOMPARE(f.s->headerValue(QStringLiteral("DOD_P")), QString("ZT"));
        // The damaged rest is cut away: changes appended next are replayed.
        QCOMPARE(readBytes(f.journalFile()), valid);

        // Saved, the study keeps every measuring point and loads again.
        QVERIFY(f.s->DatenSpeichern(f.study));
        Fixture again;
        again.openStudy(f.study);
        QCOMPARE(again.column(again.s->StringGrid1, "M_FZ"), points);
        QCOMPARE(again.cell(again.s->StringGridAA, 2, QStringLiteral("BESCHR1")),
                 QString("Geschraubt"));
    }

    // A file that is no journal restores nothing and says so.
    void notAJournal() {
        Fixture f;
        f.writeJournal("R\tStringGrid1\t1\t1\t1\t5\n");
        RecoveryJournal journal(*f.s);
        const JournalScan scan = journal.scan(f.study);
        QVERIFY(scan.damaged());
        QCOMPARE(scan.badLine, 1);
        QCOMPARE(journal.replay(f.study), 0);
        QCOMPARE(f.column(f.s->StringGrid1, "SAA"), QStringList({"1", "2", "1", "2"}));
    }
};

QTEST_GUILESS_MAIN(TestRecoveryJournal)
#include "test_recovery_journal.moc"
