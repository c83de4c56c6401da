// The main window on the offscreen platform with the real libmpv player, on
// generated videos whose frames carry their number as a bit band, in a
// temporary installation with its own settings and registry directory.
#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "widgets/grid_view.h"
#include "widgets/simple_popup.h"
#include "app/timeline.h"
#include "widgets/widget_dialogs.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/program_parameters.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "evaluation/value_add.h"
#include "common/user_dialogs.h"
#include "player/player.h"
#include "player/video_view.h"
#include "study/study_session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "copy_tree.h"
#include "test_video.h"

#include <algorithm>
#include <memory>

namespace {

// Upper bound in milliseconds for every qWaitFor in these tests. A wait that runs out makes the
// surrounding QVERIFY fail or makes a helper return false or nullptr, so a player that never lands
// stops the test instead of hanging it.
constexpr int kSettle = 20000;


} // namespace

// Qt Test runs each private slot as one test function. initTestCase runs once before all of them,
// and init and cleanup run around each one. A slot ending in _data adds columns and rows, and the
// test of the same name runs once per row, reading the columns with QFETCH.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Builds the shared installation and the four test videos once; every test reuses them.
    void initTestCase();
    // Points the registry at a temporary directory and deletes the settings files, so each test
    // meets a first start.
    void init();
    // Resets the registry directory to an empty path after every test.
    void cleanup();

    void fitting_data();
    void fitting();
    void firstStartDefaultsAndTheirRoundTrip();
    void chooseStudy_data();
    void chooseStudy();
    void handOffValueIsUsedOnce();
    void recentFiles();
    void dataWindowClosesToHidden();
    void openingAnotherStudyAsksFirst_data();
    void openingAnotherStudyAsksFirst();
    void openingWhatIsNoStudyKeepsTheStudy();
    void stepsViaMenuActions_data();
    void stepsViaMenuActions();
    void positionEntry();
    void rateAndUnitChoices();
    void startAfterTheEndPlaysAgain();
    void translatedMenus();
    void choicePopup_data();
    void choicePopup();

    // The tests from here on start from a shown window and drive it with keys and mouse clicks
    // sent to the focused widget, as a user would.
    void playbackKeysReachTheVideo();
    void dataWindowPlaybackKeys();
    void positionShownAfterPause();
    void closeQuestion_data();
    void closeQuestion();
    void stockDialogsSpeakGerman();
    void saveAsAddsTheExtension();
    void openingWithTheVideoKeepsTheHeader();
    void unplayableVideo_data();
    void unplayableVideo();
    void missingVideoClosesThePrevious();
    void withoutVideoPauses();
    void timelineColoursByCategory();
    void trackBarScrubs_data();
    void trackBarScrubs();

private:
    // A started application: context, scripted dialogs and the main window.
    struct App {
        // Declared before ctx and window, so it is destroyed after both. The context is
        // constructed with it. Tests fill its choices, answers and fileNames before an action and
        // read its questions and messages afterwards.
        ScriptedDialogs dialogs;
        // Destroyed after window because it is declared before it; the window is built on *ctx.
        std::unique_ptr<AppContext> ctx;
        // The main window, built last in start() from the started context.
        std::unique_ptr<TZIZIVUDIZF> window;
    };
    // args become the context's command line, so start({study}) opens that study. The result is
    // nullptr when a shown window is not painted within kSettle, which is why callers
    // QVERIFY(app).
    std::unique_ptr<App> start(const QStringList &args = {}, bool show = true);
    // Closes the window first, so its own close handling runs, and then destroys window, context
    // and dialogs in that order.
    void closeApp(std::unique_ptr<App> &app);
    // Opens a video and waits until it stands paused on its first frame.
    bool openVideo(App &app, const Video &video);
    // Runs action and waits until the player has landed.
    bool settle(App &app, const std::function<void()> &action);
    // Reads the frame number from the bit band in the grabbed picture. It compares what is
    // actually on screen, independent of the player's reported position.
    int shownFrame(App &app) { return bandNumber(app.window->videoView()->grabFrame()); }
    // rate is passed as text, such as "30000/1001", together with the same rate as numerator and
    // denominator.
    Video makeVideo(const QString &name, const char *rate, qint64 num, qint64 den, int frames,
                    const QString &size = QStringLiteral("320x240"));
    // A copy of the demonstration study with its media and header values
    // replaced, in dir.
    QString makeStudy(const QString &dir, const QString &media, const QString &vdFile,
                      const QString &vdLen, const QString &fps);
    // A study in dir whose video is a copy of the 25 fps test video.
    QString studyWithVideo(const QString &dir);
    // Starts the application on study and waits until its video stands
    // paused on the first frame (after Home, as the user would press it).
    std::unique_ptr<App> startAtFirstFrame(const QString &study);
    // A key as the user presses it: to the widget that has the focus.
    static void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The key, then waits until the player has landed.
    bool pressAndSettle(App &app, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // A fixed user, host and temp path, so the parameter file path and temp files do not depend on
    // the machine.
    SystemInfo system() const;
    // The per-user parameter file. The "tester" part matches the user name in system().
    QString parFile() const;

    // One temporary directory for the whole run, holding the installation, videos, studies and the
    // registry.
    QTemporaryDir m_tmp;
    QString m_inst;
    QString m_temp;
    // Shared videos: 50 frames at 25 fps, 48 frames at 30000/1001 fps, 5 wide 800x400 frames for
    // the fitting test, and 25 frames (one second) for the end-of-video test.
    Video m_v25, m_v2997, m_wide, m_short;
};

void TestMainWindow::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst"));
    // The trailing slash lets init append "zemk.ini" directly: m_temp + "zemk.ini" gives
    // ".../temp/zemk.ini".
    m_temp = m_tmp.filePath(QStringLiteral("temp/"));
    QDir().mkpath(m_temp);
    const QString data = QStringLiteral(ZZ_SOURCE_DIR "/data/");
    QVERIFY(QDir().mkpath(m_inst));
    // QFile::copy does not overwrite an existing target, so each copy is checked; the installation
    // directory is new at this point.
    for (const char *f : {"ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"})
        QVERIFY(QFile::copy(data + QLatin1String(f), m_inst + u'/' + QLatin1String(f)));
    copyTree(data + QLatin1String("ZEMKDATA"), m_inst + QLatin1String("/ZEMKDATA"));
    copyTree(data + QLatin1String("MTM_DATA"), m_inst + QLatin1String("/MTM_DATA"));

    // v25 lasts 2 s at 40 ms per frame. v2997 has about 33.4 ms per frame, so its 48 frames last
    // about 1.6 s.
    m_v25 = makeVideo(QStringLiteral("v25.mp4"), "25", 25, 1, 50);
    m_v2997 = makeVideo(QStringLiteral("v2997.mp4"), "30000/1001", 30000, 1001, 48);
    m_wide = makeVideo(QStringLiteral("wide.mp4"), "25", 25, 1, 5, QStringLiteral("800x400"));
    m_short = makeVideo(QStringLiteral("short.mp4"), "25", 25, 1, 25);
    // Every later test depends on these files, so a missing name stops the run here instead of in
    // some test that uses it.
    QVERIFY(!m_v25.file.isEmpty() && !m_v2997.file.isEmpty() && !m_wide.file.isEmpty() &&
            !m_short.file.isEmpty());
}

Video TestMainWindow::makeVideo(const QString &name, const char *rate, qint64 num, qint64 den,
                                int frames, const QString &size) {
    // Every video lives under "videos/" in the shared temporary directory.
    return makeTestVideo(m_tmp.filePath(QStringLiteral("videos/") + name), rate, num, den, frames,
                         size);
}

void TestMainWindow::init() {
    // Every test starts as on a fresh computer.
    setRegistryDirectory(m_tmp.filePath(QStringLiteral("registry/")));
    // Empties the registry directory so no value written by an earlier test, such as the hand-off,
    // reaches the next one.
    QDir(m_tmp.filePath(QStringLiteral("registry"))).removeRecursively();
    // Without the parameter file the program sees a first start;
    // firstStartDefaultsAndTheirRoundTrip checks exactly that.
    QFile::remove(parFile());
    QFile::remove(m_temp + QLatin1String("zemk.ini"));
}

void TestMainWindow::cleanup() {
    setRegistryDirectory(QString());
}

