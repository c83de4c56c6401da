// Playback of the study's video without any widget: start, pause, resume,
// stop, play to the next measuring point, frame and unit steps, the end of
// the medium, typed positions, and opening a video with its attempts and the
// clock start from the file's time. It holds the current media position and
// length that the recording measures with, and drives the Player.
//
// The workbench owns it. It is the study's MainWindowLink: the recording
// engine and the session move, pause and ask the player through it, and it
// moves the recording's rows (the engine) as the video moves, without a
// window in between. What it shows goes through PlaybackWindows, which the
// main window implements once it has attached itself; without a player and
// without windows (the command-line program) nothing plays and positions
// are only remembered.
#pragma once

#include "study/main_window_link.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Player;
class RecordingEngine;
class StudyClock;
class StudySession;
class TimeUnits;
class UserDialogs;

// What only a window can do for playback: its buttons, displays and video
// area, its clock timer, the recent-file menu and the caption.
class PlaybackWindows {
public:
    virtual ~PlaybackWindows() = default;

    // The Start/Pause buttons (and the data window's start caption).
    virtual void showPlaying(bool xPlaying) = 0;
    // The time display, clock panels and timeline cursor at position().
    virtual void showPosition() = 0;
    // The track bar at a fraction 0..1 of the length.
    virtual void showTrackFraction(double xFraction) = 0;
    // The track bar at position().
    virtual void showTrackPosition() = 0;
    // The length display from length().
    virtual void showLength() = 0;
    // The length display as the study gives it (media length minus origin).
    virtual void setLengthText(const QString &xText) = 0;
    // The playback controls (true) or the clock panel in their place.
    virtual void showControls(bool xVisible) = 0;
    // The video back in place of a picture.
    virtual void showVideo() = 0;
    // A video file is being opened: the video area, caption and status.
    virtual void videoOpening(const QString &xFile) = 0;
    // The video's picture size is known (videoWidth/videoHeight).
    virtual void videoSizeKnown() = 0;
    // A short note naming the opened file.
    virtual void showOpenedNote(const QString &xFile) = 0;
    // Returns once the video area shows a picture of the video just opened,
    // or after a while.
    virtual void awaitFirstPicture() {}
    // No video any more: the area, the displays and the caption emptied.
    virtual void videoClosed() = 0;
    // The study clock's timer (the stopwatch display while no video is used).
    virtual void startClockTimer() = 0;
    virtual void stopClockTimer() = 0;
    virtual void AddFRecentFile(const QString &xFile) = 0;
    // The data window's caption (the study document's path).
    virtual void setCaption(const QString &xCaption) = 0;

    // The tables are shown: playback moves their rows.
    virtual bool hasDataWindow() const = 0;
    // Selects the first element row without the reactions of a user's
    // selection.
    virtual void selectFirstElementQuietly() = 0;
    virtual void hideVideoControl() = 0;
};

class PlaybackControl : public QObject, public MainWindowLink {
    Q_OBJECT
public:
    // How long the player may take to hold a medium, and to show its first
    // picture and length.
    static constexpr int kMediumTimeoutMs = 10000;
    static constexpr int kPictureTimeoutMs = 2000;

    // Without a study, a player and windows: setStudy, attachPlayer and
    // attachWindows give them.
    PlaybackControl(TimeUnits &xUnits, UserDialogs &xDialogs, QObject *parent = nullptr);
    PlaybackControl(Player &xPlayer, TimeUnits &xUnits, StudySession &xSession,
                    UserDialogs &xDialogs, PlaybackWindows &xWindows, QObject *parent = nullptr);
    ~PlaybackControl() override;

    // The study whose rows playback moves (xEngine may be null: no rows
    // move) and whose clock a video replaces.
    void setStudy(StudySession *xSession, RecordingEngine *xEngine, StudyClock *xClock);
    // The player (null: none) and the windows that show playback (null:
    // nothing shown). A player is attached before a video is opened.
    void attachPlayer(Player *xPlayer);
    void attachWindows(PlaybackWindows *xWindows);
    Player *player() const { return m_player; }

    // --- MainWindowLink: what the study asks of its player and windows --------
    void SetFramePosM(qint64 xPos) override;
    void btnPause() override;
    void btnStop() override;
    bool IsPause() const override;
    bool IsPlaying() const override;
    qint64 mediaPosition() const override { return m_pos; }
    qint64 mediaLength() const override { return m_len; }
    bool OpenFile(const QString &xFile) override;
    void awaitFirstPicture() override;
    void SetTrackPos() override;
    void SetpnUhr() override;
    void setLengthText(const QString &xText) override;
    void startClockTimer() override;
    void stopClockTimer() override;
    void AddFRecentFile(const QString &xFile) override;
    void setCaption(const QString &xCaption) override;

