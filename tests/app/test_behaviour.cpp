// What a user expects of the windows without reading the manual, tried
// the way a user tries it: keys and clicks to the widget that has the
// focus, in the real main window and data window on a temporary
// installation. Editing the work elements (how to get into the editing
// mode, Enter and Down in a cell editor), a study whose video is missing,
// quitting with an unsaved study, the card and record commands, shares
// typed on the page " Optimierung ", and the length shown of a video.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "widgets/widget_dialogs.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "evaluation/value_add.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include "user_clicks.h"
#include "window_app.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kSettle = 20000;

// Keys as typed, each to the widget that has the focus then (the first key
// of a cell opens its editor, which takes the focus).
void type(const QString &xText) {
    for (const QChar c : xText)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void key(Qt::Key xKey, Qt::KeyboardModifiers xModifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), xKey, xModifiers);
}

} // namespace

class TestBehaviour : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void editingIsFindable_data();
    void editingIsFindable();
    void enterCommitsAndDownKeepsNames();
    void missingVideoSaysSoAndClockRuns();
    void quitAsksWithCancel();
    void cardsAndSingleRecordOffered();
    void sharesComeBackAsTyped();
    void videoLengthWithoutMargin();
    void fourThreeVideoKeepsItsShape();
    void screenshots();

private:
    // The demonstration study copied to xName, naming video xVideo (a file
    // beside it, which may be missing; empty: no video).
    QString study(const QString &xName, const QString &xVideo, qint64 xLengthMs = 3000);
    std::unique_ptr<WindowApp> start(const QString &xStudy);
    // The data window in front, row xRow of the element grid clicked in
    // column xField.
    GridView *clickElement(WindowApp &xApp, int xRow, const char *xField);
    int column(WindowApp &xApp, const char *xField);

    QTemporaryDir m_tmp;
    QString m_inst;
};

void TestBehaviour::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath("inst");
    QVERIFY(WindowApp::makeInstallation(m_inst));
}

QString TestBehaviour::study(const QString &xName, const QString &xVideo, qint64 xLengthMs) {
    const QString file = m_tmp.filePath("studies/" + xName);
    QFile::remove(file);
    if (!xVideo.isEmpty()) return WindowApp::makeStudy(file, xVideo, xLengthMs) ? file : QString();
    // A study that names no video.
    QFile demo(QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod"));
    if (!demo.open(QIODevice::ReadOnly)) return QString();
    QByteArray text = demo.readAll();
    text.replace("\tdemo_video\t", "\t\t");
    text.replace("DOD_vdFile=demo_video.mp4", "DOD_vdFile=");
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() ? file : QString();
}

std::unique_ptr<WindowApp> TestBehaviour::start(const QString &xStudy) {
    auto app = std::make_unique<WindowApp>();
    if (!app->start(m_inst, m_tmp.filePath("temp/"), xStudy)) return nullptr;
    return app;
}

int TestBehaviour::column(WindowApp &xApp, const char *xField) {
    StudySession &s = xApp.window->session();
    return s.store().gridColumn(s.StringGridAA.objectName(), QLatin1String(xField));
}

GridView *TestBehaviour::clickElement(WindowApp &xApp, int xRow, const char *xField) {
    TZemkvidF *data = xApp.window->dataWindow();
    data->activateWindow();
    QApplication::setActiveWindow(data);
    if (!QTest::qWaitForWindowActive(data)) return nullptr;
    GridView *view = data->viewOf(xApp.window->session().StringGridAA);
    if (!clickCell(view, xRow, column(xApp, xField))) return nullptr;
    return view;
}

// Outside the editing mode typing says how to edit; F2 or a double click
// on a text cell enters the mode with the cell's editor open.
void TestBehaviour::editingIsFindable_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("F2") << "F2";
    QTest::newRow("double click") << "double click";
}

