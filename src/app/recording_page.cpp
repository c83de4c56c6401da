// The page "Zeit-Analyse" of the data window; see recording_page.h.
#include "app/recording_page.h"

#include "app/data_window.h"
#include "app/page_widgets.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "study/recording_engine.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "workbench/workbench.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace PageWidgets;

// The window is the QObject parent, so the page object is deleted with it; the controls are built
// at once.
RecordingPage::RecordingPage(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    build();
}

QCheckBox *RecordingPage::checkBox(const QString &xName, const QString &xCaption,
                                   const QString &xHint) {
    QCheckBox *c = PageWidgets::checkBox(m_page, xName, xCaption, xHint);
    // Every box made through this helper routes its clicks into checkBoxClicked together with the
    // box itself.
    connect(c, &QCheckBox::clicked, this, [this, c](bool on) { checkBoxClicked(c, on); });
    return c;
}

void RecordingPage::build() {
    QGridLayout *grid = nullptr;
    // newPage returns the page and gives back its grid layout through grid; addRow needs that grid
    // later.
    QWidget *page = newPage(&m_w, "tsZeitAnalyse", grid);
    m_page = page;
    m_grid = grid;
    // The kind of study and the options stand beside the buttons, or below
    // them where the window is too narrow for one row.
    auto *rest = new QWidget(page);
    auto *layout = new QHBoxLayout(rest);
    layout->setContentsMargins(0, 0, 0, 0);

    // The code takes items 0, 1 and 2 of this list, so it must hold at least three buttons: the
    // first two go before the recording buttons and the third after them.
    const QList<QPushButton *> starts = m_w.makeStartButtons(QString(), page);
    // The recording buttons act through the recording engine; they are
    // enabled when the window records.
    m_agbStopp = button(page, QStringLiteral("agbStopp"), QStringLiteral("Messung"),
                        QStringLiteral("Messpunkt aufnehmen (Enter)"));
    m_agbStopp->setMinimumWidth(84);
    m_agbSplitt = button(page, QStringLiteral("agbSplitt"), QStringLiteral("Splitten"));
    // The engine decides whether the button shows pressed (markersChanged).
    m_agbSplitt->setCheckable(true);
    m_agbDel = button(page, QStringLiteral("agbDel"), QStringLiteral("Löschen"),
                      QStringLiteral("Letzten Messpunkt löschen"));
    m_agbPos = button(page, QStringLiteral("agbPos"), m_w.msg("PGMV14"),
                      QStringLiteral("Letzten Messpunkt neu zuordnen"));
    if (m_agbPos->text().isEmpty()) m_agbPos->setText(QStringLiteral("Lösch Pos"));
    // The four recording buttons stay disabled until setWorkbench supplies an engine.
    for (QPushButton *b : {m_agbStopp, m_agbSplitt, m_agbDel, m_agbPos})
        b->setEnabled(false);
    // "Messung" is the point Enter records (a proposal on screen takes its
    // element and cycle there).
    connect(m_agbStopp, &QPushButton::clicked, this, [this] { m_bench->recordPoint({}); });
    connect(m_agbSplitt, &QPushButton::clicked, this, [this] {
        // The split runs as one edit of the study; afterwards the button's pressed state is taken
        // from the engine, overriding the toggle the click itself made.
        m_w.editStudy(QStringLiteral("Splitten"), [this] { m_engine->agbSplittClick(); });
        m_agbSplitt->setChecked(m_engine->splitDown());
    });
    connect(m_agbDel, &QPushButton::clicked, this, [this] {
        // Deleting a point and reassigning one are likewise single edits of the study, each under
        // its own caption.
        m_w.editStudy(QStringLiteral("Messpunkt löschen"), [this] { m_engine->agbDelClick(); });
    });
    connect(m_agbPos, &QPushButton::clicked, this, [this] {
        m_w.editStudy(QStringLiteral("Lösch Pos"), [this] { m_engine->agbPosClick(); });
    });
    QWidget *buttons = hBox(
        page,
        {starts.at(0), starts.at(1), m_agbStopp, m_agbSplitt, m_agbDel, m_agbPos, starts.at(2)},
        false);
    // The buttons sit in grid cell (0,0) and the study options in (0,1); wrapWhenNarrow moves the
    // options under the buttons on a narrow page.
    grid->addWidget(buttons, 0, 0, Qt::AlignLeft);
    grid->addWidget(rest, 0, 1);
    wrapWhenNarrow(page, buttons, rest);

    // Kind of study and options.
    layout->addWidget(radioPair(m_rbZyk, QStringLiteral("rbZyklisch"), QStringLiteral("zyklisch"),
                                m_rbNZyk, QStringLiteral("rbNichtzyklisch"),
                                QStringLiteral("nichtzykl."), page));
    // Both radio buttons report through rbZyklischClick, which ignores a click that does not
    // change the kind of study.
    connect(m_rbZyk, &QRadioButton::clicked, this, [this] { rbZyklischClick(true); });
    connect(m_rbNZyk, &QRadioButton::clicked, this, [this] { rbZyklischClick(false); });

    auto *options = new QWidget(page);
    auto *opt = new QGridLayout(options);
    opt->setContentsMargins(0, 0, 0, 0);
    // A vertical spacing of 0 keeps two rows of boxes as compact as one row of buttons.
    opt->setVerticalSpacing(0);
    m_cbAA = checkBox(QStringLiteral("cbAA"), QStringLiteral("AA-Grenze"),
                      QStringLiteral("Nach dem letzten Ablaufabschnitt wieder beim ersten"));
    m_cbEnterST = checkBox(QStringLiteral("cbEnterST"), QStringLiteral("Enter+Stop"),
                           QStringLiteral("Auswahl eines Abschnitts nimmt einen Messpunkt"));
    // "PLZ-Anz." and "LG auffüllen" are kept only as locals; checkBoxClicked finds them by object
    // name and stores their state.
    QCheckBox *plzAnz = checkBox(QStringLiteral("cbPLZ"), QStringLiteral("PLZ-Anz."),
                                 QStringLiteral("Vorgänge anzeigen"));
    QCheckBox *lgFill = checkBox(QStringLiteral("cbLGFuellen"), QStringLiteral("LG auffüllen"));
    m_cbVideoSt = checkBox(QStringLiteral("cbVideoSt"), QStringLiteral("Videosteuerung"),
                           QStringLiteral("Steuerung des Videoablaufs"));
    m_pnNZ = new QWidget(options);
    m_pnNZ->setObjectName(QStringLiteral("pnNZ"));
    auto *nz = new QVBoxLayout(m_pnNZ);
    nz->setContentsMargins(0, 0, 0, 0);
    nz->setSpacing(0);
    nz->addWidget(checkBox(QStringLiteral("cbPLZST"), QStringLiteral("PLZ+Stop"),
                           QStringLiteral("Vorgang wählen nimmt einen Messpunkt")));
    nz->addWidget(checkBox(QStringLiteral("cbZAST"), QStringLiteral("ZA+Stop"),
                           QStringLiteral("Zeitart wählen nimmt einen Messpunkt")));
    // "AA-Grenze" and "Enter+Stop" belong to a cyclic study, "PLZ+Stop"
    // and "ZA+Stop" to a non-cyclic one: they share a place.
    opt->addWidget(m_cbAA, 0, 0);
    opt->addWidget(m_cbEnterST, 1, 0);
    // The non-cyclic panel spans both rows of column 0, on top of "AA-Grenze" and "Enter+Stop";
    // applyLayout shows the set that fits the study.
    opt->addWidget(m_pnNZ, 0, 0, 2, 1);
    opt->addWidget(plzAnz, 0, 1);
    opt->addWidget(lgFill, 1, 1);
    opt->addWidget(m_cbVideoSt, 0, 2);
    layout->addWidget(options);

    // Direct selection by number and the panel height.
    // The direct dial shows in a cyclic study only; the panel height beside it always.
    auto *numbers = new QWidget(page);
    auto *di = new QFormLayout(numbers);
    di->setContentsMargins(0, 0, 0, 0);
    di->setVerticalSpacing(2);
    m_pnDI = new QWidget(numbers);
    m_pnDI->setObjectName(QStringLiteral("pnDI"));
    // Between 0 and 4 digits for direct selection by number.
    m_seDI = spin(m_pnDI, QStringLiteral("seDI"), 0, 4, QString(),
                  QStringLiteral("Anzahl Stellen Direktanwahl"));
    m_diBuffer = new QLabel(m_pnDI);
    m_diBuffer->setObjectName(QStringLiteral("pnDIAnz"));
    m_diBuffer->setMinimumWidth(40);
    m_diBuffer->setFrameShape(QFrame::StyledPanel);
    auto *diLayout = new QHBoxLayout(m_pnDI);
    diLayout->setContentsMargins(0, 0, 0, 0);
    diLayout->setSpacing(4);
    diLayout->addWidget(new QLabel(QStringLiteral("Direktanwahl"), m_pnDI));
    diLayout->addWidget(m_seDI);
    diLayout->addWidget(m_diBuffer);
    di->addRow(m_pnDI);
    layout->addWidget(numbers);
    // Every change goes to seDIChange, which returns at once while the window applies its state.
    connect(m_seDI, &QSpinBox::valueChanged, this, &RecordingPage::seDIChange);

    m_seMW = spin(page, QStringLiteral("seMW"), 10, 90, QStringLiteral(" %"),
                  QStringLiteral("Messwerthöhe in %"));
    // The measured-value height has its own row in the form, labelled "Messwerte".
    di->addRow(QStringLiteral("Messwerte"), m_seMW);

    // Workers of a non-cyclic study.
    m_pnMA = new QWidget(page);
    m_pnMA->setObjectName(QStringLiteral("pnMA"));
    auto *ma = new QHBoxLayout(m_pnMA);
    ma->setContentsMargins(0, 0, 0, 0);
    ma->setSpacing(1);
    // Ten worker buttons: the button at index i of m_workerButtons stands for worker i+1.
    for (int i = 0; i < 10; ++i) {
        auto *b = new QPushButton(QStringLiteral("MA %1").arg(i + 1), m_pnMA);
        b->setObjectName(QStringLiteral("agbM%1").arg(i + 1));
        b->setMinimumHeight(40);
        b->setMinimumWidth(36);
        // The horizontal size hint is ignored, so the visible buttons share the panel width; the
        // height stays fixed.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { SetMAPos(i + 1); });
        m_workerButtons[size_t(i)] = b;
        ma->addWidget(b);
    }
    // Shown for a non-cyclic study only; hidden from the start so that the
    // window's first size does not make room for it.
    m_pnMA->hide();
    // The stretch factor 1 lets the worker panel take the spare width of the row.
    layout->addWidget(m_pnMA, 1);
    layout->addStretch(0);
}

