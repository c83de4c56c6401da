// The page "Simulation - Zeit/SVZ-Analyse" of the data window; see
// simulation_page.h.
#include "app/simulation_page.h"

#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/page_widgets.h"
#include "common/installation.h"
#include "study/data_module.h"
#include "study/disturbances.h"
#include "study/simulation.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

using namespace PageWidgets;

SimulationPage::SimulationPage(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    build();
}

SimulationPage::~SimulationPage() = default;

// newPage gives the page with a grid layout. Row 0 holds the analysis choice, the table and the
// numbers in column 0, and the buttons in column 1.
void SimulationPage::build() {
    StudySession &s = m_w.session();
    QGridLayout *grid = nullptr;
    QWidget *page = newPage(&m_w, "tsSimulation", grid);
    m_page = page;
    // The kind of analysis and the numbers stand beside the buttons, or
    // above them where the window is too narrow for one row.
    auto *choices = new QWidget(page);
    auto *layout = new QHBoxLayout(choices);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(radioPair(m_rbZA, QStringLiteral("rbZA"), QStringLiteral("Zeit-Analyse"),
                                m_rbSVZ, QStringLiteral("rbSVZ"), QStringLiteral("SVZ-Analyse"),
                                page));
    // Time analysis stays checked until showStudyValues sets the study's own kind.
    m_rbZA->setChecked(true);
    // clicked, unlike toggled, is not sent by setChecked, so showStudyValues setting the buttons
    // never switches the analysis.
    connect(m_rbZA, &QRadioButton::clicked, this, [this] { rbZAClick(false); });
    connect(m_rbSVZ, &QRadioButton::clicked, this, [this] { rbZAClick(true); });

    m_cbTABELLE = new QComboBox(page);
    m_cbTABELLE->setObjectName(QStringLiteral("cbTABELLE"));
    // Only the text before the first comma of each simulation line is shown. The item's index is
    // what cbTABELLEChange passes to the session.
    for (const QString &line : s.simulationLines())
        m_cbTABELLE->addItem(line.section(u',', 0, 0));
    m_cbTABELLE->setToolTip(QStringLiteral("Tabelle der Ablaufabschnitte"));
    connect(m_cbTABELLE, &QComboBox::currentIndexChanged, this, &SimulationPage::cbTABELLEChange);
    layout->addWidget(m_cbTABELLE);

    auto *numbers = new QWidget(page);
    auto *nl = new QFormLayout(numbers);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setVerticalSpacing(2);
    // The degree is kept between 60 and 200 % and the cycles between 1 and 100. showStudyValues
    // clamps the study's values to the same ranges.
    m_rgZG = spin(numbers, QStringLiteral("rgZG"), 60, 200, QStringLiteral(" %"),
                  QStringLiteral("Zeitgrad in %"));
    m_rgZY = spin(numbers, QStringLiteral("rgZY"), 1, 100, QString(),
                  QStringLiteral("Anzahl Zyklen erzeugen"));
    nl->addRow(QStringLiteral("Zeitgrad"), m_rgZG);
    nl->addRow(QStringLiteral("Zyklen"), m_rgZY);
    layout->addWidget(numbers);
    connect(m_rgZG, &QSpinBox::valueChanged, this, &SimulationPage::rgZGChange);
    connect(m_rgZY, &QSpinBox::valueChanged, this, &SimulationPage::rgZYChange);

    m_agbST6 = button(page, QStringLiteral("agbST6"), QString(), QStringLiteral("Zeitgrad"));
    // "Detail-Analyse" is the card desk's (which enables it).
    m_simulation = button(page, QStringLiteral("agbSimulation"), QStringLiteral("Simulation"),
                          QStringLiteral("Zyklen aus den Ablaufabschnitten"));
    // The button stays disabled until connectPage has created the SVZ entry and connected the
    // click.
    m_simulation->setEnabled(false);
    m_detail = button(page, QStringLiteral("agbSVZI"), QStringLiteral("Detail-Analyse"));
    m_detail->setEnabled(false);
    const QList<QPushButton *> starts = m_w.makeStartButtons(QStringLiteral("2"), page);
    m_seMW1 = spin(page, QStringLiteral("seMW1"), 10, 90, QStringLiteral(" %"),
                   QStringLiteral("Messwerthöhe in %"));
    // Only the first three of the start buttons are placed in the row.
    QWidget *buttons = hBox(page, {m_agbST6, m_simulation, m_detail, starts.at(0), starts.at(1),
                                   starts.at(2), m_seMW1});
    grid->addWidget(choices, 0, 0, Qt::AlignLeft);
    grid->addWidget(buttons, 0, 1);
    wrapWhenNarrow(page, choices, buttons);
    connect(m_agbST6, &QPushButton::clicked, this, [this] {
        m_w.editStudy(QStringLiteral("Startposition"), [this] { m_w.btStartClick(m_agbST6); });
    });
}