void TestBehaviour::editingIsFindable() {
    QFETCH(QString, entry);
    const QString file = study("edit.dod", "fehlt.mp4");
    auto app = start(file);
    QVERIFY(app);
    TZemkvidF *data = app->window->dataWindow();
    StringGrid &aa = app->window->session().StringGridAA;
    const int name = column(*app, "BESCHR1");
    const QString before = aa.cell(2, name);
    GridView *view = clickElement(*app, 2, "BESCHR1");
    QVERIFY(view);
    QVERIFY(aa.rowSelect());
    QCOMPARE(QApplication::focusWidget(), view);

    type("x");
    QCOMPARE(aa.cell(2, name), before);
    QVERIFY2(data->statusBar()->currentMessage().contains("F2"),
             qPrintable(data->statusBar()->currentMessage()));

    if (entry == "F2") {
        key(Qt::Key_F2);
    } else {
        const QPoint at = view->visualRect(view->indexOf(2, name)).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    QVERIFY(data->findChild<QAction *>("Bearbeitungsmodus")->isChecked());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor && view->isAncestorOf(editor));
    QCOMPARE(editor->text(), before);
}

// Enter in a cell editor commits the text and records no point; Down
// takes the text into its own row and moves on, the other names untouched.
void TestBehaviour::enterCommitsAndDownKeepsNames() {
    const QString file = study("enter.dod", "fehlt.mp4");
    auto app = start(file);
    QVERIFY(app);
    StudySession &s = app->window->session();
    StringGrid &aa = s.StringGridAA;
    const int name = column(*app, "BESCHR1");
    QStringList names;
    for (int r = 1; r <= LastUsedRow(aa); ++r)
        names << aa.cell(r, name);
    const int points = LastUsedRow(s.StringGrid1);
    QVERIFY(points > 0);
    QVERIFY(clickElement(*app, 2, "BESCHR1"));

    key(Qt::Key_F2);
    type("Neu");
    key(Qt::Key_Return);
    names[1] = "Neu";
    QTRY_COMPARE(aa.cell(2, name), QString("Neu"));
    QCOMPARE(LastUsedRow(s.StringGrid1), points);
    QVERIFY(s.isModified());

    // The editor again, then Down: the text stays in row 2.
    key(Qt::Key_F2);
    type("Abc");
    key(Qt::Key_Down);
    names[1] = "Abc";
    QTRY_COMPARE(aa.currentRow(), 3);
    type("Xyz");
    key(Qt::Key_Return);
    names[2] = "Xyz";
    QTRY_COMPARE(aa.cell(3, name), QString("Xyz"));
    QStringList now;
    for (int r = 1; r <= LastUsedRow(aa); ++r)
        now << aa.cell(r, name);
    QCOMPARE(now, names);
    QCOMPARE(LastUsedRow(s.StringGrid1), points);
}

