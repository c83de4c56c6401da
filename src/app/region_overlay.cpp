/*
 * Keeps a drawing layer the size of its view and turns a left-button drag over that view into a
 * region in fractions of the fitted picture. The view's mouse events reach the layer through an
 * event filter, which also follows the view's resizes. Only after startPicking does a drag count:
 * press, move and release then set m_from and m_to and are kept from the view. A release at least
 * kLeastDrag pixels each way ends picking and emits regionDrawn. Otherwise the layer is visible
 * only while a non-empty region is framed.
 */
#include "app/region_overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A drag shorter than this in either direction is taken for a click.
constexpr int kLeastDrag = 6;

} // namespace

RegionOverlay::RegionOverlay(QWidget *xView, std::function<QSize()> xPictureSize)
    : QWidget(xView), m_view(xView), m_pictureSize(std::move(xPictureSize)) {
    setObjectName(QStringLiteral("pnBereich"));
    // The view keeps its mouse: the layer only draws.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Starts at the view's size; the Resize case in eventFilter keeps it there from then on.
    setGeometry(xView->rect());
    xView->installEventFilter(this);
    hide();
}

void RegionOverlay::setRegion(const QRectF &xRegion, bool xFramed) {
    m_region = xRegion;
    m_framed = xFramed;
    // An empty or unframed region hides the layer unless picking is on, so the dragged rubber band
    // stays visible while picking.
    setVisible(framed() || m_picking);
    if (isVisible()) raise();
    update();
}

void RegionOverlay::startPicking() {
    m_picking = true;
    m_dragging = false;
    m_view->setCursor(Qt::CrossCursor);
    show();
    raise();
    update();
}

void RegionOverlay::stopPicking() {
    // Without picking there is nothing to undo, so the cursor and visibility stay as they are.
    if (!m_picking) return;
    m_picking = false;
    m_dragging = false;
    m_view->unsetCursor();
    setVisible(framed());
    update();
}

QRect RegionOverlay::pictureRect() const {
    const QRect view = m_view->rect();
    const QSize own = m_pictureSize ? m_pictureSize() : QSize();
    if (own.isEmpty()) return view;
    // Example: a 1920x1080 video in an 800x600 view scales to 800x450, so the top offset is
    // (600-450)/2 = 75 and the picture lies at (0,75) with size 800x450.
    const QSize fitted = own.scaled(view.size(), Qt::KeepAspectRatio);
    return QRect(QPoint(view.left() + (view.width() - fitted.width()) / 2,
                        view.top() + (view.height() - fitted.height()) / 2),
                 fitted);
}

QRect RegionOverlay::regionRect() const {
    const QRect p = pictureRect();
    // With that picture, region (0.5, 0.5, 0.25, 0.25) becomes x = 0+0.5*800 = 400, y = 75+0.5*450
    // = 300, size 200x112.5, rounded by toRect.
    return QRectF(p.left() + m_region.left() * p.width(), p.top() + m_region.top() * p.height(),
                  m_region.width() * p.width(), m_region.height() * p.height())
        .toRect();
}

QRectF RegionOverlay::fractions(const QRectF &xRect) const {
    const QRect p = pictureRect();
    // An empty picture rectangle would mean dividing by zero; the empty result is ignored by the
    // release below.
    if (p.isEmpty()) return QRectF();
    const QRectF r{(xRect.left() - p.left()) / p.width(), (xRect.top() - p.top()) / p.height(),
                   xRect.width() / p.width(), xRect.height() / p.height()};
    // Parts of the drag outside the picture, such as in the bars around a fitted video, are cut
    // off; a drag wholly outside gives an empty region.
    return r.intersected(QRectF(0, 0, 1, 1));
}

bool RegionOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_view) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(m_view->rect());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // Without picking, the view gets its mouse events untouched.
        if (!m_picking) break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_from = m_to = at;
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            m_to = at;
            update();
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragging &&
                   mouse->button() == Qt::LeftButton) {
            m_dragging = false;
            m_to = at;
            // From the pixel pressed to the pixel released.
            const QRectF dragged = QRectF(QPointF(m_from), QPointF(m_to)).normalized();
            update();
            // A smaller drag changes nothing and leaves picking on, so the next drag can still
            // give a region.
            if (dragged.width() >= kLeastDrag && dragged.height() >= kLeastDrag) {
                const QRectF region = fractions(dragged);
                if (!region.isEmpty()) {
                    // Picking ends before the signal is sent, so a receiver already sees picking()
                    // false.
                    stopPicking();
                    emit regionDrawn(region);
                }
            }
        }
        // While picking the mouse draws the region and does nothing else.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RegionOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const auto frame = [&p](const QRect &xRect, Qt::PenStyle xStyle) {
        // A dark line beside a light one: seen on any picture.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 160), 1));
        p.drawRect(xRect.adjusted(-1, -1, 1, 1));
        p.setPen(QPen(QColor(0xff, 0xd0, 0x30), 1, xStyle));
        p.drawRect(xRect);
    };
    // While dragging, only the dashed rubber band is drawn, not the stored frame.
    if (m_picking && m_dragging) {
        frame(QRect(m_from, m_to).normalized(), Qt::DashLine);
        return;
    }
    // The shrink by one pixel keeps the frame inside regionRect, since a one-pixel pen draws the
    // rectangle one pixel wider and taller than its size.
    if (framed()) frame(regionRect().adjusted(0, 0, -1, -1), Qt::SolidLine);
}
