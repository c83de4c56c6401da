// The main() of the benchmarks that draw widgets: they run on the offscreen
// platform, so that their figures do not depend on a display, inside a
// QApplication that lives until the last benchmark is done. Header only:
// each benchmark is a program of its own.
#pragma once

#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// xSetUp, when given, runs once the application exists and before the
// benchmarks; what it returns is destroyed after them, while the
// application still lives. The exit code of main().
inline int runOffscreenBenchmarks(int argc, char **argv,
                                  const std::function<std::shared_ptr<void>()> &xSetUp = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::shared_ptr<void> kept = xSetUp ? xSetUp() : nullptr;
    benchmark::RunSpecifiedBenchmarks();
    kept.reset();
    benchmark::Shutdown();
    return 0;
}
