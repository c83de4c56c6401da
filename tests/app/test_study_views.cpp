// The windows as views of the open study, tried as a user tries them: keys
// and clicks to the widget that has the focus, in the real main window and
// data window on a temporary installation. Nothing typed is lost at the
// close question; a typed frame position shows that frame; the columns in
// frames follow the study's own video; choosing another video is an
// undoable change; showing a page changes nothing; an undone evaluation
// leaves nothing of itself on screen.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "app/timeline.h"
#include "widgets/widget_dialogs.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "player/player.h"
#include "player/video_view.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include "test_video.h"
#include "user_clicks.h"
#include "window_app.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUndoStack>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kSettle = 20000;

QByteArray fileBytes(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A key as the user presses it: to the widget that has the focus.
void key(Qt::Key xKey, Qt::KeyboardModifiers xModifiers = Qt::NoModifier) {
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the keyboard focus");
    QTest::keyClick(focus, xKey, xModifiers);
}

void type(const QString &xText) {
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the keyboard focus");
    QTest::keyClicks(focus, xText);
}

// Makes xWindow the active window, as a click on it would.
bool activate(QWidget *xWindow) {
    xWindow->activateWindow();
    QApplication::setActiveWindow(xWindow);
    return QTest::qWaitForWindowActive(xWindow);
}

// Once the next message box is up, xAnswer runs on it (from the event loop
// that the box runs). *xText receives its text.
void onNextBox(const std::function<void(QMessageBox *)> &xAnswer, QString *xText = nullptr) {
    QTimer::singleShot(0, [xAnswer, xText] {
        QMessageBox *box = nullptr;
        const auto up = [&] {
            return (box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        };
        if (!QTest::qWaitFor(up, kSettle)) return;
        if (xText) *xText = box->text();
        xAnswer(box);
    });
}

// The program with real message boxes, which the user answers with clicks
// and keys.
struct BoxesApp {
    WidgetDialogs dialogs;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TZIZIVUDIZF> window;

    bool start(const QString &xInst, const QString &xTemp, const QString &xStudy) {
        SystemInfo system;
        system.userName = QStringLiteral("tester");
        system.computerName = QStringLiteral("testhost");
        system.systemTempPath = xTemp;
        system.env = [](const QString &) { return QString(); };
        setRegistryDirectory(xTemp + QLatin1String("registry/"));
        ctx = std::make_unique<AppContext>(xInst, dialogs, system);
        ctx->audioOutput = QStringLiteral("null");
        ctx->renderer = VideoView::Renderer::Software;
        ctx->arguments = {xStudy};
        ctx->start();
        window = std::make_unique<TZIZIVUDIZF>(*ctx);
        dialogs.setParentWidget(window.get());
        window->show();
        return QTest::qWaitFor([&] { return window->firstPainted(); }, kSettle);
    }
    ~BoxesApp() { window.reset(); }
};

} // namespace

class TestStudyViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void typedFieldAtTheCloseQuestion_data();
    void typedFieldAtTheCloseQuestion();
    void typedFramePosition_data();
    void typedFramePosition();
    void frameColumnsFollowTheStudysVideo_data();
    void frameColumnsFollowTheStudysVideo();
    void choosingAnotherVideoIsAnEdit();
    void showingAPageChangesNothing_data();
    void showingAPageChangesNothing();
    void undoneEvaluationLeavesNothingOnScreen();
    void timelineKeepsElementsApart();
    void timelineClickPositions();
    void smallSurprises();
    void menuBarTakesClicks_data();
    void menuBarTakesClicks();
    void recordingButtonsShowTheirCaptions_data();
    void recordingButtonsShowTheirCaptions();
    void proposalRowInEnglish();

private:
    // The demonstration study copied to xName (no video).
    QString studyWithoutVideo(const QString &xName);
    // The demonstration study copied to xName with video xVideo (its full
    // path), the length and frame rate its header keeps ("0" and empty:
    // the study has not seen the video yet).
    QString studyWithVideo(const QString &xName, const QString &xVideo, const QString &xLength,
                           const QString &xRate);
    // Starts on xStudy and waits until its video (when it has one) stands
    // paused, the main window active.
    std::unique_ptr<WindowApp> start(const QString &xStudy);
    static bool settled(WindowApp &xApp, const std::function<void()> &xAction);
    static int shownFrame(WindowApp &xApp) {
        return bandNumber(xApp.window->videoView()->grabFrame());
    }
    // The time unit chosen with its button.
    static void chooseUnit(WindowApp &xApp, int xUnit);

    QTemporaryDir m_tmp;
    QString m_inst;
    Video m_v25, m_v2997, m_v30;
    QString m_vfr;
};

