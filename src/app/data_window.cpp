// The data window TZemkvidF; see data_window.h.
#include "app/data_window.h"
#include "app/elided_button.h"
#include "app/form_reflow.h"

#include "app/card_desk.h"
#include "app/grid_view.h"
#include "app/optimization_page.h"
#include "app/record_form_binder.h"
#include "app/result_page.h"
#include "app/result_pictures.h"
#include "app/simulation_page.h"
#include "app/total_optimization_page.h"
#include "app/translate_window.h"
#include "app/undo_actions.h"
#include "common/font_color.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "dialogs/form_position.h"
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
#include "workbench/workbench.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

const char *const TZemkvidF::kFormName = "ZemkvidF";

namespace {

enum ClipboardCommand { Cut, Copy, Paste, WholeGrid };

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

QWidget *hBox(QWidget *xParent, const QList<QWidget *> &xWidgets, bool xStretch = true) {
    auto *box = new QWidget(xParent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget *w : xWidgets)
        layout->addWidget(w);
    if (xStretch) layout->addStretch(1);
    return box;
}

// Puts the second of two widgets of a grid row below the first while the
// row is narrower than both need side by side.
class WrapOnResize : public QObject {
public:
    WrapOnResize(QWidget *xPage, QWidget *xFirst, QWidget *xSecond)
        : QObject(xPage), m_first(xFirst), m_second(xSecond) {
        updateMinimum(xPage);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *page = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::LayoutRequest) updateMinimum(page);
        if (event->type() != QEvent::Resize) return false;
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        if (!grid) return false;
        const QMargins m = grid->contentsMargins();
        const int room = page->width() - m.left() - m.right();
        const int need = m_first->sizeHint().width() + grid->horizontalSpacing() +
                         m_second->minimumSizeHint().width();
        const bool wrap = room < need;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(m_second), &row, &column, &rowSpan, &columnSpan);
        if (wrap != (row == 1)) {
            grid->removeWidget(m_second);
            grid->addWidget(m_second, wrap ? 1 : 0, wrap ? 0 : 1, 1, wrap ? 2 : 1);
        }
        return false;
    }

private:
    // The page is as narrow as its two parts one below the other, also
    // while they stand side by side: the window can then shrink until they
    // wrap.
    void updateMinimum(QWidget *xPage) {
        const QMargins m = xPage->layout() ? xPage->layout()->contentsMargins() : QMargins();
        const int width =
            std::max(m_first->minimumSizeHint().width(), m_second->minimumSizeHint().width()) +
            m.left() + m.right();
        if (xPage->minimumWidth() != width) xPage->setMinimumWidth(width);
    }

    QWidget *m_first;
    QWidget *m_second;
};

// A page of a page control, named, with its layout.
template <class Layout> QWidget *newPage(QWidget *xParent, const char *xName, Layout *&xLayout) {
    auto *page = new QWidget(xParent);
    page->setObjectName(QLatin1String(xName));
    xLayout = new Layout(page);
    xLayout->setContentsMargins(4, 4, 4, 4);
    xLayout->setSpacing(5);
    return page;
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
    m_pc1->addTab(buildResultPage(), QString::fromUtf8(kMainPages[PageErgebnis]));
    m_pc1->addTab(buildDataPage(), QString::fromUtf8(kMainPages[PageDaten]));
    m_pc1->addTab(buildOptimisationPage(), QString::fromUtf8(kMainPages[PageOptimierung]));
    auto *gesamt = new QWidget(this);
    gesamt->setObjectName(QStringLiteral("tsGesamtOptimierung"));
    m_pc1->addTab(gesamt, QString::fromUtf8(kMainPages[PageGesamt]));
    setCentralWidget(m_pc1);
    connect(m_pc1, &QTabWidget::currentChanged, this, &TZemkvidF::PageControl1Change);

    wireGrids();
    wireSession();
    // The evaluation's buttons (after the page handler, which fills the
    // detail grid before the result page filters it).
    new ResultPage(*this);
    new ResultPictures(*this);
    new SimulationPage(*this);
    // The card programs, the picture browser and "Detail-Analyse".
    new CardDesk(*this);
    // The value-add pages (" Optimierung ", " Gesamt-Optimierung ") and the
    // result page's charts, after the page handler has placed the elements.
    new TotalOptimizationPage(*this, *new OptimizationPage(*this));

    // FormCreate, in its order.
    m_we.gridExit();
    m_s.setCyclic(true);
    m_pnMA->hide();
    applyFonts();
    m_agbST5->setText(msg("PGMV04") + u'\n' + TimeUnits::unitName(m_s.timeUnits().currentUnit()));
    const ProgramParameters &par = m_s.parameters();
    applyListPanelWidth(m_pnLG, m_btLG, "pnLG", 50);
    applyListPanelWidth(m_pnZART, m_btZart, "pnZART", 90);
    for (QCheckBox *box : findChildren<QCheckBox *>())
        if (!box->objectName().isEmpty()) box->setChecked(par.checkBoxState(box->objectName()));
    const QStringList levels = Catalogs::svzLevelNames(m_s.dataModule().definitionLines());
    m_agbSVZA->setText(levels.value(m_catalogs->svzLevel(), QStringLiteral("Aufbaustufen")));
    SetLG();
    m_rgZG->setValue(m_s.simulationRating());
    m_rgZY->setValue(m_s.simulationCycles());
    m_agbST6->setText(msg("PGMV09") + u'\n' + QString::number(m_rgZG->value()));
    fillCatalogs();
    StartCaption();
    updateStartposCaptions(m_s.startCaption());
    const int mw = par.intValue(QStringLiteral("DatenMW"), 50);
    m_seMW->setValue(mw);
    m_seMW1->setValue(mw);
    m_seDI->setValue(par.intValue(QStringLiteral("DatenDI"), 0));
    m_agbSVZ->setText(m_s.svzCaption().isEmpty() ? QStringLiteral("SVZ") : m_s.svzCaption());
    m_applying = false;

    PageControl2Change(m_pc2->currentIndex());
    SetPGM();
    // Last: the layout has its final panels, so the stored size holds.
    restorePosition();
}

