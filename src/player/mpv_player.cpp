// libmpv drives decoding and timing on its own threads; everything here runs
// on the UI thread. libmpv's wakeup callback only posts a call of
// processEvents, which drains libmpv's event queue in order.
//
// libmpv's exact seek shows the first frame whose time is at or after the
// target less 5 ms, and reports the target until it lands. To land on the
// frame that *contains* a time, the target is moved back to that frame's
// start (on the frame grid through the frame on screen), and a seek that
// still lands past its time is followed by one step back. At the end of the
// medium libmpv may report the end of the sound instead of the last frame's
// time (even some time after a seek has landed on the last frame), so the
// end is settled by a seek past the end: that shows the last frame, and its
// time is reported once the sound has ended too.
//
// While paused, the frame cache keeps decoded frames around the position. A
// step or seek among them shows the cached frame (the view draws it instead
// of libmpv's picture) and lands at once on that frame's time; libmpv stays
// where it was until it is needed: a seek or step beyond the cached frames
// goes to libmpv as before, and playing first brings libmpv to the frame on
// screen. A step whose frame the filler is still decoding waits for it a
// little, as the filler is ahead of a new decoding by libmpv.
//
// An exact seek while paused is decoded by the filler too, not by libmpv
// (once the filler's times are known to be libmpv's). Both have to decode
// from the keyframe before the target, which is what a seek costs; but the
// filler leaves out the frames that nothing refers to until a few frames
// before the target, while libmpv decodes them all (its hr-seek-framedrop
// gained nothing measurable), and a seek by libmpv would share the cores
// with the filler decoding the same frames for the steps back after it.
#include "player/mpv_player.h"

#include "player/frame_cache.h"
#include "player/frame_decoder.h"
#include "player/video_view.h"

#include <QImage>
#include <QMetaObject>
#include <QtGlobal>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// How far a frame's time may lie from the frame grid (time bases round).
constexpr double kFrameTolerance = 0.0015;

// Reply id of the commands that start a seek or step; a failure ends them.
constexpr quint64 OpCommand = 1;

const mpv_node *mapValue(const mpv_node &map, const char *key) {
    if (map.format != MPV_FORMAT_NODE_MAP) return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
    return nullptr;
}

qint64 mapInt(const mpv_node &map, const char *key) {
    const mpv_node *v = mapValue(map, key);
    return v && v->format == MPV_FORMAT_INT64 ? v->u.int64 : 0;
}

} // namespace

MpvPlayer::MpvPlayer(const QString &audioOutput, QObject *parent) : Player(parent) {
    m_mpv = mpv_create();
    if (!m_mpv) qFatal("libmpv: cannot create a player");
    const auto option = [this](const char *name, const char *value) {
        // Options a build of libmpv lacks (e.g. scripting) are simply left out.
        mpv_set_option_string(m_mpv, name, value);
    };
    // Nothing of the user's own mpv set-up may change positions or pictures.
    option("config", "no");
    option("terminal", "no");
    option("input-default-bindings", "no");
    option("input-vo-keyboard", "no");
    option("load-scripts", "no");
    option("osc", "no");
    option("ytdl", "no");
    option("osd-level", "0");
    option("hwdec", "no");
    // No picture until a view attaches its render context.
    option("vo", "null");
    option("idle", "yes");
    option("pause", "yes");
    option("keep-open", "yes");
    option("hr-seek", "yes");
    option("hr-seek-framedrop", "no");
    option("volume-max", "200");
    if (!audioOutput.isEmpty()) option("ao", audioOutput.toUtf8().constData());
    if (mpv_initialize(m_mpv) < 0) qFatal("libmpv: cannot initialise the player");
    mpv_request_log_messages(m_mpv, "error");
    mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(m_mpv, &MpvPlayer::onWakeup, this);

    m_waitTimer = new QTimer(this);
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setInterval(500);
    connect(m_waitTimer, &QTimer::timeout, this, [this] {
        m_waitTimedOut = true;
        if (m_op == Op::CacheWait) {
            // The filler is busy elsewhere: libmpv decodes the frame.
            m_op = Op::None;
            stepOutsideCache(m_waitDir);
        } else if (m_op == Op::StepForward && m_stepMoved) {
            tryFinishStep();
        } else if (m_op == Op::EndSettle) {
            m_endSec = doubleProperty("time-pos", m_posSec);
            finishOp(m_endSec);
        }
    });

    m_cache = new FrameCache(this);
    connect(m_cache, &FrameCache::changed, this, &MpvPlayer::onCacheChanged,
            Qt::QueuedConnection);
}

