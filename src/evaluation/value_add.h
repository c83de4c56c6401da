// The value-add analysis without widgets: the value-add categories and their
// colours, the value-add grid StringGridWS (a share per category for the
// element shown, its minutes and the split AS_WS the shares give), the
// button "Berechnen" of the page " Optimierung " (investment of the
// element's measures, costs, split), the colour table of the settings and
// the data of the eight value-add and cost charts. Colours are kept as
// r + 256 g + 65536 b (ExcelFarbe); the windows turn them into QColors.
#pragma once

#include "common/string_grid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DefinitionStore;
class Installation;
class ProgramParameters;
class StudySession;

// --- Categories and colours --------------------------------------------------

// Lines of a code, a blank and a description. The category of a code is the
// first line that begins with the code and a blank; its position is the
// category index.
class ValueAddCategories {
public:
    ValueAddCategories() = default;
    explicit ValueAddCategories(QStringList xLines) : m_lines(std::move(xLines)) {}

    // The language's file xIniDir + xLanguagePrefix + "H_WS.INI" when it
    // exists, else the section "WS" of the definition file.
    static ValueAddCategories load(const QString &xIniDir, const QString &xLanguagePrefix,
                                   const QStringList &xDefinitionLines);
    // load() for the program's language in installation xInst.
    static ValueAddCategories forLanguage(const Installation &xInst,
                                          const QStringList &xDefinitionLines);

    const QStringList &lines() const { return m_lines; }
    // The category index of a code; -1 when no line is its category.
    int indexOf(const QString &xCode) const;

private:
    QStringList m_lines;
};

// The two colour lists: "FWColor" (a colour index per category) and
// "F1Color" (the palette).
class ValueAddColours {
public:
    ValueAddColours(const QString &xFwColor, const QString &xF1Color);
    explicit ValueAddColours(const ProgramParameters &xPar);

    // Entry j of "F1Color" (0 when the list is shorter).
    int paletteIndex(int xNumber) const;
    // Entry k of "FWColor"; a category the list has no entry for takes the
    // palette entry of its index, so every category has a colour.
    int categoryIndex(int xCategory) const;
    int paletteColour(int xNumber) const;
    int categoryColour(int xCategory) const;

private:
    QList<int> m_fw;
    QList<int> m_f1;
};

// Categories and colours together: what painting a code needs.
struct ValueAddLook {
    ValueAddCategories categories;
    ValueAddColours colours{QString(), QString()};
    // The category colour of a code; -1 for a code that is no category.
    int colourOfCode(const QString &xCode) const;
};

// --- The value-add grid ------------------------------------------------------

// StringGridWS: one row per category (code, share in percent, minutes,
// description) and a last sum row. Only the shares of the category rows are
// edited; everything else is computed.
class ValueAddGrid : public StringGrid {
    Q_OBJECT
public:
    static constexpr int kColCode = 1, kColShare = 2, kColMinutes = 3, kColText = 4;

    explicit ValueAddGrid(QObject *parent = nullptr);

    // Read_WSDef: the title line of table ZEMKZTWS (tab-separated, from
    // column 1 on), a row for every category line with a blank at position
    // 2 or later, then the sum row ("Ʃ" and the sum caption).
    void ReadWSDef(const QString &xTitle, const ValueAddCategories &xCategories);
    // The caption of the sum row ("Summe"), in the program language.
    void setSumCaption(const QString &xCaption);

    int sumRow() const { return gridRowCount() - 1; }
    bool isCategoryRow(int xRow) const { return xRow >= 1 && xRow < sumRow(); }

    // The split of a standard time of xMinutes by the entered shares: the
    // minutes of every category with a share (3 decimals) and the sums; the
    // split text AS_WS (lines "code=minutes" joined by character 6).
    QString splitElement(double xMinutes);
    // Shows a split text: the minutes of every category in it, each one's
    // share of their sum, and the sums. Shares only when the sum is above 0.
    void showSplit(const QString &xSplit);

    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString m_sumCaption = QStringLiteral("Summe");
};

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
