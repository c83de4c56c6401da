// The workbench's edit path on a real study: every kind of edit, made through
// the real session and recording engine, is taken back by undo to the very
// bytes a save wrote before it and done again by redo to those after it; an
// edit that changes nothing leaves no command; modified follows the saved
// state; the recording goes on correctly after an undo; the recovery journal
// restores an undone state.
#include "study_fixture.h"

#include "common/string_grid.h"
#include "common/time_units.h"
#include "study/definition_store.h"
#include "study/recording_engine.h"
#include "study/recovery_journal.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "workbench/workbench.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// Three work elements, four points already recorded, an interruption, a
// header with the rating.
QString studyText() {
    return QStringLiteral("[DOD]\r\nDOD_P=ZT\r\nDOD_START=0\r\nDOD_LG=100\r\nDOD_ZYK=1\r\n\r\n"
                          "[ZEMKZT00]\r\nPGM_NR\tMEDIA\tBESCHR\r\n1\t\tMontage\r\n\r\n"
                          "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n1\tTB\tGreifen\r\n2\tTB\tFügen\r\n"
                          "3\tTB\tAblegen\r\n\r\n"
                          "[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tM_FZ\tZEIT\r\n"
                          "1\t1\t1\t2000\t08:00:02\r\n2\t1\t2\t5000\t08:00:05\r\n"
                          "3\t1\t3\t9000\t08:00:09\r\n1\t2\t1\t12000\t08:00:12\r\n\r\n");
}

class Bench : public StudyFixture {
public:
    std::unique_ptr<Workbench> wb;
    QString file;
    int saves = 0;

    Bench() { wb = std::make_unique<Workbench>(*data, units, dialogs, main); }

    StudySession &session() { return wb->session(); }
    RecordingEngine &engine() { return wb->recordingEngine(); }
    StringGrid &g1() { return session().StringGrid1; }
    StringGrid &aa() { return session().StringGridAA; }

    bool open(const QString &xName = QStringLiteral("studie.dod")) {
        file = exe + xName;
        writeCp1252File(file, studyText());
        if (!wb->openStudy(file)) return false;
        units.setClockStart(QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0)));
        units.SetEHT(TimeUnits::Sek);
        return true;
    }
    // What a save writes now (into a file of its own; the study stays).
    QByteArray savedBytes() {
        const QString copy = exe + QStringLiteral("copy%1.dod").arg(++saves);
        const QString path = session().studyPath();
        if (!session().DatenSpeichern(copy)) return QByteArray();
        session().setStudyPath(path);
        return readBytes(copy);
    }
    // "Messung" with the player at xPos.
    void point(qint64 xPos) {
        main.position = xPos;
        engine().agbStoppClick();
    }
    // The description in the study's header record.
    void headerRecord(const char *xText) {
        session().setRecordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("BESCHR"),
                                 QString::fromUtf8(xText));
    }
    int gridCol(StringGrid &xGrid, const char *xField) {
        return store().gridColumn(xGrid.objectName(), QLatin1String(xField));
    }
};

using Edit = std::function<void(Bench &)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestWorkbench : public QObject {
    Q_OBJECT
private slots:
    void editUndoRedo_data();
    void editUndoRedo();
    void noChangeNoCommand_data();
    void noChangeNoCommand();
    void recordingGoesOnAfterUndo();
    void innerEditNamesTheWhole();
    void undoRestoresMarkersAndSelection();
    void modifiedFollowsSavedState();
    void outsideChangeStaysModified();
    void openingEmptiesStack();
    void journalRestoresUndoneState();
};

void TestWorkbench::editUndoRedo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Edit>("edit");
    QTest::newRow("Messpunkt") << "Messpunkt" << Edit([](Bench &b) { b.point(15000); });
    QTest::newRow("Messpunkt löschen")
        << "Messpunkt löschen" << Edit([](Bench &b) { b.engine().agbDelClick(); });
    QTest::newRow("Lösch Pos") << "Lösch Pos" << Edit([](Bench &b) {
        b.main.position = 14000;
        b.engine().agbPosClick();
    });
    QTest::newRow("Zelle ändern") << "Zelle ändern" << Edit([](Bench &b) {
        StringGrid &aa = b.aa();
        aa.setData(aa.modelIndex(2, b.gridCol(aa, "BESCHR1")), QStringLiteral("Einpressen"));
    });
    QTest::newRow("Messpunkt verschieben") << "Messpunkt verschieben" << Edit([](Bench &b) {
        b.g1().setCurrentRow(2);
        QVERIFY(b.engine().FZChange(6000));
    });
    QTest::newRow("Kopfsatz ändern") << "Kopfsatz ändern" << Edit([](Bench &b) {
        b.session().setRecordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("BESCHR"),
                                   QStringLiteral("Endmontage"));
    });
    QTest::newRow("Leistungsgrad") << "Leistungsgrad" << Edit([](Bench &b) {
        b.session().setHeaderValue(QStringLiteral("DOD_LG"), QStringLiteral("115"));
    });
    QTest::newRow("Ablaufabschnitt einfügen") << "Zeile einfügen" << Edit([](Bench &b) {
        InsertRow(b.aa(), 2);
        b.aa().setCell(2, b.gridCol(b.aa(), "BESCHR1"), QStringLiteral("Prüfen"));
    });
    QTest::newRow("Messwert einfügen") << "Messwert einfügen" << Edit([](Bench &b) {
        b.main.paused = true;
        b.g1().setCurrentRow(2);
        QVERIFY(b.engine().Messwerteinfgen1Click());
    });
    QTest::newRow("Messwert löschen") << "Messpunkt löschen" << Edit([](Bench &b) {
        b.main.paused = true;
        b.g1().setCurrentRow(2);
        b.dialogs.answers << UserDialogs::Answer::Yes;
        QVERIFY(b.engine().Messwertlschen1Click());
    });
    QTest::newRow("Alle Messwerte löschen") << "Alle Messwerte löschen" << Edit([](Bench &b) {
        b.dialogs.answers << UserDialogs::Answer::Yes;
        QVERIFY(b.session().AlleMesswertelschen());
    });
}

