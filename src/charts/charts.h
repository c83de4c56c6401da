// The value-add and cost charts drawn with Qt Charts from the chart data of
// the core (evaluation/value_add.h): pies for the shares, bars with their
// values for the time types and the cost comparisons. A chart without a
// point is hidden. Each chart saves itself as a picture (PNG, SVG or PDF,
// by the file's extension) from its context menu "Bild speichern"; the
// command-line program renders the same charts without a window.
#pragma once

#include "evaluation/value_add.h"

#include <QChartView>
#include <QString>

class Translator;
class UserDialogs;

// A chart draws at most this many slices or bars: the smallest beyond the
// largest are drawn as one, "Sonstige" (a slice of a few pixels tells
// nothing, and the chart library's cost grows fast with their number).
constexpr int kChartMaxPoints = 12;
// Labels and value texts longer than this are cut with "…" before drawing;
// the legend's tooltip shows what is left of them.
constexpr int kChartLabelChars = 48;
constexpr int kChartValueChars = 24;

// xData as it is drawn: at most kChartMaxPoints points, the smallest grouped
// as one point labelled xOthers; labels and value texts bounded. Linear in
// the size of xData.
ChartData drawableChart(const ChartData &xData, const QString &xOthers);

// The chart of xData (title, series, axis), owned by the caller; its title
// and axis in the language of xTranslator when given (the chart data hold
// the program's German titles). Every label stands whole in the legend
// beside the plot, given chartMinimumSize.
QChart *makeChart(const ChartData &xData, Translator *xTranslator = nullptr);
// The smallest size at which xChart shows its title and legend whole.
QSize chartMinimumSize(const QChart &xChart);

// Writes what xView shows into xFile: PNG, SVG (texts as text) or PDF by the
// extension. False, with the reason in *xError (in the language of
// xTranslator when given), for another extension or a file that cannot be
// written.
bool saveChartPicture(QChartView &xView, const QString &xFile, QString *xError,
                      Translator *xTranslator = nullptr);
// The picture extensions the charts are saved in.
bool isChartPictureFile(const QString &xFile);

class ChartPanel : public QChartView {
    Q_OBJECT
public:
    // xName is the chart's name (ChartWS, ChartZart ...), also its objectName.
    explicit ChartPanel(const QString &xName, UserDialogs &xDialogs, QWidget *parent = nullptr);

    // Titles, the menu, the save dialog and its messages in the program
    // language (the chart data's titles are the program's German ones).
    void setTranslator(Translator *xTranslator) { m_translator = xTranslator; }

    // Draws the data; hidden without a point.
    void showData(const ChartData &xData);

    // Asks for a file and saves the chart ("Bild speichern").
    void saveAs();

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tx(const QString &xText) const;

    UserDialogs &m_dialogs;
    Translator *m_translator = nullptr;
    QSize m_minimum{240, 180};
};

// A row of chart panels, one per name, added to xPanels in their order. Where
// the row is too narrow for all of them at their smallest size, the panels
// wrap onto further lines and the row scrolls.
QWidget *chartRow(const QStringList &xNames, UserDialogs &xDialogs, QList<ChartPanel *> &xPanels,
                  QWidget *parent);
