// The data window TZemkvidF, host of its pages; see data_window.h.
#include "app/data_window.h"

#include "app/card_desk.h"
#include "app/data_page.h"
#include "app/disturbance_page.h"
#include "widgets/grid_view.h"
#include "app/measured_values_page.h"
#include "app/optimization_page.h"
#include "app/page_widgets.h"
#include "app/record_form_binder.h"
#include "app/recording_page.h"
#include "app/result_page.h"
#include "app/result_pictures.h"
#include "app/simulation_page.h"
#include "app/total_optimization_page.h"
#include "app/translate_window.h"
#include "app/undo_actions.h"
#include "app/work_elements_page.h"
#include "common/font_color.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "dialogs/form_position.h"
#include "playback/playback_control.h"
#include "study/catalogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/disturbances.h"
#include "study/main_window_link.h"
#include "study/recording_engine.h"
#include "study/study_clock.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"
#include "study/work_elements.h"
#include "workbench/study_change.h"
#include "workbench/workbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

const char *const TZemkvidF::kFormName = "ZemkvidF";

namespace {

// The recording pages' captions as the window shows them (the blanks keep
// the tabs apart).
const char *const kLowerPages[] = {"Zeit-Analyse  ", "Störungen - Prozesszeit  ",
                                   "Simulation - Zeit/SVZ-Analyse  "};
const char *const kMainPages[] = {" Video-Analyse ", " Ergebnis ", " Daten ", " Optimierung ",
                                  " Gesamt-Optimierung "};

// The measured grid of each recording page (StudySession::MeasuredGrid).
int measuredIndexOfPage(int xPage) {
    switch (xPage) {
    case 1:
        return StudySession::Grid3;
    case 2:
        return StudySession::Grid2;
    default:
        return StudySession::Grid1;
    }
}

} // namespace

// --- Creation ------------------------------------------------------------------------

