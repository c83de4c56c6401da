// Recording whole studies through the recording engine on a real session:
// cyclic studies in both directions, with the element limit, split parts
// and interruptions; deleting and re-assigning the last point; moving a
// point; refused points; non-cyclic studies with interleaved workers and
// "Gleichzeitig"; the menu of the measured values; the study clock; and a
// save and reload of what was recorded.
#include "recording_fixture.h"
#include "temporary_registry.h"

#include "common/registry.h"
#include "common/sections.h"
#include "common/system_format.h"
#include "study/catalogs.h"

#include <QSignalSpy>

class TestRecordingEngine : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

private slots:
    void init() { SystemFormat::instance().reset(); }

    // Five points (four with direction ">") from a selected element; the
    // origin is 2 s into the video.
    void cyclicSequence_data() {
        QTest::addColumn<bool>("forward"); // direction ">" when false
        QTest::addColumn<bool>("limit");   // "AA-Grenze"
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("elements");
        QTest::addColumn<QString>("cycles");
        QTest::addColumn<int>("elementCount");
        QTest::newRow("v, AA-Grenze") << true << true << 1 << "1,2,3,1,2"
                                      << "1,1,1,2,2" << 3;
        QTest::newRow("v, no limit") << true << false << 1 << "1,2,3,4,5"
                                     << "1,1,1,1,1" << 5;
        QTest::newRow("v, from the last element") << true << true << 3 << "3,1,2,3,1"
                                                  << "1,1,1,2,2" << 3;
        QTest::newRow(">") << false << false << 2 << "2,2,2,2,2"
                           << "1,2,3,4,5" << 3;
    }
    void cyclicSequence() {
        QFETCH(bool, forward);
        QFETCH(bool, limit);
        QFETCH(int, selected);
        QFETCH(QString, elements);
        QFETCH(QString, cycles);
        QFETCH(int, elementCount);
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        QSignalSpy markers(f.engine.get(), &RecordingEngine::markersChanged);
        f.engine->cbAAClick(limit);
        if (!forward) f.engine->StringGrid1FixedCellClick(0, 0);
        QCOMPARE(f.g1().cell(0, 0), forward ? QString("v") : QString(">"));
        f.aa().setCurrentRow(selected);
        f.we->StringGridAAClick(selected, 1);
        QCOMPARE(f.engine->explicitSelection(), 1);

        for (qint64 pos : {5000, 9000, 14400, 20000, 23000})
            f.point(pos);

        QCOMPARE(f.points("SAA"), texts(elements));
        QCOMPARE(f.points("AA_NR"), texts(elements));
        QCOMPARE(f.points("AA_ZY"), texts(cycles));
        QCOMPARE(f.points("M_FZ"), texts("3000,7000,12400,18000,21000"));
        QCOMPARE(f.points("M_EZ"), texts("3000,4000,5400,5600,3000"));
        QCOMPARE(f.points("ZEIT"), texts("08:00:05,08:00:09,08:00:14,08:00:20,08:00:23"));
        QCOMPARE(f.points("FZEHT"), texts("3.00,7.00,12.40,18.00,21.00"));
        QCOMPARE(f.points("EZEHT"), texts("3.00,4.00,5.40,5.60,3.00"));
        QCOMPARE(f.points("SK"), texts(",,,,"));
        QCOMPARE(f.s->elementCount(), elementCount);
        for (int e = 4; e <= elementCount; ++e)
            QCOMPARE(f.cell(f.aa(), e, "ZART"), QString("TB"));
        // The selections follow the last point.
        const int lastElement = texts(elements).constLast().toInt();
        QCOMPARE(f.g1().currentRow(), 5);
        QCOMPARE(f.aa().currentRow(), lastElement);
        QCOMPARE(f.s->lastElement(), lastElement);
        QCOMPARE(f.s->highestElement(), elementCount);
        QCOMPARE(f.s->lastProgressive(0), qint64(21000));
        QVERIFY(f.s->isModified());
        QCOMPARE(markers.size(), forward ? 0 : 1);
    }

    // The direction marker toggles on the title cell of column 0 in a cyclic
    // study only; a second click within 200 ms is ignored.
    void directionMarker() {
        RecordingFixture f;
        f.load(studyDocument(true, 3, 0));
        QCOMPARE(f.g1().cell(0, 0), QString("v"));
        f.engine->StringGrid1FixedCellClick(1, 0);
        QCOMPARE(f.s->directionMarker(), QString("v"));
        f.engine->StringGrid1FixedCellClick(0, 0);
        QCOMPARE(f.g1().cell(0, 0), QString(">"));
        f.guardTicks += 150;
        f.engine->StringGrid1FixedCellClick(0, 0);
        QCOMPARE(f.s->directionMarker(), QString(">"));
        f.guardTicks += 250;
        f.engine->StringGrid1FixedCellClick(0, 0);
        QCOMPARE(f.g1().cell(0, 0), QString("v"));

        RecordingFixture n;
        n.load(studyDocument(false, 0, 0));
        n.engine->StringGrid1FixedCellClick(0, 0);
        QCOMPARE(n.s->directionMarker(), QString("v"));
    }

    // "Splitten" keeps the next point in the element's cycle and clears
    // itself; a time type not beginning with "T" records an interruption
    // (point marked "-", an interval of that type), after which the next
    // point continues the same element and cycle; a "T" type records nothing.
    void splitAndInterruption() {
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        f.engine->cbAAClick(true);
        QSignalSpy markers(f.engine.get(), &RecordingEngine::markersChanged);

        f.point(12000);
        f.engine->agbSplittClick();
        QCOMPARE(f.g1().cell(0, 0), QString("v+"));
        QVERIFY(f.engine->splitDown());
        QCOMPARE(markers.constLast().at(1).toBool(), true);
        f.point(15000);
        QCOMPARE(f.g1().cell(0, 0), QString("v"));
        QVERIFY(!f.engine->splitDown());
        f.point(20000);
        // Toggled twice: nothing pending.
        f.engine->agbSplittClick();
        f.engine->agbSplittClick();
        QCOMPARE(f.g1().cell(0, 0), QString("v"));

        f.main.position = 26000;
        f.we->lbAWClick(WorkElements::lbZART, f.listIndex(kTimeTypes, "ZV"), true);
        QCOMPARE(f.g1().cell(0, 0), QString("v+"));
        QVERIFY(f.s->pointMarker().isEmpty());
        f.main.position = 27000;
        f.we->lbAWClick(WorkElements::lbZART, f.listIndex(kTimeTypes, "TW"), true);
        QCOMPARE(LastUsedRow(f.g1()), 4);
        f.point(30000);
        f.point(33000);

        QCOMPARE(f.points("SAA"), texts("1,1,2,2,2,3"));
        QCOMPARE(f.points("AA_ZY"), texts("1,1,1,1,1,1"));
        QCOMPARE(f.points("SK"), texts(",+,,-,+,"));
        QCOMPARE(f.points("M_EZ"), texts("10000,3000,5000,6000,4000,3000"));
        QCOMPARE(f.s->cycleCounter(2), 1);

        QCOMPARE(LastUsedRow(f.g3()), 1);
        QCOMPARE(f.cell(f.g3(), 1, "AANR"), QString("2"));
        QCOMPARE(f.cell(f.g3(), 1, "ZYNR"), QString("1"));
        QCOMPARE(f.cell(f.g3(), 1, "M_BEGINN"), QString("18000"));
        QCOMPARE(f.cell(f.g3(), 1, "M_ENDE"), QString("24000"));
        QCOMPARE(f.cell(f.g3(), 1, "M_DAUER"), QString("6000"));
        QCOMPARE(f.cell(f.g3(), 1, "BEGINNEHT"), QString("18.00"));
        QCOMPARE(f.cell(f.g3(), 1, "ZART"), QString("ZV"));
        QCOMPARE(f.cell(f.g3(), 1, "BESCHR"), QString("Verteilzeit"));
        QCOMPARE(f.cell(f.g3(), 1, "BZEIT"), QString("08:00:26"));
        QCOMPARE(f.g3().cell(1, 0), QString("1"));
    }

    // "Lösch Pos" takes the last point back and records the next one at its
    // time, here for the element clicked with "Enter+Stop"; "Löschen"
    // deletes the last point; deleting an interruption removes its interval.
    void deleteAndReassign() {
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        QSignalSpy captions(f.engine.get(), &RecordingEngine::posCaptionChanged);
        f.point(12000);
        f.point(22000);
        f.point(44000);

        f.engine->agbPosClick();
        QCOMPARE(LastUsedRow(f.g1()), 2);
        QCOMPARE(f.s->pendingPosition(), qint64(42000));
        QCOMPARE(captions.constLast().at(0).toString(), f.msg("PGMV14") + "\n42.00");
        QCOMPARE(f.s->cycleCounter(3), 0);
        QCOMPARE(f.s->lastProgressive(0), qint64(20000));
        QCOMPARE(f.aa().currentRow(), 2);

        f.engine->cbEnterSTClick(true);
        f.main.playing = true;
        f.main.position = 50000; // ignored: the pending position is taken
        f.aa().setCurrentRow(1);
        f.we->StringGridAAClick(1, 1);
        QCOMPARE(f.points("SAA"), texts("1,2,1"));
        QCOMPARE(f.points("AA_ZY"), texts("1,1,2"));
        QCOMPARE(f.points("M_FZ"), texts("10000,20000,42000"));
        QCOMPARE(f.points("M_EZ"), texts("10000,10000,22000"));
        QCOMPARE(f.points("ZEIT").constLast(), QString("08:00:44"));
        QCOMPARE(f.s->pendingPosition(), qint64(0));
        QCOMPARE(captions.constLast().at(0).toString(), f.msg("PGMV14"));

        // "Löschen", then a point measured from the one before.
        f.main.playing = false;
        f.engine->agbDelClick();
        QCOMPARE(f.s->cycleCounter(1), 1);
        QCOMPARE(f.s->lastProgressive(0), qint64(20000));
        f.point(30000);
        QCOMPARE(f.points("SAA"), texts("1,2,3"));
        QCOMPARE(f.points("M_EZ").constLast(), QString("8000"));

        // "Lösch Pos" twice: the second press only drops the pending time.
        f.engine->agbPosClick();
        f.engine->agbPosClick();
        QCOMPARE(f.s->pendingPosition(), qint64(0));
        QCOMPARE(LastUsedRow(f.g1()), 2);

        // An interruption deleted takes its interval along.
        f.main.position = 35000;
        f.we->lbAWClick(WorkElements::lbZART, f.listIndex(kTimeTypes, "ZV"), true);
        QCOMPARE(LastUsedRow(f.g3()), 1);
        QCOMPARE(f.points("SK").constLast(), QString("-"));
        f.engine->agbDelClick();
        QCOMPARE(LastUsedRow(f.g3()), 0);
        QCOMPARE(LastUsedRow(f.g1()), 2);
    }

    // Each point raises the session's maximum cycle. Every recompute (here
    // the one of a save) resets the markers and the pending position, and
    // the title of column 0 and the caption of "Lösch Pos" show it.
    void recomputeRedrawsMarkers() {
        RecordingFixture f;
        const QString file = f.load(studyDocument(true, 2, 0));
        QSignalSpy captions(f.engine.get(), &RecordingEngine::posCaptionChanged);
        f.engine->StringGrid1FixedCellClick(0, 0);
        f.aa().setCurrentRow(1);
        for (qint64 pos : {1000, 2000, 3000, 4000})
            f.point(pos);
        QCOMPARE(f.points("AA_ZY"), texts("1,2,3,4"));
        QCOMPARE(f.s->maxCycle(), 4);
        QCOMPARE(f.engine->maxCycle(), 4);
        f.engine->agbPosClick();
        QCOMPARE(f.g1().cell(0, 0), QString(">"));
        QCOMPARE(captions.constLast().at(0).toString(), f.msg("PGMV14") + "\n4.00");

        QVERIFY(f.s->DatenSpeichern(file));
        QCOMPARE(f.s->directionMarker(), QString("v"));
        QCOMPARE(f.g1().cell(0, 0), QString("v"));
        QCOMPARE(captions.constLast().at(0).toString(), f.msg("PGMV14"));
        QCOMPARE(f.s->maxCycle(), 3);
    }

    // The only point re-assigned: the table is recomputed empty, and the
    // next point is still recorded at the deleted point's time.
    void reassignOnlyPoint() {
        RecordingFixture f;
        f.load(studyDocument(true, 3, 0));
        f.point(7000);
        f.engine->agbPosClick();
        QCOMPARE(LastUsedRow(f.g1()), 0);
        QCOMPARE(f.s->pendingPosition(), qint64(7000));
        f.aa().setCurrentRow(2);
        f.point(9000);
        QCOMPARE(f.points("M_FZ"), texts("7000"));
        QCOMPARE(f.points("SAA"), texts("2"));
        QCOMPARE(f.points("AA_ZY"), texts("1"));
        QCOMPARE(f.points("ZEIT"), texts("08:00:07"));
    }

    // "Messung" with the player paused before the last point moves the
    // selected point when the time lies between its neighbours.
    void moveWithFZChange_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("singles");
        QTest::addColumn<QString>("message");
        QTest::newRow("between its neighbours") << 2 << qint64(32000) << "20000,30000,50000"
                                                << "20000,10000,20000" << QString();
        QTest::newRow("first row") << 1 << qint64(2500) << "500,40000,50000"
                                   << "500,39500,10000" << QString();
        QTest::newRow("beyond the next point")
            << 3 << qint64(32000) << "20000,40000,50000"
            << "20000,20000,10000"
            << "30.00\rDie neue Fortschrittszeit muss zwischen 40.00 - 50.00 liegen.\r\r"
               "Der Messpunkt wurde nicht verschoben.";
        QTest::newRow("before the previous point")
            << 2 << qint64(12000) << "20000,40000,50000"
            << "20000,20000,10000"
            << "10.00\rDie neue Fortschrittszeit muss zwischen 20.00 - 50.00 liegen.\r\r"
               "Der Messpunkt wurde nicht verschoben.";
    }
    void moveWithFZChange() {
        QFETCH(int, row);
        QFETCH(qint64, position);
        QFETCH(QString, times);
        QFETCH(QString, singles);
        QFETCH(QString, message);
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        for (qint64 pos : {22000, 42000, 52000})
            f.point(pos);
        f.g1().setCurrentRow(row);
        QCOMPARE(f.aa().currentRow(), row);
        f.main.paused = true;
        f.point(position);

        QCOMPARE(f.points("M_FZ"), texts(times));
        QCOMPARE(f.points("M_EZ"), texts(singles));
        QCOMPARE(LastUsedRow(f.g1()), 3);
        QCOMPARE(f.g1().currentRow(), row);
        if (message.isEmpty()) {
            QVERIFY(f.dialogs.messages.isEmpty());
            QCOMPARE(f.cell(f.g1(), row, "SAA"), QString::number(row));
            QCOMPARE(f.cell(f.g1(), row, "ZEIT"), f.units.ClockText(position));
        } else {
            QCOMPARE(f.dialogs.messages, QStringList{message});
        }
    }

    // Points that are no later than the last one are refused with a message
    // (the player plays); study time 0, and a first point before the
    // origin, are refused without one.
    void refusedPoints_data() {
        QTest::addColumn<bool>("afterFirst");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("message"); // a message key, or the text itself
        // Every refused point says why.
        QTest::newRow("same time") << true << qint64(22000) << "PGMV16";
        QTest::newRow("earlier") << true << qint64(15000) << "PGMV16";
        QTest::newRow("at the origin")
            << true << qint64(2000) << QString::fromUtf8(RecordingEngine::kNoPointAtOrigin);
        QTest::newRow("first point at the origin")
            << false << qint64(2000) << QString::fromUtf8(RecordingEngine::kNoPointAtOrigin);
        QTest::newRow("first point before the origin")
            << false << qint64(1500) << QString::fromUtf8(RecordingEngine::kNoPointBeforeOrigin);
    }
    void refusedPoints() {
        QFETCH(bool, afterFirst);
        QFETCH(qint64, position);
        QFETCH(QString, message);
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        f.main.playing = true;
        if (afterFirst) f.point(22000);
        const QStringList before = f.points("M_FZ");
        f.point(position);
        QCOMPARE(f.points("M_FZ"), before);
        const QString text = message.startsWith(QLatin1String("PGMV")) ? f.msg(qPrintable(message))
                                                                       : message;
        QCOMPARE(f.dialogs.messages, QStringList{text});
        QCOMPARE(f.s->elementCount(), 3);
    }

    // Three workers interleaved: every point opens an element and is
    // measured from the previous point of its own worker; "ZA+Stop" and
    // "PLZ+Stop" open elements with the chosen item; the last point deleted
    // takes its element along, and the worker's next point is measured from
    // his own previous point.
    void nonCyclicWorkers() {
        RecordingFixture f;
        f.load(studyDocument(false, 0, 2000));
        QVERIFY(!f.s->isCyclic());
        const QList<QPair<int, qint64>> steps{
            {1, 12000}, {2, 20000}, {1, 27000}, {3, 32000}, {2, 35000}};
        for (const auto &[worker, pos] : steps) {
            f.s->setCurrentWorker(worker);
            f.point(pos);
        }
        f.engine->cbZASTClick(true);
        f.s->setCurrentWorker(3);
        f.main.position = 40000;
        f.we->lbAWClick(WorkElements::lbZART, f.listIndex(kTimeTypes, "TR"), true);
        f.engine->cbPLZSTClick(true);
        f.s->setCurrentWorker(1);
        f.main.position = 45000;
        f.we->lbAWClick(WorkElements::lbVORG, 0, true);

        QCOMPARE(f.points("SAA"), texts("1,2,3,4,5,6,7"));
        QCOMPARE(f.points("AA_ZY"), texts("1,2,1,3,2,3,1"));
        QCOMPARE(f.points("M_FZ"), texts("10000,18000,25000,30000,33000,38000,43000"));
        QCOMPARE(f.points("M_EZ"), texts("10000,18000,15000,30000,15000,8000,18000"));
        QCOMPARE(f.points("EZEHT"), texts("10.00,18.00,15.00,30.00,15.00,8.00,18.00"));
        QCOMPARE(f.points("SK"), texts(",,,,,,"));
        QCOMPARE(f.s->elementCount(), 7);
        QCOMPARE(f.column(f.aa(), "AA_NR"), texts("1,2,3,4,5,6,7"));
        QCOMPARE(f.column(f.aa(), "ZART"), texts("TB,TB,TB,TB,TB,TR,TB"));
        QCOMPARE(f.cell(f.aa(), 6, "BESCHR1"), QString("Rüsten"));
        QCOMPARE(f.cell(f.aa(), 7, "VORG"), QString("V1"));
        QCOMPARE(f.cell(f.aa(), 7, "BESCHR1"), QString("Schrauben"));
        QCOMPARE(f.aa().currentRow(), 7);

        f.engine->agbDelClick();
        QCOMPARE(LastUsedRow(f.g1()), 6);
        QCOMPARE(LastUsedRow(f.aa()), 6);
        QCOMPARE(f.s->elementCount(), 6);
        QCOMPARE(f.s->lastProgressive(1), qint64(25000));
        f.point(47000);
        QCOMPARE(f.points("M_EZ").constLast(), QString("20000"));
        QCOMPARE(f.points("SAA").constLast(), QString("7"));
        QCOMPARE(f.cell(f.aa(), 7, "ZART"), QString("TB"));
    }

    // "Gleichzeitig" records the last point's time again for the current
    // worker, opening a new element; again for the same worker it is
    // refused.
    void nonCyclicSplit() {
        RecordingFixture f;
        f.load(studyDocument(false, 0, 2000));
        f.s->setCurrentWorker(1);
        f.point(12000);
        f.s->setCurrentWorker(2);
        f.main.position = 30000;
        f.engine->agbSplittClick();
        QCOMPARE(f.points("SAA"), texts("1,2"));
        QCOMPARE(f.points("AA_ZY"), texts("1,2"));
        QCOMPARE(f.points("M_FZ"), texts("10000,10000"));
        QCOMPARE(f.points("M_EZ"), texts("10000,10000"));
        QCOMPARE(f.points("ZEIT"), texts("08:00:12,08:00:12"));
        QCOMPARE(f.s->elementCount(), 2);
        QVERIFY(f.dialogs.messages.isEmpty());

        f.engine->agbSplittClick();
        QCOMPARE(LastUsedRow(f.g1()), 2);
        QCOMPARE(f.s->elementCount(), 2);
        QCOMPARE(f.dialogs.messages, QStringList{f.msg("PGMV16")});
        QCOMPARE(f.s->pendingPosition(), qint64(0));
    }

    // What was recorded survives a save and a reload: the same progressive
    // times, elements, cycles or workers, and intervals.
    void saveAndReload_data() {
        QTest::addColumn<bool>("cyclic");
        QTest::newRow("cyclic") << true;
        QTest::newRow("non-cyclic") << false;
    }
    void saveAndReload() {
        QFETCH(bool, cyclic);
        RecordingFixture f;
        const QString file = f.load(studyDocument(cyclic, cyclic ? 3 : 0, 2000));
        f.engine->cbAAClick(true);
        int worker = 0;
        for (qint64 pos : {5200, 9100, 14400, 20000, 23700, 30050, 31000}) {
            f.s->setCurrentWorker(worker % 3 + 1);
            ++worker;
            f.point(pos);
            if (cyclic && pos == 9100) f.engine->agbSplittClick();
            if (cyclic && pos == 20000) {
                f.main.position = 22000;
                f.we->lbAWClick(WorkElements::lbZART, f.listIndex(kTimeTypes, "ZV"), true);
            }
        }
        const QStringList times = f.points("M_FZ");
        const QStringList elements = f.points("SAA");
        const QStringList cycles = f.points("AA_ZY");
        const QStringList begins = f.column(f.g3(), "M_BEGINN");
        QCOMPARE(times.size(), cyclic ? 8 : 7);
        QVERIFY(f.s->DatenSpeichern(file));

        PlayerWindow main;
        StudySession reloaded(*f.data, f.units, f.dialogs, main);
        reloaded.setStudyPath(file);
        reloaded.vReadDatList(file);
        QCOMPARE(f.column(reloaded.StringGrid1, "M_FZ"), times);
        QCOMPARE(f.column(reloaded.StringGrid1, "SAA"), elements);
        QCOMPARE(f.column(reloaded.StringGrid1, "AA_ZY"), cycles);
        QCOMPARE(f.column(reloaded.StringGrid3, "M_BEGINN"), begins);
        QCOMPARE(LastUsedRow(reloaded.StringGridAA), f.s->elementCount());
        QCOMPARE(reloaded.isCyclic(), cyclic);
    }

    // Positions of a time among the begins of the intervals, and of a point
    // among the measured values.
    void gridSearchPos_data() {
        QTest::addColumn<QString>("begins");
        QTest::addColumn<int>("emptyRows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("ok");
        const QString b = "10000,40000,60000";
        QTest::newRow("time 0") << b << 0 << "M_BEGINN" << qint64(0) << -1 << -1;
        QTest::newRow("before all") << b << 0 << "M_BEGINN" << qint64(5000) << 1 << 3;
        QTest::newRow("equal to a begin") << b << 0 << "M_BEGINN" << qint64(40000) << 2 << 3;
        QTest::newRow("between") << b << 0 << "M_BEGINN,M_ENDE" << qint64(45000) << 3 << 3;
        QTest::newRow("after all") << b << 0 << "M_BEGINN" << qint64(70000) << 4 << 0;
        QTest::newRow("after all, empty rows") << b << 2 << "M_BEGINN" << qint64(70000) << 4 << 1;
        QTest::newRow("no positive begin") << "0" << 0 << "M_BEGINN" << qint64(7000) << 1 << 0;
        QTest::newRow("unknown field") << b << 0 << "KEINFELD" << qint64(7000) << -1 << -1;
    }
    void gridSearchPos() {
        QFETCH(QString, begins);
        QFETCH(int, emptyRows);
        QFETCH(QString, field);
        QFETCH(qint64, time);
        QFETCH(int, row);
        QFETCH(int, ok);
        RecordingFixture f;
        f.load(studyDocument(true, 3, 0));
        const QStringList values = texts(begins);
        EnsureRow(f.g3(), int(values.size()) + emptyRows);
        for (int r = 0; r < values.size(); ++r)
            f.g3().setCell(r + 1, f.col(f.g3(), "M_BEGINN"), values.at(r));
        int result = 99;
        QCOMPARE(f.engine->GridSearchPos(f.g3(), field, time, result), row);
        QCOMPARE(result, ok);
    }

    // "Messwert einfügen" and "Messwert löschen" work only with the player
    // paused; an inserted row gets its time from the next "Messung". In a
    // non-cyclic study the element rows go along.
    void measuredRowMenu_data() {
        QTest::addColumn<bool>("cyclic");
        QTest::newRow("cyclic") << true;
        QTest::newRow("non-cyclic") << false;
    }
    void measuredRowMenu() {
        QFETCH(bool, cyclic);
        RecordingFixture f;
        f.load(studyDocument(cyclic, cyclic ? 3 : 0, 0));
        for (qint64 pos : {20000, 40000, 50000})
            f.point(pos);
        f.g1().setCurrentRow(2);
        QVERIFY(!f.engine->Messwerteinfgen1Click());
        QVERIFY(!f.engine->Messwertlschen1Click());
        QCOMPARE(LastUsedRow(f.g1()), 3);

        f.main.paused = true;
        QVERIFY(f.engine->Messwerteinfgen1Click());
        QCOMPARE(LastUsedRow(f.g1()), 4);
        QCOMPARE(f.g1().currentRow(), 2);
        QCOMPARE(f.cell(f.g1(), 2, "M_FZ"), QString());
        QCOMPARE(f.points("SAA"), cyclic ? texts("1,2,2,3") : texts("1,2,3,4"));
        if (!cyclic) {
            QCOMPARE(f.column(f.aa(), "AA_NR"), texts("1,2,3,4"));
            QCOMPARE(f.cell(f.aa(), 2, "ZART"), QString("TB"));
            QCOMPARE(f.s->elementCount(), 4);
        }
        f.point(30000);
        QCOMPARE(f.points("M_FZ"), texts("20000,30000,40000,50000"));
        QCOMPARE(f.points("M_EZ"), texts("20000,10000,10000,10000"));
        // The rows are numbered again and the new point shows its time.
        QCOMPARE(f.g1().cell(4, 0), QString("4"));
        QCOMPARE(f.cell(f.g1(), 2, "FZEHT"), QString("30.00"));
        QCOMPARE(f.points("AA_ZY"), cyclic ? texts("1,2,1,1") : texts("1,1,1,1"));

        f.g1().setCurrentRow(2);
        f.dialogs.answers = {UserDialogs::Answer::No, UserDialogs::Answer::Yes};
        QVERIFY(!f.engine->Messwertlschen1Click());
        QCOMPARE(f.dialogs.questions,
                 QStringList{QString("Messwert löschen\n\n") + f.msg("ASCP11")});
        QCOMPARE(LastUsedRow(f.g1()), 4);
        QVERIFY(f.engine->Messwertlschen1Click());
        QCOMPARE(f.points("M_FZ"), texts("20000,40000,50000"));
        QCOMPARE(f.points("M_EZ"), texts("20000,20000,10000"));
        QCOMPARE(f.g1().currentRow(), 2);
        if (!cyclic) {
            QCOMPARE(f.column(f.aa(), "AA_NR"), texts("1,2,3"));
            QCOMPARE(f.points("SAA"), texts("1,2,3"));
            QCOMPARE(f.s->elementCount(), 3);
        }
    }

    // The data window closed for good: unsaved points are asked about, the
    // running study clock stops with the main window's display, and the
    // time origin and the study's file are forgotten.
    void closingTheStudy() {
        RecordingFixture f;
        const QString file = f.load(studyDocument(true, 3, 2000));
        f.clock->StartUhr();
        f.ticks += 5000;
        f.engine->agbStoppClick();
        QVERIFY(f.s->isModified());
        f.s->timeUnits().setStudyOrigin(2000);
        f.dialogs.answers = {UserDialogs::Answer::No};
        f.s->FormClose(f.clock.get());
        QCOMPARE(f.dialogs.questions.size(), 1);
        QVERIFY(f.dialogs.questions.first().startsWith(file));
        QVERIFY(!f.clock->isRunning());
        QVERIFY(!f.main.clockRunning);
        QVERIFY(f.clock->displayText().isEmpty());
        QCOMPARE(f.s->studyOrigin(), qint64(0));
        QVERIFY(f.s->studyPath().isEmpty());
    }

    // Without a video the study clock gives the time: its start sets the
    // origin to 0 and the time of day; points, the stopwatch line and the
    // selection by number with "Enter+Stop" run on it.
    void studyClock() {
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        f.ticks = 1000;
        QVERIFY(!f.engine->clockRuns());
        f.clock->StartUhr();
        QVERIFY(f.main.clockRunning);
        QCOMPARE(f.s->headerValue("DOD_START"), QString("0"));
        QCOMPARE(f.s->studyOrigin(), qint64(0));
        QCOMPARE(f.units.clockStart(), 9 * 3600 + 30 * 60);
        QVERIFY(f.engine->clockRuns());

        f.ticks += 12345;
        f.engine->agbStoppClick();
        QCOMPARE(f.points("M_FZ"), texts("12345"));
        QCOMPARE(f.points("ZEIT"), texts("09:30:12"));
        f.ticks += 5000;
        QCOMPARE(f.clock->displayText(), QString("E: 5.00 / F: 17.35"));

        f.s->parameters().setValue("DatenDI", 1);
        f.engine->cbEnterSTClick(true);
        QVERIFY(f.we->gridKeyDown(f.aa(), Qt::Key_3));
        QCOMPARE(f.points("SAA"), texts("1,3"));
        QCOMPARE(f.points("M_EZ"), texts("12345,5000"));

        f.clock->EndeUhr();
        QVERIFY(!f.main.clockRunning);
        QVERIFY(f.clock->displayText().isEmpty());
        f.main.position = 0;
        f.engine->agbStoppClick();
        QCOMPARE(LastUsedRow(f.g1()), 2);
    }
};

QTEST_GUILESS_MAIN(TestRecordingEngine)
#include "test_recording_engine.moc"