void TestStudyViews::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath("inst");
    QVERIFY(WindowApp::makeInstallation(m_inst));
    copyTree(QStringLiteral(ZZ_SOURCE_DIR "/data/Sprachen"), m_inst + QStringLiteral("/Sprachen"));
    m_v25 = makeTestVideo(m_tmp.filePath("videos/v25.mp4"), "25", 25, 1, 120);
    m_v2997 = makeTestVideo(m_tmp.filePath("videos/v2997.mp4"), "30000/1001", 30000, 1001, 290);
    m_v30 = makeTestVideo(m_tmp.filePath("videos/v30.mp4"), "30", 30, 1, 30);
    m_vfr = m_tmp.filePath("videos/vfr.mp4");
    QVERIFY(!m_v25.file.isEmpty() && !m_v2997.file.isEmpty() && !m_v30.file.isEmpty());
    QVERIFY(VariableRateVideo::make(m_vfr));
}

void TestStudyViews::cleanup() {
    setRegistryDirectory(QString());
}

QString TestStudyViews::studyWithoutVideo(const QString &xName) {
    const QString file = m_tmp.filePath("studies/" + xName);
    QFile::remove(file);
    QByteArray text = fileBytes(QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod"));
    if (text.isEmpty()) return QString();
    text.replace("\tdemo_video\t", "\t\t");
    text.replace("DOD_vdFile=demo_video.mp4", "DOD_vdFile=");
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() ? file : QString();
}

QString TestStudyViews::studyWithVideo(const QString &xName, const QString &xVideo,
                                       const QString &xLength, const QString &xRate) {
    const QString file = m_tmp.filePath("studies/" + xName);
    QFile::remove(file);
    QByteArray text = fileBytes(QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod"));
    if (text.isEmpty()) return QString();
    text.replace("\tdemo_video\t", '\t' + xVideo.toUtf8() + '\t');
    text.replace("DOD_vdLen=36660", "DOD_vdLen=" + xLength.toUtf8());
    text.replace("DOD_vdFile=demo_video.mp4",
                 "DOD_vdFile=" + QFileInfo(xVideo).fileName().toUtf8());
    text.replace("DOD_vdBilderSek=25", "DOD_vdBilderSek=" + xRate.toUtf8());
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() ? file : QString();
}

std::unique_ptr<WindowApp> TestStudyViews::start(const QString &xStudy) {
    auto app = std::make_unique<WindowApp>();
    if (!app->start(m_inst, m_tmp.filePath("temp/"), xStudy)) return nullptr;
    TZIZIVUDIZF &w = *app->window;
    const auto still = [&] {
        return w.videoPath().isEmpty() || (w.IsPause() && !w.player()->IsSeeking());
    };
    if (!QTest::qWaitFor(still, kSettle)) return nullptr;
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, kSettle))
        return nullptr;
    return app;
}

bool TestStudyViews::settled(WindowApp &xApp, const std::function<void()> &xAction) {
    Player *player = xApp.window->player();
    QSignalSpy finished(player, &Player::seekFinished);
    xAction();
    return QTest::qWaitFor([&] { return !finished.isEmpty() && !player->IsSeeking(); }, kSettle);
}

void TestStudyViews::chooseUnit(WindowApp &xApp, int xUnit) {
    xApp.dialogs.choices = {xUnit};
    auto *button = xApp.window->findChild<QToolButton *>(QStringLiteral("bnEHT"));
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(xApp.window->timeUnits().currentUnit(), xUnit);
}

// A text typed into "ZA-Bezeichnung" and Ctrl+Q pressed while the field still
// has the focus: the question comes (the typed text is a change, also when
// an undone evaluation had brought the study back to its saved state);
// "Abbrechen" and Escape keep the program and the typed text, "Ja" saves it.
void TestStudyViews::typedFieldAtTheCloseQuestion_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("evaluatedAndUndone");
    for (const bool undone : {false, true}) {
        const char *how = undone ? ", after undoing the evaluation" : "";
        QTest::addRow("Abbrechen%s", how) << "Abbrechen" << undone;
        QTest::addRow("Escape%s", how) << "Escape" << undone;
        QTest::addRow("Ja%s", how) << "Ja" << undone;
    }
}