TZemkvidF::~TZemkvidF() {
    // The card desk watches the element view and looks views up: it goes
    // before the views do.
    delete findChild<CardDesk *>(QString(), Qt::FindDirectChildrenOnly);
    // The result pictures hand their hook back to our work elements: they
    // go while this window is still whole.
    delete findChild<ResultPictures *>(QString(), Qt::FindDirectChildrenOnly);
    // The grids outlive the window: their views must not be told anything
    // more, and the work elements must not keep a focus grid of ours.
    m_we.hooks().openPicture = nullptr;
    for (GridView *v : {m_v1, m_v2, m_v3, m_vAA, m_vO, m_vSVZ, m_vMWD})
        if (v) v->setGrid(nullptr);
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

void TZemkvidF::buildMenus() {
    QMenu *datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    auto add = [this](QMenu *menu, const char *name, const QString &caption, auto slot) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(datei, "DatenDateineu1", QStringLiteral("Daten-Datei neu"),
        [this] { emit newStudyRequested(); });
    add(datei, "Speichern1", QStringLiteral("Speichern"), [this] { agbSpeichernClick(); });
    add(datei, "Speichernunter1", QStringLiteral("Speichern unter.."),
        [this] { m_we.Speichernunter1Click(); });
    datei->addSeparator();
    add(datei, "Kopfsatzansicht1", QStringLiteral("Kopfsatzansicht"), [this] {
        const QString table = m_s.analysis() == StudySession::Analysis::SV
                                  ? QStringLiteral("ZEMKSV02")
                                  : QStringLiteral("ZEMKZT00");
        storeHeaderForm();
        emit recordViewRequested(table, 1);
    });
    QAction *singleRecord =
        add(datei, "Einzeldatensatzansicht1", QStringLiteral("Einzeldatensatzansicht"), [this] {
            if (StringGrid *g = m_we.focusGrid())
                emit recordViewRequested(m_we.focusTableName(), g->currentRow());
        });
    datei->addSeparator();
    add(datei, "Schliessen1", QStringLiteral("Schließen"), [this] { close(); });

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    edit->setObjectName(QStringLiteral("PopupMenuGrid"));
    m_editMenu = edit;
    m_actEdit = add(edit, "Bearbeitungsmodus", QStringLiteral("Bearbeitungsmodus ein/aus"),
                    [this] { BearbeitungsmodusClick(); });
    m_actEdit->setCheckable(true);
    edit->addSeparator();
    add(edit, "Zeileeinfgen1", QStringLiteral("Zeile einfügen"),
        [this] { m_we.Zeileeinfgen1Click(); });
    add(edit, "Zeilelschen1", QStringLiteral("Zeile löschen"),
        [this] { m_we.Zeilelschen1Click(); });
    add(edit, "Zeileneinfgen1", QStringLiteral("Zeilen anhängen"),
        [this] { m_we.Zeileneinfgen1Click(); });
    edit->addSeparator();
    add(edit, "Ausschneiden1", QStringLiteral("Ausschneiden"), [this] { clipboardCommand(Cut); });
    add(edit, "Kopieren1", QStringLiteral("Kopieren"), [this] { clipboardCommand(Copy); });
    add(edit, "Einfgen1", QStringLiteral("Einfügen"), [this] { clipboardCommand(Paste); });
    add(edit, "Zwischenspeicher1", QStringLiteral("Zwischenspeicher"),
        [this] { clipboardCommand(WholeGrid); });
    edit->addSeparator();
    add(edit, "Tabellelschen1", QStringLiteral("Tabelle löschen"),
        [this] { Tabellelschen1Click(); });
    add(edit, "AlleMesswertelschen1", QStringLiteral("Alle Messwerte löschen"),
        [this] { AlleMesswertelschen1Click(); });
    edit->addSeparator();
    // Inserting and deleting measuring points are the recording engine's;
    // the items are enabled when the window records.
    m_actMwInsert = add(edit, "Messwerteinfgen1", QStringLiteral("Messwert einfügen"), [this] {
        if (m_engine)
            editStudy(QStringLiteral("Messwert einfügen"),
                      [this] { m_engine->Messwerteinfgen1Click(); });
    });
    m_actMwDelete = add(edit, "Messwertlschen1",
                        QString::fromUtf8(RecordingEngine::kDeleteMenuCaption), [this] {
                            if (m_engine)
                                editStudy(QStringLiteral("Messpunkt löschen"),
                                          [this] { m_engine->Messwertlschen1Click(); });
                        });
    m_actMwInsert->setEnabled(false);
    m_actMwDelete->setEnabled(false);
    edit->addSeparator();
    add(edit, "Bildanzeige1", QStringLiteral("Bildanzeige"), [this] { m_we.Bildanzeige1Click(); });
    // The menu is the grids' context menu too: the row under the mouse in
    // its own window.
    edit->addAction(singleRecord);
    connect(edit, &QMenu::aboutToShow, this, &TZemkvidF::updateEditAction);

    QMenu *cards = menuBar()->addMenu(QStringLiteral("&Karten"));
    cards->setObjectName(QStringLiteral("Karten1"));
    cards->setToolTipsVisible(true); // why an item is disabled
    // The card programs are started from the simulation page (CardDesk
    // enables and handles the items).
    m_actHtml = add(cards, "HTMLKarten1", QStringLiteral("HTML-Karten"), [] {});
    m_actBmp = add(cards, "BMPKarten1", QStringLiteral("BMP-Karten"), [] {});
    m_actHtml->setEnabled(false);
    m_actBmp->setEnabled(false);
    m_actHtml->setVisible(false);
    m_actBmp->setVisible(false);
    cards->menuAction()->setVisible(false);
}

QPushButton *TZemkvidF::makeButton(const QString &xName, const QString &xCaption,
                                   const QString &xHint) {
    auto *b = new QPushButton(xCaption, this);
    b->setObjectName(xName);
    b->setToolTip(xHint);
    b->setMinimumHeight(40);
    b->setMinimumWidth(64);
    b->setAutoDefault(false);
    return b;
}

QCheckBox *TZemkvidF::makeCheckBox(const QString &xName, const QString &xCaption,
                                   const QString &xHint) {
    auto *c = new QCheckBox(xCaption, this);
    c->setObjectName(xName);
    c->setToolTip(xHint);
    connect(c, &QCheckBox::clicked, this, [this, c](bool on) { checkBoxClicked(c, on); });
    return c;
}

QSpinBox *TZemkvidF::makeSpin(const QString &xName, int xMin, int xMax, const QString &xSuffix,
                              const QString &xHint, QWidget *xParent) {
    auto *spin = new QSpinBox(xParent);
    spin->setObjectName(xName);
    spin->setRange(xMin, xMax);
    spin->setSuffix(xSuffix);
    spin->setToolTip(xHint);
    return spin;
}

QWidget *TZemkvidF::radioPair(QRadioButton *&xFirst, const QString &xFirstName,
                              const QString &xFirstCaption, QRadioButton *&xSecond,
                              const QString &xSecondName, const QString &xSecondCaption,
                              QWidget *xParent) {
    auto *box = new QWidget(xParent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    xFirst = new QRadioButton(xFirstCaption, box);
    xFirst->setObjectName(xFirstName);
    xSecond = new QRadioButton(xSecondCaption, box);
    xSecond->setObjectName(xSecondName);
    auto *group = new QButtonGroup(box);
    group->addButton(xFirst);
    group->addButton(xSecond);
    layout->addWidget(xFirst);
    layout->addWidget(xSecond);
    return box;
}

QList<QPushButton *> TZemkvidF::makeStartButtons(const QString &xSuffix) {
    QPushButton *start = makeButton(QStringLiteral("agbvStart") + xSuffix, QStringLiteral("Start"),
                                    QStringLiteral("Video oder Uhr starten / anhalten"));
    QPushButton *startpos =
        makeButton(QStringLiteral("agbStart") + xSuffix, QStringLiteral("Startpos"),
                   QStringLiteral("Aktuelle Position als Beginn der Studie"));
    QPushButton *save = makeButton(QStringLiteral("agbSpeichern") + xSuffix,
                                   QStringLiteral("Speichern"), QStringLiteral("Studie speichern"));
    m_startButtons << start;
    m_startposButtons << startpos;
    connect(start, &QPushButton::clicked, this, &TZemkvidF::agbvStartClick);
    connect(startpos, &QPushButton::clicked, this, [this, startpos] { btStartClick(startpos); });
    connect(save, &QPushButton::clicked, this, &TZemkvidF::agbSpeichernClick);
    return {start, startpos, save};
}

QScrollArea *TZemkvidF::formArea(const QString &xName, const QString &xTable, QWidget *xParent) {
    auto *area = new QScrollArea(xParent);
    area->setObjectName(xName);
    area->setWidgetResizable(true);
    QWidget *form = RecordFormBinder::buildForm(m_s.store(), xTable, 3, area);
    area->setWidget(form);
    // Fewer columns where the window is narrow, so that no value is cut.
    ReflowFormInArea(area, form, 3);
    return area;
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

QWidget *TZemkvidF::buildListPanel(const QString &xName, QPushButton *&xButton, QListWidget *&xList,
                                   QPushButton **xSecondButton) {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pn") + xName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (xSecondButton) {
        *xSecondButton = makeButton(QStringLiteral("agbGruppe"), QStringLiteral("Gruppe"),
                                    QStringLiteral("Vorgangsgruppe wählen"));
        (*xSecondButton)->setMinimumHeight(26);
        ElideButtonText(*xSecondButton);
        layout->addWidget(*xSecondButton);
    }
    xButton =
        makeButton(QStringLiteral("bt") + (xName == QLatin1String("ZART")   ? QStringLiteral("Zart")
                                           : xName == QLatin1String("VORG") ? QStringLiteral("Vorg")
                                                                            : xName),
                   xName, QStringLiteral("Katalogseite wählen"));
    xButton->setMinimumHeight(26);
    xButton->setMinimumWidth(20);
    ElideButtonText(xButton);
    layout->addWidget(xButton);
    xList = new QListWidget(panel);
    xList->setObjectName(QStringLiteral("lb") + xName);
    // Long entries wrap within the panel instead of being cut off.
    xList->setWordWrap(true);
    xList->setTextElideMode(Qt::ElideNone);
    xList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    xList->setResizeMode(QListView::Adjust);
    xList->setToolTip(QStringLiteral("Doppelklick oder zweiter Klick: in die Zeile übernehmen"));
    layout->addWidget(xList, 1);
    return panel;
}

// The stored widths are pixels of the small font the windows were laid out
// for; at today's default font the panel grows with the font, and at least
// so far that its heading can be read.
void TZemkvidF::applyListPanelWidth(QWidget *xPanel, QPushButton *xButton, const char *xKey,
                                    int xDefault) {
    const int setting = std::max(20, m_s.parameters().intValue(QLatin1String(xKey), xDefault));
    const QFontMetrics metrics(xButton->font());
    const int scaled = setting * std::max(5, metrics.averageCharWidth()) / 5;
    const int heading = metrics.horizontalAdvance(xButton->text()) + 16;
    xPanel->setFixedWidth(std::max(scaled, std::min(heading, 3 * setting)));
}

QWidget *TZemkvidF::buildVideoPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, "tsVideoAnalyse", layout);

    m_pc2 = new QTabWidget(page);
    m_pc2->setObjectName(QStringLiteral("PageControl2"));
    m_pc2->addTab(buildRecordingPage(), QString::fromUtf8(kLowerPages[PageZeit]));
    m_pc2->addTab(buildDisturbancePage(), QString::fromUtf8(kLowerPages[PageStoerung]));
    m_pc2->addTab(buildSimulationPage(), QString::fromUtf8(kLowerPages[PageSimulation]));
    m_pc2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_pc2);

    // The measured-value panel: rating, time-type and activity lists, the
    // measured grid of the recording page and the SVZ codes.
    m_gbMW = new QGroupBox(QStringLiteral("Messwerte"), page);
    m_gbMW->setObjectName(QStringLiteral("gbMW"));
    auto *mw = new QHBoxLayout(m_gbMW);
    mw->setContentsMargins(4, 4, 4, 4);
    mw->setSpacing(4);
    m_pnLG = buildListPanel(QStringLiteral("LG"), m_btLG, m_lists[WorkElements::lbLG]);
    m_pnZART = buildListPanel(QStringLiteral("ZART"), m_btZart, m_lists[WorkElements::lbZART]);
    m_pnVORG = buildListPanel(QStringLiteral("VORG"), m_btVorg, m_lists[WorkElements::lbVORG],
                              &m_agbGruppe);
    m_pnVORG->setMinimumWidth(150);
    m_btLG->setToolTip(QStringLiteral("Beginn der Leistungsgrade wählen"));
    mw->addWidget(m_pnLG);
    mw->addWidget(m_pnZART);
    mw->addWidget(m_pnVORG, 1);

    m_mwStack = new QStackedWidget(m_gbMW);
    m_mwStack->setObjectName(QStringLiteral("pnMW"));
    m_v1 = makeView(m_s.StringGrid1);
    m_v3 = makeView(m_s.StringGrid3);
    m_v2 = makeView(m_s.StringGrid2);
    // In the order of StudySession::MeasuredGrid.
    m_mwStack->addWidget(m_v1);
    m_mwStack->addWidget(m_v3);
    m_mwStack->addWidget(m_v2);
    mw->addWidget(m_mwStack, 3);

    m_pnSVZ = new QWidget(m_gbMW);
    m_pnSVZ->setObjectName(QStringLiteral("pnSVZ"));
    auto *svz = new QVBoxLayout(m_pnSVZ);
    svz->setContentsMargins(0, 0, 0, 0);
    svz->setSpacing(2);
    m_agbSVZ = makeButton(QStringLiteral("agbSVZ"), QStringLiteral("SVZ"),
                          QStringLiteral("Seite des SVZ-Katalogs wählen"));
    m_agbSVZA = makeButton(QStringLiteral("agbSVZA"), QStringLiteral("Aufbaustufen"),
                           QStringLiteral("Aufbaustufe der SVZ-Bausteine wählen"));
    m_agbSVZ->setMinimumHeight(26);
    m_agbSVZA->setMinimumHeight(26);
    svz->addWidget(hBox(m_pnSVZ, {m_agbSVZ, m_agbSVZA}));
    m_vSVZ = makeView(m_s.StringGridSVZ);
    svz->addWidget(m_vSVZ, 1);
    mw->addWidget(m_pnSVZ, 4);

    // The work elements.
    m_gbAA = new QGroupBox(QStringLiteral("Ablaufabschnitte"), page);
    m_gbAA->setObjectName(QStringLiteral("gbAA"));
    auto *aa = new QVBoxLayout(m_gbAA);
    aa->setContentsMargins(4, 4, 4, 4);
    m_vAA = makeView(m_s.StringGridAA);
    m_vAA->setAcceptDrops(true);
    aa->addWidget(m_vAA);

    m_split = new QSplitter(Qt::Vertical, page);
    m_split->setObjectName(QStringLiteral("spDaten"));
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_gbMW);
    auto *aaSlot = new QWidget(m_split);
    m_videoAaSlot = new QVBoxLayout(aaSlot);
    m_videoAaSlot->setContentsMargins(0, 0, 0, 0);
    m_videoAaSlot->addWidget(m_gbAA);
    m_split->addWidget(aaSlot);
    layout->addWidget(m_split, 1);

    connect(m_pc2, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_applying) PageControl2Change(page);
    });
    connect(m_btZart, &QPushButton::clicked, this, &TZemkvidF::btZartClick);
    connect(m_btVorg, &QPushButton::clicked, this, &TZemkvidF::btVorgClick);
    connect(m_agbGruppe, &QPushButton::clicked, this, &TZemkvidF::agbGruppeClick);
    connect(m_btLG, &QPushButton::clicked, this, &TZemkvidF::btLGClick);
    connect(m_agbSVZ, &QPushButton::clicked, this, &TZemkvidF::agbSVZClick);
    connect(m_agbSVZA, &QPushButton::clicked, this, &TZemkvidF::agbSVZAClick);
    for (int box = 0; box < WorkElements::kListBoxCount; ++box) {
        QListWidget *list = m_lists[size_t(box)];
        connect(list, &QListWidget::itemClicked, this, [this, box, list](QListWidgetItem *item) {
            listBoxClicked(box, list->row(item), false);
        });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, box, list](QListWidgetItem *item) {
                    listBoxClicked(box, list->row(item), true);
                });
    }
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        // A dragged splitter is the user's height; remember it as DatenMW.
        const QList<int> sizes = m_split->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total <= 0) return;
        const int percent = std::clamp(100 * sizes.value(0) / total, 10, 90);
        m_applying = true;
        m_seMW->setValue(percent);
        m_seMW1->setValue(percent);
        m_applying = false;
        m_s.parameters().setValue(QStringLiteral("DatenMW"), percent);
    });
    return page;
}

