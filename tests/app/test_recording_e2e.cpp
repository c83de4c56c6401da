// Recording a study end to end: the real main window with the libmpv player
// on the offscreen platform, its data window and recording engine, a video
// whose frames carry their number as a bit band, a temporary installation
// and scripted dialogs. Points are taken with the window's buttons and keys,
// saved and read back; the times must be those of the frames on screen.
#include "widgets/app_context.h"
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "app/timeline.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "player/player.h"
#include "player/video_view.h"
#include "study/definition_store.h"
#include "study/study_clock.h"
#include "study/study_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "test_video.h"

#include <functional>
#include <memory>

namespace {

constexpr int kSettle = 20000;

// Where a click on row xRow of a grid view lands: its first shown cell.
QPoint rowPoint(GridView *xView, int xRow) {
    int col = 1;
    while (col < xView->model()->columnCount() && xView->isColumnHidden(col))
        ++col;
    const QModelIndex index = xView->indexOf(xRow, col);
    xView->scrollTo(index);
    return xView->visualRect(index).center();
}

} // namespace

class TestRecordingE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordedTimesAreTheFramesShown_data();
    void recordedTimesAreTheFramesShown();
    void cyclicRecordingThroughTheButtons();
    void studyClockWithoutVideo();
    void startKeepsThePendingTimeAndTheDirection();
    void messungRecordsOrSaysWhy();
    void continuingAStudy();
    void firstPointKeepsTheTypedName();
    void timelineShowsAndMovesThePoints();
    void timelineRulerScrubs_data();
    void timelineRulerScrubs();
    void variableFrameRateThroughTheWindow();

private:
    struct App {
        ScriptedDialogs dialogs;
        std::unique_ptr<AppContext> ctx;
        std::unique_ptr<TZIZIVUDIZF> window;
        TZIZIVUDIZF &w() { return *window; }
        TZemkvidF &data() { return *window->dataWindow(); }
        StudySession &s() { return window->session(); }
        QPushButton *button(const char *xName) {
            return data().findChild<QPushButton *>(QLatin1String(xName));
        }
    };
    // The application on a new empty study; with a video when one is given.
    std::unique_ptr<App> startNewStudy(const Video *xVideo);
    // Runs xAction and waits until the player stands on its new frame.
    bool settle(App &app, const std::function<void()> &xAction);
    int shownFrame(App &app) { return bandNumber(app.w().videoView()->grabFrame()); }
    Video makeVideo(const QString &xName, const char *xRate, qint64 xNum, qint64 xDen, int xFrames);
    QStringList measured(App &app, const QString &xField);
    // Ticks or clears a check box of the data window as the user does.
    void setChecked(App &app, const char *xName, bool xOn);

    QTemporaryDir m_tmp;
    QString m_inst;
    QString m_temp;
    Video m_v25, m_v2997;
};

void TestRecordingE2E::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst"));
    m_temp = m_tmp.filePath(QStringLiteral("temp/"));
    QVERIFY(QDir().mkpath(m_temp));
    // The installation tree as shipped, without the demonstration study (a
    // first start would open it).
    const QString data = QStringLiteral(ZZ_SOURCE_DIR "/data");
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(data).relativeFilePath(it.next());
        if (rel.startsWith(QLatin1String("ZemkMobil/"))) continue;
        const QString target = m_inst + u'/' + rel;
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::copy(it.filePath(), target));
    }
    m_v25 = makeVideo(QStringLiteral("v25.mp4"), "25", 25, 1, 50);
    m_v2997 = makeVideo(QStringLiteral("v2997.mp4"), "30000/1001", 30000, 1001, 48);
    QVERIFY(!m_v25.file.isEmpty() && !m_v2997.file.isEmpty());
}

Video TestRecordingE2E::makeVideo(const QString &xName, const char *xRate, qint64 xNum, qint64 xDen,
                                  int xFrames) {
    Video video{QString(), xNum, xDen, xFrames};
    const QString file = m_tmp.filePath(QStringLiteral("videos/") + xName);
    QDir().mkpath(QFileInfo(file).path());
    QProcess make;
    make.start(QStringLiteral("bash"),
               {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh"), "--rate", xRate,
                "--frames", QString::number(xFrames), file});
    if (make.waitForFinished(120000) && make.exitCode() == 0)
        video.file = file;
    else
        qWarning() << make.readAllStandardError();
    return video;
}

void TestRecordingE2E::init() {
    // Every test starts as on a fresh computer: no recent studies, no
    // parameters of an earlier run.
    setRegistryDirectory(m_tmp.filePath(QStringLiteral("registry/")));
    QDir(m_tmp.filePath(QStringLiteral("registry"))).removeRecursively();
    QDir(m_inst + QLatin1String("/_INI")).removeRecursively();
}

void TestRecordingE2E::cleanup() {
    setRegistryDirectory(QString());
}

