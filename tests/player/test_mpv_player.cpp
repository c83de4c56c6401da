// The libmpv player on generated videos whose frames carry their own number
// as a bit band: the frame the view shows is read back and compared with the
// frame that the reported or requested time belongs to.
#include "player/frame_cache.h"
#include "player/frame_decoder.h"
#include "player/mpv_player.h"
#include "player/video_view.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QOpenGLWidget>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <numeric>

#include "test_video.h"

namespace {

constexpr int VideoWidth = 320;
constexpr int VideoHeight = 240;
constexpr int SettleTimeout = 20000;

// A player with a view of the video's size: OpenGL under an X server (the
// tests run there too, under Xvfb), libmpv's software renderer offscreen.
struct Rig {
    MpvPlayer player{QStringLiteral("null")};
    VideoView view{&player, nullptr, VideoView::Renderer::Auto};

    Rig() {
        view.resize(VideoWidth, VideoHeight);
        view.show();
    }
    int shownFrame() { return bandNumber(view.grabFrame()); }
    // What the widget paints (through OpenGL under an X server).
    int paintedFrame() { return bandNumber(view.grab().toImage()); }
    bool cacheIdle() {
        return QTest::qWaitFor([&] { return !player.frameCache().busy(); }, SettleTimeout);
    }
};

// The bytes of n frames of the test videos at the view's size.
constexpr qint64 framesBytes(int n) {
    return qint64(n) * VideoWidth * VideoHeight * 4;
}

} // namespace

class TestMpvPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutMedium();
    void medium_data() { videoRows(); }
    void medium();
    void exactSeeks_data() { videoRows(); }
    void exactSeeks();
    void frameSteps_data() { videoRows(); }
    void frameSteps();
    void pauseShowsReportedFrame_data() { videoRows(); }
    void pauseShowsReportedFrame();
    void endOfMedium_data() { videoRows(); }
    void endOfMedium();
    void draggingLandsOnTheLastWish();
    void withoutView();
    void snapshotAtNativeSize();
    void rateAndVolumeBounds_data();
    void rateAndVolumeBounds();
    void repaintIsNoNewFrame();
    void variableFrameRate();
    void cachedSteps_data();
    void cachedSteps();
    void cacheBoundAndFallback();
    void cacheReleasedOnPlay();
    void decoderSkipsBeforeItsTime_data();
    void decoderSkipsBeforeItsTime();
    void stepsBackRightAfterSeek_data();
    void stepsBackRightAfterSeek();
    void prefetchAndScrubKeepLandingsExact_data();
    void prefetchAndScrubKeepLandingsExact();

private:
    void videoRows();
    // Opens the video paused on its first frame.
    bool open(Rig &rig, const Video &video);
    // Runs action and waits until its seek or step has landed.
    template <typename Action> bool settle(Rig &rig, Action action);

    QTemporaryDir m_dir;
    QMap<QString, Video> m_videos;
    QString m_gop12;
};

void TestMpvPlayer::initTestCase() {
    QVERIFY(m_dir.isValid());
    struct VideoDef {
        const char *name;
        const char *rate;
        qint64 num, den;
        int gop, frames;
        bool audio;
    };
    // Sound changes how libmpv reports the end, so two of them have it.
    const VideoDef defs[] = {
        {"25 fps, keyframe every 12", "25", 25, 1, 12, 60, false},
        {"25 fps, keyframe every 250, sound", "25", 25, 1, 250, 60, true},
        {"29.97 fps, keyframe every 12, sound", "30000/1001", 30000, 1001, 12, 72, true},
        {"29.97 fps, keyframe every 250", "30000/1001", 30000, 1001, 250, 72, false},
    };
    const QString script = QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh");
    int n = 0;
    for (const VideoDef &def : defs) {
        Video video;
        video.file = m_dir.filePath(QStringLiteral("video%1.mp4").arg(n++));
        video.num = def.num;
        video.den = def.den;
        video.frames = def.frames;
        QStringList args{script,
                         "--rate",
                         def.rate,
                         "--gop",
                         QString::number(def.gop),
                         "--frames",
                         QString::number(def.frames),
                         "--size",
                         QStringLiteral("%1x%2").arg(VideoWidth).arg(VideoHeight)};
        if (def.audio) args << "--audio";
        args << video.file;
        QProcess make;
        make.start(QStringLiteral("bash"), args);
        QVERIFY2(make.waitForFinished(120000), "the test-video script did not finish");
        QVERIFY2(make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0,
                 make.readAllStandardError().constData());
        QVERIFY(QFileInfo(video.file).size() > 0);
        m_videos.insert(QString::fromLatin1(def.name), video);
        if (def.gop == 12 && !def.audio) m_gop12 = QString::fromLatin1(def.name);
    }
}