MpvPlayer::~MpvPlayer() {
    emit aboutToShutDown();
    delete m_cache; // its filler may not report to a player going away
    m_cache = nullptr;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
}

qint64 MpvPlayer::frameTimeToMs(double seconds) {
    // Rounded up, so that the millisecond lies inside the frame; the
    // allowance absorbs the rounding of time bases (e.g. 0.04 s as a double).
    if (!(seconds > 0)) return 0;
    return static_cast<qint64>(std::ceil(seconds * 1000.0 - 1e-6));
}

// ---- events -----------------------------------------------------------------

void MpvPlayer::onWakeup(void *ctx) {
    auto *self = static_cast<MpvPlayer *>(ctx);
    if (!self->m_wakeupPending.exchange(true))
        QMetaObject::invokeMethod(self, &MpvPlayer::processEvents, Qt::QueuedConnection);
}

void MpvPlayer::processEvents() {
    m_wakeupPending = false;
    while (m_mpv) {
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        handleEvent(*event);
    }
    if (m_op == Op::StepForward && m_stepMoved) tryFinishStep();
}

void MpvPlayer::frameShown() {
    if (m_op != Op::StepForward) return;
    ++m_stepRenders;
    if (m_stepMoved) tryFinishStep();
}

// libmpv reports the stepped-to frame as soon as it hands it to the video
// output, before it is drawn (unlike after a seek, where it waits until the
// frame is visible). So the step is done when the view has drawn once since.
// Onto the last frame of a medium with sound, libmpv reports the end of the
// sound instead: then the end is settled by a seek.
void MpvPlayer::tryFinishStep() {
    if (flagProperty("eof-reached")) {
        m_waitTimer->stop();
        startEndSeek(m_opTargetMs, false);
    } else if (!m_viewAttached || m_stepRenders > 0 || m_waitTimedOut) {
        m_waitTimer->stop();
        const double landed = doubleProperty("time-pos", m_stepFrom);
        noteFrameDuration(landed - m_stepFrom);
        finishOp(landed);
    } else if (!m_waitTimer->isActive()) {
        m_waitTimer->start();
    }
}

