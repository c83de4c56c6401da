// The proposals of measuring points: signatures of a 1080p H.264 video at
// 25 frames per second (decoded, then from the cache), and the alignment of
// 100 cycles of 20 elements with the realignment after one corrected point.
//
// ZZ_BENCH_VIDEO names the video to decode; without it a one-minute 1080p
// workplace video of a typical bitrate (4 Mbit/s) is made once by
// tools/make_workplace_video.py and kept in /tmp. The figure that counts is
// that of ten minutes: make such a video once, e.g. for a typical and for a
// pathological (sensor noise at crf 23, about 40 Mbit/s) bitrate
//   tools/make_workplace_video.py m.mp4 --minutes 1 --size 1920x1080
//       --render-size 480x270 --interrupt 0 [--bitrate 4M]
//   (for k in $(seq 10); do echo "file '$PWD/m.mp4'"; done) > l.txt
//   ffmpeg -f concat -safe 0 -i l.txt -c copy ten.mp4
// and run with ZZ_BENCH_VIDEO=ten.mp4. The cache goes to a temporary
// directory. Counters: video_s (the video's length), cpu_s (processor time
// of all threads, which a busy machine does not inflate as it does the wall
// time), peak_rss_MB (the process's peak resident memory after decoding:
// decoding runs first), frames, near_share (proposals within two frames of
// the truth).
#include "analysis/cycle_alignment.h"
#include "analysis/signature_cache.h"
#include "analysis/signature_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <sys/resource.h>

