// The shipped definition file data/ZIZIVUDIZ.INI read the way the program
// reads it: every field the program addresses by name exists in its table,
// the time-column groups are consecutive, the attribute-name section is the
// one that names the positions, and every message key has a text.
#include "common/dod_container.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "study/definition_store.h"

#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

// Splits on single spaces and drops empty pieces, so the long field lists below may be wrapped
// across string literals with extra or trailing spaces without producing empty names.
QStringList words(const char *text) {
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// The work-element fields every element table carries, and what the element
// evaluation, the cost figures and the result forms of a time analysis use.
const char *const kElementFields = "AA_NR POS FOLGE ZART BESCHR BESCHR1 LG BM BEZUGS_M ANZ_MA ANZ "
                                   "PANZ PANZBM AA_ZY WS TEGM";
// Appended to kElementFields only for ZEMKZT10 and ZEMKZT11; ZEMKSV12 gets the element fields plus
// its own list instead.
const char *const kTimeElementFields =
    "A_TG AMORT A_ER ENDE E_WERT FK FK_O FK_ST IK JMENGE KSTD_V RP RPP VORG_VER ZART_VER PWS AS_WS "
    "A_TIEPS A_TI0 A_ZI A_ZE A_TG1 BEZ_ZY A_TI A_TIB A_TGB A_LG A_LGN A_N A_TIM A_LGM MIN_W MAX_W "
    "IMIN_W IMAX_W A_TIB2 A_EPS A_VAR A_STAND A_N_";

} // namespace

// Every slot reads the one file loaded in initTestCase. m_lines feeds the section and message
// lookups, and m_store holds the tables built from those same lines.
class TestShippedDefinition : public QObject {
    Q_OBJECT

