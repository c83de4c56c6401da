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
Q_DECLARE_METATYPE(std::function<void(Bench &, int)>)
Q_DECLARE_METATYPE(StudyDelta)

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
    void modifiedByEveryEdit_data() { editUndoRedo_data(); }
    void modifiedByEveryEdit();
    void undoNamesTheRowsItRestores();
    void successiveEditsMerge_data();
    void successiveEditsMerge();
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
    b.main.position = 15000;
    QVERIFY(b.wb->edit(QStringLiteral("Zelle ändern"), [&] { b.wb->recordPoint({}); }));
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

// Modified comes from the stack alone: every kind of edit leaves a saved
// study modified, an undo back to the saved state leaves it clean, and the
// session's flag says the same as the workbench.
void TestWorkbench::modifiedByEveryEdit() {
    QFETCH(QString, name);
    QFETCH(Edit, edit);
    Bench b;
    QVERIFY(b.open());
    QVERIFY(b.wb->saveStudy(b.file));
    QVERIFY(!b.wb->isModified());
    QVERIFY(b.wb->edit(name, [&] { edit(b); }));
    QVERIFY(b.wb->isModified());
    QVERIFY(b.session().isModified());
    b.wb->undo();
    QVERIFY(!b.wb->isModified());
    QVERIFY(!b.session().isModified());
    b.wb->redo();
    QVERIFY(b.wb->isModified());
    QVERIFY(b.wb->saveStudy(b.file));
    QVERIFY(!b.wb->isModified());
    b.wb->undo();
    QVERIFY(b.wb->isModified());
}

// An undo of one cell's edit names that row and writes that row only: the
// grid's views repaint it and nothing else.
void TestWorkbench::undoNamesTheRowsItRestores() {
    Bench b;
    QVERIFY(b.open());
    StringGrid &aa = b.aa();
    const int col = b.gridCol(aa, "BESCHR1");
    QVERIFY(b.wb->edit(QStringLiteral("Zelle ändern"),
                       [&] { aa.setData(aa.modelIndex(2, col), QStringLiteral("Einpressen")); }));
    QSignalSpy changed(b.wb.get(), &Workbench::studyChanged);
    QSignalSpy cells(&aa, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&aa, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&aa, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&aa, &QAbstractItemModel::rowsRemoved);
    QSignalSpy measured(&b.g1(), &QAbstractItemModel::dataChanged);
    b.wb->undo();
    QCOMPARE(aa.cell(2, col), QStringLiteral("Fügen"));
    QCOMPARE(changed.count(), 1);
    const StudyDelta delta = changed.first().first().value<StudyDelta>();
    QVERIFY(delta.restored);
    QCOMPARE(delta.rows.size(), 1);
    QCOMPARE(delta.rows.first().grid, &aa);
    QCOMPARE(delta.rows.first().first, 2);
    QCOMPARE(delta.rows.first().last, 2);
    QVERIFY(delta.touches(aa, 2));
    QVERIFY(!delta.touches(aa, 1) && !delta.touches(aa, 3) && !delta.touches(b.g1()));
    QVERIFY(delta.headerKeys.isEmpty() && !delta.text);
    QVERIFY(!cells.isEmpty());
    const int row = aa.modelIndex(2, col).row();
    for (const QList<QVariant> &c : std::as_const(cells)) {
        QCOMPARE(c.at(0).toModelIndex().row(), row);
        QCOMPARE(c.at(1).toModelIndex().row(), row);
    }
    QCOMPARE(reset.count() + inserted.count() + removed.count(), 0);
    // The measured values are not repainted.
    QVERIFY(measured.isEmpty());
}

// Edits of the same cell, the same spin box or the same dragged point within
// a second are one step for undo; a pause, another cell or another kind of
// edit starts the next step.
void TestWorkbench::successiveEditsMerge_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::function<void(Bench &, int)>>("edit");
    // the time of each edit (ms); the steps the stack then holds
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<int>("steps");
    const auto cell = [](Bench &b, int i) {
        StringGrid &aa = b.aa();
        aa.setData(aa.modelIndex(2, b.gridCol(aa, "BESCHR1")), QStringLiteral("Fügen %1").arg(i));
    };
    const auto spin = [](Bench &b, int i) {
        b.session().setHeaderValue(QStringLiteral("DOD_LG"), QString::number(101 + i));
    };
    const auto drag = [](Bench &b, int i) {
        b.g1().setCurrentRow(2);
        QVERIFY(b.engine().FZChange(5500 + 100 * i));
    };
    const auto cells = [](Bench &b, int i) {
        StringGrid &aa = b.aa();
        aa.setData(aa.modelIndex(1 + i, b.gridCol(aa, "BESCHR1")), QStringLiteral("Neu"));
    };
    using E = std::function<void(Bench &, int)>;
    QTest::newRow("one cell typed") << "Zelle ändern" << E(cell) << QList<int>{0, 400, 900} << 1;
    QTest::newRow("one cell, a pause")
        << "Zelle ändern" << E(cell) << QList<int>{0, 400, 2500} << 2;
    QTest::newRow("spin box") << "Leistungsgrad" << E(spin) << QList<int>{0, 300, 600, 900} << 1;
    QTest::newRow("dragged point")
        << "Messpunkt verschieben" << E(drag) << QList<int>{0, 100, 200} << 1;
    QTest::newRow("different cells") << "Zelle ändern" << E(cells) << QList<int>{0, 100} << 2;
}

void TestWorkbench::successiveEditsMerge() {
    QFETCH(QString, name);
    QFETCH(std::function<void(Bench &, int)>, edit);
    QFETCH(QList<int>, times);
    QFETCH(int, steps);
    Bench b;
    qint64 now = 0;
    Workbench::Clocks clocks;
    clocks.guard = [&now] { return now; };
    b.wb = std::make_unique<Workbench>(*b.data, b.units, b.dialogs, b.main, clocks);
    QVERIFY(b.open());
    const QByteArray before = b.savedBytes();
    for (int i = 0; i < times.size(); ++i) {
        now = times.at(i);
        QVERIFY(b.wb->edit(name, [&] { edit(b, i); }));
    }
    const QByteArray after = b.savedBytes();
    QCOMPARE(b.wb->undoStack().count(), steps);
    // Undoing every step leads back to the study as it was; redoing them
    // to the last edit's.
    for (int i = 0; i < steps; ++i)
        b.wb->undo();
    QCOMPARE(b.savedBytes(), before);
    QVERIFY(!b.wb->isModified());
    for (int i = 0; i < steps; ++i)
        b.wb->redo();
    QCOMPARE(b.savedBytes(), after);
}

QTEST_GUILESS_MAIN(TestWorkbench)
#include "test_workbench.moc"
