// A page of a window printed whole; see page_print.h.
#include "app/page_print.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The sheets of one print, drawn in the pixels of the screen at a scale.
class Sheets {
public:
    Sheets(QPrinter &xPrinter, QPainter &xPainter) : m_printer(xPrinter), m_painter(xPainter) {}

    QSizeF size() const { return {double(m_painter.device()->width()), double(m_painter.device()->height())}; }
    // A new sheet (the first comes with the painter); false when the
    // printer refused it.
    bool next() {
        if (m_fresh) {
            m_fresh = false;
            return true;
        }
        return m_printer.newPage();
    }
    QPainter &painter() { return m_painter; }

private:
    QPrinter &m_printer;
    QPainter &m_painter;
    bool m_fresh = true;
};

// How many printer pixels one pixel of xWidget takes at its natural size.
double naturalScale(const QPainter &xPainter, const QWidget *xWidget) {
    return double(xPainter.device()->logicalDpiY()) / std::max(1, xWidget->logicalDpiY());
}

// A font of xWidget's size in its own pixels, so that the painter's scale
// sizes it with everything else.
QFont pixelFont(const QWidget *xWidget, bool xBold = false) {
    QFont font = xWidget->font();
    font.setPixelSize(std::max(1, QFontInfo(xWidget->font()).pixelSize()));
    font.setBold(xBold);
    return font;
}

// One line of heading at the top of the sheet (already scaled); its height.
int drawHeading(QPainter &xPainter, const QWidget *xWidget, const QString &xText, double xWidth) {
    xPainter.setFont(pixelFont(xWidget, true));
    const int height = xPainter.fontMetrics().height() * 3 / 2;
    xPainter.setPen(Qt::black);
    xPainter.drawText(QRectF(0, 0, xWidth, height), Qt::AlignLeft | Qt::AlignVCenter,
                      xPainter.fontMetrics().elidedText(xText, Qt::ElideMiddle, int(xWidth)));
    return height;
}

// The caption a table or form shows under: its group box's title.
QString captionOf(const QWidget *xWidget) {
    for (const QWidget *w = xWidget->parentWidget(); w; w = w->parentWidget())
        if (const auto *box = qobject_cast<const QGroupBox *>(w))
            if (!box->title().isEmpty()) return box->title();
    return QString();
}

// --- Tables -----------------------------------------------------------------------------

int lastRowWithData(const QTableView *xView, const std::vector<int> &xColumns) {
    const QAbstractItemModel *model = xView->model();
    for (int r = model->rowCount() - 1; r >= 0; --r)
        for (int c : xColumns)
            if (!model->index(r, c).data(Qt::DisplayRole).toString().trimmed().isEmpty())
                return r;
    return -1;
}

std::vector<int> shownColumns(const QTableView *xView) {
    std::vector<int> columns;
    const QHeaderView *titles = xView->horizontalHeader();
    for (int v = 0; v < titles->count(); ++v) {
        const int c = titles->logicalIndex(v);
        if (!xView->isColumnHidden(c) && xView->columnWidth(c) > 0) columns.push_back(c);
    }
    return columns;
}

// Whether the view shows every row that holds data and every column.
bool showsWhole(const QTableView *xView) {
    const std::vector<int> columns = shownColumns(xView);
    const int last = lastRowWithData(xView, columns);
    if (xView->horizontalScrollBar()->maximum() > 0) return false;
    if (last < 0) return true;
    const int top = xView->rowViewportPosition(0);
    const int bottom = xView->rowViewportPosition(last) + xView->rowHeight(last);
    return top == 0 && xView->rowViewportPosition(last) >= 0 &&
           bottom <= xView->viewport()->height();
}

QString cellText(const QModelIndex &xIndex) {
    const QVariant check = xIndex.data(Qt::CheckStateRole);
    if (check.isValid()) return check.toInt() == Qt::Checked ? QStringLiteral("x") : QString();
    return xIndex.data(Qt::DisplayRole).toString().replace(u'\n', u' ');
}