    QStringList m_lines;
    // Built once and shared by all slots. No slot changes it, so slot order does not matter.
    DefinitionStore m_store;

private slots:
    // Runs once before every other slot. If the read fails, the remaining slots of the run are not
    // executed, so later checks can rely on m_lines and m_store.
    void initTestCase() {
        const DodReadResult read =
            readDodChecked(QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI"), QString());
        QVERIFY2(read.ok(), qPrintable(read.error));
        m_lines = LinesOfText(read.text);
        QVERIFY(!m_lines.isEmpty());
        // Must come after m_lines is filled, because every lookup in the slots below goes through
        // the store built here.
        m_store.build(m_lines);
    }

    // ZARTZIZE sorts before the attribute-name section; attribute lookups
    // must still find their names there.
    void attributeSection() {
        QVERIFY(m_store.tableNumber("ZEMK__DF") >= 0);
        const int zize = m_store.tableNumber("ZARTZIZE");
        QVERIFY(zize >= 0);
        // fieldList returns the names in table order, so this also fixes ZART as field 0, which
        // the attribute lookup on the next line addresses.
        QCOMPARE(m_store.fieldList("ZARTZIZE"), words("ZART ZI ZE"));
        QCOMPARE(m_store.attribute(zize, 0, "DisplayLabel"), QString("Zeitart"));
        const int zt20 = m_store.tableNumber("ZEMKZT20");
        // attribute takes the field index from fieldNumber, so this checks the pairing of index
        // and name across two sections, not just that SAA exists.
        QCOMPARE(m_store.attribute(zt20, m_store.fieldNumber(zt20, "SAA"), "NAME"), QString("SAA"));
        const QStringList attributes = m_store.fieldList("ZEMK__DF");
        for (const QString &name :
             words("NAME TYP DisplayLabel DisplayWidth Visible DEZIMAL BESCHR"))
            QVERIFY2(attributes.contains(name, Qt::CaseInsensitive), qPrintable(name));
        // A definition with more sections than the store allows would fail here, even if every
        // name lookup above succeeded.
        QVERIFY(m_store.tableCount() <= DefinitionStore::kMaxSections);
    }

    // Tables with an empty list, ZEMKZTWS and ZEMKSVI2, are still checked for existence, at least
    // one field and unique non-empty names.
    void requiredFields_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("ZEMKZT20") << "ZEMKZT20"
                                  << words("SAA AA_ZY AA_NR LG BM SK ZEIT M_EZ M_FZ EZEHT FZEHT "
                                           "EZ FZ SFZ");
        QTest::newRow("ZEMKZT60") << "ZEMKZT60"
                                  << words("NR AANR ZYNR M_BEGINN M_ENDE M_DAUER BEGINNEHT BEGINN "
                                           "ENDE DAUER BZEIT ZART BESCHR");
        QTest::newRow("ZEMKZT10") << "ZEMKZT10"
                                  << words(kElementFields) + words(kTimeElementFields);
        QTest::newRow("ZEMKZT11") << "ZEMKZT11"
                                  << words(kElementFields) + words(kTimeElementFields);
        QTest::newRow("ZEMKSV12") << "ZEMKSV12"
                                  << words(kElementFields) +
                                         words(
                                             "AGLZG AGLZR AGT_NR AP APL_VARI BESCHA BILD CODE EK_V "
                                             "TE VARIANTE TB TU TR ATB ATU ATR TEG GA ZT");
        QTest::newRow("ZEMKZT00")
            << "ZEMKZT00"
            << words("PGM_NR BESCHR ZA_NR TEILE_NR AFO_NR ZA_GRU GPARAM BEARB ZAD ZAB ZAE "
                     "GMENGETE GMENGE_Z MEDIA BILD FILT_AA FILT_MA TS_SPEZI JMENGE GTE_ALT GTE_NEU "
                     "GTR_ALT GTR_NEU GTUZP GZER PZP PZV PEPS_ "
                     "TI_SUM TR_SUM VSK_SUM VSV_SUM VP_SUM E_SUM F_SUM N_SUM Z1_SUM Z2_SUM P_SUM "
                     "TI_SUM0 SO_SUM AZ_SUM TIPROZ TRPROZ VSKPROZ VSVPROZ VPPROZ EPROZ FPROZ "
                     "NPROZ Z1PROZ Z2PROZ Z3PROZ PPROZ TIPROZ0 SOPROZ ERG9 GTRI1 GTRI2 GTIB1 "
                     "GTIB2 GTIB3 GTIUH GTIUN GTB_1 GTB_2 GTB_3 GTGB1 GTGB GTIU GTIB GTI GLGM GTG "
                     "GTUZ GTE GTRI GTRG GTR GTER GTV GTP GTB GMAX_N GMXEPS G_MX G_EPS G_VAR "
                     "G_STAND G_N_ ANZ_AA ANZ_M GTIUPROZ GTIBPROZ GTGPROZ GTUA GTEPROZ GTRPROZ "
                     "GLGMPROZ S_WS SVORG SZART GIK GFK_ST GFK GRP GFK_O GS_WS");
        QTest::newRow("ZEMKZT50") << "ZEMKZT50" << words("ZNR ZAD ZAB ZAE ZAG");
        QTest::newRow("ZEMKSV02")
            << "ZEMKSV02"
            << words("MEDIA ERST_DAT APL_GR APL_BES APL_TEIL ABT PLATZ BEARB AEND_DAT KAPGR MENGE "
                     "GLZR GLZG AFO_NR PARAM BEGINN ENDE INHALT BEGRENZ BESCHA BILD GRAFIK PZP PZV "
                     "PZER PZTU GTB GTU GTR GTE GTE_T GTR_T GTA GTE_M GTA_M MTP MTV MTER MTTU MTR "
                     "MTE MTA S_WS SZART");
        QTest::newRow("ZEMKZTPO") << "ZEMKZTPO" << words("AA_NR OIK");
        QTest::newRow("ZEMKZTWS") << "ZEMKZTWS" << QStringList();
        QTest::newRow("ZEMKSVI0") << "ZEMKSVI0" << words("ABL_NR APL_BES GTR GTB GTU GTE");
        QTest::newRow("ZEMKSVI1") << "ZEMKSVI1"
                                  << words("ABL_NR APL_BES GTE BESCHA BEGINN INHALT ENDE BEGRENZ");
        QTest::newRow("ZEMKSVI2") << "ZEMKSVI2" << QStringList();
    }
    void requiredFields() {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        // A negative number means the table is absent. The verify stops before fieldCount and
        // fieldNumber are called with it.
        const int t = m_store.tableNumber(table);
        QVERIFY2(t >= 0, "table not defined");
        QVERIFY(m_store.fieldCount(t) > 0);
        QStringList missing;
        // Each missing name is collected rather than failed on singly, so one run reports all
        // missing fields together.
        for (const QString &field : std::as_const(fields))
            if (m_store.fieldNumber(t, field) < 0) missing << field;
        QVERIFY2(missing.isEmpty(), qPrintable("missing: " + missing.join(u' ')));
        // A name defined twice would leave its second column unreachable.
        const QStringList all = m_store.fieldList(table);
        // Compares every name with every other, ignoring case. A name always matches itself, so a
        // count of exactly 1 means no other field shares it; an empty name fails as well.
        for (const QString &field : all) {
            const auto same = std::count_if(all.cbegin(), all.cend(), [&field](const QString &f) {
                return f.compare(field, Qt::CaseInsensitive) == 0;
            });
            QVERIFY2(same == 1 && !field.isEmpty(), qPrintable(field));
        }
    }