QWidget *TZemkvidF::buildRecordingPage() {
    QGridLayout *grid = nullptr;
    QWidget *page = newPage(this, "tsZeitAnalyse", grid);
    // The kind of study and the options stand beside the buttons, or below
    // them where the window is too narrow for one row.
    auto *rest = new QWidget(page);
    auto *layout = new QHBoxLayout(rest);
    layout->setContentsMargins(0, 0, 0, 0);

    const QList<QPushButton *> starts = makeStartButtons(QString());
    // The recording buttons act through the recording engine; they are
    // enabled when the window records.
    m_agbStopp = makeButton(QStringLiteral("agbStopp"), QStringLiteral("Messung"),
                            QStringLiteral("Messpunkt aufnehmen (Enter)"));
    m_agbStopp->setMinimumWidth(84);
    m_agbSplitt = makeButton(QStringLiteral("agbSplitt"), QStringLiteral("Splitten"));
    // The engine decides whether the button shows pressed (markersChanged).
    m_agbSplitt->setCheckable(true);
    m_agbDel = makeButton(QStringLiteral("agbDel"), QStringLiteral("Löschen"),
                          QStringLiteral("Letzten Messpunkt löschen"));
    m_agbPos = makeButton(QStringLiteral("agbPos"), msg("PGMV14"),
                          QStringLiteral("Letzten Messpunkt neu zuordnen"));
    if (m_agbPos->text().isEmpty()) m_agbPos->setText(QStringLiteral("Lösch Pos"));
    for (QPushButton *b : {m_agbStopp, m_agbSplitt, m_agbDel, m_agbPos})
        b->setEnabled(false);
    connect(m_agbStopp, &QPushButton::clicked, this, [this] {
        editStudy(QStringLiteral("Messpunkt"), [this] { m_engine->agbStoppClick(); });
    });
    connect(m_agbSplitt, &QPushButton::clicked, this, [this] {
        editStudy(QStringLiteral("Splitten"), [this] { m_engine->agbSplittClick(); });
        m_agbSplitt->setChecked(m_engine->splitDown());
    });
    connect(m_agbDel, &QPushButton::clicked, this, [this] {
        editStudy(QStringLiteral("Messpunkt löschen"), [this] { m_engine->agbDelClick(); });
    });
    connect(m_agbPos, &QPushButton::clicked, this, [this] {
        editStudy(QStringLiteral("Lösch Pos"), [this] { m_engine->agbPosClick(); });
    });
    QWidget *buttons = hBox(
        page,
        {starts.at(0), starts.at(1), m_agbStopp, m_agbSplitt, m_agbDel, m_agbPos, starts.at(2)},
        false);
    grid->addWidget(buttons, 0, 0, Qt::AlignLeft);
    grid->addWidget(rest, 0, 1);
    page->installEventFilter(new WrapOnResize(page, buttons, rest));

    // Kind of study and options.
    layout->addWidget(radioPair(m_rbZyk, QStringLiteral("rbZyklisch"), QStringLiteral("zyklisch"),
                                m_rbNZyk, QStringLiteral("rbNichtzyklisch"),
                                QStringLiteral("nichtzykl."), page));
    connect(m_rbZyk, &QRadioButton::clicked, this, [this] { rbZyklischClick(true); });
    connect(m_rbNZyk, &QRadioButton::clicked, this, [this] { rbZyklischClick(false); });

    auto *options = new QWidget(page);
    auto *opt = new QGridLayout(options);
    opt->setContentsMargins(0, 0, 0, 0);
    opt->setVerticalSpacing(0);
    m_cbAA = makeCheckBox(QStringLiteral("cbAA"), QStringLiteral("AA-Grenze"),
                          QStringLiteral("Nach dem letzten Ablaufabschnitt wieder beim ersten"));
    m_cbEnterST = makeCheckBox(QStringLiteral("cbEnterST"), QStringLiteral("Enter+Stop"),
                               QStringLiteral("Auswahl eines Abschnitts nimmt einen Messpunkt"));
    QCheckBox *plzAnz = makeCheckBox(QStringLiteral("cbPLZ"), QStringLiteral("PLZ-Anz."),
                                     QStringLiteral("Vorgänge anzeigen"));
    QCheckBox *lgFill = makeCheckBox(QStringLiteral("cbLGFuellen"), QStringLiteral("LG auffüllen"));
    m_cbVideoSt = makeCheckBox(QStringLiteral("cbVideoSt"), QStringLiteral("Videosteuerung"),
                               QStringLiteral("Steuerung des Videoablaufs"));
    m_pnNZ = new QWidget(options);
    m_pnNZ->setObjectName(QStringLiteral("pnNZ"));
    auto *nz = new QVBoxLayout(m_pnNZ);
    nz->setContentsMargins(0, 0, 0, 0);
    nz->setSpacing(0);
    nz->addWidget(makeCheckBox(QStringLiteral("cbPLZST"), QStringLiteral("PLZ+Stop"),
                               QStringLiteral("Vorgang wählen nimmt einen Messpunkt")));
    nz->addWidget(makeCheckBox(QStringLiteral("cbZAST"), QStringLiteral("ZA+Stop"),
                               QStringLiteral("Zeitart wählen nimmt einen Messpunkt")));
    // "AA-Grenze" and "Enter+Stop" belong to a cyclic study, "PLZ+Stop"
    // and "ZA+Stop" to a non-cyclic one: they share a place.
    opt->addWidget(m_cbAA, 0, 0);
    opt->addWidget(m_cbEnterST, 1, 0);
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
    m_seDI = makeSpin(QStringLiteral("seDI"), 0, 4, QString(),
                      QStringLiteral("Anzahl Stellen Direktanwahl"), m_pnDI);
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
    connect(m_seDI, &QSpinBox::valueChanged, this, &TZemkvidF::seDIChange);

    m_seMW = makeSpin(QStringLiteral("seMW"), 10, 90, QStringLiteral(" %"),
                      QStringLiteral("Messwerthöhe in %"), page);
    di->addRow(QStringLiteral("Messwerte"), m_seMW);
    connect(m_seMW, &QSpinBox::valueChanged, this, &TZemkvidF::seMWChange);

    // Workers of a non-cyclic study.
    m_pnMA = new QWidget(page);
    m_pnMA->setObjectName(QStringLiteral("pnMA"));
    auto *ma = new QHBoxLayout(m_pnMA);
    ma->setContentsMargins(0, 0, 0, 0);
    ma->setSpacing(1);
    for (int i = 0; i < 10; ++i) {
        auto *b = new QPushButton(QStringLiteral("MA %1").arg(i + 1), m_pnMA);
        b->setObjectName(QStringLiteral("agbM%1").arg(i + 1));
        b->setMinimumHeight(40);
        b->setMinimumWidth(36);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { SetMAPos(i + 1); });
        m_workerButtons[size_t(i)] = b;
        ma->addWidget(b);
    }
    // Shown for a non-cyclic study only; hidden from the start so that the
    // window's first size does not make room for it.
    m_pnMA->hide();
    layout->addWidget(m_pnMA, 1);
    layout->addStretch(0);
    return page;
}