void TestStudyViews::typedFieldAtTheCloseQuestion() {
    QFETCH(QString, answer);
    QFETCH(bool, evaluatedAndUndone);
    const QString file =
        studyWithoutVideo(QStringLiteral("close_%1.dod").arg(QTest::currentDataTag()));
    QVERIFY(!file.isEmpty());
    const QByteArray saved = fileBytes(file);

    BoxesApp app;
    QVERIFY(app.start(m_inst, m_tmp.filePath("temp/"), file));
    auto &window = app.window;
    TZemkvidF *data = window->dataWindow();
    QVERIFY(data && data->isVisible());
    QVERIFY(activate(data));
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    if (evaluatedAndUndone) {
        QVERIFY(clickButton(data, "gbErgebnis"));
        QVERIFY(window->session().isModified());
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!window->session().isModified());
    }
    auto *za = data->findChild<QLineEdit *>(QStringLiteral("f00_ZA_NR"));
    QVERIFY(za && za->isVisible());
    QTest::mouseClick(za, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), za);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Bohrplatz A"));

    QString asked;
    onNextBox(
        [answer](QMessageBox *box) {
            if (answer == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(box->button(answer == QLatin1String("Ja") ? QMessageBox::Yes
                                                                            : QMessageBox::Cancel),
                                  Qt::LeftButton);
        },
        &asked);
    key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY2(asked.startsWith(file), qPrintable(asked));

    if (answer == QLatin1String("Ja")) {
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(fileBytes(file).contains("\tBohrplatz A\t"));
    } else {
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        QVERIFY(data->isVisible());
        QCOMPARE(za->text(), QStringLiteral("Bohrplatz A"));
        QCOMPARE(window->session().recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("ZA_NR")),
                 QStringLiteral("Bohrplatz A"));
        QVERIFY(window->session().isModified());
        QCOMPARE(fileBytes(file), saved);
        // Closing for good: "Nein".
        onNextBox([](QMessageBox *box) {
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        QVERIFY(window->close());
    }
    window.reset();
}

// Time unit "Frame", Ctrl+G, a frame number typed, Enter: the video shows
// that frame, the display its number, and the position is the frame's start
// (rounded up to the whole millisecond), which a point recorded there keeps.
void TestStudyViews::typedFramePosition_data() {
    QTest::addColumn<QString>("video");
    QTest::addColumn<int>("frame");
    QTest::addColumn<qint64>("startMs");
    for (const int frame : {37, 104})
        QTest::addRow("25 fps, frame %d", frame) << "25" << frame << m_v25.msOf(frame);
    for (const int frame : {30, 104, 227, 240, 282})
        QTest::addRow("29.97 fps, frame %d", frame) << "29.97" << frame << m_v2997.msOf(frame);
    for (const int frame : {31, 60, 120})
        QTest::addRow("variable rate, frame %d", frame)
            << "variable" << frame << VariableRateVideo::startOf(frame);
}

void TestStudyViews::typedFramePosition() {
    QFETCH(QString, video);
    QFETCH(int, frame);
    QFETCH(qint64, startMs);
    const QString file = video == QLatin1String("25")      ? m_v25.file
                         : video == QLatin1String("29.97") ? m_v2997.file
                                                           : m_vfr;
    const QString study = studyWithVideo(QStringLiteral("frames.dod"), file, "0", QString());
    QVERIFY(!study.isEmpty());
    auto app = start(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    QCOMPARE(w.videoPath(), file);
    if (video == QLatin1String("variable"))
        QVERIFY(QTest::qWaitFor([&] { return w.timeUnits().hasFrameStarts(); }, kSettle));
    chooseUnit(*app, TimeUnits::Frame);

    auto *edPos = w.findChild<QLineEdit *>(QStringLiteral("edPos"));
    QVERIFY(QApplication::focusWidget() != edPos);
    key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), edPos);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QString::number(frame));
    QVERIFY(settled(*app, [] { key(Qt::Key_Return); }));
    QCOMPARE(shownFrame(*app), frame);
    QCOMPARE(w.mediaPosition(), startMs);
    QCOMPARE(StrToFloatAny(w.findChild<QLabel *>(QStringLiteral("pnLen"))->text()), double(frame));
}

// With the time unit "Frame" another study is opened: its single and
// progressive times in frames are those of its own video's rate (from its
// header, or from the video when the header has none), whatever study was
// shown before.
void TestStudyViews::frameColumnsFollowTheStudysVideo_data() {
    QTest::addColumn<QString>("before"); // the study shown first
    QTest::addColumn<QString>("opened");
    QTest::addColumn<double>("rate");
    QTest::newRow("30 fps after 29.97") << "29.97"
                                        << "30" << 30.0;
    QTest::newRow("29.97 after 30") << "30"
                                    << "29.97" << 30000.0 / 1001;
    QTest::newRow("25 without its video after 29.97") << "29.97"
                                                      << "25 missing" << 25.0;
    QTest::newRow("rate only from the video after 29.97") << "29.97"
                                                          << "30 unseen" << 30.0;
}

