// The page "Simulation - Zeit/SVZ-Analyse" of the data window: the button
// "Simulation" lays the work elements out as simulated cycles in the cycle
// grid (with the page's number of cycles and time degree), the study
// simulates whenever its work elements are loaded, and a double click on
// the SVZ code grid takes the code over into the work elements.
// The logic is in src/evaluation; this only connects it to the widgets the
// data window built, found by their objectNames.
#pragma once

#include "evaluation/svz_entry.h"

#include <QObject>
#include <memory>

class TZemkvidF;

class SimulationPage : public QObject {
    Q_OBJECT
public:
    explicit SimulationPage(TZemkvidF &xWindow);
    ~SimulationPage() override;

    // "Simulation": the cycle grid shown and rebuilt; the number of rows.
    int bnSimulationClick();
    // The code of the code grid's row xRow into the work elements (a double
    // click on the row); the element's row, 0 when nothing was taken.
    int codeDoubleClicked(int xRow);

private:
    TZemkvidF &m_w;
    std::unique_ptr<SvzEntry> m_entry;
};