QWidget *TZemkvidF::buildDisturbancePage() {
    QHBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, "tsStoerungen", layout);
    // Begin, end, disturbance and process time act through the
    // disturbances of the recording; enabled when the window records.
    QList<QWidget *> buttons;
    const char *const names[] = {"agbST1", "agbST2", "agbST3", "agbST4"};
    const char *const captions[] = {"Beginn", "Ende", "Störung", "Prozesszeit"};
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = makeButton(
            QLatin1String(names[i]), QString::fromUtf8(captions[i]),
            i == 3 ? QStringLiteral("Die Prozesszeit wird mit Zeitgrad berechnet") : QString());
        b->setMinimumWidth(84);
        b->setEnabled(false);
        m_agbST[size_t(i)] = b;
        buttons << b;
    }
    connect(m_agbST[0], &QPushButton::clicked, this, [this] { m_dist->agbST1Click(); });
    connect(m_agbST[1], &QPushButton::clicked, this, [this] { m_dist->agbST2Click(); });
    connect(m_agbST[2], &QPushButton::clicked, this, [this] { m_dist->agbST3Click(); });
    connect(m_agbST[3], &QPushButton::clicked, this, [this] { m_dist->agbST4Click(); });
    m_agbST5 = makeButton(QStringLiteral("agbST5"), QString(), QStringLiteral("Zeiteinheit"));
    buttons << m_agbST5;
    for (QPushButton *b : makeStartButtons(QStringLiteral("1")))
        buttons << b;
    layout->addWidget(hBox(page, buttons));
    connect(m_agbST5, &QPushButton::clicked, this, [this] { btStartClick(m_agbST5); });
    return page;
}

QWidget *TZemkvidF::buildSimulationPage() {
    QGridLayout *grid = nullptr;
    QWidget *page = newPage(this, "tsSimulation", grid);
    // The kind of analysis and the numbers stand beside the buttons, or
    // above them where the window is too narrow for one row.
    auto *choices = new QWidget(page);
    auto *layout = new QHBoxLayout(choices);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(radioPair(m_rbZA, QStringLiteral("rbZA"), QStringLiteral("Zeit-Analyse"),
                                m_rbSVZ, QStringLiteral("rbSVZ"), QStringLiteral("SVZ-Analyse"),
                                page));
    m_rbZA->setChecked(true);
    connect(m_rbZA, &QRadioButton::clicked, this, [this] { rbZAClick(false); });
    connect(m_rbSVZ, &QRadioButton::clicked, this, [this] { rbZAClick(true); });

    m_cbTABELLE = new QComboBox(page);
    m_cbTABELLE->setObjectName(QStringLiteral("cbTABELLE"));
    for (const QString &line : m_s.simulationLines())
        m_cbTABELLE->addItem(line.section(u',', 0, 0));
    m_cbTABELLE->setToolTip(QStringLiteral("Tabelle der Ablaufabschnitte"));
    connect(m_cbTABELLE, &QComboBox::currentIndexChanged, this, &TZemkvidF::cbTABELLEChange);
    layout->addWidget(m_cbTABELLE);

    auto *numbers = new QWidget(page);
    auto *nl = new QFormLayout(numbers);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setVerticalSpacing(2);
    m_rgZG = makeSpin(QStringLiteral("rgZG"), 60, 200, QStringLiteral(" %"),
                      QStringLiteral("Zeitgrad in %"), numbers);
    m_rgZY = makeSpin(QStringLiteral("rgZY"), 1, 100, QString(),
                      QStringLiteral("Anzahl Zyklen erzeugen"), numbers);
    nl->addRow(QStringLiteral("Zeitgrad"), m_rgZG);
    nl->addRow(QStringLiteral("Zyklen"), m_rgZY);
    layout->addWidget(numbers);
    connect(m_rgZG, &QSpinBox::valueChanged, this, &TZemkvidF::rgZGChange);
    connect(m_rgZY, &QSpinBox::valueChanged, this, &TZemkvidF::rgZYChange);

    m_agbST6 = makeButton(QStringLiteral("agbST6"), QString(), QStringLiteral("Zeitgrad"));
    // "Simulation" is the simulation page's and "Detail-Analyse" the card
    // desk's (which enable them).
    QPushButton *simulation =
        makeButton(QStringLiteral("agbSimulation"), QStringLiteral("Simulation"),
                   QStringLiteral("Zyklen aus den Ablaufabschnitten"));
    simulation->setEnabled(false);
    QPushButton *detail = makeButton(QStringLiteral("agbSVZI"), QStringLiteral("Detail-Analyse"));
    detail->setEnabled(false);
    const QList<QPushButton *> starts = makeStartButtons(QStringLiteral("2"));
    m_seMW1 = makeSpin(QStringLiteral("seMW1"), 10, 90, QStringLiteral(" %"),
                       QStringLiteral("Messwerthöhe in %"), page);
    connect(m_seMW1, &QSpinBox::valueChanged, this, &TZemkvidF::seMWChange);
    QWidget *buttons = hBox(
        page, {m_agbST6, simulation, detail, starts.at(0), starts.at(1), starts.at(2), m_seMW1});
    grid->addWidget(choices, 0, 0, Qt::AlignLeft);
    grid->addWidget(buttons, 0, 1);
    page->installEventFilter(new WrapOnResize(page, choices, buttons));
    connect(m_agbST6, &QPushButton::clicked, this, [this] { btStartClick(m_agbST6); });
    return page;
}

QWidget *TZemkvidF::buildResultPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, "tsErgebnis", layout);

    QPushButton *save =
        makeButton(QStringLiteral("agbSpeichern3"), QStringLiteral("Daten Speichern"));
    connect(save, &QPushButton::clicked, this, &TZemkvidF::agbSpeichernClick);
    // The evaluation and the spreadsheet export have their own commands;
    // their buttons are placed here for them.
    QPushButton *result =
        makeButton(QStringLiteral("gbErgebnis"), QStringLiteral("Ergebnis  berechnen"));
    result->setEnabled(false);
    QPushButton *excel = makeButton(QStringLiteral("gbExcel"), QStringLiteral("Excel-Export"));
    excel->setEnabled(false);
    layout->addWidget(hBox(page, {save, result, excel}));

    m_scrollZA = formArea(QStringLiteral("ScrollBoxZA"), QStringLiteral("ZEMKZT00"), page);
    m_scrollSVZ = formArea(QStringLiteral("ScrollBoxSVZ"), QStringLiteral("ZEMKSV02"), page);
    layout->addWidget(m_scrollZA, 1);
    layout->addWidget(m_scrollSVZ, 1);
    m_scrollSVZ->hide();
    m_formZT00 = new RecordFormBinder(m_scrollZA->widget(), QStringLiteral("00"), this);
    m_formSV02 = new RecordFormBinder(m_scrollSVZ->widget(), QStringLiteral("02"), this);
    return page;
}

