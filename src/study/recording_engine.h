// The recording engine of the data window: turns the player's position (or
// the study clock's) into measuring points in the measured-value grid
// StringGrid1, decides which work element and which cycle or worker a point
// closes, writes interruptions and disturbances as intervals into
// StringGrid3, moves and deletes recorded points, keeps the markers that
// steer the next point (direction, split, point marker, pending position)
// and lets the work-element selection follow the measured rows. The
// workbench records its points (each an undoable edit) and forwards the
// windows' buttons, menu items and check boxes here.
#pragma once

#include "common/ui_helpers.h"
#include "study/point_recorder.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

class DefinitionStore;
class StringGrid;
class StudyClock;
class StudySession;
class WorkElements;

class RecordingEngine : public QObject, public PointRecorder {
    Q_OBJECT
public:
    // The measuring point being recorded.
    struct Point {
        int element = 0; // the work element it closes
        int cycle = 0;   // cycle (cyclic study) or worker (non-cyclic study)
        qint64 ez = 0;   // single time, ms
        qint64 fz = 0;   // progressive time (study time), ms
        QString clock;   // time of day "hh:mm:ss"
    };

    // Program parameters of the option check boxes ("1" ticked, "0" not).
    static const char *const kZaStop;            // "cbZAST": "ZA+Stop"
    static const char *const kPlzStop;           // "cbPLZST": "PLZ+Stop"
    static const char *const kEnterStop;         // "cbEnterST": "Enter+Stop"
    static const char *const kAaLimit;           // "cbAA": "AA-Grenze"
    static const char *const kDeleteMenuCaption; // "Messwert löschen"
    // Why "Messung" records nothing at the study's start or before it.
    static const char *const kNoPointAtOrigin;
    static const char *const kNoPointBeforeOrigin;

    // xClock (may be null) is the study clock whose time replaces the
    // player's position while it runs; xGuardClock times the repeated
    // clicks on the marker cell.
    RecordingEngine(StudySession &xSession, WorkElements &xElements, StudyClock *xClock = nullptr,
                    RepeatGuard::Clock xGuardClock = RepeatGuard::steadyMilliseconds,
                    QObject *parent = nullptr);

    // After a study was loaded or started: the engine's own state is reset
    // (the session's markers are reset by its recompute, which redraws
    // them) and shown.
    void resetForStudy();

    // --- Recording ----------------------------------------------------------

    // Records a measuring point (not as an edit: the workbench makes it one).
    // A point beyond the last element opens that element with the request's
    // time type or activity.
    bool recordPoint(const PointRequest &xPoint) override;
    // Button "Messung": a point where the player (or the clock) stands.
    void agbStoppClick() { recordPoint({}); }
    // Computes the new point; false when it is refused.
    bool Stopp(qint64 xPosition = PointRequest::kNow);
    // Writes the new point into StringGrid1 (xCycle > 0: as that cycle).
    void trelms(int xCycle = 0);
    // Advances the target element (direction "v", no element chosen by the
    // user since the last point).
    void Ablaufi();
    void elementChosen(int xElement, int xHow) override;
    // A time type chosen on the recording page of a cyclic study: a code
    // that does not begin with "T" records an interruption of that type
    // where the player (or the clock) stands (PointRequest::interruption).
    void recordInterruption(const QString &xItem) override;
    bool clockRuns() const override;
    // The current media position: the study clock's while it runs, else the
    // player's.
    qint64 currentPosition() const;

    // --- Markers --------------------------------------------------------------

    // Shows the markers in the title of column 0 of StringGrid1.
    void SetKr();
    // Direction, split and point marker, in this order.
    QString markerTitle() const;
    // Whether "Splitten" is shown pressed.
    bool splitDown() const;
    // Button "Splitten" ("Gleichzeitig" in a non-cyclic study).
    void agbSplittClick();
    // A click on a fixed cell of StringGrid1: the title of column 0 toggles
    // the direction marker in a cyclic study.
    void StringGrid1FixedCellClick(int xCol, int xRow);

    // --- Deleting ---------------------------------------------------------------

    // Button "Löschen": deletes the last point.
    void agbDelClick();
    // Button "Lösch Pos": deletes the last point and records the next one at
    // its time, or clears a pending position.
    void agbPosClick();
    // The caption of "Lösch Pos" (also announced by posCaptionChanged).
    QString agbPosTitel();

    // --- Times of recorded points and intervals ------------------------------