TZemkvidF::TZemkvidF(StudySession &xSession, WorkElements &xWork, QWidget *parent)
    : QMainWindow(parent), m_s(xSession), m_we(xWork),
      m_catalogs(std::make_unique<Catalogs>(xSession.dataModule().installation(),
                                            xSession.parameters(), &xSession.dialogs())),
      m_pointers(std::make_unique<TimeTypePointerTable>()) {
    reloadTimeTypePointers();
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("ZiziVudiz - Video-Zeitaufnahme"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_applying = true;

    buildMenus();
    m_pc1 = new QTabWidget(this);
    m_pc1->setObjectName(QStringLiteral("PageControl1"));
    m_pc1->setDocumentMode(true);
    m_pc1->addTab(buildVideoPage(), QString::fromUtf8(kMainPages[PageVideo]));
    m_result = new ResultPage(*this);
    m_pc1->addTab(m_result->page(), QString::fromUtf8(kMainPages[PageErgebnis]));
    m_data = new DataPage(*this);
    m_pc1->addTab(m_data->page(), QString::fromUtf8(kMainPages[PageDaten]));
    m_optimization = new OptimizationPage(*this);
    m_pc1->addTab(m_optimization->page(), QString::fromUtf8(kMainPages[PageOptimierung]));
    m_total = new TotalOptimizationPage(*this, *m_optimization);
    m_pc1->addTab(m_total->page(), QString::fromUtf8(kMainPages[PageGesamt]));
    setCentralWidget(m_pc1);
    // The status line has its room from the start: a first message must not
    // move the grids under the mouse.
    statusBar();
    connect(m_pc1, &QTabWidget::currentChanged, this, &TZemkvidF::PageControl1Change);

    // The pages' wishes that concern the others.
    connect(m_recording, &RecordingPage::focusElementsRequested, this,
            [this] { m_elements->view()->setFocus(); });
    connect(m_recording, &RecordingPage::measuredPanelChanged, this,
            [this] { showMeasuredGrid(m_s.currentMeasuredIndex()); });
    connect(m_simulation, &SimulationPage::analysisSwitched, this,
            [this] { m_result->clearShownHeader(); });
    connect(m_elements, &WorkElementsPanel::elementRowChanged, this, [this] {
        if (m_pc1->currentIndex() == PageDaten) m_data->showElementForm();
    });

    wireGrids();
    wireSession();
    // The evaluation's buttons (after the page handler, which fills the
    // detail grid before the result page filters it).
    m_result->connectPage();
    m_pictures = new ResultPictures(*this);
    m_simulation->connectPage();
    // The card programs, the picture browser and "Detail-Analyse".
    m_cardDesk = new CardDesk(*this);
    // The value-add pages (" Optimierung ", " Gesamt-Optimierung ") and the
    // result page's charts, after the page handler has placed the elements.
    m_optimization->connectPage();
    m_total->connectPage();

    // FormCreate, in its order.
    m_we.gridExit();
    m_s.setCyclic(true);
    applyFonts();
    m_disturbance->showTimeUnit();
    const ProgramParameters &par = m_s.parameters();
    m_measured->applyListPanelWidths();
    for (QCheckBox *box : findChildren<QCheckBox *>())
        if (!box->objectName().isEmpty()) box->setChecked(par.checkBoxState(box->objectName()));
    m_measured->showSvzLevel();
    m_measured->SetLG();
    m_simulation->showStudyValues(false, true);
    m_measured->fillCatalogs();
    StartCaption();
    updateStartposCaptions(m_s.startCaption());
    const int mw = par.intValue(QStringLiteral("DatenMW"), 50);
    m_recording->measuredHeight()->setValue(mw);
    m_simulation->measuredHeight()->setValue(mw);
    m_recording->setDirectDialDigits(par.intValue(QStringLiteral("DatenDI"), 0));
    m_measured->showSvzCaption(true);
    m_applying = false;

    PageControl2Change(m_pc2->currentIndex());
    SetPGM();
    // Last: the layout has its final panels, so the stored size holds.
    restorePosition();
}

TZemkvidF::~TZemkvidF() {
    // The card desk watches the element view and looks views up: it goes
    // before the views do.
    delete m_cardDesk;
    // The result pictures hand their hook back to our work elements: they
    // go while this window is still whole.
    delete m_pictures;
    // The grids outlive the window: their views must not be told anything
    // more, and the work elements must not keep a focus grid of ours.
    m_we.hooks().openPicture = nullptr;
    for (GridView *v : views())
        v->setGrid(nullptr);
}

QString TZemkvidF::msg(const char *xKey) const {
    return m_s.dataModule().messages().GetMsg(QLatin1String(xKey));
}

void TZemkvidF::setTranslator(Translator *xTranslator) {
    m_translator = xTranslator;
    m_s.StringGridWS().setSumCaption(tx(QStringLiteral("Summe")));
}

QString TZemkvidF::tx(const QString &xText) const {
    return m_translator ? m_translator->translate(xText) : xText;
}

QList<QPushButton *> TZemkvidF::makeStartButtons(const QString &xSuffix, QWidget *xParent) {
    using PageWidgets::button;
    QPushButton *start =
        button(xParent, QStringLiteral("agbvStart") + xSuffix, QStringLiteral("Start"),
               QStringLiteral("Video oder Uhr starten / anhalten"));
    QPushButton *startpos =
        button(xParent, QStringLiteral("agbStart") + xSuffix, QStringLiteral("Startpos"),
               QStringLiteral("Aktuelle Position als Beginn der Studie"));
    QPushButton *save = button(xParent, QStringLiteral("agbSpeichern") + xSuffix,
                               QStringLiteral("Speichern"), QStringLiteral("Studie speichern"));
    m_startButtons << start;
    m_startposButtons << startpos;
    connect(start, &QPushButton::clicked, this,
            [this] { editStudy(QStringLiteral("Start"), [this] { agbvStartClick(); }); });
    connect(startpos, &QPushButton::clicked, this, [this, startpos] {
        editStudy(QStringLiteral("Startposition"), [&] { btStartClick(startpos); });
    });
    connect(save, &QPushButton::clicked, this, &TZemkvidF::agbSpeichernClick);
    return {start, startpos, save};
}

GridView *TZemkvidF::makeView(StringGrid &xGrid) {
    auto *view = new GridView(this);
    view->setObjectName(xGrid.objectName());
    view->setGrid(&xGrid);
    // The common look: row height of the font, numbers right-aligned, and
    // from now on "." and ":" as the program's separators.
    TableLook(xGrid);
    view->setEditorKinds(
        [this, &xGrid](int xCol) { return m_we.editgridGetEditorType(xGrid, xCol); });
    return view;
}

QWidget *TZemkvidF::buildVideoPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = PageWidgets::newPage(this, "tsVideoAnalyse", layout);

    m_pc2 = new QTabWidget(page);
    m_pc2->setObjectName(QStringLiteral("PageControl2"));
    m_recording = new RecordingPage(*this);
    m_pc2->addTab(m_recording->page(), QString::fromUtf8(kLowerPages[PageZeit]));
    m_disturbance = new DisturbancePage(*this);
    m_pc2->addTab(m_disturbance->page(), QString::fromUtf8(kLowerPages[PageStoerung]));
    m_simulation = new SimulationPage(*this);
    m_pc2->addTab(m_simulation->page(), QString::fromUtf8(kLowerPages[PageSimulation]));
    m_pc2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_pc2);

    // The measured-value panel and below it the work elements.
    m_measured = new MeasuredValuesPanel(*this, page);
    m_elements = new WorkElementsPanel(*this, page);

    m_split = new QSplitter(Qt::Vertical, page);
    m_split->setObjectName(QStringLiteral("spDaten"));
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_measured->box());
    auto *aaSlot = new QWidget(m_split);
    m_videoAaSlot = new QVBoxLayout(aaSlot);
    m_videoAaSlot->setContentsMargins(0, 0, 0, 0);
    m_videoAaSlot->addWidget(m_elements->box());
    m_split->addWidget(aaSlot);
    layout->addWidget(m_split, 1);

    connect(m_pc2, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_applying) PageControl2Change(page);
    });
    for (QSpinBox *height : {m_recording->measuredHeight(), m_simulation->measuredHeight()})
        connect(height, &QSpinBox::valueChanged, this, &TZemkvidF::seMWChange);
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        // A dragged splitter is the user's height; remember it as DatenMW.
        const QList<int> sizes = m_split->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total <= 0) return;
        const int percent = std::clamp(100 * sizes.value(0) / total, 10, 90);
        m_applying = true;
        m_recording->measuredHeight()->setValue(percent);
        m_simulation->measuredHeight()->setValue(percent);
        m_applying = false;
        m_s.parameters().setValue(QStringLiteral("DatenMW"), percent);
    });
    return page;
}

