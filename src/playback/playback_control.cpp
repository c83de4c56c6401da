#include "playback/playback_control.h"

#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/system_format.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "playback/frame_index.h"
#include "player/player.h"
#include "study/definition_store.h"
#include "study/recording_engine.h"
#include "study/study_clock.h"
#include "study/study_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Runs pending events (no user input) until xDone or the time is up.
template <typename Done> bool waitUntil(Done xDone, int xTimeoutMs) {
    if (xDone()) return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (xDone() || timer.elapsed() >= xTimeoutMs) loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return xDone();
}

void pause(int xMs) {
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= xMs; }, xMs + 1);
}

} // namespace

PlaybackControl::PlaybackControl(TimeUnits &xUnits, UserDialogs &xDialogs, QObject *parent)
    : QObject(parent), m_units(xUnits), m_dialogs(xDialogs) {}

PlaybackControl::PlaybackControl(Player &xPlayer, TimeUnits &xUnits, StudySession &xSession,
                                 UserDialogs &xDialogs, PlaybackWindows &xWindows, QObject *parent)
    : PlaybackControl(xUnits, xDialogs, parent) {
    setStudy(&xSession, nullptr, nullptr);
    attachPlayer(&xPlayer);
    attachWindows(&xWindows);
}

void PlaybackControl::setStudy(StudySession *xSession, RecordingEngine *xEngine,
                               StudyClock *xClock) {
    m_session = xSession;
    m_engine = xEngine;
    m_studyClock = xClock;
}

void PlaybackControl::attachPlayer(Player *xPlayer) {
    if (m_player) disconnect(m_player, nullptr, this, nullptr);
    m_player = xPlayer;
    if (!m_player) return;
    connect(m_player, &Player::timeChanged, this, &PlaybackControl::onTimeChanged);
    connect(m_player, &Player::positionChanged, this, &PlaybackControl::onPositionChanged);
    connect(m_player, &Player::endReached, this, &PlaybackControl::onEndReached);
    // A player that goes away takes its video with it.
    connect(m_player, &QObject::destroyed, this, [this] { m_player = nullptr; });
}

void PlaybackControl::attachWindows(PlaybackWindows *xWindows) {
    m_windows = xWindows;
}

bool PlaybackControl::movesRows() const {
    return m_engine && m_session && m_windows && m_windows->hasDataWindow();
}

int PlaybackControl::playerState() const {
    return m_player ? m_player->GetState() : Player::StateNothing;
}

void PlaybackControl::showPosition() {
    if (m_windows) m_windows->showPosition();
    if (movesRows()) m_engine->SetTimeVar(m_pos, m_playNext > -1);
}

// ---- What only a window shows -----------------------------------------------------------

void PlaybackControl::SetTrackPos() {
    // While the length is unknown the track bar follows the player itself.
    if (m_len <= 0) refreshFromPlayer();
    if (m_windows) m_windows->showTrackPosition();
}

void PlaybackControl::SetpnUhr() {
    showPosition();
}

void PlaybackControl::setLengthText(const QString &xText) {
    if (m_windows) m_windows->setLengthText(xText);
}

void PlaybackControl::startClockTimer() {
    if (m_windows) m_windows->startClockTimer();
}

void PlaybackControl::stopClockTimer() {
    if (m_windows) m_windows->stopClockTimer();
}

void PlaybackControl::AddFRecentFile(const QString &xFile) {
    if (m_windows) m_windows->AddFRecentFile(xFile);
}

void PlaybackControl::setCaption(const QString &xCaption) {
    if (m_windows) m_windows->setCaption(xCaption);
}

// Reading the frame starts walks the whole file: it runs beside the window
// and is called off when the video closes.
struct PlaybackControl::IndexJob {
    std::atomic_bool cancel{false};
    std::thread thread;
};

PlaybackControl::~PlaybackControl() {
    stopFrameIndex();
}

void PlaybackControl::startFrameIndex(const QString &xFile, double xFps) {
    stopFrameIndex();
    m_index = std::make_unique<IndexJob>();
    m_indexPending = true;
    IndexJob *job = m_index.get();
    const int generation = m_indexGeneration;
    job->thread = std::thread([this, job, xFile, xFps, generation] {
        const QList<qint64> starts = FrameIndex::variableFrameStarts(xFile, xFps, &job->cancel);
        if (job->cancel.load()) return;
        QMetaObject::invokeMethod(
            this, [this, generation, starts] { applyFrameStarts(generation, starts); },
            Qt::QueuedConnection);
    });
}