bool printTable(Sheets &xSheets, const QTableView *xView, const QString &xHeading) {
    const QAbstractItemModel *model = xView->model();
    if (!model) return true;
    const std::vector<int> columns = shownColumns(xView);
    const int last = lastRowWithData(xView, columns);
    const bool numbers = xView->verticalHeader()->isVisible();
    const int numberWidth = numbers ? std::max(24, xView->verticalHeader()->width()) : 0;
    int width = numberWidth;
    for (int c : columns)
        width += xView->columnWidth(c);
    if (width <= 0) return true;

    QPainter &p = xSheets.painter();
    const QSizeF sheet = xSheets.size();
    // At its natural size where it fits the sheet's width, narrower where not.
    const double scale = std::min(naturalScale(p, xView), sheet.width() / width);
    const double sheetHeight = sheet.height() / scale;
    const int rowHeight = std::max(xView->verticalHeader()->defaultSectionSize(),
                                   QFontInfo(xView->font()).pixelSize() + 4);
    const int titleHeight = std::max(rowHeight, xView->horizontalHeader()->height());

    const auto drawRow = [&](int y, int height, const QString &xNumber,
                             const std::function<QString(int)> &xText,
                             const std::function<Qt::Alignment(int)> &xAlign, bool xTitle) {
        int x = 0;
        p.setPen(QColor(160, 160, 160));
        if (xTitle) p.fillRect(QRect(0, y, width, height), QColor(235, 235, 235));
        p.drawLine(0, y + height, width, y + height);
        p.setPen(Qt::black);
        if (numbers) {
            p.drawText(QRect(0, y, numberWidth - 4, height), Qt::AlignRight | Qt::AlignVCenter,
                       xNumber);
            x = numberWidth;
        }
        for (int c : columns) {
            const int w = xView->columnWidth(c);
            p.setPen(QColor(160, 160, 160));
            p.drawLine(x, y, x, y + height);
            p.setPen(Qt::black);
            const QString text = p.fontMetrics().elidedText(xText(c), Qt::ElideRight, w - 4);
            p.drawText(QRect(x + 2, y, w - 4, height), xAlign(c) | Qt::AlignVCenter, text);
            x += w;
        }
    };

    int row = 0;
    do {
        if (!xSheets.next()) return false;
        p.save();
        p.scale(scale, scale);
        int y = drawHeading(p, xView, xHeading, width);
        p.setFont(pixelFont(xView, true));
        drawRow(
            y, titleHeight, QString(),
            [&](int c) { return model->headerData(c, Qt::Horizontal).toString(); },
            [](int) { return Qt::AlignLeft; }, true);
        y += titleHeight;
        p.setFont(pixelFont(xView));
        for (; row <= last && y + rowHeight <= sheetHeight; ++row, y += rowHeight) {
            drawRow(
                y, rowHeight, model->headerData(row, Qt::Vertical).toString(),
                [&](int c) { return cellText(model->index(row, c)); },
                [&](int c) {
                    const QVariant align = model->index(row, c).data(Qt::TextAlignmentRole);
                    return align.isValid()
                               ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask
                               : Qt::Alignment(Qt::AlignLeft);
                },
                false);
        }
        p.restore();
    } while (row <= last);
    return true;
}

// --- Widgets ----------------------------------------------------------------------------

