// Where the video window and the data window stand on a first start: side
// by side inside the available area of the screen (below panels, beside
// docks), each with its frame (title bar and borders of the window manager)
// inside it, the video at the left. Later starts restore where the user left
// them (form_position.h).
#pragma once

#include <QRect>
#include <QSize>

class ProgramParameters;
class QString;
class QWidget;

namespace WindowPlacement {

// The frames of both windows in xAvail: the video window about two fifths
// wide and as tall as a 16:9 picture with its controls needs, the data
// window in the rest of the width and the whole height. xMainMin and
// xDataMin are the smallest frames the windows can take; the data window
// keeps its smallest width where the screen has it.
void defaultFrames(const QRect &xAvail, QSize xMainMin, QSize xDataMin, QRect *xMain, QRect *xData);

// The available area of the screen xWindow is on (of the primary screen
// before it is on one).
QRect availableArea(const QWidget *xWindow);

// The smallest frame of xWindow: its smallest size with the title bar and
// borders, or with xGuess added (the width and height a frame usually adds)
// where the window manager has not framed the window yet.
QSize minimumFrame(const QWidget *xWindow, const QSize &xGuess);

// What a window manager adds around a window, until it has framed one:
// borders and a title bar of the usual desktops.
inline constexpr QSize kFrameGuess(10, 40);

// The video window xMain (stored as xName) where the user left it; on a
// first start at the left of the screen, before the data window's smallest
// width is known (placeOnFirstStart places it again).
void restoreMain(QWidget *xMain, const ProgramParameters &xPar, const QString &xName);

// The data window xData (stored as xDataName) beside the video window xMain
// (stored as xMainName) on a first start: both side by side when neither
// has a stored place, the data window alone inside the screen when the
// video window has one. A data window with a stored place stays there.
void placeOnFirstStart(QWidget *xMain, const QString &xMainName, QWidget *xData,
                       const QString &xDataName, const ProgramParameters &xPar);

} // namespace WindowPlacement
