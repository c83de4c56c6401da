// Time units: factors, writing rules, current unit, frames, position entry
// and clock texts.
#include "common/numbers.h"
#include "common/system_format.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// A "VEHTDEZ" section as an installation carries it.
const QStringList kDecimals = {"mSec=mSec;0", "TMU=TMU;0", "HM=HM;1",   "Sek=Sek;0",
                               "IMin=IMin;3", "Min=Min;2", "Std=Std;4", "Frame=Frame;1"};

// Builds a TimeUnits in a fixed order: decimals first, the frame rate only when positive (0 keeps
// the no-video default), then the origin, and SetEHT last, so the current unit takes its decimals
// and step from what was set before.
TimeUnits makeUnits(int unit, float fps = 0, qint64 origin = 0,
                    const QStringList &decimals = kDecimals) {
    TimeUnits units;
    units.setDecimalLines(decimals);
    if (fps > 0) units.setFramesPerSecond(fps);
    units.setStudyOrigin(origin);
    units.SetEHT(unit);
    return units;
}

} // namespace

// Tests of TimeUnits; cleanup restores the locale saved in initTestCase and resets SystemFormat,
// so the German locale and changed separators never reach another test.
class TestTimeUnits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_locale = QLocale(); }
    void cleanup() {
        QLocale::setDefault(m_locale);
        SystemFormat::instance().reset();
    }

    // Unit indices run 0 to 7 from MSec to Frame; 8 and -1 lie outside and give an empty name.
    void unitNames() {
        QCOMPARE(TimeUnits::unitName(TimeUnits::MSec), QStringLiteral("mSec"));
        QCOMPARE(TimeUnits::unitName(TimeUnits::Frame), QStringLiteral("Frame"));
        QCOMPARE(TimeUnits::unitName(8), QString());
        QCOMPARE(TimeUnits::unitName(-1), QString());
        QCOMPARE(TimeUnits::unitIndex(QStringLiteral("IMin")), int(TimeUnits::IMin));
    }

    // Unit indices are 0 mSec, 1 TMU, 2 HM, 3 Sek, 4 IMin, 5 Min, 6 Std, 7 Frame. One TMU is 36 ms
    // and one HM 600 ms, so 36000 ms is 1000 TMU and 1.5 HM is 900 ms; one IMin is a hundredth of
    // an hour.
    void convert_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("fps");
        QTest::addColumn<double>("expected");
        // The exact ratios of the unit lengths: an hour is 6000 HM and
        // 100 000 TMU by definition.
        QTest::newRow("ms->TMU") << 0 << 1 << 36000.0 << 0.f << 1000.0;
        QTest::newRow("hour in ms->TMU") << 0 << 1 << 3600000.0 << 0.f << 100000.0;
        QTest::newRow("hour in ms->HM") << 0 << 2 << 3600000.0 << 0.f << 6000.0;
        QTest::newRow("Sek->TMU") << 3 << 1 << 1.0 << 0.f << 1000.0 / 36;
        QTest::newRow("Min->TMU") << 5 << 1 << 2.0 << 0.f << 10000.0 / 3;
        QTest::newRow("TMU->HM") << 1 << 2 << 100.0 << 0.f << 6.0;
        QTest::newRow("HM->ms") << 2 << 0 << 1.5 << 0.f << 900.0;
        QTest::newRow("Std->IMin") << 6 << 4 << 1.0 << 0.f << 100.0;
        // At 25 fps a frame lasts 40 ms, so 1000 ms are 25 frames and 3 frames are 120 ms.
        QTest::newRow("ms->Frame at 25") << 0 << 7 << 1000.0 << 25.f << 25.0;
        QTest::newRow("Frame->ms at 25") << 7 << 0 << 3.0 << 25.f << 120.0;
        QTest::newRow("Frame->TMU at 25") << 7 << 1 << 1.0 << 25.f << 40.0 / 36;
        QTest::newRow("IMin->Frame at 30") << 4 << 7 << 1.0 << 30.f << 1080.0;
        // With no frame rate set, 15 fps is used: 200 ms × 15 / 1000 = 3 frames.
        QTest::newRow("ms->Frame before any video") << 0 << 7 << 200.0 << 0.f << 3.0;
        QTest::newRow("zero") << 0 << 1 << 0.0 << 0.f << 0.0;
        // NaN and unit indices outside 0 to 7 give 0 instead of passing on a bad value.
        QTest::newRow("NaN") << 0 << 1 << std::nan("") << 0.f << 0.0;
        QTest::newRow("unit 8") << 8 << 0 << 5.0 << 0.f << 0.0;
        QTest::newRow("unit -1") << 0 << -1 << 5.0 << 0.f << 0.0;
    }
    void convert() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, value);
        QFETCH(float, fps);
        QFETCH(double, expected);
        const TimeUnits units = makeUnits(TimeUnits::TMU, fps);
        const double got = units.Convert(from, to, value);
        if (expected == 0)
            QCOMPARE(got, 0.0);
        else
            QCOMPARE(got, expected);
    }

    // Position texts: origin, clamp and the two writing rules.
    void positionText_data() {
        // current is the unit set with SetEHT and unit the unit of the text; the number of
        // decimals comes from the current unit.
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("unit");
        QTest::addColumn<float>("fps");
        QTest::addColumn<qint64>("origin");
        QTest::addColumn<qint64>("pos");
        QTest::addColumn<QString>("text");
        QTest::newRow("36000 ms in TMU") << 1 << 1 << 0.f << 0ll << 36000ll << "1000";
        // 1000 ms are 1.67 HM, written with the 0 decimals of TMU, so "2".
        QTest::newRow("1000 ms in HM rounds up") << 1 << 2 << 0.f << 0ll << 1000ll << "2";
        QTest::newRow("1000 ms in Sek") << 1 << 3 << 0.f << 0ll << 1000ll << "1";
        // 1000 / 36000 = 0.0277..., rounded to IMin's three decimals.
        QTest::newRow("1000 ms in IMin, 3 decimals") << 4 << 4 << 0.f << 0ll << 1000ll << "0.028";
        QTest::newRow("1000 ms in Frame at 25") << 7 << 7 << 25.f << 0ll << 1000ll << "25.0";
        // Ties round to the even neighbour: 2.5 and 1.5 seconds both give "2", and 0.5 gives "0".
        QTest::newRow("tie rounds to even (down)") << 3 << 3 << 0.f << 0ll << 2500ll << "2";
        QTest::newRow("tie rounds to even (up)") << 3 << 3 << 0.f << 0ll << 1500ll << "2";
        QTest::newRow("half second to even 0") << 3 << 3 << 0.f << 0ll << 500ll << "0";
        QTest::newRow("Min keeps its decimals") << 5 << 5 << 0.f << 0ll << 90000ll << "1.50";
        // With HM current, its single decimal applies even though the text is in Min: 90000 ms is
        // 1.5 Min.
        QTest::newRow("decimals of the current unit") << 2 << 5 << 0.f << 0ll << 90000ll << "1.5";
        QTest::newRow("origin subtracted") << 3 << 3 << 0.f << 4000ll << 10000ll << "6";
        // A position before the origin is clamped to "0", written without decimals whatever the
        // unit, just like zero itself.
        QTest::newRow("before origin, TMU") << 1 << 1 << 0.f << 5000ll << 1000ll << "0";
        QTest::newRow("before origin, Min") << 5 << 5 << 0.f << 5000ll << 1000ll << "0";
        QTest::newRow("zero in IMin") << 4 << 4 << 0.f << 0ll << 0ll << "0";
        QTest::newRow("zero in Frame") << 7 << 7 << 25.f << 0ll << 0ll << "0";
        // An origin whose subtraction would overflow also gives "0".
        QTest::newRow("overflowing origin")
            << 1 << 1 << 0.f << std::numeric_limits<qint64>::min() << 1000ll << "0";
        QTest::newRow("unit index 8") << 8 << 8 << 0.f << 0ll << 36000ll << "0";
    }
    void positionText() {
        QFETCH(int, current);
        QFETCH(int, unit);
        QFETCH(float, fps);
        QFETCH(qint64, origin);
        QFETCH(qint64, pos);
        QFETCH(QString, text);
        const TimeUnits units = makeUnits(current, fps, origin);
        QCOMPARE(units.PositionText(unit, pos), text);
    }

    void durationText_data() {
        QTest::addColumn<int>("to");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        // No origin and no clamp: negative durations keep their sign.
        // The small units take the decimals of the current unit (Min: 2).
        QTest::newRow("negative HM") << 2 << -1200ll << "-2.00";
        QTest::newRow("negative Min") << 5 << -30000ll << "-0.50";
        // -2 ms are -0.0033 HM, which rounds to zero and is written without a minus sign.
        QTest::newRow("tiny negative has no sign") << 2 << -2ll << "0.00";
        // The origin of 100000 ms set below would make this position negative; a duration ignores
        // it, so 1000 ms are 1.00 Sek.
        QTest::newRow("origin ignored") << 3 << 1000ll << "1.00";
    }
    void durationText() {
        QFETCH(int, to);
        QFETCH(qint64, value);
        QFETCH(QString, text);
        const TimeUnits units = makeUnits(TimeUnits::Min, 0, 100000);
        QCOMPARE(units.DurationText(TimeUnits::MSec, to, value), text);
    }

    // Times from the exact quotient, rounded halves away from zero, under
    // the shipped decimals (HM 2, TMU 1, IMin 4, Std 6).
    void exactTexts_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("50 000 ms in HM") << 2 << 50000ll << "83.33";
        QTest::newRow("100 000 ms in HM") << 2 << 100000ll << "166.67";
        QTest::newRow("300 000 ms in HM") << 2 << 300000ll << "500.00";
        QTest::newRow("an hour in HM") << 2 << 3600000ll << "6000.00";
        QTest::newRow("an hour in TMU") << 1 << 3600000ll << "100000.0";
        QTest::newRow("an hour in IMin") << 4 << 3600000ll << "100.0000";
        QTest::newRow("an hour in Std") << 6 << 3600000ll << "1.000000";
        // 3 ms are exactly half a hundredth of an HM, so it rounds up to 0.01, and -3 ms round
        // away from zero to -0.01.
        QTest::newRow("half a hundredth up") << 2 << 3ll << "0.01";
        QTest::newRow("negative half away from zero") << 2 << -3ll << "-0.01";
        QTest::newRow("below half is 0 without sign") << 2 << -2ll << "0.00";
        // 18 ms is exactly half of a 36 ms TMU, while 1 ms is only 0.03 TMU and rounds to 0.0.
        QTest::newRow("half a tenth of a TMU up") << 1 << 18ll << "0.5";
        QTest::newRow("1.8 ms in TMU") << 1 << 1ll << "0.0";
        QTest::newRow("largest time in mSec")
            << 0 << std::numeric_limits<qint64>::max() << "9223372036854775807";
        // The smallest qint64 divided by 600 is -15372286728091293.0133..., so no precision is
        // lost even at the end of the range.
        QTest::newRow("smallest time in HM")
            << 2 << std::numeric_limits<qint64>::min() << "-15372286728091293.01";
    }
    void exactTexts() {
        QFETCH(int, unit);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        const QStringList shipped = {"mSec=mSec;0", "TMU=TMU;1", "HM=HM;2",   "Sek=Sek;2",
                                     "IMin=IMin;4", "Min=Min;4", "Std=Std;6", "Frame=Frame;1"};
        const TimeUnits units = makeUnits(unit, 0, 0, shipped);
        QCOMPARE(units.DurationText(TimeUnits::MSec, unit, ms), text);
        // PositionText is checked only for non-negative times, since with origin 0 a negative
        // position is clamped to "0".
        if (ms >= 0) QCOMPARE(units.PositionText(unit, ms), text);
    }

    // SystemFormat reports a comma under the German locale, yet position and duration texts still
    // use a point, and enterPosition reads both separators.
    void commaLocaleStillWritesPoint() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SystemFormat::instance().reset();
        QCOMPARE(SystemFormat::instance().decimalSeparator(), QLatin1Char(','));
        TimeUnits units = makeUnits(TimeUnits::Min);
        QCOMPARE(units.PositionText(TimeUnits::Min, 90000), QStringLiteral("1.50"));
        QCOMPARE(units.DurationText(TimeUnits::MSec, TimeUnits::IMin, 1000),
                 QStringLiteral("0.03"));
        units.SetEHT(TimeUnits::Sek);
        QCOMPARE(units.enterPosition(QStringLiteral("12,5"), 60000).time, 12500);
        QCOMPARE(units.enterPosition(QStringLiteral("12.5"), 60000).time, 12500);
    }

    // unitStep is the length of one current unit in ms; frameStep is one frame, rounded: with no
    // video 15 fps gives 1000/15 = 66.7, so 67, and 30 or 29.97 fps give 33. Unit index 8 has no
    // step.
    void steps_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<float>("fps");
        QTest::addColumn<qint64>("unitStep");
        QTest::addColumn<qint64>("frameStep");
        QTest::newRow("TMU") << 1 << 0.f << 36ll << 67ll;
        QTest::newRow("HM") << 2 << 0.f << 600ll << 67ll;
        QTest::newRow("Std") << 6 << 0.f << 3600000ll << 67ll;
        QTest::newRow("Frame before any video") << 7 << 0.f << 67ll << 67ll;
        QTest::newRow("Frame at 25") << 7 << 25.f << 40ll << 40ll;
        QTest::newRow("Frame at 30") << 7 << 30.f << 33ll << 33ll;
        QTest::newRow("Frame at 29.97") << 7 << 29.97f << 33ll << 33ll;
        QTest::newRow("unit index 8") << 8 << 0.f << 0ll << 67ll;
    }
    void steps() {
        QFETCH(int, unit);
        QFETCH(float, fps);
        QFETCH(qint64, unitStep);
        QFETCH(qint64, frameStep);
        const TimeUnits units = makeUnits(unit, fps);
        QCOMPARE(units.unitStep(), unitStep);
        QCOMPARE(units.frameStep(), frameStep);
    }

    void videoWithoutRateCountsAsFifteen() {
        TimeUnits units = makeUnits(TimeUnits::Frame, 25);
        // A rate of 0 does not stay 0: it falls back to 15 fps, even after a video at 25 fps.
        units.setFramesPerSecond(0);
        QCOMPARE(units.framesPerSecond(), 15.f);
        QCOMPARE(units.frameStep(), 67);
        QCOMPARE(units.unitStep(), 67);
        // Opening a video recomputes the step of the current Frame unit.
        units.setFramesPerSecond(25);
        QCOMPARE(units.unitStep(), 40);
    }

    void decimals_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("decimals");
        // The line at the unit's index names a key, and the decimals come from the first line with
        // that key.
        QTest::newRow("full section") << kDecimals << 6 << 4;
        // With only three lines, Min has no line and takes HM's decimals, 1; without an HM line it
        // gets 0.
        QTest::newRow("short section: HM stands in") << kDecimals.mid(0, 3) << 5 << 1;
        QTest::newRow("short section without HM")
            << QStringList{"mSec=mSec;2", "TMU=TMU;3"} << 5 << 0;
        QTest::newRow("first line of the key, ignoring case")
            << QStringList{"a=x;1", "b=x;2", "IMIN=x;9", "d=x;4", "e=x;5", "f=x;6", "imin=x;8"} << 6
            << 9;
        QTest::newRow("no section") << QStringList() << 4 << 0;
        QTest::newRow("unit index 8 takes HM") << kDecimals << 8 << 1;
        QTest::newRow("non-numeric decimals") << QStringList{"mSec=mSec;x"} << 0 << 0;
    }
    void decimals() {
        QFETCH(QStringList, lines);
        QFETCH(int, unit);
        QFETCH(int, decimals);
        // Start from decimals no row expects, so that a 0 is read, not left.
        TimeUnits units = makeUnits(0, 0, 0, {"x=x;5"});
        QCOMPARE(units.unitDecimals(), 5);
        units.setDecimalLines(lines);
        units.SetEHT(unit);
        // currentUnit keeps index 8 as set, even though that index has no line.
        QCOMPARE(units.currentUnit(), unit);
        QCOMPARE(units.unitDecimals(), decimals);
    }

    void lineWithoutEqualsKeepsDecimalsButMovesStep() {
        QStringList lines = kDecimals;
        // Replacing the line at the Sek index works because kDecimals lists the units in index
        // order.
        lines[TimeUnits::Sek] = QStringLiteral("Sek");
        TimeUnits units = makeUnits(TimeUnits::Min, 0, 0, lines);
        QCOMPARE(units.unitDecimals(), 2);
        units.SetEHT(TimeUnits::Sek);
        // A line without '=' gives no key, so the decimals stay those of Min, while the step still
        // moves to one second.
        QCOMPARE(units.unitDecimals(), 2);
        QCOMPARE(units.unitStep(), 1000);
    }

    void chooseUnit() {
        TimeUnits units = makeUnits(TimeUnits::HM);
        ScriptedDialogs dialogs;
        // The three chooseUnit calls take the three scripted choices in order; -1 leaves the unit
        // unchanged and is returned as it is.
        dialogs.choices = {-1, TimeUnits::HM, TimeUnits::Min};
        QCOMPARE(units.chooseUnit(dialogs), -1);
        QCOMPARE(units.currentUnit(), int(TimeUnits::HM));
        QCOMPARE(units.chooseUnit(dialogs), int(TimeUnits::HM));
        QCOMPARE(units.unitDecimals(), 1);
        QCOMPARE(units.chooseUnit(dialogs), int(TimeUnits::Min));
        QCOMPARE(units.currentUnit(), int(TimeUnits::Min));
        QCOMPARE(units.unitDecimals(), 2);
        // Choosing Min sets its decimals, 2, and its step, 60000 ms.
        QCOMPARE(units.unitStep(), 60000);
    }

    // The text is read in the current unit as time after the origin; target is time plus origin,
    // clamped to the length of 60000 ms, and lengthText is then the length after the origin in the
    // current unit.
    void enterPosition_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("origin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("lengthText");
        const qint64 length = 60000;
        QTest::newRow("comma") << 3 << 0ll << "12,5" << false << 12500ll << 12500ll << "";
        QTest::newRow("point, origin added")
            << 3 << 2000ll << " 12.5 " << false << 12500ll << 14500ll << "";
        QTest::newRow("TMU") << 1 << 0ll << "1000" << false << 36000ll << 36000ll << "";
        QTest::newRow("empty") << 3 << 2000ll << "" << true << 0ll << 0ll << "";
        // Text that cannot be read counts as 0, so the target is the origin itself.
        QTest::newRow("malformed reads 0") << 3 << 2000ll << "abc" << false << 0ll << 2000ll << "";
        QTest::newRow("beyond the end") << 3 << 0ll << "100" << false << 100000ll << length << "60";
        // 50 s plus the 20 s origin pass the 60 s end; the length after the origin is 40 s.
        QTest::newRow("beyond the end, length after origin")
            << 3 << 20000ll << "50" << false << 50000ll << length << "40";
        // A number too large for qint64 saturates at its maximum instead of wrapping.
        QTest::newRow("too large for a time value")
            << 3 << 0ll << "99999999999999999999999" << false << std::numeric_limits<qint64>::max()
            << length << "60";
        // A position before the origin is not clamped: -5000 + 2000 = -3000.
        QTest::newRow("before the origin passes on")
            << 3 << 2000ll << "-5" << false << -5000ll << -3000ll << "";
    }
    void enterPosition() {
        QFETCH(int, unit);
        QFETCH(qint64, origin);
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QFETCH(qint64, time);
        QFETCH(qint64, target);
        QFETCH(QString, lengthText);
        const TimeUnits units = makeUnits(unit, 0, origin);
        const TimeUnits::PositionEntry entry = units.enterPosition(text, 60000);
        QCOMPARE(entry.empty, empty);
        // For empty text the other fields are not checked.
        if (empty) return;
        QCOMPARE(entry.time, time);
        QCOMPARE(entry.target, target);
        QCOMPARE(entry.beyondEnd, !lengthText.isEmpty());
        QCOMPARE(entry.lengthText, lengthText);
    }

    // A frame number typed in the unit Frame goes to the whole millisecond at
    // which that frame begins (its start rounded up), where the frame is
    // found and shown again, at the usual rates and far into a video.
    void typedFrameLandsOnItsFrame_data() {
        QTest::addColumn<qint64>("num");
        QTest::addColumn<qint64>("den");
        QTest::addColumn<qint64>("frame");
        const struct {
            const char *name;
            qint64 num, den;
        } rates[] = {{"25", 25, 1}, {"29.97", 30000, 1001}, {"23.976", 24000, 1001}, {"50", 50, 1}};
        for (const auto &rate : rates)
            for (const qint64 frame :
                 {1ll, 29ll, 30ll, 104ll, 227ll, 240ll, 282ll, 8991ll, 107892ll})
                QTest::addRow("%s fps, frame %lld", rate.name, frame)
                    << rate.num << rate.den << frame;
    }
    void typedFrameLandsOnItsFrame() {
        QFETCH(qint64, num);
        QFETCH(qint64, den);
        QFETCH(qint64, frame);
        TimeUnits units;
        units.setDecimalLines(kDecimals);
        units.setFramesPerSecond(double(num) / double(den));
        units.SetEHT(TimeUnits::Frame);
        // The first whole millisecond of the frame is frame × 1000 × den / num rounded up; at
        // 29.97 fps frame 1 gives 1001000 / 30000 = 33.37, so 34.
        const qint64 start = (frame * 1000 * den + num - 1) / num;
        const TimeUnits::PositionEntry entry =
            units.enterPosition(QString::number(frame), std::numeric_limits<qint64>::max());
        QCOMPARE(entry.target, start);
        QCOMPARE(entry.time, start);
        QCOMPARE(units.frameAt(start), frame);
        // The millisecond before start still lies in the previous frame, so start is the first
        // millisecond of the frame and not merely inside it.
        QCOMPARE(units.frameAt(start - 1), frame - 1);
        QCOMPARE(units.frameStartMs(frame), start);
        // The text written for start must read back as the frame number itself.
        QCOMPARE(StrToFloatAny(units.PositionText(TimeUnits::Frame, start)), double(frame));
    }

    // A video whose frame rate varies: frames are found and counted by where
    // they begin, not on the grid of the nominal rate. Frames 0-2 at 30 fps,
    // 3-4 at 20 ms, then the grid of 50 fps goes on beyond the last.
    void varyingFrameRate_data() {
        QTest::addColumn<qint64>("origin");
        QTest::addColumn<qint64>("pos");
        QTest::addColumn<qint64>("frame");
        QTest::addColumn<QString>("shown"); // the position in the unit Frame
        QTest::newRow("first frame") << 0ll << 0ll << 0ll << "0";
        QTest::newRow("inside frame 1") << 0ll << 60ll << 1ll << "1.0";
        QTest::newRow("start of frame 2") << 0ll << 67ll << 2ll << "2.0";
        QTest::newRow("one ms before frame 3") << 0ll << 99ll << 2ll << "2.0";
        QTest::newRow("frame 4") << 0ll << 120ll << 4ll << "4.0";
        QTest::newRow("beyond the last, on the grid") << 0ll << 160ll << 6ll << "6.0";
        // An origin of 34 ms is where frame 1 begins, so frame 4 is shown as 3.0 frames after the
        // origin.
        QTest::newRow("counted from the origin's frame") << 34ll << 120ll << 4ll << "3.0";
        // An origin of 50 ms lies inside frame 1, so frame 3 at 100 ms is still shown as 2.0.
        QTest::newRow("origin inside a frame") << 50ll << 100ll << 3ll << "2.0";
    }
    void varyingFrameRate() {
        QFETCH(qint64, origin);
        QFETCH(qint64, pos);
        QFETCH(qint64, frame);
        QFETCH(QString, shown);
        TimeUnits units = makeUnits(TimeUnits::Frame, 50, origin);
        // Frame starts in ms: frame 2 begins at 67, frame 3 at 100 and frame 4 at 120; beyond the
        // list the 20 ms grid of 50 fps continues, so 160 ms falls in frame 6.
        const QList<qint64> starts = {0, 34, 67, 100, 120};
        units.setFrameStarts(starts);
        QCOMPARE(units.frameAt(pos), frame);
        QCOMPARE(units.PositionText(TimeUnits::Frame, pos), shown);
        // A frame's start lies in that frame; a typed frame number goes there.
        const qint64 start = units.frameStartMs(frame);
        QCOMPARE(units.frameAt(start), frame);
        QVERIFY(start <= pos);
        if (frame > 0) QCOMPARE(units.frameAt(start - 1), frame - 1);
        const TimeUnits::PositionEntry entry = units.enterPosition(shown, 60000);
        QCOMPARE(entry.target, start);
        // time is counted from the origin, while target is the absolute position.
        QCOMPARE(entry.time, start - origin);
        // A new rate (another video) goes back to the grid.
        units.setFramesPerSecond(25);
        QVERIFY(!units.hasFrameStarts());
        // After the new rate, frames follow the 40 ms grid of 25 fps again.
        QCOMPARE(units.frameAt(pos), pos / 40);
    }

    // The position display redraws only for a new position, a new unit or a
    // new origin (the text depends on all three).
    void displayPosition() {
        TimeUnits units = makeUnits(TimeUnits::Sek);
        QString text;
        // 3000 ms are 3 Sek; asking again with the same position and no other change returns
        // false.
        QVERIFY(units.takeDisplayPosition(3000, &text));
        QCOMPARE(text, QStringLiteral("3"));
        QVERIFY(!units.takeDisplayPosition(3000, &text));
        units.SetEHT(TimeUnits::HM);
        QVERIFY(units.takeDisplayPosition(3000, &text));
        // The same position in HM is 3000 / 600 = 5.0; with origin 1200 it is 1800 / 600 = 3.0.
        QCOMPARE(text, QStringLiteral("5.0"));
        units.setStudyOrigin(1200);
        QVERIFY(units.takeDisplayPosition(3000, &text));
        QCOMPARE(text, QStringLiteral("3.0"));
    }

    void clock_data() {
        QTest::addColumn<QDateTime>("lastWrite");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("pos");
        QTest::addColumn<QString>("text");
        const QDate day(2024, 3, 5);
        // 08:31:07 is stored as 08:31:06 (two-second steps); 61.499 s round to 61.
        QTest::newRow("start of the recording")
            << QDateTime(day, QTime(8, 31, 7)) << 61499ll << 0ll << "08:30:05";
        // The start is 08:31:06 minus 61 s, 08:30:05; 2500 ms are 2.5 s, which rounds to the even
        // 2, giving 08:30:07.
        QTest::newRow("half seconds to even")
            << QDateTime(day, QTime(8, 31, 6)) << 61499ll << 2500ll << "08:30:07";
        // Adding two hours to a start of 23:00:00 shows 25:00:00 instead of wrapping to 01:00:00.
        QTest::newRow("hours run past 24")
            << QDateTime(day, QTime(23, 0, 0)) << 0ll << 7200000ll << "25:00:00";
        // A start 60 s before 00:00:30 falls on the previous day and shows 23:59:30; 30 s later
        // the clock reads 00:00:00.
        QTest::newRow("began the day before")
            << QDateTime(day, QTime(0, 0, 30)) << 60000ll << 0ll << "23:59:30";
        QTest::newRow("midnight reached")
            << QDateTime(day, QTime(0, 0, 30)) << 60000ll << 30000ll << "00:00:00";
    }
    void clock() {
        QFETCH(QDateTime, lastWrite);
        QFETCH(qint64, length);
        QFETCH(qint64, pos);
        QFETCH(QString, text);
        TimeUnits units;
        units.setClockFromVideo(lastWrite, length);
        QCOMPARE(units.ClockText(pos), text);
    }

    void studyClockAndDate() {
        TimeUnits units;
        SystemFormat::instance().setTimeSeparator(QLatin1Char('.'));
        units.setClockStart(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 5)));
        // The clock start is kept as seconds since midnight: 8 × 3600 + 30 × 60 + 5 = 30605.
        QCOMPARE(units.clockStart(), 30605);
        QCOMPARE(units.studyDate(), QStringLiteral("05.03.24"));
        // ClockText still separates with ':', although the time separator is set to '.'.
        QCOMPARE(units.ClockText(0), QStringLiteral("08:30:05"));
        units.SetEHT(TimeUnits::Sek);
        // In Sek, E shows the difference of the two times, 5000 - 2000 = 3 s, and F the first
        // time, 5 s.
        QCOMPARE(units.stopwatchText(5000, 2000), QStringLiteral("E: 3 / F: 5"));
    }

private:
    // The default locale as it was when the test case started, restored after every test.
    QLocale m_locale;
};

// QTEST_GUILESS_MAIN builds main with a QCoreApplication; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestTimeUnits)
#include "test_time_units.moc"
