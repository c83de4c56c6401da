// Painting the timeline of a study with 100 000 measuring points (20
// elements in cycles, every 50th point an interruption), zoomed out to the
// whole study and zoomed in to ten seconds, on the offscreen platform into
// an image of a typical width. Each paint is timed on its own; the median is
// reported as "median_ms" (target: at most 16 ms).
#include "app/timeline.h"
#include "bench_offscreen.h"

#include <QImage>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

constexpr int kPoints = 100000;

Timeline &timeline() {
    static Timeline *t = [] {
        auto *w = new Timeline(nullptr, nullptr);
        QVector<TimelineModel::Segment> segs;
        segs.reserve(kPoints);
        qint64 at = 0;
        for (int i = 0; i < kPoints; ++i) {
            TimelineModel::Segment s;
            s.start = at;
            at += 800 + (i * 37) % 1600;
            s.end = at;
            s.row = i + 1;
            s.element = i % 20 + 1;
            s.cycle = i / 20 + 1;
            s.interruption = i % 50 == 49;
            segs << s;
        }
        w->mutableModel().setSegments(std::move(segs));
        w->resize(1200, 26);
        w->setLength(at);
        return w;
    }();
    return *t;
}

void paintMedian(benchmark::State &state, qint64 span) {
    Timeline &t = timeline();
    const qint64 full = t.model().lastTime();
    QImage image(t.size(), QImage::Format_RGB32);
    std::vector<double> ms;
    qint64 from = 0;
    for (auto _ : state) {
        if (span > 0) {
            t.setView(from, from + span);
            from = (from + span * 7) % (full - span);
        }
        const auto begin = std::chrono::steady_clock::now();
        t.render(&image);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
}

void BM_TimelineWholeStudy(benchmark::State &state) {
    paintMedian(state, 0);
}
void BM_TimelineTenSeconds(benchmark::State &state) {
    paintMedian(state, 10000);
}
BENCHMARK(BM_TimelineWholeStudy)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_TimelineTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv) {
    return runOffscreenBenchmarks(argc, argv);
}
