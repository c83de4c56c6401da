// Recovery after a crash: a second process (this program started again)
// records measuring points through the real window and is killed with
// SIGKILL without saving; the study opened again offers the journal, and
// restoring gives every point recorded up to a second before the kill.
#include "app/app_context.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/user_dialogs.h"
#include "player/player.h"
#include "player/video_view.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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

// The process that crashes: opens the study, records three more points,
// lets the journal reach the disk, says so and waits to be killed.
int runChild(int argc, char **argv) {
    QApplication qapp(argc, argv);
    const QString root = qEnvironmentVariable("ZZ_RECOVERY_ROOT");
    auto app = startApp(root, {qEnvironmentVariable("ZZ_RECOVERY_STUDY")});
    if (!app || !waitPaused(*app)) return 2;
    for (int frame : {15, 20, 25})
        if (!pointAt(*app, frame)) return 3;
    if (pointTimes(*app).size() != 5) return 4;
    QTest::qWait(1600);
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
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

private:
    QTemporaryDir m_tmp;
    QString m_video;
};

void TestRecovery::initTestCase() {
    QVERIFY(m_tmp.isValid());
    const QString data = QStringLiteral(ZZ_SOURCE_DIR "/data/");
    const QString inst = m_tmp.filePath(QStringLiteral("base/inst"));
    QVERIFY(QDir().mkpath(inst));
    for (const char *f : {"ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"})
        QVERIFY(QFile::copy(data + QLatin1String(f), inst + u'/' + QLatin1String(f)));
    copyTree(data + QLatin1String("ZEMKDATA"), inst + QLatin1String("/ZEMKDATA"));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("base/temp")));
    m_video = m_tmp.filePath(QStringLiteral("v25.mp4"));
    QProcess make;
    make.start(QStringLiteral("bash"), {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh"),
                                        "--frames", "50", m_video});
    QVERIFY(make.waitForFinished(120000) && make.exitCode() == 0);
}

void TestRecovery::afterAKill_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("Wiederherstellen") << true;
    QTest::newRow("Verwerfen") << false;
}

void TestRecovery::afterAKill() {
    QFETCH(bool, restore);
    const QString root = m_tmp.filePath(QStringLiteral("run_") + QTest::currentDataTag());
    copyTree(m_tmp.filePath(QStringLiteral("base")), root);
    const QString study = root + QLatin1String("/study.dod");
    QFile::copy(m_video, root + QLatin1String("/v25.mp4"));

    // A study with its video and two points, saved.
    {
        auto app = startApp(root, {});
        QVERIFY(app);
        app->w().Neu1Click();
        app->dialogs.fileNames = {root + QLatin1String("/v25.mp4")};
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
    }
    const QByteArray saved = bytesOf(study);
    QVERIFY(!saved.isEmpty());
    const QString journal = study + QLatin1String(".journal");
    QVERIFY(!QFileInfo::exists(journal));

    // Three more points, then SIGKILL.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZZ_RECOVERY_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZZ_RECOVERY_ROOT"), root);
    env.insert(QStringLiteral("ZZ_RECOVERY_STUDY"), study);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return child.readAllStandardOutput().contains("READY") ||
                                         child.state() == QProcess::NotRunning; },
                            60000));
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The journal never replaces the study by itself.
    QCOMPARE(bytesOf(study), saved);
    QVERIFY(QFileInfo(journal).isFile());

    auto app = startApp(root, {study},
                        {restore ? UserDialogs::Answer::Yes : UserDialogs::Answer::No});
    QVERIFY(app);
    QCOMPARE(app->dialogs.questions.size(), 1);
    QVERIFY(app->dialogs.questions.first().contains(QStringLiteral("Wiederherstellen")));
    if (restore) {
        QCOMPARE(pointTimes(*app), QStringList({"200", "400", "600", "800", "1000"}));
        QVERIFY(app->s().isModified());
        // Saved, the journal has served.
        app->w().Speichern1Click();
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(bytesOf(study).contains("\t1000\t"));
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