std::unique_ptr<TestRecordingE2E::App> TestRecordingE2E::startNewStudy(const Video *xVideo) {
    auto app = std::make_unique<App>();
    SystemInfo system;
    system.userName = QStringLiteral("tester");
    system.computerName = QStringLiteral("testhost");
    system.systemTempPath = m_temp;
    system.env = [](const QString &) { return QString(); };
    app->ctx = std::make_unique<AppContext>(m_inst, app->dialogs, system);
    app->ctx->audioOutput = QStringLiteral("null");
    app->ctx->renderer = VideoView::Renderer::Software;
    app->ctx->start();
    app->window = std::make_unique<TZIZIVUDIZF>(*app->ctx);
    app->window->show();
    if (!QTest::qWaitFor([&] { return app->window->firstPainted(); }, kSettle)) return nullptr;
    if (!app->window->dataWindow()) return nullptr;
    app->w().Neu1Click();
    if (!xVideo) return app;
    app->dialogs.fileNames = {xVideo->file};
    app->w().tbOpenxClick();
    Player *player = app->w().player();
    const bool ready = QTest::qWaitFor(
        [&] {
            return player->GetState() == Player::StatePaused && !player->IsSeeking() &&
                   shownFrame(*app) == 0;
        },
        kSettle);
    return ready ? std::move(app) : nullptr;
}

bool TestRecordingE2E::settle(App &app, const std::function<void()> &xAction) {
    Player *player = app.w().player();
    QSignalSpy finished(player, &Player::seekFinished);
    xAction();
    return QTest::qWaitFor([&] { return !finished.isEmpty() && !player->IsSeeking(); }, kSettle);
}

QStringList TestRecordingE2E::measured(App &app, const QString &xField) {
    const StringGrid &g = app.s().StringGrid1;
    const int col = app.s().store().gridColumn(g.objectName(), xField);
    QStringList values;
    for (int r = 1; r <= LastUsedRow(g); ++r)
        values << g.cell(r, col);
    return values;
}