void TestMpvPlayer::videoRows() {
    QTest::addColumn<QString>("name");
    for (auto it = m_videos.cbegin(); it != m_videos.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

bool TestMpvPlayer::open(Rig &rig, const Video &video) {
    rig.player.Play(video.file);
    if (!QTest::qWaitFor([&] { return rig.player.GetState() == Player::StatePlaying; },
                         SettleTimeout))
        return false;
    rig.player.Pause();
    return settle(rig, [&] { rig.player.SetVideoPosInMs(0); });
}

template <typename Action> bool TestMpvPlayer::settle(Rig &rig, Action action) {
    QSignalSpy finished(&rig.player, &Player::seekFinished);
    action();
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, SettleTimeout) &&
           !rig.player.IsSeeking();
}

void TestMpvPlayer::withoutMedium() {
    Rig rig;
    QSignalSpy times(&rig.player, &Player::timeChanged);
    QCOMPARE(rig.player.GetState(), int(Player::StateNothing));
    rig.player.SetVideoPosInMs(1000);
    rig.player.Resume();
    rig.player.Pause();
    rig.player.FrameStep();
    QCOMPARE(rig.player.GetState(), int(Player::StateNothing));
    QCOMPARE(rig.player.GetVideoPosInMs(), 0);
    QCOMPARE(rig.player.GetVideoLenInMs(), 0);
    QCOMPARE(rig.player.GetVideoFps(), 0.0);
    QCOMPARE(rig.player.GetVideoWidth(), 0);
    QVERIFY(times.isEmpty());
    QVERIFY(!rig.player.Snapshot(m_dir.filePath("none.png")));

    // A file that cannot be played ends in the error state.
    rig.player.Play(m_dir.filePath("missing.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.player.GetState(), int(Player::StateError), SettleTimeout);
    QCOMPARE(rig.player.GetVideoPosInMs(), 0);

    // Stop releases the medium.
    QVERIFY(open(rig, m_videos.value(m_gop12)));
    rig.player.Stop();
    QCOMPARE(rig.player.GetState(), int(Player::StateStopped));
    QCOMPARE(rig.player.GetVideoPosInMs(), 0);
    QVERIFY(!rig.player.IsPlay());

    // The failure of a file replaced at once does not reach its successor.
    rig.player.Play(m_dir.filePath("missing.mp4"));
    QVERIFY(open(rig, m_videos.value(m_gop12)));
    QCOMPARE(rig.player.GetState(), int(Player::StatePaused));
    QCOMPARE(rig.shownFrame(), 0);
}

void TestMpvPlayer::medium() {
    QFETCH(QString, name);
    const Video video = m_videos.value(name);
    Rig rig;
    QVERIFY(open(rig, video));
    // The container rounds the length to its own time scale.
    QVERIFY2(qAbs(rig.player.GetVideoLenInMs() - video.lengthMs()) <= 1,
             qPrintable(QString::number(rig.player.GetVideoLenInMs())));
    QVERIFY(qAbs(rig.player.GetVideoFps() - double(video.num) / video.den) < 1e-3);
    QCOMPARE(rig.player.GetVideoWidth(), VideoWidth);
    QCOMPARE(rig.player.GetVideoHeight(), VideoHeight);
    QCOMPARE(rig.player.GetState(), int(Player::StatePaused));
    QCOMPARE(rig.player.GetVideoPosInMs(), 0);
    QCOMPARE(rig.shownFrame(), 0);
}

void TestMpvPlayer::exactSeeks() {
    QFETCH(QString, name);
    const Video video = m_videos.value(name);
    Rig rig;
    QVERIFY(open(rig, video));

    // Frame starts and their neighbours, before and after the end, then
    // random times forward and backward.
    QList<qint64> targets;
    for (int k : {1, 2, 11, 12, 13, 24, video.frames - 1}) {
        const qint64 start = k * 1000 * video.den / video.num; // exact or just below
        targets << start << start + 1 << start - 1;
    }
    targets << 0 << video.lengthMs() << video.lengthMs() + 500 << 7;
    QRandomGenerator random(20240611u + quint32(video.frames + video.num));
    for (int i = 0; i < 60; ++i)
        targets << random.bounded(qint64(0), video.lengthMs() + 100);

    QStringList misses;
    int exact = 0;
    for (qint64 target : targets) {
        QSignalSpy times(&rig.player, &Player::timeChanged);
        QVERIFY(settle(rig, [&] {
            rig.player.SetVideoPosInMs(target);
            // Paused, the time event comes at once with the requested time.
            QVERIFY(!times.isEmpty());
            QCOMPARE(times.first().first().toLongLong(), target);
            QCOMPARE(rig.player.GetVideoPosInMs(), target);
        }));
        const int expected = video.frameAt(target);
        const int shown = rig.shownFrame();
        const qint64 pos = rig.player.GetVideoPosInMs();
        if (shown == expected && pos == video.msOf(expected) &&
            times.last().first().toLongLong() == pos && video.frameAt(pos) == expected)
            ++exact;
        else
            misses << QStringLiteral("seek %1 ms: frame %2 shown at %3 ms, expected frame %4")
                          .arg(target)
                          .arg(shown)
                          .arg(pos)
                          .arg(expected);
    }
    qInfo("%s: %d of %d seeks landed exactly", qPrintable(name), exact, int(targets.size()));
    QVERIFY2(misses.isEmpty(), qPrintable(misses.join('\n')));
}

void TestMpvPlayer::frameSteps() {
    QFETCH(QString, name);
    const Video video = m_videos.value(name);
    Rig rig;
    QVERIFY(open(rig, video));

    // From two frames before the keyframe at 12 across it and back, then
    // back to the first frame, where a step back stays.
    const int from = 10;
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(from)); }));
    QCOMPARE(rig.shownFrame(), from);
    QList<int> path;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(settle(rig, [&] { rig.player.FrameStep(); }));
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(from + i + 1));
        path << rig.shownFrame();
    }
    for (int i = 0; i < 4 + from + 1; ++i) {
        QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
        const int expected = qMax(0, from + 3 - i);
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(expected));
        path << rig.shownFrame();
    }
    QList<int> expected{11, 12, 13, 14};
    for (int k = 13; k >= 0; --k)
        expected << k;
    expected << 0;
    QCOMPARE(path, expected);
    qInfo("%s: %d of %d frame steps landed exactly", qPrintable(name),
          int(std::inner_product(path.cbegin(), path.cend(), expected.cbegin(), 0, std::plus<>(),
                                 std::equal_to<>())),
          int(path.size()));
    QCOMPARE(rig.player.GetState(), int(Player::StatePaused));
}

