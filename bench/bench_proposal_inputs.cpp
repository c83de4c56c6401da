// The inputs an analyst needs at the windows to record a study of 20 cycles
// with one interruption once its first cycle is recorded: the real program
// on a generated workplace video (tools/make_workplace_video.py, the seventh
// cycle interrupted while someone walks through), the first cycle recorded
// with "Messung" on the true ends, then an analyst who sees the proposals
// and the truth and works in the data window with real key and mouse
// events: F7; a click on "Alle übernehmen" while the next proposal is sure;
// F9 on a proposed interruption of the cycle at hand; otherwise F8 or
// Shift+F8 to the doubtful proposal, Ctrl+Right or Ctrl+Left to the true
// frame and Enter in the measured values (a click on them first when they
// have no focus). Every key and click counts, until all 20 cycles are
// recorded or nothing more is proposed.
//
// Counters: inputs (keys + clicks), keys, clicks, cycles (complete cycles
// recorded), interruptions (recorded as interruptions), near_share (the
// recorded ends after the first cycle within two frames of the truth).
// ZZ_BENCH_INPUTS_ARGS replaces the generator's options (default
// "--cycles 20 --interrupt 7 --seed 5").
#include "analysis/signature_job.h"
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/proposal_panel.h"
#include "common/string_grid.h"
#include "player/player.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "window_app.h"
#include "workplace_video.h"

#include "bench_offscreen.h"

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <set>

namespace {

constexpr int kSettle = 20000;

struct Count {
    int keys = 0;
    int clicks = 0;
    int cycles = 0;
    int interruptions = 0;
    int ends = 0; // recorded after the first cycle
    int near = 0; // of them within two frames of the truth
    bool stuck = false;
};

class Analyst {
public:
    Analyst(WindowApp &xApp, const WorkplaceTruth &xTruth, const VideoSignatures &xSig)
        : m_app(xApp), m_truth(xTruth), m_sig(xSig) {}

    Count run() {
        recordFirstCycle();
        const int target = int(m_truth.cycles.size());
        key(Qt::Key_F7);
        waitIdle();
        for (int guard = 0; guard < 400 && lastCycle() < target && !m_count.stuck; ++guard) {
            const std::vector<ElementProposal> &open = panel().proposals();
            if (open.empty()) {
                m_count.stuck = true;
                break;
            }
            const ElementProposal first = open.front();
            // F9 confirms the first interruption not confirmed.
            const auto stop = std::find_if(open.begin(), open.end(), [&](const ElementProposal &p) {
                return p.interruption && !panel().confirmed(p);
            });
            if (stop != open.end() && stop->cycle == first.cycle && isInterruption(*stop)) {
                // The band lies over the stretch where someone walked through.
                m_confirmedCycles.insert(stop->cycle);
                key(Qt::Key_F9);
                continue;
            }
            if (first.interruption && !panel().confirmed(first)) {
                // Nothing happened there: the element's end is looked at,
                // and the band is left out.
                const auto end =
                    std::find_if(open.begin(), open.end(),
                                 [](const ElementProposal &p) { return !p.interruption; });
                if (end == open.end()) {
                    m_count.stuck = true;
                    break;
                }
                review(*end);
                continue;
            }
            const bool sure = first.confidence >= panel().minConfidence() ||
                              m_confirmedCycles.contains(first.cycle);
            if (sure) {
                click(data().findChild<QPushButton *>(QStringLiteral("agbAlleUebernehmen")));
                continue;
            }
            review(first);
        }
        tally();
        return m_count;
    }

private:
    TZIZIVUDIZF &w() { return *m_app.window; }
    TZemkvidF &data() { return *w().dataWindow(); }
    StudySession &s() { return w().session(); }
    ProposalPanel &panel() { return *w().proposals(); }
    int col(const char *xField) {
        return s().store().gridColumn(s().StringGrid1.objectName(), QLatin1String(xField));
    }