void TestRecordingE2E::setChecked(App &app, const char *xName, bool xOn) {
    auto *box = app.data().findChild<QCheckBox *>(QLatin1String(xName));
    QVERIFY(box);
    if (box->isChecked() != xOn) box->click();
    QCOMPARE(app.s().parameters().value(QLatin1String(xName)),
             xOn ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- Frame-exact points ------------------------------------------------------------------

void TestRecordingE2E::recordedTimesAreTheFramesShown_data() {
    QTest::addColumn<QString>("rate");
    QTest::newRow("25 fps") << "25";
    QTest::newRow("29.97 fps") << "29.97";
}

// Points taken on frames reached by frame steps and by a seek into the
// middle of a frame, with "Messung" and Enter in both grids, are saved with
// the times of the frames shown; read back, the time base walks the player
// over exactly these frames.
void TestRecordingE2E::recordedTimesAreTheFramesShown() {
    QFETCH(QString, rate);
    const Video &video = rate == QLatin1String("25") ? m_v25 : m_v2997;
    auto app = startNewStudy(&video);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    StudySession &s = app->s();
    QAction *nextFrame = w.action(QStringLiteral("NaechstesBild1"));
    GridView *elements = app->data().viewOf(s.StringGridAA);
    GridView *points = app->data().viewOf(s.StringGrid1);
    // Without "AA-Grenze" every point beyond the last element opens one.
    setChecked(*app, "cbAA", false);

    // Each point: the frame on screen, then the way it is recorded.
    QList<int> frames;
    QStringList expected;
    const auto take = [&](const std::function<void()> &xRecord) {
        const int frame = shownFrame(*app);
        QVERIFY(frame > 0);
        QCOMPARE(w.player()->GetVideoPosInMs(), video.msOf(frame));
        QCOMPARE(w.mediaPosition(), video.msOf(frame));
        xRecord();
        frames << frame;
        expected << QString::number(video.msOf(frame));
        QCOMPARE(measured(*app, QStringLiteral("M_FZ")), expected);
    };
    for (int i = 0; i < 3; ++i)
        QVERIFY(settle(*app, [&] { nextFrame->trigger(); }));
    take([&] { app->button("agbStopp")->click(); });
    // "Start" goes on from the point just taken, not from the beginning.
    app->button("agbvStart")->click();
    QVERIFY(w.IsPlaying());
    QVERIFY(w.mediaPosition() >= video.msOf(3));
    app->button("agbvStart")->click();
    QVERIFY(w.IsPause());
    // A seek into the middle of frame 10: the frame's own time is recorded.
    QVERIFY(settle(*app, [&] { w.SetFramePosM(video.msOf(10) + 17); }));
    QCOMPARE(shownFrame(*app), 10);
    take([&] { QTest::keyClick(elements, Qt::Key_Return); });
    for (int i = 0; i < 2; ++i)
        QVERIFY(settle(*app, [&] { nextFrame->trigger(); }));
    take([&] { QTest::keyClick(points, Qt::Key_Return); });
    QCOMPARE(frames, QList<int>({3, 10, 12}));
    // Consecutive points close consecutive new elements.
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1", "2", "3"}));
    QCOMPARE(LastUsedRow(s.StringGridAA), 3);

    const QString file = m_tmp.filePath(QStringLiteral("saved_") + rate + QLatin1String(".dod"));
    QFile::remove(file);
    app->dialogs.fileNames = {file};
    w.Speichern1Click();
    QVERIFY(!s.isModified());
    QCOMPARE(s.studyPath(), file);

    // The document itself holds the frames' times.
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(saved.readAll()).split(QStringLiteral("\r\n"));
    const qsizetype section = lines.indexOf(QStringLiteral("[ZEMKZT20]"));
    QVERIFY(section >= 0);
    const qsizetype mfz = lines.at(section + 1).split(u'\t').indexOf(QStringLiteral("M_FZ"));
    QVERIFY(mfz >= 0);
    QStringList stored;
    for (qsizetype i = section + 2; i < lines.size() && !lines.at(i).isEmpty(); ++i)
        stored << lines.at(i).split(u'\t').value(mfz);
    QCOMPARE(stored, expected);

    // Read back: the same times, the study's video open again and standing
    // on the last point's frame.
    w.openStudy(file);
    QCOMPARE(w.videoPath(), video.file);
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")), expected);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return w.IsPause() && !w.player()->IsSeeking() && shownFrame(*app) == frames.last();
        },
        kSettle));
    QCOMPARE(w.mediaPosition(), video.msOf(frames.last()));
    QCOMPARE(s.StringGrid1.currentRow(), 3);

    // A double click on the third point puts the player at the start of its
    // element (the second point's frame); the row and its element stay.
    points = app->data().viewOf(s.StringGrid1);
    const QPoint at = rowPoint(points, 3);
    QVERIFY(settle(*app, [&] {
        QTest::mouseClick(points->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(points->viewport(), Qt::LeftButton, {}, at);
    }));
    QCOMPARE(shownFrame(*app), frames.at(1));
    QCOMPARE(w.mediaPosition(), video.msOf(frames.at(1)));
    QCOMPARE(s.StringGrid1.currentRow(), 3);
    QCOMPARE(s.StringGridAA.currentRow(), 3);

    // Previous measuring point, with its key in the data window where the
    // grid has the keys (Ctrl+Page Up): row 2 from the first point's frame
    // on; then row 1 from the start of the study.
    app->data().activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &app->data(); }, kSettle));
    QCOMPARE(QApplication::focusWidget(), points);
    const auto press = [&](Qt::Key xKey, Qt::KeyboardModifiers xModifiers) {
        return settle(*app,
                      [&] { QTest::keyClick(QApplication::focusWidget(), xKey, xModifiers); });
    };
    QVERIFY(press(Qt::Key_PageUp, Qt::ControlModifier));
    QCOMPARE(s.StringGrid1.currentRow(), 2);
    QCOMPARE(s.StringGridAA.currentRow(), 2);
    QCOMPARE(shownFrame(*app), frames.at(0));
    QVERIFY(press(Qt::Key_PageUp, Qt::ControlModifier));
    QCOMPARE(s.StringGrid1.currentRow(), 1);
    QCOMPARE(shownFrame(*app), 0);
    // Next measuring point with Page Down in the video window: row by row,
    // beyond the last row the last point's frame.
    w.activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, kSettle));
    QTest::mouseClick(w.videoView(), Qt::LeftButton);
    QVERIFY(!app->data().isAncestorOf(QApplication::focusWidget()));
    QVERIFY(press(Qt::Key_PageDown, Qt::NoModifier));
    QCOMPARE(s.StringGrid1.currentRow(), 2);
    QCOMPARE(shownFrame(*app), frames.at(0));
    s.StringGrid1.setCurrentRow(3);
    QVERIFY(press(Qt::Key_PageDown, Qt::NoModifier));
    QCOMPARE(shownFrame(*app), frames.at(2));

    // Play to the next measuring point from the start: playback stops once
    // it has passed the first point, the selection on the next row.
    QVERIFY(settle(*app, [&] { w.action(QStringLiteral("Beenden1"))->trigger(); }));
    QCOMPARE(s.StringGrid1.currentRow(), 1);
    w.action(QStringLiteral("PlayNext1"))->trigger();
    QVERIFY(w.IsPlaying());
    QVERIFY(QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle));
    QVERIFY(w.mediaPosition() > video.msOf(frames.at(0)));
    QVERIFY(w.mediaPosition() < video.msOf(video.frames - 1));
    QVERIFY(s.StringGrid1.currentRow() >= 2);
}

// --- A cyclic study through the buttons ----------------------------------------------------