// --- Wiring --------------------------------------------------------------------------

void TZemkvidF::wireGrids() {
    // Work elements; measured values, cycles, intervals; measures.
    m_elements->connectPage();
    m_measured->connectPage();
    m_optimization->connectMeasures();
    // Lists that are only looked at.
    m_s.StringGridSVZ.setRowSelect(true);
    m_s.StringGridMWD.setRowSelect(true);
}

void TZemkvidF::wireSession() {
    connect(&m_s, &StudySession::studyKindChanged, this, [this] { SetPGM(); });
    connect(&m_s, &StudySession::lowerPageChanged, this, [this](int page) {
        m_applying = true;
        m_pc2->setCurrentIndex(page);
        m_applying = false;
        PageControl2Change(page);
    });
    connect(&m_s, &StudySession::measuredGridChanged, this, &TZemkvidF::showMeasuredGrid);
    connect(&m_s, &StudySession::startCaptionChanged, this, &TZemkvidF::updateStartposCaptions);
    connect(&m_s, &StudySession::captionChanged, this, [this](const QString &caption) {
        setWindowTitle(caption.isEmpty() ? QStringLiteral("ZiziVudiz - Video-Zeitaufnahme")
                                         : QStringLiteral("ZiziVudiz - ") + caption);
    });
    WorkElementHooks &hooks = m_we.hooks();
    hooks.openPicture = [this](const QString &file) { emit openPictureRequested(file); };
}

