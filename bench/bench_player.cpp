// Our player against raw libmpv, side by side in one process, on textured
// frame-numbered videos (1080p with a keyframe every 50 frames, 4K with one
// every 250): frame steps forward, steps back among cached frames and as the
// first step after a seek (before anything is cached), and exact seeks. Each
// row prints the median and the maximum time until the frame is shown and
// how many landings showed the right frame (read back from the picture); the
// summary prints the ratio of our player's median to raw libmpv's.
//
// Seeks start from a settled player (the cache's filler idle), as an
// analyst's do; steps follow one another at once.
//
// The videos are made once into $ZZ_BENCH_VIDEOS (default
// /tmp/zizivudiz-bench-videos). Pictures are drawn at 1280 x 720 by libmpv's
// software renderer on the offscreen platform, for both players.
#include "player/frame_cache.h"
#include "player/mpv_player.h"
#include "player/video_view.h"

#include "test_video.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const QSize ViewSize(1280, 720);
constexpr int Timeout = 120000;

// Waits as an application's event loop does: woken by the event that comes
// (QTest::qWaitFor sleeps 10 ms between its looks, which would be timed
// too). A timer wakes it every millisecond, for conditions no event tells.
template <typename Condition> void await(Condition condition) {
    QTimer tick;
    tick.start(1);
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > Timeout) {
            std::fprintf(stderr, "timed out waiting\n");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

struct BenchVideo {
    const char *name;
    const char *size;
    const char *bitrate;
    int gop;
    int frames;
    Video video;
};

std::vector<BenchVideo> g_videos = {
    {"1080p GOP 50", "1920x1080", "8M", 50, 300, {}},
    {"4K GOP 250", "3840x2160", "20M", 250, 300, {}},
};

bool makeVideos() {
    QString dir = qEnvironmentVariable("ZZ_BENCH_VIDEOS");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/zizivudiz-bench-videos");
    QDir().mkpath(dir);
    for (BenchVideo &v : g_videos) {
        v.video.frames = v.frames;
        v.video.file = QStringLiteral("%1/%2-gop%3-%4.mp4").arg(dir, v.size).arg(v.gop).arg(v.frames);
        if (QFileInfo::exists(v.video.file)) continue;
        std::fprintf(stderr, "making %s ...\n", qPrintable(v.video.file));
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        make.start(QStringLiteral("bash"),
                   {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh"), "--texture",
                    "--bitrate", v.bitrate, "--size", v.size, "--gop", QString::number(v.gop),
                    "--frames", QString::number(v.frames), v.video.file + ".part.mp4"});
        if (!make.waitForFinished(-1) || make.exitCode() != 0) return false;
        QFile::rename(v.video.file + ".part.mp4", v.video.file);
    }
    return true;
}

// Positions spread over the video, away from its ends.
std::vector<int> positions(const Video &video, int count, int seed) {
    std::vector<int> frames;
    unsigned x = 2463534242u + unsigned(seed);
    for (int i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        frames.push_back(60 + int(x % unsigned(video.frames - 120)));
    }
    return frames;
}

struct Sample {
    std::vector<double> ms;
    int exact = 0;

    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        if (v.empty()) return 0;
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

std::map<std::string, Sample> g_results; // "video|operation|player"

// ---- our player ----------------------------------------------------------------

class Ours {
public:
    explicit Ours(const Video &video) : m_video(video) {
        m_view.resize(ViewSize);
        m_view.show();
        m_player.Play(video.file);
        await([&] { return m_player.GetState() == Player::StatePlaying; });
        m_player.Pause();
        await([&] { return !m_player.IsSeeking(); });
    }
    // The time from the call until the frame is shown and reported.
    template <typename Action> double timed(Action action) {
        QSignalSpy landed(&m_player, &Player::seekFinished);
        QElapsedTimer clock;
        clock.start();
        action();
        await([&] { return !landed.isEmpty() && !m_player.IsSeeking(); });
        return clock.nsecsElapsed() / 1e6;
    }
    bool exact(int frame) {
        return bandNumber(m_view.grabFrame()) == frame &&
               m_player.GetVideoPosInMs() == m_video.msOf(frame);
    }
    void seek(int frame) { timed([&] { m_player.SetVideoPosInMs(m_video.msOf(frame)); }); }
    double seekTimed(int frame) {
        return timed([&] { m_player.SetVideoPosInMs(m_video.msOf(frame)); });
    }
    double step(int dir) {
        return timed([&] { dir > 0 ? m_player.FrameStep() : m_player.FrameBackStep(); });
    }
    void cacheFilled() {
        await([&] { return !m_player.frameCache().busy(); });
    }

private:
    Video m_video;
    MpvPlayer m_player{QStringLiteral("null")};
    VideoView m_view{&m_player, nullptr, VideoView::Renderer::Software};
};

// ---- raw libmpv, set up as our player sets it up --------------------------------

class Raw {
public:
    explicit Raw(const Video &video) : m_video(video), m_image(ViewSize, QImage::Format_RGBX8888) {
        m_mpv = mpv_create();
        for (auto [name, value] :
             {std::pair{"config", "no"}, {"terminal", "no"}, {"load-scripts", "no"},
              {"osd-level", "0"}, {"hwdec", "no"}, {"vo", "libmpv"}, {"idle", "yes"},
              {"pause", "yes"}, {"keep-open", "yes"}, {"hr-seek", "yes"},
              {"hr-seek-framedrop", "no"}, {"ao", "null"}})
            mpv_set_option_string(m_mpv, name, value);
        mpv_initialize(m_mpv);
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_create(&m_ctx, m_mpv, params);
        mpv_render_context_set_update_callback(
            m_ctx, [](void *self) { static_cast<Raw *>(self)->m_update = true; }, this);
        const QByteArray file = video.file.toUtf8();
        const char *load[] = {"loadfile", file.constData(), nullptr};
        mpv_command(m_mpv, load);
        waitFor(MPV_EVENT_PLAYBACK_RESTART);
    }
    ~Raw() {
        mpv_render_context_free(m_ctx);
        mpv_terminate_destroy(m_mpv);
    }
    double seekTimed(int frame) {
        // The start of the frame: libmpv's exact seek shows the first frame
        // at or after its target.
        const QByteArray at = QByteArray::number(double(frame) * m_video.den / m_video.num, 'f', 9);
        return timed({"seek", at.constData(), "absolute+exact"}, MPV_EVENT_PLAYBACK_RESTART);
    }
    void seek(int frame) { seekTimed(frame); }
    double step(int dir) {
        if (dir < 0) return timed({"frame-back-step"}, MPV_EVENT_PLAYBACK_RESTART);
        // A forward step is done when the next frame is drawn.
        const double before = time();
        QElapsedTimer clock;
        clock.start();
        m_drawn = false;
        command({"frame-step"});
        while (!(m_drawn && time() != before) && clock.elapsed() < Timeout)
            pump(0.001);
        return clock.nsecsElapsed() / 1e6;
    }
    bool exact(int frame) {
        const qint64 ms = MpvPlayer::frameTimeToMs(time());
        render();
        return bandNumber(m_image) == frame && ms == m_video.msOf(frame);
    }
    void cacheFilled() {}

private:
    double timed(std::initializer_list<const char *> args, mpv_event_id until) {
        QElapsedTimer clock;
        clock.start();
        command(args);
        waitFor(until);
        return clock.nsecsElapsed() / 1e6;
    }
    void command(std::initializer_list<const char *> args) {
        std::vector<const char *> argv(args);
        argv.push_back(nullptr);
        mpv_command(m_mpv, argv.data());
    }
    double time() {
        double t = -1;
        mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &t);
        return t;
    }
    void render() {
        int size[2] = {ViewSize.width(), ViewSize.height()};
        size_t stride = size_t(m_image.bytesPerLine());
        char format[] = "rgb0";
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                     {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, m_image.bits()},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_ctx, params);
    }
    // Events and pictures, as a front end on one thread handles them.
    mpv_event_id pump(double wait) {
        if (m_update.exchange(false) && (mpv_render_context_update(m_ctx) & MPV_RENDER_UPDATE_FRAME)) {
            render();
            m_drawn = true;
        }
        return mpv_wait_event(m_mpv, wait)->event_id;
    }
    void waitFor(mpv_event_id id) {
        QElapsedTimer clock;
        clock.start();
        while (pump(0.001) != id && clock.elapsed() < Timeout) {
        }
    }

    Video m_video;
    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_ctx = nullptr;
    std::atomic_bool m_update{false};
    bool m_drawn = false;
    QImage m_image;
};

