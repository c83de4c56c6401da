// Filling a grid from 100 000 tab lines (a large measured-value table),
// renumbering it, and exporting it as a workbook.
#include "common/string_grid.h"
#include "common/table_export.h"

#include <benchmark/benchmark.h>

namespace {

// Every generated line has nine tab-separated fields, matching the nine column names in title().
constexpr int kRows = 100000;

const QString &title() {
    static const QString t = QStringLiteral("SAA\tAA_ZY\tM_FZ\tM_EZ\tZEIT\tSK\tEZ\tFZ\tTEXT");
    return t;
}

// Built once on first call and kept, so the time to build the 100 000 strings is not counted as
// fill time. For r = 61 the line is "11\t4\t-75274\t161\t08:01:01\t\t61\t122\tGreifen Prüfteil 7".
const QStringList &lines() {
    static const QStringList rows = [] {
        QStringList l;
        l.reserve(kRows);
        for (int r = 1; r <= kRows; ++r)
            l << QStringLiteral("%1\t%2\t-%3\t%4\t08:%5:%6\t\t%7\t%8\tGreifen Prüfteil %9")
                     .arg(r % 17 + 1)
                     .arg(r / 17 + 1)
                     .arg(qint64(r) * 1234)
                     .arg(r % 977 + 100)
                     .arg(r / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(r % 60, 2, 10, QLatin1Char('0'))
                     .arg(r % 300)
                     .arg(r * 2)
                     .arg(r % 9);
        return l;
    }();
    return rows;
}

// A new grid is made in every iteration, so each FillTable call starts from an empty table.
void BM_FillTable(benchmark::State &state) {
    const QStringList &l = lines();
    for (auto _ : state) {
        StringGrid grid;
        benchmark::DoNotOptimize(FillTable(l, title(), grid, true, 0, 0, true));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillTable)->Unit(benchmark::kMillisecond);

// The table is filled once, outside the timed loop. Each insert is followed by a delete at the
// same row, so every iteration works on a grid of the same size.
void BM_InsertRowRenumber(benchmark::State &state) {
    StringGrid grid;
    FillTable(lines(), title(), grid, true, 0, 0, true);
    for (auto _ : state) {
        InsertRow(grid, 2);
        DeleteRow(grid, 2);
    }
}
BENCHMARK(BM_InsertRowRenumber)->Unit(benchmark::kMillisecond);

// ExportCells runs once, outside the timed loop, so only TableToXls is measured.
void BM_ExportXls(benchmark::State &state) {
    StringGrid grid;
    FillTable(lines(), title(), grid, true, 0, 0, true);
    const QList<QStringList> cells = ExportCells(grid);
    for (auto _ : state)
        benchmark::DoNotOptimize(TableToXls(cells));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