QWidget *TZemkvidF::buildDataPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, "tsDaten", layout);
    auto *split = new QSplitter(Qt::Vertical, page);
    split->setChildrenCollapsible(false);

    m_scrollA1 = formArea(QStringLiteral("ScrollBoxA1"), QStringLiteral("ZEMKZT10"), split);
    m_scrollA2 = formArea(QStringLiteral("ScrollBoxA2"), QStringLiteral("ZEMKSV12"), split);
    split->addWidget(m_scrollA1);
    split->addWidget(m_scrollA2);
    m_scrollA2->hide();
    m_formZT10 = new RecordFormBinder(m_scrollA1->widget(), QStringLiteral("10"), this);
    m_formSV12 = new RecordFormBinder(m_scrollA2->widget(), QStringLiteral("12"), this);
    for (RecordFormBinder *form : {m_formZT10, m_formSV12}) {
        connect(form, &RecordFormBinder::controlEntered, this,
                [this](const QString &name, const QString &text) { m_we.fxx_Enter(name, text); });
        connect(form, &RecordFormBinder::controlLeft, this,
                [this](const QString &name, const QString &text) { m_we.fxx_Exit(name, text); });
    }

    // The work-element group box comes here while the page is shown.
    auto *aaSlot = new QWidget(split);
    m_dataAaSlot = new QVBoxLayout(aaSlot);
    m_dataAaSlot->setContentsMargins(0, 0, 0, 0);
    // Empty when the splitter first divides the page, it would get no
    // height at all, and the elements whose points the page shows could not
    // be chosen.
    aaSlot->setMinimumHeight(aaSlot->fontMetrics().height() * 10);
    split->addWidget(aaSlot);

    auto *mwd = new QGroupBox(QStringLiteral("Messwerte"), split);
    auto *ml = new QVBoxLayout(mwd);
    ml->setContentsMargins(4, 4, 4, 4);
    m_vMWD = makeView(m_s.StringGridMWD);
    ml->addWidget(m_vMWD);
    split->addWidget(mwd);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 3);
    split->setStretchFactor(3, 2);
    layout->addWidget(split);
    return page;
}

QWidget *TZemkvidF::buildOptimisationPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = newPage(this, "tsOptimierung", layout);
    auto *box = new QGroupBox(QStringLiteral("Maßnahmen"), page);
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(4, 4, 4, 4);
    m_vO = makeView(m_s.StringGridO);
    bl->addWidget(m_vO);
    QPushButton *calc = makeButton(QStringLiteral("agbRechAmort"), QStringLiteral("Berechnen"),
                                   QStringLiteral("Investitionen der Maßnahmen summieren"));
    bl->addWidget(hBox(box, {calc}));
    layout->addWidget(box, 1);
    return page;
}

// --- Wiring --------------------------------------------------------------------------

void TZemkvidF::wireGrids() {
    StringGrid &aa = m_s.StringGridAA;
    // Cell choices: fields with choices take the double click themselves.
    auto choices = [this](StringGrid &grid) {
        return [this, &grid](int row, int col) {
            if (row < 1 || col < 1) return false;
            if (m_we.cellChoices(grid, col).isEmpty()) {
                // A double click on a text cell edits it: the editing mode
                // comes on and the view opens the editor.
                if (grid.rowSelect() && !grid.isCheckBoxColumn(col)) {
                    grid.setCurrentCell(row, col);
                    enterEditMode();
                }
                return false;
            }
            grid.setCurrentCell(row, col);
            m_we.StringGridAADblClick(grid);
            return true;
        };
    };
    auto focus = [this](GridView *view, StringGrid &grid) {
        connect(view, &GridView::entered, this, [this, &grid] {
            m_we.gridEnter(grid);
            updateEditAction();
        });
        connect(view, &GridView::left, this, [this] { m_we.gridExit(); });
        connect(view, &GridView::cellEdited, this, [this] { m_s.setModified(); });
        connect(view, &GridView::checkBoxToggled, this, [this, &grid](int row, int col, bool on) {
            m_we.checkBoxChange(grid, row, col, on);
        });
        connect(&grid, &StringGrid::rowSelectChanged, this, &TZemkvidF::updateEditAction);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &p) {
            if (QMenu *menu = menuBar()->findChild<QMenu *>(QStringLiteral("PopupMenuGrid")))
                menu->popup(view->viewport()->mapToGlobal(p));
        });
    };
    auto keys = [this](StringGrid &grid) {
        return [this, &grid](int key) {
            if (key == Qt::Key_F2 && grid.rowSelect()) {
                // F2 edits the cell: the editing mode comes on, the view
                // then opens the editor as for F2 in any table.
                enterEditMode();
                return false;
            }
            const bool used = m_we.gridKeyDown(grid, key);
            updateDirectDial();
            // Typing into a table that selects rows does nothing: say how
            // to edit, in this window's status line, instead of swallowing
            // the keys silently.
            if (!used && grid.rowSelect() && key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
                statusBar()->showMessage(
                    tx(QStringLiteral("Zum Bearbeiten einer Zelle: F2, Doppelklick auf die "
                                      "Zelle oder Bearbeiten › Bearbeitungsmodus")),
                    10000);
            // Down goes on to the grid after a row was appended at the end:
            // the cursor moves onto the new row.
            return used && key != Qt::Key_Down;
        };
    };

    // Work elements.
    focus(m_vAA, aa);
    m_vAA->keyHandler = keys(aa);
    m_vAA->doubleClickHandler = choices(aa);
    connect(m_vAA, &GridView::cellSelected, this,
            [this, &aa](int row, int col) { m_we.StringGrid1SelectCell(aa, col, row); });
    connect(&aa, &StringGrid::currentCellChanged, this, [this](int row, int) {
        m_we.StringGridAARowChanging(row);
        if (m_pc1->currentIndex() == PageDaten) showElementForm();
    });
    connect(m_vAA, &GridView::cellClicked, this,
            [this](int row, int col) { m_we.StringGridAAClick(row, col); });
    connect(m_vAA, &GridView::fixedCellClicked, this, [this, &aa](int col, int row) {
        m_we.fixedCellClick(aa, col, row);
        updateEditAction();
    });

    // Measured values, cycles, intervals.
    focus(m_v1, m_s.StringGrid1);
    m_v1->keyHandler = keys(m_s.StringGrid1);
    connect(m_v1, &GridView::cellSelected, this,
            [this](int row, int col) { m_we.StringGrid1SelectCell(m_s.StringGrid1, col, row); });
    connect(m_v1, &GridView::fixedCellClicked, this, &TZemkvidF::StringGrid1FixedCellClick);
    focus(m_v2, m_s.StringGrid2);
    connect(m_v2, &GridView::cellSelected, this,
            [this](int row, int col) { m_we.StringGrid1SelectCell(m_s.StringGrid2, col, row); });
    focus(m_v3, m_s.StringGrid3);
    // A double click on a measured row positions the player there; on an
    // interval cell with choices it offers them instead. What the view does
    // with a double click besides (an editor in editing mode) stays.
    for (GridView *view : {m_v1, m_v2}) {
        StringGrid *grid = view->grid();
        view->doubleClickHandler = [this, grid](int row, int) {
            StringGrid1DblClick(*grid, row);
            return false;
        };
    }
    m_v3->doubleClickHandler = [this, intervalChoices = choices(m_s.StringGrid3)](int row,
                                                                                  int col) {
        if (intervalChoices(row, col)) return true;
        StringGrid1DblClick(m_s.StringGrid3, row);
        return false;
    };
    connect(m_v3, &GridView::fixedCellClicked, this,
            [this](int col, int row) { m_we.fixedCellClick(m_s.StringGrid3, col, row); });

    // Measures.
    focus(m_vO, m_s.StringGridO);
    connect(m_vO, &GridView::entered, this, [this] { m_we.StringGridOEnter(); });
    m_vO->keyHandler = [this](int key) { return m_we.StringGridOKeyDown(key); };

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
        m_vSVZ->setFont(font);
    }
    const QString measured = par.value(QStringLiteral("MWFont"));
    if (!measured.isEmpty()) m_gbMW->setFont(FontOfText(measured, m_gbMW->font()));
}

void TZemkvidF::restorePosition() {
    if (RestoreFormPos(this, m_s.parameters(), QLatin1String(kFormName))) return;
    resize(1180, 820);
    move(0, 0);
}

void TZemkvidF::storePosition() {
    StoreFormPos(this, m_s.parameters(), QLatin1String(kFormName));
}

// --- Catalog lists -------------------------------------------------------------------------