SystemInfo TestMainWindow::system() const {
    SystemInfo s;
    s.userName = QStringLiteral("tester");
    s.computerName = QStringLiteral("testhost");
    s.systemTempPath = m_temp;
    // Every environment variable reads as empty, so the machine's environment cannot steer the
    // program.
    s.env = [](const QString &) { return QString(); };
    return s;
}

QString TestMainWindow::parFile() const {
    return m_inst + QLatin1String("/_INI/tester/ZIZIVUDIZ.PAR");
}

std::unique_ptr<TestMainWindow::App> TestMainWindow::start(const QStringList &args, bool show) {
    auto app = std::make_unique<App>();
    // The context gets the installation, the scripted dialogs and the fixed system information;
    // the window is created only after start().
    app->ctx = std::make_unique<AppContext>(m_inst, app->dialogs, system());
    // No sound device is needed on the offscreen platform.
    app->ctx->audioOutput = QStringLiteral("null");
    // Software rendering keeps frames grabbable from the view, which shownFrame depends on.
    app->ctx->renderer = VideoView::Renderer::Software;
    app->ctx->arguments = args;
    app->ctx->start();
    app->window = std::make_unique<TZIZIVUDIZF>(*app->ctx);
    // With show false, tests read the state a start restores before any window is shown.
    if (show) {
        app->window->show();
        // Returns nullptr when the first paint does not come within kSettle.
        if (!QTest::qWaitFor([&] { return app->window->firstPainted(); }, kSettle)) return nullptr;
    }
    return app;
}

void TestMainWindow::closeApp(std::unique_ptr<App> &app) {
    app->window->close();
    app.reset();
}

// Returns true only once the player has reported a finished seek and is no longer seeking, or
// false after kSettle.
bool TestMainWindow::settle(App &app, const std::function<void()> &action) {
    Player *player = app.window->player();
    // The spy is created before action runs, so a seekFinished emitted during the action itself is
    // still counted.
    QSignalSpy finished(player, &Player::seekFinished);
    action();
    // Both conditions are needed. A finished seek alone is not enough if another seek is already
    // under way, and not seeking alone would be true before the seek has started.
    return QTest::qWaitFor([&] { return !finished.isEmpty() && !player->IsSeeking(); }, kSettle);
}

bool TestMainWindow::openVideo(App &app, const Video &video) {
    // A refused file returns false at once, without waiting.
    if (!app.window->OpenFile(video.file)) return false;
    Player *player = app.window->player();
    return QTest::qWaitFor(
        [&] {
            // Landed means paused, no seek running and the first frame (number 0) on screen.
            return player->GetState() == Player::StatePaused && !player->IsSeeking() &&
                   shownFrame(app) == 0;
        },
        kSettle);
}

QString TestMainWindow::makeStudy(const QString &dir, const QString &media, const QString &vdFile,
                                  const QString &vdLen, const QString &fps) {
    // Every study is a copy of the demonstration study with a few header values replaced; a value
    // not found in the text is left unchanged.
    QFile demo(QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod"));
    if (!demo.open(QIODevice::ReadOnly)) return QString();
    QByteArray text = demo.readAll();
    // The media name is replaced only where it stands between two tabs, as a whole field.
    text.replace("\tdemo_video\t", '\t' + media.toLatin1() + '\t');
    text.replace("DOD_vdLen=36660", "DOD_vdLen=" + vdLen.toLatin1());
    text.replace("DOD_vdFile=demo_video.mp4", "DOD_vdFile=" + vdFile.toLatin1());
    text.replace("DOD_vdBilderSek=25", "DOD_vdBilderSek=" + fps.toLatin1());
    QDir().mkpath(dir);
    // The file is always named study.dod, so each study needs its own directory; tests use one
    // directory per study or per data row.
    const QString file = dir + QLatin1String("/study.dod");
    QFile out(file);
    // An empty result means the copy could not be written completely; callers check for it.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return QString();
    return file;
}

// --- Window layout ----------------------------------------------------------------------

void TestMainWindow::fitting_data() {
    // area is the size the video frame is given; expected is where the 800x400 picture must be
    // placed in it.
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("expected");
    // A video wider than the area fills its width, one narrower its height.
    QTest::newRow("800x400 in 800x600") << QSize(800, 600) << QRect(0, 100, 800, 400);
    // In 1000x400 the height fits, so the picture is 800 wide and centred horizontally: (1000 -
    // 800) / 2 = 100.
    QTest::newRow("800x400 in 1000x400") << QSize(1000, 400) << QRect(100, 0, 800, 400);
}

void TestMainWindow::fitting() {
    QFETCH(QSize, area);
    QFETCH(QRect, expected);
    // The placement is checked first as a pure calculation, before any window exists.
    QCOMPARE(TZIZIVUDIZF::FitVideoRect(QSize(800, 400), area, 0), expected);

    auto app = start();
    QVERIFY(app);
    QVERIFY(openVideo(*app, m_wide));
    TZIZIVUDIZF &w = *app->window;
    auto *videoArea = w.findChild<QFrame *>(QStringLiteral("pnVideo_Anz_Main"));
    QVERIFY(videoArea);
    // Size the window so that the video area gets the size of the row.
    const QSize frame = w.size() - videoArea->size();
    w.resize(area + frame);
    // The layout applies the new size asynchronously, so the test waits until the video area
    // really has it.
    QVERIFY(QTest::qWaitFor([&] { return videoArea->size() == area; }, kSettle));
    QCOMPARE(w.videoView()->geometry(), expected);
    // The clock panel keeps to the middle of the area, below its centre.
    auto *clock = w.findChild<QFrame *>(QStringLiteral("pnZeit"));
    // For an 800x600 area this places the panel at ((800 - 300) / 2, 600 / 2 + 15) = (250, 315).
    QCOMPARE(clock->pos(), QPoint((area.width() - 300) / 2, area.height() / 2 + 15));
    closeApp(app);
}

// --- Parameters, hand-off, recent files -----------------------------------------------

void TestMainWindow::firstStartDefaultsAndTheirRoundTrip() {
    // init removed the file, so this start is a first start.
    QVERIFY(!QFileInfo::exists(parFile()));
    auto app = start();
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    auto *unitButton = w.findChild<QToolButton *>(QStringLiteral("bnEHT"));
    auto *mute = w.findChild<QToolButton *>(QStringLiteral("tbMute"));
    // Defaults of a first start: unit TMU, volume 20, sound off, mute button not checked.
    QCOMPARE(unitButton->text(), QStringLiteral("TMU"));
    QCOMPARE(w.timeUnits().currentUnit(), int(TimeUnits::TMU));
    QCOMPARE(w.volumeLevel(), 20);
    QVERIFY(!w.soundOn());
    QVERIFY(!mute->isChecked());
    // Without a video the clock panel stands in for the controls.
    QVERIFY(w.findChild<QFrame *>(QStringLiteral("pnZeit"))->isVisible());
    QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("tbPlay"))->isVisible());
    // Help documents that are not installed open nothing.
    QVERIFY(!w.FMenuHilfe(0, 1));

    // The user's choices are what the next start finds.
    app->dialogs.choices = {TimeUnits::Sek, 5}; // unit "Sek", then volume "60"
    w.bnEHTClick();
    w.Einstellen1Click();
    QCOMPARE(unitButton->text(), QStringLiteral("Sek"));
    QVERIFY(w.soundOn());
    QVERIFY(mute->isChecked());
    w.move(30, 40);
    w.resize(640, 520);
    // The place is kept as the frame's, title bar and borders included.
    QVERIFY(QTest::qWaitFor([&] { return w.size() == QSize(640, 520); }, kSettle));
    // Taken only after the resize has arrived, so it holds the size that is stored when the window
    // closes.
    const QRect frame = w.frameGeometry();
    // Closing writes the parameter file, whose existence is checked next.
    closeApp(app);
    QVERIFY(QFileInfo::exists(parFile()));

    // Started without showing, so the restored values are read before any show could change them.
    app = start({}, false);
    QVERIFY(app);
    TZIZIVUDIZF &again = *app->window;
    QCOMPARE(again.findChild<QToolButton *>(QStringLiteral("bnEHT"))->text(),
             QStringLiteral("Sek"));
    QCOMPARE(again.timeUnits().currentUnit(), int(TimeUnits::Sek));
    QCOMPARE(again.volumeLevel(), 60);
    QVERIFY(again.soundOn());
    // The position is stored as "x,y,width,height" of the frame geometry.
    QCOMPARE(app->ctx->parameters().value(QStringLiteral("Pos_ZIZIVUDIZF")),
             QStringLiteral("%1,%2,%3,%4")
                 .arg(frame.x())
                 .arg(frame.y())
                 .arg(frame.width())
                 .arg(frame.height()));
    again.show();
    // After show, the window reaches the stored frame geometry, while its client size is still the
    // 640x520 set before.
    QVERIFY(QTest::qWaitFor([&] { return again.frameGeometry() == frame; }, kSettle));
    QCOMPARE(again.size(), QSize(640, 520));
}

