// The study evaluation: totals by time type with their shares of the
// recording time, intervals, the standard time per unit and the setup time,
// the study epsilon, the header record it fills and the element shares.
#include "evaluation/study_totals.h"
#include "evaluation_fixture.h"

#include <QTest>

using Fields = QStringList; // "FIELD=value" with the value as a number

class TestStudyTotals : public QObject {
    Q_OBJECT

    static void compareHeader(const EvaluationFixture &f, const Fields &expected) {
        for (const QString &pair : expected) {
            const QString field = pair.section(u'=', 0, 0);
            const double value = pair.section(u'=', 1).toDouble();
            QCOMPARE(f.headerText(field) + " " + field,
                     f.formatted("ZEMKZT00", field, value) + " " + field);
        }
    }

    // Element e of time type zart measured in cycles 1.. with the single
    // times (HM) and one rating for all.
    static void addElement(EvaluationFixture &f, int e, const QString &fields,
                           const QList<int> &times, const QString &rating = "100") {
        f.addElement(QString("AA_NR=%1;%2").arg(e).arg(fields));
        for (int c = 0; c < times.size(); ++c)
            f.addPoint(e, c + 1, QString::number(times.at(c)), rating);
    }

private slots:
    void roundTo5_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("half up") << 0.123455 << 0.12346;
        QTest::newRow("below half") << 0.1234549 << 0.12345;
        QTest::newRow("float noise") << 0.65 << 0.65;
        QTest::newRow("negative cut toward zero") << -0.123456 << -0.12345;
        QTest::newRow("beyond the 32-bit range") << 50000.123456 << 50000.12346;
    }
    void roundTo5() {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(RoundTo5(value), rounded);
    }

    // Tib 10, Tgb 11, Tiu 2, tuz 10 %: 0 LG 1, Tg 13, tuz 0.2; with
    // tvs 5 %, tvp 5 %, ter 10 % on Tg: 1.3 + 0.65 + 0.65, Te 15.8.
    void buildUp_data() {
        QTest::addColumn<double>("headerGZER");
        QTest::addColumn<bool>("onProcess");
        QTest::addColumn<double>("ter");
        QTest::addColumn<double>("te");
        QTest::newRow("allowances on Tg") << 10.0 << false << 1.3 << 15.8;
        QTest::newRow("allowances on Tg + tuz") << 10.0 << true << 1.32 << 15.84;
        QTest::newRow("header ter 0") << 0.0 << false << 0.0 << 14.5;
        // Relaxation base 14.3 over the rated times 13: 10 % on average.
        QTest::newRow("negative header ter: the elements' average") << -1.0 << false << 1.3 << 15.8;
    }
    void buildUp() {
        QFETCH(double, headerGZER);
        QFETCH(bool, onProcess);
        QFETCH(double, ter);
        QFETCH(double, te);
        StudyTotals t;
        t.parts[3] = 10; // GTIB1
        t.parts[8] = 11; // GTB_1
        t.parts[6] = 2;  // GTIUH
        t.GZER = 14.3;
        t.headerGZER = headerGZER;
        t.GTUZP = 10;
        t.PZV = 5;
        t.PZP = 5;
        buildStandardTime(t, onProcess, 3);
        QCOMPARE(t.GLGM, 1.0);
        QCOMPARE(t.GTG, 13.0);
        QCOMPARE(t.GTUZ, 0.2);
        QCOMPARE(t.GTER, ter);
        QCOMPARE(t.GTE, te);
        QCOMPARE(t.ANZ_M, 3);
        QCOMPARE(t.GTUA, 2.0 / 13 * 100);
    }

    // The same build-up from measured elements: 5 cycles of 10 minutes
    // rated 110 (Tib 10, Tgb 11) and 5 of 2 minutes unaffectable (Tiu 2).
    void standardTimeFromElements_data() {
        QTest::addColumn<QString>("gzer");
        QTest::addColumn<Fields>("expected");
        QTest::newRow("ter 10") << "10" << Fields{"GTER=1.3", "GTE=15.8", "GZER=10"};
        QTest::newRow("ter 0") << "0" << Fields{"GTER=0", "GTE=14.5", "GZER=0"};
        QTest::newRow("ter blank") << "" << Fields{"GTER=0", "GTE=14.5", "GZER=0"};
        // Base 11 * 1.2 + 2 = 15.2 over (2 + 11) / 100: 16.923 %, ter 2.2.
        QTest::newRow("ter from the elements")
            << "-1" << Fields{"GZER=16.923076923", "GTER=2.2", "GTE=16.7"};
    }
    void standardTimeFromElements() {
        QFETCH(QString, gzer);
        QFETCH(Fields, expected);
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB;A_ER=20", {1000, 1000, 1000, 1000, 1000}, "110");
        addElement(f, 2, "ZART=TU", {200, 200, 200, 200, 200});
        f.setHeader("GTUZP", "10");
        f.setHeader("PZV", "5");
        f.setHeader("PZP", "5");
        f.setHeader("GZER", gzer);
        QVERIFY(f.evaluate());
        compareHeader(f, Fields{"GTIB=10", "GTGB=11", "GTIU=2", "GLGM=1", "GTG=13", "GTUZ=0.2",
                                "GTV=0.65", "GTP=0.65"} +
                             expected);
    }

    void totalsAndPercentages() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB", {200, 200, 200});
        addElement(f, 2, "ZART=P", {200});
        QVERIFY(f.evaluate());
        compareHeader(f, {"TI_SUM=6", "P_SUM=2", "AZ_SUM=6", "TIPROZ=100", "PPROZ=33.33",
                          "TRPROZ=0", "ANZ_M=3", "ANZ_AA=2"});
    }

    void intervals() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB", {300});
        f.addInterval("NR=1;AANR=0;DAUER=150;ZART=TS");
        f.addInterval("NR=2;AANR=1;DAUER=60;ZART=");
        QVERIFY(f.evaluate());
        compareHeader(f, {"VSK_SUM=1.5", "SO_SUM=0.6", "TI_SUM=3", "AZ_SUM=5.1", "VSKPROZ=29.41"});
        QCOMPARE(f.headerText("SZART"), QString("TB=3.0000\x06TS=1.5000"));
    }

    // Time per cycle to time per unit: 2 units in 4 cycles halve the
    // influenceable and unaffectable parts, not the setup.
    void quantityScaling() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB", {100, 100});
        addElement(f, 2, "ZART=TR", {200});
        addElement(f, 3, "ZART=TU", {300, 300});
        addElement(f, 4, "ZART=TRW", {400});
        f.setHeader("GMENGETE", "2");
        f.setHeader("GMENGE_Z", "4");
        QVERIFY(f.evaluate());
        compareHeader(f, {"GTIB1=0.5", "GTB_1=0.5", "GTIUH=1.5", "GTRI1=2", "GTRG=6", "ERG9=4",
                          "GTG=2", "GTR=6", "GMENGETE=2", "GMENGE_Z=4"});
    }

    void quantitiesZeroCountAsOne() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB", {100});
        QVERIFY(f.evaluate());
        compareHeader(f, {"GMENGETE=1", "GMENGE_Z=1", "GTIB1=1"});
    }

    // An element whose number is no number is skipped entirely.
    void elementWithoutNumber() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB", {100});
        f.addElement("AA_NR=abc;ZART=TB");
        f.addPoint(2, 1, "500");
        QVERIFY(f.evaluate());
        compareHeader(f, {"TI_SUM=1", "AZ_SUM=1", "ANZ_AA=2"});
        QCOMPARE(f.elementText(2, "A_TI"), QString());
    }

    // Non-cyclic: the number of workers comes from the first element with
    // points; without any point there is no standard time at all.
    void nonCyclic() {
        EvaluationFixture f;
        f.addElement("AA_NR=1;ZART=TB");
        f.addElement("AA_NR=2;ZART=TB");
        f.addPoint(2, 3, "100");
        f.addPoint(2, 1, "100");
        f.setHeader("ANZ_M", "9");
        QVERIFY(f.evaluate(false));
        compareHeader(f, {"ANZ_M=3", "GTIB=2", "TIPROZ=100"});

        EvaluationFixture empty;
        empty.addElement("AA_NR=1;ZART=TB");
        empty.addInterval("NR=1;DAUER=100;ZART=TS");
        QVERIFY(empty.evaluate(false));
        compareHeader(empty, {"ANZ_M=0", "VSK_SUM=0", "AZ_SUM=0", "GTE=0"});
    }

    void remembered() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB", {100});
        f.setHeader("PZV", "6");
        f.par.setValue("PZV", "5");
        f.par.setValue("PZP", "3");
        QVERIFY(f.evaluate());
        QCOMPARE(f.par.value("PZV"), QString("6"));
        QCOMPARE(f.headerText("PZP"), QString());
        QVERIFY(fillRememberedDefaults(f.header, f.store, f.par));
        QCOMPARE(f.headerText("PZP"), QString("3"));
        QCOMPARE(f.headerText("PZV"), QString("6"));
        QCOMPARE(f.headerText("PEPS_"), QString("5"));
        QVERIFY(!fillRememberedDefaults(f.header, f.store, f.par));
    }

    void valueAddSplitAndCostTotals() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB;AS_WS=w=1.5\x06v=0.5;KSTD_V=60;JMENGE=100", {200});
        addElement(f, 2, "ZART=TB;AS_WS=w=1;KSTD_V=30;JMENGE=100;RPP=50;IK=100", {100});
        QVERIFY(f.evaluate());
        QCOMPARE(f.headerText("GS_WS"), QString("w=2.5\x06v=0.5"));
        // FK/piece 2 + 0.5, per year 200 + 50, saving 25.
        compareHeader(f, {"GFK_ST=2.5", "GFK=250", "GRP=25", "GFK_O=225", "GIK=100", "GJMENGE=100",
                          "GAMORT=4"});
    }

    // A REFA study worked by hand. 5 cycles, minutes = HM / 100.
    //  1 TB  (ZI 1, ZE 3) EZ 20 22 18 21 19, rated 110: Ti 1.00, mean 0.20,
    //        LG 110, Tg 0.22; s = sqrt(0.001 / 4) = 0.01581, v = 7.906 %,
    //        t(5) = 2.7747, eps = 2.7747 * 7.906 / sqrt 5 = 9.81 %
    //  2 TU  (ZI 1, ZE 6) EZ 50 x 5: Ti 2.50, mean 0.50, LG 100, eps 0
    //  3 TN  (ZI 1, ZE 4) EZ 10 12 8 10 10, rated 120: Ti 0.50, mean 0.10,
    //        Tg 0.12; s = 0.01414, v = 14.14 %, eps = 17.55 %
    //  4 TR  (ZI 2, ZE 1) EZ 500 once: Ti 5.00, mean 5.00, Tg 5.00
    // Recording time 4.00 + 5.00 = 9.00: Ti 44.44 %, Tr 55.56 %.
    // Tib = 0.20 + 0.10 = 0.30, Tgb = 0.22 + 0.12 = 0.34, Tiu = 0.50,
    // 0 LG = 0.04, Tg = 0.84, Ti = 0.80; tuz 10 % of Tiu = 0.05;
    // ter 5 %, tvs 4 %, tvp 3 % of Tg: 0.042, 0.0336, 0.0252;
    // Te = 0.84 + 0.042 + 0.0336 + 0.0252 + 0.05 = 0.9908 min per unit.
    // Tr = (100 + 4 + 3) % of 5.00 = 5.35, 107 % of Tri.
    // Study epsilon: sqrt((0.2 * 9.8101)^2 + (0.1 * 17.5489)^2) / 0.8 = 3.29 %;
    // its variation sqrt 5 * 3.2904 / t(5) = 2.65 %, deviation 2.6517 % of
    // 0.8 min = 0.0212 min; (2.7747 * 2.6517 / 5)^2 = 2.17 cycles needed: 2.
    // Shares of Tg + Trg = 5.84: 0.22 -> 4 %, 0.50 -> 9 %, 0.12 -> 2 %, 5 -> 86 %.
    void refaStudy() {
        EvaluationFixture f;
        addElement(f, 1, "ZART=TB;BESCHR1=Teil greifen und einlegen", {20, 22, 18, 21, 19}, "110");
        addElement(f, 2, "ZART=TU;BESCHR1=Maschine läuft", {50, 50, 50, 50, 50});
        addElement(f, 3, "ZART=TN;BESCHR1=Teil entnehmen und ablegen", {10, 12, 8, 10, 10}, "120");
        addElement(f, 4, "ZART=TR;BESCHR1=Rüsten", {500});
        f.setHeader("GTUZP", "10");
        f.setHeader("GZER", "5");
        f.setHeader("PZV", "4");
        f.setHeader("PZP", "3");
        QVERIFY(f.evaluate());

        compareHeader(f, {"TI_SUM=4",       "TR_SUM=5",       "AZ_SUM=9",        "TIPROZ=44.44",
                          "TRPROZ=55.56",   "GTIB1=0.2",      "GTIB2=0.1",       "GTIUH=0.5",
                          "GTB_1=0.22",     "GTB_2=0.12",     "GTRI1=5",         "GTIB=0.3",
                          "GTGB=0.34",      "GTIU=0.5",       "GTI=0.8",         "GLGM=0.04",
                          "GTG=0.84",       "GTUZ=0.05",      "GTER=0.042",      "GTV=0.0336",
                          "GTP=0.0252",     "GTE=0.9908",     "GTRI=5",          "GTRG=5",
                          "GTR=5.35",       "GTRPROZ=107",    "GTIBPROZ=37.5",   "GTIUPROZ=62.5",
                          "GTGPROZ=105",    "GTEPROZ=123.85", "GLGMPROZ=113.33", "GTUA=59.52",
                          "GMAX_N=5",       "G_MX=0.8",       "G_EPS=3.29",      "G_VAR=2.65",
                          "G_STAND=0.0212", "G_N_=2",         "ANZ_M=5",         "ANZ_AA=4",
                          "GTB=0",          "GTGB1=0",        "GZER=5",          "GTUZP=10"});
        QCOMPARE(f.elementText(1, "A_EPS"), QString("9.81"));
        QCOMPARE(f.elementText(3, "A_EPS"), QString("17.55"));
        QCOMPARE(f.elementText(4, "A_EPS"), QString("0"));
        QStringList shares;
        for (int r = 1; r <= 4; ++r)
            shares << f.elementText(r, "PWS");
        QCOMPARE(shares, (QStringList{"4", "9", "2", "86"}));
        QCOMPARE(f.headerText("SZART"),
                 QString("TB=1.0000\x06TU=2.5000\x06TN=0.5000\x06TR=5.0000"));
        QCOMPARE(f.headerText("S_WS"), QString("w=5.8400"));
        QVERIFY(f.dialogs.statusTexts.contains(" 3 / 4 " + f.messages.GetMsg("ZTDP02")));
        QCOMPARE(f.dialogs.statusTexts.last(), QString());
        QVERIFY(f.dialogs.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStudyTotals)
#include "test_study_totals.moc"