// The README promises a message for a video that is missing; the clock
// that stands in for the video runs, also after a study with a video.
void TestBehaviour::missingVideoSaysSoAndClockRuns() {
    const QString video = m_tmp.filePath("studies/eins.mp4");
    QVERIFY(WindowApp::makeVideo(video, 25));
    auto app = start(study("with_video.dod", "eins.mp4", 0));
    QVERIFY(app);
    QTRY_VERIFY_WITH_TIMEOUT(!app->window->videoPath().isEmpty(), kSettle);
    QVERIFY(app->dialogs.messages.isEmpty());

    const QString file = study("missing.dod", "verschwunden.mp4");
    app->dialogs.fileNames << file;
    app->window->activateWindow();
    QApplication::setActiveWindow(app->window.get());
    QVERIFY(QTest::qWaitForWindowActive(app->window.get()));
    key(Qt::Key_O, Qt::ControlModifier); // "Datei öffnen"
    QTRY_COMPARE(app->window->session().studyPath(), file);
    QVERIFY(app->window->videoPath().isEmpty());
    QCOMPARE(app->dialogs.messages.size(), 1);
    QVERIFY2(app->dialogs.messages.first().contains("verschwunden.mp4"),
             qPrintable(app->dialogs.messages.first()));
    auto *clock = app->window->findChild<QLabel *>("pnZeitu");
    QVERIFY(clock && clock->isVisible());
    const QString shown = clock->text();
    QVERIFY(!shown.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(clock->text() != shown, 3000);
}

// "Datei" > "Beenden" (Ctrl+Q) with unsaved changes asks with
// "Abbrechen"; Escape is "Abbrechen" and keeps the program and the study.
void TestBehaviour::quitAsksWithCancel() {
    const QString file = study("quit.dod", QString());
    WidgetDialogs dialogs;
    SystemInfo system;
    system.userName = QStringLiteral("tester");
    system.computerName = QStringLiteral("testhost");
    system.systemTempPath = m_tmp.filePath("temp/");
    system.env = [](const QString &) { return QString(); };
    setRegistryDirectory(m_tmp.filePath("temp/registry/"));
    AppContext ctx(m_inst, dialogs, system);
    ctx.audioOutput = QStringLiteral("null");
    ctx.renderer = VideoView::Renderer::Software;
    ctx.arguments = {file};
    ctx.start();
    auto window = std::make_unique<TZIZIVUDIZF>(ctx);
    dialogs.setParentWidget(window.get());
    window->show();
    QVERIFY(QTest::qWaitFor([&] { return window->firstPainted(); }, kSettle));
    QCOMPARE(window->session().studyPath(), file);
    QAction *quit = window->findChild<QAction *>("Programmende1");
    QVERIFY(quit);
    QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    window->session().setModified();

    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    bool offered = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        offered = box->button(QMessageBox::Cancel) != nullptr;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(offered);
    QVERIFY(window->isVisible());
    QVERIFY(window->session().isModified());

    // "Nein" ends the program without saving.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    quit->trigger();
    QTRY_VERIFY(!window->isVisible());
    window.reset();
    setRegistryDirectory(QString());
}

// "HTML-Karten" is on the simulation page even without its program
// (disabled, saying why); the single-record view is in the grids' menu.
void TestBehaviour::cardsAndSingleRecordOffered() {
    const QString file = study("cards.dod", "fehlt.mp4");
    auto app = start(file);
    QVERIFY(app);
    TZemkvidF *data = app->window->dataWindow();
    QVERIFY(clickTab(data->pageControl2(), TZemkvidF::PageSimulation));
    auto *html = data->findChild<QAction *>("HTMLKarten1");
    QVERIFY(html && html->isVisible());
    QVERIFY(!html->isEnabled());
    QVERIFY2(html->toolTip().contains("nicht installiert"), qPrintable(html->toolTip()));
    QVERIFY(data->findChild<QMenu *>("Karten1")->menuAction()->isVisible());

    GridView *view = clickElement(*app, 2, "BESCHR1");
    QVERIFY(view);
    auto *menu = data->menuBar()->findChild<QMenu *>("PopupMenuGrid");
    QVERIFY(menu);
    const QPoint at = view->visualRect(view->indexOf(2, column(*app, "BESCHR1"))).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent context(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &context);
    QTRY_VERIFY(menu->isVisible());
    QAction *single = data->findChild<QAction *>("Einzeldatensatzansicht1");
    QVERIFY(single && menu->actions().contains(single));
    menu->close();
}

// Shares typed on " Optimierung " come back as typed after "Berechnen";
// before the study is evaluated "Berechnen" says why it cannot split and
// keeps them.
void TestBehaviour::sharesComeBackAsTyped() {
    const QString file = study("shares.dod", "fehlt.mp4");
    auto app = start(file);
    QVERIFY(app);
    TZemkvidF *data = app->window->dataWindow();
    ValueAddGrid &grid = app->window->session().StringGridWS();
    auto *sharesView = data->findChild<GridView *>("StringGridWS");
    QVERIFY(sharesView && sharesView->grid() == &grid);
    const QStringList typed{"60", "30", "10"};
    const auto typeShares = [&] {
        QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageOptimierung));
        QVERIFY(clickElement(*app, 1, "BESCHR1"));
        for (int r = 1; r <= 3; ++r) {
            QVERIFY(clickCell(sharesView, r, ValueAddGrid::kColShare));
            type(typed.at(r - 1));
            key(Qt::Key_Return);
        }
        QTRY_COMPARE(grid.cell(3, ValueAddGrid::kColShare), typed.at(2));
    };
    const auto shares = [&] {
        QStringList shown;
        for (int r = 1; r <= 3; ++r)
            shown << grid.cell(r, ValueAddGrid::kColShare);
        return shown;
    };
    const qsizetype messages = app->dialogs.messages.size(); // the missing video

    typeShares();
    QVERIFY(clickButton(data, "agbRechAmort"));
    QCOMPARE(app->dialogs.messages.size(), messages + 1);
    QVERIFY(app->dialogs.messages.last().contains("Vorgabezeit"));
    QCOMPARE(shares(), typed);

    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    QVERIFY(clickButton(data, "gbErgebnis"));
    typeShares();
    QVERIFY(clickButton(data, "agbRechAmort"));
    QCOMPARE(shares(), typed);
    QCOMPARE(app->dialogs.messages.size(), messages + 1);
}