void TestMainWindow::chooseStudy_data() {
    QTest::addColumn<bool>("argument");
    QTest::addColumn<bool>("handOff");
    QTest::addColumn<bool>("recentEmpty");
    // Data tag of the path that chooseStudy must return, resolved through the names map in the
    // test.
    QTest::addColumn<QString>("expected");
    // The precedence checked: the command line argument beats the hand-off, the hand-off beats the
    // recent list, and the demonstration study is chosen only when the recent list is empty;
    // otherwise nothing.
    QTest::newRow("command line first") << true << true << true << "arg";
    QTest::newRow("then the hand-off") << false << true << false << "handoff";
    QTest::newRow("then the demonstration") << false << false << true << "demo";
    QTest::newRow("nothing after recent work") << false << false << false << "";
}

void TestMainWindow::chooseStudy() {
    QFETCH(bool, argument);
    QFETCH(bool, handOff);
    QFETCH(bool, recentEmpty);
    QFETCH(QString, expected);
    ScriptedDialogs dialogs;
    // A context without a window: chooseStudy is checked on its own.
    AppContext ctx(m_inst, dialogs, system());
    ctx.start();
    const QString dir = m_tmp.filePath(QStringLiteral("choose"));
    const QString arg = makeStudy(dir + QLatin1String("/arg"), "x", "x", "0", "25");
    const QString hand = makeStudy(dir + QLatin1String("/hand"), "x", "x", "0", "25");
    QDir().mkpath(m_inst + QLatin1String("/ZemkMobil"));
    // The demonstration study exists in every row, so the last two rows differ only in
    // recentEmpty.
    QFile::copy(arg, ctx.demoStudy());
    if (argument) ctx.arguments = {arg};
    if (handOff) ctx.installation().HandOffWrite(QStringLiteral("Video_dod"), hand);
    const QString chosen = ctx.chooseStudy(recentEmpty);
    const QMap<QString, QString> names{
        {"arg", arg}, {"handoff", hand}, {"demo", ctx.demoStudy()}, {"", QString()}};
    QCOMPARE(chosen, names.value(expected));
    // init does not remove this file, so it is deleted here before the next row.
    QFile::remove(ctx.demoStudy());
}

void TestMainWindow::handOffValueIsUsedOnce() {
    const QString study = makeStudy(m_tmp.filePath(QStringLiteral("handoff")), "nothing.mp4",
                                    "nothing.mp4", "0", "25");
    QVERIFY(!study.isEmpty());
    {
        ScriptedDialogs dialogs;
        AppContext ctx(m_inst, dialogs, system());
        ctx.start();
        // Written with a leading space; the path is expected back without it, so the reader trims
        // the value.
        QVERIFY(ctx.installation().HandOffWrite(QStringLiteral("Video_dod"), u' ' + study));
    }
    auto app = start();
    QVERIFY(app);
    QCOMPARE(app->window->studyPath(), study);
    QCOMPARE(app->window->session().studyPath(), study);
    // Reading the hand-off again gives an empty value: the start used it and removed it.
    QCOMPARE(app->ctx->installation().HandOffRead(QStringLiteral("Video_dod")), QString());
    QCOMPARE(app->ctx->parameters().value(QStringLiteral("Video_dod")), study);
    closeApp(app);

    app = start({}, false);
    QVERIFY(app);
    // The next start does not open the study again, although "Video_dod" is still in the
    // parameters.
    QVERIFY(app->window->studyPath() != study);
}

void TestMainWindow::recentFiles() {
    const QString base = m_tmp.filePath(QStringLiteral("recent"));
    const QString a = makeStudy(base + QLatin1String("/a"), "x.mp4", "x.mp4", "0", "25");
    const QString b = makeStudy(base + QLatin1String("/b"), "x.mp4", "x.mp4", "0", "25");
    auto app = start({}, false);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    auto *reopen = w.findChild<QMenu *>(QStringLiteral("Reopen1"));
    // The "Reopen1" submenu stays hidden while the recent list is empty.
    QVERIFY(!reopen->menuAction()->isVisible());
    w.AddFRecentFile(a);
    w.AddFRecentFile(b);
    w.AddFRecentFile(base + QLatin1String("/missing.dod")); // only existing files
    w.AddFRecentFile(a);                                    // moves to the top
    QCOMPARE(w.recentFiles(), QStringList({a, b}));
    QVERIFY(reopen->menuAction()->isVisible());
    for (int i = 0; i < 25; ++i) {
        const QString f = makeStudy(base + QStringLiteral("/n%1").arg(i), "x", "x", "0", "25");
        w.AddFRecentFile(f);
    }
    // 25 further studies push the list to its cap; the oldest entries drop off.
    QCOMPARE(w.recentFiles().size(), TZIZIVUDIZF::kMaxRecentFiles);
    // Newest first: the last study added (n24) is at the top.
    QCOMPARE(w.recentFiles().first(), base + QLatin1String("/n24/study.dod"));
    const QStringList kept = w.recentFiles();
    closeApp(app);

    app = start({}, false);
    QVERIFY(app);
    // The list and its order survive a restart.
    QCOMPARE(app->window->recentFiles(), kept);
    const QList<QAction *> entries =
        app->window->findChild<QMenu *>(QStringLiteral("Reopen1"))->actions();
    QCOMPARE(entries.size(), kept.size());
    // Choosing an entry opens that study.
    entries.at(3)->trigger();
    QCOMPARE(app->window->session().studyPath(), kept.at(3));
}

void TestMainWindow::dataWindowClosesToHidden() {
    const QString study =
        makeStudy(m_tmp.filePath(QStringLiteral("hide")), "nothing.mp4", "nothing.mp4", "0", "25");
    // A study given on the command line opens with its data window shown.
    auto app = start({study});
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    TZemkvidF *data = w.dataWindow();
    QVERIFY(data);
    auto *tbDat = w.findChild<QToolButton *>(QStringLiteral("tbDat"));
    QVERIFY(data->isVisible());
    QVERIFY(tbDat->isChecked());
    // Its own close only hides it and releases the button.
    data->close();
    QVERIFY(!data->isVisible());
    QVERIFY(!tbDat->isChecked());
    // The same object as before: closing only hid it and did not destroy it.
    QCOMPARE(w.dataWindow(), data);
    // The button shows it again, with the same study.
    tbDat->click();
    QVERIFY(data->isVisible());
    QVERIFY(tbDat->isChecked());
    QCOMPARE(w.dataWindow(), data);
    QCOMPARE(data->session().studyPath(), study);
    tbDat->click();
    QVERIFY(!data->isVisible());
}

void TestMainWindow::openingAnotherStudyAsksFirst_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("not saved") << false;
}

void TestMainWindow::openingAnotherStudyAsksFirst() {
    QFETCH(bool, save);
    // One directory per data row, since makeStudy always writes study.dod and the rows would
    // otherwise share files.
    const QString base = m_tmp.filePath(QStringLiteral("another_") + QTest::currentDataTag());
    const QString first = makeStudy(base + QLatin1String("/a"), "x.mp4", "x.mp4", "0", "25");
    const QString second = makeStudy(base + QLatin1String("/b"), "x.mp4", "x.mp4", "0", "25");
    auto app = start({first});
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    // A header change marked as modified, so opening another study must ask first.
    w.session().setHeaderValue(QStringLiteral("DOD_LG"), QStringLiteral("77"));
    w.session().setModified();
    // The answer to the save question, and then the file name the open dialog returns.
    app->dialogs.answers = {save ? UserDialogs::Answer::Yes : UserDialogs::Answer::No};
    app->dialogs.fileNames = {second};
    w.O_DateiClick();
    // Exactly one question. The second study is opened whatever the answer was; only the saved
    // file differs.
    QCOMPARE(app->dialogs.questions.size(), 1);
    QCOMPARE(w.session().studyPath(), second);
    QFile saved(first);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The value 77 reaches the first study's file only when the answer was Yes.
    QCOMPARE(saved.readAll().contains("DOD_LG=77"), save);
}