void RecordingPage::setWorkbench(Workbench *xBench) {
    m_bench = xBench;
    // A null workbench leaves no engine, disables the recording buttons and makes no connections.
    m_engine = m_bench ? &m_bench->recordingEngine() : nullptr;
    for (QPushButton *b : {m_agbStopp, m_agbSplitt, m_agbDel, m_agbPos})
        b->setEnabled(m_engine != nullptr);
    if (!m_engine) return;
    // The markers' title is the engine's cell of StringGrid1 (the view's
    // corner); the split button shows the split marker.
    connect(m_engine, &RecordingEngine::markersChanged, this,
            [this](const QString &, bool xSplitDown) { m_agbSplitt->setChecked(xSplitDown); });
    // An empty caption from the engine falls back to "Lösch Pos".
    connect(m_engine, &RecordingEngine::posCaptionChanged, this, [this](const QString &xCaption) {
        m_agbPos->setText(xCaption.isEmpty() ? QStringLiteral("Lösch Pos") : xCaption);
    });
}

// The kind of study, the direct dial, "Enter+Stop" and the worker panel always follow the layout;
// the other settings change only when the layout concerns the recording page.
void RecordingPage::applyLayout(const Disturbances::Layout &xLayout) {
    m_rbZyk->setChecked(xLayout.cyclic);
    m_rbNZyk->setChecked(!xLayout.cyclic);
    m_pnDI->setVisible(xLayout.directDial);
    m_cbEnterST->setVisible(xLayout.enterStop);
    m_pnMA->setVisible(xLayout.workers);
    if (xLayout.recordingPage) {
        // The title of the cycle or worker column is set with the layout.
        StringGrid &g = m_w.session().StringGrid1;
        // The header cell (0,2) is translated only when the grid has more than two columns.
        if (g.gridColumnCount() > 2) g.setCell(0, 2, m_w.tx(g.cell(0, 2)));
        m_agbSplitt->setText(xLayout.splitCaption.isEmpty() ? QStringLiteral("Splitten")
                                                            : xLayout.splitCaption);
        m_cbAA->setVisible(xLayout.elementLimit);
        m_pnNZ->setVisible(xLayout.nonCyclicOptions);
        // SetMA resizes the worker row and selects worker 1.
        if (xLayout.workers) SetMA();
    }
    // The direct-dial display is refreshed in every case.
    updateDirectDial();
}

