#include "app/window_placement.h"

#include "dialogs/form_position.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

// The menu bar of the video window shown whole ("Datei" to "Hilfe").
constexpr int kMainUsableWidth = 340;

} // namespace

void defaultFrames(const QRect &xAvail, QSize xMainMin, QSize xDataMin, QRect *xMain,
                   QRect *xData) {
    const int room = xAvail.width();
    // Two fifths for the video where the data window keeps its smallest
    // width beside it; the video window never below its own smallest.
    const int wanted = std::max(room * 2 / 5, 490);
    int width = std::max(xMainMin.width(), std::min(wanted, room - xDataMin.width()));
    // A screen too narrow for both side by side: the video window keeps a
    // width that shows its menus whole, and the data window lies over its
    // right part instead of reaching beyond the screen.
    const int usable = std::min({wanted, room, std::max(xMainMin.width(), kMainUsableWidth)});
    const bool overlap = width < usable;
    if (overlap) width = usable;
    // The video takes the height of the screen: the left part would stay
    // empty below it otherwise, and a picture taller than 16:9 (a phone held
    // upright) shows larger.
    const int height = xAvail.height();
    *xMain = QRect(xAvail.left(), xAvail.top(), std::min(width, room), height);
    if (overlap) {
        const int dataWidth = std::min(room, xDataMin.width());
        *xData = QRect(xAvail.right() + 1 - dataWidth, xAvail.top(), dataWidth, xAvail.height());
        return;
    }
    *xData = QRect(xMain->right() + 1, xAvail.top(), std::max(0, xAvail.right() - xMain->right()),
                   xAvail.height());
}

QRect availableArea(const QWidget *xWindow) {
    const QScreen *s =
        xWindow && xWindow->screen() ? xWindow->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1366, 768);
}

QSize minimumFrame(const QWidget *xWindow, const QSize &xGuess) {
    const QMargins m = FrameMargins(xWindow);
    const QSize client = xWindow->minimumSizeHint().expandedTo(xWindow->minimumSize());
    if (m.isNull()) return client + xGuess;
    return client.grownBy(m);
}

void restoreMain(QWidget *xMain, const ProgramParameters &xPar, const QString &xName) {
    if (RestoreFormPos(xMain, xPar, xName)) return;
    QRect main, data;
    defaultFrames(availableArea(xMain), minimumFrame(xMain, kFrameGuess), QSize(), &main, &data);
    PlaceFrame(xMain, main);
}

void placeOnFirstStart(QWidget *xMain, const QString &xMainName, QWidget *xData,
                       const QString &xDataName, const ProgramParameters &xPar) {
    const bool mainStored = !StoredFrame(xPar, xMainName).isEmpty();
    if (!StoredFrame(xPar, xDataName).isEmpty()) return;
    QRect main, data;
    defaultFrames(availableArea(xMain), minimumFrame(xMain, kFrameGuess),
                  minimumFrame(xData, kFrameGuess), &main, &data);
    if (!mainStored)
        PlaceFrame(xMain, main);
    else
        data = FitFrameInto(data, availableArea(xMain));
    PlaceFrame(xData, data);
}

} // namespace WindowPlacement