    // Moves the selected point of StringGrid1 to progressive time xFZ;
    // false (with a message) when xFZ is not between its neighbours.
    bool FZChange(qint64 xFZ);
    // Writes an interval ending at xFZ of length xEZ into StringGrid3; false
    // when it overlaps the interval before it (message "PGMV10").
    bool WriteUB(int xAA, int xZY, qint64 xEZ, qint64 xFZ, const QString &xZart);
    // The same with the time of day given.
    bool writeInterval(int xAA, int xZY, qint64 xEZ, qint64 xFZ, const QString &xZart,
                       const QString &xClock);
    // The row of a grid at which time xFZ belongs by field xFelder ("M_BEGINN",
    // a second name after "," ignored); ok: -1 none, 0 or 1 (empty rows
    // follow) after the last row, 3 insert.
    int GridSearchPos(const StringGrid &gGrid, const QString &xFelder, qint64 xFZ, int &ok) const;
    // Writes a measured row.
    void MWWrite(int xRow, int xAA, int xZY, qint64 xEZ, qint64 xFZ);
    // Progressive time of a row: 0 before row 1, the last point's time after
    // the last row or where the row has none, else its magnitude.
    qint64 GetM_FZ(int xRow);

    // --- Menu of the measured-value grid (player paused, first page) -----------

    // "Messwert einfügen"; false when nothing was done.
    bool Messwerteinfgen1Click();
    // "Messwert löschen" (asks first); false when nothing was done.
    bool Messwertlschen1Click();

    // --- Options -----------------------------------------------------------------

    void cbZASTClick(bool xOn);
    void cbPLZSTClick(bool xOn);
    void cbEnterSTClick(bool xOn);
    void cbAAClick(bool xOn);
    void cbVideoStClick(bool xOn);

    // --- The work-element selection follows the measured rows ------------------

    // The element of the current row of the current measured grid becomes
    // the current work-element row.
    void SyncAA();
    void setFollowing(bool xOn) { m_following = xOn; }
    bool following() const { return m_following; }

    // --- Time base: the player and the measured rows in step ------------------

    // Playback reached media position xTime: the current measured row moves
    // one row towards it. With a play to the next measuring point pending
    // (xPlayToNext) the player pauses once the row's time has passed.
    void SetTimeVar(qint64 xTime, bool xPlayToNext = false);
    // The player to study time xPos and the row that holds it selected.
    void SetFramePos(double xPos);
    // The player to study time xPos (the main window's row progressive time
    // follows through rowPositioned).
    void SetFramePosRow(double xPos);
    // Selects the first row of the current measured grid whose time is at
    // least study time xPos (the last row when none is).
    void SetRowStart(qint64 xPos);
    // The previous (ok -1) or next (ok 1) measuring point: selects and
    // follows that point's row and returns the media position the player
    // goes to (xMediaLength: the video's length, 0 when unknown; xLengthValue:
    // what the main window keeps of the media length for an empty table).
    // The playback control seeks there itself.
    qint64 measuringPointTarget(int ok, double xLengthValue, qint64 xMediaLength);
    // The player to the start of the current row's time (interval: its
    // begin; measured row: the time of the row above).
    void SetPosMGrid();
    // The time of the current row of the current measured grid as the cell
    // holds it (a marked point negative); 0 while the grid holds no row.
    double GetRowFZHM();
    // The study time playback last followed or the tables last positioned to.
    double followedTime() const { return m_followed; }
    void setFollowedTime(double xTime) { m_followed = xTime; }
    // The start of playback forgets the element the user chose.
    void clearExplicitSelection() { m_explicit = 0; }

    // --- State ---------------------------------------------------------------------

    const Point &newPoint() const { return m_point; }
    // 0 none, 1 an element clicked, 2 an element chosen by number since the
    // last point.
    int explicitSelection() const { return m_explicit; }
    // The highest cycle in use (the session's, raised by every point).
    int maxCycle() const;

signals:
    void markersChanged(const QString &title, bool splitDown);
    void posCaptionChanged(const QString &caption);
    // "Enter+Stop" was ticked: the work-element grid takes the focus.
    void focusWorkElements();
    // "Videosteuerung" hides itself once clicked.
    void videoControlHidden();
    // The tables positioned the player at study time xPos.
    void rowPositioned(double xPos);

private:
    const DefinitionStore &store() const;
    void deleteLastPoint(bool xButton);
    int cycleOrOne(int xElement);
    bool lastPointFor(int xColumn, int xValue, int xBefore, int &xRow) const;
    void measuredRowChanged(StringGrid &xGrid);
    qint64 rowEndTime(const StringGrid &xGrid, int xRow) const;
    int endTimeColumn(const StringGrid &xGrid) const;
    void selectQuietly(StringGrid &xGrid, int xRow);
    void setOption(const char *xName, bool xOn);
    bool option(const char *xName) const;

    StudySession &m_session;
    WorkElements &m_elements;
    StudyClock *m_clock;
    RepeatGuard m_fixedGuard;
    Point m_point;
    int m_explicit = 0;
    bool m_following = true;
    double m_followed = 0;
};