void TestMpvPlayer::pauseShowsReportedFrame() {
    QFETCH(QString, name);
    const Video video = m_videos.value(name);
    Rig rig;
    QVERIFY(open(rig, video));
    for (int round = 0; round < 3; ++round) {
        QSignalSpy times(&rig.player, &Player::timeChanged);
        rig.player.Resume();
        QCOMPARE(rig.player.GetState(), int(Player::StatePlaying));
        QTRY_VERIFY_WITH_TIMEOUT(times.size() >= 4, SettleTimeout);
        rig.player.Pause();
        QCOMPARE(rig.player.GetState(), int(Player::StatePaused));
        const qint64 pos = rig.player.GetVideoPosInMs();
        QCOMPARE(video.msOf(video.frameAt(pos)), pos);
        // The view catches up with the frame libmpv has shown last.
        QTRY_COMPARE_WITH_TIMEOUT(rig.shownFrame(), video.frameAt(pos), SettleTimeout);
        QCOMPARE(rig.player.GetVideoPosInMs(), pos);
    }
}

void TestMpvPlayer::endOfMedium() {
    QFETCH(QString, name);
    const Video video = m_videos.value(name);
    const int last = video.frames - 1;
    Rig rig;
    QVERIFY(open(rig, video));
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(last - 10)); }));

    QSignalSpy ends(&rig.player, &Player::endReached);
    QSignalSpy times(&rig.player, &Player::timeChanged);
    QSignalSpy positions(&rig.player, &Player::positionChanged);
    rig.player.Resume();
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, SettleTimeout);
    QCOMPARE(rig.player.GetState(), int(Player::StateEnded));
    QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(last));
    QCOMPARE(times.last().first().toLongLong(), video.msOf(last));
    QVERIFY(!positions.isEmpty());
    QVERIFY(qAbs(positions.last().first().toFloat() - float(video.msOf(last)) / video.lengthMs()) <=
            0.001f);
    QCOMPARE(rig.shownFrame(), last);

    // Resume and forward steps do nothing at the end; a step back leaves it.
    rig.player.Resume();
    rig.player.FrameStep();
    QCOMPARE(rig.player.GetState(), int(Player::StateEnded));
    QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
    QCOMPARE(rig.player.GetState(), int(Player::StatePaused));
    QCOMPARE(rig.shownFrame(), last - 1);
    // A step onto the last frame reports that frame's own time.
    QVERIFY(settle(rig, [&] { rig.player.FrameStep(); }));
    QCOMPARE(rig.shownFrame(), last);
    QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(last));
    // Playing on from the last frame ends at once.
    rig.player.Resume();
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, SettleTimeout);
    QCOMPARE(rig.player.GetState(), int(Player::StateEnded));
    QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(last));

    // Going to the media length keeps the end; going back leaves it.
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(rig.player.GetVideoLenInMs()); }));
    QCOMPARE(rig.player.GetState(), int(Player::StateEnded));
    QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(last));
    QCOMPARE(rig.shownFrame(), last);
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(0); }));
    QCOMPARE(rig.player.GetState(), int(Player::StatePaused));
    QCOMPARE(rig.shownFrame(), 0);
    QCOMPARE(ends.size(), 2);
}

