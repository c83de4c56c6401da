// The value-add analysis without widgets: the button "Berechnen" of the
// page " Optimierung " (investment of the element's measures, costs, split),
// the colour table of the settings and the data of the eight value-add and
// cost charts. The categories, their colours and the value-add grid the
// study holds are in study/value_add_grid.h.
#pragma once

#include "study/value_add_grid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class StudySession;

// --- Berechnen -----------------------------------------------------------------

// The costs of the current element record (FK_ST, FK, RP, FK_O, AMORT) and,
// with the value-add grid, its split. For a time analysis's element table.
class ValueAddCommand {
public:
    // On the session's value-add grid StringGridWS.
    explicit ValueAddCommand(StudySession &xSession);

    // The element split of element row xRow: costs, split into AS_WS, the
    // record stored into the grid (the study is marked changed).
    void splitElement(int xRow);
    // "Berechnen": the investments OIK of the measures shown (those of the
    // selected element) summed into the element's IK when positive, then
    // the element split of the current element row. False, with a message
    // and nothing changed, while the element has no standard time yet.
    bool agbRechAmortClick();
    // Shows the split of element row xRow in the value-add grid.
    void showElement(int xRow);

private:
    StudySession &m_session;
    ValueAddGrid &m_grid;
};

// --- Colour table of the settings ----------------------------------------------

// xls_Farben: "Nr.", "Farbe", "Index", "Sort", one row per "F1Color" entry,
// "Farbe" the colour's name from section "FARBEN.INI" (key = the index).
void xls_Farben(StringGrid &gGrid, const QString &xF1Color, const QStringList &xColourNames);
// The colour names as one text: the lines joined by ";", "=" made a blank.
QString colourNamesText(const QStringList &xColourNames);

// --- Charts --------------------------------------------------------------------

struct ChartPoint {
    QString label;
    double value = 0;
    QString valueText; // the value as the data gives it
    int colour = -1;   // -1: the chart's own colour
};

struct ChartData {
    QString name;
    QString title;
    QString axisTitle; // bars only
    bool pie = false;
    QList<ChartPoint> points;
    // A chart without a point (nothing positive) is hidden.
    bool visible() const { return !points.isEmpty(); }
};

// The eight charts by name, in the order of the pages.
const QStringList &chartNames();
bool isStudyChart(const QString &xName); // drawn from the header record

// A chart section of the definition file applied to a record: for every line
// "FIELD;label[;colour]" whose field is not empty, "label=value[;colour]".
QStringList chartSectionData(const QStringList &xDefinitionLines, const QString &xSection,
                             const std::function<QString(const QString &)> &xField);

// Filling a chart: labels and values of the data lines ("label=value" with
// "=" at position 2 or later), colours by mode: 0 the palette by the line's
// position, 1 the category colour of the label, 2 the colour index after
// the value's first ";". Only values above 0 become points.
ChartData fillChart(const QString &xName, const QStringList &xData, int xMode,
                    const ValueAddLook &xLook);

// The data of chart xName for a record source: the header charts read the
// header record, the element charts the element record.
ChartData chartOfRecord(const QString &xName, const std::function<QString(const QString &)> &xField,
                        const QStringList &xDefinitionLines, const ValueAddLook &xLook);
