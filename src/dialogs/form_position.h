// The position a window keeps between runs: "Pos_" + its name =
// "Left,Top,Width,Height" in the program parameters, stored when it closes
// in its normal state.
#pragma once

#include <QString>

class ProgramParameters;
class QWidget;

// False (the window unchanged) when nothing usable is stored.
bool RestoreFormPos(QWidget *xForm, const ProgramParameters &xPar, const QString &xName);
void StoreFormPos(const QWidget *xForm, ProgramParameters &xPar, const QString &xName);