void TestStudyViews::frameColumnsFollowTheStudysVideo() {
    QFETCH(QString, before);
    QFETCH(QString, opened);
    QFETCH(double, rate);
    const auto make = [this](const QString &xKind, const QString &xName) {
        if (xKind == QLatin1String("30"))
            return studyWithVideo(xName, m_v30.file, QString::number(m_v30.lengthMs() + 500), "30");
        if (xKind == QLatin1String("29.97"))
            return studyWithVideo(xName, m_v2997.file, QString::number(m_v2997.lengthMs() + 500),
                                  "29.97002997002997");
        if (xKind == QLatin1String("30 unseen"))
            return studyWithVideo(xName, m_v30.file, "0", QString());
        return studyWithVideo(xName, m_tmp.filePath("videos/fehlt.mp4"), "36660", "25");
    };
    const QString first = make(before, QStringLiteral("before.dod"));
    const QString second = make(opened, QStringLiteral("opened.dod"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    auto app = start(first);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    chooseUnit(*app, TimeUnits::Frame);

    app->dialogs.fileNames = {second};
    key(Qt::Key_O, Qt::ControlModifier); // "Datei öffnen"
    QTRY_COMPARE_WITH_TIMEOUT(w.session().studyPath(), second, kSettle);
    QVERIFY(QTest::qWaitFor(
        [&] { return w.videoPath().isEmpty() || (w.IsPause() && !w.player()->IsSeeking()); },
        kSettle));
    QCoreApplication::processEvents();

    StudySession &s = w.session();
    const MeasuredColumns &mc = s.store().measuredColumns();
    const StringGrid &g = s.StringGrid1;
    const int last = LastUsedRow(g);
    QVERIFY(last > 1);
    double previous = 0;
    for (int r = 1; r <= last; ++r) {
        const double ms = std::fabs(StrToFloatAny(g.cell(r, mc.M_FZ)));
        if (ms <= 0) continue;
        const double fz = std::fabs(StrToFloatAny(g.cell(r, mc.FZEHT)));
        const double ez = std::fabs(StrToFloatAny(g.cell(r, mc.EZEHT)));
        QVERIFY2(std::fabs(fz - ms * rate / 1000) <= 0.051,
                 qPrintable(QStringLiteral("row %1: Fz %2 for %3 ms").arg(r).arg(fz).arg(ms)));
        QVERIFY2(std::fabs(ez - (fz - previous)) <= 0.051,
                 qPrintable(QStringLiteral("row %1: Ez %2").arg(r).arg(ez)));
        previous = fz;
    }
}

// "Video öffnen" on a saved study is a change of its video entry: marked,
// asked about at Ctrl+Q, named in the undo item, taken back by Ctrl+Z (the
// first video shown again) and saved with Ctrl+S.
void TestStudyViews::choosingAnotherVideoIsAnEdit() {
    const QString study = studyWithVideo(QStringLiteral("video.dod"), m_v25.file,
                                         QString::number(m_v25.lengthMs() + 500), "25");
    QVERIFY(!study.isEmpty());
    const QByteArray saved = fileBytes(study);
    auto app = start(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    QCOMPARE(w.videoPath(), m_v25.file);
    QVERIFY(!w.session().isModified());

    app->dialogs.fileNames = {m_v30.file};
    key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier); // "Video öffnen"
    QTRY_COMPARE_WITH_TIMEOUT(w.videoPath(), m_v30.file, kSettle);
    QVERIFY(w.session().isModified());
    QCOMPARE(w.workbench().undoStack().undoText(), QStringLiteral("Video öffnen"));
    QCOMPARE(w.windowHandle()->title(), w.windowTitle() + u'*');
    QCOMPARE(w.session().recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("MEDIA")),
             m_v30.file.left(m_v30.file.size() - 4)); // stored without the usual extension

    // Ctrl+Q asks; "Abbrechen" keeps all.
    app->dialogs.answers = {UserDialogs::Answer::Cancel};
    QVERIFY(activate(&w));
    key(Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(app->dialogs.questions.size(), 1);
    QVERIFY(w.isVisible());
    QCOMPARE(w.videoPath(), m_v30.file);

    // Ctrl+Z: the first video again, nothing left to save.
    key(Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(w.videoPath(), m_v25.file, kSettle);
    QVERIFY(!w.session().isModified());
    QVERIFY(QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle));
    key(Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(w.videoPath(), m_v30.file, kSettle);
    QVERIFY(QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle));

    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!w.session().isModified());
    const QByteArray now = fileBytes(study);
    QVERIFY(now != saved);
    QVERIFY(now.contains("DOD_vdFile=v30.mp4"));
    QVERIFY(now.contains('\t' + m_v30.file.left(m_v30.file.size() - 4).toUtf8() + '\t'));
    QVERIFY(w.close());
}

// Showing a page, as a click on its tab does, changes nothing of the study:
// no edit, not modified, the redo history kept, nothing asked at close. The
// result page shows the allowances used last in a blank header without
// writing them.
void TestStudyViews::showingAPageChangesNothing_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("Ergebnis") << int(TZemkvidF::PageErgebnis);
    QTest::newRow("Daten") << int(TZemkvidF::PageDaten);
    QTest::newRow("Optimierung") << int(TZemkvidF::PageOptimierung);
    QTest::newRow("Gesamt-Optimierung") << int(TZemkvidF::PageGesamt);
}