void TZemkvidF::applyFonts() {
    const ProgramParameters &par = m_s.parameters();
    const QString data = par.value(QStringLiteral("DatenFont"));
    if (!data.isEmpty()) {
        const QFont font = FontOfText(data, m_pc1->font());
        m_pc1->setFont(font);
        m_measured->codeView()->setFont(font);
    }
    QGroupBox *box = m_measured->box();
    const QString measured = par.value(QStringLiteral("MWFont"));
    if (!measured.isEmpty()) box->setFont(FontOfText(measured, box->font()));
}

void TZemkvidF::restorePosition() {
    if (RestoreFormPos(this, m_s.parameters(), QLatin1String(kFormName))) return;
    resize(1180, 820);
    move(0, 0);
}

void TZemkvidF::storePosition() {
    StoreFormPos(this, m_s.parameters(), QLatin1String(kFormName));
}

// --- Pages ----------------------------------------------------------------------------------

QGroupBox *TZemkvidF::workElementsBox() const {
    return m_elements->box();
}

void TZemkvidF::elementsToVideoPage() {
    QGroupBox *box = m_elements->box();
    if (box->parentWidget() != m_videoAaSlot->parentWidget()) m_videoAaSlot->addWidget(box);
}

void TZemkvidF::PageControl1Change(int xPage) {
    if (m_applying) return;
    m_s.StringGridAA.clearRowFilter();
    if (m_s.analysis() == StudySession::Analysis::SV && xPage > PageDaten) {
        // The optimisation pages are a time analysis's.
        m_applying = true;
        m_pc1->setCurrentIndex(PageDaten);
        m_applying = false;
        m_s.dialogs().message(msg("PGMV35"));
        xPage = PageDaten;
    }
    m_elements->showDefaultTitle();
    m_we.setWindowPage(xPage);
    m_we.setMeasuresShown(xPage == PageErgebnis || xPage == PageOptimierung);

    if (xPage == PageErgebnis) m_result->opened();
    if (xPage == PageDaten)
        m_data->opened(m_elements->box());
    else
        elementsToVideoPage();
    if (xPage == PageVideo && m_previousPage == PageErgebnis) storeHeaderForm();
    if (xPage == PageOptimierung) m_we.filterMeasures(m_s.StringGridAA.currentRow());
    if (m_previousPage == PageVideo && xPage != PageVideo) m_s.Read_Daten();
    m_previousPage = xPage;
}

void TZemkvidF::PageControl2Change(int xPage) {
    m_we.PageControl2Change(xPage);
    m_s.SeTAdvStringGrid(measuredIndexOfPage(xPage));
    m_measured->box()->setTitle(tx(QStringLiteral("Messwerte ")) + m_pc2->tabText(xPage).trimmed());
    // Card programs are offered on the simulation page only. "HTML-Karten"
    // is always there, disabled with a hint while its program is missing,
    // so that the user learns it exists.
    const bool simulation = xPage == PageSimulation;
    m_actHtml->setVisible(simulation);
    m_actBmp->setVisible(simulation && m_bmpCards);
    m_cardsMenu->menuAction()->setVisible(m_actHtml->isVisible() || m_actBmp->isVisible());
    updateEditAction();
}

void TZemkvidF::showMeasuredGrid(int xIndex) {
    m_measured->showGrid(xIndex);
    SetPGM();
}

void TZemkvidF::SetMWH() {
    const int percent =
        std::clamp(m_s.parameters().intValue(QStringLiteral("DatenMW"), 50), 10, 90);
    const int total = std::max(100, m_split->height());
    m_split->setSizes({total * percent / 100, total - total * percent / 100});
}

