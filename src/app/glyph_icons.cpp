/*
 * Paints the small toolbar icons for playback, navigation, sound, opening and data as vector
 * shapes. Each is drawn in a 20 by 20 logical square on a 40 by 40 pixmap at pixel ratio 2, so it
 * stays sharp on high-density screens. Most glyphs are combinations of two helpers: a filled
 * triangle pointing left or right, and a filled bar. Shapes are filled in one dark ink without an
 * outline, unless a case sets a pen or another brush.
 */
#include "app/glyph_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon glyphIcon(Glyph g) {
    const int s = 20;
    QPixmap pm(s * 2, s * 2);
    // With a ratio of 2 the 40-pixel pixmap has a logical size of 20, so every coordinate below
    // lies in 0..20.
    pm.setDevicePixelRatio(2);
    // A transparent fill keeps everything outside the shapes see-through on any toolbar
    // background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2b, 0x3a, 0x55);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The triangle fills the box (x, y, w, h): with right it points right, so triangle(6, 4, 10,
    // 12, true) runs (6,4), (16,10), (6,16); otherwise the apex sits at the left middle.
    auto triangle = [&](double x, double y, double w, double h, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, y);
            path.lineTo(x + w, y + h / 2);
            path.lineTo(x, y + h);
        } else {
            path.moveTo(x + w, y);
            path.lineTo(x, y + h / 2);
            path.lineTo(x + w, y + h);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    auto bar = [&](double x, double y, double w, double h) { p.drawRect(QRectF(x, y, w, h)); };
    switch (g) {
    case Glyph::Play:
        triangle(6, 4, 10, 12, true);
        break;
    case Glyph::Pause:
        bar(5, 4, 3.5, 12);
        bar(11.5, 4, 3.5, 12);
        break;
    case Glyph::Stop:
        bar(5, 5, 10, 10);
        break;
    // The bar stands on the side the triangle points away from, before the triangle here and after
    // it for NextPoint.
    case Glyph::PrevPoint:
        bar(4, 4, 2.5, 12);
        triangle(7, 4, 9, 12, false);
        break;
    case Glyph::NextPoint:
        triangle(4, 4, 9, 12, true);
        bar(13.5, 4, 2.5, 12);
        break;
    case Glyph::PrevUnit:
        triangle(2, 5, 8, 10, false);
        triangle(9, 5, 8, 10, false);
        break;
    case Glyph::NextUnit:
        triangle(3, 5, 8, 10, true);
        triangle(10, 5, 8, 10, true);
        break;
    case Glyph::PrevFrame:
        triangle(4, 6, 6, 8, false);
        bar(12, 4, 2, 12);
        bar(15, 4, 2, 12);
        break;
    case Glyph::NextFrame:
        bar(3, 4, 2, 12);
        bar(6, 4, 2, 12);
        triangle(10, 6, 6, 8, true);
        break;
    case Glyph::PlayNext:
        triangle(3, 4, 9, 12, true);
        // The red brush stays set after the triangle, so only the bar behind it is red.
        p.setBrush(QColor(0xc0, 0x30, 0x30));
        bar(13.5, 3, 2.5, 14);
        break;
    case Glyph::Photo:
        p.drawRoundedRect(QRectF(2, 6, 16, 11), 2, 2);
        bar(7, 4, 6, 3);
        // A white disc with a smaller ink disc on it leaves a white ring, the lens on the camera
        // body.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 11.5), 3.5, 3.5);
        p.setBrush(ink);
        p.drawEllipse(QPointF(10, 11.5), 2, 2);
        break;
    case Glyph::SoundOn:
    case Glyph::SoundOff: {
        QPainterPath path;
        path.moveTo(3, 8);
        path.lineTo(6, 8);
        path.lineTo(10, 4);
        path.lineTo(10, 16);
        path.lineTo(6, 12);
        path.lineTo(3, 12);
        path.closeSubpath();
        p.drawPath(path);
        // The brush is dropped so the arcs and cross lines below are stroked with a pen, not
        // filled.
        p.setBrush(Qt::NoBrush);
        if (g == Glyph::SoundOn) {
            p.setPen(QPen(ink, 1.5));
            // Arc angles are in sixteenths of a degree: from -60° with a 120° span gives the
            // right-facing half of each ellipse, as two sound waves.
            p.drawArc(QRectF(8, 6, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(7, 3, 10, 14), -60 * 16, 120 * 16);
        } else {
            p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 1.8));
            p.drawLine(QPointF(12, 7), QPointF(17, 13));
            p.drawLine(QPointF(17, 7), QPointF(12, 13));
        }
        break;
    }
    case Glyph::Open: {
        p.setBrush(QColor(0xe8, 0xb8, 0x4a));
        QPainterPath path;
        path.moveTo(2, 5);
        path.lineTo(7, 5);
        path.lineTo(9, 7);
        path.lineTo(18, 7);
        path.lineTo(18, 16);
        path.lineTo(2, 16);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Data:
        // Data is the only case that outlines with a pen: a white sheet with an ink header band,
        // two row lines and one column line.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 15, 13));
        p.setBrush(ink);
        p.drawRect(QRectF(2.5, 3.5, 15, 3));
        p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
        p.drawLine(QPointF(2.5, 13.3), QPointF(17.5, 13.3));
        p.drawLine(QPointF(8, 6.5), QPointF(8, 16.5));
        break;
    }
    // The painter is ended before the pixmap goes into the QIcon, so all drawing is finished on
    // it.
    p.end();
    return QIcon(pm);
}
