// Recovery after a crash: a second process (this program started again)
// records measuring points and types a description through the real window
// and is killed with SIGKILL without saving; the study opened again offers
// the journal, and restoring gives back exactly what was done up to a second
// before the kill. And the other side: a study that was saved, replaced by
// another or a new one, or closed without keeping its changes leaves no
// journal that would offer a restore later.
#include "widgets/app_context.h"
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/user_dialogs.h"
#include "player/player.h"
#include "player/video_view.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "copy_tree.h"
#include "test_video.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kSettle = 20000;

struct App {
    ScriptedDialogs dialogs;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TZIZIVUDIZF> window;
    TZIZIVUDIZF &w() { return *window; }
    StudySession &s() { return window->session(); }
};

// The installation, registry and temporary directories below xRoot.
std::unique_ptr<App> startApp(const QString &xRoot, const QStringList &xArgs,
                              QList<UserDialogs::Answer> xAnswers = {}) {
    setRegistryDirectory(xRoot + QLatin1String("/registry/"));
    auto app = std::make_unique<App>();
    app->dialogs.answers = xAnswers;
    SystemInfo system;
    system.userName = QStringLiteral("tester");
    system.computerName = QStringLiteral("testhost");
    system.systemTempPath = xRoot + QLatin1String("/temp/");
    system.env = [](const QString &) { return QString(); };
    app->ctx = std::make_unique<AppContext>(xRoot + QLatin1String("/inst"), app->dialogs, system);
    app->ctx->audioOutput = QStringLiteral("null");
    app->ctx->renderer = VideoView::Renderer::Software;
    app->ctx->arguments = xArgs;
    app->ctx->start();
    app->window = std::make_unique<TZIZIVUDIZF>(*app->ctx);
    app->window->show();
    if (!QTest::qWaitFor([&] { return app->window->firstPainted(); }, kSettle)) return nullptr;
    return app;
}

bool waitPaused(App &app) {
    Player *player = app.w().player();
    return QTest::qWaitFor(
        [&] { return player->GetState() == Player::StatePaused && !player->IsSeeking(); }, kSettle);
}

// A point on frame xFrame through the button "Messung".
bool pointAt(App &app, int xFrame) {
    Player *player = app.w().player();
    QSignalSpy landed(player, &Player::seekFinished);
    app.w().SetFramePosM(xFrame * 40);
    if (!QTest::qWaitFor([&] { return !landed.isEmpty() && !player->IsSeeking(); }, kSettle))
        return false;
    auto *button = app.w().dataWindow()->findChild<QPushButton *>(QStringLiteral("agbStopp"));
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

QStringList pointTimes(App &app) {
    const StringGrid &g = app.s().StringGrid1;
    const int col = app.s().store().measuredColumns().M_FZ;
    QStringList times;
    for (int r = 1; r <= LastUsedRow(g); ++r)
        times << g.cell(r, col);
    return times;
}

// A key as the user presses it: to the widget that has the focus.
bool press(int xKey, Qt::KeyboardModifiers xModifiers = Qt::NoModifier) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus) return false;
    QTest::keyClick(focus, Qt::Key(xKey), xModifiers);
    return true;
}

// Types xText as the description of element xRow: a click on the cell, the
// editing mode, F2 opens the cell's editor, the keys go to it, Return
// commits.
bool typeDescription(App &app, int xRow, const QString &xText) {
    TZemkvidF *data = app.w().dataWindow();
    StringGrid &aa = app.s().StringGridAA;
    GridView *view = data->viewOf(aa);
    const int col = app.s().store().gridColumn(aa.objectName(), QStringLiteral("BESCHR1"));
    if (!view || col < 0) return false;
    // The user turns to the data window.
    data->activateWindow();
    if (!QTest::qWaitForWindowActive(data)) return false;
    const QModelIndex index = view->indexOf(xRow, col);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // "Bearbeitungsmodus ein/aus" switches the grid with the focus.
    if (aa.rowSelect()) data->findChild<QAction *>(QStringLiteral("Bearbeitungsmodus"))->trigger();
    if (!press(Qt::Key_F2)) return false;
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor) return false;
    editor->selectAll();
    QTest::keyClicks(editor, xText);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    return aa.cell(xRow, col) == xText;
}