void TestMpvPlayer::draggingLandsOnTheLastWish() {
    const Video video = m_videos.value(m_gop12);
    Rig rig;
    QVERIFY(open(rig, video));
    // Seeks asked for faster than they land (a dragged track bar): the
    // player reports the latest wish and lands on it.
    const QList<qint64> wishes{1500, 300, 2100, 900, 1234};
    QVERIFY(settle(rig, [&] {
        for (qint64 ms : wishes) {
            rig.player.SetVideoPosInMs(ms);
            QCOMPARE(rig.player.GetVideoPosInMs(), ms);
        }
        QVERIFY(rig.player.IsSeeking());
    }));
    QCOMPARE(rig.shownFrame(), video.frameAt(1234));
    QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(video.frameAt(1234)));
}

void TestMpvPlayer::withoutView() {
    // Without a view libmpv decodes without drawing: positions stay exact
    // and snapshots still show the frame.
    const Video video = m_videos.value(m_gop12);
    MpvPlayer player(QStringLiteral("null"));
    player.Play(video.file);
    QTRY_COMPARE_WITH_TIMEOUT(player.GetState(), int(Player::StatePlaying), SettleTimeout);
    player.Pause();
    for (qint64 ms : {1999, 41, 1000}) {
        QSignalSpy finished(&player, &Player::seekFinished);
        player.SetVideoPosInMs(ms);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), SettleTimeout);
        QCOMPARE(player.GetVideoPosInMs(), video.msOf(video.frameAt(ms)));
    }
    QSignalSpy finished(&player, &Player::seekFinished);
    player.FrameStep();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), SettleTimeout);
    QCOMPARE(player.GetVideoPosInMs(), video.msOf(video.frameAt(1000) + 1));
    const QString file = m_dir.filePath("viewless.png");
    QVERIFY(player.Snapshot(file));
    QCOMPARE(bandNumber(QImage(file)), video.frameAt(1000) + 1);
}

void TestMpvPlayer::snapshotAtNativeSize() {
    const Video video = m_videos.value(m_gop12);
    Rig rig;
    rig.view.resize(VideoWidth / 2, VideoHeight / 2); // the snapshot ignores the view's size
    QVERIFY(open(rig, video));
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(17) + 5); }));

    // The widget itself paints the frame.
    QTRY_COMPARE_WITH_TIMEOUT(bandNumber(rig.view.grab().toImage()), 17, SettleTimeout);

    const QString file = m_dir.filePath("snap.png");
    QVERIFY(rig.player.Snapshot(file));
    QImageReader reader(file);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(VideoWidth, VideoHeight));
    QCOMPARE(bandNumber(image), 17);
    QVERIFY(!rig.player.Snapshot(m_dir.filePath("no/such/dir/snap.png")));
}

void TestMpvPlayer::rateAndVolumeBounds_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("expectedRate");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("expectedVolume");
    // Out-of-range values leave the previous setting (rate 250, volume 55).
    QTest::newRow("lowest") << 1 << 1 << 0 << 0;
    QTest::newRow("highest") << 1000 << 1000 << 200 << 200;
    QTest::newRow("below") << 0 << 250 << -1 << 55;
    QTest::newRow("above") << 1001 << 250 << 201 << 55;
    QTest::newRow("inside") << 75 << 75 << 120 << 120;
}

void TestMpvPlayer::rateAndVolumeBounds() {
    QFETCH(int, rate);
    QFETCH(int, expectedRate);
    QFETCH(int, volume);
    QFETCH(int, expectedVolume);
    MpvPlayer player(QStringLiteral("null"));
    player.SetPlayRate(250);
    player.SetAudioVolume(55);
    player.SetPlayRate(rate);
    player.SetAudioVolume(volume);
    QCOMPARE(player.GetPlayRate(), expectedRate);
    QCOMPARE(player.GetAudioVolume(), expectedVolume);
}

