// The proposals of measuring points: signatures of a 10-minute 1080p H.264
// video at 25 frames per second (decoded, then from the cache), and the
// alignment of 100 cycles of 20 elements with the realignment after one
// corrected point.
//
// The video is made once by tools/make_workplace_video.py (a minute, joined
// ten times; several minutes of work) and kept: ZZ_BENCH_VIDEO names it (default
// /tmp/zizivudiz-bench-10min-1080p.mp4). The cache goes to a temporary
// directory. Counters: peak_rss_MB (the process's peak resident memory
// after decoding: decoding runs first), frames, near_share (proposals within
// two frames of the truth).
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
    const QString file = qEnvironmentVariableIsSet("ZZ_BENCH_VIDEO")
                             ? qEnvironmentVariable("ZZ_BENCH_VIDEO")
                             : QStringLiteral("/tmp/zizivudiz-bench-10min-1080p.mp4");
    if (QFileInfo(file).isFile()) return file;
    // One minute drawn and encoded (noise at 1080p keeps the encoder busy
    // for long on a small machine), then joined ten times without
    // re-encoding: the decoder has the same work as with ten different
    // minutes.
    const QString minute = file + QStringLiteral(".minute.mp4");
    const QString list = file + QStringLiteral(".list");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("python3"),
            {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_workplace_video.py"), minute, "--minutes",
             "1", "--size", "1920x1080", "--render-size", "480x270", "--preset", "veryfast",
             "--interrupt", "0"});
    p.waitForFinished(-1);
    QFile l(list);
    if (!l.open(QIODevice::WriteOnly)) return QString();
    for (int k = 0; k < 10; ++k)
        l.write("file '" + QFile::encodeName(minute) + "'\n");
    l.close();
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", file});
    p.waitForFinished(-1);
    QFile::remove(minute);
    QFile::remove(list);
    return QFileInfo(file).isFile() ? file : QString();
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
    for (auto _ : state) {
        QDir(SignatureCache::directory()).removeRecursively();
        bool fromCache = true;
        const auto r = SignatureSource::obtain(video, {}, nullptr, &fromCache);
        if (r.outcome != SignatureExtraction::Outcome::Done || fromCache)
            state.SkipWithError("not decoded");
        frames = r.signatures.frameCount();
    }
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

// A workplace in 32 x 18 cells: a textured bench, 20 stations, a bright
// 3 x 3 block moving from station to station (one movement per element,
// 25 frames +/- 30 %), noise on every cell. A reference cycle, then the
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
    for (int k = 0; k < xElements; ++k)
        stations.emplace_back(2 + (k % 5) * 6.5 + unit(rnd), 1.5 + (k / 5 % 4) * 4 + unit(rnd));
    const auto draw = [&](double x, double y) {
        const int base = int(s.sig.frameMs.size());
        s.sig.frameMs.push_back(qint64(base) * 40);
        for (int cy = 0; cy < VideoSignatures::kHeight; ++cy)
            for (int cx = 0; cx < VideoSignatures::kWidth; ++cx) {
                const double ox =
                    std::max(0.0, std::min(cx + 1.0, x + 3) - std::max(double(cx), x));
                const double oy =
                    std::max(0.0, std::min(cy + 1.0, y + 3) - std::max(double(cy), y));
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

// One point corrected in the middle (cycle 51, element 10), a frame off the
// proposal.
void BM_Realign(benchmark::State &state) {
    const Synthetic &s = hundredCycles();
    const CycleAligner aligner(s.sig, {s.reference});
    const auto proposals = aligner.align(s.reference.ends.back(), 1, 20, 100);
    const int index = 49 * 20 + 9;
    if (int(proposals.size()) <= index) {
        state.SkipWithError("too few proposals");
        return;
    }
    std::vector<ElementProposal> now;
    for (auto _ : state) {
        now = aligner.realign(proposals, index, proposals[size_t(index)].frame + 1, 100);
        benchmark::DoNotOptimize(now.data());
    }
    state.counters["proposals"] = double(now.size());
}
BENCHMARK(BM_Realign)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