// Two elements in two cycles with "AA-Grenze", then "Lösch Pos" with a
// click on the right element, "Löschen" and "Splitten": element and cycle of
// every point as the grid shows them, the markers in the corner of the
// measured grid and on the buttons; last a disturbance marked in the video.
void TestRecordingE2E::cyclicRecordingThroughTheButtons() {
    auto app = startNewStudy(&m_v25);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    StudySession &s = app->s();
    StringGrid &g1 = s.StringGrid1;
    QPushButton *messung = app->button("agbStopp");
    QPushButton *split = app->button("agbSplitt");
    QPushButton *pos = app->button("agbPos");
    QVERIFY(messung && split && pos);
    QVERIFY(messung->isEnabled() && split->isEnabled() && pos->isEnabled());
    QCOMPARE(g1.cell(0, 2), QStringLiteral("Zy"));
    QCOMPARE(g1.cell(0, 0), QStringLiteral("v"));

    const auto seek = [&](int xFrame) {
        QVERIFY(settle(*app, [&] { w.SetFramePosM(xFrame * 40); }));
        QCOMPARE(shownFrame(*app), xFrame);
    };
    const auto pointAt = [&](int xFrame) {
        seek(xFrame);
        messung->click();
    };
    // Two new elements; then "AA-Grenze" leads from the last element back
    // to the first.
    setChecked(*app, "cbAA", false);
    for (int frame : {5, 10})
        pointAt(frame);
    setChecked(*app, "cbAA", true);
    for (int frame : {15, 20})
        pointAt(frame);
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1", "2", "1", "2"}));
    QCOMPARE(measured(*app, QStringLiteral("AA_ZY")), QStringList({"1", "1", "2", "2"}));
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")), QStringList({"200", "400", "600", "800"}));
    QCOMPARE(LastUsedRow(s.StringGridAA), 2);
    // The views show the session's grid.
    GridView *points = app->data().viewOf(g1);
    QCOMPARE(points->model()->data(points->indexOf(4, 2)).toString(), QStringLiteral("2"));

    // "Lösch Pos": the last point goes, its time waits in the caption for the
    // next point, which a click on element 1 assigns there.
    pos->click();
    QCOMPARE(LastUsedRow(g1), 3);
    const QString pending =
        s.timeUnits().DurationText(TimeUnits::MSec, s.timeUnits().currentUnit(), 800);
    QCOMPARE(pos->text(),
             s.dataModule().messages().GetMsg(QStringLiteral("PGMV14")) + u'\n' + pending);
    seek(22);
    GridView *elements = app->data().viewOf(s.StringGridAA);
    QTest::mouseClick(elements->viewport(), Qt::LeftButton, {}, rowPoint(elements, 1));
    QCOMPARE(s.StringGridAA.currentRow(), 1);
    messung->click();
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1", "2", "1", "1"}));
    QCOMPARE(measured(*app, QStringLiteral("AA_ZY")), QStringList({"1", "1", "2", "3"}));
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")).last(), QStringLiteral("800"));
    QCOMPARE(pos->text(), s.dataModule().messages().GetMsg(QStringLiteral("PGMV14")));

    // "Löschen", then "Splitten": the next point stays in the cycle of the
    // element before it.
    app->button("agbDel")->click();
    QCOMPARE(LastUsedRow(g1), 3);
    split->click();
    QVERIFY(split->isChecked());
    QCOMPARE(g1.cell(0, 0), QStringLiteral("v+"));
    pointAt(24);
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1", "2", "1", "1"}));
    QCOMPARE(measured(*app, QStringLiteral("AA_ZY")), QStringList({"1", "1", "2", "2"}));
    QCOMPARE(measured(*app, QStringLiteral("SK")).last(), QStringLiteral("+"));
    QVERIFY(!split->isChecked());
    QCOMPARE(g1.cell(0, 0), QStringLiteral("v"));

    // "Beginn" and "Ende" on the page "Störungen - Prozesszeit" mark an
    // interval of the video; "Störung" records it among the intervals.
    app->data().pageControl2()->setCurrentIndex(TZemkvidF::PageStoerung);
    QCOMPARE(&s.currentMeasuredGrid(), &s.StringGrid3);
    seek(30);
    app->button("agbST1")->click();
    seek(35);
    app->button("agbST2")->click();
    const QString title = s.dataModule().messages().GetMsg(QStringLiteral("PGMV07"));
    QVERIFY(app->button("agbST3")->text().startsWith(title + u'\n'));
    app->button("agbST3")->click();
    StringGrid &g3 = s.StringGrid3;
    const auto interval = [&](const char *xField) {
        return g3.cell(1, s.store().gridColumn(g3.objectName(), QLatin1String(xField)));
    };
    QCOMPARE(LastUsedRow(g3), 1);
    QCOMPARE(interval("M_BEGINN"), QStringLiteral("1200"));
    QCOMPARE(interval("M_ENDE"), QStringLiteral("1400"));
    QCOMPARE(interval("M_DAUER"), QStringLiteral("200"));
}

// --- Without a video -----------------------------------------------------------------------

// "Start" without a video starts the study clock, whose times the points
// take. In a non-cyclic study the worker buttons say whose point it is:
// every point opens an element, its single time measured from the same
// worker's last point.
void TestRecordingE2E::studyClockWithoutVideo() {
    auto app = startNewStudy(nullptr);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    StudySession &s = app->s();
    StudyClock &clock = w.studyClock();
    QCOMPARE(w.mediaLength(), qint64(0));

    app->data().findChild<QRadioButton *>(QStringLiteral("rbNichtzyklisch"))->click();
    QVERIFY(!s.isCyclic());
    QVERIFY(app->data().findChild<QWidget *>(QStringLiteral("pnMA"))->isVisible());
    QVERIFY(!app->data().findChild<QWidget *>(QStringLiteral("cbAA"))->isVisible());
    QCOMPARE(s.StringGrid1.cell(0, 2), QStringLiteral("MA"));
    QVERIFY(app->button("agbM3")->isVisible());
    QVERIFY(!app->button("agbM4")->isVisible());
    QCOMPARE(app->button("agbM2")->text(), QStringLiteral("MA 2"));

    QVERIFY(!clock.isRunning());
    app->button("agbvStart")->click();
    QVERIFY(clock.isRunning());
    QCOMPARE(s.headerValue(QStringLiteral("DOD_START")), QStringLiteral("0"));
    QVERIFY(QTest::qWaitFor([&] { return w.mediaPosition() > 0; }, kSettle));
    QVERIFY(!w.findChild<QLabel *>(QStringLiteral("pnZeitEF"))->text().isEmpty());

    QList<qint64> times;
    for (const char *worker : {"agbM2", "agbM1", "agbM2"}) {
        // "Start" again leaves the clock running.
        app->button("agbvStart")->click();
        const qint64 last = times.isEmpty() ? 0 : times.last();
        QVERIFY(QTest::qWaitFor([&] { return clock.position() > last; }, kSettle));
        app->button(worker)->click();
        app->button("agbStopp")->click();
        const qint64 recorded =
            measured(*app, QStringLiteral("M_FZ")).value(times.size()).toLongLong();
        QVERIFY(recorded > last);
        QVERIFY(recorded <= clock.position());
        times << recorded;
    }
    QCOMPARE(measured(*app, QStringLiteral("AA_ZY")), QStringList({"2", "1", "2"}));
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1", "2", "3"}));
    QCOMPARE(measured(*app, QStringLiteral("M_EZ")),
             QStringList({QString::number(times.at(0)), QString::number(times.at(1)),
                          QString::number(times.at(2) - times.at(0))}));
    QCOMPARE(LastUsedRow(s.StringGridAA), 3);
}