void PlaybackControl::stopFrameIndex() {
    ++m_indexGeneration;
    m_indexPending = false;
    if (!m_index) return;
    m_index->cancel = true;
    if (m_index->thread.joinable()) m_index->thread.join();
    m_index.reset();
}

void PlaybackControl::applyFrameStarts(int xGeneration, const QList<qint64> &xStarts) {
    // A video opened or closed since then has frames of its own.
    if (xGeneration != m_indexGeneration) return;
    m_indexPending = false;
    if (!xStarts.isEmpty() && !m_videoPath.isEmpty()) {
        m_units.setFrameStarts(xStarts);
        if (m_windows) m_windows->showLength();
        showPosition();
    }
    emit frameIndexDone();
}

bool PlaybackControl::isPictureFile(const QString &xFile) {
    const QString ext = QFileInfo(xFile).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("bmp");
}

// ---- State and sound ----------------------------------------------------------------------

bool PlaybackControl::IsPause() const {
    return playerState() == Player::StatePaused;
}

bool PlaybackControl::IsPlaying() const {
    const int state = playerState();
    return state == Player::StatePlaying || state == Player::StateBuffering;
}

void PlaybackControl::setSound(bool xOn, int xVolume) {
    m_sound = xOn;
    m_volume = xVolume;
}

void PlaybackControl::toggleSound() {
    m_sound = !m_sound;
    if (m_player) m_player->SetAudioVolume(m_sound ? m_volume : 0);
}

void PlaybackControl::setVolume(int xLevel) {
    m_volume = xLevel;
    if (m_player) m_player->SetAudioVolume(m_volume);
    m_sound = true;
}

// ---- Commands -----------------------------------------------------------------------------

void PlaybackControl::SetFramePosM(qint64 xPos) {
    m_pos = xPos;
    if (m_player) m_player->SetVideoPosInMs(xPos);
    showPosition();
}

void PlaybackControl::SetVlcPos(qint64 xPos) {
    if (m_player) m_player->SetVideoPosInMs(qMax<qint64>(0, xPos));
    showPosition();
}

void PlaybackControl::btnPause() {
    if (!IsPlaying()) return;
    m_player->Pause();
    m_pos = m_player->GetVideoPosInMs();
    if (m_windows) m_windows->showPlaying(false);
    // The display shows the frame that stays on screen, not the last time
    // reported while playing.
    showPosition();
}

void PlaybackControl::btnResume() {
    if (!IsPause()) return;
    if (m_windows) m_windows->showPlaying(true);
    m_player->Resume();
}

void PlaybackControl::btnStart(int ok) {
    if (m_windows) m_windows->showVideo();
    const bool rows = movesRows();
    if (rows) m_engine->clearExplicitSelection();
    if (IsPlaying()) {
        btnPause();
    } else if (IsPause()) {
        btnResume();
    } else {
        if (rows && LastUsedRow(m_session->StringGridAA) > 0)
            SelectRow(m_session->currentMeasuredGrid(), 1);
        if (m_player && !m_videoPath.isEmpty() && QFileInfo(m_videoPath).isFile()) {
            m_player->Play(m_videoPath);
            if (m_windows) m_windows->showPlaying(true);
        }
    }
    const qint64 origin = m_units.studyOrigin();
    if (ok == 0 && origin > 0 && m_pos < origin) SetFramePosM(origin);
    m_lenHM = m_units.Convert(TimeUnits::MSec, TimeUnits::HM, double(m_len));
    if (rows) {
        m_session->setElementCount(
            qMax(m_session->elementCount(), LastUsedRow(m_session->StringGridAA)));
        m_rowFZ = m_engine->GetRowFZHM();
        if (m_rowFZ < 1) {
            m_windows->selectFirstElementQuietly();
            if (ok == 0 && m_pos != origin) SetFramePosM(origin);
        }
        SetRowSelect(m_session->StringGridAA, true);
        m_engine->SyncAA();
    }
    m_playNext = -1;
}

void PlaybackControl::btnStop() {
    if (m_windows) m_windows->showVideo();
    btnPause();
    if (movesRows()) {
        SetFramePosM(m_units.studyOrigin());
        m_engine->setFollowedTime(0);
        m_windows->hideVideoControl();
        m_rowFZ = 0;
        m_engine->SetRowStart(0);
        m_engine->SyncAA();
        showPosition();
        SetRowSelect(m_session->StringGridAA, true);
    } else {
        SetFramePosM(0);
    }
    if (m_windows) m_windows->showTrackFraction(0);
}