void TZemkvidF::SetPGM() {
    if (!m_recording) return;
    m_recording->applyLayout(m_dist ? m_dist->SetPGM() : Disturbances::layoutFor(m_s));
}

// --- Commands --------------------------------------------------------------------------------

void TZemkvidF::setWorkbench(Workbench *xBench) {
    m_bench = xBench;
    if (!m_bench) return;
    m_engine = &m_bench->recordingEngine();
    m_dist = &m_bench->disturbances();
    m_clock = &m_bench->studyClock();
    m_recording->setWorkbench(m_bench);
    m_actMwInsert->setEnabled(m_engine != nullptr);
    m_actMwDelete->setEnabled(m_engine != nullptr);
    m_disturbance->setDisturbances(m_dist);
    if (m_engine) {
        connect(m_engine, &RecordingEngine::focusWorkElements, this,
                [this] { m_elements->view()->setFocus(); });
        connect(m_engine, &RecordingEngine::videoControlHidden, this, &TZemkvidF::hideVideoControl);
        m_engine->resetForStudy();
    }
    if (m_dist) {
        connect(m_dist, &Disturbances::captionsChanged, this, &TZemkvidF::showDisturbanceCaptions);
        showDisturbanceCaptions();
    }
    SetPGM();
    addUndoActions(m_editMenu, *m_bench, this, [this](const QString &xText) { return tx(xText); });
    for (GridView *view : findChildren<GridView *>())
        view->cellDelegate()->setEditPath([this](const std::function<void()> &xChange) {
            editStudy(QStringLiteral("Zelle ändern"), xChange);
        });
    // An undo or redo may have put other header values back: the spin boxes
    // show the study's. The pages redraw what the change names.
    connect(m_bench, &Workbench::studyChanged, this, [this](const StudyDelta &xDelta) {
        if (!xDelta.restored) return;
        if (xDelta.figures || !xDelta.headerKeys.isEmpty())
            m_simulation->showStudyValues(false, false);
        emit studyRestored(xDelta);
    });
    // The study comes in through the workbench: the pages show it.
    connect(m_bench, &Workbench::studyAboutToOpen, this, &TZemkvidF::prepareForStudy);
    connect(m_bench, &Workbench::studyOpened, this, &TZemkvidF::refreshAfterLoad);
}

void TZemkvidF::showDisturbanceCaptions() {
    m_disturbance->showCaptions();
    m_simulation->showDegree(m_dist->timeDegree(), m_dist->degreeCaption());
}

bool TZemkvidF::vReadDatList(const QString &xFile) {
    if (m_bench) return m_bench->openStudy(xFile);
    prepareForStudy();
    // A refused document (the session has said why) leaves the study shown.
    if (!m_s.vReadDatList(xFile)) return false;
    refreshAfterLoad();
    return true;
}

void TZemkvidF::prepareForStudy() {
    m_applying = true;
    m_result->clearShownHeader();
    m_pc1->setCurrentIndex(PageVideo);
    m_previousPage = PageVideo;
    m_we.setWindowPage(PageVideo);
    m_applying = false;
    m_elements->showDefaultTitle();
    elementsToVideoPage();
}

void TZemkvidF::Datei_Neu() {
    storeHeaderForm();
    if (m_bench) {
        m_bench->newStudy();
    } else {
        m_s.Datei_Neu();
        refreshAfterLoad();
    }
    m_result->clearShownHeader();
    m_recording->clearVideoControl();
    m_applying = true;
    m_pc2->setCurrentIndex(m_s.lowerPage());
    m_applying = false;
    PageControl2Change(m_s.lowerPage());
    // The new study starts in editing mode on its first element row.
    m_s.setEditModeTicked(true);
    m_s.StringGridAA.setRowSelect(false);
    updateEditAction();
}