// A point at 840 ms lands on the wrong element; "Lösch Pos" keeps its time,
// the direction is turned to ">", and "Start" (which saves the study) plays
// on and pauses. Then the right element with "Enter+Stop" records the point
// again at 840 ms: saving kept the pending time and the direction.
void TestRecordingE2E::startKeepsThePendingTimeAndTheDirection() {
    auto app = startNewStudy(&m_v25);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    StudySession &s = app->s();
    QPushButton *messung = app->button("agbStopp");
    setChecked(*app, "cbAA", false);
    setChecked(*app, "cbEnterST", true);
    for (int frame : {5, 10, 21}) {
        QVERIFY(settle(*app, [&] { w.SetFramePosM(frame * 40); }));
        messung->click();
    }
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1", "2", "3"}));
    app->button("agbPos")->click();
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")), QStringList({"200", "400"}));
    QCOMPARE(s.pendingPosition(), qint64(840));
    GridView *points = app->data().viewOf(s.StringGrid1);
    auto *corner = points->findChild<QAbstractButton *>();
    QVERIFY(corner);
    QTest::mouseClick(corner, Qt::LeftButton);
    QCOMPARE(s.StringGrid1.cell(0, 0), QStringLiteral(">"));

    const QString file = m_tmp.filePath(QStringLiteral("start_keeps.dod"));
    QFile::remove(file);
    app->dialogs.fileNames = {file};
    app->button("agbvStart")->click();
    QVERIFY(QFileInfo(file).isFile());
    QVERIFY(w.IsPlaying());
    QTest::qWait(200);
    app->button("agbvStart")->click();
    QVERIFY(w.IsPause());
    QCOMPARE(s.pendingPosition(), qint64(840));
    QCOMPARE(s.StringGrid1.cell(0, 0), QStringLiteral(">"));
    QVERIFY(app->button("agbPos")->text().contains(u'\n'));

    // The right element, then Enter (with "Enter+Stop") in the element grid.
    GridView *elements = app->data().viewOf(s.StringGridAA);
    QTest::mouseClick(elements->viewport(), Qt::LeftButton, {}, rowPoint(elements, 2));
    QCOMPARE(s.StringGridAA.currentRow(), 2);
    QTest::keyClick(elements, Qt::Key_Return);
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")), QStringList({"200", "400", "840"}));
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1", "2", "2"}));
}

// A press of "Messung" records a point or says why not: at the study's
// start it says so; right after a pause it records the frame on screen.
void TestRecordingE2E::messungRecordsOrSaysWhy() {
    auto app = startNewStudy(&m_v25);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    QPushButton *messung = app->button("agbStopp");
    QCOMPARE(w.mediaPosition(), qint64(0));
    const qsizetype told = app->dialogs.messages.size();
    messung->click();
    QVERIFY(measured(*app, QStringLiteral("M_FZ")).isEmpty());
    QCOMPARE(app->dialogs.messages.size(), told + 1);
    QVERIFY(app->dialogs.messages.last().startsWith(QStringLiteral("Kein Messpunkt")));

    for (int round = 0; round < 5; ++round) {
        QSignalSpy times(w.player(), &Player::timeChanged);
        w.btnStart(1);
        QVERIFY(w.IsPlaying());
        QVERIFY(QTest::qWaitFor([&] { return times.size() >= 2; }, kSettle));
        w.btnStart(1);
        QVERIFY(w.IsPause());
        QTest::mouseClick(messung, Qt::LeftButton);
        QCOMPARE(LastUsedRow(app->s().StringGrid1), round + 1);
        // The time taken is the frame that stays on screen.
        QVERIFY(QTest::qWaitFor([&] { return !w.player()->IsSeeking(); }, kSettle));
        QTest::qWait(100);
        const int frame = shownFrame(*app);
        QCOMPARE(measured(*app, QStringLiteral("M_FZ")).last(), QString::number(m_v25.msOf(frame)));
    }
}

