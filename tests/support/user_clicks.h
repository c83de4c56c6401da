// What a user does in a window, as the window tests do it: a click on a
// page's tab, on a button, on the first shown cell of a grid row. Header
// only: only tests that link the widgets include it.
#pragma once

#include "widgets/grid_view.h"
#include "common/string_grid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// A click on tab xPage; true when the page is the current one then.
inline bool clickTab(QTabWidget *xPages, int xPage) {
    QTabBar *tabs = xPages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(xPage).center());
    // The page's widgets take their places.
    QCoreApplication::processEvents();
    return xPages->currentIndex() == xPage;
}

// A click on the button named xName below xWindow; false when it cannot be
// clicked (missing, hidden or disabled).
inline bool clickButton(QObject *xWindow, const char *xName) {
    auto *b = xWindow->findChild<QAbstractButton *>(QLatin1String(xName));
    if (!b || !b->isVisible() || !b->isEnabled()) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// A click on the cell (xRow, xCol) of a view; true when its row is current.
inline bool clickCell(GridView *xView, int xRow, int xCol) {
    if (!xView || !xView->isVisible()) return false;
    const QModelIndex at = xView->indexOf(xRow, xCol);
    xView->scrollTo(at);
    QTest::mouseClick(xView->viewport(), Qt::LeftButton, {}, xView->visualRect(at).center());
    return xView->grid()->currentRow() == xRow;
}

// A click on the first shown cell of row xRow.
inline bool clickRow(GridView *xView, int xRow) {
    if (!xView) return false;
    int col = 1;
    while (col < xView->grid()->gridColumnCount() && xView->isColumnHidden(col))
        ++col;
    return clickCell(xView, xRow, col);
}
