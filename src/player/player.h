// The video player as the main window sees it: open, play, pause, seek and
// step in milliseconds, the medium's length, frame rate and size, rate,
// volume and snapshots, and the time, position and end events.
//
// All calls come from the user-interface thread, and every signal is emitted
// there, in the order the playback engine raised the events.
//
// Exactness: while the player is paused, GetVideoPosInMs is the presentation
// time of the frame on screen (rounded up to the whole millisecond, so that a
// seek to it shows the same frame again), and a seek or frame step lands on
// the frame that contains the requested time.
#pragma once

#include <QObject>
#include <QString>

class Player : public QObject {
    Q_OBJECT
public:
    // The codes of GetState.
    enum State {
        StateNothing = 0,
        StateOpening = 1,
        StateBuffering = 2,
        StatePlaying = 3,
        StatePaused = 4,
        StateStopped = 5,
        StateEnded = 6,
        StateError = 7,
    };

    using QObject::QObject;
    ~Player() override;

    // Starts the file asynchronously; a loaded medium is replaced. Length,
    // size and frame rate may still be 0 on return.
    virtual void Play(const QString &xFile) = 0;
    // Acts only while playing.
    virtual void Pause() = 0;
    // Acts only while paused.
    virtual void Resume() = 0;
    // Releases the medium.
    virtual void Stop() = 0;
    virtual int GetState() const = 0;
    bool IsPlay() const { return GetState() == StatePlaying; }

    // 0 without a medium. While a seek is on its way, the requested time.
    virtual qint64 GetVideoPosInMs() const = 0;
    // Seeks to the frame that contains xPos (clamped to the medium). When
    // not playing, timeChanged(xPos) is emitted at once, before returning;
    // once the frame is shown, timeChanged follows with its time if that
    // differs, then seekFinished.
    virtual void SetVideoPosInMs(qint64 xPos) = 0;
    // One frame forward or back; act only while paused (or ended, for the
    // step back). seekFinished follows when the frame is shown.
    virtual void FrameStep() = 0;
    virtual void FrameBackStep() = 0;
    // True from a seek or step until its frame is shown.
    virtual bool IsSeeking() const = 0;
    // A position the user is about to go to (typed, or under the resting
    // mouse): while paused, decoding may start there so that the seek that
    // follows lands sooner. Nothing is shown and the position stays.
    virtual void Prefetch(qint64 /*xPos*/) {}
    // While the user drags through the video, seeks come one after the
    // other and each is shown only briefly: the player spends nothing on
    // the frames around them. Every landing stays exact.
    virtual void setScrubbing(bool /*xOn*/) {}

    // 0 until known.
    virtual qint64 GetVideoLenInMs() const = 0;
    virtual double GetVideoFps() const = 0;
    virtual int GetVideoWidth() const = 0;
    virtual int GetVideoHeight() const = 0;

    // Ignored outside 1..1000 percent.
    virtual void SetPlayRate(int xPercent) = 0;
    virtual int GetPlayRate() const = 0;
    // Ignored outside 0..200; 0 is silence.
    virtual void SetAudioVolume(int xLevel) = 0;
    virtual int GetAudioVolume() const = 0;

    // Writes the frame on screen at the video's native size as PNG; true on
    // success.
    virtual bool Snapshot(const QString &xFile) = 0;

signals:
    // The position in milliseconds changed.
    void timeChanged(qint64 time);
    // The position as a fraction 0..1 of the length changed (steps of 0.001).
    void positionChanged(float position);
    // Playback reached the end of the medium; the last frame stays shown.
    void endReached();
    // A seek or frame step has landed: the frame at GetVideoPosInMs is shown.
    void seekFinished();
};
