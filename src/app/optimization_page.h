// The page " Optimierung " of the data window: beside the work elements the
// value-add grid of the selected element (a share per category, typed in)
// and its cost figures (hourly rate, quantity per year, investment and
// rationalisation potential typed in; cost per piece and per year, saving
// and amortisation computed), the measures of the element with "Berechnen",
// and the element's charts (value-add shares, cost comparison, investment
// against saving). The logic is ValueAddCommand; this builds the page and
// connects it.
#pragma once

#include "evaluation/value_add.h"

#include <QHash>
#include <QObject>

class ChartPanel;
class GridView;
class QLineEdit;
class QSplitter;
class ValueAddDelegate;
class QVBoxLayout;
class QWidget;
class TZemkvidF;

class OptimizationPage : public QObject {
    Q_OBJECT
public:
    // Builds the page; connectMeasures() joins the measures' grid to the
    // study with the window's other grids, connectPage() the rest once the
    // window stands.
    explicit OptimizationPage(TZemkvidF &xWindow);
    void connectMeasures();
    void connectPage();

    QWidget *page() const { return m_page; }
    GridView *measuresView() const { return m_measures; }

    ValueAddGrid &valueAddGrid();
    const ValueAddLook &look() const { return m_look; }
    // The look read again (categories, "FWColor"), the grid rebuilt.
    void refreshLook();

    // "Berechnen".
    void agbRechAmortClick();
    // Shows element row xRow: its split, its cost figures and its charts.
    void showElement(int xRow);

private:
    void build();
    bool shown() const;
    void opened();
    void costEdited(const QString &xField);
    void paintElementGrid();

    TZemkvidF &m_w;
    ValueAddLook m_look;
    QWidget *m_page = nullptr;
    GridView *m_measures = nullptr;
    GridView *m_view = nullptr;
    QVBoxLayout *m_aaSlot = nullptr;
    QSplitter *m_split = nullptr;
    bool m_sized = false;
    QHash<QString, QLineEdit *> m_costs;
    QList<ChartPanel *> m_charts;
    ValueAddDelegate *m_elementDelegate = nullptr;
    QList<int> m_paintedColumns;
};
