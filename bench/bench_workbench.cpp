// Undo and redo in a study of 100 000 measuring points, shown in a table
// view on the offscreen platform as the data window shows it:
//  - BM_EditPoint: "Messung" through the edit path (the change found and
//    pushed as a command), the view updated;
//  - BM_UndoRedoPoint: one undo and one redo of a recorded point, each with
//    the view's update (target: at most 16 ms each);
//  - BM_ThousandEdits: 1 000 single edits (points, deleted points, cells of
//    the work elements, header values) and the memory the undo stack then
//    holds (target: below 10 MB);
//  - BM_DeleteMiddle: a point deleted in the middle (the rows after it
//    renumbered), the memory its command holds and its undo.
// Each step is timed on its own; medians and maxima are reported.
#include "bench_installation.h"
#include "bench_large_study.h"
#include "bench_offscreen.h"

#include "common/string_grid.h"
#include "common/text_file.h"
#include "study/main_window_link.h"
#include "study/recording_engine.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QUndoStack>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

struct EnvDialogs {
    ScriptedDialogs dialogs;
};

// The player paused, as the menu of the measured values wants it.
class PausedWindow : public NoVideoMainWindow {
public:
    bool IsPause() const override { return true; }
};

struct Env : EnvDialogs, BenchInstallation {
    PausedWindow main;
    QString study = exe + QStringLiteral("gross.dod");
    std::unique_ptr<Workbench> wb;
    std::unique_ptr<QTableView> view;

    Env() : BenchInstallation(dialogs) {
        if (!WriteTextFile(study, benchStudyText(data->store())).ok) std::exit(1);
        open();
    }
    void open() {
        view.reset();
        wb = std::make_unique<Workbench>(*data, units, dialogs, main);
        if (!wb->openStudy(study)) std::exit(1);
        view = std::make_unique<QTableView>();
        view->setModel(&wb->session().StringGrid1);
        view->verticalHeader()->setDefaultSectionSize(20);
        view->resize(900, 600);
        view->show();
        view->scrollToBottom();
        QApplication::processEvents();
    }
    // The player a little after the last point, for the next "Messung".
    void advance() { main.position = wb->session().LastFZ() + 1500; }
    // The view as the user sees it after a change.
    void draw() {
        view->scrollToBottom();
        QApplication::processEvents();
        view->viewport()->repaint();
    }
};

Env &env() {
    static Env e;
    return e;
}

double msSince(std::chrono::steady_clock::time_point xBegin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - xBegin)
        .count();
}

void report(benchmark::State &xState, const char *xName, std::vector<double> xMs) {
    std::sort(xMs.begin(), xMs.end());
    xState.counters[std::string(xName) + "_median_ms"] = xMs.empty() ? 0 : xMs[xMs.size() / 2];
    xState.counters[std::string(xName) + "_max_ms"] = xMs.empty() ? 0 : xMs.back();
}

void BM_EditPoint(benchmark::State &state) {
    Env &e = env();
    std::vector<double> ms;
    for (auto _ : state) {
        e.advance();
        const auto begin = std::chrono::steady_clock::now();
        e.wb->edit(QStringLiteral("Messpunkt"), [&] { e.wb->recordingEngine().agbStoppClick(); });
        e.draw();
        ms.push_back(msSince(begin));
    }
    report(state, "edit", ms);
    state.counters["rows"] = e.wb->session().StringGrid1.gridRowCount();
}

void BM_UndoRedoPoint(benchmark::State &state) {
    Env &e = env();
    e.advance();
    e.wb->edit(QStringLiteral("Messpunkt"), [&] { e.wb->recordingEngine().agbStoppClick(); });
    e.draw();
    std::vector<double> undo, redo;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        e.wb->undo();
        e.draw();
        undo.push_back(msSince(begin));
        begin = std::chrono::steady_clock::now();
        e.wb->redo();
        e.draw();
        redo.push_back(msSince(begin));
    }
    report(state, "undo", undo);
    report(state, "redo", redo);
}

void BM_ThousandEdits(benchmark::State &state) {
    Env &e = env();
    for (auto _ : state) {
        state.PauseTiming();
        e.open();
        state.ResumeTiming();
        StudySession &s = e.wb->session();
        StringGrid &aa = s.StringGridAA;
        const int text = e.data->store().gridColumn(aa.objectName(), QStringLiteral("BESCHR1"));
        for (int i = 0; i < 1000; ++i) {
            switch (i % 4) {
            case 0:
                e.advance();
                e.wb->edit(QStringLiteral("Messpunkt"),
                           [&] { e.wb->recordingEngine().agbStoppClick(); });
                break;
            case 1:
                e.wb->edit(QStringLiteral("Messpunkt löschen"),
                           [&] { e.wb->recordingEngine().agbDelClick(); });
                break;
            case 2:
                e.wb->edit(QStringLiteral("Zelle ändern"), [&] {
                    aa.setData(aa.modelIndex(1 + i % kBenchElements, text),
                               QStringLiteral("Schritt %1 geändert").arg(i));
                });
                break;
            default:
                e.wb->edit(QStringLiteral("Kopfsatz ändern"), [&] {
                    s.setHeaderValue(QStringLiteral("DOD_LG"), QString::number(80 + i % 40));
                });
            }
        }
        state.counters["commands"] = e.wb->undoStack().count();
        state.counters["stack_MB"] = double(e.wb->undoBytes()) / (1024.0 * 1024.0);
    }
}

// A point deleted in the middle of the table ("Messwert löschen"): the rows
// after it move up and are renumbered. Its undo and the memory it holds.
void BM_DeleteMiddle(benchmark::State &state) {
    Env &e = env();
    for (auto _ : state) {
        state.PauseTiming();
        e.open();
        e.wb->session().StringGrid1.setCurrentRow(kBenchPoints / 2);
        e.dialogs.answers = {UserDialogs::Answer::Yes};
        state.ResumeTiming();
        e.wb->edit(QStringLiteral("Messpunkt löschen"),
                   [&] { e.wb->recordingEngine().Messwertlschen1Click(); });
        e.draw();
        state.counters["commands"] = e.wb->undoStack().count();
        state.counters["stack_MB"] = double(e.wb->undoBytes()) / (1024.0 * 1024.0);
        const auto begin = std::chrono::steady_clock::now();
        e.wb->undo();
        e.draw();
        state.counters["undo_ms"] = msSince(begin);
    }
}

BENCHMARK(BM_EditPoint)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_UndoRedoPoint)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_ThousandEdits)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeleteMiddle)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    return runOffscreenBenchmarks(argc, argv);
}