void MpvPlayer::handleEvent(const mpv_event &event) {
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *msg = static_cast<const mpv_event_log_message *>(event.data);
        qWarning("libmpv %s: %s", msg->prefix, QByteArray(msg->text).trimmed().constData());
        break;
    }
    case MPV_EVENT_START_FILE:
        // Until the file asked for last has started, events belong to
        // files that were replaced.
        if (static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id == m_entryId)
            m_loading = false;
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->playlist_entry_id == m_entryId && m_hasMedium &&
            end->reason == MPV_END_FILE_REASON_ERROR) {
            resetMedium();
            m_hasMedium = false;
            m_state = StateError;
        }
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        if (!m_loading) onPlaybackRestart();
        break;
    case MPV_EVENT_COMMAND_REPLY:
        // A seek or step that libmpv refused would otherwise never land.
        if (event.reply_userdata == OpCommand && event.error < 0 && m_op != Op::None)
            finishOp(doubleProperty("time-pos", m_posSec));
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        if (m_loading) break;
        const auto *prop = static_cast<const mpv_event_property *>(event.data);
        if (std::strcmp(prop->name, "time-pos") == 0 && prop->format == MPV_FORMAT_DOUBLE)
            onTimePos(*static_cast<double *>(prop->data));
        else if (std::strcmp(prop->name, "eof-reached") == 0 && prop->format == MPV_FORMAT_FLAG &&
                 *static_cast<int *>(prop->data))
            onEofReached();
        else if (std::strcmp(prop->name, "paused-for-cache") == 0)
            m_buffering = prop->format == MPV_FORMAT_FLAG && *static_cast<int *>(prop->data);
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::onPlaybackRestart() {
    if (!m_hasMedium) return;
    if (!m_started) {
        // The first frame of a new medium is shown: playback runs.
        m_started = true;
        m_state = StatePlaying;
        m_posSec = doubleProperty("time-pos");
        if (m_nextSeekMs >= 0) {
            const qint64 ms = m_nextSeekMs;
            m_nextSeekMs = -1;
            startSeek(ms);
        } else {
            emitPosition(frameTimeToMs(m_posSec));
        }
        return;
    }
    const double landed = doubleProperty("time-pos", m_posSec);
    switch (m_op) {
    case Op::Seek:
        if (m_opToEnd && isBeyondLastFrame(landed)) {
            // libmpv still reports a time past the last frame; the last
            // frame's own time follows.
            m_op = Op::EndSettle;
            m_waitTimedOut = false;
            m_waitTimer->start();
        } else if (m_opToEnd) {
            m_endSec = landed;
            finishOp(landed);
        } else if (flagProperty("eof-reached")) {
            // The time lies in the last frame; settle its time.
            startEndSeek(m_opTargetMs, false);
        } else if (m_state != StatePlaying && m_gridTarget >= 0 &&
                   std::abs(landed - m_gridTarget) > kFrameTolerance) {
            // No frame starts where the grid says: the frame rate varies.
            // From now on seeks go to the time itself.
            m_irregular = true;
            startSeek(m_opTargetMs);
        } else if (m_state != StatePlaying && landed * 1000.0 > m_opTargetMs + 1e-6) {
            // Landed on the frame after the one that contains the time.
            m_op = Op::Correct;
            command({"frame-back-step"});
        } else {
            finishOp(landed);
        }
        break;
    case Op::StepBack:
        noteFrameDuration(m_posSec - landed);
        finishOp(landed);
        break;
    case Op::Correct:
        finishOp(landed);
        break;
    case Op::Sync: {
        // libmpv shows the cached frame now; should it not, its own frame
        // and time are what is shown and reported.
        const AfterSync after = m_afterSync;
        m_afterSync = AfterSync::Nothing;
        m_op = Op::None;
        hideCached();
        if (std::abs(landed - m_posSec) > kFrameTolerance) {
            m_posSec = landed;
            emitPosition(frameTimeToMs(landed));
        }
        if (after == AfterSync::Resume && m_state == StatePlaying) {
            if (flagProperty("eof-reached")) {
                startEndSeek(frameTimeToMs(m_posSec), true);
            } else {
                int pause = 0;
                mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &pause);
            }
        }
        if (m_op != Op::None) break;
        if (m_nextSeekMs >= 0 || m_queuedStep != 0)
            finishOp(m_posSec); // what was asked for meanwhile follows
        else if (after == AfterSync::StepForward && m_state != StatePlaying)
            startStepForward();
        else if (m_state != StatePlaying)
            fillCache(m_posSec);
        break;
    }
    default:
        break; // a restart nobody here asked for
    }
}

void MpvPlayer::onTimePos(double seconds) {
    if (!m_started) return;
    if (m_op == Op::None && m_state == StatePlaying) {
        noteFrameDuration(seconds - m_posSec);
        m_posSec = seconds;
        emitPosition(frameTimeToMs(seconds));
    } else if (m_op == Op::StepForward && seconds != m_stepFrom) {
        m_stepMoved = true;
    } else if (m_op == Op::EndSettle && !isBeyondLastFrame(seconds)) {
        m_waitTimer->stop();
        m_endSec = seconds;
        finishOp(seconds);
    }
    // While a seek is on its way libmpv reports its target, not a frame: the
    // landing is read when it is done. While paused the frame stays, but on
    // the last frame libmpv goes on to report the end of the sound.
}

void MpvPlayer::onEofReached() {
    if (!m_started) return;
    if (m_op == Op::None && m_state == StatePlaying)
        startEndSeek(frameTimeToMs(m_posSec), true);
    else if (m_op == Op::StepForward)
        startEndSeek(m_opTargetMs, false);
}

// ---- seeks and steps --------------------------------------------------------