    void settle() {
        Player *player = w().player();
        if (!QTest::qWaitFor(
                [&] { return player->GetState() == Player::StatePaused && !player->IsSeeking(); },
                kSettle))
            m_count.stuck = true;
    }
    void waitIdle() {
        if (!QTest::qWaitFor([&] { return !panel().running(); }, 600000)) m_count.stuck = true;
    }
    void key(Qt::Key xKey, Qt::KeyboardModifiers xMods = Qt::NoModifier) {
        QApplication::setActiveWindow(&data());
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget *>(&data()), xKey, xMods);
        ++m_count.keys;
        trace(QKeySequence(int(xMods) | int(xKey)).toString());
        QCoreApplication::processEvents();
        settle();
    }
    void click(QWidget *xWidget) {
        QTest::mouseClick(xWidget, Qt::LeftButton);
        ++m_count.clicks;
        trace(QStringLiteral("click ") + xWidget->objectName());
        QCoreApplication::processEvents();
        settle();
    }

    // Each input on the error stream with the points recorded after it.
    void trace(const QString &xInput) {
        QCoreApplication::processEvents();
        std::fprintf(stderr, "input %d: %s -> %d points, %zu open\n", m_count.keys + m_count.clicks,
                     qPrintable(xInput), LastUsedRow(s().StringGrid1), panel().proposals().size());
    }

    void recordFirstCycle() {
        s().parameters().setValue(QStringLiteral("cbAA"), QStringLiteral("1"));
        auto *messung = data().findChild<QPushButton *>(QStringLiteral("agbStopp"));
        for (const WorkplaceTruth::End &e : m_truth.cycles.front()) {
            w().SetFramePosM(e.ms);
            settle();
            messung->click();
        }
    }

