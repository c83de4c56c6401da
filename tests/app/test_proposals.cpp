// Proposals of measuring points as the analyst meets them in the windows:
// the real program with libmpv on a generated workplace video whose element
// ends are known, the first cycle recorded with "Messung", then "Vorschläge"
// (F7), the jumps from proposal to proposal (F8, Shift+F8) landing on the
// proposal's frame, a nudge by a frame and Enter recording there with the
// rest aligned again, "Alle übernehmen" as one step that one Ctrl+Z takes
// back, and the refusals of studies that cannot have proposals.
#include "analysis/region_store.h"
#include "analysis/signature_cache.h"
#include "analysis/signature_job.h"
#include "analysis/study_proposals.h"
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "app/proposal_panel.h"
#include "app/region_overlay.h"
#include "app/timeline.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "player/player.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "window_app.h"
#include "workbench/workbench.h"
#include "workplace_video.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kSettle = 20000;

// A study of five elements on video xVideo (none: no video); cyclic or not.
QString studyText(const QString &xVideo, bool xCyclic = true) {
    QString text = QStringLiteral("[DOD]\r\nDOD_P=ZT\r\nDOD_START=0\r\nDOD_LG=100\r\n");
    if (!xVideo.isEmpty())
        text += QStringLiteral("DOD_vdFile=%1\r\n").arg(QFileInfo(xVideo).fileName());
    text += QStringLiteral("\r\n[ZEMKZT00]\r\nPGM_NR\tMEDIA\r\n%1\t%2\r\n\r\n")
                .arg(xCyclic ? 1 : 2)
                .arg(xVideo);
    text += QStringLiteral("[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n");
    for (int e = 1; e <= 5; ++e)
        text += QStringLiteral("%1\tTB\tSchritt %1\r\n").arg(e);
    return text + QStringLiteral("\r\n");
}

} // namespace