void TestStudyViews::showingAPageChangesNothing() {
    QFETCH(int, page);
    QString file = studyWithoutVideo(QStringLiteral("pages.dod"));
    QVERIFY(!file.isEmpty());
    // Blank allowances ("Epsilon Soll" among them).
    QByteArray text = fileBytes(file);
    QVERIFY(text.contains("\t5.0\t5.00\t5.0\t4.0\t5.0\t"));
    text.replace("\t5.0\t5.00\t5.0\t4.0\t5.0\t", "\t\t\t\t\t\t");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text) == text.size());
    out.close();
    auto app = start(file);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    StudySession &s = w.session();
    s.parameters().setValue(QStringLiteral("PEPS_"), QStringLiteral("5"));
    TZemkvidF *data = w.dataWindow();
    QVERIFY(activate(data));

    // An edit taken back leaves something to redo.
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageVideo));
    QVERIFY(clickTab(data->pageControl2(), TZemkvidF::PageSimulation));
    auto *rating = data->findChild<QSpinBox *>(QStringLiteral("rgZG"));
    QVERIFY(rating && rating->isVisible());
    QTest::mouseClick(rating, Qt::LeftButton);
    key(Qt::Key_Up);
    QVERIFY(s.isModified());
    key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!s.isModified());
    QUndoStack &stack = w.workbench().undoStack();
    QCOMPARE(stack.count(), 1);
    QVERIFY(stack.canRedo());

    QVERIFY(clickTab(data->pageControl1(), page));
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageVideo));
    QVERIFY(clickTab(data->pageControl1(), page));
    QVERIFY2(stack.canRedo() && stack.count() == 1, qPrintable(stack.undoText()));
    QVERIFY(!s.isModified());
    QVERIFY(s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("PEPS_")).isEmpty());
    if (page == TZemkvidF::PageErgebnis)
        QCOMPARE(data->findChild<QLineEdit *>(QStringLiteral("f00_PEPS_"))->text(),
                 QStringLiteral("5"));
    QVERIFY(w.close());
    QVERIFY(app->dialogs.questions.isEmpty());
}

// "Ergebnis berechnen", then Ctrl+Z: the header form, the charts beside it
// and the totals of " Gesamt-Optimierung " show the study without results,
// as it was opened; Ctrl+Y shows them again.
void TestStudyViews::undoneEvaluationLeavesNothingOnScreen() {
    const QString file = studyWithoutVideo(QStringLiteral("undo_result.dod"));
    QVERIFY(!file.isEmpty());
    auto app = start(file);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    StudySession &s = w.session();
    TZemkvidF *data = w.dataWindow();
    QVERIFY(activate(data));
    QVERIFY(s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("GTG")).isEmpty());
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    auto *tg = data->findChild<QLineEdit *>(QStringLiteral("f00_GTG"));
    QVERIFY(tg);
    QVERIFY(tg->text().isEmpty());
    QList<QWidget *> charts;
    for (const char *name : {"ChartWS", "ChartZart"}) {
        auto *chart = data->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(chart, name);
        QVERIFY(chart->isHidden());
        charts << chart;
    }

    QVERIFY(clickButton(data, "gbErgebnis"));
    const QString result = s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("GTG"));
    QVERIFY(StrToFloatAny(result) > 0);
    QCOMPARE(tg->text(), result);
    for (QWidget *chart : std::as_const(charts))
        QVERIFY(!chart->isHidden());

    key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!s.isModified());
    QVERIFY(s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("GTG")).isEmpty());
    QCOMPARE(tg->text(), QString());
    for (QWidget *chart : std::as_const(charts))
        QVERIFY(chart->isHidden());
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageGesamt));
    auto *totalTg = data->findChild<QLineEdit *>(QStringLiteral("gopt_GTG"));
    if (totalTg) QCOMPARE(totalTg->text(), QString());

    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(tg->text(), result);
    for (QWidget *chart : std::as_const(charts))
        QVERIFY(!chart->isHidden());
    app->dialogs.answers = {UserDialogs::Answer::No};
    QVERIFY(w.close());
}