// What a restore must give back: the work elements, the measured points'
// own cells (their derived ones are recomputed) and the header.
QStringList studyState(App &app) {
    StudySession &s = app.s();
    QStringList state;
    const StringGrid &aa = s.StringGridAA;
    for (int r = 1; r <= LastUsedRow(aa); ++r)
        state << aa.rowCells(r).mid(1).join(u'|');
    const MeasuredColumns &mc = s.store().measuredColumns();
    const StringGrid &g = s.StringGrid1;
    for (int r = 1; r <= LastUsedRow(g); ++r)
        state << QStringList{g.cell(r, mc.SAA), g.cell(r, mc.AA_ZY), g.cell(r, mc.M_FZ),
                             g.cell(r, mc.M_EZ), g.cell(r, mc.ZEIT)}
                     .join(u'|');
    state += s.headerList();
    return state;
}

// The process that crashes: opens the study, records three more points,
// types a description (and, asked to, takes the description and the last
// point back with Ctrl+Z), lets the journal reach the disk, writes down the
// study as it is, says so and waits to be killed.
int runChild(int argc, char **argv) {
    QApplication qapp(argc, argv);
    const QString root = qEnvironmentVariable("ZZ_RECOVERY_ROOT");
    auto app = startApp(root, {qEnvironmentVariable("ZZ_RECOVERY_STUDY")});
    if (!app || !waitPaused(*app)) return 2;
    for (int frame : {15, 20, 25})
        if (!pointAt(*app, frame)) return 3;
    if (pointTimes(*app).size() != 5) return 4;
    if (!typeDescription(*app, 1, QStringLiteral("Greifen und Fuegen"))) return 5;
    if (qEnvironmentVariableIsSet("ZZ_RECOVERY_UNDO")) {
        // The journal has the description and the point before they go.
        QTest::qWait(1600);
        for (int i = 0; i < 2; ++i)
            if (!press(Qt::Key_Z, Qt::ControlModifier)) return 7;
        if (pointTimes(*app).size() != 4) return 8;
    }
    QTest::qWait(1600);
    QFile state(root + QLatin1String("/state.txt"));
    if (!state.open(QIODevice::WriteOnly)) return 6;
    state.write(studyState(*app).join(u'\n').toUtf8());
    state.close();
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
}