void PlaybackControl::play() {
    if (movesRows()) m_engine->SetRowStart(m_pos - m_units.studyOrigin());
    btnStart(1);
}

void PlaybackControl::playNext() {
    const double saved = m_rowFZ;
    btnStart(0);
    m_playNext = saved;
}

void PlaybackControl::positionAtPoint(int xRow) {
    if (!m_session || !m_engine) return;
    StringGrid &grid = m_session->currentMeasuredGrid();
    if (xRow < 1 || xRow >= grid.gridRowCount()) return;
    if (!m_session->mainWindow().IsPlaying()) CheckEnde();
    m_engine->setFollowing(false);
    SelectRow(grid, xRow);
    m_engine->SyncAA();
    m_engine->SetPosMGrid();
    // Positioning selects the row whose time the player now shows (the one
    // above); the clicked row stays, and so does its element.
    SelectRow(grid, xRow);
    m_engine->SyncAA();
    m_engine->setFollowing(true);
}

void PlaybackControl::CheckEnde() {
    const int state = playerState();
    if (state == Player::StatePlaying || state == Player::StatePaused) return;
    if (!m_player || m_videoPath.isEmpty() || !QFileInfo(m_videoPath).isFile()) return;
    m_player->Play(m_videoPath);
    waitForMedium(kMediumTimeoutMs);
    btnPause();
}

void PlaybackControl::step(qint64 xDelta) {
    if (m_pos == 0 && m_player) m_pos = m_player->GetVideoPosInMs();
    const int state = playerState();
    if (xDelta != 0 && m_units.framesPerSecond() > 0 &&
        (state == Player::StatePaused || state == Player::StateEnded)) {
        // A unit shorter than a frame (TMU at 25 frames per second) would
        // land in the frame on screen again: the step shows at least the
        // next frame, or the previous one going back.
        const qint64 from = m_units.frameAt(m_pos), to = m_units.frameAt(m_pos + xDelta);
        if ((xDelta > 0 && to <= from) || (xDelta < 0 && to >= from)) {
            frameStep(xDelta > 0 ? 1 : -1);
            return;
        }
    }
    m_pos = qBound<qint64>(0, m_pos + xDelta, qMax<qint64>(0, m_len));
    if (m_player) m_player->SetVideoPosInMs(m_pos);
    showPosition();
}

// A frame is one picture of the video: stepping by the rounded frame length
// would miss frames whose start lies a fraction of a millisecond later
// (29.97 frames per second), so a paused player steps by its own frames.
void PlaybackControl::frameStep(int xDirection) {
    const int state = playerState();
    if (state == Player::StatePaused || (state == Player::StateEnded && xDirection < 0)) {
        if (xDirection > 0) {
            if (m_len > 0 && m_pos >= m_len) return;
            m_player->FrameStep();
        } else {
            m_player->FrameBackStep();
        }
        return;
    }
    step(xDirection * m_units.frameStep());
}

void PlaybackControl::unitStep(int xDirection) {
    if (m_units.currentUnit() == TimeUnits::Frame)
        frameStep(xDirection);
    else
        step(xDirection * m_units.unitStep());
}

void PlaybackControl::measuringPointStep(int xDirection) {
    if (movesRows()) {
        // The engine picks and selects the row; the player goes there from
        // here (key -> this -> engine, this -> player).
        SetFramePosM(m_engine->measuringPointTarget(xDirection, m_lenHM, m_len));
        SetTrackPos();
        return;
    }
    if (xDirection < 0)
        btnStop();
    else
        SetFramePosM(m_len);
}

QString PlaybackControl::enterPosition(const QString &xText) {
    const TimeUnits::PositionEntry entry = m_units.enterPosition(xText, m_len);
    if (entry.empty) return QString();
    SetFramePosM(entry.target);
    if (movesRows()) {
        m_engine->SetFramePos(double(entry.time));
        m_engine->SyncAA();
    }
    return entry.beyondEnd ? entry.lengthText : QString();
}

void PlaybackControl::trackMoved(qint64 xMs) {
    m_pos = qBound<qint64>(0, xMs, qMax<qint64>(0, videoLength()));
    SetVlcPos(m_pos);
}

void PlaybackControl::setScrubbing(bool xOn) {
    if (m_player) m_player->setScrubbing(xOn);
}