// A file that is no study, chosen with "Öffnen", is refused with a message
// naming it; the open study stays, with its path and its measuring points.
void TestMainWindow::openingWhatIsNoStudyKeepsTheStudy() {
    const QString base = m_tmp.filePath(QStringLiteral("nostudy"));
    const QString study = makeStudy(base + QLatin1String("/a"), "x.mp4", "x.mp4", "0", "25");
    const QString junk = base + QLatin1String("/notizen.dod");
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One line of text with no section, so it cannot be read as a study.
    file.write("Schicht 2: Band stand 10 Minuten\r\n");
    file.close();
    auto app = start({study});
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    // The whole document before the refused open, compared with the document afterwards.
    const QStringList text = w.session().documentText();
    QVERIFY(LastUsedRow(w.session().StringGrid1) > 10);
    // Cleared so that the count below includes only the refusal.
    app->dialogs.messages.clear();
    app->dialogs.fileNames = {junk};
    w.findChild<QAction *>(QStringLiteral("O_Datei"))->trigger();
    QCOMPARE(app->dialogs.messages.size(), 1);
    // On failure the message itself is printed.
    QVERIFY2(app->dialogs.messages.first().contains(junk), qPrintable(app->dialogs.messages.first()));
    QCOMPARE(w.session().studyPath(), study);
    QCOMPARE(w.studyPath(), study);
    QCOMPARE(w.session().documentText(), text);
    closeApp(app);
}

// --- Opening videos and studies ----------------------------------------------------------




void TestMainWindow::stepsViaMenuActions_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("25 fps") << "v25";
    QTest::newRow("29.97 fps") << "v2997";
}

void TestMainWindow::stepsViaMenuActions() {
    QFETCH(QString, name);
    // The row name selects one of the two videos built in initTestCase.
    const Video &video = name == QLatin1String("v25") ? m_v25 : m_v2997;
    auto app = start();
    QVERIFY(app);
    QVERIFY(openVideo(*app, video));
    TZIZIVUDIZF &w = *app->window;
    QAction *next = w.action(QStringLiteral("NaechstesBild1"));
    QAction *previous = w.action(QStringLiteral("VorherigesBild1"));
    QCOMPARE(next->shortcut(), QKeySequence(Qt::Key_Right));
    QCOMPARE(previous->shortcut(), QKeySequence(Qt::Key_Left));

    // Back at the start stays on the first frame.
    previous->trigger();
    // Only waits until no seek is running; unlike settle, it does not require a seekFinished
    // signal.
    QVERIFY(QTest::qWaitFor([&] { return !w.player()->IsSeeking(); }, kSettle));
    QCOMPARE(shownFrame(*app), 0);
    for (int i = 1; i <= 3; ++i) {
        // Each step must land on the next frame, both on screen and in the position, at 25 fps and
        // at 29.97 fps.
        QVERIFY(settle(*app, [&] { next->trigger(); }));
        QCOMPARE(shownFrame(*app), i);
        QCOMPARE(video.frameAt(w.mediaPosition()), i);
    }
    QVERIFY(settle(*app, [&] { previous->trigger(); }));
    QCOMPARE(shownFrame(*app), 2);
    QCOMPARE(video.frameAt(w.mediaPosition()), 2);

    // A unit step moves by the unit's length: 600 ms in HM.
    w.timeUnits().SetEHT(TimeUnits::HM);
    const qint64 from = w.mediaPosition();
    QVERIFY(settle(*app, [&] { w.action(QStringLiteral("NaechsteZeiteinheit1"))->trigger(); }));
    // Paused, the position is that of the frame shown: the one the step hit.
    QCOMPARE(video.frameAt(w.mediaPosition()), video.frameAt(from + 600));
    QCOMPARE(shownFrame(*app), video.frameAt(from + 600));
    const qint64 there = w.mediaPosition();
    QVERIFY(settle(*app, [&] { w.action(QStringLiteral("VorherigeZeiteinheit1"))->trigger(); }));
    QCOMPARE(shownFrame(*app), video.frameAt(there - 600));

    // Steps never leave the medium.
    for (int i = 0; i < 8; ++i) {
        w.action(QStringLiteral("NaechsteZeiteinheit1"))->trigger();
        QVERIFY(w.mediaPosition() <= w.mediaLength());
    }
    QCOMPARE(w.mediaPosition(), w.mediaLength());
    QVERIFY(QTest::qWaitFor([&] { return !w.player()->IsSeeking(); }, kSettle));
    // The last frame, for example 49 for the 50 frames of v25.
    QCOMPARE(shownFrame(*app), video.frames - 1);
    QCOMPARE(video.frameAt(w.mediaPosition()), video.frames - 1);
    // The Beenden1 action brings the position back to 0 and shows frame 0.
    QVERIFY(settle(*app, [&] { w.action(QStringLiteral("Beenden1"))->trigger(); }));
    QCOMPARE(w.mediaPosition(), qint64(0));
    QCOMPARE(shownFrame(*app), 0);
}

void TestMainWindow::positionEntry() {
    auto app = start();
    QVERIFY(app);
    QVERIFY(openVideo(*app, m_v25));
    TZIZIVUDIZF &w = *app->window;
    // In seconds, the typed "99" lies far beyond the 2 s of v25.
    w.timeUnits().SetEHT(TimeUnits::Sek);
    auto *edPos = w.findChild<QLineEdit *>(QStringLiteral("edPos"));
    // Beyond the end: the video shows its last frame, and the field the
    // length it went to.
    pressKey(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), edPos);
    // Everything selected, so typing replaces the text instead of adding to it.
    edPos->selectAll();
    QTest::keyClicks(edPos, QStringLiteral("99"));
    QVERIFY(pressAndSettle(*app, Qt::Key_Return));
    // The field then shows the media length in the seconds format, not the 99 typed.
    QCOMPARE(edPos->text(), w.timeUnits().PositionText(TimeUnits::Sek, w.mediaLength()));
    QCOMPARE(shownFrame(*app), m_v25.frames - 1);
}

void TestMainWindow::rateAndUnitChoices() {
    auto app = start();
    QVERIFY(app);
    QVERIFY(openVideo(*app, m_v25));
    TZIZIVUDIZF &w = *app->window;
    auto *rate = w.findChild<QToolButton *>(QStringLiteral("bnRate"));
    auto *unit = w.findChild<QToolButton *>(QStringLiteral("bnEHT"));
    // Dismissed lists change nothing.
    w.bnRateClick();
    w.bnEHTClick();
    QCOMPARE(rate->text(), QStringLiteral("100"));
    QCOMPARE(w.player()->GetPlayRate(), 100);
    QCOMPARE(unit->text(), QStringLiteral("TMU"));
    // The rates of the definition file's section "RATE", in its order.
    app->dialogs.choices = {7, TimeUnits::Frame};
    w.bnRateClick();
    QCOMPARE(rate->text(), QStringLiteral("200"));
    QCOMPARE(w.player()->GetPlayRate(), 200);
    w.bnEHTClick();
    QCOMPARE(unit->text(), QStringLiteral("Frame"));
    // The video's own length (the media length keeps a margin of 500 ms).
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("pnLenF"))->text(),
             u'/' + w.timeUnits().PositionText(TimeUnits::Frame, w.player()->GetVideoLenInMs()));
}