// Every journal below xRoot.
QStringList journals(const QString &xRoot) {
    QStringList found;
    for (QDirIterator it(xRoot, {QStringLiteral("*.journal")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        found << it.next();
    return found;
}

QByteArray bytesOf(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { setRegistryDirectory(QString()); }
    void afterAKill_data();
    void afterAKill();
    void noStaleJournal_data();
    void noStaleJournal();
    void damagedJournal();

private:
    // A copy of the installation with the saved study of two points.
    QString freshRoot();
    QTemporaryDir m_tmp;
    QString m_video;
};

void TestRecovery::initTestCase() {
    QVERIFY(m_tmp.isValid());
    const QString data = QStringLiteral(ZZ_SOURCE_DIR "/data/");
    const QString base = m_tmp.filePath(QStringLiteral("base"));
    const QString inst = base + QLatin1String("/inst");
    QVERIFY(QDir().mkpath(inst));
    for (const char *f : {"ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"})
        QVERIFY(QFile::copy(data + QLatin1String(f), inst + u'/' + QLatin1String(f)));
    copyTree(data + QLatin1String("ZEMKDATA"), inst + QLatin1String("/ZEMKDATA"));
    QDir().mkpath(base + QLatin1String("/temp"));
    m_video = m_tmp.filePath(QStringLiteral("v25.mp4"));
    QProcess make;
    make.start(QStringLiteral("bash"), {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh"),
                                        "--frames", "50", m_video});
    QVERIFY(make.waitForFinished(120000) && make.exitCode() == 0);
    QVERIFY(makeUnplayable(m_tmp.filePath(QStringLiteral("notes.mp4")), "Kein Video.\r\n"));

    // A study with its video and two points, saved; and another study.
    const QString study = base + QLatin1String("/study.dod");
    auto app = startApp(base, {});
    QVERIFY(app);
    app->w().Neu1Click();
    app->dialogs.fileNames = {m_video};
    app->w().tbOpenxClick();
    QVERIFY(waitPaused(*app));
    auto *limit = app->w().dataWindow()->findChild<QCheckBox *>(QStringLiteral("cbAA"));
    if (limit->isChecked()) limit->click();
    QVERIFY(pointAt(*app, 5));
    QVERIFY(pointAt(*app, 10));
    app->dialogs.fileNames = {study};
    app->w().Speichern1Click();
    QVERIFY(!app->s().isModified());
    QCOMPARE(pointTimes(*app), QStringList({"200", "400"}));
    app->w().close();
    app.reset();
    QVERIFY(QFile::copy(study, base + QLatin1String("/other.dod")));
    QVERIFY(journals(base).isEmpty());
}

QString TestRecovery::freshRoot() {
    const QString root = m_tmp.filePath(QStringLiteral("run_") + QTest::currentTestFunction() +
                                        u'_' + QTest::currentDataTag());
    copyTree(m_tmp.filePath(QStringLiteral("base")), root);
    return root;
}

void TestRecovery::afterAKill_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("undo");
    QTest::newRow("Wiederherstellen") << true << false;
    QTest::newRow("Verwerfen") << false << false;
    // Undone before the kill: the undone state comes back, not the edits.
    QTest::newRow("nach Rückgängig") << true << true;
}

void TestRecovery::afterAKill() {
    QFETCH(bool, restore);
    QFETCH(bool, undo);
    const QStringList restoredTimes = undo ? QStringList({"200", "400", "600", "800"})
                                           : QStringList({"200", "400", "600", "800", "1000"});
    const QString root = freshRoot();
    const QString study = root + QLatin1String("/study.dod");
    const QByteArray saved = bytesOf(study);
    QVERIFY(!saved.isEmpty());
    const QString journal = study + QLatin1String(".journal");

    // Three more points and a description, then SIGKILL.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZZ_RECOVERY_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZZ_RECOVERY_ROOT"), root);
    env.insert(QStringLiteral("ZZ_RECOVERY_STUDY"), study);
    if (undo) env.insert(QStringLiteral("ZZ_RECOVERY_UNDO"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return child.readAllStandardOutput().contains("READY") ||
                   child.state() == QProcess::NotRunning;
        },
        60000));
    QVERIFY2(child.state() == QProcess::Running,
             qPrintable(QStringLiteral("the child ended with %1").arg(child.exitCode())));
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The journal never replaces the study by itself.
    QCOMPARE(bytesOf(study), saved);
    QVERIFY(QFileInfo(journal).isFile());
    const QStringList killed =
        QString::fromUtf8(bytesOf(root + QLatin1String("/state.txt"))).split(u'\n');

    auto app =
        startApp(root, {study}, {restore ? UserDialogs::Answer::Yes : UserDialogs::Answer::No});
    QVERIFY(app);
    QCOMPARE(app->dialogs.questions.size(), 1);
    QVERIFY(app->dialogs.questions.first().contains(QStringLiteral("Wiederherstellen")));
    QVERIFY(!app->dialogs.questions.first().contains(QStringLiteral("beschädigt")));
    if (restore) {
        QCOMPARE(pointTimes(*app), restoredTimes);
        QCOMPARE(studyState(*app), killed);
        QVERIFY(app->s().isModified());
        // Saved, the journal has served.
        app->w().Speichern1Click();
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(bytesOf(study).contains("\t1000\t"), !undo);
    } else {
        QCOMPARE(pointTimes(*app), QStringList({"200", "400"}));
        QVERIFY(!QFileInfo::exists(journal));
    }
    app->dialogs.answers = {UserDialogs::Answer::No};
    app->w().close();
    app.reset();
    // Nothing left to restore at the next start.
    auto again = startApp(root, {study});
    QVERIFY(again);
    QVERIFY(again->dialogs.questions.isEmpty());
    if (restore) {
        QCOMPARE(pointTimes(*again), restoredTimes);
        StringGrid &aa = again->s().StringGridAA;
        QCOMPARE(aa.cell(1, again->s().store().gridColumn(aa.objectName(), "BESCHR1")) ==
                     QStringLiteral("Greifen und Fuegen"),
                 !undo);
    }
    again->w().close();
}

// Each way of giving up a changed study, through the window's keys and
// closing: afterwards no journal is left, and neither the study nor a new
// one offers a restore at the next start.
void TestRecovery::noStaleJournal_data() {
    QTest::addColumn<QString>("way");
    for (const char *way :
         {"Neu", "Öffnen", "Speichern unter", "Video fehlgeschlagen", "Schließen mit Nein"})
        QTest::newRow(way) << QString::fromUtf8(way);
}

void TestRecovery::noStaleJournal() {
    QFETCH(QString, way);
    const QString root = freshRoot();
    const QString study = root + QLatin1String("/study.dod");
    const QString other = root + QLatin1String("/other.dod");
    const QByteArray saved = bytesOf(study);
    const QStringList savedPoints{QStringLiteral("200"), QStringLiteral("400")};
    {
        auto app = startApp(root, {study});
        QVERIFY(app);
        QVERIFY(waitPaused(*app));
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &app->w(); }));
        if (way != QLatin1String("Speichern unter") &&
            way != QLatin1String("Video fehlgeschlagen")) {
            // A change that has reached the journal.
            QVERIFY(pointAt(*app, 15));
            QTest::qWait(1200);
            QVERIFY(!journals(root).isEmpty());
            app->w().activateWindow();
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &app->w(); }));
            app->w().findChild<QWidget *>(QStringLiteral("pnVideo_Anz_Main"))->setFocus();
        }
        const qsizetype asked = app->dialogs.questions.size();
        if (way == QLatin1String("Neu")) {
            // Asked as at closing; "Nein" throws the change away, nothing is saved.
            app->dialogs.answers = {UserDialogs::Answer::No};
            QVERIFY(press(Qt::Key_N, Qt::ControlModifier));
            QCOMPARE(app->dialogs.questions.size(), asked + 1);
            QVERIFY(app->s().studyPath().isEmpty());
            QCOMPARE(bytesOf(study), saved);
        } else if (way == QLatin1String("Öffnen")) {
            app->dialogs.answers = {UserDialogs::Answer::No};
            app->dialogs.fileNames = {other};
            QVERIFY(press(Qt::Key_O, Qt::ControlModifier));
            QCOMPARE(app->s().studyPath(), other);
            QVERIFY(waitPaused(*app));
        } else if (way == QLatin1String("Speichern unter")) {
            // A new study of two points saved under a name of its own.
            QVERIFY(press(Qt::Key_N, Qt::ControlModifier));
            QCOMPARE(app->dialogs.questions.size(), asked);
            QVERIFY(app->s().studyPath().isEmpty());
            app->dialogs.fileNames = {m_video};
            QVERIFY(press(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier));
            QVERIFY(waitPaused(*app));
            QVERIFY(pointAt(*app, 5));
            QVERIFY(pointAt(*app, 10));
            QTest::qWait(1200);
            QVERIFY(!journals(root).isEmpty());
            app->w().activateWindow();
            app->w().findChild<QWidget *>(QStringLiteral("pnVideo_Anz_Main"))->setFocus();
            app->dialogs.fileNames = {root + QLatin1String("/neu.dod")};
            QVERIFY(press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
            QCOMPARE(app->s().studyPath(), root + QLatin1String("/neu.dod"));
            QVERIFY(!app->s().isModified());
        } else if (way == QLatin1String("Video fehlgeschlagen")) {
            // A video that cannot be shown touches the study's video entries
            // (not a change to save); then another study replaces it.
            const qsizetype errors = app->dialogs.messages.size();
            app->dialogs.fileNames = {m_tmp.filePath(QStringLiteral("notes.mp4"))};
            QVERIFY(press(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier));
            QCOMPARE(app->dialogs.messages.size(), errors + 1);
            QTest::qWait(1200);
            app->dialogs.fileNames = {other};
            QVERIFY(press(Qt::Key_O, Qt::ControlModifier));
            QCOMPARE(app->s().studyPath(), other);
            QCOMPARE(app->dialogs.questions.size(), asked);
        }
        app->dialogs.answers = {UserDialogs::Answer::No};
        app->w().close();
        if (way == QLatin1String("Schließen mit Nein"))
            QCOMPARE(app->dialogs.questions.size(), asked + 1);
        QCOMPARE(bytesOf(study), saved);
    }
    QCOMPARE(journals(root), QStringList());
    // The next starts: on the study, on no study (a new one), on the study
    // saved under a name of its own.
    for (const QString &start : {study, QString(), root + QLatin1String("/neu.dod")}) {
        if (!start.isEmpty() && !QFileInfo::exists(start)) continue;
        auto app = startApp(root, start.isEmpty() ? QStringList() : QStringList{start});
        QVERIFY(app);
        QVERIFY2(app->dialogs.questions.isEmpty(), qPrintable(start));
        if (start == study) QCOMPARE(pointTimes(*app), savedPoints);
        app->w().close();
    }
}