    // A doubtful proposal looked at: the player onto it, then onto the true
    // frame, and Enter.
    void review(const ElementProposal &xFirst) {
        for (int i = 0; i < 6 && w().mediaPosition() != xFirst.ms; ++i)
            key(Qt::Key_F8, w().mediaPosition() < xFirst.ms ? Qt::NoModifier : Qt::ShiftModifier);
        const int truth = trueFrame(xFirst.cycle, xFirst.element);
        for (int i = 0; i < 50; ++i) {
            const int at = m_sig.frameAt(w().mediaPosition());
            if (at == truth) break;
            key(at < truth ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
        }
        GridView *grid = data().viewOf(s().StringGrid1);
        if (QApplication::focusWidget() != grid && QApplication::focusWidget() != grid->viewport())
            click(grid->viewport());
        const int rows = LastUsedRow(s().StringGrid1);
        std::fprintf(stderr, "review: proposal cycle %d element %d frame %d, truth %d, player %d, focus %s\n",
                     xFirst.cycle, xFirst.element, xFirst.frame, truth,
                     m_sig.frameAt(w().mediaPosition()),
                     QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        key(Qt::Key_Return);
        if (LastUsedRow(s().StringGrid1) == rows) m_count.stuck = true;
    }

    // Whether a proposed interruption lies where the work stopped: inside
    // its element of the interrupted cycle.
    bool isInterruption(const ElementProposal &xP) const {
        if (xP.cycle != m_truth.interruptedCycle) return false;
        const int from = xP.element > 1 ? trueFrame(xP.cycle, xP.element - 1)
                         : xP.cycle > 1 ? trueFrame(xP.cycle - 1, m_truth.elements)
                                        : 0;
        return from < xP.frame && xP.endFrame <= trueFrame(xP.cycle, xP.element);
    }
    int trueFrame(int xCycle, int xElement) const {
        return m_truth.cycles[size_t(xCycle) - 1][size_t(xElement) - 1].frame;
    }

    // The cycle of the last element's last plain or split point.
    int lastCycle() {
        const StringGrid &g = s().StringGrid1;
        for (int r = LastUsedRow(g); r >= 1; --r)
            if (g.cell(r, col("SAA")).toInt() == m_truth.elements &&
                g.cell(r, col("SK")).trimmed() != QLatin1String("-"))
                return g.cell(r, col("AA_ZY")).toInt();
        return 0;
    }

    void tally() {
        const StringGrid &g = s().StringGrid1;
        m_count.cycles = lastCycle();
        for (int r = 1; r <= LastUsedRow(g); ++r) {
            const int cycle = g.cell(r, col("AA_ZY")).toInt();
            const int element = g.cell(r, col("SAA")).toInt();
            const QString mark = g.cell(r, col("SK")).trimmed();
            if (mark == QLatin1String("-")) ++m_count.interruptions;
            // An element's end: its last point in the cycle.
            const bool last = r == LastUsedRow(g) || g.cell(r + 1, col("SAA")).toInt() != element;
            if (cycle < 2 || !last || size_t(cycle) > m_truth.cycles.size()) continue;
            ++m_count.ends;
            const int frame = m_sig.frameAt(std::abs(g.cell(r, col("M_FZ")).toLongLong()));
            m_count.near += std::abs(frame - trueFrame(cycle, element)) <= 2;
        }
    }

    WindowApp &m_app;
    const WorkplaceTruth &m_truth;
    const VideoSignatures &m_sig;
    Count m_count;
    std::set<int> m_confirmedCycles;
};

void BM_InputsAfterFirstCycle(benchmark::State &state) {
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    QStringList options = {"--cycles", "20", "--interrupt", "7", "--seed", "5"};
    if (qEnvironmentVariableIsSet("ZZ_BENCH_INPUTS_ARGS"))
        options = qEnvironmentVariable("ZZ_BENCH_INPUTS_ARGS").split(u' ', Qt::SkipEmptyParts);
    QString error;
    QDir().mkpath(dir.filePath(QStringLiteral("videos")));
    const WorkplaceTruth truth =
        makeWorkplaceVideo(dir.filePath(QStringLiteral("videos/arbeit.mp4")), options, &error);
    if (!truth.ok()) {
        state.SkipWithError(qPrintable(QStringLiteral("no video: ") + error));
        return;
    }
    const SignatureExtraction::Result sig = SignatureSource::obtain(truth.file);
    const QString inst = dir.filePath(QStringLiteral("inst"));
    QString study =
        QStringLiteral("[DOD]\r\nDOD_P=ZT\r\nDOD_START=0\r\nDOD_LG=100\r\n"
                       "DOD_vdFile=%1\r\n\r\n[ZEMKZT00]\r\nPGM_NR\tMEDIA\r\n1\t%2\r\n\r\n"
                       "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n")
            .arg(QFileInfo(truth.file).fileName(), truth.file);
    for (int e = 1; e <= truth.elements; ++e)
        study += QStringLiteral("%1\tTB\tSchritt %1\r\n").arg(e);
    const QString file = dir.filePath(QStringLiteral("run/studie.dod"));
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (sig.outcome != SignatureExtraction::Outcome::Done || !WindowApp::makeInstallation(inst) ||
        !out.open(QIODevice::WriteOnly) || out.write((study + "\r\n").toLatin1()) < 0) {
        state.SkipWithError("no study");
        return;
    }
    out.close();
    Count count;
    for (auto _ : state) {
        WindowApp app;
        if (!app.start(inst, dir.filePath(QStringLiteral("temp")), file) ||
            !QTest::qWaitFor(
                [&] { return app.window->dataWindow() && app.window->dataWindow()->isVisible(); },
                kSettle)) {
            state.SkipWithError("the program did not start");
            return;
        }
        count = Analyst(app, truth, sig.signatures).run();
        app.dialogs.defaultAnswer = UserDialogs::Answer::No;
    }
    state.counters["inputs"] = count.keys + count.clicks;
    state.counters["keys"] = count.keys;
    state.counters["clicks"] = count.clicks;
    state.counters["cycles"] = count.cycles;
    state.counters["elements"] = truth.elements;
    state.counters["interruptions"] = count.interruptions;
    state.counters["near_share"] = count.ends > 0 ? double(count.near) / count.ends : 0;
    state.counters["stuck"] = count.stuck;
}
BENCHMARK(BM_InputsAfterFirstCycle)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    return runOffscreenBenchmarks(argc, argv);
}
