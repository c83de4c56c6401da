// The signature cache of long videos: a cache of N frames (made up, as a
// video of N frames would give them) written, then read back. Counters:
// file_MB (the file's size), read_peak_MB (the most memory the read held
// beyond what was held before it: the process's peak resident memory reset
// before the read, from /proc/self/status), arrays_MB (the signatures' own
// arrays): a read straight into the arrays keeps read_peak_MB near
// arrays_MB. One iteration each, 1 million frames (11 hours at 25 fps) and
// 4 million (beyond the 2 GB of a 32-bit size). The cache goes to a
// temporary directory.
#include "analysis/signature_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A field of /proc/self/status in MB ("VmHWM", "VmRSS").
double statusMB(const char *xField) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(xField))
            return line.mid(qstrlen(xField) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void BM_CacheReadLong(benchmark::State &state) {
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    const qint64 frames = state.range(0);
    const QByteArray key(20, 'k');
    double arraysMB = 0;
    {
        VideoSignatures s;
        s.frameMs.resize(size_t(frames));
        s.pictures.resize(size_t(frames) * VideoSignatures::kCells);
        for (qint64 i = 0; i < frames; ++i) {
            s.frameMs[size_t(i)] = i * 40;
            s.pictures[size_t(i) * VideoSignatures::kCells] = quint8(i);
        }
        arraysMB = double(s.frameMs.size() * sizeof(qint64) + s.pictures.size()) / (1 << 20);
        QString why;
        if (!SignatureCache::save(key, s, &why)) state.SkipWithError(qPrintable(why));
    }
    double peak = 0;
    for (auto _ : state) {
        VideoSignatures back;
        resetPeak();
        const double before = statusMB("VmRSS:");
        if (!SignatureCache::load(key, frames, back)) state.SkipWithError("not read back");
        peak = statusMB("VmHWM:") - before;
        benchmark::DoNotOptimize(back.frameMs.data());
    }
    state.counters["file_MB"] = double(QFileInfo(SignatureCache::pathFor(key)).size()) / (1 << 20);
    state.counters["arrays_MB"] = arraysMB;
    state.counters["read_peak_MB"] = peak;
}
BENCHMARK(BM_CacheReadLong)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