// A cyclic study of three elements whose last point closed element 3 of
// cycle 2 goes on with elements 1, 2, 3 of cycle 3: opened again, after
// "Lösch Pos", and after a crash whose journal is restored.
void TestRecordingE2E::continuingAStudy() {
    const QString study = m_tmp.filePath(QStringLiteral("continue/study.dod"));
    QVERIFY(QDir().mkpath(QFileInfo(study).path()));
    const QString journal = study + QLatin1String(".journal");
    const auto pointAt = [&](App &app, int xFrame) {
        QVERIFY(settle(app, [&] { app.w().SetFramePosM(m_v25.msOf(xFrame)); }));
        QTest::mouseClick(app.button("agbStopp"), Qt::LeftButton);
    };
    const auto lastPoints = [&](App &app, const char *xField, int xCount) {
        return measured(app, QLatin1String(xField)).mid(LastUsedRow(app.s().StringGrid1) - xCount);
    };
    const auto open = [&](QList<UserDialogs::Answer> xAnswers) {
        auto app = startNewStudy(nullptr);
        if (!app) return app;
        app->dialogs.answers = xAnswers;
        app->dialogs.fileNames = {study};
        app->w().O_DateiClick();
        Player *player = app->w().player();
        const bool ready = QTest::qWaitFor(
            [&] {
                return app->s().studyPath() == study && player->GetState() == Player::StatePaused &&
                       !player->IsSeeking();
            },
            kSettle);
        return ready ? std::move(app) : nullptr;
    };

    {
        auto app = startNewStudy(&m_v25);
        QVERIFY(app);
        setChecked(*app, "cbAA", false);
        for (int frame : {3, 6, 9})
            pointAt(*app, frame);
        setChecked(*app, "cbAA", true);
        for (int frame : {12, 15, 18})
            pointAt(*app, frame);
        QCOMPARE(measured(*app, QStringLiteral("SAA")),
                 QStringList({"1", "2", "3", "1", "2", "3"}));
        QCOMPARE(measured(*app, QStringLiteral("AA_ZY")),
                 QStringList({"1", "1", "1", "2", "2", "2"}));
        app->dialogs.fileNames = {study};
        app->w().Speichern1Click();
        QVERIFY(!app->s().isModified());
        app->w().close();
    }

    QByteArray kept;
    {
        // Opened again: the player stands at the last point; stepping on,
        // three points close elements 1, 2, 3 of cycle 3.
        auto app = open({});
        QVERIFY(app);
        QVERIFY(QTest::qWaitFor([&] { return shownFrame(*app) == 18; }, kSettle));
        QCOMPARE(app->s().StringGridAA.currentRow(), 3);
        for (int frame : {21, 24, 27})
            pointAt(*app, frame);
        QCOMPARE(lastPoints(*app, "SAA", 3), QStringList({"1", "2", "3"}));
        QCOMPARE(lastPoints(*app, "AA_ZY", 3), QStringList({"3", "3", "3"}));

        // "Lösch Pos" takes the last point back; the next one is recorded
        // at its time for the same element, and the one after opens cycle 4.
        QTest::mouseClick(app->button("agbPos"), Qt::LeftButton);
        QCOMPARE(LastUsedRow(app->s().StringGrid1), 8);
        QTest::mouseClick(app->button("agbStopp"), Qt::LeftButton);
        pointAt(*app, 30);
        QCOMPARE(lastPoints(*app, "SAA", 2), QStringList({"3", "1"}));
        QCOMPARE(lastPoints(*app, "AA_ZY", 2), QStringList({"3", "4"}));
        QCOMPARE(lastPoints(*app, "M_FZ", 2),
                 QStringList({QString::number(m_v25.msOf(27)), QString::number(m_v25.msOf(30))}));

        // The journal as a crash would leave it; the study is then closed
        // without saving.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QFile f(journal);
                return f.open(QIODevice::ReadOnly) &&
                       f.readAll().contains(QString::number(m_v25.msOf(30)).toLatin1());
            },
            kSettle));
        QFile f(journal);
        QVERIFY(f.open(QIODevice::ReadOnly));
        kept = f.readAll();
        app->dialogs.answers = {UserDialogs::Answer::No};
        app->w().close();
    }
    {
        QFile f(journal);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(kept), kept.size());
    }
    {
        // Restored, the recording goes on after the restored last point.
        auto app = open({UserDialogs::Answer::Yes});
        QVERIFY(app);
        QCOMPARE(LastUsedRow(app->s().StringGrid1), 10);
        QVERIFY(QTest::qWaitFor([&] { return shownFrame(*app) == 30; }, kSettle));
        QCOMPARE(app->s().StringGridAA.currentRow(), 1);
        for (int frame : {33, 36})
            pointAt(*app, frame);
        QCOMPARE(lastPoints(*app, "SAA", 3), QStringList({"1", "2", "3"}));
        QCOMPARE(lastPoints(*app, "AA_ZY", 3), QStringList({"4", "4", "4"}));
        app->dialogs.answers = {UserDialogs::Answer::No};
        app->w().close();
    }
}

