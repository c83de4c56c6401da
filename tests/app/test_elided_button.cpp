// A caption longer than its button's room (the group button of the
// activity list with a long group name) is cut at its end, not at both, and
// the tooltip a user gets by resting the mouse on it shows it whole.
#include "app/elided_button.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

class TestElidedButton : public QObject {
    Q_OBJECT

private slots:
    void longCaption() {
        QWidget panel;
        auto *layout = new QHBoxLayout(&panel);
        auto *button = new QPushButton(QStringLiteral("Montage: Fügen und Schrauben"), &panel);
        button->setToolTip(QStringLiteral("Vorgangsgruppe wählen"));
        ElideButtonText(button);
        layout->addWidget(button);
        panel.setFixedWidth(110);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The panel decides the width, not the caption.
        QVERIFY(button->width() < button->fontMetrics().horizontalAdvance(button->text()));

        const QPoint at = button->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &help);
        QVERIFY(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
        QCOMPARE(QToolTip::text(),
                 QStringLiteral("Montage: Fügen und Schrauben\nVorgangsgruppe wählen"));
        QToolTip::hideText();

        // Room enough: the whole caption, and the plain hint.
        panel.setFixedWidth(400);
        QTest::qWait(20);
        QHelpEvent again(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &again);
        QVERIFY(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
        QCOMPARE(QToolTip::text(), QStringLiteral("Vorgangsgruppe wählen"));
    }
};

QTEST_MAIN(TestElidedButton)
#include "test_elided_button.moc"