void TZemkvidF::fillListBox(int xBox, const QStringList &xItems) {
    m_we.setListBoxItems(WorkElements::ListBox(xBox), xItems);
    QListWidget *list = m_lists[size_t(xBox)];
    list->clear();
    list->addItems(xItems);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setToolTip(list->item(i)->text());
    if (xBox == WorkElements::lbZART && m_pnZART)
        applyListPanelWidth(m_pnZART, m_btZart, "pnZART", 90);
}

bool TZemkvidF::loadCatalog(const char *xKind, QPushButton *xButton, int xBox, bool xInteractive) {
    // A missing catalog leaves its list and button as they are.
    if (!QFileInfo::exists(m_catalogs->catalogFile(QLatin1String(xKind)))) return false;
    QString caption = xButton->text();
    const QStringList items = m_catalogs->loadPage(QLatin1String(xKind), caption, xInteractive);
    // The page of all entries is named in the program language.
    xButton->setText(caption == m_catalogs->allPageName() ? tx(caption) : caption);
    if (xBox >= 0) fillListBox(xBox, items);
    return true;
}

void TZemkvidF::fillCatalogs() {
    loadCatalog(Catalogs::kGroups, m_agbGruppe, -1, false);
    loadCatalog(Catalogs::kVorg, m_btVorg, WorkElements::lbVORG, false);
    loadCatalog(Catalogs::kZart, m_btZart, WorkElements::lbZART, false);
}

void TZemkvidF::SetLG() {
    const int start = m_catalogs->ratingStart();
    m_btLG->setText(QString::number(start));
    fillListBox(WorkElements::lbLG, Catalogs::ratingList(start));
}

void TZemkvidF::listBoxClicked(int xBox, int xIndex, bool xDouble) {
    const auto box = WorkElements::ListBox(xBox);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (xDouble) {
        // The first click of this double click may have chosen the item
        // already (it was the item clicked before): one choice is enough.
        const bool chosen = m_choiceBox == xBox && m_choiceIndex == xIndex &&
                            now - m_choiceTime <= QApplication::doubleClickInterval();
        m_choiceBox = -1;
        if (!chosen) m_we.lbAWClick(box, xIndex, true);
        return;
    }
    m_choiceBox = -1;
    QString feld;
    if (m_we.AWClick(box, xIndex, false, feld).isEmpty()) return;
    m_choiceBox = xBox;
    m_choiceIndex = xIndex;
    m_choiceTime = now;
    m_we.lbAWClick(box, xIndex, true);
}

void TZemkvidF::btZartClick() {
    loadCatalog(Catalogs::kZart, m_btZart, WorkElements::lbZART, true);
}

void TZemkvidF::btVorgClick() {
    loadCatalog(Catalogs::kVorg, m_btVorg, WorkElements::lbVORG, true);
}

void TZemkvidF::agbGruppeClick() {
    // Only the group changes; the activity list follows with its next page.
    loadCatalog(Catalogs::kGroups, m_agbGruppe, -1, true);
}

void TZemkvidF::btLGClick() {
    if (m_catalogs->chooseRatingStart() >= 0) SetLG();
}

void TZemkvidF::loadSvzCodes(bool xInteractive) {
    QString caption = m_agbSVZ->text();
    const QStringList items =
        m_catalogs->loadPage(QLatin1String(Catalogs::kCode), caption, xInteractive);
    if (!QFileInfo::exists(m_catalogs->catalogFile(QLatin1String(Catalogs::kCode)))) return;
    m_agbSVZ->setText(caption);
    StringGrid &svz = m_s.StringGridSVZ;
    const auto width = [&svz](const QString &s) { return svz.textWidth(s); };
    const QString title = m_s.store().ReadGridTabTitel(svz.objectName(), QStringLiteral("ZEMKSVI0"),
                                                       m_s.parameters(), width);
    int breite = 0;
    m_s.ReadGridTabDaten(svz, title, u'\n' + items.join(u'\n'), false, 0, breite);
}

void TZemkvidF::agbSVZClick() {
    loadSvzCodes(true);
}

void TZemkvidF::agbSVZAClick() {
    const QStringList names = Catalogs::svzLevelNames(m_s.dataModule().definitionLines());
    const int level = m_catalogs->chooseSvzLevel(names);
    if (level < 0) return;
    m_agbSVZA->setText(names.value(level));
    // The new level's codes, on the page stored for that level.
    loadSvzCodes(false);
}

// --- Pages ----------------------------------------------------------------------------------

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
    const QString title = msg("PGMV36");
    m_gbAA->setTitle(title.isEmpty() ? QStringLiteral("Ablaufabschnitte") : title);
    m_we.setWindowPage(xPage);
    m_we.setMeasuresShown(xPage == PageErgebnis || xPage == PageOptimierung);

    if (xPage == PageErgebnis) {
        const bool svz = m_s.analysis() == StudySession::Analysis::SV;
        m_scrollZA->setVisible(!svz);
        m_scrollSVZ->setVisible(svz);
        const QString table = svz ? QStringLiteral("ZEMKSV02") : QStringLiteral("ZEMKZT00");
        if (m_shownHeader != table) {
            m_shownHeader = table;
            showHeaderForm();
        }
    }
    if (xPage == PageDaten) {
        m_dataAaSlot->addWidget(m_gbAA);
        const bool svz = m_s.analysis() == StudySession::Analysis::SV;
        m_scrollA1->setVisible(!svz);
        m_scrollA2->setVisible(svz);
        showElementForm();
    } else if (m_gbAA->parentWidget() != m_videoAaSlot->parentWidget()) {
        m_videoAaSlot->addWidget(m_gbAA);
    }
    if (xPage == PageVideo && m_previousPage == PageErgebnis) storeHeaderForm();
    if (xPage == PageOptimierung) m_we.filterMeasures(m_s.StringGridAA.currentRow());
    if (m_previousPage == PageVideo && xPage != PageVideo) m_s.Read_Daten();
    m_previousPage = xPage;
}

void TZemkvidF::PageControl2Change(int xPage) {
    m_we.PageControl2Change(xPage);
    m_s.SeTAdvStringGrid(measuredIndexOfPage(xPage));
    m_gbMW->setTitle(tx(QStringLiteral("Messwerte ")) + m_pc2->tabText(xPage).trimmed());
    // Card programs are offered on the simulation page only. "HTML-Karten"
    // is always there, disabled with a hint while its program is missing,
    // so that the user learns it exists.
    const bool simulation = xPage == PageSimulation;
    m_actHtml->setVisible(simulation);
    m_actBmp->setVisible(simulation && m_bmpCards);
    if (QMenu *cards = menuBar()->findChild<QMenu *>(QStringLiteral("Karten1")))
        cards->menuAction()->setVisible(m_actHtml->isVisible() || m_actBmp->isVisible());
    updateEditAction();
}

void TZemkvidF::showMeasuredGrid(int xIndex) {
    m_mwStack->setCurrentIndex(std::clamp(xIndex, 0, 2));
    SetpnMW(xIndex == StudySession::Grid1 ? 0 : xIndex == StudySession::Grid3 ? 2 : 1);
    SetPGM();
}

void TZemkvidF::SetpnMW(int xLayout) {
    const ProgramParameters &par = m_s.parameters();
    const bool svz = m_s.analysis() == StudySession::Analysis::SV;
    const bool activities = par.checkBoxState(QStringLiteral("cbPLZ"));
    switch (xLayout) {
    case 0:
        m_pnLG->setVisible(par.value(QStringLiteral("cbLG"), QStringLiteral("1")) ==
                           QLatin1String("1"));
        m_pnZART->setVisible(true);
        m_pnVORG->setVisible(activities);
        m_mwStack->setVisible(true);
        m_pnSVZ->setVisible(false);
        break;
    case 2:
        m_pnLG->setVisible(false);
        m_pnZART->setVisible(true);
        m_pnVORG->setVisible(false);
        m_mwStack->setVisible(true);
        m_pnSVZ->setVisible(false);
        break;
    default:
        m_pnLG->setVisible(false);
        m_pnZART->setVisible(!svz);
        m_pnVORG->setVisible(!svz);
        m_mwStack->setVisible(!svz);
        m_pnSVZ->setVisible(svz);
        break;
    }
}

void TZemkvidF::SetMWH() {
    const int percent =
        std::clamp(m_s.parameters().intValue(QStringLiteral("DatenMW"), 50), 10, 90);
    const int total = std::max(100, m_split->height());
    m_split->setSizes({total * percent / 100, total - total * percent / 100});
}

void TZemkvidF::SetPGM() {
    if (!m_pnDI) return;
    const Disturbances::Layout l = m_dist ? m_dist->SetPGM() : Disturbances::layoutFor(m_s);
    m_rbZyk->setChecked(l.cyclic);
    m_rbNZyk->setChecked(!l.cyclic);
    m_pnDI->setVisible(l.directDial);
    m_cbEnterST->setVisible(l.enterStop);
    m_pnMA->setVisible(l.workers);
    if (l.recordingPage) {
        // The title of the cycle or worker column is set with the layout.
        StringGrid &g = m_s.StringGrid1;
        if (g.gridColumnCount() > 2) g.setCell(0, 2, tx(g.cell(0, 2)));
        m_agbSplitt->setText(l.splitCaption.isEmpty() ? QStringLiteral("Splitten")
                                                      : l.splitCaption);
        m_cbAA->setVisible(l.elementLimit);
        m_pnNZ->setVisible(l.nonCyclicOptions);
        if (l.workers) SetMA();
    }
    updateDirectDial();
}