// On a new study the element named before the first point keeps its name:
// the point only gives it a time type.
void TestRecordingE2E::firstPointKeepsTheTypedName() {
    auto app = startNewStudy(&m_v25);
    QVERIFY(app);
    StringGrid &aa = app->s().StringGridAA;
    GridView *view = app->data().viewOf(aa);
    const int col = app->s().store().gridColumn(aa.objectName(), QStringLiteral("BESCHR1"));
    QVERIFY(col > 0);
    // "Bearbeitungsmodus" switches the grid with the focus to editing.
    const QModelIndex index = view->indexOf(1, col);
    app->data().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app->data()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QVERIFY(view->hasFocus());
    QAction *editing = app->data().findChild<QAction *>(QStringLiteral("Bearbeitungsmodus"));
    QVERIFY(editing);
    for (int i = 0; i < 2 && aa.rowSelect(); ++i)
        editing->trigger();
    QVERIFY(!aa.rowSelect());
    view->setCurrentIndex(index);
    if (!view->indexWidget(index)) view->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Bohren"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    QCOMPARE(aa.cell(1, col), QStringLiteral("Bohren"));

    QVERIFY(settle(*app, [&] { app->w().SetFramePosM(m_v25.msOf(5)); }));
    QTest::mouseClick(app->button("agbStopp"), Qt::LeftButton);
    QCOMPARE(measured(*app, QStringLiteral("SAA")), QStringList({"1"}));
    QCOMPARE(aa.cell(1, col), QStringLiteral("Bohren"));
    const int zart = app->s().store().gridColumn(aa.objectName(), QStringLiteral("ZART"));
    QVERIFY(!aa.cell(1, zart).isEmpty());
}

// The timeline under the video: a segment per point from its start to its
// point; a click positions the player as a double click on the row does, a
// dragged point moves onto the frame under the mouse, and a drag past its
// neighbour is refused with the message of a moved point.
void TestRecordingE2E::timelineShowsAndMovesThePoints() {
    auto app = startNewStudy(&m_v25);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    StudySession &s = app->s();
    setChecked(*app, "cbAA", false);
    for (int frame : {5, 10, 15, 20}) {
        QVERIFY(settle(*app, [&] { w.SetFramePosM(frame * 40); }));
        app->button("agbStopp")->click();
    }
    Timeline *t = w.timeline();
    QVERIFY(t && t->isVisible());
    QList<QList<qint64>> shown;
    for (const TimelineModel::Segment &seg : t->model().segments())
        shown << QList<qint64>{seg.start, seg.end, seg.element, seg.row};
    QCOMPARE(shown, (QList<QList<qint64>>{
                        {0, 200, 1, 1}, {200, 400, 2, 2}, {400, 600, 3, 3}, {600, 800, 4, 4}}));
    const int y = t->height() / 2;

    // A click into the third segment: the player at its start, row 3 chosen.
    QVERIFY(
        settle(*app, [&] { QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(t->xOf(500), y)); }));
    QCOMPARE(shownFrame(*app), 10);
    QCOMPARE(s.StringGrid1.currentRow(), 3);

    // The second point dragged into frame 11.
    const auto drag = [&](qint64 xFrom, qint64 xTo) {
        const QPoint from(t->xOf(xFrom), y), to(t->xOf(xTo), y);
        QTest::mousePress(t, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), t->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t, &move);
        QTest::mouseRelease(t, Qt::LeftButton, {}, to);
    };
    const qint64 target = 460;
    const int frame = m_v25.frameAt(t->timeAt(t->xOf(target)));
    QVERIFY(settle(*app, [&] { drag(400, target); }));
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")),
             QStringList({"200", QString::number(m_v25.msOf(frame)), "600", "800"}));
    QCOMPARE(shownFrame(*app), frame);
    QCOMPARE(t->model().segments().at(1).end, m_v25.msOf(frame));

    // Past the next point: refused, nothing moves.
    const qsizetype told = app->dialogs.messages.size();
    drag(m_v25.msOf(frame), 700);
    QCOMPARE(app->dialogs.messages.size(), told + 1);
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")),
             QStringList({"200", QString::number(m_v25.msOf(frame)), "600", "800"}));

    // The wheel zooms in around the mouse.
    const qint64 span = t->viewTo() > 0 ? t->viewTo() - t->viewFrom() : w.mediaLength();
    QWheelEvent wheel(QPointF(t->xOf(600), y), t->mapToGlobal(QPointF(t->xOf(600), y)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t, &wheel);
    QVERIFY(t->viewTo() > 0);
    QVERIFY(t->viewTo() - t->viewFrom() < span * 2 / 3);
    QVERIFY(t->viewFrom() <= 600 && 600 <= t->viewTo());
}

// The ruler along the timeline's top scrubs (so does Shift anywhere on it): a
// press shows the frame under the mouse, dragging shows the frames under the
// mouse as it goes, and the release leaves the frame under the mouse; a
// click on a segment still goes to the segment's start.
void TestRecordingE2E::timelineRulerScrubs_data() {
    QTest::addColumn<bool>("onRuler");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<qint64>>("path"); // times the mouse passes, pressed
    QTest::addColumn<int>("landing");        // -1: the frame under the mouse
    QTest::newRow("ruler click") << true << false << QList<qint64>{1530} << -1;
    QTest::newRow("ruler drag forward")
        << true << false << QList<qint64>{300, 700, 1100, 1700} << -1;
    QTest::newRow("ruler drag back") << true << false << QList<qint64>{1900, 1300, 500, 90} << -1;
    QTest::newRow("shift drag over segments")
        << false << true << QList<qint64>{100, 500, 900} << -1;
    QTest::newRow("segment click") << false << false << QList<qint64>{500} << 10;
}

