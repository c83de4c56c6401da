// The player on libmpv: exact (decoding) seeks, frame steps, the properties
// of the medium, and events handed from libmpv's thread to the UI thread.
// Pictures are drawn by a VideoView attached to it; without one, video is
// still decoded (so positions stay exact) but not drawn.
//
// While paused with a view, the decoded frames around the position are kept
// (FrameCache): a step or seek among them shows the cached frame at once,
// and libmpv is brought to that frame only when it is needed again (to play,
// or to step beyond the cached frames).
#pragma once

#include "player/player.h"

#include <QPointer>
#include <QTimer>

#include <atomic>

struct mpv_handle;
struct mpv_event;
class FrameCache;
class VideoView;

class MpvPlayer : public Player {
    Q_OBJECT
public:
    // audioOutput: a libmpv audio output ("null" in tests); empty for the
    // system's default.
    explicit MpvPlayer(const QString &audioOutput = QString(), QObject *parent = nullptr);
    ~MpvPlayer() override;

    void Play(const QString &xFile) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    int GetState() const override;
    qint64 GetVideoPosInMs() const override;
    void SetVideoPosInMs(qint64 xPos) override;
    void FrameStep() override;
    void FrameBackStep() override;
    bool IsSeeking() const override { return m_op != Op::None || m_nextSeekMs >= 0; }
    void Prefetch(qint64 xPos) override;
    void setScrubbing(bool xOn) override;
    qint64 GetVideoLenInMs() const override;
    double GetVideoFps() const override;
    int GetVideoWidth() const override;
    int GetVideoHeight() const override;
    void SetPlayRate(int xPercent) override;
    int GetPlayRate() const override;
    void SetAudioVolume(int xLevel) override;
    int GetAudioVolume() const override;
    bool Snapshot(const QString &xFile) override;

    // For the video view, which renders through this handle, tells when it
    // draws through it (nullptr: no more) and when it has drawn a picture.
    mpv_handle *handle() const { return m_mpv; }
    void setView(VideoView *view);
    void frameShown();

    // The bound of the decoded-frame cache's memory in bytes (0: no cache).
    void setFrameCacheLimit(qint64 bytes);
    const FrameCache &frameCache() const { return *m_cache; }
    // A frame time in seconds as the whole millisecond reported for it.
    static qint64 frameTimeToMs(double seconds);

signals:
    // Emitted before the libmpv core goes away: render contexts must be
    // freed now.
    void aboutToShutDown();

private:
    enum class Op {
        None,
        Seek,        // exact seek on its way
        Correct,     // step back after a seek that landed past its time
        StepForward, // frame step forward on its way
        StepBack,    // frame step back on its way
        EndSettle,   // past the end: waiting for the last frame's time
        CacheStep,   // a cached frame is shown: the landing is reported next
        CacheWait,   // a step waits for the cache's filler
        Sync,        // libmpv is brought to the cached frame on screen
    };
    // What follows when libmpv has been brought to the cached frame.
    enum class AfterSync { Nothing, StepForward, Resume };

    static void onWakeup(void *ctx);
    void processEvents();
    void handleEvent(const mpv_event &event);
    void onPlaybackRestart();
    void onTimePos(double seconds);
    void onEofReached();
    void startSeek(qint64 ms);
    void startEndSeek(qint64 shownMs, bool reachedByPlayback);
    void finishOp(double seconds);
    void tryFinishStep();
    void resetMedium();
    void emitPosition(qint64 ms);
    void command(std::initializer_list<const char *> args);
    double doubleProperty(const char *name, double fallback = 0) const;
    bool flagProperty(const char *name) const;
    bool isBeyondLastFrame(double seconds) const;
    void noteFrameDuration(double seconds);
    // Steps (dir +1 or -1) among the cached frames, or waits for the
    // filler; false when the cache cannot serve the step.
    bool stepInCache(int dir);
    bool seekInCache(qint64 ms);
    bool seekByCache(qint64 ms);
    // Steps with libmpv, which first goes to the cached frame on screen.
    void stepOutsideCache(int dir);
    void showCached(double seconds, const QImage &picture, qint64 reportedMs);
    void onCacheChanged();
    void startSync(AfterSync after);
    void startStepForward();
    void startStepBack();
    void hideCached();
    void fillCache(double seconds);
    bool cacheUsable() const;

    mpv_handle *m_mpv = nullptr;
    std::atomic_bool m_wakeupPending{false};

    int m_state = StateNothing;
    bool m_hasMedium = false; // a file was given and not stopped
    qint64 m_entryId = -1;    // libmpv's id of the file asked for last
    bool m_loading = false;   // its start has not come yet
    bool m_started = false;   // its first frame was shown
    bool m_buffering = false;

    Op m_op = Op::None;
    qint64 m_opTargetMs = 0;   // reported while the operation is on its way
    bool m_opToEnd = false;    // the seek goes past the end to the last frame
    bool m_endPending = false; // playback ran out: endReached when landed
    bool m_stayEnded = false;  // the seek keeps the ended state
    double m_stepFrom = 0;     // time of the frame a forward step started from
    bool m_stepMoved = false;  // libmpv has moved on to the next frame
    int m_stepRenders = 0;     // pictures drawn by the view since the step began
    QTimer *m_waitTimer;       // ends waits for what may never come
    bool m_waitTimedOut = false;
    QPointer<VideoView> m_view;
    bool m_viewAttached = false;
    FrameCache *m_cache = nullptr;
    bool m_cacheShown = false; // the view shows a cached frame, not libmpv's
    AfterSync m_afterSync = AfterSync::Nothing;
    int m_waitDir = 0;         // the step waiting for the cache (0: a seek)
    qint64 m_waitMs = 0;       // the time of a seek waiting for the cache
    bool m_cacheTrusted = false; // a cached frame was found at libmpv's time
    quint64 m_cacheOp = 0;     // counts the cached landings (stale ones are dropped)
    QString m_file;
    bool m_untimed = false; // libmpv shows frames without waiting for their time
    qint64 m_nextSeekMs = -1; // a seek asked for while another was on its way
    // The medium's frames were seen off the grid of its frame rate.
    bool m_irregular = false;
    double m_gridTarget = -1; // where a seek on the grid should land, else -1
    // A frame step asked for while a seek was on its way (+1 or -1).
    int m_queuedStep = 0;

    double m_posSec = 0;      // time of the frame shown, when settled
    double m_endSec = -1;     // time of the last frame, once known
    qint64 m_lastTimeMs = -1; // last timeChanged value
    int m_lastPosition = -1;  // last positionChanged value, in thousandths
};
