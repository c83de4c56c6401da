// The dialogs the logic opens belong to the window the user works in: with
// the card browser (a window that stays on top of the others) active, the
// quantity question of a card value, a message and a question open over
// it, on top as it is, not behind it over the main window.
#include "widgets/widget_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

class TestWidgetDialogs : public QObject {
    Q_OBJECT

    struct Seen {
        QWidget *owner = nullptr;
        bool onTop = false;
        bool transientForOwner = false;
    };

    // Runs xAsk and records how the dialog it opens stands, then closes it
    // with Escape as a user would.
    static Seen whenOpen(const std::function<void()> &xAsk) {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            seen.owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            seen.onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.transientForOwner =
                seen.owner && dialog->windowHandle() &&
                dialog->windowHandle()->transientParent() == seen.owner->windowHandle();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Escape);
        });
        xAsk();
        return seen;
    }

private slots:
    void overTheActiveWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("quantity of a card value") << 0;
        QTest::newRow("message") << 1;
        QTest::newRow("question") << 2;
    }
    void overTheActiveWindow() {
        QFETCH(int, kind);
        QWidget main;
        main.setWindowTitle(QStringLiteral("main"));
        main.resize(400, 300);
        main.show();
        WidgetDialogs dialogs(&main);
        // The card browser: a window of its own that stays on top.
        QWidget browser(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        browser.resize(300, 200);
        browser.show();
        browser.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&browser));

        const Seen seen = whenOpen([&] {
            if (kind == 0) QVERIFY(!dialogs.askText(QStringLiteral("Anzahl"), QString()));
            if (kind == 1) dialogs.message(QStringLiteral("Hinweis"));
            if (kind == 2) dialogs.question(QStringLiteral("Frage?"));
        });
        QCOMPARE(seen.owner, &browser);
        QVERIFY(seen.onTop);
        QVERIFY(seen.transientForOwner);

        // With the main window active, the dialog is the main window's and
        // keeps to the normal stacking.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const Seen plain = whenOpen([&] { dialogs.message(QStringLiteral("Hinweis")); });
        QCOMPARE(plain.owner, &main);
        QVERIFY(!plain.onTop);
    }
};

QTEST_MAIN(TestWidgetDialogs)
#include "test_widget_dialogs.moc"
