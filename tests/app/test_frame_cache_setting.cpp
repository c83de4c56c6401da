// The player's memory for decoded frames as a setting: changed in the
// settings dialog with the mouse and the keys, the player's bound follows at
// once, and the next start of the window applies the stored value.
#include "app/main_window.h"
#include "common/program_parameters.h"
#include "dialogs/settings_dialog.h"
#include "player/frame_cache.h"
#include "player/mpv_player.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "window_app.h"

#include <functional>

namespace {

constexpr qint64 MB = 1024 * 1024;

qint64 playerBound(const WindowApp &xApp) {
    const auto *player = dynamic_cast<const MpvPlayer *>(xApp.window->player());
    return player ? player->frameCache().limit() : -1;
}

// Opens "Bearbeiten" > "Einstellungen" with the mouse and runs xWork in the
// dialog while it is shown; false when the dialog did not come.
bool inSettingsDialog(WindowApp &xApp, const std::function<void(TZEMKVIAF &)> &xWork) {
    QMenuBar *bar = xApp.window->menuBar();
    auto *menu = xApp.window->findChild<QMenu *>(QStringLiteral("Bearbeiten1"));
    QAction *entry = xApp.window->action(QStringLiteral("Einstellungen1"));
    if (!menu || !entry) return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) return false;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TZEMKVIAF *>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog)) {
            xWork(*dialog);
            ran = true;
        }
        if (dialog->isVisible()) dialog->reject();
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    return ran;
}

// A click into the field, everything selected, the value typed, then
// xKey (Return: OK, Escape: the dialog is cancelled).
void typeFrameMemory(TZEMKVIAF &xDialog, const QString &xValue, Qt::Key xKey) {
    auto *box = xDialog.findChild<QSpinBox *>(QStringLiteral("seBildspeicher"));
    QVERIFY(box && box->isVisible());
    auto *edit = box->findChild<QLineEdit *>();
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), xValue);
    QTest::keyClick(QApplication::focusWidget(), xKey);
}

} // namespace

class TestFrameCacheSetting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boundFollowsTheDialog();

private:
    QTemporaryDir m_tmp;
    QString m_inst;
};

void TestFrameCacheSetting::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst"));
    QVERIFY(WindowApp::makeInstallation(m_inst));
}

void TestFrameCacheSetting::boundFollowsTheDialog() {
    const QString temp = m_tmp.filePath(QStringLiteral("temp"));
    QString parDir;
    {
        WindowApp app;
        QVERIFY(app.start(m_inst, temp, QString()));
        parDir = app.ctx->installation().UserParDir;
        QCOMPARE(playerBound(app), FrameCache::DefaultLimit);

        // Typed and confirmed with Return: applied and stored at once.
        QVERIFY(inSettingsDialog(app, [](TZEMKVIAF &d) {
            QCOMPARE(d.findChild<QSpinBox *>(QStringLiteral("seBildspeicher"))->value(),
                     int(FrameCache::DefaultLimit / MB));
            typeFrameMemory(d, QStringLiteral("64"), Qt::Key_Return);
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }));
        QCOMPARE(playerBound(app), 64 * MB);
        ProgramParameters stored;
        stored.load(parDir, {});
        QCOMPARE(stored.value(QLatin1String(TZIZIVUDIZF::kFrameCacheParameter)),
                 QStringLiteral("64"));

        // Cancelled: nothing changes.
        QVERIFY(inSettingsDialog(app, [](TZEMKVIAF &d) {
            QCOMPARE(d.findChild<QSpinBox *>(QStringLiteral("seBildspeicher"))->value(), 64);
            typeFrameMemory(d, QStringLiteral("512"), Qt::Key_Escape);
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }));
        QCOMPARE(playerBound(app), 64 * MB);

        // 0: no cache at all.
        QVERIFY(inSettingsDialog(
            app, [](TZEMKVIAF &d) { typeFrameMemory(d, QStringLiteral("0"), Qt::Key_Return); }));
        QCOMPARE(playerBound(app), qint64(0));
    }
    {
        // The next start applies what was stored.
        WindowApp app;
        QVERIFY(app.start(m_inst, temp, QString()));
        QCOMPARE(playerBound(app), qint64(0));
        QVERIFY(inSettingsDialog(app, [](TZEMKVIAF &d) {
            QCOMPARE(d.findChild<QSpinBox *>(QStringLiteral("seBildspeicher"))->value(), 0);
            typeFrameMemory(d, QStringLiteral("300"), Qt::Key_Return);
        }));
        QCOMPARE(playerBound(app), 300 * MB);
    }
    WindowApp app;
    QVERIFY(app.start(m_inst, temp, QString()));
    QCOMPARE(playerBound(app), 300 * MB);
}

QTEST_MAIN(TestFrameCacheSetting)
#include "test_frame_cache_setting.moc"
