#include "app/simulation_page.h"

#include "app/data_window.h"
#include "app/grid_view.h"
#include "common/installation.h"
#include "study/data_module.h"
#include "study/simulation.h"
#include "study/study_session.h"

#include <QPushButton>
#include <QSpinBox>

SimulationPage::SimulationPage(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    StudySession &s = m_w.session();
    m_entry = std::make_unique<SvzEntry>(s, m_w.timeTypePointers());

    if (auto *button = m_w.findChild<QPushButton *>(QStringLiteral("agbSimulation"))) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, [this] { bnSimulationClick(); });
    }
    if (GridView *codes = m_w.viewOf(s.StringGridSVZ))
        codes->doubleClickHandler = [this](int xRow, int) { return codeDoubleClicked(xRow) > 0; };
}

SimulationPage::~SimulationPage() = default;

int SimulationPage::bnSimulationClick() {
    StudySession &s = m_w.session();
    const auto *cycles = m_w.findChild<QSpinBox *>(QStringLiteral("rgZY"));
    const auto *degree = m_w.findChild<QSpinBox *>(QStringLiteral("rgZG"));
    s.SanduhrAn();
    s.SeTAdvStringGrid(StudySession::Grid2);
    const int rows = Simulations_Dat(s, cycles ? cycles->value() : s.simulationCycles(),
                                     degree ? degree->value() : s.simulationRating());
    s.SanduhrAus();
    return rows;
}

int SimulationPage::codeDoubleClicked(int xRow) {
    StudySession &s = m_w.session();
    if (xRow < 1) return 0;
    s.StringGridSVZ.setCurrentRow(xRow);
    return m_entry->AWGrid(s.StringGridSVZ, 1);
}