void TZemkvidF::SetMA() {
    const int count = std::clamp(m_s.parameters().intValue(QStringLiteral("MAAnz"), 3), 1, 10);
    for (int i = 0; i < 10; ++i) {
        QPushButton *b = m_workerButtons[size_t(i)];
        b->setVisible(i < count);
        b->setText(count <= 5 ? tx(QStringLiteral("MA %1")).arg(i + 1)
                              : QStringLiteral("M%1").arg(i + 1));
        QFont f = b->font();
        f.setPointSize(11);
        b->setFont(f);
    }
    SetMAPos(1);
}

void TZemkvidF::SetMAPos(int xPos) {
    m_s.setCurrentWorker(xPos);
    for (int i = 0; i < 10; ++i)
        m_workerButtons[size_t(i)]->setStyleSheet(
            i + 1 == xPos ? QStringLiteral("QPushButton { background: #e03030; color: white; }")
                          : QStringLiteral("QPushButton { background: #7fdfff; }"));
}

// --- Commands --------------------------------------------------------------------------------

void TZemkvidF::setRecording(RecordingEngine *xEngine, Disturbances *xDisturbances,
                             StudyClock *xClock) {
    m_engine = xEngine;
    m_dist = xDisturbances;
    m_clock = xClock;
    for (QPushButton *b : {m_agbStopp, m_agbSplitt, m_agbDel, m_agbPos})
        b->setEnabled(m_engine != nullptr);
    m_actMwInsert->setEnabled(m_engine != nullptr);
    m_actMwDelete->setEnabled(m_engine != nullptr);
    for (QPushButton *b : m_agbST)
        b->setEnabled(m_dist != nullptr);
    if (m_engine) {
        // The markers' title is the engine's cell of StringGrid1 (the
        // view's corner); the split button shows the split marker.
        connect(m_engine, &RecordingEngine::markersChanged, this,
                [this](const QString &, bool xSplitDown) { m_agbSplitt->setChecked(xSplitDown); });
        connect(m_engine, &RecordingEngine::posCaptionChanged, this,
                [this](const QString &xCaption) {
                    m_agbPos->setText(xCaption.isEmpty() ? QStringLiteral("Lösch Pos") : xCaption);
                });
        connect(m_engine, &RecordingEngine::focusWorkElements, this, [this] { m_vAA->setFocus(); });
        connect(m_engine, &RecordingEngine::videoControlHidden, this, &TZemkvidF::hideVideoControl);
        m_engine->resetForStudy();
    }
    if (m_dist) {
        connect(m_dist, &Disturbances::captionsChanged, this, &TZemkvidF::showDisturbanceCaptions);
        showDisturbanceCaptions();
    }
    SetPGM();
}

void TZemkvidF::showDisturbanceCaptions() {
    // A button keeps its title until it has measured something.
    const QString captions[] = {m_dist->beginCaption(), m_dist->endCaption(),
                                m_dist->disturbanceCaption(), m_dist->processCaption()};
    for (size_t i = 0; i < m_agbST.size(); ++i)
        if (!captions[i].isEmpty()) m_agbST[i]->setText(captions[i]);
    m_applying = true;
    m_rgZG->setValue(
        std::clamp(m_dist->timeDegree(), Disturbances::kMinDegree, Disturbances::kMaxDegree));
    m_applying = false;
    m_agbST6->setText(m_dist->degreeCaption());
}

bool TZemkvidF::vReadDatList(const QString &xFile) {
    m_applying = true;
    m_shownHeader.clear();
    m_pc1->setCurrentIndex(PageVideo);
    m_previousPage = PageVideo;
    m_we.setWindowPage(PageVideo);
    m_applying = false;
    m_gbAA->setTitle(msg("PGMV36").isEmpty() ? QStringLiteral("Ablaufabschnitte") : msg("PGMV36"));
    if (m_gbAA->parentWidget() != m_videoAaSlot->parentWidget()) m_videoAaSlot->addWidget(m_gbAA);
    // A refused document (the session has said why) leaves the study shown.
    if (!m_s.vReadDatList(xFile)) return false;
    refreshAfterLoad();
    if (m_engine) m_engine->resetForStudy();
    return true;
}

void TZemkvidF::Datei_Neu() {
    storeHeaderForm();
    m_s.Datei_Neu();
    m_shownHeader.clear();
    m_cbVideoSt->setChecked(false);
    m_applying = true;
    m_pc2->setCurrentIndex(m_s.lowerPage());
    m_applying = false;
    PageControl2Change(m_s.lowerPage());
    // The new study starts in editing mode on its first element row.
    m_s.setEditModeTicked(true);
    m_s.StringGridAA.setRowSelect(false);
    refreshAfterLoad();
    if (m_engine) m_engine->resetForStudy();
}

void TZemkvidF::refreshAfterLoad() {
    m_applying = true;
    const bool svz = m_s.analysis() == StudySession::Analysis::SV;
    m_rbZA->setChecked(!svz);
    m_rbSVZ->setChecked(svz);
    m_rgZG->setValue(std::clamp(m_s.simulationRating(), 60, 200));
    m_rgZY->setValue(std::clamp(m_s.simulationCycles(), 1, 100));
    m_agbST6->setText(msg("PGMV09") + u'\n' + QString::number(m_rgZG->value()));
    if (!m_s.svzCaption().isEmpty()) m_agbSVZ->setText(m_s.svzCaption());
    m_applying = false;
    showMeasuredGrid(m_s.currentMeasuredIndex());
    SetPGM();
    StartCaption();
    updateEditAction();
    m_vAA->scrollToTop();
}

void TZemkvidF::agbSpeichernClick() {
    storeHeaderForm();
    m_s.agbSpeichernClick();
}

bool TZemkvidF::clockMode() const {
    // Without a video the study clock stands in for the player.
    return m_s.mainWindow().mediaLength() <= 0;
}

void TZemkvidF::agbvStartClick() {
    if (LastUsedRow(m_s.StringGridAA) > 0) {
        if (m_s.studyPath().isEmpty()) {
            m_s.dialogs().message(msg("PGMV42"));
            m_s.setModified();
        }
        storeHeaderForm();
        m_s.CheckSave(StudySession::Save);
    }
    if (clockMode() && m_clock) {
        // Without a video the study clock stands in for the player; once
        // it runs, "Start" leaves it running.
        if (!m_clock->isRunning()) m_clock->StartUhr();
    } else {
        emit playToggleRequested();
    }
    if (m_s.isCyclic() && m_pc1->currentIndex() == PageVideo && m_pc2->currentIndex() == PageZeit)
        m_vAA->setFocus();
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
    m_s.setHeaderValue(QStringLiteral("DOD_START"), QString::number(position));
    m_s.setModified();
    m_s.SetStart();
    main.btnStop();
}

void TZemkvidF::StringGrid1FixedCellClick(int xCol, int xRow) {
    // The title of column 0 carries the direction marker of a cyclic study.
    if (m_engine) m_engine->StringGrid1FixedCellClick(xCol, xRow);
}

void TZemkvidF::checkBoxClicked(QCheckBox *xBox, bool xOn) {
    if (m_applying) return;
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
        for (const auto &[option, handler] : options) {
            if (name == QLatin1String(option)) {
                (m_engine->*handler)(xOn);
                return;
            }
        }
    }
    if (xBox == m_cbVideoSt) {
        // Video control is switched off: the box only stores its state.
        m_s.setVideoControl(xOn);
        xBox->hide();
        return;
    }
    m_s.parameters().setCheckBoxState(name, xOn);
    if (xBox == m_cbEnterST) m_vAA->setFocus();
    if (name == QLatin1String("cbPLZ")) showMeasuredGrid(m_s.currentMeasuredIndex());
}

void TZemkvidF::rbZyklischClick(bool xCyclic) {
    if (m_applying || xCyclic == m_s.isCyclic()) return;
    m_s.setCyclic(xCyclic);
    m_s.setModified();
}

void TZemkvidF::rbZAClick(bool xSvz) {
    if (m_applying) return;
    m_we.rbZAClick(xSvz);
    m_shownHeader.clear();
}

void TZemkvidF::cbTABELLEChange(int xIndex) {
    if (m_applying || xIndex < 0) return;
    m_s.setTableChooser(xIndex);
    m_s.SetAA(0);
}

void TZemkvidF::setWorkbench(Workbench *xBench) {
    m_bench = xBench;
    if (!m_bench) return;
    addUndoActions(m_editMenu, *m_bench, this);
    for (GridView *view : findChildren<GridView *>())
        view->cellDelegate()->setEditPath([this](const std::function<void()> &xChange) {
            editStudy(QStringLiteral("Zelle ändern"), xChange);
        });
    // An undo or redo may have put other header values back: the spin boxes
    // show the study's.
    connect(m_bench, &Workbench::studyRestored, this, [this] {
        m_applying = true;
        m_rgZG->setValue(std::clamp(m_s.simulationRating(), 60, 200));
        m_rgZY->setValue(std::clamp(m_s.simulationCycles(), 1, 100));
        m_applying = false;
    });
}