    // --- State ---------------------------------------------------------------
    qint64 position() const { return m_pos; }
    void setPosition(qint64 xMs) { m_pos = xMs; }
    qint64 length() const { return m_len; }
    // The video's own length, for showing it: the media length keeps a
    // margin of 500 ms beyond the last frame, which is no part of the video.
    qint64 videoLength() const;
    QString videoPath() const { return m_videoPath; }
    int videoWidth() const { return m_videoWidth; }
    int videoHeight() const { return m_videoHeight; }
    // -1 while no play to the next measuring point is pending.
    double playToNextTarget() const { return m_playNext; }
    double rowProgressive() const { return m_rowFZ; }
    void setRowProgressive(double xMs) { m_rowFZ = xMs; }
    // The media length in HM, kept at each start for the data window.
    double mediaLengthHM() const { return m_lenHM; }
    // While set, the player's position reports move nothing (a study is
    // being read, its video opened).
    void setEventsSuppressed(bool xOn) { m_suppress = xOn; }
    bool eventsSuppressed() const { return m_suppress; }

    // --- Sound ---------------------------------------------------------------
    bool soundOn() const { return m_sound; }
    int volume() const { return m_volume; }
    // The stored settings; applied to the player with the next video.
    void setSound(bool xOn, int xVolume);
    void toggleSound();
    void setVolume(int xLevel);

    // --- Commands -----------------------------------------------------------
    // Play, pause or resume; ok 1 from the Start command, 0 from the data
    // window's start button and from play-to-next.
    void btnStart(int ok);
    void btnResume();
    // Start (1) at the current position; the data window's row start follows.
    void play();
    // Play up to the next measuring point.
    void playNext();
    // Makes sure the player holds the medium (reloaded and paused when not).
    void CheckEnde();
    // To the start of the element of measured row xRow of the grid shown
    // (a double click on the row, a click on the timeline): the row stays
    // selected with its element, which a point recorded now would move.
    void positionAtPoint(int xRow);
    // Track-bar seek: only the position follows.
    void SetVlcPos(qint64 xPos);
    // A frame forward (1) or back (-1); by the player's own frames while
    // paused, by the rounded frame length otherwise.
    void frameStep(int xDirection);
    // One unit of the current time unit forward (1) or back (-1).
    void unitStep(int xDirection);
    // To the previous (-1) or next (1) measuring point, or without a data
    // window to the start or the end.
    void measuringPointStep(int xDirection);
    // A position typed in the current unit; returns the text of the length
    // when the entry lay beyond it (shown instead), else an empty text.
    QString enterPosition(const QString &xText);
    // The track bar's handle or the timeline's ruler was moved to a time
    // of the video (the frame that contains it is shown).
    void trackMoved(qint64 xMs);
    // A drag through the video (track bar or ruler) begins or ends.
    void setScrubbing(bool xOn);
    // A position the user is about to go to: the player may start decoding
    // there. As a time, or as typed in the current unit (as enterPosition
    // would take it).
    void prefetch(qint64 xMs);
    void prefetchEntry(const QString &xText);
    // The track bar reads the player's position while the length is unknown.
    void refreshFromPlayer();

    // --- Opening -------------------------------------------------------------
    // OpenFile opens a video (with a second attempt when its length is not
    // known after the first); false for a picture, a missing file or a
    // medium the player cannot show, each of which leaves no video open.
    // One attempt to load a video.
    bool OpenFileS(const QString &xFile);
    // Closes the video: the study then records with its clock.
    void closeVideo();
    // The length the study stores for this video file, or 0.
    qint64 FGetVideoLen(const QString &xFile) const;
    // Whether a file is a picture rather than a video (by its extension).
    static bool isPictureFile(const QString &xFile);
    // While the frame starts of the open video are being read (the time
    // units count frames by them once known, for a varying frame rate).
    bool frameIndexPending() const { return m_indexPending; }

signals:
    // The frame starts of the open video have been read.
    void frameIndexDone();

private:
    struct IndexJob;
    void startFrameIndex(const QString &xFile, double xFps);
    void stopFrameIndex();
    void applyFrameStarts(int xGeneration, const QList<qint64> &xStarts);

    // The tables are shown and there is a recording to move.
    bool movesRows() const;
    // The displays at the current position, and the row the recording
    // follows.
    void showPosition();
    int playerState() const;

    void onTimeChanged(qint64 xTime);
    void onPositionChanged();
    void onEndReached();
    void step(qint64 xDelta);
    bool waitForMedium(int xTimeoutMs);
    void videoFailed(const QString &xFile);

    Player *m_player = nullptr;
    TimeUnits &m_units;
    StudySession *m_session = nullptr;
    RecordingEngine *m_engine = nullptr;
    UserDialogs &m_dialogs;
    PlaybackWindows *m_windows = nullptr;
    StudyClock *m_studyClock = nullptr;

    QString m_videoPath;
    qint64 m_pos = 0;
    qint64 m_len = 0;
    double m_playNext = -1;
    double m_rowFZ = 0;
    double m_lenHM = 0;
    bool m_suppress = false;
    bool m_sound = false;
    int m_volume = 20;
    int m_videoWidth = -1;
    int m_videoHeight = -1;
    std::unique_ptr<IndexJob> m_index;
    int m_indexGeneration = 0;
    bool m_indexPending = false;
};