// The SVZ entry is built here from the session and the window's time-type pointers. A double click
// on the code grid counts as handled only when a code was entered, that is when the returned row
// is above 0.
void SimulationPage::connectPage() {
    StudySession &s = m_w.session();
    m_entry = std::make_unique<SvzEntry>(s, m_w.timeTypePointers());
    m_simulation->setEnabled(true);
    connect(m_simulation, &QPushButton::clicked, this, [this] { bnSimulationClick(); });
    if (GridView *codes = m_w.viewOf(s.StringGridSVZ))
        codes->doubleClickHandler = [this](int xRow, int) { return codeDoubleClicked(xRow) > 0; };
}

void SimulationPage::showStudyValues(bool xWithAnalysis, bool xWithCaption) {
    StudySession &s = m_w.session();
    // The earlier applying state is restored rather than cleared, so a caller that is already
    // applying is still applying after this returns.
    const bool was = m_w.applying();
    m_w.setApplying(true);
    if (xWithAnalysis) {
        const bool svz = s.analysis() == StudySession::Analysis::SV;
        m_rbZA->setChecked(!svz);
        m_rbSVZ->setChecked(svz);
    }
    // Setting the spin boxes while applying makes the change handlers return before they edit the
    // study. The degree handler still rewrites the caption whenever the value actually changes.
    m_rgZG->setValue(std::clamp(s.simulationRating(), 60, 200));
    m_rgZY->setValue(std::clamp(s.simulationCycles(), 1, 100));
    if (xWithCaption)
        m_agbST6->setText(m_w.msg("PGMV09") + u'\n' + QString::number(m_rgZG->value()));
    m_w.setApplying(was);
}

// The caption is set after the applying state is restored, so it replaces the caption the degree
// handler writes when the value changes. The degree is clamped to the disturbances' limits.
void SimulationPage::showDegree(int xDegree, const QString &xCaption) {
    const bool was = m_w.applying();
    m_w.setApplying(true);
    m_rgZG->setValue(std::clamp(xDegree, Disturbances::kMinDegree, Disturbances::kMaxDegree));
    m_w.setApplying(was);
    m_agbST6->setText(xCaption);
}

void SimulationPage::rbZAClick(bool xSvz) {
    // A click while values are being applied is not a user switch, so no edit is made and no
    // signal is sent.
    if (m_w.applying()) return;
    m_w.editStudy(QStringLiteral("Analyseart wechseln"),
                  [&] { m_w.workElements().rbZAClick(xSvz); });
    emit analysisSwitched();
}

void SimulationPage::cbTABELLEChange(int xIndex) {
    // An index of -1, from an empty or cleared box, is ignored.
    if (m_w.applying() || xIndex < 0) return;
    // Another table of work elements shown in the grid: undoable like any edit.
    m_w.editStudy(QStringLiteral("Tabelle wählen"), [&] {
        m_w.session().setTableChooser(xIndex);
        m_w.session().SetAA(0);
    });
}

// The rating and the cycles are header values of the study: a change is an
// edit (undoable, and the study is modified).
void SimulationPage::rgZGChange(int xValue) {
    // The caption follows the value before the applying check, so it also changes while values are
    // being applied.
    m_agbST6->setText(m_w.msg("PGMV09") + u'\n' + QString::number(xValue));
    if (m_w.applying()) return;
    m_w.editStudy(QStringLiteral("Kopfsatz ändern"), [&] {
        // When disturbances exist, the degree goes to them, and the simulation rating and the
        // DOD_LG header value stay unchanged.
        if (Disturbances *dist = m_w.disturbances()) {
            dist->setTimeDegree(xValue);
            return;
        }
        StudySession &s = m_w.session();
        s.setSimulationRating(xValue);
        s.setHeaderValue(QStringLiteral("DOD_LG"), QString::number(xValue));
    });
}

void SimulationPage::rgZYChange(int xValue) {
    if (m_w.applying()) return;
    m_w.editStudy(QStringLiteral("Kopfsatz ändern"), [&] {
        StudySession &s = m_w.session();
        s.setSimulationCycles(xValue);
        // DOD_ZYK holds the cycles in the header, just as DOD_LG holds the degree.
        s.setHeaderValue(QStringLiteral("DOD_ZYK"), QString::number(xValue));
    });
}

int SimulationPage::bnSimulationClick() {
    StudySession &s = m_w.session();
    // SanduhrAn and SanduhrAus bracket the whole run. Grid2 is set before the edit, and the row
    // count comes from Simulations_Dat with the page's current cycles and degree.
    s.SanduhrAn();
    s.SeTAdvStringGrid(StudySession::Grid2);
    int rows = 0;
    m_w.editStudy(QStringLiteral("Simulation"),
                  [&] { rows = Simulations_Dat(s, m_rgZY->value(), m_rgZG->value()); });
    s.SanduhrAus();
    return rows;
}

int SimulationPage::codeDoubleClicked(int xRow) {
    StudySession &s = m_w.session();
    // Row 0 holds no code, so it gives 0 without touching the grid.
    if (xRow < 1) return 0;
    // The clicked row is made current before AWGrid runs on the grid with 1. Its returned row is
    // the result, and 0 means nothing was taken.
    s.StringGridSVZ.setCurrentRow(xRow);
    int entered = 0;
    m_w.editStudy(QStringLiteral("Code eintragen"),
                  [&] { entered = m_entry->AWGrid(s.StringGridSVZ, 1); });
    return entered;
}
