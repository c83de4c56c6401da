// What a window keeps between runs in the program parameters: its position
// ("Pos_" + its name = "Left,Top,Width,Height", stored when it closes in its
// normal state) and its fonts.
//
// Left, top, width and height are those of the window's frame, title bar
// and borders of the window manager included, as the suite's programs keep
// them: a window restored from them covers the same place on the screen as
// when it was closed, whatever the window manager draws around it.
#pragma once

#include <QFont>
#include <QMargins>
#include <QRect>
#include <QString>

class ProgramParameters;
class QWidget;

// False (the window unchanged) when nothing usable is stored.
bool RestoreFormPos(QWidget *xForm, const ProgramParameters &xPar, const QString &xName);
void StoreFormPos(const QWidget *xForm, ProgramParameters &xPar, const QString &xName);

// The frame stored under "Pos_" + xName; empty when none is stored or its
// width or height is not above 0. A frame that lies off every screen is
// brought back into the available area of the screen nearest to it.
QRect StoredFrame(const ProgramParameters &xPar, const QString &xName);
// Whether a window with that frame can be seen and taken hold of: enough of
// its top (the title bar) lies in the available area of some screen.
bool IsOnSomeScreen(const QRect &xFrame);
// xFrame moved (and, where it is larger, shrunk) into xAvail.
QRect FitFrameInto(QRect xFrame, const QRect &xAvail);
// What the window manager draws around xWindow (title bar and borders) as
// far as it is known; nothing before the window is framed.
QMargins FrameMargins(const QWidget *xWindow);
// Puts xWindow so that its frame covers xFrame: at once with the frame
// known so far, and again when the window manager has framed the window
// (which it does only after the window is shown).
void PlaceFrame(QWidget *xWindow, const QRect &xFrame);

// A font stored as text in the parameters, applied over xDefault (what the
// text leaves out stays as in xDefault).
QFont FontOfText(const QString &xText, QFont xDefault);
