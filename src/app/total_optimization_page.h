// The page " Gesamt-Optimierung " of the data window: the study's cost
// totals from the header record (investment, cost per piece and per year,
// saving, cost after the measures, quantity and amortisation), the
// value-add split of the whole study in the value-add grid, the work
// elements that have a rationalisation potential, and the study's charts.
// The result page's charts (value-add shares, time types) are drawn here
// too, whenever the header record is shown there.
#pragma once

#include <QHash>
#include <QObject>

class ChartPanel;
class GridView;
class OptimizationPage;
class QLineEdit;
class QSplitter;
class QVBoxLayout;
class QWidget;
class TZemkvidF;

class TotalOptimizationPage : public QObject {
    Q_OBJECT
public:
    // Builds the page; connectPage() joins it to the study once the window
    // stands.
    TotalOptimizationPage(TZemkvidF &xWindow, OptimizationPage &xElementPage);
    void connectPage();

    QWidget *page() const { return m_page; }

    // The study charts of both pages from the header record.
    void showStudyCharts();

private:
    void build();
    void buildResultCharts();
    void opened();
    void closed();

    TZemkvidF &m_w;
    OptimizationPage &m_element;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_aaSlot = nullptr;
    QSplitter *m_split = nullptr;
    bool m_sized = false;
    QHash<QString, QLineEdit *> m_totals;
    QList<ChartPanel *> m_charts;
    bool m_filtered = false;
};
