// The share of every work element in the study time (PWS, whole percent),
// for a time analysis and an SVZ analysis alike: the element's standard time
// against the study's total from the header record. Runs at the end of every
// evaluation; the window paints the shares and value-add codes afterwards.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DefinitionStore;
class ProgramParameters;
class StringGrid;

// What the window needs to paint one element row: its share and its
// value-add code (trimmed, "w" when empty).
struct ValueAddShare {
    int row = 0;
    int percent = 0;
    QString code;
};

// The header table whose totals the shares of an element table are taken
// against: "ZEMKSV02" for an SVZ element table (one with a field TEG),
// "ZEMKZT00" for every other.
QString valueAddHeaderTable(const DefinitionStore &xStore, const QString &xElementTable);

// Writes PWS into every element row of xElements (the grid must be
// registered in the store's grid-to-table map). xHeader holds the values of
// valueAddHeaderTable() in field order. The total is GTG + GTRG (time
// analysis, element value A_TG) or GTE + GTR (SVZ analysis, element value
// TEG). Nothing is written, and nothing returned, when the element table
// lacks WS or PWS or when the total is 0.
std::vector<ValueAddShare> AA_WS_Proz(StringGrid &xElements, const DefinitionStore &xStore,
                                      const ProgramParameters &xPar, const QStringList &xHeader);