// ---- the operations --------------------------------------------------------------

enum class Operation { Forward, BackInCache, BackAfterSeek, Seek };

const char *operationName(Operation op) {
    switch (op) {
    case Operation::Forward: return "step forward";
    case Operation::BackInCache: return "step back, cached";
    case Operation::BackAfterSeek: return "first step back after a seek";
    case Operation::Seek: return "exact seek";
    }
    return "";
}

template <typename PlayerRig>
void measure(benchmark::State &state, const BenchVideo &bv, Operation op, const char *who) {
    const Video &video = bv.video;
    const bool big = bv.gop > 100;
    Sample sample;
    for (auto _ : state) {
        PlayerRig rig(video);
        const auto record = [&](double ms, int frame) {
            sample.ms.push_back(ms);
            if (rig.exact(frame)) ++sample.exact;
        };
        switch (op) {
        case Operation::Forward:
            for (int start : positions(video, big ? 2 : 4, 1)) {
                rig.seek(start);
                rig.cacheFilled();
                for (int i = 1; i <= 10; ++i)
                    record(rig.step(1), start + i);
            }
            break;
        case Operation::BackInCache: {
            // Raw libmpv decodes every step back anew: fewer of them on 4K.
            const int steps = big && std::string(who) == "libmpv" ? 3 : 20;
            for (int start : positions(video, 2, 2)) {
                rig.seek(start);
                rig.cacheFilled();
                for (int i = 1; i <= steps; ++i)
                    record(rig.step(-1), start - i);
            }
            break;
        }
        case Operation::BackAfterSeek:
            for (int frame : positions(video, big ? 4 : 12, 3)) {
                rig.cacheFilled();
                rig.seek(frame);
                record(rig.step(-1), frame - 1);
            }
            break;
        case Operation::Seek:
            // Each seek from a settled player, as an analyst's are: the
            // filler's work after the previous one is done.
            for (int frame : positions(video, big ? 6 : 20, 4)) {
                rig.cacheFilled();
                record(rig.seekTimed(frame), frame);
            }
            break;
        }
        state.SetIterationTime(sample.median() / 1000.0);
    }
    state.counters["median_ms"] = sample.median();
    state.counters["max_ms"] = sample.max();
    state.counters["exact"] = sample.exact;
    state.counters["landings"] = double(sample.ms.size());
    g_results[std::string(bv.name) + "|" + operationName(op) + "|" + who] = sample;
}