// A damaged journal (a row far beyond the grid, two billion rows, after a
// valid change of the header) is offered as damaged; "Ja" restores the
// change before the damage and nothing after it, every measured point stays,
// and once saved nothing is offered again.
void TestRecovery::damagedJournal() {
    const QString root = freshRoot();
    const QString study = root + QLatin1String("/study.dod");
    QByteArray header;
    bool inHeader = false;
    for (const QByteArray &line : bytesOf(study).split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith('['))
            inHeader = l == "[DOD]";
        else if (inHeader && !l.isEmpty())
            header += '\t' + l;
    }
    QVERIFY(header.contains("DOD_P="));
    {
        QFile journal(study + QLatin1String(".journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("ZZJ1\nH" + header +
                      "\tNOTIZ=wiederhergestellt\n"
                      "R\tStringGrid1\t2147483647\tx\n"
                      "I\tStringGrid1\t1\t2000000000\n");
    }
    {
        auto app = startApp(root, {study}, {UserDialogs::Answer::Yes});
        QVERIFY(app);
        QCOMPARE(app->dialogs.questions.size(), 1);
        QVERIFY(app->dialogs.questions.first().contains(QStringLiteral("beschädigt")));
        QCOMPARE(app->s().headerValue(QStringLiteral("NOTIZ")),
                 QStringLiteral("wiederhergestellt"));
        QCOMPARE(pointTimes(*app), QStringList({"200", "400"}));
        QVERIFY(app->s().isModified());
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &app->w(); }));
        QVERIFY(press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY(!app->s().isModified());
        app->w().close();
    }
    QCOMPARE(journals(root), QStringList());
    const QByteArray saved = bytesOf(study);
    QVERIFY(saved.contains("NOTIZ=wiederhergestellt"));
    QVERIFY(saved.contains("[ZEMKZT20]"));
    auto again = startApp(root, {study});
    QVERIFY(again);
    QVERIFY(again->dialogs.questions.isEmpty());
    QCOMPARE(pointTimes(*again), QStringList({"200", "400"}));
    again->w().close();
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet("ZZ_RECOVERY_CHILD")) return runChild(argc, argv);
    QApplication app(argc, argv);
    TestRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery.moc"