void TestMainWindow::startAfterTheEndPlaysAgain() {
    auto app = start();
    QVERIFY(app);
    QVERIFY(openVideo(*app, m_short));
    TZIZIVUDIZF &w = *app->window;
    auto *play = w.findChild<QToolButton *>(QStringLiteral("tbPlay"));
    auto *pauseButton = w.findChild<QToolButton *>(QStringLiteral("tbPause"));
    // Created before starting, so the end signal of the one-second video cannot be missed.
    QSignalSpy ended(w.player(), &Player::endReached);
    w.action(QStringLiteral("Start1"))->trigger();
    QVERIFY(w.IsPlaying());
    // While playing, the pause button replaces the play button; at the end they swap back.
    QVERIFY(pauseButton->isVisible() && !play->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kSettle));
    QVERIFY(play->isVisible() && !pauseButton->isVisible());
    // Stopped at the end: the last frame, number 24 of 25.
    QCOMPARE(m_short.frameAt(w.mediaPosition()), m_short.frames - 1);

    // Start again: from the beginning of the medium.
    w.action(QStringLiteral("Start1"))->trigger();
    QVERIFY(QTest::qWaitFor([&] { return w.IsPlaying(); }, kSettle));
    w.btnPause();
    QVERIFY(w.IsPause());
    // Well before the end, so the second start began from the beginning instead of staying at the
    // end.
    QVERIFY(w.mediaPosition() < w.mediaLength() - 500);
    QVERIFY(play->isVisible());
}

void TestMainWindow::translatedMenus() {
    QDir().mkpath(m_inst + QLatin1String("/Sprachen"));
    QFile lng(m_inst + QLatin1String("/Sprachen/ZiziVudiz-ENGLISCH.lng"));
    QVERIFY(lng.open(QIODevice::WriteOnly));
    // Entries are "key=value" lines with CR LF endings, keyed by the German texts; the entry
    // "tbOpen" is deliberately meaningless.
    lng.write("Speichern=Save\r\nZeiteinheit=Time unit\r\ntbOpen=nonsense\r\n");
    lng.close();
    // Chosen before the start, so the window is built with the translated texts.
    QVERIFY(SetSprache(QStringLiteral("ENGLISCH")));
    auto app = start();
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    // The translation keeps the mnemonic marker in front of the translated text.
    QCOMPARE(w.action(QStringLiteral("Speichern1"))->text(), QStringLiteral("&Save"));
    QCOMPARE(w.action(QStringLiteral("Zeiteinheit1"))->text(), QStringLiteral("Time unit"));
    // The unit button's tooltip uses the same entry as the menu item.
    QCOMPARE(w.findChild<QToolButton *>(QStringLiteral("bnEHT"))->toolTip(),
             QStringLiteral("Time unit"));
    QVERIFY(w.action(QStringLiteral("Sprache1"))->isVisible());
    closeApp(app);
    // The language file is removed after the window has closed.
    QFile::remove(lng.fileName());
}

void TestMainWindow::choicePopup_data() {
    // Index of the item chosen in the popup, or -1 for the row that closes it with Escape.
    QTest::addColumn<int>("pick"); // -1: closed without a choice
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("text");
    QTest::newRow("closed") << -1 << -1 << QString();
    // Index 3 of the unit names is "Sek"; ChooseFromList returns the index and writes the name
    // into current.
    QTest::newRow("chosen") << 3 << 3 << QStringLiteral("Sek");
}

void TestMainWindow::choicePopup() {
    QFETCH(int, pick);
    QFETCH(int, expected);
    QFETCH(QString, text);
    // The unit names as one string separated by ';'.
    const QStringList units = QString::fromLatin1(TimeUnits::kUnitNames).split(u';');
    QString current = QStringLiteral("hm"); // ticked ignoring case
    int ticked = -1;
    // ChooseFromList does not return while its popup is open, so the popup is handled from a zero
    // timer. The timer fires in the event loop that runs while the popup is shown.
    QTimer::singleShot(0, this, [&] {
        auto *popup = qobject_cast<TSimplePopup *>(QApplication::activePopupWidget());
        if (!popup) return;
        // Remembers which item was checked when the popup opened; the check requires HM.
        for (int i = 0; i < units.size(); ++i)
            if (popup->item(i)->isChecked()) ticked = i;
        if (pick < 0) {
            QTest::keyClick(popup, Qt::Key_Escape);
        } else {
            // Makes the item active before Return, so Return chooses it.
            popup->setActiveAction(popup->item(pick));
            QTest::keyClick(popup, Qt::Key_Return);
        }
    });
    // Should the popup not show up as expected, it must not hang the test.
    QTimer::singleShot(5000, this, [] {
        if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    });
    QCOMPARE(ChooseFromList(units, current), expected);
    // When closed without a choice, current is empty afterwards, as the "closed" row expects.
    QCOMPARE(current, text);
    QCOMPARE(ticked, int(TimeUnits::HM));
}

// --- The first hour at the window ---------------------------------------------------------

QString TestMainWindow::studyWithVideo(const QString &dir) {
    const QString study = makeStudy(dir, QStringLiteral("v25.mp4"), QStringLiteral("v25.mp4"),
                                    QStringLiteral("0"), QStringLiteral("25"));
    // The study names its video without a directory, so the video is copied next to it. Either
    // failure gives an empty path.
    if (study.isEmpty() || !QFile::copy(m_v25.file, dir + QLatin1String("/v25.mp4")))
        return QString();
    return study;
}

void TestMainWindow::pressKey(int key, Qt::KeyboardModifiers modifiers) {
    // Sending keys to the focused widget tests the shortcuts and the focus handling, not just a
    // slot.
    QWidget *focus = QApplication::focusWidget();
    // In a void function QVERIFY2 fails the test and returns without sending any key.
    QVERIFY2(focus, "no widget has the keyboard focus");
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

bool TestMainWindow::pressAndSettle(App &app, int key, Qt::KeyboardModifiers modifiers) {
    return settle(app, [&] { pressKey(key, modifiers); });
}

std::unique_ptr<TestMainWindow::App> TestMainWindow::startAtFirstFrame(const QString &study) {
    auto app = start({study});
    if (!app) return nullptr;
    TZIZIVUDIZF &w = *app->window;
    // Opening the study must end with the player paused and not seeking.
    if (!QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle))
        return nullptr;
    // The window the user meets: the video window active, beside the data
    // window, and the keys go to the video.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, kSettle))
        return nullptr;
    // Home must land on frame 0; any failed step makes the helper return nullptr.
    if (!pressAndSettle(*app, Qt::Key_Home) || shownFrame(*app) != 0) return nullptr;
    return app;
}

