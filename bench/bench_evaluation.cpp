// Evaluating a whole study: 1 000 work elements over 100 000 and 1 000 000
// measuring points, with the measuring points grouped by element once
// (the evaluation as it runs) beside the reference form that filters the
// whole measured-value grid for every element. Before timing, both forms
// evaluate the same generated study and must write identical element rows
// and header records.
#include "common/dod_container.h"
#include "common/messages.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/user_dialogs.h"
#include "evaluation/element_statistics.h"
#include "evaluation/study_totals.h"
#include "study/definition_store.h"
#include "study/time_type_pointers.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kElements = 1000;

// Status texts of a thousand elements per run would pile up in the
// scripted dialogs; messages are kept.
class QuietDialogs : public ScriptedDialogs {
public:
    void status(const QString &) override {}
};

struct BenchSetup {
    QStringList definition;
    DefinitionStore store;
    ProgramParameters par;
    Messages messages;
    TimeTypePointerTable pointers;

    BenchSetup() {
        const QString file = QFileInfo(QStringLiteral(__FILE__))
                                 .dir()
                                 .absoluteFilePath(QStringLiteral("../data/ZIZIVUDIZ.INI"));
        definition = LinesOfText(readDodChecked(file, QString()).text);
        store.build(definition);
        par.load(QStringLiteral("/nonexistent/"), definition);
        messages.load(definition);
        pointers.load(QStringLiteral("/nonexistent/"), definition);
    }
};

BenchSetup &installation() {
    static BenchSetup inst;
    return inst;
}

// A cyclic study: every element measured once per cycle in element order,
// times around an element-specific mean, ratings on most points, a few
// reference quantities, marked parts and outliers, and some time types that
// leave cycles out.
struct Study {
    StringGrid elements, measured, intervals;
    QStringList header;

    explicit Study(int xPoints) {
        BenchSetup &inst = installation();
        DefinitionStore &store = inst.store;
        const auto setUp = [&store](StringGrid &grid, const char *name, const char *table) {
            grid.setObjectName(QLatin1String(name));
            store.setGridTable(QLatin1String(name), QLatin1String(table));
            grid.setContents(store.fieldCount(store.tableNumber(QLatin1String(table))) + 1,
                             {QStringList()});
        };
        setUp(elements, "StringGridAA", "ZEMKZT10");
        setUp(measured, "StringGrid1", "ZEMKZT20");
        setUp(intervals, "StringGrid3", "ZEMKZT60");
        header = QStringList(store.fieldCount(store.tableNumber("ZEMKZT00")));
        header[store.fieldNumber("ZEMKZT00", "PEPS_")] = QStringLiteral("5");
        header[store.fieldNumber("ZEMKZT00", "GZER")] = QStringLiteral("8");
        header[store.fieldNumber("ZEMKZT00", "PZV")] = QStringLiteral("4");

        const char *const zarts[] = {"TB", "TB", "TN", "TU", "TR", "TB", "A3", "TS", "TH", "TW"};
        const int colZart = store.tableColumn("ZEMKZT10", "ZART");
        elements.setGridRowCount(kElements + 1);
        for (int e = 1; e <= kElements; ++e) {
            elements.setCell(e, 0, QString::number(e));
            elements.setCell(e, colZart, QLatin1String(zarts[e % 10]));
        }

        const MeasuredColumns &c = store.measuredColumns();
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> spread(-15, 15);
        std::uniform_int_distribution<int> percent(0, 99);
        const int cycles = xPoints / kElements;
        measured.setGridRowCount(xPoints + 1);
        int row = 0;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            for (int e = 1; e <= kElements; ++e) {
                ++row;
                const int chance = percent(random);
                const int ez = chance == 0 ? -(50 + e % 40) : 50 + e % 40 + spread(random);
                QStringList cells(measured.gridColumnCount());
                cells[0] = QString::number(row);
                cells[c.SAA] = QString::number(e);
                cells[c.AA_ZY] = QString::number(cycle);
                cells[c.AA_NR] = QString::number(e);
                cells[c.EZ] = QString::number(ez);
                if (chance < 80) cells[c.LG] = QString::number(90 + chance % 5 * 10);
                if (e % 25 == 0 && chance < 50) cells[c.BM] = QString::number(1 + chance % 3);
                if (chance == 99) cells[c.SK] = QStringLiteral("+");
                measured.setRowCells(row, cells);
            }
        }
    }
};

// The reference: filter the whole measured-value grid for every element.
StudyEvaluation::PointRows perElementFilter(StringGrid &measured) {
    return [&measured](int n) {
        const MeasuredColumns &cols = installation().store.measuredColumns();
        measured.setRowFilter(
            [&measured, &cols, n](int r) { return countedElementNumber(measured, cols, r) == n; });
        const QList<int> shown = measured.shownRows();
        measured.clearRowFilter();
        return std::vector<int>(shown.cbegin(), shown.cend());
    };
}

bool evaluate(Study &study, bool reference) {
    BenchSetup &inst = installation();
    QuietDialogs dialogs;
    StudyEvaluation evaluation(inst.store, inst.par, inst.messages, inst.pointers, dialogs);
    if (reference) evaluation.setPointRowSource(perElementFilter(study.measured));
    return evaluation.run(study.elements, study.measured, study.intervals, study.header) &&
           dialogs.messages.isEmpty();
}

void evaluateStudy(benchmark::State &state, bool reference) {
    const int points = int(state.range(0));
    Study study(points);
    for (auto _ : state) {
        if (!evaluate(study, reference)) {
            state.SkipWithError("evaluation failed");
            break;
        }
        benchmark::DoNotOptimize(study.header);
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void BM_EvaluateGrouped(benchmark::State &state) {
    evaluateStudy(state, false);
}
void BM_EvaluatePerElementFilter(benchmark::State &state) {
    evaluateStudy(state, true);
}

BENCHMARK(BM_EvaluateGrouped)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluatePerElementFilter)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Both forms on the same generated study: every cell of the element grid
// and of the header record must agree.
bool sameResults(int points) {
    Study grouped(points);
    Study filtered(points);
    if (!evaluate(grouped, false) || !evaluate(filtered, true)) return false;
    for (int r = 0; r < grouped.elements.gridRowCount(); ++r)
        if (grouped.elements.rowCells(r) != filtered.elements.rowCells(r)) {
            std::fprintf(stderr, "element row %d differs\n", r);
            return false;
        }
    if (grouped.header != filtered.header) {
        std::fprintf(stderr, "header differs\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (!sameResults(20000)) {
        std::fprintf(stderr, "grouped and per-element evaluation disagree\n");
        return 1;
    }
    std::fprintf(stderr, "grouped and per-element evaluation agree\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