void RecordingPage::updateDirectDial() {
    // The label shows the digits typed so far, as the work elements hold them.
    m_diBuffer->setText(m_w.workElements().directDialBuffer());
}

void RecordingPage::setDirectDialDigits(int xDigits) {
    // A change of value emits valueChanged and so reaches seDIChange, which does nothing while the
    // window is applying.
    m_seDI->setValue(xDigits);
}

void RecordingPage::hideVideoControl() {
    m_cbVideoSt->hide();
}

void RecordingPage::clearVideoControl() {
    m_cbVideoSt->setChecked(false);
}

void RecordingPage::checkBoxClicked(QCheckBox *xBox, bool xOn) {
    // While the window applies its state, a click is ignored.
    if (m_w.applying()) return;
    StudySession &s = m_w.session();
    const QString name = xBox->objectName();
    if (m_engine) {
        // The recording options are the engine's (it stores them and shows
        // what follows: the focus, the hidden video control).
        static const QList<QPair<const char *, void (RecordingEngine::*)(bool)>> options = {
            {"cbZAST", &RecordingEngine::cbZASTClick},
            {"cbPLZST", &RecordingEngine::cbPLZSTClick},
            {"cbEnterST", &RecordingEngine::cbEnterSTClick},
            {"cbAA", &RecordingEngine::cbAAClick},
            {"cbVideoSt", &RecordingEngine::cbVideoStClick}};
        // With an engine, these five boxes are handed to its handler by name, and the parameter
        // store below is skipped for them.
        for (const auto &[option, handler] : options) {
            if (name == QLatin1String(option)) {
                (m_engine->*handler)(xOn);
                return;
            }
        }
    }
    if (xBox == m_cbVideoSt) {
        // Video control is switched off: the box only stores its state.
        s.setVideoControl(xOn);
        // Without an engine, the video box stores its state in the session and is then hidden.
        xBox->hide();
        return;
    }
    // All other boxes, such as "cbPLZ" and "cbLGFuellen", are stored in the program parameters
    // under their object name.
    s.parameters().setCheckBoxState(name, xOn);
    // "Enter+Stop" requests the focus on the elements, and "PLZ-Anz." requests a redraw of the
    // measured panel.
    if (xBox == m_cbEnterST) emit focusElementsRequested();
    if (name == QLatin1String("cbPLZ")) emit measuredPanelChanged();
}

