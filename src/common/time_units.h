// The eight time units and everything that turns a time value (qint64
// milliseconds) into text and back: conversion by the exact ratios of the
// unit lengths, position and duration texts, the current unit with its decimals
// and step, the frame duration of the open video, the entry of a position in
// the current unit and the clock texts. One TimeUnits object holds the state
// for the whole run; the application creates it once, tests create their own.
// Times in text always use "." as the decimal separator.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class UserDialogs;

class TimeUnits {
public:
    enum Unit { MSec = 0, TMU, HM, Sek, IMin, Min, Std, Frame };
    static constexpr int kUnitCount = 8;
    // The unit names as the unit list offers them, in index order.
    static const char *const kUnitNames; // "mSec;TMU;HM;Sek;IMin;Min;Std;Frame"
    // The key of the current unit index in the program parameters.
    static const char *const kUnitIndexKey; // "VHMEHT_Index"
    // The definition-file section with the decimals of each unit.
    static const char *const kDecimalsSection; // "VEHTDEZ"
    // The marker file in ExeDir that switches the clock panels off.
    static const char *const kNoClockFile; // "ZiziVudiz.NoUhr"
    static constexpr int kDefaultUnit = TMU;

    TimeUnits();

    // The name of unit i; the empty text outside 0..7.
    static QString unitName(int xUnit);
    // The index of a unit name (exact match), -1 when none.
    static int unitIndex(const QString &xName);

    // --- Conversion and texts ---------------------------------------------

    // value x length(from) / length(to); 0 for a value of 0 or NaN and for a unit index
    // outside 0..7.
    double Convert(int xFrom, int xTo, double xWert) const;
    // A video position as shown: the study time origin subtracted, a negative
    // result taken as 0, converted from milliseconds to the unit and written
    // by the unit's rule. "0" when the arithmetic fails.
    QString PositionText(int xUnit, qint64 xPos) const;
    // The same conversion and writing without origin and clamp, for
    // durations and fixed-unit columns.
    QString DurationText(int xFrom, int xTo, qint64 xWert) const;
    // How a converted value is written in unit u: with the decimals of the
    // current unit ("0" for exactly 0); mSec, TMU, HM and Sek, when those
    // decimals are 0, as a whole number rounded half to even.
    QString UnitValueText(int xUnit, double xWert) const;
    // A time value in unit u, written by the same rule from the exact
    // quotient xMs / length(u) (not from a rounded double): 50 000 ms are
    // 83.33 HM, 3 ms with two decimals 0.01 HM.
    QString MsText(int xUnit, qint64 xMs) const;

    // --- Current unit -----------------------------------------------------

    // The "VEHTDEZ" lines of the definition file ('key=caption;decimals', one
    // per unit in unit order). Without them every unit has 0 decimals.
    void setDecimalLines(const QStringList &xLines) { m_decimalLines = xLines; }
    const QStringList &decimalLines() const { return m_decimalLines; }

    // Makes unit i current: its decimals are read from the "VEHTDEZ" lines
    // and the unit step becomes its length in whole milliseconds. An index
    // outside 0..7 is kept as it is (a hand-edited parameter file): it takes
    // the decimals of the line keyed HM, converts to 0 and has step 0.
    void SetEHT(int i);
    int currentUnit() const { return m_unit; }
    QString currentUnitName() const { return unitName(m_unit); }
    int unitDecimals() const { return m_decimals; }
    // The length of one current unit in whole milliseconds.
    qint64 unitStep() const { return m_unitStep; }

    // The user's choice of a unit from the unit list (current one ticked).
    // Dismissing the list or choosing the current unit changes nothing;
    // otherwise the chosen unit becomes current. Returns the chosen index or
    // -1 when the list was dismissed; the caller compares it with the unit it
    // had to know whether to refresh the time columns.
    int chooseUnit(UserDialogs &xDialogs);

    // --- Video frames and study origin ------------------------------------

    // Frames per second of the opened video (from the study or the player);
    // 15 when 0 or not a number. Recomputes the frame duration, the frame
    // step and the unit step (the Frame unit depends on the frame duration).
    void setFramesPerSecond(double xFps);
    double framesPerSecond() const { return m_fps; }
    // Where the frames of a video whose frame rate varies begin (media
    // milliseconds as the player reports them, in order); empty for a
    // video whose frames lie on the grid of its rate. A new rate clears it.
    void setFrameStarts(const QList<qint64> &xStartsMs);
    bool hasFrameStarts() const { return !m_frameStarts.isEmpty(); }
    // The frame that contains media position xMs, and the whole millisecond
    // the player reports for frame xFrame (its start, rounded up): from the
    // frame starts when there are any, else on the grid of the frame rate
    // (also beyond the last known frame).
    qint64 frameAt(qint64 xMs) const;
    qint64 frameStartMs(qint64 xFrame) const;
    // 1000 / frames per second, in milliseconds.
    long double frameDuration() const { return m_frameMs; }
    // round(1000 / frames per second): the step of one picture.
    qint64 frameStep() const { return m_frameStep; }

