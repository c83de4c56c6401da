// The page "Störungen - Prozesszeit" on a loaded study: begin, end, duration
// and process time with the time degree; disturbances placed in time order
// and refused when they overlap; the process time written into the current
// work element of a time analysis and of an SVZ analysis; the time degree
// in the header; the recording page's layout for the kind of study.
#include "recording_fixture.h"
#include "temporary_registry.h"

#include "common/registry.h"
#include "common/system_format.h"
#include "study/disturbances.h"

namespace {

// An SVZ analysis with three elements.
QString svzStudy() {
    return QStringLiteral("[DOD]\r\nDOD_P=SV\r\nDOD_START=0\r\nDOD_LG=100\r\n\r\n"
                          "[ZEMKSV12]\r\nPOS\tAA_NR\tCODE\tZART\tBESCHR1\r\n"
                          "10\t1\tAA1\tTB\tGreifen\r\n"
                          "20\t2\tAA2\tTB\tFügen\r\n"
                          "30\t3\tAA3\tTB\tAblegen\r\n\r\n");
}

} // namespace

class TestDisturbances : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

    static void mark(RecordingFixture &f, Disturbances &d, qint64 xBegin, qint64 xEnd) {
        f.main.position = xBegin;
        d.agbST1Click();
        f.main.position = xEnd;
        d.agbST2Click();
    }

