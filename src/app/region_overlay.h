// A layer over the video view for the part of the picture the proposals look
// at: while picking, a rectangle dragged with the mouse over the video (the
// view's own press, move and release, so the layer never takes a click
// from it), and otherwise a thin frame around the region. Regions are in
// fractions of the picture: the video's own size fitted into the view, as
// the player shows it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>

class RegionOverlay : public QWidget {
    Q_OBJECT
public:
    // Lies over xView, whatever its size. xPictureSize gives the video's own
    // size (empty: unknown, the picture fills the view).
    RegionOverlay(QWidget *xView, std::function<QSize()> xPictureSize);

    // The region framed (fractions of the picture) and whether the frame is
    // drawn.
    void setRegion(const QRectF &xRegion, bool xFramed);
    QRectF region() const { return m_region; }
    bool framed() const { return m_framed && !m_region.isEmpty(); }

    // The next drag over the view gives a region; a click without a drag
    // leaves picking on.
    void startPicking();
    void stopPicking();
    bool picking() const { return m_picking; }

    // Where the picture and the framed region lie in the view.
    QRect pictureRect() const;
    QRect regionRect() const;

signals:
    // A rectangle was dragged: the region in fractions of the picture.
    void regionDrawn(const QRectF &xRegion);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF fractions(const QRectF &xRect) const;

    QWidget *m_view;
    std::function<QSize()> m_pictureSize;
    QRectF m_region;
    bool m_framed = false;
    bool m_picking = false;
    bool m_dragging = false;
    QPoint m_from, m_to;
};