class TestProposals : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_inst;
    WorkplaceTruth m_truth;
    QString m_short;              // a video shorter than the first cycle
    WorkplaceTruth m_interrupted; // its third cycle interrupted, made when first needed
    std::unique_ptr<WindowApp> m_app;
    int m_runs = 0;

    TZIZIVUDIZF &w() { return *m_app->window; }
    TZemkvidF &data() { return *w().dataWindow(); }
    StudySession &s() { return w().session(); }
    ProposalPanel &panel() { return *w().proposals(); }
    int col(const char *xField) {
        return s().store().gridColumn(s().StringGrid1.objectName(), QLatin1String(xField));
    }
    struct Point {
        int element, cycle;
        qint64 ms;
    };
    QList<Point> points() {
        QList<Point> all;
        const StringGrid &g = s().StringGrid1;
        for (int r = 1; r <= LastUsedRow(g); ++r)
            all << Point{g.cell(r, col("SAA")).toInt(), g.cell(r, col("AA_ZY")).toInt(),
                         g.cell(r, col("M_FZ")).toLongLong()};
        return all;
    }

    // The program on a study of text xStudy, its video loaded and paused.
    void start(const QString &xStudy) {
        m_app.reset();
        const QString file = m_tmp.filePath(QStringLiteral("run%1/studie.dod").arg(++m_runs));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(xStudy.toLatin1());
        out.close();
        m_app = std::make_unique<WindowApp>();
        QVERIFY(m_app->start(m_inst, m_tmp.filePath(QStringLiteral("temp")), file));
        QVERIFY(QTest::qWaitFor([&] { return w().dataWindow() && data().isVisible(); }, kSettle));
        if (!s().videoFile().isEmpty()) QVERIFY(settled());
    }
    bool settled() {
        Player *player = w().player();
        return QTest::qWaitFor(
            [&] { return player->GetState() == Player::StatePaused && !player->IsSeeking(); },
            kSettle);
    }
    // The first cycle recorded with "Messung" on the frames that end its
    // elements.
    void recordFirstCycle() {
        auto *messung = data().findChild<QPushButton *>(QStringLiteral("agbStopp"));
        QVERIFY(messung);
        for (const WorkplaceTruth::End &e : m_truth.cycles.front()) {
            w().SetFramePosM(e.ms);
            QVERIFY(settled());
            messung->click();
        }
        const QList<Point> p = points();
        QCOMPARE(p.size(), 5);
        for (int e = 0; e < 5; ++e) {
            QCOMPARE(p[e].element, e + 1);
            QCOMPARE(p[e].cycle, 1);
        }
    }
    // A key on the widget that has the focus in xWindow.
    void key(QWidget *xWindow, Qt::Key xKey, Qt::KeyboardModifiers xMods = Qt::NoModifier) {
        QApplication::setActiveWindow(xWindow);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == xWindow);
        QTest::keyClick(focus, xKey, xMods);
        QCoreApplication::processEvents();
    }
    // F7 in the video window, then the analysis running to its end; the
    // study is not touched by it.
    void propose() {
        const int steps = w().workbench().undoStack().count();
        const int index = w().workbench().undoStack().index();
        key(&w(), Qt::Key_F7);
        QVERIFY(QTest::qWaitFor([&] { return !panel().running(); }, 60000));
        QVERIFY2(!panel().proposals().empty(), qPrintable(panel().stateText()));
        QCOMPARE(w().workbench().undoStack().count(), steps);
        QCOMPARE(w().workbench().undoStack().index(), index);
    }
    // The player stands, paused, on xMs (the start of the proposal's frame).
    void landsOn(qint64 xMs) {
        QVERIFY(settled());
        QCOMPARE(w().player()->GetVideoPosInMs(), xMs);
        QCOMPARE(w().mediaPosition(), xMs);
    }
    // xText typed into the box of the cycles to propose, with Enter; the box.
    QSpinBox *typeCycles(const QString &xText) {
        auto *cycles = data().findChild<QSpinBox *>(QStringLiteral("seVorschlagZyklen"));
        if (!cycles) return nullptr;
        data().activateWindow();
        cycles->setFocus();
        cycles->selectAll();
        QTest::keyClicks(cycles, xText);
        QTest::keyClick(cycles, Qt::Key_Return);
        return cycles;
    }
    QByteArray savedBytes() {
        const QString file = m_tmp.filePath(QStringLiteral("run%1/saved.dod").arg(m_runs));
        QFile::remove(file);
        if (!s().DatenSpeichern(file)) return QByteArray();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A workplace video whose third cycle is interrupted (its second
    // element stops while someone walks through), made once.
    const WorkplaceTruth &interrupted() {
        if (!m_interrupted.ok()) {
            QString error;
            m_interrupted =
                makeWorkplaceVideo(m_tmp.filePath(QStringLiteral("videos/gestoert.mp4")),
                                   {"--cycles", "5", "--interrupt", "3", "--seed", "4"}, &error);
            if (!m_interrupted.ok()) qWarning("%s", qPrintable(error));
        }
        return m_interrupted;
    }
    // "Messung" on the first xCount element ends of xTruth ("AA-Grenze":
    // after the last element the first).
    void recordEnds(const WorkplaceTruth &xTruth, int xCount) {
        s().parameters().setValue(QStringLiteral("cbAA"), QStringLiteral("1"));
        auto *messung = data().findChild<QPushButton *>(QStringLiteral("agbStopp"));
        QVERIFY(messung);
        int done = 0;
        for (const std::vector<WorkplaceTruth::End> &cycle : xTruth.cycles) {
            for (const WorkplaceTruth::End &e : cycle) {
                if (done++ == xCount) return;
                w().SetFramePosM(e.ms);
                QVERIFY(settled());
                messung->click();
            }
        }
    }
    // The interrupted video with two cycles and the first element of the
    // third recorded, F7, and the open proposals put as an analyst expects
    // them: the interruption in the middle third of the second element,
    // then the true ends, those of the interrupted cycle doubtful.
    // A workplace video of six cycles at 640 x 360 for the pictures, cycle
    // xInterrupted interrupted.
    WorkplaceTruth pictureVideo(const char *xName, int xInterrupted) {
        QString error;
        const WorkplaceTruth made = makeWorkplaceVideo(
            m_tmp.filePath(QStringLiteral("videos/%1.mp4").arg(QLatin1String(xName))),
            {"--cycles", "6", "--interrupt", QString::number(xInterrupted), "--seed", "7", "--size",
             "640x360"},
            &error);
        if (!made.ok()) qWarning("%s", qPrintable(error));
        return made;
    }
    // The whole screen, once the player has drawn, as xPrefix_<width>x<height>.png.
    void grabScreenAs(const QString &xPrefix) {
        QTest::qWait(1500);
        QScreen *screen = w().screen();
        const QString file = xPrefix + QStringLiteral("_%1x%2.png")
                                           .arg(screen->geometry().width())
                                           .arg(screen->geometry().height());
        QVERIFY(screen->grabWindow(0).save(file));
    }
    // A drag with the left button from xFrom to xTo over xWidget.
    static void drag(QWidget *xWidget, const QPoint &xFrom, const QPoint &xTo) {
        QTest::mousePress(xWidget, Qt::LeftButton, Qt::NoModifier, xFrom);
        QTest::mouseMove(xWidget, (xFrom + xTo) / 2);
        QTest::mouseMove(xWidget, xTo);
        QTest::mouseRelease(xWidget, Qt::LeftButton, Qt::NoModifier, xTo);
    }
    // xBeforeProposing (when given) runs between the recording and F7.
    std::vector<ElementProposal>
    interruptedRest(const WorkplaceTruth *xVideo = nullptr,
                    const std::function<void()> &xBeforeProposing = {}) {
        const WorkplaceTruth &t = xVideo ? *xVideo : interrupted();
        if (!t.ok()) {
            QTest::qFail("no interrupted video", __FILE__, __LINE__);
            return {};
        }
        start(studyText(t.file));
        recordEnds(t, 11);
        if (xBeforeProposing) xBeforeProposing();
        propose();
        const SignatureExtraction::Result sig = SignatureSource::obtain(t.file);
        std::vector<ElementProposal> rest;
        for (size_t c = 2; c < t.cycles.size(); ++c) {
            for (size_t e = c == 2 ? 1 : 0; e < t.cycles[c].size(); ++e) {
                ElementProposal p;
                p.cycle = int(c) + 1;
                p.element = int(e) + 1;
                p.confidence = c == 2 ? 0.3 : 0.9;
                if (c == 2 && e == 1) {
                    const int a = t.cycles[2][0].frame, b = t.cycles[2][1].frame;
                    p.interruption = true;
                    p.frame = a + (b - a) / 3;
                    p.endFrame = a + 2 * (b - a) / 3;
                    p.ms = sig.signatures.frameMs[size_t(p.frame)];
                    p.endMs = sig.signatures.frameMs[size_t(p.endFrame)];
                    rest.push_back(p);
                    p.interruption = false;
                }
                p.frame = t.cycles[c][e].frame;
                p.ms = t.cycles[c][e].ms;
                rest.push_back(p);
            }
        }
        panel().setOpenProposals(rest);
        if (panel().proposals().size() != rest.size())
            QTest::qFail("proposals not taken", __FILE__, __LINE__);
        return rest;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_CACHE_HOME", m_tmp.filePath(QStringLiteral("cache")).toUtf8());
        m_inst = m_tmp.filePath(QStringLiteral("inst"));
        QVERIFY(WindowApp::makeInstallation(m_inst));
        QString error;
        QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("videos"))));
        m_truth = makeWorkplaceVideo(m_tmp.filePath(QStringLiteral("videos/arbeit.mp4")),
                                     {"--cycles", "4", "--interrupt", "0", "--seed", "4"}, &error);
        QVERIFY2(m_truth.ok(), qPrintable(error));
        m_short = m_tmp.filePath(QStringLiteral("videos/kurz.mp4"));
        QVERIFY(WindowApp::makeVideo(m_short, 25, QStringLiteral("160x90")));
    }
    void cleanup() {
        if (m_app) {
            m_app->dialogs.defaultAnswer = UserDialogs::Answer::No;
            m_app.reset();
        }
    }

    // The keys at the focused widget: F8 and Shift+F8 land on the
    // proposals' frames in the video window and in the data window; a step
    // to the next frame and Enter in the measured values record the point
    // there as the proposal's element and cycle, and the proposals after it
    // are those an alignment from the corrected point gives.
    void keysReviewAndRecord() {
        start(studyText(m_truth.file));
        recordFirstCycle();
        propose();
        const std::vector<ElementProposal> first = panel().proposals();
        QCOMPARE(first.front().cycle, 2);
        QCOMPARE(first.front().element, 1);
        QCOMPARE(int(first.size()), 15);
        QCOMPARE(w().timeline()->proposals().size(), qsizetype(first.size()));

        key(&w(), Qt::Key_F8);
        landsOn(first[0].ms);
        key(&w(), Qt::Key_F8);
        landsOn(first[1].ms);
        key(&w(), Qt::Key_F8, Qt::ShiftModifier);
        landsOn(first[0].ms);
        // One frame later with the frame key of the video window.
        key(&w(), Qt::Key_Right);
        const SignatureExtraction::Result sig = SignatureSource::obtain(m_truth.file);
        QCOMPARE(int(sig.outcome), int(SignatureExtraction::Outcome::Done));
        const int nudged = first[0].frame + 1;
        landsOn(sig.signatures.frameMs[size_t(nudged)]);

        // Enter in the measured values, the work-element selection
        // elsewhere: the proposal's element is recorded.
        GridView *grid = data().viewOf(s().StringGrid1);
        QVERIFY(grid);
        data().activateWindow();
        grid->setFocus();
        s().StringGridAA.setCurrentRow(3);
        key(&data(), Qt::Key_Return);
        const QList<Point> p = points();
        QCOMPARE(p.size(), 6);
        QCOMPARE(p.last().element, 1);
        QCOMPARE(p.last().cycle, 2);
        QCOMPARE(p.last().ms, sig.signatures.frameMs[size_t(nudged)]);
        QCOMPARE(w().workbench().undoStack().undoText(), QStringLiteral("Messpunkt"));

        StudyProposals::Recorded recorded;
        QString error;
        QVERIFY(StudyProposals::readRecorded(s(), sig.signatures, recorded, error));
        const auto fresh = CycleAligner(sig.signatures, recorded.references).align(nudged, 2, 1);
        const std::vector<ElementProposal> &now = panel().proposals();
        QCOMPARE(now.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            QCOMPARE(now[i].frame, fresh[i].frame);
            QCOMPARE(now[i].element, fresh[i].element);
            QCOMPARE(now[i].cycle, fresh[i].cycle);
        }
        QCOMPARE(w().timeline()->proposals().size(), qsizetype(now.size()));
        // The next proposal from the data window's keys.
        key(&data(), Qt::Key_F8);
        landsOn(now[0].ms);
    }

    // "Alle übernehmen" down to the confidence set in its spin box (kept in
    // the parameters): the proposals recorded in order on their frames as
    // one edit; one Ctrl+Z gives back the study as it was, and the
    // proposals with it.
    void acceptAllIsOneUndoStep() {
        start(studyText(m_truth.file));
        recordFirstCycle();
        propose();
        const std::vector<ElementProposal> before = panel().proposals();
        auto *least = data().findChild<QSpinBox *>(QStringLiteral("seVorschlagKonfidenz"));
        QVERIFY(least);
        least->setValue(30);
        QCOMPARE(s().parameters().intValue(QLatin1String(ProposalPanel::kMinConfidenceKey), 0), 30);
        size_t expected = 0;
        while (expected < before.size() && before[expected].confidence >= 0.3)
            ++expected;
        QVERIFY(expected >= 10);
        const QByteArray saved = savedBytes();
        QVERIFY(!saved.isEmpty());
        const int steps = w().workbench().undoStack().count();

        auto *accept = data().findChild<QPushButton *>(QStringLiteral("agbAlleUebernehmen"));
        QVERIFY(accept && accept->isEnabled());
        QTest::mouseClick(accept, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QList<Point> p = points();
        QCOMPARE(p.size(), 5 + int(expected));
        for (size_t i = 0; i < expected; ++i) {
            QCOMPARE(p[5 + int(i)].element, before[i].element);
            QCOMPARE(p[5 + int(i)].cycle, before[i].cycle);
            QCOMPARE(p[5 + int(i)].ms, before[i].ms);
        }
        QCOMPARE(w().workbench().undoStack().count(), steps + 1);
        QCOMPARE(w().workbench().undoStack().undoText(), QStringLiteral("Alle übernehmen"));
        QCOMPARE(panel().proposals().size(), before.size() - expected);

        key(&w(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(points().size(), 5);
        QCOMPARE(savedBytes(), saved);
        QCOMPARE(panel().proposals().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            QCOMPARE(panel().proposals()[i].frame, before[i].frame);
    }

    // Proposals are not saved with the study: the study saved with
    // proposals on screen and opened again shows the same ones on F7, from
    // the cached signatures of the video.
    void reopenedFromTheCache() {
        start(studyText(m_truth.file));
        recordFirstCycle();
        propose();
        const std::vector<ElementProposal> shown = panel().proposals();
        const QByteArray saved = savedBytes();
        QVERIFY(!saved.contains("Vorschl"));
        start(QString::fromLatin1(saved));
        QCOMPARE(points().size(), 5);
        QVERIFY(panel().proposals().empty());
        propose();
        QVERIFY(panel().fromCache());
        QCOMPARE(panel().proposals().size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            QCOMPARE(panel().proposals()[i].frame, shown[i].frame);
            QCOMPARE(panel().proposals()[i].confidence, shown[i].confidence);
        }
    }

    // Asked for one cycle (typed into its spin box, kept in the
    // parameters): F7 proposes the cycle after the recorded one and no
    // more; recording its first point realigns the rest of that cycle
    // without reaching into the next.
    void askedCycles() {
        start(studyText(m_truth.file));
        recordFirstCycle();
        QSpinBox *cycles = typeCycles(QStringLiteral("1"));
        QVERIFY(cycles);
        QCOMPARE(s().parameters().intValue(QLatin1String(ProposalPanel::kCyclesKey), 0), 1);
        propose();
        const std::vector<ElementProposal> one = panel().proposals();
        QCOMPARE(int(one.size()), 5);
        for (const ElementProposal &p : one)
            QCOMPARE(p.cycle, 2);
        key(&w(), Qt::Key_F8);
        landsOn(one[0].ms);
        auto *messung = data().findChild<QPushButton *>(QStringLiteral("agbStopp"));
        QTest::mouseClick(messung, Qt::LeftButton);
        QCOMPARE(points().size(), 6);
        QCOMPARE(int(panel().proposals().size()), 4);
        for (const ElementProposal &p : panel().proposals())
            QCOMPARE(p.cycle, 2);
        cycles->setValue(0);
    }

    // The demonstration study with its first cycle only: "Vorschläge", then
    // "Alle übernehmen" (at 60 %, then down to 0 %) records every further
    // point on the frame the demonstration script put it (the last point of an element where
    // the script split it by a disturbance).
    void demonstrationVideo() {
        const QString dir = m_tmp.filePath(QStringLiteral("demo"));
        QVERIFY(QDir().mkpath(dir));
        const QString demo = QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video");
        QVERIFY(QFile::copy(demo + QLatin1String(".mp4"), dir + QLatin1String("/demo_video.mp4")));
        QFile full(demo + QLatin1String(".dod"));
        QVERIFY(full.open(QIODevice::ReadOnly));
        QList<QByteArray> kept;
        QMultiMap<int, qint64> script; // cycle -> its points
        QByteArray section;
        int mfz = -1;
        for (const QByteArray &line : full.readAll().split('\n')) {
            const QByteArray bare = line.trimmed();
            if (bare.startsWith('[')) section = bare;
            const QList<QByteArray> cells = line.split('\t');
            if (section == "[ZEMKZT20]" && cells.value(0).trimmed() == "SAA")
                mfz = int(cells.indexOf("M_FZ"));
            const bool point = section == "[ZEMKZT20]" && mfz > 0 && cells.size() > mfz &&
                               cells.value(0).trimmed().toInt() > 0;
            if (point) script.insert(cells.at(1).toInt(), cells.at(mfz).toLongLong());
            const bool interval = section == "[ZEMKZT60]" && cells.value(0).trimmed().toInt() > 0;
            if ((point && cells.at(1).toInt() != 1) || interval) continue;
            kept << line;
        }
        QVERIFY(mfz > 0);
        // Five cycles of six elements, the fourth element of the third
        // interrupted (its start and end are points of their own).
        QCOMPARE(script.size(), 32);
        QByteArray text = kept.join('\n');
        text.replace("\tdemo_video\t",
                     '\t' + (dir + QLatin1String("/demo_video.mp4")).toUtf8() + '\t');
        start(QString::fromLatin1(text));
        QCOMPARE(points().size(), 6);
        propose();
        // Every end of the four cycles, and the disturbance of the third
        // proposed as an interruption of its fourth element.
        const std::vector<ElementProposal> all = panel().proposals();
        QCOMPARE(int(std::count_if(all.begin(), all.end(),
                                   [](const ElementProposal &p) { return !p.interruption; })),
                 24);
        const auto stretch = std::find_if(all.begin(), all.end(),
                                          [](const ElementProposal &p) { return p.interruption; });
        QVERIFY(stretch != all.end());
        QCOMPARE(stretch->cycle, 3);
        QCOMPARE(stretch->element, 4);
        QCOMPARE(int(std::count_if(all.begin(), all.end(),
                                   [](const ElementProposal &p) { return p.interruption; })),
                 1);
        // At the default confidence "Alle übernehmen" stops before the
        // interruption; F9 confirms it, and the rest is taken.
        auto *accept = data().findChild<QPushButton *>(QStringLiteral("agbAlleUebernehmen"));
        auto *least = data().findChild<QSpinBox *>(QStringLiteral("seVorschlagKonfidenz"));
        QVERIFY(accept && least);
        least->setValue(60);
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(points().size(), 6 + int(stretch - all.begin()));
        QVERIFY(panel().proposals().front().interruption);
        key(&w(), Qt::Key_F9);
        least->setValue(0);
        QTest::mouseClick(accept, Qt::LeftButton);
        QVERIFY(panel().proposals().empty());
        const QList<Point> p = points();
        QCOMPARE(p.size(), 32);
        int exact = 0;
        for (int i = 6; i < p.size(); ++i) {
            const QList<qint64> truth = script.values(p[i].cycle);
            const auto nearest = std::min_element(truth.begin(), truth.end(), [&](qint64 a, qint64 b) {
                return qAbs(a - p[i].ms) < qAbs(b - p[i].ms);
            });
            QVERIFY(nearest != truth.end());
            QVERIFY2(qAbs(p[i].ms - *nearest) <= 80,
                     qPrintable(QStringLiteral("cycle %1 element %2: %3 ms, script %4 ms")
                                    .arg(p[i].cycle)
                                    .arg(p[i].element)
                                    .arg(p[i].ms)
                                    .arg(*nearest)));
            exact += p[i].ms == *nearest;
        }
        QCOMPARE(exact, 26);
    }

    // With ZZ_GRAB_DIR set (under a window manager on a virtual screen):
    // the whole screen with the proposals of a larger workplace video on the
    // timeline, the player on the first of them, as
    // proposals_<width>x<height>.png for the README.
    void grabScreen() {
        const QString dir = qEnvironmentVariable("ZZ_GRAB_DIR");
        if (dir.isEmpty()) QSKIP("ZZ_GRAB_DIR not set");
        const WorkplaceTruth big = pictureVideo("werkbank", 4);
        QVERIFY(big.ok());
        const WorkplaceTruth keep = m_truth;
        m_truth = big;
        start(studyText(big.file));
        recordFirstCycle();
        propose();
        m_truth = keep;
        key(&w(), Qt::Key_F8);
        landsOn(panel().proposals().front().ms);
        grabScreenAs(dir + QStringLiteral("/proposals"));
    }

    // A hostile study opened in the window: the first cycle numbered near
    // the int limit, an interval beginning at -2^63 ms. The window says the
    // values were limited and keeps running (the timeline draws the study);
    // F7 with 9999 cycles asked in the cycle box proposes the cycles after
    // the highest number a study keeps, none wrapped around.
    void hostileStudy() {
        QString text = studyText(m_truth.file);
        text += QStringLiteral("[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tM_EZ\tM_FZ\r\n");
        qint64 last = 0;
        for (int e = 1; e <= 5; ++e) {
            const qint64 ms = m_truth.cycles.front()[size_t(e - 1)].ms;
            text += QStringLiteral("%1\t2147483000\t%1\t%2\t%3\r\n").arg(e).arg(ms - last).arg(ms);
            last = ms;
        }
        text += QStringLiteral("\r\n[ZEMKZT60]\r\nNR\tAANR\tZYNR\tM_BEGINN\tM_ENDE\tM_DAUER\r\n"
                               "1\t0\t1\t-9223372036854775808\t500\t1\r\n\r\n");
        start(text);
        QVERIFY2(m_app->dialogs.messages.join(u'\n').contains(QStringLiteral("begrenzt")),
                 qPrintable(m_app->dialogs.messages.join(u'\n')));
        QCOMPARE(points().size(), 5);
        QCOMPARE(points().front().cycle, 1'000'000);
        QVERIFY(!w().timeline()->grab().isNull());

        QSpinBox *cycles = typeCycles(QStringLiteral("9999"));
        QVERIFY(cycles);
        QCOMPARE(cycles->value(), 9999);
        propose();
        const std::vector<ElementProposal> open = panel().proposals();
        QCOMPARE(open.front().cycle, 1'000'001);
        for (const ElementProposal &p : open)
            QVERIFY(p.cycle > 1'000'000 && p.cycle < 1'000'000 + 9999);
        QVERIFY(!w().timeline()->grab().isNull());
        cycles->setValue(0);
    }

    // A cache directory that cannot be used (a file in its place): the
    // proposals come all the same, and the status line says once that the
    // analysis is not kept; a second F7 does not say it again.
    void cacheNotKeptSaidOnce() {
        const QString cache = m_tmp.filePath(QStringLiteral("cache-im-weg"));
        QVERIFY(QDir().mkpath(cache));
        QFile inTheWay(cache + QStringLiteral("/zizivudiz"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.write("kein Verzeichnis");
        inTheWay.close();
        qputenv("XDG_CACHE_HOME", cache.toUtf8());
        start(studyText(m_truth.file));
        recordFirstCycle();
        m_app->dialogs.statusTexts.clear();
        propose();
        propose();
        qputenv("XDG_CACHE_HOME", m_tmp.filePath(QStringLiteral("cache")).toUtf8());
        const QStringList said =
            m_app->dialogs.statusTexts.filter(QStringLiteral("nicht aufbewahrt"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().contains(cache), qPrintable(said.front()));
        QVERIFY(!panel().fromCache());
    }

    // Studies that cannot have proposals get a message and stay as they
    // were; a cancelled analysis leaves no cache a later run would trust.
    void badInput_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no video") << "novideo"
                                  << "kein Video";
        QTest::newRow("not cyclic") << "noncyclic"
                                    << "nur in einer zyklischen";
        QTest::newRow("no complete cycle") << "incomplete"
                                           << "vollständiger Zyklus";
        QTest::newRow("video shorter") << "short"
                                       << "kürzer als die aufgenommenen";
        QTest::newRow("cancelled") << "cancel"
                                   << "abgebrochen";
    }
    void badInput() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString cache = m_tmp.filePath(QStringLiteral("cache-") + kind);
        qputenv("XDG_CACHE_HOME", cache.toUtf8());
        const QString video = kind == QLatin1String("novideo") ? QString() : m_truth.file;
        start(studyText(video, kind != QLatin1String("noncyclic")));
        if (kind == QLatin1String("incomplete")) {
            // The first four points of the first cycle.
            auto *messung = data().findChild<QPushButton *>(QStringLiteral("agbStopp"));
            for (int e = 0; e < 4; ++e) {
                w().SetFramePosM(m_truth.cycles.front()[size_t(e)].ms);
                QVERIFY(settled());
                messung->click();
            }
            QCOMPARE(points().size(), 4);
        }
        if (kind == QLatin1String("short")) {
            // The first cycle recorded on the long video; the study then
            // names a video of one second.
            recordFirstCycle();
            QByteArray text = savedBytes();
            text.replace("videos/arbeit", "videos/kurz").replace("arbeit.mp4", "kurz.mp4");
            cleanup();
            start(QString::fromLatin1(text));
            QCOMPARE(s().videoFile(), m_short);
            QCOMPARE(points().size(), 5);
        }
        const QByteArray saved = savedBytes();
        const int steps = w().workbench().undoStack().count();
        m_app->dialogs.messages.clear();
        QAction *command = w().findChild<QAction *>(QStringLiteral("Vorschlaege1"));
        QVERIFY(command);
        command->trigger();
        if (kind == QLatin1String("cancel")) {
            QVERIFY(panel().running());
            auto *cancel =
                data().findChild<QPushButton *>(QStringLiteral("agbVorschlaegeAbbrechen"));
            QVERIFY(cancel && cancel->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        QVERIFY(QTest::qWaitFor([&] { return !panel().running(); }, 60000));
        QCoreApplication::processEvents();
        const QString said = m_app->dialogs.messages.join(u'\n') + u'\n' + panel().stateText();
        QVERIFY2(said.contains(message), qPrintable(said));
        QVERIFY(panel().proposals().empty());
        QVERIFY(w().timeline()->proposals().isEmpty());
        QCOMPARE(w().workbench().undoStack().count(), steps);
        QCOMPARE(savedBytes(), saved);
        if (kind == QLatin1String("cancel"))
            QVERIFY(QDir(cache + QLatin1String("/zizivudiz"))
                        .entryList(QDir::Files | QDir::NoDotAndDotDot)
                        .isEmpty());
        qputenv("XDG_CACHE_HOME", m_tmp.filePath(QStringLiteral("cache")).toUtf8());
    }

    // ---- Interruptions and the region of interest ----------------------------------

    // Proposals of interruptions: a hatched band on the timeline that
    // "Alle übernehmen" does not pass, the player taken to it; F9 confirms
    // it, and "Alle übernehmen" records the cycle with its interruption as
    // the recording page records one and goes on to the video's end, one
    // step that one Ctrl+Z takes back.
    void interruptionConfirmedThenAccepted() {
        const std::vector<ElementProposal> rest = interruptedRest();
        QVERIFY(!QTest::currentTestFailed());
        const ElementProposal &stop = rest.front();
        QVERIFY(stop.interruption);
        const QByteArray saved = savedBytes();
        const int steps = w().workbench().undoStack().count();

        // On the timeline: a band over the stretch, hatched in the colour
        // of its confidence.
        Timeline *timeline = w().timeline();
        const Timeline::Proposal band = timeline->proposals().front();
        QVERIFY(band.interruption && !band.confirmed);
        QCOMPARE(band.end, stop.endMs);
        timeline->setView(stop.ms - 2000, stop.endMs + 2000);
        const QImage picture = timeline->grab().toImage();
        const QRgb hatch = Timeline::proposalColour(stop.confidence).rgb();
        const auto hatched = [&](int x0, int x1) {
            int n = 0, all = 0;
            for (int x = x0; x < x1; ++x)
                for (int y = 5; y < picture.height() - 6; ++y, ++all)
                    n += picture.pixel(x, y) == hatch;
            return all > 0 ? double(n) / all : 0.0;
        };
        const int x0 = timeline->xOf(stop.ms), x1 = timeline->xOf(stop.endMs);
        QVERIFY(x1 - x0 > 20);
        const double inside = hatched(x0 + 3, x1 - 3);
        QVERIFY2(inside > 0.1 && inside < 0.6, qPrintable(QString::number(inside)));
        QCOMPARE(hatched(std::max(0, x0 - 12), x0 - 4), 0.0);

        auto *accept = data().findChild<QPushButton *>(QStringLiteral("agbAlleUebernehmen"));
        QVERIFY(accept && accept->isEnabled());
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(points().size(), 11);
        QCOMPARE(w().workbench().undoStack().count(), steps);
        landsOn(stop.ms);
        QVERIFY2(panel().stateText().contains(QStringLiteral("F9")),
                 qPrintable(panel().stateText()));

        key(&w(), Qt::Key_F9);
        QVERIFY(panel().confirmed(stop));
        QVERIFY(timeline->proposals().front().confirmed);
        QTest::mouseClick(accept, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(w().workbench().undoStack().count(), steps + 1);
        QCOMPARE(w().workbench().undoStack().undoText(), QStringLiteral("Alle übernehmen"));
        QVERIFY(panel().proposals().empty());
        // The interrupted element in three rows of its cycle: its part up to
        // the interruption, the interruption (marked "-") where the work
        // resumes, and its end (marked "+"); the other ends as proposed.
        const QList<Point> p = points();
        QCOMPARE(p.size(), 11 + int(rest.size()) + 1);
        const StringGrid &g = s().StringGrid1;
        QCOMPARE(p[11].ms, stop.ms);
        QCOMPARE(p[12].ms, stop.endMs);
        QCOMPARE(g.cell(12, col("SK")), QString());
        QCOMPARE(g.cell(13, col("SK")), QStringLiteral("-"));
        QCOMPARE(g.cell(14, col("SK")), QStringLiteral("+"));
        for (int r = 11; r < 14; ++r) {
            QCOMPARE(p[r].element, 2);
            QCOMPARE(p[r].cycle, 3);
        }
        for (size_t i = 1; i < rest.size(); ++i) {
            QCOMPARE(p[12 + int(i)].element, rest[i].element);
            QCOMPARE(p[12 + int(i)].cycle, rest[i].cycle);
            QCOMPARE(p[12 + int(i)].ms, rest[i].ms);
        }
        const StringGrid &g3 = s().StringGrid3;
        const auto cell3 = [&](const char *xField) {
            return g3.cell(1, s().store().gridColumn(g3.objectName(), QLatin1String(xField)));
        };
        QCOMPARE(LastUsedRow(g3), 1);
        // The first interruption type of the shipped catalog.
        QCOMPARE(cell3("ZART"), QStringLiteral("S"));
        QCOMPARE(cell3("AANR"), QStringLiteral("2"));
        QCOMPARE(cell3("ZYNR"), QStringLiteral("3"));
        QCOMPARE(cell3("M_BEGINN").toLongLong(), stop.ms);
        QCOMPARE(cell3("M_ENDE").toLongLong(), stop.endMs);

        key(&w(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(points().size(), 11);
        QCOMPARE(LastUsedRow(g3), 0);
        QCOMPARE(savedBytes(), saved);
        QCOMPARE(panel().proposals().size(), rest.size());
        QVERIFY(panel().proposals().front().interruption);
    }

    // Enter in the measured values with the player nudged into the next
    // proposal, an interruption confirmed with F9: recorded at once,
    // beginning where the player stands; the element's end is the next
    // proposal.
    void interruptionRecordedWithEnter() {
        const std::vector<ElementProposal> rest = interruptedRest();
        QVERIFY(!QTest::currentTestFailed());
        const ElementProposal &stop = rest.front();
        key(&w(), Qt::Key_F8);
        landsOn(stop.ms);
        key(&w(), Qt::Key_Right);
        QVERIFY(settled());
        const qint64 nudged = w().mediaPosition();
        QVERIFY(nudged > stop.ms && nudged < stop.endMs);
        GridView *grid = data().viewOf(s().StringGrid1);
        data().activateWindow();
        grid->setFocus();
        key(&data(), Qt::Key_F9);
        key(&data(), Qt::Key_Return);
        const QList<Point> p = points();
        QCOMPARE(p.size(), 13);
        QCOMPARE(p[11].ms, nudged);
        QCOMPARE(p[12].ms, stop.endMs);
        QCOMPARE(s().StringGrid1.cell(13, col("SK")), QStringLiteral("-"));
        QCOMPARE(w().workbench().undoStack().undoText(), QStringLiteral("Messpunkt"));
        const ElementProposal next = panel().proposals().front();
        QVERIFY(!next.interruption);
        QCOMPARE(next.cycle, 3);
        QCOMPARE(next.element, 2);
        // The element's end by its proposal closes the same element and cycle.
        key(&data(), Qt::Key_F8);
        landsOn(next.ms);
        grid->setFocus();
        key(&data(), Qt::Key_Return);
        QCOMPARE(points().size(), 14);
        QCOMPARE(points().last().element, 2);
        QCOMPARE(points().last().cycle, 3);
        QCOMPARE(s().StringGrid1.cell(14, col("SK")), QStringLiteral("+"));
    }

    // Enter on the element's end with an interruption proposed before it
    // and not confirmed: the point ends the element, and the interruption
    // is not taken.
    void unconfirmedInterruptionLeftOut() {
        const std::vector<ElementProposal> rest = interruptedRest();
        QVERIFY(!QTest::currentTestFailed());
        key(&w(), Qt::Key_F8);
        key(&w(), Qt::Key_F8);
        landsOn(rest[1].ms);
        GridView *grid = data().viewOf(s().StringGrid1);
        data().activateWindow();
        grid->setFocus();
        key(&data(), Qt::Key_Return);
        QCOMPARE(points().size(), 12);
        QCOMPARE(points().last().element, 2);
        QCOMPARE(points().last().cycle, 3);
        QCOMPARE(points().last().ms, rest[1].ms);
        QCOMPARE(s().StringGrid1.cell(12, col("SK")), QString());
        QCOMPARE(LastUsedRow(s().StringGrid3), 0);
        for (const ElementProposal &p : panel().proposals())
            QVERIFY(!(p.interruption && p.cycle == 3 && p.element == 2));
        QCOMPARE(panel().proposals().front().cycle, 3);
        QCOMPARE(panel().proposals().front().element, 3);
    }

    // From the video alone: F7 proposes the walk-through in the third cycle
    // as an interruption of its second element, and the keys of the review
    // record every cycle with it.
    void interruptionProposedFromTheVideo() {
        const WorkplaceTruth &t = interrupted();
        QVERIFY(t.ok());
        start(studyText(t.file));
        recordEnds(t, 5);
        propose();
        const std::vector<ElementProposal> open = panel().proposals();
        const auto it = std::find_if(open.begin(), open.end(), [](const ElementProposal &p) {
            return p.interruption && p.cycle == 3 && p.element == 2;
        });
        QVERIFY(it != open.end());
        QVERIFY(it->frame > t.cycles[2][0].frame && it->endFrame < t.cycles[2][1].frame);
        auto *accept = data().findChild<QPushButton *>(QStringLiteral("agbAlleUebernehmen"));
        for (int input = 0; input < 6 && !panel().proposals().empty(); ++input) {
            if (panel().proposals().front().interruption) key(&w(), Qt::Key_F9);
            QTest::mouseClick(accept, Qt::LeftButton);
        }
        QVERIFY(panel().proposals().empty());
        QCOMPARE(LastUsedRow(s().StringGrid3), 1);
        QCOMPARE(points().size(), 5 * int(t.cycles.size()) + 2);
    }

    // With ZZ_GRAB_DIR set (under a window manager on a virtual screen):
    // the screen with a proposed interruption on the timeline, the video on
    // it after "Alle übernehmen" stopped there, and a region framed over
    // the video, as proposals_interruption_<width>x<height>.png.
    void grabInterruption() {
        const QString dir = qEnvironmentVariable("ZZ_GRAB_DIR");
        if (dir.isEmpty()) QSKIP("ZZ_GRAB_DIR not set");
        const WorkplaceTruth big = pictureVideo("werkbank-gestoert", 3);
        QVERIFY(big.ok());
        const std::vector<ElementProposal> rest = interruptedRest(&big, [&] {
            auto *bereich = data().findChild<QPushButton *>(QStringLiteral("agbBereich"));
            QTest::mouseClick(bereich, Qt::LeftButton);
            const QRect picture = panel().regionOverlay()->pictureRect();
            drag(w().videoView(),
                 picture.topLeft() + QPoint(picture.width() / 10, picture.height() / 8),
                 picture.topLeft() + QPoint(picture.width() * 9 / 10, picture.height() * 7 / 8));
        });
        QVERIFY(!QTest::currentTestFailed());
        auto *accept = data().findChild<QPushButton *>(QStringLiteral("agbAlleUebernehmen"));
        QTest::mouseClick(accept, Qt::LeftButton);
        landsOn(rest.front().ms);
        key(&w(), Qt::Key_Right);
        grabScreenAs(dir + QStringLiteral("/proposals_interruption"));
    }

    // "Bereich", then a real drag over the video: the region kept for the
    // video, framed over it while proposals are shown, there again when the
    // program is started anew, and cleared by a second click on "Bereich".
    void regionByMouseDrag() {
        start(studyText(m_truth.file));
        auto *bereich = data().findChild<QPushButton *>(QStringLiteral("agbBereich"));
        QVERIFY(bereich && !bereich->isChecked());
        RegionOverlay *overlay = panel().regionOverlay();
        QVERIFY(overlay);
        QWidget *view = w().videoView();
        QVERIFY(view && view->isVisible());
        QTest::mouseClick(bereich, Qt::LeftButton);
        QVERIFY(overlay->picking());
        QVERIFY(bereich->isChecked());
        const QRect picture = overlay->pictureRect();
        QVERIFY(picture.width() > 100);
        const QPoint from = picture.topLeft() + QPoint(picture.width() / 4, picture.height() / 5);
        const QPoint to =
            picture.topLeft() + QPoint(picture.width() * 3 / 4, picture.height() * 4 / 5);
        drag(view, from, to);
        QVERIFY(!overlay->picking());
        const QRectF expected(double(from.x() - picture.left()) / picture.width(),
                              double(from.y() - picture.top()) / picture.height(),
                              double(to.x() - from.x()) / picture.width(),
                              double(to.y() - from.y()) / picture.height());
        const QByteArray key = SignatureCache::keyOf(m_truth.file);
        const QRectF kept = RegionStore::load(key);
        const auto near = [](const QRectF &a, const QRectF &b) {
            return std::abs(a.left() - b.left()) < 1e-3 && std::abs(a.top() - b.top()) < 1e-3 &&
                   std::abs(a.right() - b.right()) < 1e-3 &&
                   std::abs(a.bottom() - b.bottom()) < 1e-3;
        };
        QVERIFY2(near(kept, expected),
                 qPrintable(QStringLiteral("kept %1 %2 %3 %4, dragged %5 %6 %7 %8")
                                .arg(kept.left())
                                .arg(kept.top())
                                .arg(kept.width())
                                .arg(kept.height())
                                .arg(expected.left())
                                .arg(expected.top())
                                .arg(expected.width())
                                .arg(expected.height())));
        QVERIFY(near(panel().region(), kept));
        QVERIFY(bereich->isChecked());
        QVERIFY(!overlay->framed());

        // Framed while proposals are shown.
        recordFirstCycle();
        propose();
        QVERIFY(overlay->framed() && overlay->isVisible());
        QVERIFY((overlay->regionRect().topLeft() - from).manhattanLength() <= 2);
        QVERIFY((overlay->regionRect().bottomRight() - to).manhattanLength() <= 3);

        // Started anew on the same video: the region is there.
        cleanup();
        start(studyText(m_truth.file));
        bereich = data().findChild<QPushButton *>(QStringLiteral("agbBereich"));
        overlay = panel().regionOverlay();
        QVERIFY(bereich->isChecked());
        QVERIFY(near(panel().region(), expected));
        recordFirstCycle();
        propose();
        QVERIFY(overlay->framed());

        // One click clears it; the proposals are found again in the whole
        // picture.
        QTest::mouseClick(bereich, Qt::LeftButton);
        QVERIFY(!bereich->isChecked());
        QVERIFY(!QFileInfo::exists(RegionStore::pathFor(key)));
        QVERIFY(panel().region().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !panel().running(); }, 60000));
        QVERIFY(!panel().proposals().empty());
        QVERIFY(!overlay->isVisible());
    }
};

QTEST_MAIN(TestProposals)
#include "test_proposals.moc"