// After "Ergebnis berechnen" the timeline still tells the elements apart at
// a glance: each segment in its element's own colour, neighbours differing,
// its value-add category's colour as a band along the top.
void TestStudyViews::timelineKeepsElementsApart() {
    const QString study = studyWithVideo(QStringLiteral("timeline.dod"), m_v25.file,
                                         QString::number(m_v25.lengthMs() + 500), "25");
    auto app = start(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    TZemkvidF *data = w.dataWindow();
    QVERIFY(activate(data));
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    QVERIFY(clickButton(data, "gbErgebnis"));
    Timeline *timeline = w.timeline();
    QVERIFY(timeline && timeline->isVisible());
    const QVector<TimelineModel::Segment> &segments = timeline->model().segments();
    QVERIFY(segments.size() > 4);
    // The first cycles, wide enough to look at each segment.
    timeline->setView(0, segments.at(std::min<qsizetype>(segments.size(), 30) - 1).end);
    const QImage picture = timeline->grab().toImage();
    // The segments' band below the ruler, as the timeline paints it.
    const int top = Timeline::kRulerHeight + 2, height = picture.height() - top - 3;
    const int body = top + height / 2 + 2;
    int compared = 0, banded = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const TimelineModel::Segment &s = segments.at(i);
        const int x0 = timeline->xOf(s.start), x1 = timeline->xOf(s.end);
        if (s.interruption || x1 - x0 < 6 || x1 >= picture.width()) continue;
        const QColor own = picture.pixelColor((x0 + x1) / 2, body);
        if (s.colour >= 0) {
            const QColor category(s.colour & 0xff, (s.colour >> 8) & 0xff, (s.colour >> 16) & 0xff);
            QCOMPARE(picture.pixelColor((x0 + x1) / 2, top + 1), category);
            ++banded;
        }
        if (i + 1 >= segments.size()) continue;
        const TimelineModel::Segment &next = segments.at(i + 1);
        const int n0 = timeline->xOf(next.start), n1 = timeline->xOf(next.end);
        if (next.interruption || next.element == s.element || n1 - n0 < 6 || n1 >= picture.width())
            continue;
        QVERIFY2(
            picture.pixelColor((n0 + n1) / 2, body) != own,
            qPrintable(
                QStringLiteral("elements %1 and %2 look alike").arg(s.element).arg(next.element)));
        ++compared;
    }
    QVERIFY(compared > 2);
    QVERIFY(banded > 2);
    app->dialogs.answers = {UserDialogs::Answer::No};
    QVERIFY(w.close());
}

// A click on a segment of the timeline positions the player at the start of
// its element and selects its measured row, as a double click on the row
// does; a later segment first, then an earlier one.
void TestStudyViews::timelineClickPositions() {
    const QString study = studyWithVideo(QStringLiteral("click.dod"), m_v25.file,
                                         QString::number(m_v25.lengthMs() + 500), "25");
    auto app = start(study);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    Timeline *timeline = w.timeline();
    QVERIFY(timeline && timeline->isVisible());
    const QVector<TimelineModel::Segment> segments = timeline->model().segments();
    QVERIFY(segments.size() > 4);
    timeline->setView(0, segments.at(4).end);
    const StringGrid &points = w.workbench().session().StringGrid1;
    const qint64 origin = w.timeUnits().studyOrigin();
    for (const int i : {3, 1}) {
        const TimelineModel::Segment &seg = segments.at(i);
        const QPoint at((timeline->xOf(seg.start) + timeline->xOf(seg.end)) / 2,
                        timeline->height() - 6);
        QVERIFY(settled(*app, [&] { QTest::mouseClick(timeline, Qt::LeftButton, {}, at); }));
        QCOMPARE(points.currentRow(), seg.row);
        // The frame that holds the element's start (40 ms at 25 frames).
        QVERIFY2(std::abs(w.mediaPosition() - (seg.start + origin)) < 40,
                 qPrintable(QStringLiteral("segment %1: %2 ms, not %3 ms")
                                .arg(i)
                                .arg(w.mediaPosition())
                                .arg(seg.start + origin)));
    }
    app->dialogs.answers = {UserDialogs::Answer::No};
    QVERIFY(w.close());
}

// What surprised a first user: the data window's status line has its room
// from the start (a message appearing moves no grid under the mouse), and
// "Alle Messwerte löschen" keeps the study's name in the title.
void TestStudyViews::smallSurprises() {
    const QString file = studyWithoutVideo(QStringLiteral("surprises.dod"));
    auto app = start(file);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    TZemkvidF *data = w.dataWindow();
    QVERIFY(activate(data));
    GridView *elements = data->viewOf(w.session().StringGridAA);
    QVERIFY(elements && elements->isVisible());
    const QPoint at = elements->mapTo(data, QPoint(0, 0));
    data->statusBar()->showMessage(QStringLiteral("Eine Meldung"));
    QCoreApplication::processEvents();
    QCOMPARE(elements->mapTo(data, QPoint(0, 0)), at);
    data->statusBar()->clearMessage();

    // The field help counts the rows that hold data.
    StringGrid &measured = w.session().StringGrid1;
    QVERIFY(clickRow(data->viewOf(measured), 3));
    QVERIFY2(data->statusBar()->currentMessage().startsWith(
                 QStringLiteral(" 3/%1  ").arg(LastUsedRow(measured))),
             qPrintable(data->statusBar()->currentMessage()));

    const QString title = data->windowTitle();
    QVERIFY2(title.contains(QFileInfo(file).fileName()), qPrintable(title));
    app->dialogs.answers = {UserDialogs::Answer::Yes};
    data->findChild<QAction *>(QStringLiteral("AlleMesswertelschen1"))->trigger();
    QCOMPARE(LastUsedRow(w.session().StringGrid1), 0);
    QCOMPARE(data->windowTitle(), title);
    app->dialogs.answers = {UserDialogs::Answer::No};
    QVERIFY(w.close());
}

