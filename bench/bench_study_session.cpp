// Loading, recomputing and saving a large study through the study session:
// 100 000 measuring points (20 work elements, 5 000 cycles, some of them
// measured in parts), intervals and measures, on the shipped definition file.
// The installation is the build tree (bench/..) or the directory in ZZ_HOME.
#include "bench_installation.h"
#include "bench_large_study.h"
#include "common/installation.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/text_file.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Dialogs sit in their own base class, listed before BenchInstallation, because bases are built in
// the order they are declared. The dialogs therefore already exist when Env's constructor passes
// them to BenchInstallation.
struct EnvDialogs {
    ScriptedDialogs dialogs;
};

// The two paths can be built from exe because members are set up only after every base is
// finished. bytes holds the length of the text in characters, or 0 if the write failed, and is the
// byte count given to SetBytesProcessed.
struct Env : EnvDialogs, BenchInstallation {
    NoVideoMainWindow main;
    QString study = exe + QStringLiteral("gross.dod");
    QString out = exe + QStringLiteral("out.dod");
    qint64 bytes = 0;

    Env() : BenchInstallation(dialogs) {
        const QString text = benchStudyText(data->store());
        bytes = WriteTextFile(study, text).ok ? text.size() : 0;
    }
};

// A function-local static: the first benchmark that calls it builds the installation and writes
// the study, and all later benchmarks reuse them.
Env &env() {
    static Env e;
    return e;
}

// The path is set before vReadDatList is called, and each call returns a new session that is
// loaded on its own.
std::unique_ptr<StudySession> loaded() {
    Env &e = env();
    auto s = std::make_unique<StudySession>(*e.data, e.units, e.dialogs, e.main);
    s->setStudyPath(e.study);
    s->vReadDatList(e.study);
    return s;
}

// The returned session is destroyed in every iteration, so its teardown counts toward the load
// time.
void BM_Load(benchmark::State &state) {
    Env &e = env();
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded());
    state.SetBytesProcessed(state.iterations() * e.bytes);
    state.counters["points"] = kBenchPoints;
}

// The study is loaded once; only MWInit is timed, and it runs again and again on the same grid.
void BM_Recompute(benchmark::State &state) {
    auto s = loaded();
    for (auto _ : state)
        s->MWInit(s->StringGrid1);
    state.counters["points"] = kBenchPoints;
}

// The study is saved to out, so the input gross.dod is not changed for the benchmarks that read it
// later.
void BM_Save(benchmark::State &state) {
    Env &e = env();
    auto s = loaded();
    for (auto _ : state)
        benchmark::DoNotOptimize(s->DatenSpeichern(e.out));
    state.SetBytesProcessed(state.iterations() * e.bytes);
}

void BM_LoadRecomputeSave(benchmark::State &state) {
    Env &e = env();
    for (auto _ : state) {
        auto s = loaded();
        s->MWInit(s->StringGrid1);
        benchmark::DoNotOptimize(s->DatenSpeichern(e.out));
    }
    state.SetBytesProcessed(state.iterations() * e.bytes);
    state.counters["points"] = kBenchPoints;
}

} // namespace

// MinTime(2.0) keeps each benchmark running for at least two seconds.
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Recompute)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRecomputeSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