// The machine's load average over the last minute: the times depend on it,
// the ratios much less.
double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

void summary(double loadBefore) {
    std::printf("\nload average %.2f before, %.2f after\n", loadBefore, loadAverage());
    std::printf("\n%-14s %-30s %28s %28s %7s\n", "video", "operation", "ours: median / max (exact)",
                "libmpv: median / max (exact)", "ratio");
    std::vector<std::string> capped;
    for (const BenchVideo &bv : g_videos) {
        for (Operation op : {Operation::Forward, Operation::BackInCache, Operation::BackAfterSeek,
                             Operation::Seek}) {
            const std::string key = std::string(bv.name) + "|" + operationName(op) + "|";
            if (!g_results.count(key + "ours") || !g_results.count(key + "libmpv")) continue;
            const Sample &ours = g_results[key + "ours"];
            const Sample &raw = g_results[key + "libmpv"];
            char a[64], b[64];
            std::snprintf(a, sizeof a, "%.1f / %.1f ms (%d/%zu)", ours.median(), ours.max(),
                          ours.exact, ours.ms.size());
            std::snprintf(b, sizeof b, "%.1f / %.1f ms (%d/%zu)", raw.median(), raw.max(),
                          raw.exact, raw.ms.size());
            std::printf("%-14s %-30s %28s %28s %7.2f\n", bv.name, operationName(op), a, b,
                        raw.median() > 0 ? ours.median() / raw.median() : 0.0);
            if (raw.ms.size() < ours.ms.size())
                capped.push_back(std::string(bv.name) + ", " + operationName(op));
        }
    }
    for (const std::string &row : capped)
        std::printf("%s: fewer libmpv samples (each takes seconds), so that the run ends in "
                    "minutes\n",
                    row.c_str());
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!makeVideos()) {
        std::fprintf(stderr, "the benchmark videos could not be made\n");
        return 1;
    }
    for (const BenchVideo &bv : g_videos) {
        for (Operation op : {Operation::Forward, Operation::BackInCache, Operation::BackAfterSeek,
                             Operation::Seek}) {
            const std::string name = std::string(bv.name) + "/" + operationName(op);
            benchmark::RegisterBenchmark((name + "/ours").c_str(),
                                         [&bv, op](benchmark::State &s) {
                                             measure<Ours>(s, bv, op, "ours");
                                         })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/libmpv").c_str(),
                                         [&bv, op](benchmark::State &s) {
                                             measure<Raw>(s, bv, op, "libmpv");
                                         })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    const double load = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary(load);
    return 0;
}