void RecordingPage::rbZyklischClick(bool xCyclic) {
    StudySession &s = m_w.session();
    if (m_w.applying() || xCyclic == s.isCyclic()) return;
    // Switching the kind of study is a single edit under the caption used for header changes.
    m_w.editStudy(QStringLiteral("Kopfsatz ändern"), [&] { s.setCyclic(xCyclic); });
}

void RecordingPage::seDIChange(int xValue) {
    if (m_w.applying()) return;
    m_w.workElements().setDirectDialDigits(xValue);
    // The focus on the elements is requested only in a cyclic study, and only while the current
    // page index is at most PageStoerung.
    if (m_w.session().isCyclic() && m_w.pageControl2()->currentIndex() <= TZemkvidF::PageStoerung)
        emit focusElementsRequested();
}

void RecordingPage::SetMA() {
    const int count =
        std::clamp(m_w.session().parameters().intValue(QStringLiteral("MAAnz"), 3), 1, 10);
    for (int i = 0; i < 10; ++i) {
        QPushButton *b = m_workerButtons[size_t(i)];
        b->setVisible(i < count);
        // The pattern "MA %1" is translated before the number is filled in, so the translation
        // keeps the placeholder.
        b->setText(count <= 5 ? m_w.tx(QStringLiteral("MA %1")).arg(i + 1)
                              : QStringLiteral("M%1").arg(i + 1));
        QFont f = b->font();
        f.setPointSize(11);
        b->setFont(f);
    }
    // Every new worker layout starts with worker 1 selected.
    SetMAPos(1);
}

void RecordingPage::SetMAPos(int xPos) {
    // The session's current worker is set without a range check; a position outside 1 to 10
    // highlights no button.
    m_w.session().setCurrentWorker(xPos);
    // The selected worker's button shows red with white text and all others light blue.
    for (int i = 0; i < 10; ++i)
        m_workerButtons[size_t(i)]->setStyleSheet(
            i + 1 == xPos ? QStringLiteral("QPushButton { background: #e03030; color: white; }")
                          : QStringLiteral("QPushButton { background: #7fdfff; }"));
}

// Adds a widget in grid row 2 across both columns of the page; m_grid is set by build in the
// constructor.
void RecordingPage::addRow(QWidget *xRow) {
    // Below the options, which wrap into the second row on a narrow page.
    if (m_grid) m_grid->addWidget(xRow, 2, 0, 1, 2);
}
