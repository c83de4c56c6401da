// The application's one hint window (a yellow note that follows the mouse
// with a text the caller sets, e.g. the description of a hovered code) and
// the test whether a mouse movement has become a drag.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;

class HintWindow {
public:
    static HintWindow &instance();

    // The current hint text; nothing is shown while it is empty.
    QString text;

    // Mode 0 measures the text first (word-wrapped into 300 pixels, 7 more
    // for the margin); every mode then shows the measured hint with its lower
    // left corner at the mouse.
    void ShowHintText(int xMode);
    // Releases the window and forgets the measurement and the drag.
    void HideHintText();

    bool isMeasured() const { return m_measured; }
    QRect measuredRect() const { return m_rect; }
    bool isShown() const;
    QLabel *window() const { return m_label; }

    // Where the mouse was pressed; set by the caller.
    int downX = 0;
    int downY = 0;
    bool dragging = false;

private:
    HintWindow() = default;
    QPointer<QLabel> m_label;
    QRect m_rect;
    bool m_measured = false;
};

inline void ShowHintText(int xMode) {
    HintWindow::instance().ShowHintText(xMode);
}
inline void HideHintText() {
    HintWindow::instance().HideHintText();
}

// True, and the drag flag of the hint window set, when the left or right
// button is held (xButtons) and the mouse is more than 20 pixels away,
// horizontally or vertically, from where it was pressed.
bool DragStarted(Qt::MouseButtons xButtons, int x, int y);
