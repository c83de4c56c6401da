// Proposals of measuring points as the analyst meets them in the windows:
// the real program with libmpv on a generated workplace video whose element
// ends are known, the first cycle recorded with "Messung", then "Vorschläge"
// (F7), the jumps from proposal to proposal (F8, Shift+F8) landing on the
// proposal's frame, a nudge by a frame and Enter recording there with the
// rest aligned again, "Alle übernehmen" as one step that one Ctrl+Z takes
// back, and the refusals of studies that cannot have proposals.
#include "analysis/signature_cache.h"
#include "analysis/signature_job.h"
#include "analysis/study_proposals.h"
#include "app/data_window.h"
#include "app/grid_view.h"
#include "app/main_window.h"
#include "app/proposal_panel.h"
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
    QString m_short; // a video shorter than the first cycle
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
        QMap<QPair<int, int>, qint64> script; // (cycle, element) -> its last point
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
            if (point)
                script[{cells.at(1).toInt(), cells.at(0).toInt()}] = cells.at(mfz).toLongLong();
            const bool interval = section == "[ZEMKZT60]" && cells.value(0).trimmed().toInt() > 0;
            if ((point && cells.at(1).toInt() != 1) || interval) continue;
            kept << line;
        }
        QVERIFY(mfz > 0);
        QCOMPARE(script.size(), 30);
        QByteArray text = kept.join('\n');
        text.replace("\tdemo_video\t",
                     '\t' + (dir + QLatin1String("/demo_video.mp4")).toUtf8() + '\t');
        start(QString::fromLatin1(text));
        QCOMPARE(points().size(), 6);
        propose();
        QCOMPARE(int(panel().proposals().size()), 24);
        // At the default confidence the second cycle; the third, with the
        // disturbance, is left to a look.
        auto *accept = data().findChild<QPushButton *>(QStringLiteral("agbAlleUebernehmen"));
        auto *least = data().findChild<QSpinBox *>(QStringLiteral("seVorschlagKonfidenz"));
        QVERIFY(accept && least);
        least->setValue(60);
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(points().size(), 12);
        least->setValue(0);
        QTest::mouseClick(accept, Qt::LeftButton);
        const QList<Point> p = points();
        QCOMPARE(p.size(), 30);
        int exact = 0;
        for (int i = 6; i < p.size(); ++i) {
            const qint64 truth = script.value({p[i].cycle, p[i].element}, -1);
            QVERIFY2(qAbs(p[i].ms - truth) <= 80,
                     qPrintable(QStringLiteral("cycle %1 element %2: %3 ms, script %4 ms")
                                    .arg(p[i].cycle)
                                    .arg(p[i].element)
                                    .arg(p[i].ms)
                                    .arg(truth)));
            exact += p[i].ms == truth;
        }
        QCOMPARE(exact, 24);
    }

    // With ZZ_GRAB_DIR set (under a window manager on a virtual screen):
    // the whole screen with the proposals of a larger workplace video on the
    // timeline, the player on the first of them, as
    // proposals_<width>x<height>.png for the README.
    void grabScreen() {
        const QString dir = qEnvironmentVariable("ZZ_GRAB_DIR");
        if (dir.isEmpty()) QSKIP("ZZ_GRAB_DIR not set");
        QString error;
        const WorkplaceTruth big = makeWorkplaceVideo(
            m_tmp.filePath(QStringLiteral("videos/werkbank.mp4")),
            {"--cycles", "6", "--interrupt", "4", "--seed", "7", "--size", "640x360"}, &error);
        QVERIFY2(big.ok(), qPrintable(error));
        const WorkplaceTruth keep = m_truth;
        m_truth = big;
        start(studyText(big.file));
        recordFirstCycle();
        propose();
        m_truth = keep;
        key(&w(), Qt::Key_F8);
        landsOn(panel().proposals().front().ms);
        QTest::qWait(1500);
        QScreen *screen = w().screen();
        const QString file = dir + QStringLiteral("/proposals_%1x%2.png")
                                       .arg(screen->geometry().width())
                                       .arg(screen->geometry().height());
        QVERIFY(screen->grabWindow(0).save(file));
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
};

QTEST_MAIN(TestProposals)
#include "test_proposals.moc"
