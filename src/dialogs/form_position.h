// What a window keeps between runs in the program parameters: its position
// ("Pos_" + its name = "Left,Top,Width,Height", stored when it closes in its
// normal state) and its fonts.
#pragma once

#include <QFont>
#include <QString>

class ProgramParameters;
class QWidget;

// False (the window unchanged) when nothing usable is stored.
bool RestoreFormPos(QWidget *xForm, const ProgramParameters &xPar, const QString &xName);
void StoreFormPos(const QWidget *xForm, ProgramParameters &xPar, const QString &xName);

// A font stored as text in the parameters, applied over xDefault (what the
// text leaves out stays as in xDefault).
QFont FontOfText(const QString &xText, QFont xDefault);
