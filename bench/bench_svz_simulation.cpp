// The simulation of cycles and the SVZ evaluation on a loaded study, each at
// two sizes ten times apart:
//  - Simulations_Dat: 100 / 1 000 work elements x 100 cycles with 500 /
//    5 000 disturbance intervals spread over the simulated time, the cycle
//    grid filled and shown in the display unit, the intervals told their
//    pieces;
//  - the SVZ evaluation ("Ergebnis  berechnen"): 1 000 / 10 000 elements,
//    their results, the header totals and the shares.
// Before timing, each run is checked (row count, a positive GTE).
#include "bench_installation.h"
#include "common/installation.h"
#include "common/numbers.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/text_file.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "evaluation/svz_results.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/simulation.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The number of cycles for every simulation run; it also sets the smallest row count the check
// before timing expects.
constexpr int kCycles = 100;

// Status texts of every element would pile up in the scripted dialogs.
class QuietDialogs : public ScriptedDialogs {
public:
    // The status text is dropped here rather than kept.
    void status(const QString &) override {}
};

// A separate base so the dialogs are built before BenchInstallation, which is declared after it
// and is given a reference to them.
struct EnvDialogs {
    QuietDialogs dialogs;
};

struct Env : EnvDialogs, BenchInstallation {
    NoVideoMainWindow main;
    TimeTypePointerTable pointers;

    // The pointer table is loaded once, from the installation directory and the definition lines,
    // and is then used by every SVZ run.
    Env() : BenchInstallation(dialogs) { pointers.load(exe, data->definitionLines()); }

    // Writes the values in the order of the table's field list from the store. A field with no
    // value stays empty, and every field, the last one too, ends with a tab.
    QString row(const QString &table, const QHash<QString, QString> &values) const {
        QString line;
        for (const QString &f : data->store().fieldList(table))
            line += values.value(f) + u'\t';
        return line;
    }

    // A time analysis of xElements elements of 0.2 to 0.8 min and
    // xIntervals intervals of 1 s spread evenly over kCycles cycles.
    QString simulationStudy(int xElements, int xIntervals) const {
        const DefinitionStore &store = data->store();
        QStringList lines{QStringLiteral("[ZEMKZT10]"),
                          store.definitionTitle(QStringLiteral("ZEMKZT10"))};
        double cycle = 0;
        for (int e = 1; e <= xElements; ++e) {
            // (e*37)%100 runs from 0 to 99, so the time runs from 0.2 to 0.794 min. For e = 1 it
            // is 0.2 + 0.6*0.37 = 0.422 min, which adds 25 320 ms to the cycle.
            const double minutes = 0.2 + 0.6 * ((e * 37) % 100) / 100.0;
            cycle += minutes * 60000;
            lines << row(QStringLiteral("ZEMKZT10"), {{"AA_NR", QString::number(e)},
                                                      {"ZART", "TB"},
                                                      {"A_TG", FloatToStrDez(4, minutes)}});
        }
        lines << QStringLiteral("[ZEMKZT60]") << store.definitionTitle(QStringLiteral("ZEMKZT60"));
        // Dividing by xIntervals+1 keeps every start i*step inside the simulated time. With 500
        // intervals the last one starts at 500/501 of it, not at the very end.
        const double step = cycle * kCycles / (xIntervals + 1);
        for (int i = 1; i <= xIntervals; ++i)
            lines << row(QStringLiteral("ZEMKZT60"), {{"NR", QString::number(i)},
                                                      {"M_BEGINN", FloatToStrDez(0, i * step)},
                                                      {"M_DAUER", "1000"},
                                                      {"ZART", "S"}});
        // The file name carries the element count, so the two sizes write different files.
        return save(QStringLiteral("sim%1.dod").arg(xElements), lines);
    }

    // An SVZ analysis of xElements elements of every column and count.
    QString svzStudy(int xElements) const {
        const DefinitionStore &store = data->store();
        QStringList lines{QStringLiteral("[DOD]"),
                          QStringLiteral("DOD_P=SV"),
                          QStringLiteral("[ZEMKSV02]"),
                          store.definitionTitle(QStringLiteral("ZEMKSV02")),
                          row(QStringLiteral("ZEMKSV02"), {{"MENGE", "50"}, {"PZP", "5"}}),
                          QStringLiteral("[ZEMKSV12]"),
                          store.definitionTitle(QStringLiteral("ZEMKSV12"))};
        // TB is listed twice, so e%5 picks it for remainders 0 and 1: two elements in five get TB.
        const char *const types[] = {"TB", "TB", "TU", "TR", "TH"};
        const char *const ws[] = {"w", "u", "v", "s"};
        // For each element, POS is e*10, TE is 5 to 94, ANZ is 1 to 4, and AGLZG is "2" only for
        // every seventh element.
        for (int e = 1; e <= xElements; ++e)
            lines << row(QStringLiteral("ZEMKSV12"), {{"POS", QString::number(e * 10)},
                                                      {"CODE", QStringLiteral("Z%1").arg(e)},
                                                      {"ZART", types[e % 5]},
                                                      {"TE", QString::number(5 + e % 90)},
                                                      {"ANZ", QString::number(1 + e % 4)},
                                                      {"AGLZG", e % 7 == 0 ? "2" : ""},
                                                      {"WS", ws[e % 4]}});
        return save(QStringLiteral("svz%1.dod").arg(xElements), lines);
    }

    // Lines are joined with CRLF and end with a final CRLF. If the write fails the process exits,
    // because no benchmark could load its study.
    QString save(const QString &xName, const QStringList &xLines) const {
        const QString file = exe + xName;
        if (!WriteTextFile(file, xLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).ok)
            std::exit(1);
        return file;
    }
};

Env &env() {
    static Env e;
    return e;
}

void BM_Simulation(benchmark::State &state) {
    Env &e = env();
    const int elements = int(state.range(0));
    const int intervals = int(state.range(1));
    StudySession session(*e.data, e.units, e.dialogs, e.main);
    // The study is loaded once; every timed run then simulates again on this same session.
    if (!session.vReadDatList(e.simulationStudy(elements, intervals))) {
        state.SkipWithError("study not loaded");
        return;
    }
    // Checked once before timing: for 100 elements and 500 intervals the result must be at least
    // 10 500, and StringGrid2 must hold at least 10 000 rows.
    if (Simulations_Dat(session, kCycles, 100) < elements * kCycles + intervals ||
        LastUsedRow(session.StringGrid2) < elements * kCycles) {
        state.SkipWithError("simulation gave too few rows");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Simulations_Dat(session, kCycles, 100));
    // An item is one element in one cycle, so 100 elements give 10 000 items per iteration.
    state.SetItemsProcessed(state.iterations() * elements * kCycles);
}

void BM_SvzEvaluation(benchmark::State &state) {
    Env &e = env();
    const int elements = int(state.range(0));
    StudySession session(*e.data, e.units, e.dialogs, e.main);
    // The benchmark is skipped unless the load works, the first evaluation succeeds and the GTE
    // header value it leaves is above zero.
    if (!session.vReadDatList(e.svzStudy(elements)) || !runSvzEvaluation(session, e.pointers) ||
        !(StrToFloatAny(session.recordValue(QStringLiteral("ZEMKSV02"), QStringLiteral("GTE"))) >
          0)) {
        state.SkipWithError("SVZ evaluation failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(runSvzEvaluation(session, e.pointers));
    state.SetItemsProcessed(state.iterations() * elements);
}

} // namespace

// Each Args pair is an element count and an interval count, the second pair ten times the first.
BENCHMARK(BM_Simulation)->Args({100, 500})->Args({1000, 5000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvzEvaluation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