    // The video position at which the study's time axis begins.
    void setStudyOrigin(qint64 xOrigin);
    qint64 studyOrigin() const { return m_origin; }

    // --- Entering a position ----------------------------------------------

    struct PositionEntry {
        bool empty = true;      // the field was empty: no seek
        qint64 time = 0;        // the entered time in ms without the study origin
        qint64 target = 0;      // where the video goes (origin added, at most the length)
        bool beyondEnd = false; // the target was past the length and was cut
        QString lengthText;     // the length as shown, for the field, when beyondEnd
    };
    // A position typed in the current unit ("," or "." as separator; text that
    // is no number reads as 0), bounded by the media length. Entries too large
    // for a time value count as beyond the end.
    PositionEntry enterPosition(const QString &xText, qint64 xMediaLength) const;

    // The position display: false when xPos is the position shown last;
    // otherwise xPos is recorded as shown and *xText receives its text.
    // A new unit, frame rate or study origin changes the text of the same
    // position, so each of them makes the next call redraw.
    bool takeDisplayPosition(qint64 xPos, QString *xText);
    // Forget the position shown last.
    void resetDisplayPosition() { m_shownPos.reset(); }

    // --- Clock ------------------------------------------------------------

    // Set when "ZiziVudiz.NoUhr" exists in ExeDir and from the first opened
    // video on; never cleared.
    bool noClock() const { return m_noClock; }
    void setNoClock() { m_noClock = true; }
    static bool noClockMarkerExists(const QString &xExeDir);

    // The wall-clock start of the recording, from the video file's last-write
    // time (which marks its end, in the 2-second steps of the file system's
    // date format) and the media length.
    // xChosen: the user set the file's time to say when the recording
    // began (see clockChosen).
    void setClockFromVideo(const QDateTime &xLastWrite, qint64 xMediaLength, bool xChosen = false);
    // The study clock starts now: nothing is subtracted.
    void setClockStart(const QDateTime &xNow);
    // Whether the clock was set for the study itself (the study clock
    // started, or the video's time set by the user) since the study was
    // opened, rather than guessed from the file time of a video that was
    // opened with it (copied files carry the time of the copy).
    bool clockChosen() const { return m_clockChosen; }
    void forgetClockChoice() { m_clockChosen = false; }
    // Seconds since midnight at which the recording began (may be negative
    // when it began the day before).
    int clockStart() const { return m_clockStart; }
    // The clock as a whole (start, date, whether chosen), which a save
    // writes as the study's date and begin: kept and put back by undo.
    struct ClockState {
        int start = 0;
        QString date;
        bool chosen = false;
        bool operator==(const ClockState &) const = default;
    };
    ClockState clockState() const { return {m_clockStart, m_studyDate, m_clockChosen}; }
    void setClockState(const ClockState &xState) {
        m_clockStart = xState.start;
        m_studyDate = xState.date;
        m_clockChosen = xState.chosen;
    }
    // "dd.mm.yy": a date, whatever separator times use.
    QString studyDate() const { return m_studyDate; }
    // The time of day of position p: clock start + round(p / 1000) seconds as
    // "hh:mm:ss"; hours run on past 24. A time before midnight of the
    // recording day is shown as the time of the day before.
    QString ClockText(qint64 xPos) const;
    // The stopwatch line of the study clock: "E: " + single time since the
    // last measuring point + " / F: " + progressive time.
    QString stopwatchText(qint64 xPos, qint64 xLastPoint) const;

private:
    void updateUnitStep();

    QStringList m_decimalLines;
    int m_unit = kDefaultUnit;
    int m_decimals = 0;
    qint64 m_unitStep = 36;
    double m_fps = 15;
    QList<qint64> m_frameStarts;
    long double m_frameMs = 1000.0L / 15;
    qint64 m_frameStep = 67;
    qint64 m_origin = 0;
    std::optional<qint64> m_shownPos;
    bool m_noClock = false;
    int m_clockStart = 0;
    QString m_studyDate;
    bool m_clockChosen = false;
};