// From start-up on, the keys of the menu "Wiedergabe" drive the video: also
// after a time unit was chosen, a click on the video, a typed position and
// another study opened. The position field takes keys only while the user
// types into it.
void TestMainWindow::playbackKeysReachTheVideo() {
    const QString study = studyWithVideo(m_tmp.filePath(QStringLiteral("keys")));
    QVERIFY(!study.isEmpty());
    auto app = startAtFirstFrame(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    auto *edPos = w.findChild<QLineEdit *>(QStringLiteral("edPos"));
    auto *video = w.findChild<QFrame *>(QStringLiteral("pnVideo_Anz_Main"));
    // At start the keys must not go to the position field.
    QVERIFY(QApplication::focusWidget() != edPos);

    QVERIFY(pressAndSettle(*app, Qt::Key_Right));
    QVERIFY(pressAndSettle(*app, Qt::Key_Right));
    QCOMPARE(shownFrame(*app), 2);
    QVERIFY(pressAndSettle(*app, Qt::Key_Left));
    QCOMPARE(shownFrame(*app), 1);
    // Shift with an arrow steps by the current unit; in the default TMU that is one frame here,
    // from 1 to 2.
    QVERIFY(pressAndSettle(*app, Qt::Key_Right, Qt::ShiftModifier));
    QCOMPARE(shownFrame(*app), 2);
    QVERIFY(pressAndSettle(*app, Qt::Key_Left, Qt::ShiftModifier));
    QCOMPARE(shownFrame(*app), 1);
    pressKey(Qt::Key_Space);
    QVERIFY(w.IsPlaying());
    pressKey(Qt::Key_Space);
    QVERIFY(w.IsPause());
    QVERIFY(pressAndSettle(*app, Qt::Key_Home));
    QCOMPARE(shownFrame(*app), 0);

    // After choosing a unit with its button.
    app->dialogs.choices = {TimeUnits::Sek};
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("bnEHT")), Qt::LeftButton);
    QCOMPARE(w.timeUnits().currentUnit(), int(TimeUnits::Sek));
    // With Sek as the unit, one Shift+Right step is one second, 25 frames at 25 fps: from frame 0
    // to frame 25.
    QVERIFY(pressAndSettle(*app, Qt::Key_Right, Qt::ShiftModifier));
    QCOMPARE(shownFrame(*app), 25);

    // Typing into the position field: the arrows move its cursor, not the
    // video; Escape hands the keys back.
    QTest::mouseClick(edPos, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), edPos);
    // After typing, Left and Space belong to the field: the video stays paused and on frame 25.
    QTest::keyClicks(edPos, QStringLiteral("1"));
    pressKey(Qt::Key_Left);
    pressKey(Qt::Key_Space);
    QVERIFY(w.IsPause());
    // Gives a step sent to the video by mistake time to show before the frame is compared.
    QTest::qWait(100);
    QCOMPARE(shownFrame(*app), 25);
    pressKey(Qt::Key_Escape);
    // Escape gives the focus back to the video area frame, not to the view inside it.
    QCOMPARE(QApplication::focusWidget(), video);
    QVERIFY(pressAndSettle(*app, Qt::Key_Right));
    QCOMPARE(shownFrame(*app), 26);

    // Ctrl+G, a position, Enter: the video goes there and has the keys again.
    pressKey(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), edPos);
    edPos->selectAll();
    // 0.4 s is 400 ms, and 400 / 40 = frame 10 at 25 fps.
    QTest::keyClicks(edPos, QStringLiteral("0.4"));
    QVERIFY(pressAndSettle(*app, Qt::Key_Return));
    QCOMPARE(shownFrame(*app), 10);
    QCOMPARE(QApplication::focusWidget(), video);
    QVERIFY(pressAndSettle(*app, Qt::Key_Right));
    QCOMPARE(shownFrame(*app), 11);

    // A click on the video after the field had the focus.
    QTest::mouseClick(edPos, Qt::LeftButton);
    // A click on the view moves the focus from the field to the video area.
    QTest::mouseClick(w.videoView(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), video);
    QVERIFY(pressAndSettle(*app, Qt::Key_Left));
    QCOMPARE(shownFrame(*app), 10);

    // Another study opened with Ctrl+O.
    const QString other = studyWithVideo(m_tmp.filePath(QStringLiteral("keys2")));
    app->dialogs.fileNames = {other};
    pressKey(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.session().studyPath(), other);
    QVERIFY(QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle));
    // On failure, the message names the class of the focused widget, or whether a focus or active
    // window exists at all.
    QVERIFY2(QApplication::focusWidget() == video,
             QApplication::focusWidget()
                 ? QApplication::focusWidget()->metaObject()->className()
                 : (QApplication::activeWindow() ? "no focus" : "no active window"));
    QVERIFY(pressAndSettle(*app, Qt::Key_Home));
    // Home, then one step, proves the keys reach the new study's video: frame 1.
    QVERIFY(pressAndSettle(*app, Qt::Key_Right));
    QCOMPARE(shownFrame(*app), 1);
    closeApp(app);
}

// In the data window the arrows and Space belong to the grids; Ctrl with the
// arrows steps the video, F5 plays and pauses, as its menu shows.
void TestMainWindow::dataWindowPlaybackKeys() {
    const QString study = studyWithVideo(m_tmp.filePath(QStringLiteral("datakeys")));
    QVERIFY(!study.isEmpty());
    auto app = startAtFirstFrame(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    TZemkvidF *data = w.dataWindow();
    auto *menu = data->menuBar()->findChild<QMenu *>(QStringLiteral("Wiedergabe1"));
    QVERIFY(menu);
    // The shortcut texts of the data window's "Wiedergabe1" menu, as the user sees them.
    QStringList shown;
    for (const QAction *a : menu->actions())
        shown << a->shortcut().toString();
    QVERIFY(shown.contains(QStringLiteral("Ctrl+Right")));
    QVERIFY(shown.contains(QStringLiteral("F5")));

    data->activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == data; }, kSettle));
    // The grid view of the work elements. A click on its cell (1, 1) gives it the focus.
    GridView *elements = data->viewOf(w.session().StringGridAA);
    QTest::mouseClick(elements->viewport(), Qt::LeftButton, {},
                      elements->visualRect(elements->indexOf(1, 1)).center());
    QVERIFY2(data->isAncestorOf(QApplication::focusWidget()),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                     : QStringLiteral("none")));
    QCOMPARE(QApplication::focusWidget(), elements);

    QVERIFY(pressAndSettle(*app, Qt::Key_Right, Qt::ControlModifier));
    QVERIFY(pressAndSettle(*app, Qt::Key_Right, Qt::ControlModifier));
    QCOMPARE(shownFrame(*app), 2);
    QVERIFY(pressAndSettle(*app, Qt::Key_Left, Qt::ControlModifier));
    QCOMPARE(shownFrame(*app), 1);
    // Ctrl+Shift+Right steps by the unit, in the default TMU one frame: from 1 to 2.
    QVERIFY(pressAndSettle(*app, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(shownFrame(*app), 2);
    // The grid keeps its own keys.
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Left);
    // Time for any step sent to the video by mistake; the frame must stay 2.
    QTest::qWait(100);
    QCOMPARE(shownFrame(*app), 2);
    pressKey(Qt::Key_F5);
    QVERIFY(w.IsPlaying());
    pressKey(Qt::Key_F5);
    QVERIFY(w.IsPause());
    closeApp(app);
}



// Paused during playback, the position display shows the frame on screen.
void TestMainWindow::positionShownAfterPause() {
    const QString study = studyWithVideo(m_tmp.filePath(QStringLiteral("pause")));
    QVERIFY(!study.isEmpty());
    auto app = startAtFirstFrame(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    // In milliseconds, pnLen shows the position as a plain number that can be compared directly.
    w.timeUnits().SetEHT(TimeUnits::MSec);
    auto *pnLen = w.findChild<QLabel *>(QStringLiteral("pnLen"));
    // Four rounds, each going on from where the previous one stopped, with no Home in between.
    for (int round = 0; round < 4; ++round) {
        // A new spy each round, so only the current round's time reports count.
        QSignalSpy times(w.player(), &Player::timeChanged);
        pressKey(Qt::Key_Space);
        QVERIFY(w.IsPlaying());
        // At least three time reports, so the video really moved before the pause.
        QVERIFY(QTest::qWaitFor([&] { return times.size() >= 3; }, kSettle));
        pressKey(Qt::Key_Space);
        QVERIFY(w.IsPause());
        // The frame belonging to the position right after the pause; the picture must catch up to
        // it.
        const int frame = m_v25.frameAt(w.mediaPosition());
        QVERIFY(QTest::qWaitFor([&] { return shownFrame(*app) == frame; }, kSettle));
        // A further 200 ms must not change the frame: no frame is drawn after the pause.
        QTest::qWait(200);
        QCOMPARE(shownFrame(*app), frame);
        // The position is the start of the shown frame, not the time the player last reported
        // during playback.
        QCOMPARE(w.mediaPosition(), m_v25.msOf(frame));
        QCOMPARE(pnLen->text(), w.timeUnits().PositionText(TimeUnits::MSec, m_v25.msOf(frame)));
        // A step back from there lands where the window says it does, also
        // on the time the player reported last before the pause.
        QVERIFY(pressAndSettle(*app, Qt::Key_Left));
        QCOMPARE(shownFrame(*app), frame - 1);
        QCOMPARE(w.mediaPosition(), m_v25.msOf(frame - 1));
    }
    closeApp(app);
}

void TestMainWindow::closeQuestion_data() {
    // The answer is stored as an int so it can be a data column; the test converts it back.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Abbrechen (or Escape) keeps the program open")
        << int(UserDialogs::Answer::Cancel) << false << false;
    QTest::newRow("Nein closes without saving") << int(UserDialogs::Answer::No) << true << false;
    QTest::newRow("Ja saves, then closes") << int(UserDialogs::Answer::Yes) << true << true;
}

void TestMainWindow::closeQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    // One directory per answer, so the rows do not share a study file.
    const QString study = makeStudy(m_tmp.filePath(QStringLiteral("close_%1").arg(answer)),
                                    "nothing.mp4", "nothing.mp4", "0", "25");
    QFile original(study);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The file before the change; the file is compared against it after closing.
    const QByteArray before = original.readAll();
    original.close();
    auto app = start({study});
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    // A change the user made: a new work element's text.
    StringGrid &elements = w.session().StringGridAA;
    const int row = 1;
    const int column = w.session().store().gridColumn(elements.objectName(), "BESCHR");
    // A column found under "BESCHR"; 0 or less would mean it was not found.
    QVERIFY(column > 0);
    elements.setCell(row, column, QStringLiteral("Neuer Ablaufabschnitt"));
    w.session().setModified();

    app->dialogs.answers = {UserDialogs::Answer(answer)};
    // close() returns whether the window really closed.
    QCOMPARE(w.close(), closes);
    QCOMPARE(app->dialogs.questions.size(), 1);
    // The question names the study by its path at the start of the text.
    QVERIFY(app->dialogs.questions.first().startsWith(study));
    QCOMPARE(w.isVisible(), !closes);
    QFile after(study);
    QVERIFY(after.open(QIODevice::ReadOnly));
    const QByteArray now = after.readAll();
    // The file changes only when the answer was Yes.
    QCOMPARE(now != before, saved);
    if (saved) QVERIFY(now.contains("Neuer Ablaufabschnitt"));
    if (!closes) {
        // Nothing lost: the change is still there, and closing again asks again.
        QVERIFY(w.dataWindow()->isVisible());
        QVERIFY(w.session().isModified());
        QCOMPARE(elements.cell(row, column), QStringLiteral("Neuer Ablaufabschnitt"));
        app->dialogs.answers = {UserDialogs::Answer::No};
        // With No, the second close must go through, so that the App can be destroyed afterwards.
        QVERIFY(w.close());
    }
    app.reset();
}