void TZemkvidF::refreshAfterLoad() {
    m_applying = true;
    m_simulation->showStudyValues(true, true);
    m_measured->showSvzCaption(false);
    m_applying = false;
    showMeasuredGrid(m_s.currentMeasuredIndex());
    SetPGM();
    StartCaption();
    updateEditAction();
    m_elements->view()->scrollToTop();
}

void TZemkvidF::agbSpeichernClick() {
    storeHeaderForm();
    if (m_bench)
        m_bench->saveStudy(Workbench::SaveTarget::StudyFile);
    else
        m_s.agbSpeichernClick();
}

bool TZemkvidF::clockMode() const {
    // Without a video the study clock stands in for the player.
    return m_s.mainWindow().mediaLength() <= 0;
}

void TZemkvidF::agbvStartClick() {
    if (LastUsedRow(m_s.StringGridAA) > 0) {
        // A study is saved before it is recorded; one without a file is
        // given one first.
        if (m_s.studyPath().isEmpty()) m_s.dialogs().message(msg("PGMV42"));
        agbSpeichernClick();
    }
    if (clockMode() && m_clock) {
        // Without a video the study clock stands in for the player; once
        // it runs, "Start" leaves it running.
        if (!m_clock->isRunning()) m_clock->StartUhr();
    } else {
        emit playToggleRequested();
    }
    if (m_s.isCyclic() && m_pc1->currentIndex() == PageVideo && m_pc2->currentIndex() == PageZeit)
        m_elements->view()->setFocus();
    StartCaption();
}

void TZemkvidF::StartCaption() {
    const QString caption = m_s.mainWindow().IsPlaying() ? msg("PGMV18") : msg("PGMV05");
    for (QPushButton *b : std::as_const(m_startButtons))
        b->setText(caption.isEmpty() ? QStringLiteral("Start") : caption);
}

void TZemkvidF::updateStartposCaptions(const QString &xCaption) {
    for (QPushButton *b : std::as_const(m_startposButtons))
        b->setText(xCaption);
}

void TZemkvidF::btStartClick(QPushButton *xButton) {
    if (clockMode()) return;
    MainWindowLink &main = m_s.mainWindow();
    const qint64 position = main.mediaPosition();
    const qint64 origin = m_s.studyOrigin();
    if (origin == position && !TrimBlanks(m_s.headerValue(QStringLiteral("DOD_START"))).isEmpty())
        return;
    if (origin > 0 &&
        m_s.dialogs().question(xButton->text() + u'\n' + msg("PGMV02")) != UserDialogs::Answer::Yes)
        return;
    editStudy(xButton->text(), [&] {
        m_s.setHeaderValue(QStringLiteral("DOD_START"), QString::number(position));
        m_s.SetStart();
    });
    main.btnStop();
}

void TZemkvidF::addRecordingRow(QWidget *xRow) {
    m_recording->addRow(xRow);
}

void TZemkvidF::editStudy(const QString &xName, const std::function<void()> &xChange) {
    if (m_bench) {
        m_bench->edit(xName, xChange);
        return;
    }
    // A window without a workbench (its pages tested on their own) keeps
    // no undo stack: an edit that changed the study leaves it modified.
    const StudyChange::Before before(m_s);
    xChange();
    if (!StudyChange(before, m_s).isEmpty()) m_s.setModified();
}

void TZemkvidF::seMWChange(int xValue) {
    if (m_applying) return;
    m_applying = true;
    m_recording->measuredHeight()->setValue(xValue);
    m_simulation->measuredHeight()->setValue(xValue);
    m_applying = false;
    m_s.parameters().setValue(QStringLiteral("DatenMW"), xValue);
    SetMWH();
}

void TZemkvidF::updateDirectDial() {
    if (m_recording) m_recording->updateDirectDial();
}

// --- Record forms -------------------------------------------------------------------------

RecordFormBinder *TZemkvidF::headerForm(bool xSvz) const {
    return m_result->headerForm(xSvz);
}

