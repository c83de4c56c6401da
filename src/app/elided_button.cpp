/*
 * Draws a push button's caption shortened with "…" at the right end when it does not fit.
 * ElideButtonText installs an ElidedCaption event filter, parented to the button so it is deleted
 * with it. The filter replaces the button's painting with a style-drawn button carrying the elided
 * text. While the caption is cut, it shows the whole caption as the tooltip. The Ignored size
 * policy lets layouts give the button less width than its full caption asks for.
 */
#include "app/elided_button.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

namespace {

class ElidedCaption : public QObject {
public:
    explicit ElidedCaption(QPushButton *xButton) : QObject(xButton), m_button(xButton) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The filter only handles events of its own button and lets everything else pass.
        if (watched != m_button) return false;
        if (event->type() == QEvent::Paint) {
            paint();
            // Returning true keeps QPushButton's own paint event from running, which would draw
            // the full caption over the elided one.
            return true;
        }
        // Only a cut caption takes over the tooltip; otherwise the event goes on and the button's
        // own tooltip, if any, shows as usual.
        if (event->type() == QEvent::ToolTip && elided(captionRoom()) != m_button->text()) {
            // The whole caption first, then what the button does.
            const QString hint = m_button->toolTip();
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                               hint.isEmpty() ? m_button->text() : m_button->text() + u'\n' + hint,
                               m_button);
            return true;
        }
        return false;
    }

private:
    int captionRoom() const {
        QStyleOptionButton option;
        option.initFrom(m_button);
        const QRect inner =
            m_button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, m_button);
        const int margin =
            m_button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, m_button);
        // The room is the style's contents rectangle less the button margin, clamped to 0 for a
        // button narrower than its margin.
        return std::max(0, inner.width() - margin);
    }
    QString elided(int xRoom) const {
        return m_button->fontMetrics().elidedText(m_button->text(), Qt::ElideRight, xRoom);
    }
    void paint() {
        QStyleOptionButton option;
        option.initFrom(m_button);
        option.features = QStyleOptionButton::None;
        if (m_button->isDown()) option.state |= QStyle::State_Sunken;
        if (m_button->isChecked()) option.state |= QStyle::State_On;
        // A button counts as raised only when it is neither flat nor pressed, matching the sunken
        // state set just above.
        if (!m_button->isFlat() && !m_button->isDown()) option.state |= QStyle::State_Raised;
        option.text = elided(captionRoom());
        option.icon = m_button->icon();
        option.iconSize = m_button->iconSize();
        QPainter painter(m_button);
        m_button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, m_button);
    }

    QPushButton *m_button;
};

} // namespace

void ElideButtonText(QPushButton *xButton) {
    xButton->installEventFilter(new ElidedCaption(xButton));
    QSizePolicy policy = xButton->sizePolicy();
    // Only the horizontal policy changes, so the button keeps its height policy; with Ignored,
    // layouts disregard the caption's width in the size hint.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    xButton->setSizePolicy(policy);
}