// A repaint of the picture on screen (an expose, a resize) is no new frame:
// counted as one, it let a frame step end while the old frame still showed.
void TestMpvPlayer::repaintIsNoNewFrame() {
    Rig rig;
    if (rig.view.renderer() != VideoView::Renderer::OpenGL)
        QSKIP("the OpenGL view needs an X server (this test also runs under Xvfb)");
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    // Steps by libmpv, not among cached frames.
    rig.player.setFrameCacheLimit(0);
    const Video video = m_videos.value(m_gop12);
    QVERIFY(open(rig, video));
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(5)); }));
    QOpenGLWidget *surface = rig.view.findChild<QOpenGLWidget *>();
    QVERIFY(surface);

    QSignalSpy shown(&rig.view, &VideoView::frameRendered);
    for (int i = 0; i < 3; ++i) {
        surface->repaint();
        QTest::qWait(30);
    }
    QCOMPARE(shown.size(), 0);

    // Steps with the picture painted again at once: each ends only once its
    // own frame is on screen. (Steps no longer wait for the video clock, so
    // the repaint itself may already draw the new frame.)
    for (int k = 6; k <= 15; ++k) {
        QVERIFY(settle(rig, [&] {
            rig.player.FrameStep();
            surface->repaint();
        }));
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(k));
        QCOMPARE(rig.shownFrame(), k);
    }
}

// A video whose frame rate changes (30, 24 and 50 frames per second, then
// 32/34 ms as phones record): seeks land on the frame that contains the
// time, steps on the neighbouring frame, also after playing across the
// changes.
void TestMpvPlayer::variableFrameRate() {
    const auto startOf = VariableRateVideo::startOf;
    const int frames = VariableRateVideo::kFrames;
    const QString file = m_dir.filePath(QStringLiteral("vfr.mp4"));
    QVERIFY(VariableRateVideo::make(file));
    Video video;
    video.file = file;
    video.frames = frames;
    Rig rig;
    QVERIFY(open(rig, video));

    QList<int> wrong;
    int fromCache = 0; // landings drawn from the frame cache
    const auto check = [&](int expected) {
        if (rig.view.showsPicture()) ++fromCache;
        if (rig.shownFrame() != expected || rig.player.GetVideoPosInMs() != startOf(expected))
            wrong << expected;
    };
    // Seeks to frame starts and into the middle of frames.
    for (int k : {1, 17, 29, 30, 31, 53, 54, 55, 80, 103, 104, 105, 106, 130, 148}) {
        QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(startOf(k)); }));
        check(k);
        const qint64 middle = (startOf(k) + startOf(k + 1)) / 2;
        QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(middle); }));
        check(k);
    }
    // Steps forward across both changes of rate, and back.
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(startOf(26)); }));
    for (int k = 27; k <= 110; ++k) {
        QVERIFY(settle(rig, [&] { rig.player.FrameStep(); }));
        check(k);
    }
    for (int k = 109; k >= 98; --k) {
        QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
        check(k);
    }
    // Played across the change into the jittered part, paused: a seek still
    // lands on the frame that contains the time.
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(startOf(95)); }));
    rig.player.Resume();
    QVERIFY(QTest::qWaitFor([&] { return rig.player.GetVideoPosInMs() > startOf(112); },
                            SettleTimeout));
    rig.player.Pause();
    QVERIFY(QTest::qWaitFor([&] { return !rig.player.IsSeeking(); }, SettleTimeout));
    for (int k : {110, 120, 108, 121}) {
        QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(startOf(k) + 1); }));
        check(k);
    }
    QVERIFY(fromCache > 50);
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("landed wrong for frames %1").arg([&] {
                 QStringList l;
                 for (int k : wrong)
                     l << QString::number(k);
                 return l.join(u' ');
             }())));
}

void TestMpvPlayer::cachedSteps_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("limit");
    for (auto it = m_videos.cbegin(); it != m_videos.cend(); ++it) {
        QTest::newRow(qPrintable(it.key())) << it.key() << FrameCache::DefaultLimit;
        // Five frames: one ahead, three behind; the filler follows each step.
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", five frames")))
            << it.key() << framesBytes(5);
    }
}

