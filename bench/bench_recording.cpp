// One measuring point in a study that already holds 100 000 of them: the time
// from "Messung" to the new row in the measured-value grid, in a cyclic study
// (20 elements, the selection advancing) and in a non-cyclic one (every point
// opens an element, three workers taking turns). The study is a real
// document loaded by a real session in a temporary installation. Each point
// is timed on its own; the median is reported as "median_ms".
#include "common/codec1252.h"
#include "common/installation.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/main_window_link.h"
#include "study/recording_engine.h"
#include "study/recovery_journal.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPoints = 100000;
constexpr int kElements = 20;
constexpr int kWorkers = 3;

class PlayingWindow : public NoVideoMainWindow {
public:
    bool IsPlaying() const override { return true; }
};

// A study document with kPoints measuring points 1.5 s apart.
QString studyText(bool xCyclic) {
    QString text = QStringLiteral("[DOD]\r\nDOD_P=ZT\r\nDOD_START=0\r\n\r\n"
                                  "[ZEMKZT00]\r\nPGM_NR\r\n%1\r\n\r\n")
                       .arg(xCyclic ? 1 : 2);
    const int elements = xCyclic ? kElements : kPoints;
    text += QStringLiteral("[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n");
    for (int e = 1; e <= elements; ++e)
        text += QStringLiteral("%1\tTB\tSchritt %1\r\n").arg(e);
    text += QStringLiteral("\r\n[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tM_FZ\tZEIT\r\n");
    for (int i = 0; i < kPoints; ++i) {
        const int element = xCyclic ? i % kElements + 1 : i + 1;
        const int zy = xCyclic ? i / kElements + 1 : i % kWorkers + 1;
        const qint64 fz = qint64(i + 1) * 1500;
        text += QStringLiteral("%1\t%2\t%1\t%3\t08:00:00\r\n").arg(element).arg(zy).arg(fz);
    }
    return text + QStringLiteral("\r\n");
}

struct Study {
    QTemporaryDir dir;
    std::unique_ptr<Installation> inst;
    std::unique_ptr<DataModule> data;
    TimeUnits units;
    ScriptedDialogs dialogs;
    PlayingWindow main;
    std::unique_ptr<StudySession> session;
    std::unique_ptr<WorkElements> elements;
    std::unique_ptr<RecordingEngine> engine;

    explicit Study(bool xCyclic) {
        const QString exe = dir.path() + "/";
        setRegistryDirectory(exe + "registry/");
        const QString definition = QFileInfo(QStringLiteral(__FILE__))
                                       .dir()
                                       .absoluteFilePath(QStringLiteral("../data/ZIZIVUDIZ.INI"));
        QFile::copy(definition, exe + "ZIZIVUDIZ.INI");
        SystemInfo sys;
        sys.userName = "bench";
        sys.systemTempPath = exe + "tmp/";
        sys.env = [](const QString &) { return QString(); };
        inst = std::make_unique<Installation>(exe, sys);
        inst->DataDir = exe;
        inst->IniDir = exe;
        inst->ParDir = exe + "par/";
        data = std::make_unique<DataModule>(*inst);
        data->start(&dialogs);
        InitTimeUnits(units, *data);
        session = std::make_unique<StudySession>(*data, units, dialogs, main);
        elements = std::make_unique<WorkElements>(*session);
        engine = std::make_unique<RecordingEngine>(*session, *elements);

        const QString file = exe + "gross.dod";
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) f.write(encodeCp1252(studyText(xCyclic)).bytes);
        f.close();
        session->setStudyPath(file);
        session->vReadDatList(file);
        engine->resetForStudy();
        engine->cbAAClick(true);
        main.position = qint64(kPoints) * 1500;
        if (LastUsedRow(session->StringGrid1) != kPoints)
            std::fprintf(stderr, "study not loaded: %d points\n",
                         LastUsedRow(session->StringGrid1));
    }
};

// With xJournal, the recovery journal records the study's changes and is
// written to disk after every point (the window writes it once a second):
// the time per point then includes the journal's share and its write.
void recordPoint(benchmark::State &state, bool xCyclic, bool xJournal = false) {
    Study study(xCyclic);
    StudySession &s = *study.session;
    RecoveryJournal journal(s);
    if (xJournal) journal.begin(s.studyPath());
    std::vector<double> ms;
    int worker = 0;
    for (auto _ : state) {
        study.main.position += 1000;
        if (!xCyclic) s.setCurrentWorker(worker++ % kWorkers + 1);
        const auto t0 = std::chrono::steady_clock::now();
        study.engine->agbStoppClick();
        if (xJournal) journal.flush();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const int rows = LastUsedRow(s.StringGrid1);
    if (rows != kPoints + int(ms.size())) state.SkipWithError("not every point became a row");
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    if (xJournal && !ms.empty())
        state.counters["journal_bytes_per_point"] =
            double(QFileInfo(journal.journalFile(s.studyPath())).size()) / double(ms.size());
}

void BM_RecordPointCyclicJournal(benchmark::State &state) {
    recordPoint(state, true, true);
}

void BM_RecordPointCyclic(benchmark::State &state) {
    recordPoint(state, true);
}
void BM_RecordPointNonCyclic(benchmark::State &state) {
    recordPoint(state, false);
}

} // namespace

BENCHMARK(BM_RecordPointCyclic)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_RecordPointNonCyclic)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_RecordPointCyclicJournal)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK_MAIN();
