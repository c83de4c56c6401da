// Drawing a value-add pie whose data a user cannot control: many slices
// (5 000 and 20 000 categories) and a category name of 20 000 and 100 000
// characters, as a study's S_WS or an element's AS_WS may hold them. Each
// case builds the chart and renders it at 800 x 500 on the offscreen
// platform, as "Bild speichern" and the command-line program do. Reported:
// the time per drawing and "peak_MB", the growth of the process's peak
// memory over the case (target: both about linear in the input, well
// below a second and 100 MB).
#include "bench_offscreen.h"
#include "charts/charts.h"

#include <QChartView>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

ChartData pie(int xSlices, int xLabelChars) {
    ChartData data;
    data.name = QStringLiteral("ChartWS");
    data.title = QStringLiteral("Wertschöpfungsanteile");
    data.pie = true;
    for (int i = 0; i < xSlices; ++i) {
        ChartPoint p;
        p.label =
            i == 0 && xLabelChars > 0 ? QString(xLabelChars, u'w') : QStringLiteral("k%1").arg(i);
        p.value = 1 + (i * 7919) % 1000 / 1000.0;
        p.valueText = QString::number(p.value, 'f', 3);
        data.points += p;
    }
    return data;
}

void draw(const ChartData &xData) {
    QChartView view;
    view.setChart(makeChart(xData));
    view.resize(QSize(800, 500).expandedTo(chartMinimumSize(*view.chart())));
    QImage image(view.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    view.render(&painter);
}

void BM_Slices(benchmark::State &state) {
    const ChartData data = pie(int(state.range(0)), 0);
    const long before = peakKb();
    for (auto _ : state)
        draw(data);
    state.counters["peak_MB"] = double(peakKb() - before) / 1024.0;
}

void BM_LongLabel(benchmark::State &state) {
    const ChartData data = pie(3, int(state.range(0)));
    const long before = peakKb();
    for (auto _ : state)
        draw(data);
    state.counters["peak_MB"] = double(peakKb() - before) / 1024.0;
}

} // namespace

BENCHMARK(BM_Slices)->Arg(12)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLabel)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    return runOffscreenBenchmarks(argc, argv);
}