void TZemkvidF::editStudy(const QString &xName, const std::function<void()> &xChange) {
    if (m_bench)
        m_bench->edit(xName, xChange);
    else
        xChange();
}

// The rating and the cycles are header values of the study: a change is an
// edit (undoable, and the study is modified).
void TZemkvidF::rgZGChange(int xValue) {
    m_agbST6->setText(msg("PGMV09") + u'\n' + QString::number(xValue));
    if (m_applying) return;
    editStudy(QStringLiteral("Kopfsatz ändern"), [&] {
        if (m_dist) {
            m_dist->setTimeDegree(xValue);
            return;
        }
        m_s.setSimulationRating(xValue);
        m_s.setHeaderValue(QStringLiteral("DOD_LG"), QString::number(xValue));
    });
}

void TZemkvidF::rgZYChange(int xValue) {
    if (m_applying) return;
    editStudy(QStringLiteral("Kopfsatz ändern"), [&] {
        m_s.setSimulationCycles(xValue);
        m_s.setHeaderValue(QStringLiteral("DOD_ZYK"), QString::number(xValue));
    });
}

void TZemkvidF::seMWChange(int xValue) {
    if (m_applying) return;
    m_applying = true;
    m_seMW->setValue(xValue);
    m_seMW1->setValue(xValue);
    m_applying = false;
    m_s.parameters().setValue(QStringLiteral("DatenMW"), xValue);
    SetMWH();
}

void TZemkvidF::seDIChange(int xValue) {
    if (m_applying) return;
    m_we.setDirectDialDigits(xValue);
    if (m_s.isCyclic() && m_pc2->currentIndex() <= PageStoerung) m_vAA->setFocus();
}

void TZemkvidF::updateDirectDial() {
    if (m_diBuffer) m_diBuffer->setText(m_we.directDialBuffer());
}

void TZemkvidF::BearbeitungsmodusClick() {
    m_we.BearbeitungsmodusClick();
    updateEditAction();
}

void TZemkvidF::enterEditMode() {
    if (!m_s.editModeTicked())
        m_we.BearbeitungsmodusClick();
    else if (StringGrid *grid = m_we.focusGrid())
        SetRowSelect(*grid, false);
    updateEditAction();
}

void TZemkvidF::updateEditAction() {
    if (m_actEdit) m_actEdit->setChecked(m_s.editModeTicked());
}

void TZemkvidF::Tabellelschen1Click() {
    if (StringGrid *grid = m_we.focusGrid()) m_s.Tabellelschen(*grid);
}

void TZemkvidF::AlleMesswertelschen1Click() {
    if (m_s.AlleMesswertelschen()) m_cbVideoSt->setChecked(false);
}

void TZemkvidF::clipboardCommand(int xCommand) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    QString text;
    switch (xCommand) {
    case Cut:
        if (m_we.Ausschneiden1Click(text)) clipboard->setText(text);
        break;
    case Copy:
        if (m_we.Kopieren1Click(text)) clipboard->setText(text);
        break;
    case Paste:
        m_we.Einfgen1Click(clipboard->text());
        break;
    default:
        if (m_we.Zwischenspeicher1Click(text)) clipboard->setText(text);
        break;
    }
}

// --- Record forms -------------------------------------------------------------------------

void TZemkvidF::showHeaderForm() {
    if (m_shownHeader.isEmpty()) return;
    RecordFormBinder *binder = m_shownHeader == QLatin1String("ZEMKSV02") ? m_formSV02 : m_formZT00;
    const QStringList values = m_s.recordValues(m_shownHeader);
    m_s.FormReadSatz(binder->form(), values, m_shownHeader, 0);
    binder->showForm();
}

bool TZemkvidF::storeHeaderForm() {
    if (m_shownHeader.isEmpty()) return false;
    RecordFormBinder *binder = m_shownHeader == QLatin1String("ZEMKSV02") ? m_formSV02 : m_formZT00;
    QStringList values = m_s.recordValues(m_shownHeader);
    binder->readControls();
    if (!m_s.FormWriteSatz(binder->form(), values, m_shownHeader, 0)) return false;
    m_s.setRecordValues(m_shownHeader, values);
    m_s.setModified();
    return true;
}

void TZemkvidF::showElementForm() {
    const bool svz = m_s.analysis() == StudySession::Analysis::SV;
    RecordFormBinder *binder = svz ? m_formSV12 : m_formZT10;
    const QString table = svz ? QStringLiteral("ZEMKSV12") : QStringLiteral("ZEMKZT10");
    // The cells are taken by field name: a structured work plan in the grid
    // shares the element form of ZEMKZT10.
    StringGrid &aa = m_s.StringGridAA;
    QStringList values;
    for (const QString &field : m_s.store().fieldList(table)) {
        const int col = m_s.store().gridColumn(aa.objectName(), field);
        values << (col >= 0 ? aa.cell(aa.currentRow(), col) : QString());
    }
    m_s.FormReadSatz(binder->form(), values, table, 0);
    binder->showForm();
}

// --- Time base -------------------------------------------------------------------------------

void TZemkvidF::LastFZPos() {
    m_s.LastFZPos();
}

void TZemkvidF::SetTimeVar(qint64 xTime, bool xPlayToNext) {
    if (m_engine) m_engine->SetTimeVar(xTime, xPlayToNext);
}

void TZemkvidF::SetFramePos(double xPos) {
    if (m_engine) m_engine->SetFramePos(xPos);
}

void TZemkvidF::SetRowStart(qint64 xPos) {
    if (m_engine) m_engine->SetRowStart(xPos);
}

void TZemkvidF::SetFrameMW(int ok, double xLengthValue) {
    if (m_engine) m_engine->SetFrameMW(ok, xLengthValue);
}

void TZemkvidF::SyncAA() {
    if (m_engine) m_engine->SyncAA();
}

double TZemkvidF::GetRowFZHM() {
    return m_engine ? m_engine->GetRowFZHM() : 0;
}

void TZemkvidF::clearExplicitSelection() {
    if (m_engine) m_engine->clearExplicitSelection();
}

void TZemkvidF::resetFollowedTime() {
    if (m_engine) m_engine->setFollowedTime(0);
}

void TZemkvidF::hideVideoControl() {
    m_cbVideoSt->hide();
}

void TZemkvidF::StringGrid1DblClick(StringGrid &xGrid, int xRow) {
    if (!m_engine || &xGrid != &m_s.currentMeasuredGrid()) return;
    if (xRow < 1 || xRow >= xGrid.gridRowCount()) return;
    if (!m_s.mainWindow().IsPlaying()) emit checkEndeRequested();
    m_engine->setFollowing(false);
    SelectRow(xGrid, xRow);
    m_engine->SyncAA();
    m_engine->SetPosMGrid();
    // Positioning selects the row whose time the player now shows (the
    // one above); the clicked row stays, and so does its element, which a
    // point recorded now would move.
    SelectRow(xGrid, xRow);
    m_engine->SyncAA();
    m_engine->setFollowing(true);
    emit showVideoRequested();
}

void TZemkvidF::positionAtPoint(int xRow) {
    StringGrid1DblClick(m_s.currentMeasuredGrid(), xRow);
}

void TZemkvidF::selectFirstMeasuredRow() {
    SelectRow(m_s.currentMeasuredGrid(), 1);
}

void TZemkvidF::selectFirstElementQuietly() {
    // Only the view follows: no reactions of a user's selection run.
    QSignalBlocker block(m_vAA);
    SelectRow(m_s.StringGridAA, 1);
}

void TZemkvidF::setElementRowSelect() {
    SetRowSelect(m_s.StringGridAA, true);
}

// --- Main window calls -----------------------------------------------------------------------

void TZemkvidF::timeUnitChanged() {
    m_s.ReadColEHT(m_s.StringGrid1, DefinitionStore::MeasuredTriple, 1);
    m_s.ReadColEHT(m_s.StringGrid2, DefinitionStore::MeasuredTriple, 1);
    m_s.ReadColEHT(m_s.StringGrid3, DefinitionStore::IntervalTriple, 1);
    m_s.ReadColEHT_EZ(m_s.StringGrid3);
    m_agbST5->setText(msg("PGMV04") + u'\n' + TimeUnits::unitName(m_s.timeUnits().currentUnit()));
    m_s.SetStart();
}

void TZemkvidF::settingsChanged() {
    reloadTimeTypePointers();
    m_s.relayoutMeasuredGrids();
    applyListPanelWidth(m_pnLG, m_btLG, "pnLG", 50);
    applyListPanelWidth(m_pnZART, m_btZart, "pnZART", 90);
    applyFonts();
    SetLG();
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

GridView *TZemkvidF::viewOf(const StringGrid &xGrid) const {
    for (GridView *v : {m_v1, m_v2, m_v3, m_vAA, m_vO, m_vSVZ, m_vMWD})
        if (v && v->grid() == &xGrid) return v;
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
    m_s.FormClose(m_clock);
    storePosition();
    event->accept();
    emit closed();
}