// Steps and seeks among cached frames, both ways across keyframes: every
// landing shows the frame of the reported time, drawn from the cache.
void TestMpvPlayer::cachedSteps() {
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    const Video video = m_videos.value(name);
    Rig rig;
    rig.player.setFrameCacheLimit(limit);
    QVERIFY(open(rig, video));
    const int from = 30;
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(from)); }));
    QVERIFY(rig.cacheIdle());
    QVERIFY(rig.player.frameCache().frameCount() >= qMin<qint64>(5, limit / framesBytes(1)));

    QStringList wrong;
    int fromCache = 0;
    const auto check = [&](const QString &what, int expected) {
        QVERIFY(rig.player.frameCache().bytes() <= limit);
        if (rig.view.showsPicture()) ++fromCache;
        const int shown = rig.shownFrame();
        const qint64 pos = rig.player.GetVideoPosInMs();
        if (shown != expected || pos != video.msOf(expected))
            wrong << QStringLiteral("%1: frame %2 shown at %3 ms, expected %4")
                         .arg(what)
                         .arg(shown)
                         .arg(pos)
                         .arg(expected);
    };
    // Back over the keyframes at 24 and 12 (every 12) or none (every 250),
    // with a key press now and then before the step before has landed.
    int expected = from;
    for (int i = 0; i < 20; ++i) {
        QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
        check(QStringLiteral("back"), --expected);
        if (i % 5 == 4) QCOMPARE(rig.paintedFrame(), expected);
    }
    for (int i = 0; i < 14; ++i) {
        QVERIFY(settle(rig, [&] { rig.player.FrameStep(); }));
        check(QStringLiteral("forward"), ++expected);
    }
    QSignalSpy landed(&rig.player, &Player::seekFinished);
    rig.player.FrameBackStep();
    rig.player.FrameBackStep(); // waits for the first
    QTRY_VERIFY_WITH_TIMEOUT(landed.size() == 2 && !rig.player.IsSeeking(), SettleTimeout);
    expected -= 2;
    check(QStringLiteral("two keys"), expected);
    // Seeks to the start of a cached frame, into one and just before one.
    for (int k : {expected - 1, expected - 2, expected + 1}) {
        for (qint64 ms : {video.msOf(k), video.msOf(k) + 5, video.msOf(k + 1) - 1}) {
            QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(ms); }));
            check(QStringLiteral("seek %1").arg(ms), video.frameAt(ms));
        }
    }
    // A snapshot shows the cached frame on screen at the video's own size.
    const QString file = m_dir.filePath(QStringLiteral("cached.png"));
    QVERIFY(rig.player.Snapshot(file));
    QCOMPARE(QImage(file).size(), QSize(VideoWidth, VideoHeight));
    QCOMPARE(bandNumber(QImage(file)), rig.shownFrame());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    QVERIFY2(fromCache > 20, qPrintable(QString::number(fromCache)));
}

// The bound holds; without room, steps go to libmpv, which first leaves the
// cached frame on screen for the right neighbour.
void TestMpvPlayer::cacheBoundAndFallback() {
    const Video video = m_videos.value(m_gop12);
    Rig rig;
    QVERIFY(open(rig, video));
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(26)); }));
    QVERIFY(rig.cacheIdle());
    for (int k = 25; k >= 22; --k) {
        QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
        QVERIFY(rig.view.showsPicture());
        QCOMPARE(rig.shownFrame(), k);
    }
    // Too little room for two frames: nothing is kept.
    rig.player.setFrameCacheLimit(framesBytes(2) - 1);
    QCOMPARE(rig.player.frameCache().bytes(), 0);
    QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
    QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(21));
    QVERIFY(!rig.view.showsPicture());
    QCOMPARE(rig.shownFrame(), 21);
    QCOMPARE(rig.paintedFrame(), 21);

    rig.player.setFrameCacheLimit(FrameCache::DefaultLimit);
    QVERIFY(rig.cacheIdle());
    QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
    QVERIFY(rig.view.showsPicture());
    QCOMPARE(rig.shownFrame(), 20);
    rig.player.setFrameCacheLimit(0);
    for (int k = 21; k <= 23; ++k) {
        QVERIFY(settle(rig, [&] { rig.player.FrameStep(); }));
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(k));
        QVERIFY(!rig.view.showsPicture());
        QCOMPARE(rig.shownFrame(), k);
    }
    QCOMPARE(rig.player.frameCache().frameCount(), 0);
}