void MpvPlayer::startSeek(qint64 ms) {
    m_stayEnded = m_state == StateEnded && m_endSec >= 0 && ms >= frameTimeToMs(m_endSec);
    const double duration = doubleProperty("duration");
    if (duration > 0 && ms >= duration * 1000.0) {
        const bool stay = m_stayEnded || m_state == StateEnded;
        startEndSeek(ms, false);
        m_stayEnded = stay;
        return;
    }
    m_op = Op::Seek;
    m_opTargetMs = ms;
    m_opToEnd = false;
    double target = ms / 1000.0;
    const double fps = GetVideoFps();
    m_gridTarget = -1;
    if (fps > 0 && !m_irregular) {
        // The start of the frame that contains the time, on the frame grid
        // of the frame on screen (exact for a constant frame rate whatever
        // the time of the first frame). A video whose frames keep no grid
        // (a variable frame rate) is sought at the time itself: libmpv then
        // shows the frame that contains it, or the next one, which one step
        // back corrects.
        const double anchor = m_state == StatePlaying ? 0.0 : m_posSec;
        const double frames = std::floor((target - anchor) * fps + 1e-6);
        target = qMax(0.0, anchor + frames / fps);
        m_gridTarget = target;
    }
    // The filler decodes the same group of pictures meanwhile, so that the
    // first step back after the seek finds its frame.
    if (m_state != StatePlaying) fillCache(target);
    const QByteArray at = QByteArray::number(target, 'f', 9);
    command({"seek", at.constData(), "absolute+exact"});
}

void MpvPlayer::startEndSeek(qint64 shownMs, bool reachedByPlayback) {
    m_op = Op::Seek;
    m_opToEnd = true;
    m_opTargetMs = shownMs;
    m_stayEnded = false;
    m_stepMoved = false;
    if (reachedByPlayback) {
        m_endPending = true;
        m_state = StateEnded;
    }
    const QByteArray at = QByteArray::number(doubleProperty("duration") + 1.0, 'f', 6);
    command({"seek", at.constData(), "absolute+exact"});
}

void MpvPlayer::finishOp(double seconds) {
    // libmpv's frame is shown unless a cached one landed.
    if (m_op != Op::CacheStep) hideCached();
    if (m_untimed) {
        int untimed = 0;
        mpv_set_property(m_mpv, "untimed", MPV_FORMAT_FLAG, &untimed);
        m_untimed = false;
    }
    m_op = Op::None;
    m_opToEnd = false;
    m_stepMoved = false;
    m_posSec = seconds;
    const bool ended = m_endPending;
    if (m_endPending || (m_state == StateEnded && m_stayEnded))
        m_state = StateEnded;
    else if (m_state == StateEnded)
        m_state = StatePaused;
    m_endPending = false;
    m_stayEnded = false;
    if (ended) {
        emitPosition(frameTimeToMs(seconds));
        emit endReached();
    }
    if (m_op != Op::None) return; // a handler has started something new
    if (m_nextSeekMs >= 0) {
        const qint64 ms = m_nextSeekMs;
        m_nextSeekMs = -1;
        if (!seekInCache(ms) && !seekByCache(ms)) startSeek(ms);
        return;
    }
    if (!ended) {
        emitPosition(frameTimeToMs(seconds));
        emit seekFinished();
    }
    if (m_op == Op::None && m_queuedStep != 0) {
        const int step = m_queuedStep;
        m_queuedStep = 0;
        if (step > 0)
            FrameStep();
        else
            FrameBackStep();
    }
    if (m_op == Op::None && m_state != StatePlaying) fillCache(m_posSec);
}

void MpvPlayer::SetVideoPosInMs(qint64 xPos) {
    if (!m_hasMedium) return;
    const qint64 ms = qMax<qint64>(0, xPos);
    if (!m_started || m_op != Op::None)
        m_nextSeekMs = ms; // the latest wish wins; dragging stays smooth
    else if (!seekInCache(ms) && !seekByCache(ms))
        startSeek(ms);
    if (m_state == StatePaused || m_state == StateEnded) {
        m_lastTimeMs = ms;
        emit timeChanged(ms);
    }
}

// The filler decodes towards the position; the seek to it, when it comes,
// finds the frames cached or the filler on its way there (it goes on).
void MpvPlayer::Prefetch(qint64 xPos) {
    if (m_op != Op::None || m_nextSeekMs >= 0 || !cacheUsable() || !m_cacheTrusted ||
        (m_state != StatePaused && m_state != StateEnded))
        return;
    const qint64 ms = qMax<qint64>(0, xPos);
    const double duration = doubleProperty("duration");
    if (duration > 0 && ms >= duration * 1000.0) return;
    m_cache->fillAround(ms / 1000.0, m_view->pictureArea());
}

