/*
 * Keeps one hint label for the whole application, reached through instance(), plus a drag test
 * that shares its press position. ShowHintText creates the yellow frameless tool-tip label on
 * first use and measures the text in mode 0. Other modes reuse the last measurement. HideHintText
 * deletes the label, so the next show builds it again.
 */
#include "widgets/hint_window.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>

namespace {
constexpr int kHintWidth = 300;
constexpr int kHintMargin = 7;
} // namespace

HintWindow &HintWindow::instance() {
    static HintWindow hint;
    return hint;
}

void HintWindow::ShowHintText(int xMode) {
    // An empty text returns at once and leaves any hint already shown untouched.
    if (text.isEmpty()) return;
    if (!m_label) {
        m_label = new QLabel;
        m_label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        m_label->setObjectName(QStringLiteral("HintWindow"));
        m_label->setWordWrap(true);
        m_label->setAutoFillBackground(true);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::Window, QColor(255, 204, 0));
        palette.setColor(QPalette::WindowText, Qt::black);
        m_label->setPalette(palette);
    }
    if (xMode == 0) {
        const QFontMetrics metrics(m_label->font());
        m_rect = metrics.boundingRect(QRect(0, 0, kHintWidth, 0), Qt::TextWordWrap, text);
        m_rect.setWidth(m_rect.width() + kHintMargin);
        m_measured = true;
    }
    // A non-zero mode with no measurement since the last HideHintText shows nothing.
    if (!m_measured) return;
    m_label->setText(text);
    m_label->resize(m_rect.size());
    const QPoint mouse = QCursor::pos();
    m_label->move(mouse.x(), mouse.y() - m_rect.height());
    m_label->show();
}

void HintWindow::HideHintText() {
    delete m_label;
    m_measured = false;
    dragging = false;
}

bool HintWindow::isShown() const {
    return m_label && m_label->isVisible();
}

bool DragStarted(Qt::MouseButtons xButtons, int x, int y) {
    HintWindow &hint = HintWindow::instance();
    if (!(xButtons & (Qt::LeftButton | Qt::RightButton))) return false;
    // Example: pressed at (100, 100), the mouse at (121, 100) starts a drag, but at (120, 100) it
    // does not.
    if (qAbs(x - hint.downX) > 20 || qAbs(y - hint.downY) > 20) {
        hint.dragging = true;
        return true;
    }
    return false;
}