QString TZemkvidF::shownHeaderTable() const {
    return m_result->shownHeaderTable();
}

bool TZemkvidF::storeHeaderForm() {
    return m_result->storeHeaderForm();
}

void TZemkvidF::commitTyping() {
    // A cell editor hands its text to the grid when it loses the focus; the
    // grid's view takes the focus back.
    QWidget *focus = QApplication::focusWidget();
    for (GridView *view : views()) {
        if (!focus || !view->isAncestorOf(focus) || view->viewport() == focus) continue;
        view->setFocus();
        break;
    }
    storeHeaderForm();
}

// --- Playback and positioning ----------------------------------------------------------------

void TZemkvidF::hideVideoControl() {
    m_recording->hideVideoControl();
}

void TZemkvidF::StringGrid1DblClick(StringGrid &xGrid, int xRow) {
    if (!m_bench || &xGrid != &m_s.currentMeasuredGrid()) return;
    if (xRow < 1 || xRow >= xGrid.gridRowCount()) return;
    m_bench->playback().positionAtPoint(xRow);
    emit showVideoRequested();
}

void TZemkvidF::selectFirstElementQuietly() {
    // Only the view follows: no reactions of a user's selection run.
    QSignalBlocker block(m_elements->view());
    SelectRow(m_s.StringGridAA, 1);
}

// --- Main window calls -----------------------------------------------------------------------

void TZemkvidF::timeUnitChanged() {
    m_s.ReadColEHT(m_s.StringGrid1, DefinitionStore::MeasuredTriple, 1);
    m_s.ReadColEHT(m_s.StringGrid2, DefinitionStore::MeasuredTriple, 1);
    m_s.ReadColEHT(m_s.StringGrid3, DefinitionStore::IntervalTriple, 1);
    m_s.ReadColEHT_EZ(m_s.StringGrid3);
    m_disturbance->showTimeUnit();
    m_s.SetStart();
}

void TZemkvidF::settingsChanged() {
    reloadTimeTypePointers();
    m_s.relayoutMeasuredGrids();
    m_measured->applyListPanelWidths();
    applyFonts();
    m_measured->SetLG();
    showMeasuredGrid(m_s.currentMeasuredIndex());
    SetPGM();
    emit settingsApplied();
}

void TZemkvidF::reloadTimeTypePointers() {
    // What is on disk, also after a write that failed: the evaluation then
    // uses what the next start will use.
    DataModule &data = m_s.dataModule();
    m_pointers->load(data.installation().IniDir, data.definitionLines());
}

void TZemkvidF::setCardsAvailable(bool xHtml, bool xBmp) {
    m_htmlCards = xHtml;
    m_bmpCards = xBmp;
    PageControl2Change(m_pc2->currentIndex());
}

QList<GridView *> TZemkvidF::views() const {
    return m_measured->measuredViews() +
           QList<GridView *>{m_elements->view(), m_optimization->measuresView(),
                             m_measured->codeView(), m_data->detailView()};
}

GridView *TZemkvidF::viewOf(const StringGrid &xGrid) const {
    for (GridView *v : views())
        if (v->grid() == &xGrid) return v;
    return nullptr;
}

// --- Showing and closing ---------------------------------------------------------------------

void TZemkvidF::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (m_translator) TranslateWindow(this, *m_translator);
    SetMWH();
    emit visibilityChanged(true);
}

void TZemkvidF::hideEvent(QHideEvent *event) {
    QMainWindow::hideEvent(event);
    emit visibilityChanged(false);
}

void TZemkvidF::closeEvent(QCloseEvent *event) {
    if (m_hideOnClose) {
        // While the main window lives the data window only hides.
        event->ignore();
        hide();
        emit hiddenByClose();
        return;
    }
    storeHeaderForm();
    if (m_bench)
        m_bench->closeStudy();
    else
        m_s.FormClose(m_clock);
    storePosition();
    event->accept();
    emit closed();
}
