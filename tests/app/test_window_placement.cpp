// Where the two windows stand: the program started for real on screens of
// 1366 × 768 and 1920 × 1080, on the offscreen platform and, where Xvfb and
// openbox are installed, under a window manager that draws title bars. On a
// first start both frames (title bar and borders included) lie inside the
// available area, side by side without overlapping; a place and size the
// user gives the windows come back at the next start.
//
// A screen's size is fixed when the application starts, so each screen runs
// this program once more on a platform of that size (ZZ_PLACEMENT_SCREEN).
#include "app/data_window.h"
#include "app/main_window.h"
#include "app/window_placement.h"
#include "common/program_parameters.h"
#include "dialogs/form_position.h"

#include "window_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kSettle = 20000;

QString describe(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The screen's size as "WIDTHxHEIGHT".
QSize screenSize(const QString &xText) {
    const QStringList wh = xText.split(u'x');
    return wh.size() == 2 ? QSize(wh.at(0).toInt(), wh.at(1).toInt()) : QSize();
}

} // namespace

// Runs in the program started on one screen.
class TestPlacementOnScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_inst, m_temp;
    bool m_framed = false; // a window manager draws title bars

    // Both windows, once their frames have come to rest.
    bool settled(TZIZIVUDIZF &xMain) {
        TZemkvidF *data = xMain.dataWindow();
        if (!data || !data->isVisible()) return false;
        QRect main = xMain.frameGeometry(), other = data->frameGeometry();
        for (int i = 0; i < 60; ++i) {
            QTest::qWait(100);
            const bool framed =
                !m_framed || (FrameMargins(&xMain).top() > 0 && FrameMargins(data).top() > 0);
            if (framed && main == xMain.frameGeometry() && other == data->frameGeometry())
                return true;
            main = xMain.frameGeometry();
            other = data->frameGeometry();
        }
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_inst = m_tmp.filePath(QStringLiteral("inst"));
        m_temp = m_tmp.filePath(QStringLiteral("temp"));
        QVERIFY(WindowApp::makeInstallation(m_inst));
        copyTree(QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil"),
                 m_inst + QLatin1String("/ZemkMobil"));
        m_framed = qEnvironmentVariableIntValue("ZZ_PLACEMENT_FRAMED") == 1;
    }

    void firstStartFitsAndTheUsersPlaceStays() {
        const QSize expected = screenSize(qEnvironmentVariable("ZZ_PLACEMENT_SCREEN"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), expected);
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        const QString study = m_inst + QLatin1String("/ZemkMobil/demo_video.dod");

        QRect userMain, userData;
        {
            WindowApp app;
            QVERIFY(app.start(m_inst, m_temp, study));
            TZIZIVUDIZF &main = *app.window;
            QVERIFY(settled(main));
            const QRect mainFrame = main.frameGeometry();
            const QRect dataFrame = main.dataWindow()->frameGeometry();
            const QString seen = describe(avail) + QLatin1String(": main ") + describe(mainFrame) +
                                 QLatin1String(", data ") + describe(dataFrame);
            QVERIFY2(avail.contains(mainFrame), qPrintable(seen));
            QVERIFY2(avail.contains(dataFrame), qPrintable(seen));
            QVERIFY2(!mainFrame.intersects(dataFrame), qPrintable(seen));
            // Side by side: the video at the left, the data window beside it
            // taking the rest of the width.
            QVERIFY2(dataFrame.left() > mainFrame.right(), qPrintable(seen));
            QVERIFY2(dataFrame.right() >= avail.right() - 2, qPrintable(seen));
            QCOMPARE(mainFrame.topLeft(), avail.topLeft());

            // The user moves and sizes both windows, then quits.
            main.move(avail.left() + 40, avail.top() + 30);
            main.resize(560, 420);
            TZemkvidF *data = main.dataWindow();
            data->move(avail.left() + 300, avail.top() + 60);
            data->resize(avail.width() - 420, avail.height() - 140);
            QVERIFY(settled(main));
            userMain = main.frameGeometry();
            userData = data->frameGeometry();
            QVERIFY(userMain.size() != mainFrame.size());
            QVERIFY(userData.size() != dataFrame.size());
        }
        {
            WindowApp app;
            QVERIFY(app.start(m_inst, m_temp, study));
            QVERIFY(settled(*app.window));
            QCOMPARE(app.window->frameGeometry(), userMain);
            QCOMPARE(app.window->dataWindow()->frameGeometry(), userData);
        }
    }
};

// Runs under ctest and starts the program on each screen.
class TestWindowPlacement : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

    // Runs the cases of TestPlacementOnScreen on a screen of xScreen pixels.
    void runOnScreen(const QString &xScreen, const QString &xPlatform, const QString &xDisplay,
                     bool xFramed) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), xPlatform);
        env.insert(QStringLiteral("ZZ_PLACEMENT_SCREEN"), xScreen);
        env.insert(QStringLiteral("ZZ_PLACEMENT_FRAMED"), xFramed ? "1" : "0");
        if (!xDisplay.isEmpty()) env.insert(QStringLiteral("DISPLAY"), xDisplay);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(240000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
    }

