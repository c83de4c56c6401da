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

// The chart of xData (title, series, axis), owned by the caller; its title
// and axis in the language of xTranslator when given (the chart data hold
// the program's German titles).
QChart *makeChart(const ChartData &xData, Translator *xTranslator = nullptr);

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

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString tx(const QString &xText) const;

    UserDialogs &m_dialogs;
    Translator *m_translator = nullptr;
};

// A row of chart panels, one per name, added to xPanels in their order.
QWidget *chartRow(const QStringList &xNames, UserDialogs &xDialogs, QList<ChartPanel *> &xPanels,
                  QWidget *parent);