void TestWorkbench::editUndoRedo() {
    QFETCH(QString, name);
    QFETCH(Edit, edit);
    Bench b;
    QVERIFY(b.open());
    const QByteArray before = b.savedBytes();
    QVERIFY(!before.isEmpty());
    QVERIFY(b.wb->edit(name, [&] { edit(b); }));
    QCOMPARE(b.wb->undoStack().count(), 1);
    QCOMPARE(b.wb->undoStack().undoText(), name);
    const QByteArray after = b.savedBytes();
    QVERIFY2(after != before, "the edit changed nothing a save writes");

    b.wb->undo();
    QCOMPARE(b.savedBytes(), before);
    QCOMPARE(b.wb->undoStack().redoText(), name);
    b.wb->redo();
    QCOMPARE(b.savedBytes(), after);
    // Twice more: undo and redo leave what they restore as they found it.
    b.wb->undo();
    QCOMPARE(b.savedBytes(), before);
    b.wb->redo();
    QCOMPARE(b.savedBytes(), after);
}

void TestWorkbench::noChangeNoCommand_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("same cell text") << Edit([](Bench &b) {
        StringGrid &aa = b.aa();
        aa.setData(aa.modelIndex(2, b.gridCol(aa, "BESCHR1")), QStringLiteral("Fügen"));
    });
    QTest::newRow("same header value") << Edit([](Bench &b) {
        b.session().setHeaderValue(QStringLiteral("DOD_LG"), QStringLiteral("100"));
    });
    QTest::newRow("same record value") << Edit([](Bench &b) {
        b.session().setRecordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("BESCHR"),
                                   QStringLiteral("Montage"));
    });
    QTest::newRow("point at the study's start refused") << Edit([](Bench &b) { b.point(0); });
    QTest::newRow("flag set by hand") << Edit([](Bench &b) { b.session().setModified(); });
}

void TestWorkbench::noChangeNoCommand() {
    QFETCH(Edit, edit);
    Bench b;
    QVERIFY(b.open());
    QVERIFY(!b.wb->isModified());
    QVERIFY(!b.wb->edit(QStringLiteral("nichts"), [&] { edit(b); }));
    QCOMPARE(b.wb->undoStack().count(), 0);
    QVERIFY(!b.wb->isModified());
}

// After an undo of "Messung" the next point continues from the restored
// tables: the same study as if the undone point had never been recorded.
void TestWorkbench::recordingGoesOnAfterUndo() {
    QByteArray direct;
    {
        Bench b;
        QVERIFY(b.open());
        b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(15000); });
        b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(21000); });
        direct = b.savedBytes();
    }
    Bench b;
    QVERIFY(b.open());
    b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(15000); });
    b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(18000); });
    b.wb->undo();
    b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(21000); });
    QCOMPARE(b.savedBytes(), direct);
    // The redo is gone with the new edit.
    QVERIFY(!b.wb->undoStack().canRedo());
    QCOMPARE(b.wb->undoStack().count(), 2);
}

// A key handed on to the work elements (an edit of its own) that records a
// point through them: one command, named for the point.
void TestWorkbench::innerEditNamesTheWhole() {
    Bench b;
    QVERIFY(b.open());
    WorkElementHooks &hooks = b.wb->workElements().hooks();
    QVERIFY(hooks.recordPoint);
    b.main.position = 15000;
    QVERIFY(b.wb->edit(QStringLiteral("Zelle ändern"), [&] { hooks.recordPoint(); }));
    QCOMPARE(b.wb->undoStack().count(), 1);
    QCOMPARE(b.wb->undoStack().undoText(), QStringLiteral("Messpunkt"));
    // Without an edit inside, the outer name stands.
    QVERIFY(b.wb->edit(QStringLiteral("Zelle ändern"), [&] {
        b.aa().setCell(1, b.gridCol(b.aa(), "BESCHR1"), QStringLiteral("Greifen!"));
    }));
    QCOMPARE(b.wb->undoStack().undoText(), QStringLiteral("Zelle ändern"));
}