// The part xSource of xWidget drawn at xAt. Recorded first: a widget that
// renders straight onto a printer does so through a bitmap, and its texts
// would not be texts in the printed file.
void drawWidget(QPainter &xPainter, QWidget *xWidget, const QPoint &xAt, const QRegion &xSource) {
    QPicture picture;
    {
        QPainter recorder(&picture);
        xWidget->render(&recorder, QPoint(), xSource,
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // A picture plays at the resolution of the device it is played on;
    // here it is drawn in the widget's pixels like everything else.
    xPainter.save();
    xPainter.translate(xAt);
    xPainter.scale(double(picture.logicalDpiX()) / xPainter.device()->logicalDpiX(),
                   double(picture.logicalDpiY()) / xPainter.device()->logicalDpiY());
    xPainter.drawPicture(0, 0, picture);
    xPainter.restore();
}

// xWidget drawn whole from the top of new sheets, at its natural size where
// it fits the sheet's width; taller than a sheet, it goes on over the next.
bool printWidget(Sheets &xSheets, QWidget *xWidget, const QString &xHeading) {
    QPainter &p = xSheets.painter();
    const QSizeF sheet = xSheets.size();
    const QSize size = xWidget->size();
    if (size.isEmpty()) return true;
    const double scale = std::min(naturalScale(p, xWidget), sheet.width() / size.width());
    const int sheetHeight = int(sheet.height() / scale);
    int top = 0;
    while (top < size.height()) {
        if (!xSheets.next()) return false;
        p.save();
        p.scale(scale, scale);
        const int heading = top == 0 ? drawHeading(p, xWidget, xHeading, size.width()) : 0;
        const int room = std::max(1, sheetHeight - heading);
        const QRect part(0, top, size.width(), std::min(room, size.height() - top));
        drawWidget(p, xWidget, QPoint(0, heading), QRegion(part));
        p.restore();
        top += part.height();
    }
    return true;
}

// The page as it stands, headed by xTitle, at xZoom percent of the width
// (smaller when its height needs it).
bool printPageAsShown(Sheets &xSheets, QWidget *xPage, const QString &xTitle, int xZoom) {
    if (!xSheets.next()) return false;
    QPainter &p = xSheets.painter();
    const QSizeF sheet = xSheets.size();
    p.save();
    const double headingScale = naturalScale(p, xPage);
    p.scale(headingScale, headingScale);
    const int heading = drawHeading(p, xPage, xTitle, sheet.width() / headingScale);
    p.restore();
    const QSize size = xPage->size();
    if (size.isEmpty()) return true;
    const double room = sheet.height() - heading * headingScale;
    const double scale = std::min(sheet.width() * std::clamp(xZoom, 10, 100) / 100.0 / size.width(),
                                  room / size.height());
    p.save();
    p.translate(0, heading * headingScale);
    p.scale(scale, scale);
    drawWidget(p, xPage, QPoint(), QRegion());
    p.restore();
    return true;
}

} // namespace

namespace PagePrint {

bool print(QPrinter &xPrinter, QWidget *xPage, const QString &xTitle, int xZoom) {
    QPainter painter;
    if (!painter.begin(&xPrinter)) return false;
    Sheets sheets(xPrinter, painter);
    bool ok = printPageAsShown(sheets, xPage, xTitle, xZoom);

    // What the views cut off, in the order the page shows it: top to
    // bottom, left to right.
    struct Part {
        QPoint at;
        QTableView *table = nullptr;
        QWidget *form = nullptr;
    };
    std::vector<Part> parts;
    for (QTableView *view : xPage->findChildren<QTableView *>())
        if (view->isVisibleTo(xPage) && view->model() && !showsWhole(view))
            parts.push_back({view->mapTo(xPage, QPoint()), view, nullptr});
    for (QScrollArea *area : xPage->findChildren<QScrollArea *>()) {
        QWidget *form = area->widget();
        if (!area->isVisibleTo(xPage) || !form) continue;
        const QSize shown = area->viewport()->size();
        if (form->width() > shown.width() || form->height() > shown.height())
            parts.push_back({area->mapTo(xPage, QPoint()), nullptr, form});
    }
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    for (const Part &part : parts) {
        if (!ok) break;
        const QString caption = captionOf(part.table ? static_cast<QWidget *>(part.table) : part.form);
        const QString heading = caption.isEmpty() ? xTitle : xTitle + QLatin1String(" - ") + caption;
        ok = part.table ? printTable(sheets, part.table, heading)
                        : printWidget(sheets, part.form, heading);
    }
    return painter.end() && ok;
}

} // namespace PagePrint