// Playing frees the cached frames and starts at the frame on screen, even
// when libmpv was left elsewhere by steps among cached frames.
void TestMpvPlayer::cacheReleasedOnPlay() {
    const Video video = m_videos.value(m_gop12);
    Rig rig;
    QVERIFY(open(rig, video));
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(40)); }));
    QVERIFY(rig.cacheIdle());
    for (int i = 0; i < 10; ++i)
        QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
    QVERIFY(rig.view.showsPicture());
    QCOMPARE(rig.shownFrame(), 30);
    QVERIFY(rig.player.frameCache().frameCount() > 10);

    QSignalSpy times(&rig.player, &Player::timeChanged);
    rig.player.Resume();
    QCOMPARE(rig.player.GetState(), int(Player::StatePlaying));
    QCOMPARE(rig.player.frameCache().frameCount(), 0);
    QCOMPARE(rig.player.frameCache().bytes(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(times.size() >= 3, SettleTimeout);
    QVERIFY(!rig.view.showsPicture());
    // Playing on from frame 30, not from where libmpv was left (40).
    QVERIFY2(times.first().first().toLongLong() > video.msOf(30) &&
                 times.first().first().toLongLong() < video.msOf(39),
             qPrintable(QString::number(times.first().first().toLongLong())));
    rig.player.Pause();
    QVERIFY(QTest::qWaitFor([&] { return !rig.player.IsSeeking(); }, SettleTimeout));
    QCOMPARE(rig.shownFrame(), video.frameAt(rig.player.GetVideoPosInMs()));

    // Paused again before playing began, a seek asked for meanwhile lands.
    for (int i = 0; i < 3; ++i)
        QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
    QVERIFY(rig.view.showsPicture());
    rig.player.Resume();
    rig.player.Pause();
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(3)); }));
    QCOMPARE(rig.shownFrame(), 3);
}

void TestMpvPlayer::decoderSkipsBeforeItsTime_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("from");       // the frame the decoder is sought to
    QTest::addColumn<double>("skipSec"); // frames before this time may be left out
    for (auto it = m_videos.cbegin(); it != m_videos.cend(); ++it) {
        const Video &v = it.value();
        // One of three neighbours is a frame that nothing refers to.
        for (int k : {40, 41, 42})
            QTest::newRow(qPrintable(it.key() + QStringLiteral(", at frame %1's start").arg(k)))
                << it.key() << 0 << double(k) * v.den / v.num;
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", inside a frame")))
            << it.key() << 14 << (v.msOf(29) + 7) / 1000.0;
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", before the sought frame")))
            << it.key() << 20 << v.msOf(3) / 1000.0;
    }
}

// Frames before the time may be left out, frames at or after it never, and
// leaving some out changes no other frame's picture.
void TestMpvPlayer::decoderSkipsBeforeItsTime() {
    QFETCH(QString, name);
    QFETCH(int, from);
    QFETCH(double, skipSec);
    const Video video = m_videos.value(name);
    FrameDecoder decoder;
    QVERIFY(decoder.open(video.file, 0));
    decoder.setSkipBefore(skipSec);
    QVERIFY(decoder.seekBefore(video.msOf(from) / 1000.0));
    QList<int> before, after;
    QStringList wrong;
    do {
        const double sec = decoder.frameSec();
        const int frame = video.frameAt(MpvPlayer::frameTimeToMs(sec));
        const int shown = bandNumber(decoder.picture(QSize(VideoWidth, VideoHeight)));
        if (shown != frame || decoder.pastSkip() != (sec > skipSec - 1e-6))
            wrong << QStringLiteral("frame %1 at %2 s shows %3, past the skip: %4")
                         .arg(frame)
                         .arg(sec)
                         .arg(shown)
                         .arg(decoder.pastSkip());
        (decoder.pastSkip() ? after : before) << frame;
    } while (decoder.next());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    // From the first frame that starts at or after the time on, all of them
    // (from the keyframe on when the decoder was sought past that frame).
    QVERIFY(!after.isEmpty());
    if (before.isEmpty()) QVERIFY(after.first() <= from);
    const int first =
        before.isEmpty() ? after.first() : int(std::ceil(skipSec * video.num / video.den - 1e-6));
    QList<int> all(video.frames - first);
    std::iota(all.begin(), all.end(), first);
    QCOMPARE(after, all);
    if (before.size() > 6) {
        // A third of the frames of these videos are ones nothing refers to.
        QVERIFY2(before.size() < before.last() - before.first() + 1,
                 qPrintable(QStringLiteral("%1 frames decoded from %2 to %3")
                                .arg(before.size())
                                .arg(before.first())
                                .arg(before.last())));
    }

    // Without a time to skip before, every frame is decoded again.
    decoder.setSkipBefore(-qInf());
    QVERIFY(decoder.seekBefore(video.msOf(from) / 1000.0));
    int count = 1;
    while (decoder.next())
        ++count;
    QVERIFY(count >= video.frames - from);
}