void TestRecordingE2E::timelineRulerScrubs() {
    QFETCH(bool, onRuler);
    QFETCH(bool, shift);
    QFETCH(QList<qint64>, path);
    QFETCH(int, landing);
    auto app = startNewStudy(&m_v25);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    setChecked(*app, "cbAA", false);
    for (int frame : {5, 10, 15, 20}) {
        QVERIFY(settle(*app, [&] { w.SetFramePosM(frame * 40); }));
        app->button("agbStopp")->click();
    }
    QVERIFY(settle(*app, [&] { w.SetFramePosM(45 * 40); }));
    Timeline *t = w.timeline();
    QVERIFY(t && t->isVisible());
    const int y = onRuler ? Timeline::kRulerHeight / 2 : t->height() / 2;
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    const auto under = [&](const QPoint &xAt) { return m_v25.frameAt(t->timeAt(xAt.x())); };
    QPoint at(t->xOf(path.first()), y);
    const bool scrubs = landing < 0;
    if (scrubs) {
        QVERIFY(settle(*app, [&] { QTest::mousePress(t, Qt::LeftButton, modifiers, at); }));
        QCOMPARE(shownFrame(*app), under(at));
    } else {
        QTest::mousePress(t, Qt::LeftButton, modifiers, at);
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        at = QPoint(t->xOf(path.at(i)), y);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), t->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QVERIFY(settle(*app, [&] { QApplication::sendEvent(t, &move); }));
        // The picture follows the mouse while the button is held.
        QCOMPARE(shownFrame(*app), under(at));
    }
    if (scrubs) {
        QTest::mouseRelease(t, Qt::LeftButton, modifiers, at);
        QTest::qWait(50);
        QVERIFY(QTest::qWaitFor([&] { return !w.player()->IsSeeking(); }, 20000));
    } else {
        QVERIFY(settle(*app, [&] { QTest::mouseRelease(t, Qt::LeftButton, modifiers, at); }));
    }
    const int expected = scrubs ? under(at) : landing;
    QCOMPARE(shownFrame(*app), expected);
    QCOMPARE(w.player()->GetVideoPosInMs(), m_v25.msOf(expected));
    // Scrubbing moves no measuring point.
    QCOMPARE(measured(*app, QStringLiteral("M_FZ")), QStringList({"200", "400", "600", "800"}));
}

// A phone-like video whose frame rate changes (30, 24, 50 frames per second,
// then 32/34 ms): frame keys, Page Up/Down and a typed position land on the
// neighbouring or containing frame, also after playing across the changes,
// and every point is saved at its frame's own presentation time.
void TestRecordingE2E::variableFrameRateThroughTheWindow() {
    const auto startOf = VariableRateVideo::startOf;
    Video video;
    video.file = m_tmp.filePath(QStringLiteral("videos/vfr.mp4"));
    video.frames = VariableRateVideo::kFrames;
    QVERIFY(VariableRateVideo::make(video.file));
    auto app = startNewStudy(&video);
    QVERIFY(app);
    TZIZIVUDIZF &w = app->w();
    setChecked(*app, "cbAA", false);
    QAction *next = w.action(QStringLiteral("NaechstesBild1"));
    QAction *previous = w.action(QStringLiteral("VorherigesBild1"));
    QPushButton *messung = app->button("agbStopp");

    QStringList expected;
    const auto take = [&](int xFrame) {
        QCOMPARE(shownFrame(*app), xFrame);
        QCOMPARE(w.player()->GetVideoPosInMs(), startOf(xFrame));
        QCOMPARE(w.mediaPosition(), startOf(xFrame));
        messung->click();
        expected << QString::number(startOf(xFrame));
        QCOMPARE(measured(*app, QStringLiteral("M_FZ")), expected);
    };
    // Steps across the change from 30 to 24 frames per second.
    QVERIFY(settle(*app, [&] { w.SetFramePosM(startOf(27)); }));
    for (int i = 0; i < 5; ++i)
        QVERIFY(settle(*app, [&] { next->trigger(); }));
    take(32);
    // Played across 50 fps into the jittered part, paused, stepped back.
    QVERIFY(settle(*app, [&] { w.SetFramePosM(startOf(95)); }));
    w.btnStart(1);
    QVERIFY(QTest::qWaitFor([&] { return w.mediaPosition() > startOf(112); }, kSettle));
    w.btnStart(1);
    QVERIFY(QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle));
    const int paused = shownFrame(*app);
    QCOMPARE(w.mediaPosition(), startOf(paused));
    QVERIFY(settle(*app, [&] { previous->trigger(); }));
    take(paused - 1);
    // Page Up lands on the frame of a point, exactly.
    QVERIFY(settle(*app, [&] { w.action(QStringLiteral("VorherigerMesspunkt1"))->trigger(); }));
    QCOMPARE(w.mediaPosition(), startOf(shownFrame(*app)));
    // A typed position just inside a frame of the jittered part.
    w.timeUnits().SetEHT(TimeUnits::MSec);
    auto *edPos = w.findChild<QLineEdit *>(QStringLiteral("edPos"));
    edPos->setText(QString::number(startOf(120) + 1));
    QVERIFY(settle(*app, [&] { w.edPosDblClick(); }));
    take(120);
}

QTEST_MAIN(TestRecordingE2E)
#include "test_recording_e2e.moc"