void PlaybackControl::prefetch(qint64 xMs) {
    if (m_player && !m_videoPath.isEmpty()) m_player->Prefetch(xMs);
}

void PlaybackControl::prefetchEntry(const QString &xText) {
    const TimeUnits::PositionEntry entry = m_units.enterPosition(xText, m_len);
    if (!entry.empty) prefetch(entry.target);
}

void PlaybackControl::refreshFromPlayer() {
    if (m_player) m_pos = m_player->GetVideoPosInMs();
}

// ---- Player events ------------------------------------------------------------------------

void PlaybackControl::onTimeChanged(qint64 xTime) {
    if (m_suppress || m_videoPath.isEmpty()) return;
    m_pos = xTime;
    showPosition();
}

// The track bar counts milliseconds: the position itself places it, not the
// fraction of the length.
void PlaybackControl::onPositionChanged() {
    if (m_suppress || !m_player) return;
    m_pos = m_player->GetVideoPosInMs();
    if (m_windows) m_windows->showTrackPosition();
}

qint64 PlaybackControl::videoLength() const {
    const qint64 own = m_videoPath.isEmpty() || !m_player ? 0 : m_player->GetVideoLenInMs();
    return own > 0 ? own : m_len;
}

void PlaybackControl::onEndReached() {
    m_suppress = false;
    const qint64 playerTime = m_player ? m_player->GetVideoPosInMs() : 0;
    if (m_len == 0 && playerTime > 0) {
        m_len = playerTime;
        if (m_session)
            m_session->setHeaderValue(QStringLiteral("DOD_vdLen"), QString::number(m_len));
        if (m_windows) m_windows->showLength();
    }
    if (m_windows) m_windows->showPlaying(false);
    SetFramePosM(m_len);
}

// ---- Opening ------------------------------------------------------------------------------

qint64 PlaybackControl::FGetVideoLen(const QString &xFile) const {
    if (!m_session) return 0;
    const QString len = TrimBlanks(m_session->headerValue(QStringLiteral("DOD_vdLen")));
    if (len.isEmpty() || len == QLatin1String("0")) return 0;
    const QString stored = TrimBlanks(m_session->headerValue(QStringLiteral("DOD_vdFile")));
    if (stored.compare(QFileInfo(xFile).fileName(), Qt::CaseInsensitive) != 0) return 0;
    return qMax<qint64>(0, len.toLongLong());
}

bool PlaybackControl::waitForMedium(int xTimeoutMs) {
    return waitUntil(
        [this] {
            const int s = playerState();
            return s != Player::StateOpening && s != Player::StateNothing;
        },
        xTimeoutMs);
}

void PlaybackControl::closeVideo() {
    // No video, no length: the data window then records with the study
    // clock instead of a player that holds nothing of this study.
    stopFrameIndex();
    m_videoPath.clear();
    m_len = 0;
    m_pos = 0;
    m_videoWidth = m_videoHeight = -1;
    if (m_player) m_player->Stop();
    if (m_windows) m_windows->showPlaying(false);
    // Nothing of the previous video may stay on display, nor count its frames.
    m_units.setFrameStarts({});
    m_units.resetDisplayPosition();
    if (m_windows) m_windows->videoClosed();
}

void PlaybackControl::videoFailed(const QString &xFile) {
    closeVideo();
    m_dialogs.error(m_dialogs.tr(QStringLiteral("Das Video kann nicht abgespielt werden:\n")) +
                    xFile);
}

bool PlaybackControl::OpenFile(const QString &xFile) {
    if (isPictureFile(xFile)) {
        // A picture is no video: the window works with the clock.
        closeVideo();
        return false;
    }
    bool loaded = OpenFileS(xFile);
    if (loaded && m_len <= 0) {
        pause(100);
        loaded = OpenFileS(xFile);
    }
    return loaded;
}

void PlaybackControl::awaitFirstPicture() {
    if (m_windows && m_player && !m_videoPath.isEmpty()) m_windows->awaitFirstPicture();
}