void TestWorkbench::undoRestoresMarkersAndSelection() {
    Bench b;
    QVERIFY(b.open());
    b.g1().setCurrentRow(2);
    QVERIFY(b.wb->edit(QStringLiteral("Splitten"), [&] { b.engine().agbSplittClick(); }));
    const QString split = b.session().splitMarker();
    QVERIFY(!split.isEmpty());
    QVERIFY(b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(15000); }));
    QVERIFY(b.session().splitMarker().isEmpty());
    QCOMPARE(b.g1().currentRow(), 5);
    b.wb->undo();
    QCOMPARE(b.session().splitMarker(), split);
    QVERIFY(b.engine().splitDown());
    b.wb->undo();
    QVERIFY(b.session().splitMarker().isEmpty());
    QCOMPARE(b.g1().currentRow(), 2);
}

void TestWorkbench::modifiedFollowsSavedState() {
    Bench b;
    QVERIFY(b.open());
    QSignalSpy changes(b.wb.get(), &Workbench::modifiedChanged);
    // open, edit, undo: nothing to ask.
    b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(15000); });
    QVERIFY(b.wb->isModified());
    b.wb->undo();
    QVERIFY(!b.wb->isModified());
    b.wb->redo();
    QVERIFY(b.wb->isModified());
    QCOMPARE(changes.count(), 3);
    // edit, save, undo: the saved study had the point.
    QVERIFY(b.wb->saveStudy(b.file));
    QVERIFY(!b.wb->isModified());
    b.wb->undo();
    QVERIFY(b.wb->isModified());
    b.wb->redo();
    QVERIFY(!b.wb->isModified());
}

// A change that did not go through the edit path (the flag set by hand) is
// not taken for saved by undoing back to the saved state.
void TestWorkbench::outsideChangeStaysModified() {
    Bench b;
    QVERIFY(b.open());
    b.aa().setCell(1, b.gridCol(b.aa(), "BESCHR1"), QStringLiteral("Greifen!"));
    b.session().setModified();
    b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(15000); });
    b.wb->undo();
    QVERIFY(b.wb->isModified());
    b.wb->redo();
    QVERIFY(b.wb->isModified());
}

void TestWorkbench::openingEmptiesStack() {
    Bench b;
    QVERIFY(b.open());
    b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(15000); });
    b.wb->undo();
    QVERIFY(b.wb->undoStack().canRedo());
    QVERIFY(b.open(QStringLiteral("andere.dod")));
    QCOMPARE(b.wb->undoStack().count(), 0);
    QVERIFY(!b.wb->isModified());
}

// The program killed after an undo: the journal restores the undone state,
// not the edit's, the header record included.
void TestWorkbench::journalRestoresUndoneState() {
    QByteArray undone;
    QString study;
    Bench b;
    {
        QVERIFY(b.open());
        study = b.file;
        b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(15000); });
        b.wb->edit(QStringLiteral("Kopfsatz ändern"), [&] { b.headerRecord("Endmontage"); });
        b.wb->edit(QStringLiteral("Kopfsatz ändern"), [&] {
            b.session().setHeaderValue(QStringLiteral("DOD_LG"), QStringLiteral("120"));
        });
        QVERIFY(b.wb->journal().flush());
        b.wb->edit(QStringLiteral("Messpunkt"), [&] { b.point(18000); });
        b.wb->edit(QStringLiteral("Kopfsatz ändern"), [&] { b.headerRecord("Falsch"); });
        QVERIFY(b.wb->journal().flush());
        b.wb->undo();
        b.wb->undo();
        b.wb->undo();
        // What the journal's timer does every second; then the process dies
        // (nothing more is written, the study file is as it was).
        QVERIFY(b.wb->journal().flush());
    }
    const QByteArray file = readBytes(study);
    // The state to come back: saved from a workbench of its own that makes
    // the same edits, so the crashed one writes nothing more.
    {
        Bench c;
        QVERIFY(c.open(QStringLiteral("vergleich.dod")));
        c.wb->edit(QStringLiteral("Messpunkt"), [&] { c.point(15000); });
        c.wb->edit(QStringLiteral("Kopfsatz ändern"), [&] { c.headerRecord("Endmontage"); });
        undone = c.savedBytes();
    }
    QCOMPARE(readBytes(study), file);
    QVERIFY(b.wb->journal().hasChanges(study));
    Bench r;
    // Another program opens the same study file of the crashed one.
    r.file = study;
    QVERIFY(r.wb->openStudy(study));
    r.units.setClockStart(QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0)));
    r.units.SetEHT(TimeUnits::Sek);
    QVERIFY(r.wb->restoreJournal() > 0);
    QVERIFY(r.wb->isModified());
    QCOMPARE(r.session().headerValue(QStringLiteral("DOD_LG")), QStringLiteral("100"));
    QCOMPARE(r.session().recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("BESCHR")),
             QStringLiteral("Endmontage"));
    QByteArray restored = r.savedBytes();
    QVERIFY(!restored.isEmpty());
    QCOMPARE(restored, undone);
}

QTEST_GUILESS_MAIN(TestWorkbench)
#include "test_workbench.moc"