void MpvPlayer::setScrubbing(bool xOn) {
    m_cache->setQuick(xOn);
    // Done: the frames around the position follow as after any landing.
    if (!xOn && m_op == Op::None && m_nextSeekMs < 0) fillCache(m_posSec);
}

void MpvPlayer::FrameStep() {
    if (m_state == StatePaused && IsSeeking()) {
        // After the seek on its way: a key press is not lost.
        m_queuedStep = 1;
        return;
    }
    if (m_state != StatePaused || IsSeeking()) return;
    if (!stepInCache(1)) stepOutsideCache(1);
}

void MpvPlayer::startStepForward() {
    // On the last frame libmpv would not answer at all.
    if (flagProperty("eof-reached")) return;
    // Paused, libmpv would show the frame at the video clock's pace.
    int untimed = 1;
    mpv_set_property(m_mpv, "untimed", MPV_FORMAT_FLAG, &untimed);
    m_untimed = true;
    m_op = Op::StepForward;
    m_opTargetMs = frameTimeToMs(m_posSec);
    m_stayEnded = false;
    m_stepFrom = m_posSec;
    m_stepMoved = false;
    m_stepRenders = 0;
    m_waitTimedOut = false;
    command({"frame-step"});
}

void MpvPlayer::FrameBackStep() {
    if ((m_state == StatePaused || m_state == StateEnded) && IsSeeking()) {
        m_queuedStep = -1;
        return;
    }
    if ((m_state != StatePaused && m_state != StateEnded) || IsSeeking()) return;
    if (!stepInCache(-1)) stepOutsideCache(-1);
}

void MpvPlayer::startStepBack() {
    if (m_cacheShown) {
        // libmpv is elsewhere: a seek to the frame before the one shown.
        startSeek(qMax<qint64>(0, frameTimeToMs(m_posSec) - 1));
        return;
    }
    m_op = Op::StepBack;
    m_opTargetMs = frameTimeToMs(m_posSec);
    m_stayEnded = false;
    command({"frame-back-step"});
}

// ---- playback ---------------------------------------------------------------

void MpvPlayer::resetMedium() {
    hideCached();
    m_cacheTrusted = false;
    ++m_cacheOp;
    m_afterSync = AfterSync::Nothing;
    m_queuedStep = 0;
    m_irregular = false;
    m_gridTarget = -1;
    m_started = false;
    m_buffering = false;
    m_op = Op::None;
    m_opTargetMs = 0;
    m_opToEnd = false;
    m_endPending = false;
    m_stayEnded = false;
    m_stepMoved = false;
    m_waitTimer->stop();
    m_nextSeekMs = -1;
    m_posSec = 0;
    m_endSec = -1;
    m_lastTimeMs = -1;
    m_lastPosition = -1;
}

void MpvPlayer::Play(const QString &xFile) {
    resetMedium();
    m_file = xFile;
    m_cache->setFile(xFile);
    m_hasMedium = true;
    m_state = StateOpening;
    int pause = 0;
    mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &pause);
    const QByteArray file = xFile.toUtf8();
    const char *args[] = {"loadfile", file.constData(), "replace", nullptr};
    mpv_node result;
    if (mpv_command_ret(m_mpv, args, &result) < 0) {
        m_hasMedium = false;
        m_state = StateError;
        return;
    }
    m_entryId = mapInt(result, "playlist_entry_id");
    m_loading = true;
    mpv_free_node_contents(&result);
}

void MpvPlayer::Pause() {
    if (m_state != StatePlaying) return;
    int pause = 1;
    mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &pause);
    m_state = StatePaused;
    if (m_op == Op::None) {
        // libmpv's time may already be that of a frame it will not show
        // now that playback stopped: the player settles on the frame of
        // that time, so that picture and position agree.
        m_posSec = doubleProperty("time-pos", m_posSec);
        startSeek(frameTimeToMs(m_posSec));
    }
}