private slots:
    void init() { SystemFormat::instance().reset(); }

    // Begin and end measured from the origin (2 s), the duration and the
    // process time with the time degree, and the button captions (seconds).
    void beginEndAndProcessTime_data() {
        QTest::addColumn<qint64>("begin"); // media positions
        QTest::addColumn<qint64>("end");
        QTest::addColumn<int>("degree");
        QTest::addColumn<int>("degreeAfter");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("process");
        QTest::addColumn<QString>("captions"); // begin|end|disturbance|process
        QTest::newRow("120 %") << qint64(12000) << qint64(72000) << 120 << 120 << qint64(60000)
                               << qint64(72000)
                               << "Beginn\n10.00|Ende\n70.00|Störung\n60.00|Prozesszeit\n72.00";
        QTest::newRow("below 60 becomes 100")
            << qint64(12000) << qint64(72000) << 50 << 100 << qint64(60000) << qint64(60000)
            << "Beginn\n10.00|Ende\n70.00|Störung\n60.00|Prozesszeit\n60.00";
        QTest::newRow("end before begin")
            << qint64(72000) << qint64(12000) << 120 << 120 << qint64(-60000) << qint64(-72000)
            << "Beginn\n70.00|Ende\n10.00|Störung\n-60.00|Prozesszeit\n-72.00";
        QTest::newRow("half up to even")
            << qint64(2000) << qint64(2125) << 102 << 102 << qint64(125) << qint64(128)
            << "Beginn\n0|Ende\n0.13|Störung\n0.13|Prozesszeit\n0.13";
        QTest::newRow("half down to even")
            << qint64(2000) << qint64(2075) << 110 << 110 << qint64(75) << qint64(82)
            << "Beginn\n0|Ende\n0.08|Störung\n0.08|Prozesszeit\n0.08";
    }
    void beginEndAndProcessTime() {
        QFETCH(qint64, begin);
        QFETCH(qint64, end);
        QFETCH(int, degree);
        QFETCH(int, degreeAfter);
        QFETCH(qint64, duration);
        QFETCH(qint64, process);
        QFETCH(QString, captions);
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        Disturbances d(*f.s, *f.engine);
        d.setTimeDegree(degree);
        mark(f, d, begin, end);
        QCOMPARE(d.intervalBegin(), begin - 2000);
        QCOMPARE(d.intervalEnd(), end - 2000);
        QCOMPARE(d.duration(), duration);
        QCOMPARE(d.processTime(), process);
        QCOMPARE(d.timeDegree(), degreeAfter);
        QCOMPARE(f.s->headerValue("DOD_LG"), QString::number(degreeAfter));
        QCOMPARE(QStringList(
                     {d.beginCaption(), d.endCaption(), d.disturbanceCaption(), d.processCaption()})
                     .join('|'),
                 captions);
    }

    // "Störung" records begin to end as an interval, in time order among
    // the intervals; one that overlaps the interval before it is refused
    // with the end of that interval.
    void disturbancesInTimeOrder() {
        RecordingFixture f;
        f.load(studyDocument(true, 3, 2000));
        f.s->setLowerPage(1);
        Disturbances d(*f.s, *f.engine);
        const QList<QPair<qint64, qint64>> intervals{{10000, 20000}, {15000, 25000}, {20000, 30000},
                                                     {2000, 5000},   {40000, 50000}, {35000, 45000},
                                                     {31000, 39000}, {21000, 25000}};
        QList<bool> written;
        for (const auto &[b, e] : intervals) {
            mark(f, d, b + 2000, e + 2000);
            written << d.agbST3Click();
        }
        QCOMPARE(written, (QList<bool>{true, false, true, true, true, false, true, false}));
        const QString pgmv10 = f.msg("PGMV10") + ": ";
        QCOMPARE(f.dialogs.messages,
                 (QStringList{pgmv10 + "20.00", pgmv10 + "50.00", pgmv10 + "30.00"}));
        QCOMPARE(f.column(f.g3(), "M_BEGINN"), texts("2000,10000,20000,31000,40000"));
        QCOMPARE(f.column(f.g3(), "M_ENDE"), texts("5000,20000,30000,39000,50000"));
        QCOMPARE(f.column(f.g3(), "M_DAUER"), texts("3000,10000,10000,8000,10000"));
        QCOMPARE(f.column(f.g3(), "DAUEREHT"), texts("3.00,10.00,10.00,8.00,10.00"));
        QCOMPARE(f.column(f.g3(), "AANR"), texts("0,0,0,0,0"));
        QCOMPARE(f.column(f.g3(), "ZART"), texts(",,,,"));
        QCOMPARE(f.column(f.g3(), "BZEIT"), texts("08:00:07,08:00:22,08:00:32,08:00:41,08:00:52"));
        QCOMPARE(f.cell(f.g3(), 4, "NR"), QString("4"));
        QVERIFY(f.s->isModified());
    }

    // "Prozesszeit" (1 minute at 120 %) goes into the current element: A_TG
    // in minutes with the decimals of the unit Min in a time analysis; TE,
    // TEG in TMU, TEGM in minutes and CODE "PT" in an SVZ analysis. The same
    // value again asks nothing; another one asks before replacing.
    void processTimeIntoElement_data() {
        QTest::addColumn<bool>("svz");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("time analysis, unit Sek") << false << int(TimeUnits::Sek) << "A_TG"
                                                 << "1.2000"
                                                 << "1.0000";
        QTest::newRow("time analysis, unit TMU") << false << int(TimeUnits::TMU) << "A_TG"
                                                 << "1.2000"
                                                 << "1.0000";
        // 72 s are 2000 TMU, 60 s 1666.67 TMU.
        QTest::newRow("SVZ analysis") << true << int(TimeUnits::Sek) << "TE"
                                      << "2000.0"
                                      << "1666.7";
    }
    void processTimeIntoElement() {
        QFETCH(bool, svz);
        QFETCH(int, unit);
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, second);
        RecordingFixture f;
        f.load(svz ? svzStudy() : studyDocument(true, 3, 0));
        QCOMPARE(f.s->workElementTable(), svz ? QString("ZEMKSV12") : QString("ZEMKZT10"));
        f.units.SetEHT(unit);
        Disturbances d(*f.s, *f.engine);
        d.setTimeDegree(120);
        mark(f, d, 10000, 70000);
        f.aa().setCurrentRow(2);
        QVERIFY(!f.s->isModified());

        QVERIFY(d.agbST4Click());
        QCOMPARE(f.cell(f.aa(), 2, field), first);
        QVERIFY(f.cell(f.aa(), 1, field).isEmpty());
        if (svz) {
            QCOMPARE(f.cell(f.aa(), 2, "TEG"), first);
            QCOMPARE(f.cell(f.aa(), 2, "TEGM"), QString("1.2000"));
            QCOMPARE(f.cell(f.aa(), 2, "CODE"), QString("PT"));
        }
        QVERIFY(f.s->isModified());
        QVERIFY(!d.agbST4Click());
        QVERIFY(f.dialogs.questions.isEmpty());

        d.setTimeDegree(100);
        f.dialogs.answers = {UserDialogs::Answer::No, UserDialogs::Answer::Yes};
        QVERIFY(!d.agbST4Click());
        QCOMPARE(f.dialogs.questions,
                 QStringList{f.msg("PGMV11") + "  " + second + " -> " + first});
        QCOMPARE(f.cell(f.aa(), 2, field), first);
        if (svz) QCOMPARE(f.cell(f.aa(), 2, "TEGM"), QString("1.2000"));
        QVERIFY(d.agbST4Click());
        QCOMPARE(f.cell(f.aa(), 2, field), second);
        if (svz) QCOMPARE(f.cell(f.aa(), 2, "TEGM"), QString("1.0000"));
        QCOMPARE(LastUsedRow(f.aa()), 3);
    }

    // On the last element row, whose number is filled, the process time
    // goes into a new row after it.
    void processTimeOnLastRowAppends() {
        RecordingFixture f;
        f.load(studyDocument(true, 3, 0));
        Disturbances d(*f.s, *f.engine);
        d.setTimeDegree(120);
        mark(f, d, 10000, 70000);
        QCOMPARE(f.aa().gridRowCount(), 4);
        f.aa().setCurrentRow(3);
        QVERIFY(d.agbST4Click());
        QCOMPARE(f.aa().currentRow(), 4);
        QCOMPARE(f.aa().cell(4, 0), QString("4"));
        QCOMPARE(f.cell(f.aa(), 4, "A_TG"), QString("1.2000"));
        QVERIFY(f.cell(f.aa(), 3, "A_TG").isEmpty());
        QCOMPARE(f.s->elementCount(), 4);
    }

    // The time degree is kept in the header, shown on its button and read
    // back with the study.
    void timeDegreeSavedWithStudy() {
        RecordingFixture f;
        const QString file = f.load(studyDocument(true, 3, 0));
        Disturbances d(*f.s, *f.engine);
        QCOMPARE(d.timeDegree(), 100);
        d.setTimeDegree(130);
        QCOMPARE(d.degreeCaption(), f.msg("PGMV09") + "\n130");
        QCOMPARE(d.unitCaption(), f.msg("PGMV04") + "\nSek");
        QVERIFY(f.s->DatenSpeichern(file));
        f.s->vReadDatList(file);
        QCOMPARE(d.timeDegree(), 130);
        QCOMPARE(f.s->headerValue("DOD_LG"), QString("130"));
    }

    // The recording page for the kind of study: column titles, the caption
    // of "Splitten", which options show, and the direction marker reset.
    void layoutForKindOfStudy_data() {
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("recordingPage");
        QTest::addColumn<QString>("title2");
        QTest::addColumn<QString>("split");
        QTest::addColumn<QString>("shown"); // workers, direct dial, Enter+Stop, limit, ZA/PLZ
        QTest::newRow("cyclic") << true << 0 << true << "Zy"
                                << "Splitten"
                                << "01110";
        QTest::newRow("non-cyclic") << false << 0 << true << "MA"
                                    << "Gleichzeitig"
                                    << "10001";
        QTest::newRow("other page") << true << 1 << false << ""
                                    << ""
                                    << "00000";
    }
    void layoutForKindOfStudy() {
        QFETCH(bool, cyclic);
        QFETCH(int, page);
        QFETCH(bool, recordingPage);
        QFETCH(QString, title2);
        QFETCH(QString, split);
        QFETCH(QString, shown);
        RecordingFixture f;
        f.load(studyDocument(cyclic, 3, 0));
        f.s->setLowerPage(page);
        f.s->setDirectionMarker(">");
        f.g1().setCell(0, 2, QString());
        Disturbances d(*f.s, *f.engine);
        const Disturbances::Layout l = d.SetPGM();
        QCOMPARE(l.cyclic, cyclic);
        QCOMPARE(l.recordingPage, recordingPage);
        QCOMPARE(l.splitCaption, split);
        QString bits;
        for (bool b : {l.workers, l.directDial, l.enterStop, l.elementLimit, l.nonCyclicOptions})
            bits += b ? '1' : '0';
        QCOMPARE(bits, shown);
        QCOMPARE(f.g1().cell(0, 2), title2);
        QCOMPARE(f.s->directionMarker(), recordingPage ? QString("v") : QString(">"));
        if (recordingPage) QCOMPARE(f.g1().cell(0, 0), QString("v"));
    }
};

QTEST_GUILESS_MAIN(TestDisturbances)
#include "test_disturbances.moc"