// Qt's own dialogs speak German in the German program, and Escape in the
// question before closing means "Abbrechen".
void TestMainWindow::stockDialogsSpeakGerman() {
    QVERIFY(InstallStockTranslations(QStringLiteral("deutsch")));
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The '&' of the mnemonic is removed before comparing.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ja"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Nein"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));

    // The real widget dialogs, not the scripted ones, so a real modal box appears.
    WidgetDialogs dialogs;
    QTimer escape;
    // question() does not return while its box is open, so a repeating timer presses Escape on
    // whatever modal widget is active.
    connect(&escape, &QTimer::timeout, this, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    escape.start(50);
    // Escape must count as Cancel, not as No.
    QCOMPARE(dialogs.question(QStringLiteral("Speichern?"), true), UserDialogs::Answer::Cancel);
    escape.stop();
}

void TestMainWindow::saveAsAddsTheExtension() {
    const QString dir = m_tmp.filePath(QStringLiteral("saveas"));
    const QString study = makeStudy(dir, "nothing.mp4", "nothing.mp4", "0", "25");
    auto app = start({study});
    QVERIFY(app);
    // The shortcut reaches the window only once it is active.
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == app->window.get(); },
                            kSettle));
    // A name without an extension, as a user might type it.
    app->dialogs.fileNames = {dir + QLatin1String("/meine_studie")};
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QFileInfo(dir + QLatin1String("/meine_studie.dod")).isFile());
    // Only the name with ".dod" is written; no file without the extension appears.
    QVERIFY(!QFileInfo::exists(dir + QLatin1String("/meine_studie")));
    QCOMPARE(app->window->session().studyPath(), dir + QLatin1String("/meine_studie.dod"));
    closeApp(app);
}

// Opening a study with its video beside it changes nothing: the study is
// not modified, and saved with Ctrl+S it keeps its date, begin and the bare
// name of its video, though the video's file time says another day.
void TestMainWindow::openingWithTheVideoKeepsTheHeader() {
    const QString dir = m_tmp.filePath(QStringLiteral("header"));
    // The media field gets the bare name "v25", while the video file is "v25.mp4" beside the
    // study.
    const QString study =
        makeStudy(dir, QStringLiteral("v25"), QStringLiteral("v25.mp4"), "0", QStringLiteral("25"));
    QVERIFY(!study.isEmpty());
    QVERIFY(QFile::copy(m_v25.file, dir + QLatin1String("/v25.mp4")));
    auto app = start({study});
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    QVERIFY(QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle));
    // The session resolves the video's bare name to the copy in the study's directory.
    QCOMPARE(w.session().videoFile(), dir + QLatin1String("/v25.mp4"));
    QVERIFY(!w.session().isModified());
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, kSettle));
    const QDateTime before = QFileInfo(study).lastModified();
    // A short wait, so the save's modification time can be later than the one recorded before.
    QTest::qWait(20);
    // Ctrl+S writes the file even though the study is not modified.
    pressKey(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFileInfo(study).lastModified() > before);
    QFile saved(study);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    // The file has CR LF line ends; split at '\n', each line keeps its '\r'.
    const qsizetype head = lines.indexOf("[ZEMKZT00]\r");
    QVERIFY(head >= 0 && head + 2 < lines.size());
    // The field names are on the line after the section name, separated by tabs; trimmed() removes
    // the '\r'.
    const QList<QByteArray> fields = lines.at(head + 1).trimmed().split('\t');
    const QList<QByteArray> values = lines.at(head + 2).split('\t');
    // A missing field gives index -1, and value(-1) returns an empty array, so the comparison
    // fails instead of crashing.
    const auto value = [&](const char *xField) { return values.value(fields.indexOf(xField)); };
    // The header values must be the ones from the demonstration study, not values taken from the
    // video file.
    QCOMPARE(value("ZAD"), QByteArray("02:06:25"));
    QCOMPARE(value("ZAB"), QByteArray("08:30:00"));
    QCOMPARE(value("ZAE"), QByteArray("08:30:35"));
    QCOMPARE(value("MEDIA"), QByteArray("v25"));
    closeApp(app);
}

void TestMainWindow::unplayableVideo_data() {
    // Adds the rows with the columns "name" and "content" that the test reads with QFETCH.
    addUnplayableRows(false);
}

// A file that cannot be played is named in a message; nothing of the
// previous video stays on display, and the window does not hang.
void TestMainWindow::unplayableVideo() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString file = m_tmp.filePath(QStringLiteral("bad/") + name);
    QVERIFY(makeUnplayable(file, content));
    auto app = start();
    QVERIFY(app);
    // A playable video is opened first, so the test can see that it is replaced completely.
    QVERIFY(openVideo(*app, m_v25));
    TZIZIVUDIZF &w = *app->window;
    QVERIFY(w.mediaLength() > 0);
    app->dialogs.fileNames = {file};
    // The open button uses the scripted file name instead of a real file dialog.
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbOpen")), Qt::LeftButton);
    QVERIFY(!app->dialogs.messages.isEmpty());
    QVERIFY(app->dialogs.messages.last().contains(file));
    // After the refusal nothing of the earlier video remains: no path, length 0, view hidden,
    // labels "0" and "/0", and the clock panel shown.
    QCOMPARE(w.videoPath(), QString());
    QCOMPARE(w.mediaLength(), qint64(0));
    QVERIFY(!w.videoView()->isVisible());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("pnLen"))->text(), QStringLiteral("0"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("pnLenF"))->text(), QStringLiteral("/0"));
    QVERIFY(w.findChild<QFrame *>(QStringLiteral("pnZeit"))->isVisible());
    QVERIFY(!w.IsPlaying());
    closeApp(app);
}

// A study whose video is missing, opened after one with a video, runs
// without a video: the other study's video is closed.
void TestMainWindow::missingVideoClosesThePrevious() {
    const QString first = studyWithVideo(m_tmp.filePath(QStringLiteral("first")));
    // "verloren.mp4" is never created, so the second study has no video.
    const QString second = makeStudy(m_tmp.filePath(QStringLiteral("second")), "verloren.mp4",
                                     "verloren.mp4", "0", "25");
    auto app = startAtFirstFrame(first);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    QVERIFY(!w.videoPath().isEmpty());
    app->dialogs.fileNames = {second};
    pressKey(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.session().studyPath(), second);
    QCOMPARE(w.videoPath(), QString());
    QCOMPARE(w.mediaLength(), qint64(0));
    QVERIFY(!w.videoView()->isVisible());
    const int state = w.player()->GetState();
    // The player has closed the previous video: it is neither playing nor paused.
    QVERIFY(state != Player::StatePlaying && state != Player::StatePaused);
    closeApp(app);
}