void MpvPlayer::Resume() {
    if (m_state != StatePaused) return;
    if (m_op == Op::CacheWait && m_waitDir == 0) {
        // A seek waiting for the filler goes to libmpv, to play from there.
        m_op = Op::None;
        startSeek(m_waitMs);
    }
    if (m_op == Op::CacheStep || m_op == Op::CacheWait) {
        // Playing cuts a step short: it lands where it is.
        m_waitTimer->stop();
        m_op = Op::None;
        emitPosition(frameTimeToMs(m_posSec));
        emit seekFinished();
    }
    m_cache->release();
    if (m_cacheShown && m_op == Op::None) {
        m_state = StatePlaying;
        startSync(AfterSync::Resume);
        return;
    }
    if (m_op == Op::None && flagProperty("eof-reached")) {
        // Already at the end: playing on ends at once.
        startEndSeek(frameTimeToMs(m_posSec), true);
        return;
    }
    int pause = 0;
    mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &pause);
    m_state = StatePlaying;
}

void MpvPlayer::Stop() {
    if (!m_hasMedium) return;
    const char *args[] = {"stop", nullptr};
    mpv_command(m_mpv, args);
    resetMedium();
    m_cache->setFile(QString());
    m_hasMedium = false;
    m_loading = false;
    m_state = StateStopped;
}

int MpvPlayer::GetState() const {
    if (m_state == StatePlaying && m_buffering) return StateBuffering;
    return m_state;
}

qint64 MpvPlayer::GetVideoPosInMs() const {
    if (!m_hasMedium) return 0;
    if (m_nextSeekMs >= 0) return m_nextSeekMs;
    if (!m_started) return 0;
    if (m_op != Op::None) return m_opTargetMs;
    if (m_state == StatePlaying) return frameTimeToMs(doubleProperty("time-pos", m_posSec));
    return frameTimeToMs(m_posSec);
}

// ---- the medium ---------------------------------------------------------------

qint64 MpvPlayer::GetVideoLenInMs() const {
    if (!m_hasMedium) return 0;
    return qMax<qint64>(0, qRound64(doubleProperty("duration") * 1000.0));
}

double MpvPlayer::GetVideoFps() const {
    if (!m_hasMedium) return 0;
    const double fps = doubleProperty("container-fps");
    return fps > 0 ? fps : qMax(0.0, doubleProperty("estimated-vf-fps"));
}

int MpvPlayer::GetVideoWidth() const {
    return m_hasMedium ? qMax(0, qRound(doubleProperty("width"))) : 0;
}

int MpvPlayer::GetVideoHeight() const {
    return m_hasMedium ? qMax(0, qRound(doubleProperty("height"))) : 0;
}

void MpvPlayer::SetPlayRate(int xPercent) {
    if (xPercent < 1 || xPercent > 1000) return;
    double speed = xPercent / 100.0;
    mpv_set_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &speed);
}

int MpvPlayer::GetPlayRate() const {
    return qRound(doubleProperty("speed", 1.0) * 100.0);
}

void MpvPlayer::SetAudioVolume(int xLevel) {
    if (xLevel < 0 || xLevel > 200) return;
    double volume = xLevel;
    mpv_set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &volume);
}

int MpvPlayer::GetAudioVolume() const {
    return qRound(doubleProperty("volume"));
}

bool MpvPlayer::Snapshot(const QString &xFile) {
    if (!m_hasMedium || !m_started) return false;
    if (m_cacheShown) {
        // libmpv is elsewhere: the frame on screen is decoded once more.
        FrameDecoder decoder;
        if (!decoder.open(m_file, 0) || !decoder.seekBefore(m_posSec)) return false;
        while (decoder.frameSec() < m_posSec - kFrameTolerance)
            if (!decoder.next()) return false;
        if (std::abs(decoder.frameSec() - m_posSec) > kFrameTolerance) return false;
        return decoder.picture(decoder.displaySize())
            .convertToFormat(QImage::Format_RGB888)
            .save(xFile, "PNG");
    }
    // The decoded frame itself, without scaling or anything drawn over it.
    const char *args[] = {"screenshot-raw", "video", nullptr};
    mpv_node result;
    if (mpv_command_ret(m_mpv, args, &result) < 0) return false;
    const mpv_node *format = mapValue(result, "format");
    const mpv_node *data = mapValue(result, "data");
    const qint64 width = mapInt(result, "w");
    const qint64 height = mapInt(result, "h");
    const qint64 stride = mapInt(result, "stride");
    bool ok = false;
    if (format && format->format == MPV_FORMAT_STRING &&
        std::strcmp(format->u.string, "bgr0") == 0 && data &&
        data->format == MPV_FORMAT_BYTE_ARRAY && width > 0 && height > 0 && stride >= width * 4 &&
        data->u.ba->size >= static_cast<size_t>(stride * height)) {
        // bgr0 is 0xXXRRGGBB in memory order; the padding byte is dropped.
        const QImage frame(static_cast<const uchar *>(data->u.ba->data), int(width), int(height),
                           qsizetype(stride), QImage::Format_RGB32);
        ok = frame.convertToFormat(QImage::Format_RGB888).save(xFile, "PNG");
    }
    mpv_free_node_contents(&result);
    return ok;
}