// Clicks on the data window's menu bar, delivered through the window as the
// window system delivers them (to the widget on top at that point): each
// opens its menu, after the start and after a cell of the work elements was
// typed into (committed with Enter, or left open); the typed text is in the
// study.
void TestStudyViews::menuBarTakesClicks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::newRow("after the start") << QString() << false;
    QTest::newRow("committed with Enter") << QStringLiteral("Bohren") << true;
    QTest::newRow("editor still open") << QStringLiteral("Bohren") << false;
}

void TestStudyViews::menuBarTakesClicks() {
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    const QString file = studyWithoutVideo(QStringLiteral("menubar.dod"));
    auto app = start(file);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    TZemkvidF *data = w.dataWindow();
    QVERIFY(activate(data));
    StringGrid &elements = w.session().StringGridAA;
    int col = -1;
    if (!typed.isEmpty()) {
        GridView *view = data->viewOf(elements);
        QVERIFY(view && view->isVisible());
        for (int c = 1; c < elements.gridColumnCount() && col < 0; ++c)
            if (elements.cell(0, c).trimmed() == QLatin1String("Beschreibung") &&
                !view->isColumnHidden(c))
                col = c;
        QVERIFY(col > 0);
        const QModelIndex cell = view->indexOf(2, col);
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QVERIFY(QTest::qWaitFor([&] { return view->indexWidget(view->currentIndex()); }));
        type(typed);
        if (enter) key(Qt::Key_Return);
    }

    QMenuBar *bar = data->menuBar();
    int menus = 0;
    for (QAction *item : bar->actions()) {
        QMenu *menu = item->menu();
        if (!menu || !item->isVisible()) continue;
        ++menus;
        for (int click = 1; click <= 2; ++click) {
            const QPoint at = bar->mapTo(data, bar->actionGeometry(item).center());
            QTest::mouseClick(data->windowHandle(), Qt::LeftButton, {}, at);
            QVERIFY2(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000),
                     qPrintable(QStringLiteral("click %1 on %2 opened nothing")
                                    .arg(click)
                                    .arg(item->text())));
            QTest::keyClick(menu, Qt::Key_Escape);
            QVERIFY(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
        }
    }
    QVERIFY(menus >= 3);
    if (col > 0) {
        QCOMPARE(elements.cell(2, col), typed);
        QVERIFY(w.session().isModified());
    }
    app->dialogs.answers = {UserDialogs::Answer::No};
    QVERIFY(w.close());
}

// The recording buttons at the width the data window has beside the video
// on a 1366 x 768 screen: every caption whole, in German and in English,
// also with the longest message of the proposals in the status line.
void TestStudyViews::recordingButtonsShowTheirCaptions_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << QStringLiteral("DEUTSCH");
    QTest::newRow("English") << QStringLiteral("ENGLISCH");
}

void TestStudyViews::recordingButtonsShowTheirCaptions() {
    QFETCH(QString, language);
    const QString file = studyWithoutVideo(QStringLiteral("buttons.dod"));
    auto app = std::make_unique<WindowApp>();
    setRegistryDirectory(m_tmp.filePath("temp/registry/"));
    QVERIFY(SetSprache(language));
    const bool started = app->start(m_inst + u'/', m_tmp.filePath("temp/"), file);
    SetSprache(QStringLiteral("DEUTSCH"));
    QVERIFY(started);
    TZemkvidF *data = app->window->dataWindow();
    QVERIFY(data);
    auto *said = data->findChild<QLabel *>(QStringLiteral("lbVorschlaege"));
    QVERIFY(said);
    said->setText(data->tx(QStringLiteral("Unterbrechung in Zyklus %1, Abschnitt %2: mit F9 "
                                          "bestätigen, dann „Alle übernehmen“"))
                      .arg(3)
                      .arg(2));
    data->resize(1366 - 546, 700);
    QVERIFY(QTest::qWaitFor([&] { return data->width() == 1366 - 546; }));
    QCoreApplication::processEvents();
    for (const char *name : {"agbvStart", "agbStart", "agbStopp", "agbSplitt", "agbDel", "agbPos",
                             "agbSpeichern", "agbVorschlaege", "agbBereich",
                             "agbAlleUebernehmen"}) {
        auto *button = data->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button && button->isVisible(), name);
        QVERIFY2(button->width() >= button->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 \"%2\": %3 of %4 pixels")
                                .arg(QLatin1String(name), button->text())
                                .arg(button->width())
                                .arg(button->sizeHint().width())));
    }
    app->dialogs.answers = {UserDialogs::Answer::No};
    QVERIFY(app->window->close());
}