void TestMainWindow::withoutVideoPauses() {
    const QString study = studyWithVideo(m_tmp.filePath(QStringLiteral("ohne")));
    auto app = startAtFirstFrame(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    pressKey(Qt::Key_Space);
    QVERIFY(w.IsPlaying());
    // The OhneVideo1 action stops the running playback.
    w.action(QStringLiteral("OhneVideo1"))->trigger();
    QVERIFY(!w.IsPlaying());
    const qint64 there = w.player()->GetVideoPosInMs();
    QTest::qWait(300);
    // The position does not change during 300 ms, so playback really stopped and was not just
    // hidden.
    QCOMPARE(w.player()->GetVideoPosInMs(), there);
    QVERIFY(!w.videoView()->isVisible());
    closeApp(app);
}

// The timeline paints an element in the colour of its value-add category.
void TestMainWindow::timelineColoursByCategory() {
    const QString study = makeStudy(m_tmp.filePath(QStringLiteral("colours")), "nothing.mp4",
                                    "nothing.mp4", "0", "25");
    auto app = start({study});
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    // Categories from the context and colours from the parameters, so expected colours come from
    // the same configuration as the timeline's.
    const ValueAddLook look{ValueAddCategories(app->ctx->valueAddCategories),
                            ValueAddColours(app->ctx->parameters())};
    QVERIFY(!look.categories.lines().isEmpty());
    StringGrid &elements = w.session().StringGridAA;
    const int ws = w.session().store().gridColumn(elements.objectName(), "WS");
    const QVector<TimelineModel::Segment> &segments = w.timeline()->model().segments();
    // One segment per measured row of StringGrid1.
    QCOMPARE(segments.size(), LastUsedRow(w.session().StringGrid1));
    QSet<int> colours;
    for (const TimelineModel::Segment &seg : segments) {
        // seg.element is the row of the segment's element in StringGridAA; its WS code, trimmed,
        // gives the expected colour.
        const int expected = look.colourOfCode(elements.cell(seg.element, ws).trimmed());
        // A code without a category would give a negative value; every element of the study must
        // have one.
        QVERIFY(expected >= 0);
        QCOMPARE(seg.colour, expected);
        colours << seg.colour;
    }
    // At least two different colours, so a timeline painting everything in one colour cannot pass.
    QVERIFY(colours.size() >= 2);
    // A changed category shows at once.
    elements.setCell(1, ws, elements.cell(4, ws));
    QCOMPARE(w.timeline()->model().segments().constFirst().colour,
             look.colourOfCode(elements.cell(4, ws).trimmed()));
    closeApp(app);
}

// Creates the application object and runs every slot. The slots are already declared in the class,
// so their definitions below still compile.
QTEST_MAIN(TestMainWindow)
// The track bar spans the video's own length, one position per millisecond.
// Its handle dragged with the mouse shows the frame under it as it goes; the
// release leaves that frame on screen and the handle where it was let go. A
// press on the groove puts the handle and the picture there.
void TestMainWindow::trackBarScrubs_data() {
    // true: the press lands on the handle, and every fraction becomes a move. false: the first
    // fraction is a press on the groove.
    QTest::addColumn<bool>("onHandle");           // the press takes the handle
    QTest::addColumn<QList<double>>("fractions"); // of the groove, pressed first
    // Forward and back drags start on the handle, which stands at 0 after startAtFirstFrame.
    QTest::newRow("handle dragged forward") << true << QList<double>{0.2, 0.45, 0.7, 0.93};
    QTest::newRow("handle dragged back") << true << QList<double>{0.9, 0.6, 0.33, 0.05};
    QTest::newRow("press on the groove") << false << QList<double>{0.62};
    QTest::newRow("press on the groove, dragged") << false << QList<double>{0.8, 0.3, 0.55};
}

void TestMainWindow::trackBarScrubs() {
    QFETCH(bool, onHandle);
    QFETCH(QList<double>, fractions);
    // One study directory per data row, since studyWithVideo always writes study.dod and v25.mp4.
    const QString study = studyWithVideo(
        m_tmp.filePath(QStringLiteral("track/") + QLatin1String(QTest::currentDataTag())));
    QVERIFY(!study.isEmpty());
    auto app = startAtFirstFrame(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    auto *bar = w.findChild<QSlider *>(QStringLiteral("TrackBar1"));
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->minimum(), 0);
    // The bar's maximum equals the video's own length in milliseconds: one position per
    // millisecond.
    QCOMPARE(qint64(bar->maximum()), w.player()->GetVideoLenInMs());
    QCOMPARE(qint64(bar->maximum()), m_v25.lengthMs());

    // A style option that mirrors the bar, so the style computes handle and groove exactly as it
    // does when painting the bar.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.subControls = QStyle::SC_All;
    // The handle's rectangle for a given value, with position and value set alike.
    const auto handleAt = [&](int xValue) {
        opt.sliderPosition = opt.sliderValue = xValue;
        return bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar);
    };
    const QRect groove =
        bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, bar);
    // The handle width, taken at value 0; it is the same at every value.
    const int handleWidth = handleAt(0).width();
    // Maps a fraction onto the stretch the handle's centre can travel. With groove left 0, width
    // 400 and a handle 20 wide, 0.5 gives 10 + int(0.5 * 380) = 200.
    const auto pointAt = [&](double xFraction) {
        return QPoint(groove.left() + handleWidth / 2 +
                          int(xFraction * (groove.width() - handleWidth)),
                      groove.center().y());
    };
    // The frame on screen must be the one under the handle, and the player's position must be that
    // frame's start.
    const auto shownMatchesHandle = [&] {
        return shownFrame(*app) == m_v25.frameAt(bar->value()) &&
               w.player()->GetVideoPosInMs() == m_v25.msOf(m_v25.frameAt(bar->value()));
    };

    // Pressing on the handle where it stands moves nothing; on the groove
    // the handle comes to the mouse and the picture follows.
    QPoint at = onHandle ? handleAt(bar->value()).center() : pointAt(fractions.first());
    if (onHandle) {
        // A press on the handle where it stands starts a drag without seeking, so no settle is
        // waited for.
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QVERIFY(bar->isSliderDown());
    } else {
        // A press on the groove moves the handle to the mouse and seeks, so the player must land.
        QVERIFY(settle(*app, [&] { QTest::mousePress(bar, Qt::LeftButton, {}, at); }));
        QVERIFY(bar->isSliderDown());
        // The handle lands near the pressed fraction, within a twentieth of the range. With a
        // maximum of 2000 ms and 0.62: 1240 ± 100.
        QVERIFY(std::abs(bar->value() - int(fractions.first() * bar->maximum())) <=
                bar->maximum() / 20);
        QVERIFY(shownMatchesHandle());
    }
    // When the first fraction was already the press, the moves start with the second.
    for (qsizetype i = onHandle ? 0 : 1; i < fractions.size(); ++i) {
        at = pointAt(fractions.at(i));
        const int before = bar->value();
        // A move with the left button held, as in a drag, sent straight to the bar, so it arrives
        // at once and at exactly this point.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), bar->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(settle(*app, [&] { QApplication::sendEvent(bar, &move); }));
        // Each fraction differs from the one before, so every move must change the value.
        QVERIFY(bar->value() != before);
        // On failure, the message shows the handle's value and the frame on screen.
        QVERIFY2(shownMatchesHandle(), qPrintable(QStringLiteral("handle at %1 ms, frame %2 shown")
                                                      .arg(bar->value())
                                                      .arg(shownFrame(*app))));
    }
    // The value when the button is released; the release must not change it.
    const int released = bar->value();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    QVERIFY(!bar->isSliderDown());
    // Gives a seek started by the release time to begin before the test waits for it to end.
    QTest::qWait(100);
    QVERIFY(QTest::qWaitFor([&] { return !w.player()->IsSeeking(); }, kSettle));
    // The handle stays where it was let go.
    QCOMPARE(bar->value(), released);
    QVERIFY(shownMatchesHandle());
    // The position shown is the frame's own, under the handle.
    QCOMPARE(w.mediaPosition(), m_v25.msOf(m_v25.frameAt(released)));
}

#include "test_main_window.moc"
