// The page "Simulation - Zeit/SVZ-Analyse" of the data window: the kind of
// analysis (time or SVZ), the table of the work elements, the time degree
// ("Zeitgrad") and the number of cycles ("Zyklen") — both header values of
// the study, changed as undoable edits — "Simulation", "Detail-Analyse"
// (the card desk's), "Start", "Startpos", "Speichern" and the height of the
// measured-value panel.
// "Simulation" lays the work elements out as simulated cycles in the cycle
// grid (with the page's number of cycles and time degree), the study
// simulates whenever its work elements are loaded, and a double click on
// the SVZ code grid takes the code over into the work elements.
// The logic is in src/evaluation; this builds the page and connects it.
#pragma once

#include "evaluation/svz_entry.h"

#include <QObject>
#include <memory>

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class TZemkvidF;

class SimulationPage : public QObject {
    Q_OBJECT
public:
    // Builds the page; connect() joins it to the study once the window
    // stands.
    explicit SimulationPage(TZemkvidF &xWindow);
    ~SimulationPage() override;
    void connectPage();

    QWidget *page() const { return m_page; }
    QPushButton *detailButton() const { return m_detail; }
    QSpinBox *measuredHeight() const { return m_seMW1; }

    // The study's time degree and cycles in the spin boxes (after loading,
    // an undo or a redo); xWithAnalysis: the kind of analysis too;
    // xWithCaption: the degree button names the degree.
    void showStudyValues(bool xWithAnalysis, bool xWithCaption);
    // The time degree of the disturbances and the degree button's caption.
    void showDegree(int xDegree, const QString &xCaption);

    // "Simulation": the cycle grid shown and rebuilt; the number of rows.
    int bnSimulationClick();
    // The code of the code grid's row xRow into the work elements (a double
    // click on the row); the element's row, 0 when nothing was taken.
    int codeDoubleClicked(int xRow);

signals:
    // The kind of analysis was switched by the user.
    void analysisSwitched();

private:
    void build();
    void rbZAClick(bool xSvz);
    void cbTABELLEChange(int xIndex);
    void rgZGChange(int xValue);
    void rgZYChange(int xValue);

    TZemkvidF &m_w;
    std::unique_ptr<SvzEntry> m_entry;
    QWidget *m_page = nullptr;
    QRadioButton *m_rbZA = nullptr, *m_rbSVZ = nullptr;
    QComboBox *m_cbTABELLE = nullptr;
    QSpinBox *m_rgZG = nullptr, *m_rgZY = nullptr, *m_seMW1 = nullptr;
    QPushButton *m_agbST6 = nullptr, *m_simulation = nullptr, *m_detail = nullptr;
};