// ---- the frame cache ----------------------------------------------------------

void MpvPlayer::setView(VideoView *view) {
    // A view that goes away is not asked to draw anything any more.
    m_cacheShown = false;
    m_view = view;
    m_viewAttached = view != nullptr;
    if (!view && m_cache) m_cache->release();
}

void MpvPlayer::setFrameCacheLimit(qint64 bytes) {
    m_cache->setLimit(bytes);
    if (m_op == Op::None) fillCache(m_posSec);
}

bool MpvPlayer::cacheUsable() const {
    return m_view && m_hasMedium && m_started && m_cache->limit() > 0 &&
           !m_view->pictureArea().isEmpty();
}

void MpvPlayer::fillCache(double seconds) {
    if (cacheUsable() && m_state != StatePlaying)
        m_cache->fillAround(seconds, m_view->pictureArea());
}

void MpvPlayer::hideCached() {
    if (!m_cacheShown) return;
    m_cacheShown = false;
    if (m_view) m_view->clearPicture();
}

// The cached frame is drawn now; its landing is reported from the event
// loop, as a landing of libmpv's is.
void MpvPlayer::showCached(double seconds, const QImage &picture, qint64 reportedMs) {
    if (!picture.isNull()) {
        m_view->showPicture(picture);
        m_cacheShown = true;
    }
    m_op = Op::CacheStep;
    m_opTargetMs = reportedMs;
    m_posSec = seconds;
    const quint64 serial = ++m_cacheOp;
    QMetaObject::invokeMethod(
        this,
        [this, serial, seconds] {
            if (m_op == Op::CacheStep && serial == m_cacheOp) finishOp(seconds);
        },
        Qt::QueuedConnection);
}

bool MpvPlayer::stepInCache(int dir) {
    if (!cacheUsable()) return false;
    double seconds = 0;
    QImage picture;
    switch (m_cache->neighbour(m_posSec, dir, &seconds, &picture)) {
    case FrameCache::Lookup::Found:
        if (!m_cacheShown) m_cacheTrusted = true;
        m_stayEnded = false;
        showCached(seconds, picture, frameTimeToMs(m_posSec));
        return true;
    case FrameCache::Lookup::None:
        // Before the first frame a step back stays on it; after the last
        // frame there is nothing to step to.
        if (dir < 0) {
            m_stayEnded = false;
            showCached(m_posSec, QImage(), frameTimeToMs(m_posSec));
        }
        return true;
    case FrameCache::Lookup::Missing:
        break;
    }
    if (!m_cache->busy()) return false;
    m_op = Op::CacheWait;
    m_waitDir = dir;
    m_opTargetMs = frameTimeToMs(m_posSec);
    m_waitTimedOut = false;
    m_waitTimer->start();
    return true;
}

bool MpvPlayer::seekInCache(qint64 ms) {
    if (!cacheUsable() || !m_cacheTrusted || (m_state != StatePaused && m_state != StateEnded))
        return false;
    const double duration = doubleProperty("duration");
    if (duration > 0 && ms >= duration * 1000.0) return false;
    double seconds = 0;
    QImage picture;
    if (!m_cache->containing(ms / 1000.0, &seconds, &picture)) return false;
    m_stayEnded = m_state == StateEnded && m_endSec >= 0 && ms >= frameTimeToMs(m_endSec);
    showCached(seconds, picture, ms);
    return true;
}

