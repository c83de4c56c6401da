// A page of a window printed whole: first the page as it stands on the
// screen (drawn, not photographed, so that its texts stay texts), then
// everything its views cut off: each table whose rows or columns do not all
// show, with all its rows that hold data (titles on every sheet, scaled to
// the sheet's width), and each form of a scroll area that is larger than
// its view.
#pragma once

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace PagePrint {

// Prints xPage on xPrinter, headed by xTitle, the page as it stands at
// xZoom percent of the sheet's width; false when the printer could not be
// started or finished.
bool print(QPrinter &xPrinter, QWidget *xPage, const QString &xTitle, int xZoom);

} // namespace PagePrint