// The length shown is the video's own (3.0 s), not the stored media length
// with its margin of 500 ms.
void TestBehaviour::videoLengthWithoutMargin() {
    const QString video = m_tmp.filePath("studies/drei.mp4");
    QVERIFY(WindowApp::makeVideo(video, 75));
    const QString file = study("length.dod", "drei.mp4", 0);
    auto app = start(file);
    QVERIFY(app);
    QTRY_VERIFY_WITH_TIMEOUT(!app->window->videoPath().isEmpty(), kSettle);
    TimeUnits &units = app->ctx->units();
    auto *length = app->window->findChild<QLabel *>("pnLenF");
    QTRY_COMPARE_WITH_TIMEOUT(length->text(), u'/' + units.PositionText(units.currentUnit(), 3000),
                              kSettle);
    // The study keeps the media length with its margin, as it always has.
    QCOMPARE(app->window->session().headerValue("DOD_vdLen"), QString("3500"));
}

// A 4:3 video in a study that kept the 16:9 size of another file is shown
// in its own shape.
void TestBehaviour::fourThreeVideoKeepsItsShape() {
    const QString video = m_tmp.filePath("studies/vier_drei.mp4");
    QVERIFY(WindowApp::makeVideo(video, 50, QStringLiteral("320x240")));
    const QString file = study("shape.dod", "vier_drei.mp4", 2500); // DOD_vw 640, DOD_vh 360
    auto app = start(file);
    QVERIFY(app);
    QTRY_VERIFY_WITH_TIMEOUT(!app->window->videoPath().isEmpty(), kSettle);
    auto *view = app->window->findChild<VideoView *>();
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible() && view->height() > 0, kSettle);
    const double shape = double(view->width()) / view->height();
    QVERIFY2(std::abs(shape - 4.0 / 3.0) < 0.02, qPrintable(QString::number(shape)));
}

// Pictures of the screen for looking at what changed: the hint in the
// status line, the two value-add pies with their titles. Taken only when
// ZZ_SCREENSHOT_DIR names where (on a display with a window manager).
void TestBehaviour::screenshots() {
    const QString out = qEnvironmentVariable("ZZ_SCREENSHOT_DIR");
    if (out.isEmpty()) QSKIP("ZZ_SCREENSHOT_DIR is not set: no pictures taken");
    const QString size = qEnvironmentVariable("ZZ_SCREENSHOT_SUFFIX");
    const QString file = study("pictures.dod", "fehlt.mp4");
    auto app = start(file);
    QVERIFY(app);
    TZemkvidF *data = app->window->dataWindow();
    const auto shot = [&](const char *xName) {
        QTest::qWait(400);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        QVERIFY(screen.save(out + u'/' + QLatin1String(xName) + size + QLatin1String(".png")));
    };
    QVERIFY(clickElement(*app, 2, "BESCHR1"));
    type("x");
    shot("behaviour_edit_hint");
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    QVERIFY(clickButton(data, "gbErgebnis"));
    shot("behaviour_result_pie");
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageGesamt));
    shot("behaviour_gesamt_pie");
}

QTEST_MAIN(TestBehaviour)
#include "test_behaviour.moc"
