// What the study asks of its player and of the windows that show it: move,
// pause and stop the player, its state, position and length, opening the
// study's video, the time and length displays, the study clock's timer, the
// recent-file list and the data window's caption. In the program the
// workbench's playback control is it (the player part itself, the rest
// passed on to the windows); NoVideoMainWindow is the stand-in of tests and
// benchmarks that set the player's state by hand.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // --- Player ------------------------------------------------------------
    // Moves the player to a media position (milliseconds) and makes it the
    // current media position.
    virtual void SetFramePosM(qint64 xPos) = 0;
    virtual void btnPause() = 0;
    virtual void btnStop() = 0;
    virtual bool IsPause() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual qint64 mediaPosition() const = 0;
    virtual qint64 mediaLength() const = 0;
    // Opens a video in the player; false when it could not be opened.
    virtual bool OpenFile(const QString &xFile) = 0;
    // Returns once the picture of the video just opened is on screen (or
    // after a while): a study shows its video's picture before its tables,
    // long in a large study, are read. Without a screen nothing waits.
    virtual void awaitFirstPicture() {}

    // --- Displays ----------------------------------------------------------
    // Refreshes the track bar from the current media position.
    virtual void SetTrackPos() = 0;
    // Refreshes the time display.
    virtual void SetpnUhr() = 0;
    // The length display (media length minus the study time origin, as text).
    virtual void setLengthText(const QString &xText) = 0;
    // The study clock's timer (the stopwatch display while no video is used).
    virtual void startClockTimer() = 0;
    virtual void stopClockTimer() = 0;

    // --- Files and captions -----------------------------------------------
    virtual void AddFRecentFile(const QString &xFile) = 0;
    // The data window's caption (the study document's path).
    virtual void setCaption(const QString &xCaption) = 0;
};

// A main window without a player: nothing plays, nothing opens, positions
// are only remembered. Records what it was asked, so tests can look.
class NoVideoMainWindow : public MainWindowLink {
public:
    void SetFramePosM(qint64 xPos) override {
        position = xPos;
        seeks << xPos;
    }
    void btnPause() override { ++pauses; }
    void btnStop() override { ++stops; }
    bool IsPause() const override { return false; }
    bool IsPlaying() const override { return false; }
    qint64 mediaPosition() const override { return position; }
    qint64 mediaLength() const override { return length; }
    bool OpenFile(const QString &xFile) override {
        openedFiles << xFile;
        return false;
    }
    void SetTrackPos() override {}
    void SetpnUhr() override {}
    void setLengthText(const QString &xText) override { lengthText = xText; }
    void startClockTimer() override { clockRunning = true; }
    void stopClockTimer() override { clockRunning = false; }
    void AddFRecentFile(const QString &xFile) override { recentFiles << xFile; }
    void setCaption(const QString &xCaption) override { caption = xCaption; }

    qint64 position = 0;
    qint64 length = 0;
    QList<qint64> seeks;
    int pauses = 0;
    int stops = 0;
    bool clockRunning = false;
    QStringList openedFiles;
    QStringList recentFiles;
    QString lengthText;
    QString caption;
};