    // tableColumn and fieldNumber count differently: tableColumn gives grid columns, so SAA is 1,
    // while fieldNumber counts fields from 0, so AA_NR is 0.
    void fixedPositions() {
        // The recompute reads SAA and AA_ZY as grid columns 1 and 2; new
        // measures receive their element in the first field.
        QCOMPARE(m_store.tableColumn("ZEMKZT20", "SAA"), 1);
        QCOMPARE(m_store.tableColumn("ZEMKZT20", "AA_ZY"), 2);
        QCOMPARE(m_store.fieldNumber("ZEMKZTPO", "AA_NR"), 0);
        // Element tables name the activity VORG, or VORGANG where VORG is absent.
        for (const char *table : {"ZEMKZT10", "ZEMKZT11", "ZEMKSV12"})
            QVERIFY2(m_store.fieldNumber(table, "VORG") >= 0 ||
                         m_store.fieldNumber(table, "VORGANG") >= 0,
                     table);
    }

    // Each start/end pair must sit side by side, and the measured triple's columns must be the
    // starting columns of those pairs, M_EZ, EZEHT and EZ.
    void timeGroupsConsecutive() {
        const MeasuredColumns &c = m_store.measuredColumns();
        QCOMPARE(c.M_FZ, c.M_EZ + 1);
        QCOMPARE(c.FZEHT, c.EZEHT + 1);
        QCOMPARE(c.FZ, c.EZ + 1);
        const TimeColumns m = m_store.timeColumns(DefinitionStore::MeasuredTriple);
        QCOMPARE(m.msColumn, c.M_EZ);
        QCOMPARE(m.displayColumn, c.EZEHT);
        QCOMPARE(m.standardColumn, c.EZ);

        const TimeColumns i = m_store.timeColumns(DefinitionStore::IntervalTriple);
        QVERIFY(i.msColumn > 0 && i.displayColumn > 0 && i.standardColumn > 0);
        // In ZEMKZT60 each group runs begin, end, duration: the millisecond and standard groups
        // are checked here by their offsets +1 and +2.
        QCOMPARE(m_store.tableColumn("ZEMKZT60", "M_ENDE"), i.msColumn + 1);
        QCOMPARE(m_store.tableColumn("ZEMKZT60", "M_DAUER"), i.msColumn + 2);
        QCOMPARE(m_store.tableColumn("ZEMKZT60", "ENDE"), i.standardColumn + 1);
        QCOMPARE(m_store.tableColumn("ZEMKZT60", "DAUER"), i.standardColumn + 2);
        // The display-unit group: BEGINNEHT and its two followers.
        const int t = m_store.tableNumber("ZEMKZT60");
        // The loop reads field indices displayColumn-1 up to displayColumn+1; for example,
        // displayColumn 7 reads indices 6, 7 and 8, which needs at least 9 = 7+2 fields.
        QVERIFY(i.displayColumn + 2 <= m_store.fieldCount(t));
        for (int k = 0; k < 3; ++k) {
            // Grid column minus one gives the field index, matching SAA being grid column 1 but
            // field 0 of ZEMKZT20.
            const QString name = m_store.fieldList("ZEMKZT60").at(i.displayColumn - 1 + k);
            QVERIFY2(name.endsWith("EHT"), qPrintable(name));
        }
    }

    // Every cached column of the measured table must be above zero, so no code reading the cache
    // gets an unset position.
    void measuredColumnCache() {
        const MeasuredColumns &c = m_store.measuredColumns();
        for (int column : {c.SAA, c.AA_ZY, c.LG, c.EZEHT, c.FZEHT, c.BM, c.SFZ, c.SK, c.AA_NR, c.EZ,
                           c.FZ, c.ZEIT, c.M_EZ, c.M_FZ})
            QVERIFY(column > 0);
    }