private slots:
    // The frames on a first start for screens of several shapes, panels
    // and second screens included.
    void defaultFrames_data() {
        QTest::addColumn<QRect>("avail");
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768);
        QTest::newRow("1920 x 1080 below a panel") << QRect(0, 27, 1920, 1053);
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024);
        QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768);
    }
    void defaultFrames() {
        QFETCH(QRect, avail);
        const QSize mainMin(300, 250), dataMin(620, 400);
        QRect main, data;
        WindowPlacement::defaultFrames(avail, mainMin, dataMin, &main, &data);
        QVERIFY(avail.contains(main));
        QVERIFY(avail.contains(data));
        QVERIFY(!main.intersects(data));
        QCOMPARE(main.topLeft(), avail.topLeft());
        QCOMPARE(data.left(), main.right() + 1);
        QCOMPARE(data.right(), avail.right());
        QCOMPARE(data.height(), avail.height());
        QCOMPARE(main.height(), avail.height());
        QVERIFY(main.width() >= mainMin.width() && main.height() >= mainMin.height());
        QVERIFY(data.width() >= dataMin.width());
    }

    // A screen too narrow for both: the video window keeps its menus whole
    // and the data window stays on the screen, lying over the video window.
    void narrowScreen() {
        const QRect avail(0, 0, 800, 600);
        const QSize mainMin(180, 220), dataMin(654, 400);
        QRect main, data;
        WindowPlacement::defaultFrames(avail, mainMin, dataMin, &main, &data);
        QVERIFY(avail.contains(main));
        QVERIFY(avail.contains(data));
        QVERIFY2(main.width() >= 340, qPrintable(QString::number(main.width())));
        QCOMPARE(data.width(), dataMin.width());
        QCOMPARE(data.right(), avail.right());
    }

    // A stored place off every screen comes back whole into the nearest
    // screen; one on a screen stays as the user left it.
    void storedFrames_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("on the screen") << "100,50,600,400" << true;
        QTest::newRow("far beyond") << "9000,7000,600,450" << false;
        QTest::newRow("left of the screen") << "-3000,20,900,700" << false;
        QTest::newRow("title bar above the screen") << "10,-300,600,400" << false;
        QTest::newRow("larger than the screen, off it") << "5000,0,9000,9000" << false;
    }
    void storedFrames() {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        ProgramParameters par;
        par.setValue(QStringLiteral("Pos_Test"), stored);
        const QRect frame = StoredFrame(par, QStringLiteral("Test"));
        const QStringList v = stored.split(u',');
        const QRect given(v.at(0).toInt(), v.at(1).toInt(), v.at(2).toInt(), v.at(3).toInt());
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        if (kept) {
            QCOMPARE(frame, given);
        } else {
            QVERIFY2(avail.contains(frame), qPrintable(describe(frame)));
            QCOMPARE(frame.size(), given.size().boundedTo(avail.size()));
        }
        QVERIFY(IsOnSomeScreen(frame));
        par.setValue(QStringLiteral("Pos_Test"), QStringLiteral("10,10,0,300"));
        QVERIFY(StoredFrame(par, QStringLiteral("Test")).isEmpty());
    }

    void offscreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("1366 x 768") << "1366x768";
        QTest::newRow("1920 x 1080") << "1920x1080";
    }
    void offscreen() {
        QFETCH(QString, screen);
        const QSize size = screenSize(screen);
        const QString config = m_tmp.filePath(screen + QLatin1String(".json"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"windowFrameMargins\": true, \"screens\": [{\"name\": "
                                  "\"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                                  "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(size.width())
                       .arg(size.height())
                       .toUtf8());
        file.close();
        runOnScreen(screen, QLatin1String("offscreen:configfile=") + config, QString(), false);
    }

    void underWindowManager_data() { offscreen_data(); }
    void underWindowManager() {
        QFETCH(QString, screen);
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            QSKIP("Xvfb or openbox is not installed: no window manager to test under");
        // A free display: Xvfb names the one it took.
        QProcess server;
        server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), screen + QLatin1String("x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return server.canReadLine(); }, 10000));
        const QString display = u':' + QString::fromLatin1(server.readLine()).trimmed();
        QProcess manager;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        manager.setProcessEnvironment(env);
        manager.start(openbox, {});
        QVERIFY(manager.waitForStarted());
        QTest::qWait(1000); // until it manages the screen
        runOnScreen(screen, QStringLiteral("xcb"), display, true);
        manager.kill();
        manager.waitForFinished();
        server.kill();
        server.waitForFinished();
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ZZ_PLACEMENT_SCREEN")) {
        TestPlacementOnScreen onScreen;
        return QTest::qExec(&onScreen, argc, argv);
    }
    TestWindowPlacement placement;
    return QTest::qExec(&placement, argc, argv);
}

#include "test_window_placement.moc"
