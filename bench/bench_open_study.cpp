// Opening a study of 100 000 measuring points in the data window on the
// offscreen platform: from reading the document until the window is painted
// (the grids sized to their contents, the pages and lists filled). The
// window exists already, as it does in the program; each iteration opens the
// study anew. Target: at most 1 s.
#include "app/data_window.h"
#include "bench_installation.h"
#include "bench_large_study.h"
#include "bench_offscreen.h"
#include "common/text_file.h"
#include "study/main_window_link.h"
#include "study/work_elements.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct EnvDialogs {
    ScriptedDialogs dialogs;
};

struct Env : EnvDialogs, BenchInstallation {
    NoVideoMainWindow main;
    QString study = exe + QStringLiteral("gross.dod");
    std::unique_ptr<StudySession> session;
    std::unique_ptr<WorkElements> work;
    std::unique_ptr<TZemkvidF> window;

    Env() : BenchInstallation(dialogs) {
        // The catalogs of the code lists beside the definition file.
        const QString catalogs =
            QFileInfo(benchDefinitionFile()).path() + QStringLiteral("/ZEMKDATA");
        QDir().mkpath(exe + QStringLiteral("ZEMKDATA"));
        for (const QString &f : QDir(catalogs).entryList(QDir::Files))
            QFile::copy(catalogs + u'/' + f, exe + QStringLiteral("ZEMKDATA/") + f);
        if (!WriteTextFile(study, benchStudyText(data->store())).ok) {
            std::fprintf(stderr, "cannot write the study\n");
            std::exit(1);
        }
        session = std::make_unique<StudySession>(*data, units, dialogs, main);
        work = std::make_unique<WorkElements>(*session);
        window = std::make_unique<TZemkvidF>(*session, *work);
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();
    }
};

// Made and destroyed while the application lives.
Env *g_env = nullptr;

void BM_OpenStudyInWindow(benchmark::State &state) {
    Env &e = *g_env;
    for (auto _ : state) {
        e.session->setStudyPath(e.study);
        if (!e.window->vReadDatList(e.study)) state.SkipWithError("study refused");
        QApplication::processEvents();
        benchmark::DoNotOptimize(e.window->grab());
    }
    state.counters["points"] = kBenchPoints;
}
BENCHMARK(BM_OpenStudyInWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    return runOffscreenBenchmarks(argc, argv, [] {
        auto env = std::make_shared<Env>();
        g_env = env.get();
        return std::shared_ptr<void>(env);
    });
}