    // One video frame must show in every unit the user can choose: the
    // position display of neighbouring frames differs, at the frame rates of
    // cameras and phones.
    void unitsShowAFrame_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<float>("fps");
        // One row per unit and frame rate, named by unit and rate, so a failure shows which
        // combination broke.
        for (int unit = 0; unit < TimeUnits::kUnitCount; ++unit)
            for (const float fps : {25.0f, 29.97f, 60.0f})
                QTest::addRow("%s %g fps", qPrintable(TimeUnits::unitName(unit)), double(fps))
                    << unit << fps;
    }
    void unitsShowAFrame() {
        QFETCH(int, unit);
        QFETCH(float, fps);
        QStringList decimals;
        // The decimals section must have at least one line per unit, because setDecimalLines is
        // fed only these lines.
        GetSection(QString::fromLatin1(TimeUnits::kDecimalsSection), false, m_lines, decimals);
        QVERIFY(decimals.size() >= TimeUnits::kUnitCount);
        TimeUnits units;
        units.setDecimalLines(decimals);
        units.setFramesPerSecond(fps);
        units.SetEHT(unit);
        // Two hours of video, frame by frame.
        QString previous = units.PositionText(unit, 0);
        // int(fps) truncates: 25 fps gives 180000 frames, 60 gives 432000, and 29.97 gives 29*7200
        // = 208800, a little under two hours.
        for (int frame = 1; frame < int(fps) * 7200; ++frame) {
            // Positions are whole milliseconds, rounded to nearest: frame 1 at 29.97 fps is
            // 1000/29.97 ≈ 33.37, so 33 ms.
            const QString text =
                units.PositionText(unit, qint64(std::llround(frame * 1000.0 / fps)));
            // Only neighbours are compared, so the check is that every step of one frame changes
            // the text, not that all texts are distinct.
            QVERIFY2(text != previous, qPrintable(QString("frame %1: %2").arg(frame).arg(text)));
            previous = text;
        }
    }

    // The fields that keep times of single points and their sums hold a
    // frame of a 60-fps video (16.7 ms) with their decimals: the statistics
    // see every frame.
    void timeFieldsHoldAFrame_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<double>("frame"); // 1000/60 ms in the fields' unit
        // The frame in each unit: 16.67 ms / 600 ≈ 0.0278 HM, and 16.67 ms / 60000 ≈ 0.000278
        // minutes.
        const double hm = 1000.0 / 60 / 600, minutes = 1000.0 / 60 / 60000;
        QTest::newRow("points, HM") << "ZEMKZT20" << words("EZ FZ SFZ") << hm;
        QTest::newRow("intervals, HM") << "ZEMKZT60" << words("BEGINN ENDE DAUER") << hm;
        // Each element table yields two rows, one for the HM fields and one for the minute fields.
        for (const char *table : {"ZEMKZT10", "ZEMKZT11"}) {
            QTest::addRow("%s, HM", table) << table << words("MIN_W MAX_W") << hm;
            QTest::addRow("%s, minutes", table)
                << table << words("A_TI A_TI0 A_TIB A_TGB A_TIM A_TIEPS A_TG A_STAND") << minutes;
        }
        QTest::newRow("header, minutes")
            << "ZEMKZT00"
            << words("TI_SUM TR_SUM VSK_SUM VSV_SUM VP_SUM E_SUM F_SUM N_SUM Z1_SUM Z2_SUM "
                     "P_SUM TI_SUM0 SO_SUM AZ_SUM GTIB GTIU GTI GTG GTE GTR G_MX G_STAND")
            << minutes;
        QTest::newRow("value-add split, minutes") << "ZEMKZTWS" << words("WS_MIN") << minutes;
        QTest::newRow("duration, minutes") << "ZEMKZT50" << words("ZAG") << minutes;
    }
    void timeFieldsHoldAFrame() {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(double, frame);
        const int t = m_store.tableNumber(table);
        // Default-constructed and never loaded, so decimals is read with whatever the parameters
        // give when empty.
        ProgramParameters par;
        for (const QString &field : std::as_const(fields)) {
            const int f = m_store.fieldNumber(t, field);
            QVERIFY2(f >= 0, qPrintable(field));
            // The field's decimal count decides how finely it can hold a value; a missing field
            // already failed the verify above.
            const int decimals = m_store.decimals(t, f, par);
            // Formats the frame with the field's decimals and parses it back. For example, 0.0278
            // HM with one decimal becomes 0.0 and fails, while two give a non-zero value; the
            // minute fields need at least four.
            QVERIFY2(StrToFloatAny(FloatToStrDez(decimals, frame)) > 0,
                     qPrintable(QString("%1 with %2 decimals").arg(field).arg(decimals)));
        }
    }

    void messageTexts() {
        Messages messages;
        messages.load(m_lines);
        const QStringList keys =
            words("ASCP11 PGMO02 PGMP11 PGMV02 PGMV03 PGMV04 PGMV05 PGMV06 PGMV07 PGMV08 PGMV09 "
                  "PGMV10 PGMV11 PGMV12 PGMV13 PGMV14 PGMV16 PGMV18 PGMV20 PGMV21 PGMV22 PGMV23 "
                  "PGMV24 PGMV34 PGMV35 PGMV36 PGMV37 PGMV38 PGMV39 PGMV40 PGMV41 PGMV42 ZTDP02 "
                  "ZTDP04 ABL_NR");
        QStringList missing;
        // Texts that are only blanks count as missing, the same as keys with no entry.
        for (const QString &key : keys)
            if (TrimBlanks(messages.GetMsg(key)).isEmpty()) missing << key;
        QVERIFY2(missing.isEmpty(), qPrintable("no text: " + missing.join(u' ')));
    }
};

// Creates a core application without a GUI and runs the private slots, initTestCase first.
QTEST_GUILESS_MAIN(TestShippedDefinition)
#include "test_shipped_definition.moc"