bool PlaybackControl::OpenFileS(const QString &xFile) {
    // Without a player (the command-line program) no video opens.
    if (!m_player || !m_session || xFile.isEmpty() || !QFileInfo(xFile).isFile()) {
        closeVideo();
        return false;
    }
    m_videoPath = xFile;
    // The wall clock keeps running for a study without a video opened
    // after this one (only the marker file switches it off for good): a
    // clock that stands still would show a wrong time of day.
    m_units.setStudyOrigin(0);
    m_player->SetAudioVolume(0);
    if (m_windows) m_windows->videoOpening(xFile);
    m_len = 0;

    m_player->Play(xFile);
    if (m_player->GetState() == Player::StateError) {
        videoFailed(xFile);
        return false;
    }
    if (m_windows) m_windows->showControls(true);
    m_len = FGetVideoLen(xFile);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_windows) m_windows->showOpenedNote(xFile);

    // The player must hold the medium before it can be paused at the start;
    // one it cannot read it reports at once.
    const bool started = waitForMedium(kMediumTimeoutMs);
    if (started && m_player->GetState() != Player::StateError) {
        // A video has its picture size once its first frame is shown;
        // without one the file holds no video (sound only, or junk that
        // happened to pass for a medium).
        waitUntil([this] { return m_player->GetVideoWidth() > 0; }, kPictureTimeoutMs);
    }
    if (!started || m_player->GetState() == Player::StateError || m_player->GetVideoWidth() <= 0) {
        videoFailed(xFile);
        return false;
    }
    // The video replaces a running study clock as the time source.
    if (m_studyClock && m_studyClock->isRunning()) m_studyClock->EndeUhr();
    double fps = 0;
    if (m_len > 0) {
        fps = StrToFloatAny(m_session->headerValue(QStringLiteral("DOD_vdBilderSek")));
        m_videoWidth = StrToIntLead(m_session->headerValue(QStringLiteral("DOD_vw")));
        m_videoHeight = StrToIntLead(m_session->headerValue(QStringLiteral("DOD_vh")));
    } else {
        m_videoWidth = m_videoHeight = -1;
        // A medium whose length is not known soon (a raw stream) plays on
        // without one.
        waitUntil([this] { return m_player->GetVideoLenInMs() > 0; }, kPictureTimeoutMs);
        m_videoWidth = m_player->GetVideoWidth();
        m_videoHeight = m_player->GetVideoHeight();
        fps = m_player->GetVideoFps();
        const qint64 len = m_player->GetVideoLenInMs();
        if (len > 0) {
            // Some margin beyond the last frame, as the study has always kept it.
            m_len = len + 500;
            m_session->setHeaderValue(QStringLiteral("DOD_vdLen"), QString::number(m_len));
            m_session->setHeaderValue(QStringLiteral("DOD_vdFile"),
                                      QFileInfo(xFile).fileName().toLower());
            m_session->setHeaderValue(
                QStringLiteral("DOD_vdBilderSek"),
                generalFloatText(fps > 0 ? fps : 15, SystemFormat::instance().decimalSeparator()));
            m_session->setHeaderValue(QStringLiteral("DOD_vw"), QString::number(m_videoWidth));
            m_session->setHeaderValue(QStringLiteral("DOD_vh"), QString::number(m_videoHeight));
        }
    }
    // The picture's shape is the file's own: the size the study kept may be
    // that of another file (a copy converted since), and a 4:3 picture must
    // not be drawn in a 16:9 frame.
    if (m_player->GetVideoWidth() > 0 && m_player->GetVideoHeight() > 0) {
        m_videoWidth = m_player->GetVideoWidth();
        m_videoHeight = m_player->GetVideoHeight();
    }
    if (m_videoWidth <= 0 || m_videoHeight <= 0) m_videoWidth = m_videoHeight = -1;
    if (m_windows) m_windows->videoSizeKnown();
    const double shownRate = m_units.framesPerSecond();
    m_units.setFramesPerSecond(fps > 0 ? fps : 15);
    // Times shown in frames count the frames of this video.
    if (m_units.currentUnit() == TimeUnits::Frame && m_units.framesPerSecond() != shownRate) {
        m_session->ReadColEHT(m_session->StringGrid1, DefinitionStore::MeasuredTriple, 1);
        m_session->ReadColEHT(m_session->StringGrid2, DefinitionStore::MeasuredTriple, 1);
        m_session->ReadColEHT(m_session->StringGrid3, DefinitionStore::IntervalTriple, 1);
        m_session->ReadColEHT_EZ(m_session->StringGrid3);
    }
    startFrameIndex(xFile, fps > 0 ? fps : 15);
    if (m_windows) m_windows->showLength();
    showPosition();
    if (m_windows) m_windows->showTrackFraction(0);
    m_units.setClockFromVideo(QFileInfo(xFile).lastModified(), m_len);
    btnStop();
    if (m_sound) m_player->SetAudioVolume(m_volume);
    return true;
}