namespace {

QTemporaryDir &cacheHome() {
    static QTemporaryDir dir;
    static const bool set = qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    Q_UNUSED(set);
    return dir;
}

QString benchVideo() {
    if (qEnvironmentVariableIsSet("ZZ_BENCH_VIDEO")) {
        const QString file = qEnvironmentVariable("ZZ_BENCH_VIDEO");
        return QFileInfo(file).isFile() ? file : QString();
    }
    const QString file = QStringLiteral("/tmp/zizivudiz-bench-1min-1080p-4M.mp4");
    if (QFileInfo(file).isFile()) return file;
    // Drawn at a quarter of the size and scaled up by ffmpeg: drawing 1080p
    // frames in Python would take longer than encoding them.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("python3"),
            {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_workplace_video.py"), file + ".part.mp4",
             "--minutes", "1", "--size", "1920x1080", "--render-size", "480x270", "--preset",
             "veryfast", "--bitrate", "4M", "--interrupt", "0"});
    p.waitForFinished(-1);
    if (p.exitCode() != 0 || !QFile::rename(file + ".part.mp4", file)) return QString();
    return file;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_SignaturesDecoded(benchmark::State &state) {
    cacheHome();
    const QString video = benchVideo();
    if (video.isEmpty()) {
        state.SkipWithError("no benchmark video");
        return;
    }
    int frames = 0;
    double seconds = 0;
    const double cpuBefore = cpuSeconds();
    for (auto _ : state) {
        QDir(SignatureCache::directory()).removeRecursively();
        bool fromCache = true;
        const auto r = SignatureSource::obtain(video, {}, nullptr, &fromCache);
        if (r.outcome != SignatureExtraction::Outcome::Done || fromCache)
            state.SkipWithError("not decoded");
        frames = r.signatures.frameCount();
        if (frames > 0) seconds = double(r.signatures.frameMs.back()) / 1000.0;
    }
    state.counters["cpu_s"] = cpuSeconds() - cpuBefore;
    state.counters["video_s"] = seconds;
    state.counters["frames"] = frames;
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_SignaturesDecoded)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_SignaturesFromCache(benchmark::State &state) {
    const QString video = benchVideo();
    bool fromCache = false;
    SignatureSource::obtain(video, {}, nullptr, &fromCache);
    int frames = 0;
    for (auto _ : state) {
        const auto r = SignatureSource::obtain(video, {}, nullptr, &fromCache);
        if (!fromCache) state.SkipWithError("not from the cache");
        frames = r.signatures.frameCount();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_SignaturesFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// A workplace in cells: a textured bench, 20 stations, a bright block of a
// tenth of the picture's height moving from station to station (one
// movement per element, 25 frames +/- 30 %), noise on every cell. A reference cycle, then the
// cycles to find, then part of one more.
struct Synthetic {
    VideoSignatures sig;
    ReferenceCycle reference;
    std::vector<std::vector<int>> ends; // per cycle after the reference
};

Synthetic synthetic(int xCycles, int xElements) {
    Synthetic s;
    std::mt19937 rnd(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> bench(VideoSignatures::kCells);
    for (double &v : bench)
        v = 60 + 120 * unit(rnd);
    std::vector<std::pair<double, double>> stations;
    // Laid out on a grid of 32 x 18 and scaled to the signatures' cells.
    constexpr double scale = VideoSignatures::kWidth / 32.0;
    constexpr double block = 3 * scale;
    for (int k = 0; k < xElements; ++k)
        stations.emplace_back(scale * (2 + (k % 5) * 6.5 + unit(rnd)),
                              scale * (1.5 + (k / 5 % 4) * 4 + unit(rnd)));
    const auto draw = [&](double x, double y) {
        const int base = int(s.sig.frameMs.size());
        s.sig.frameMs.push_back(qint64(base) * 40);
        for (int cy = 0; cy < VideoSignatures::kHeight; ++cy)
            for (int cx = 0; cx < VideoSignatures::kWidth; ++cx) {
                const double ox =
                    std::max(0.0, std::min(cx + 1.0, x + block) - std::max(double(cx), x));
                const double oy =
                    std::max(0.0, std::min(cy + 1.0, y + block) - std::max(double(cy), y));
                const double cover = ox * oy;
                const double v = bench[size_t(cy * VideoSignatures::kWidth + cx)] * (1 - cover) +
                                 240 * cover + 6 * (unit(rnd) - 0.5);
                s.sig.pictures.push_back(quint8(std::clamp(v, 0.0, 255.0)));
            }
    };
    const int total = xCycles + 2;
    for (int c = 0; c < total; ++c) {
        std::vector<int> ends;
        for (int e = 0; e < xElements; ++e) {
            const auto [ax, ay] = stations[size_t((e + xElements - 1) % xElements)];
            const auto [bx, by] = stations[size_t(e)];
            const int n = int(std::lround(25 * (1 + 0.6 * (unit(rnd) - 0.5))));
            for (int k = 0; k < n; ++k) {
                const double u = double(k) / n;
                draw(ax + (bx - ax) * u, ay + (by - ay) * u);
            }
            ends.push_back(s.sig.frameCount());
            if (c == total - 1 && e == 2) break; // the video ends in this cycle
        }
        if (c == 0)
            s.reference.ends = ends;
        else if (c <= xCycles)
            s.ends.push_back(ends);
    }
    return s;
}

const Synthetic &hundredCycles() {
    static const Synthetic s = synthetic(100, 20);
    return s;
}

void BM_Align100x20(benchmark::State &state) {
    const Synthetic &s = hundredCycles();
    std::vector<ElementProposal> proposals;
    for (auto _ : state) {
        const CycleAligner aligner(s.sig, {s.reference});
        proposals = aligner.align(s.reference.ends.back(), 1, 20, 100);
        benchmark::DoNotOptimize(proposals.data());
    }
    int near = 0;
    for (const ElementProposal &p : proposals)
        if (std::abs(p.frame - s.ends[size_t(p.cycle - 2)][size_t(p.element - 1)]) <= 2) ++near;
    state.counters["proposals"] = double(proposals.size());
    state.counters["near_share"] = proposals.empty() ? 0 : double(near) / proposals.size();
}
BENCHMARK(BM_Align100x20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The point the realignments correct: cycle 51, element 10 (-1 and the
// benchmark skipped when the alignment fell short of it).
int correctedPoint(const std::vector<ElementProposal> &xProposals, benchmark::State &state) {
    const int index = 49 * 20 + 9;
    if (int(xProposals.size()) > index) return index;
    state.SkipWithError("too few proposals");
    return -1;
}

// One point corrected in the middle (cycle 51, element 10), a frame off the
// proposal.
void BM_Realign(benchmark::State &state) {
    const Synthetic &s = hundredCycles();
    const CycleAligner aligner(s.sig, {s.reference});
    const auto proposals = aligner.align(s.reference.ends.back(), 1, 20, 100);
    const int index = correctedPoint(proposals, state);
    if (index < 0) return;
    std::vector<ElementProposal> now;
    for (auto _ : state) {
        now = aligner.realign(proposals, index, proposals[size_t(index)].frame + 1, 100);
        benchmark::DoNotOptimize(now.data());
    }
    state.counters["proposals"] = double(now.size());
}
BENCHMARK(BM_Realign)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with nothing kept from the first alignment (an aligner made
// anew, its making not timed): what a realignment costs on its own.
void BM_RealignCold(benchmark::State &state) {
    const Synthetic &s = hundredCycles();
    const auto proposals =
        CycleAligner(s.sig, {s.reference}).align(s.reference.ends.back(), 1, 20, 100);
    const int index = correctedPoint(proposals, state);
    if (index < 0) return;
    std::vector<ElementProposal> now;
    for (auto _ : state) {
        state.PauseTiming();
        const auto aligner = std::make_unique<CycleAligner>(s.sig, std::vector{s.reference});
        state.ResumeTiming();
        now = aligner->realign(proposals, index, proposals[size_t(index)].frame + 1, 100);
        benchmark::DoNotOptimize(now.data());
    }
    state.counters["proposals"] = double(now.size());
}
BENCHMARK(BM_RealignCold)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