void TestMpvPlayer::stepsBackRightAfterSeek_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("first"); // where the cache is filled
    QTest::addColumn<int>("to");    // where the seek goes then
    for (auto it = m_videos.cbegin(); it != m_videos.cend(); ++it) {
        // A little ahead of the frames decoded last, and further on: from
        // there or from a keyframe between.
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", ahead, near")))
            << it.key() << FrameCache::DefaultLimit << 10 << 22;
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", ahead, further")))
            << it.key() << FrameCache::DefaultLimit << 10 << 45;
        // Back before what a small cache holds: from the keyframe.
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", back beyond the cache")))
            << it.key() << framesBytes(12) << 55 << 30;
    }
}

// Steps back at once after a seek, before the cache has filled what lies
// behind: each lands on the frame before, also where the frames decoded for
// the seek meet those decoded before or after.
void TestMpvPlayer::stepsBackRightAfterSeek() {
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    QFETCH(int, first);
    QFETCH(int, to);
    const Video video = m_videos.value(name);
    Rig rig;
    rig.player.setFrameCacheLimit(limit);
    QVERIFY(open(rig, video));
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(first)); }));
    QVERIFY(rig.cacheIdle());
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(to) + 3); }));
    QList<int> path{rig.shownFrame()}, expected{to};
    for (int k = to - 1; k >= to - 16; --k) {
        QVERIFY(settle(rig, [&] { rig.player.FrameBackStep(); }));
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(k));
        path << rig.shownFrame();
        expected << k;
    }
    QCOMPARE(path, expected);
}

// Decoding ahead at a position about to be sought, and seeking while
// scrubbing, change only how soon a frame shows: every seek lands on the
// frame that contains its time, and the steps after it on the neighbours.
void TestMpvPlayer::prefetchAndScrubKeepLandingsExact_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("prefetch"); // the frame decoded ahead, -1: none
    QTest::addColumn<bool>("scrub");
    QTest::addColumn<QList<int>>("seeks"); // frames sought in turn, 3 ms into each
    for (auto it = m_videos.cbegin(); it != m_videos.cend(); ++it) {
        const auto row = [&](const char *what) {
            return &QTest::newRow(
                qPrintable(it.key() + QStringLiteral(", ") + QLatin1String(what)));
        };
        *row("decoded ahead, then sought") << it.key() << 40 << false << QList<int>{40};
        *row("decoded ahead elsewhere") << it.key() << 50 << false << QList<int>{17};
        *row("decoded ahead, then stepped") << it.key() << 45 << false << QList<int>{};
        *row("scrubbed forward") << it.key() << -1 << true << QList<int>{5, 9, 14, 22, 31, 44};
        *row("scrubbed back") << it.key() << -1 << true << QList<int>{50, 47, 38, 26, 13, 2};
    }
}

void TestMpvPlayer::prefetchAndScrubKeepLandingsExact() {
    QFETCH(QString, name);
    QFETCH(int, prefetch);
    QFETCH(bool, scrub);
    QFETCH(QList<int>, seeks);
    const Video video = m_videos.value(name);
    Rig rig;
    QVERIFY(open(rig, video));
    QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(20)); }));
    QVERIFY(rig.cacheIdle());
    if (prefetch >= 0) {
        rig.player.Prefetch(video.msOf(prefetch) + 3);
        // Nothing moves: the frame and the position stay.
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(20));
        QVERIFY(!rig.player.IsSeeking());
        QCOMPARE(rig.shownFrame(), 20);
    }
    if (scrub) rig.player.setScrubbing(true);
    for (int frame : seeks) {
        QVERIFY(settle(rig, [&] { rig.player.SetVideoPosInMs(video.msOf(frame) + 3); }));
        QCOMPARE(rig.shownFrame(), frame);
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(frame));
    }
    if (scrub) rig.player.setScrubbing(false);
    int at = seeks.isEmpty() ? 20 : seeks.last();
    for (int dir : {-1, -1, 1, 1, 1}) {
        QVERIFY(settle(rig, [&] {
            if (dir > 0)
                rig.player.FrameStep();
            else
                rig.player.FrameBackStep();
        }));
        at += dir;
        QCOMPARE(rig.shownFrame(), at);
        QCOMPARE(rig.player.GetVideoPosInMs(), video.msOf(at));
    }
}

QTEST_MAIN(TestMpvPlayer)
#include "test_mpv_player.moc"