// In English the proposals' row and messages speak English, the messages
// put together with their numbers too; what the analysis says stands in the
// status line, not in the row of buttons.
void TestStudyViews::proposalRowInEnglish() {
    Translator translator;
    QVERIFY(translator.LoadTranslation(m_inst + u'/', QStringLiteral("ENGLISCH")));
    QCOMPARE(translator.translate(QStringLiteral("%1 Vorschläge, %2 davon ab der Mindestkonfidenz"))
                 .arg(72)
                 .arg(70),
             QStringLiteral("72 proposals, 70 of them at or above the minimum confidence"));
    QCOMPARE(translator.translate(QStringLiteral("%1 Vorschläge übernommen")).arg(71),
             QStringLiteral("71 proposals accepted"));

    // The demonstration study with its video: the timeline shows.
    const QString file = m_tmp.filePath(QStringLiteral("english/demo_video.dod"));
    QDir().mkpath(QFileInfo(file).path());
    for (const char *name : {"demo_video.dod", "demo_video.mp4"}) {
        QFile::remove(QFileInfo(file).dir().filePath(QLatin1String(name)));
        QVERIFY(QFile::copy(QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil/") + QLatin1String(name),
                            QFileInfo(file).dir().filePath(QLatin1String(name))));
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    auto app = std::make_unique<WindowApp>();
    setRegistryDirectory(m_tmp.filePath("temp/registry/"));
    QVERIFY(SetSprache(QStringLiteral("ENGLISCH")));
    const bool started = app->start(m_inst + u'/', m_tmp.filePath("temp/"), file);
    SetSprache(QStringLiteral("DEUTSCH"));
    QVERIFY(started);
    TZemkvidF *data = app->window->dataWindow();
    QVERIFY(data);
    auto *cycles = data->findChild<QSpinBox *>(QStringLiteral("seVorschlagZyklen"));
    auto *confidence = data->findChild<QSpinBox *>(QStringLiteral("seVorschlagKonfidenz"));
    QVERIFY(cycles && confidence);
    QCOMPARE(cycles->specialValueText(), QStringLiteral("all cycles"));
    QCOMPARE(cycles->suffix(), QStringLiteral(" Cycles"));
    QCOMPARE(confidence->prefix(), QStringLiteral("from "));

    auto *row = data->findChild<QWidget *>(QStringLiteral("pnVorschlaege"));
    auto *said = data->findChild<QLabel *>(QStringLiteral("lbVorschlaege"));
    QVERIFY(row && said);
    QVERIFY(!row->isAncestorOf(said));
    QVERIFY(data->statusBar()->isAncestorOf(said));

    // The timeline's tooltips: of a measured segment, of a proposal's tick
    // and of a proposed interruption, confirmed or not.
    Timeline *line = app->window->timeline();
    QVERIFY(line && line->isVisible());
    const QVector<TimelineModel::Segment> segments = line->model().segments();
    QVERIFY(!segments.isEmpty());
    const TimelineModel::Segment first = segments.constFirst();
    line->setView(0, segments.constLast().end + 1000);
    const qint64 free = segments.constLast().end + 500;
    const auto tipAt = [line](qint64 xTime) {
        QToolTip::hideText();
        const QPoint at(line->xOf(xTime), line->height() - 4);
        QHelpEvent help(QEvent::ToolTip, at, line->mapToGlobal(at));
        QApplication::sendEvent(line, &help);
        return QToolTip::text();
    };
    const QString segmentTip = tipAt((first.start + first.end) / 2);
    QVERIFY2(segmentTip.startsWith(QStringLiteral("Work element %1, Cycle %2\nSt ")
                                       .arg(first.element)
                                       .arg(first.cycle)),
             qPrintable(segmentTip));
    struct Tick {
        Timeline::Proposal proposal;
        QString tip;
    };
    const Tick ticks[] = {
        {{free, 0.29, 1, 2, false, 0, false}, QStringLiteral("Proposal: work element 1, cycle 2\n"
                                                             "Confidence 29 %")},
        {{free, 0.5, 3, 4, true, free + 300, false},
         QStringLiteral("Proposal: interruption in work element 3, cycle 4\nF9 confirms it")},
        {{free, 0.5, 3, 4, true, free + 300, true},
         QStringLiteral("Proposal: interruption in work element 3, cycle 4\nconfirmed")}};
    for (const Tick &tick : ticks) {
        line->setProposals({tick.proposal});
        QCOMPARE(tipAt(free), tick.tip);
    }
    line->setProposals({});
    QToolTip::hideText();
    app->dialogs.answers = {UserDialogs::Answer::No};
    QVERIFY(app->window->close());
}

QTEST_MAIN(TestStudyViews)
#include "test_study_views.moc"