// The filler decodes the frame sought for; its first frames are shown
// before libmpv would have decoded them, as no picture is drawn meanwhile.
bool MpvPlayer::seekByCache(qint64 ms) {
    if (!cacheUsable() || !m_cacheTrusted || (m_state != StatePaused && m_state != StateEnded))
        return false;
    const double duration = doubleProperty("duration");
    if (duration > 0 && ms >= duration * 1000.0) return false;
    m_cache->fillAround(ms / 1000.0, m_view->pictureArea());
    m_op = Op::CacheWait;
    m_waitDir = 0;
    m_waitMs = ms;
    m_opTargetMs = ms;
    return true;
}

void MpvPlayer::onCacheChanged() {
    double seconds = 0;
    QImage picture;
    if (!m_cacheTrusted && !m_cacheShown && m_op == Op::None &&
        m_cache->neighbour(m_posSec, 0, &seconds, &picture) == FrameCache::Lookup::Found)
        m_cacheTrusted = true; // the filler's times are libmpv's
    if (m_op != Op::CacheWait) return;
    if (m_waitDir == 0) {
        if (seekInCache(m_waitMs)) return;
        if (!m_cache->busy()) {
            m_op = Op::None;
            startSeek(m_waitMs);
        }
        return;
    }
    const FrameCache::Lookup found = m_cache->neighbour(m_posSec, m_waitDir, &seconds, &picture);
    if (found == FrameCache::Lookup::Missing && m_cache->busy()) return;
    m_waitTimer->stop();
    m_op = Op::None;
    if (found != FrameCache::Lookup::Missing)
        stepInCache(m_waitDir);
    else
        stepOutsideCache(m_waitDir);
}

void MpvPlayer::stepOutsideCache(int dir) {
    if (dir < 0)
        startStepBack();
    else if (m_cacheShown)
        startSync(AfterSync::StepForward);
    else
        startStepForward();
}

// libmpv goes to the frame on screen, after it was left among cached frames.
void MpvPlayer::startSync(AfterSync after) {
    m_op = Op::Sync;
    m_afterSync = after;
    m_opTargetMs = frameTimeToMs(m_posSec);
    const QByteArray at = QByteArray::number(m_posSec, 'f', 9);
    command({"seek", at.constData(), "absolute+exact"});
}

// ---- helpers ------------------------------------------------------------------

void MpvPlayer::emitPosition(qint64 ms) {
    if (ms != m_lastTimeMs) {
        m_lastTimeMs = ms;
        emit timeChanged(ms);
    }
    const qint64 length = GetVideoLenInMs();
    if (length <= 0) return;
    const int thousandths = int(std::clamp<qint64>(qRound64(ms * 1000.0 / length), 0, 1000));
    if (thousandths != m_lastPosition) {
        m_lastPosition = thousandths;
        emit positionChanged(thousandths / 1000.0f);
    }
}

void MpvPlayer::command(std::initializer_list<const char *> args) {
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    mpv_command_async(m_mpv, OpCommand, argv.data());
}

double MpvPlayer::doubleProperty(const char *name, double fallback) const {
    double value = 0;
    if (mpv_get_property(m_mpv, name, MPV_FORMAT_DOUBLE, &value) < 0) return fallback;
    return value;
}

// The time between two neighbouring frames as seen playing or stepping: one
// that is not the frame rate's shows frames off any grid.
void MpvPlayer::noteFrameDuration(double seconds) {
    const double fps = GetVideoFps();
    if (m_irregular || fps <= 0 || seconds <= 0) return;
    const double expected = 1.0 / fps;
    // Only neighbours tell (playback may skip reporting a frame).
    if (seconds < 1.5 * expected && std::abs(seconds - expected) > kFrameTolerance)
        m_irregular = true;
}

// No frame starts in the last half frame before the end of the medium.
bool MpvPlayer::isBeyondLastFrame(double seconds) const {
    const double fps = GetVideoFps();
    const double duration = doubleProperty("duration");
    return duration > 0 && seconds > duration - (fps > 0 ? 0.5 / fps : 0.001);
}

bool MpvPlayer::flagProperty(const char *name) const {
    int value = 0;
    if (mpv_get_property(m_mpv, name, MPV_FORMAT_FLAG, &value) < 0) return false;
    return value != 0;
}
