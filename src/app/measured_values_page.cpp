// The measured-value panel of the data window; see measured_values_page.h.
#include "app/measured_values_page.h"

#include "app/data_window.h"
#include "app/elided_button.h"
#include "widgets/grid_view.h"
#include "app/page_widgets.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "study/catalogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/recording_engine.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace PageWidgets;

// Builds the measured-value group box from left to right: the LG, ZART and VORG list panels, a
// stack with the three measured grids, and the SVZ panel with its own grid. buildListPanel stores
// each panel's button and list in members through reference parameters. The signal loop at the end
// reads m_lists, so it must come after all three panels exist.
MeasuredValuesPanel::MeasuredValuesPanel(TZemkvidF &xWindow, QWidget *xParent)
    : QObject(&xWindow), m_w(xWindow) {
    StudySession &s = m_w.session();
    m_gbMW = new QGroupBox(QStringLiteral("Messwerte"), xParent);
    m_gbMW->setObjectName(QStringLiteral("gbMW"));
    auto *mw = new QHBoxLayout(m_gbMW);
    mw->setContentsMargins(4, 4, 4, 4);
    mw->setSpacing(4);
    m_pnLG = buildListPanel(QStringLiteral("LG"), m_btLG, m_lists[WorkElements::lbLG]);
    m_pnZART = buildListPanel(QStringLiteral("ZART"), m_btZart, m_lists[WorkElements::lbZART]);
    // Only the VORG panel gets the second (group) button, written into m_agbGruppe and placed
    // above its catalog button.
    m_pnVORG = buildListPanel(QStringLiteral("VORG"), m_btVorg, m_lists[WorkElements::lbVORG],
                              &m_agbGruppe);
    m_pnVORG->setMinimumWidth(150);
    m_btLG->setToolTip(QStringLiteral("Beginn der Leistungsgrade wählen"));
    mw->addWidget(m_pnLG);
    mw->addWidget(m_pnZART);
    mw->addWidget(m_pnVORG, 1);

    m_mwStack = new QStackedWidget(m_gbMW);
    m_mwStack->setObjectName(QStringLiteral("pnMW"));
    m_v1 = m_w.makeView(s.StringGrid1);
    m_v3 = m_w.makeView(s.StringGrid3);
    m_v2 = m_w.makeView(s.StringGrid2);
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
    m_agbSVZ = button(m_pnSVZ, QStringLiteral("agbSVZ"), QStringLiteral("SVZ"),
                      QStringLiteral("Seite des SVZ-Katalogs wählen"));
    m_agbSVZA = button(m_pnSVZ, QStringLiteral("agbSVZA"), QStringLiteral("Aufbaustufen"),
                       QStringLiteral("Aufbaustufe der SVZ-Bausteine wählen"));
    m_agbSVZ->setMinimumHeight(26);
    m_agbSVZA->setMinimumHeight(26);
    svz->addWidget(hBox(m_pnSVZ, {m_agbSVZ, m_agbSVZA}));
    m_vSVZ = m_w.makeView(s.StringGridSVZ);
    svz->addWidget(m_vSVZ, 1);
    mw->addWidget(m_pnSVZ, 4);

    connect(m_btZart, &QPushButton::clicked, this,
            [this] { loadCatalog(Catalogs::kZart, m_btZart, WorkElements::lbZART, true); });
    connect(m_btVorg, &QPushButton::clicked, this,
            [this] { loadCatalog(Catalogs::kVorg, m_btVorg, WorkElements::lbVORG, true); });
    // Only the group changes; the activity list follows with its next page.
    connect(m_agbGruppe, &QPushButton::clicked, this,
            [this] { loadCatalog(Catalogs::kGroups, m_agbGruppe, -1, true); });
    // A negative result from chooseRatingStart means no start was chosen, and then the LG list and
    // button stay as they are.
    connect(m_btLG, &QPushButton::clicked, this, [this] {
        if (m_w.catalogs().chooseRatingStart() >= 0) SetLG();
    });
    connect(m_agbSVZ, &QPushButton::clicked, this, [this] { loadSvzCodes(true); });
    connect(m_agbSVZA, &QPushButton::clicked, this, &MeasuredValuesPanel::agbSVZAClick);
    // Each list box connects both its single and its double click to listBoxClicked, with the same
    // box index and the clicked row, and each runs inside editStudy under the same label.
    // listBoxClicked keeps the two from choosing the same entry twice.
    for (int box = 0; box < WorkElements::kListBoxCount; ++box) {
        QListWidget *list = m_lists[size_t(box)];
        connect(list, &QListWidget::itemClicked, this, [this, box, list](QListWidgetItem *item) {
            m_w.editStudy(QStringLiteral("Eintrag wählen"),
                          [&] { listBoxClicked(box, list->row(item), false); });
        });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, box, list](QListWidgetItem *item) {
                    m_w.editStudy(QStringLiteral("Eintrag wählen"),
                                  [&] { listBoxClicked(box, list->row(item), true); });
                });
    }
}

// Wires the grids to their views once the window's session and work elements are ready. Only
// StringGrid1 gets the grid key handler. A cell selected in either m_v1 or m_v2 goes to
// StringGrid1SelectCell with that view's own grid, and the view's (row, col) order is swapped to
// (col, row).
void MeasuredValuesPanel::connectPage() {
    StudySession &s = m_w.session();
    WorkElements &we = m_w.workElements();
    // Measured values, cycles, intervals.
    m_w.attachGrid(m_v1, s.StringGrid1);
    m_v1->keyHandler = m_w.gridKeys(s.StringGrid1);
    connect(m_v1, &GridView::cellSelected, this,
            [&we, &s](int row, int col) { we.StringGrid1SelectCell(s.StringGrid1, col, row); });
    // With no recording engine, the click on a fixed cell is ignored.
    connect(m_v1, &GridView::fixedCellClicked, this, [this](int xCol, int xRow) {
        // The title of column 0 carries the direction marker of a cyclic study.
        if (RecordingEngine *engine = m_w.recordingEngine())
            engine->StringGrid1FixedCellClick(xCol, xRow);
    });
    m_w.attachGrid(m_v2, s.StringGrid2);
    connect(m_v2, &GridView::cellSelected, this,
            [&we, &s](int row, int col) { we.StringGrid1SelectCell(s.StringGrid2, col, row); });
    m_w.attachGrid(m_v3, s.StringGrid3);
    // A double click on a measured row positions the player there; on an
    // interval cell with choices it offers them instead. What the view does
    // with a double click besides (an editor in editing mode) stays.
    for (GridView *view : {m_v1, m_v2}) {
        StringGrid *grid = view->grid();
        // The grid pointer is taken from the view when connectPage runs, so each handler stays
        // bound to the grid its view showed then.
        view->doubleClickHandler = [this, grid](int row, int) {
            m_w.StringGrid1DblClick(*grid, row);
            return false;
        };
    }
    // intervalChoices is built once from StringGrid3 and captured by value. Returning true when it
    // offered choices skips both the positioning and the view's own double-click handling.
    m_v3->doubleClickHandler =
        [this, &s, intervalChoices = m_w.cellChoices(s.StringGrid3)](int row, int col) {
            if (intervalChoices(row, col)) return true;
            m_w.StringGrid1DblClick(s.StringGrid3, row);
            return false;
        };
    // A click on a fixed cell of StringGrid3 goes to fixedCellClick inside editStudy, under the
    // label "Zeile einfügen".
    connect(m_v3, &GridView::fixedCellClicked, this, [this, &we, &s](int col, int row) {
        m_w.editStudy(QStringLiteral("Zeile einfügen"),
                      [&] { we.fixedCellClick(s.StringGrid3, col, row); });
    });
}

// Returns a column widget: the optional group button, then the catalog button, then the list,
// which takes all spare height. The button name comes from xName: "ZART" gives "btZart", "VORG"
// gives "btVorg", and any other name, such as "LG", gives "bt" followed by that name. The list is
// named "lb" plus xName.
QWidget *MeasuredValuesPanel::buildListPanel(const QString &xName, QPushButton *&xButton,
                                             QListWidget *&xList, QPushButton **xSecondButton) {
    auto *panel = new QWidget(m_gbMW);
    panel->setObjectName(QStringLiteral("pn") + xName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (xSecondButton) {
        *xSecondButton = button(panel, QStringLiteral("agbGruppe"), QStringLiteral("Gruppe"),
                                QStringLiteral("Vorgangsgruppe wählen"));
        (*xSecondButton)->setMinimumHeight(26);
        ElideButtonText(*xSecondButton);
        layout->addWidget(*xSecondButton);
    }
    xButton =
        button(panel,
               QStringLiteral("bt") + (xName == QLatin1String("ZART")   ? QStringLiteral("Zart")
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
    // Word wrap needs all three settings: no eliding, no horizontal scroll bar, and a layout that
    // is redone on every resize. Together they keep an entry within the panel's width.
    xList->setTextElideMode(Qt::ElideNone);
    xList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    xList->setResizeMode(QListView::Adjust);
    xList->setToolTip(QStringLiteral("Doppelklick oder zweiter Klick: in die Zeile übernehmen"));
    layout->addWidget(xList, 1);
    return panel;
}

// Only LG and ZART get a stored fixed width. VORG keeps its minimum of 150 and its stretch factor.
void MeasuredValuesPanel::applyListPanelWidths() {
    applyListPanelWidth(m_pnLG, m_btLG, "pnLG", 50);
    applyListPanelWidth(m_pnZART, m_btZart, "pnZART", 90);
}

// The stored widths are pixels of the small font the windows were laid out
// for; at today's default font the panel grows with the font, and at least
// so far that its heading can be read.
void MeasuredValuesPanel::applyListPanelWidth(QWidget *xPanel, QPushButton *xButton,
                                              const char *xKey, int xDefault) {
    // The stored width is never taken below 20. The average character width is never taken below
    // 5, so the scale factor is at least 1. Example: setting 90 with an average width of 7 gives
    // 126. A heading of 200 px, below 3×90 = 270, makes the width 200. A heading of 300 px is
    // capped at 270.
    const int setting =
        std::max(20, m_w.session().parameters().intValue(QLatin1String(xKey), xDefault));
    const QFontMetrics metrics(xButton->font());
    const int scaled = setting * std::max(5, metrics.averageCharWidth()) / 5;
    const int heading = metrics.horizontalAdvance(xButton->text()) + 16;
    xPanel->setFixedWidth(std::max(scaled, std::min(heading, 3 * setting)));
}

// The stack index is clamped to 0..2. The panel layout is 0 for Grid1, 2 for Grid3 and 1 for
// anything else, which falls to the default case of SetpnMW.
void MeasuredValuesPanel::showGrid(int xIndex) {
    m_mwStack->setCurrentIndex(std::clamp(xIndex, 0, 2));
    SetpnMW(xIndex == StudySession::Grid1 ? 0 : xIndex == StudySession::Grid3 ? 2 : 1);
}

void MeasuredValuesPanel::SetpnMW(int xLayout) {
    StudySession &s = m_w.session();
    const ProgramParameters &par = s.parameters();
    // In layout 1 the SV analysis shows only the SVZ panel. Any other analysis shows ZART, VORG
    // and the grid stack.
    const bool svz = s.analysis() == StudySession::Analysis::SV;
    const bool activities = par.checkBoxState(QStringLiteral("cbPLZ"));
    switch (xLayout) {
    case 0:
        // The LG panel shows unless the parameter cbLG is stored as something other than "1". A
        // missing cbLG counts as "1".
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

// --- Catalog lists -------------------------------------------------------------------------

void MeasuredValuesPanel::fillListBox(int xBox, const QStringList &xItems) {
    // The items go to WorkElements as well as to the list, so a row index from a click names the
    // same entry in both. Each item's tooltip carries its full text. The ZART panel is sized again
    // because loadCatalog has already set the button's new caption, which feeds into the heading
    // width.
    m_w.workElements().setListBoxItems(WorkElements::ListBox(xBox), xItems);
    QListWidget *list = m_lists[size_t(xBox)];
    list->clear();
    list->addItems(xItems);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setToolTip(list->item(i)->text());
    if (xBox == WorkElements::lbZART) applyListPanelWidth(m_pnZART, m_btZart, "pnZART", 90);
}

// caption is handed to loadPage and comes back possibly changed, for instance to another page
// chosen interactively, and the button then shows it. A negative xBox, as used for the groups,
// updates only the button. The return value tells whether the catalog file exists.
bool MeasuredValuesPanel::loadCatalog(const char *xKind, QPushButton *xButton, int xBox,
                                      bool xInteractive) {
    Catalogs &catalogs = m_w.catalogs();
    // A missing catalog leaves its list and button as they are.
    if (!QFileInfo::exists(catalogs.catalogFile(QLatin1String(xKind)))) return false;
    QString caption = xButton->text();
    const QStringList items = catalogs.loadPage(QLatin1String(xKind), caption, xInteractive);
    // The page of all entries is named in the program language.
    xButton->setText(caption == catalogs.allPageName() ? m_w.tx(caption) : caption);
    if (xBox >= 0) fillListBox(xBox, items);
    return true;
}

// Loads the first pages without asking the user, in this order: groups, VORG, ZART.
void MeasuredValuesPanel::fillCatalogs() {
    loadCatalog(Catalogs::kGroups, m_agbGruppe, -1, false);
    loadCatalog(Catalogs::kVorg, m_btVorg, WorkElements::lbVORG, false);
    loadCatalog(Catalogs::kZart, m_btZart, WorkElements::lbZART, false);
}

// The button shows the start number, and the list holds Catalogs::ratingList for that start.
void MeasuredValuesPanel::SetLG() {
    const int start = m_w.catalogs().ratingStart();
    m_btLG->setText(QString::number(start));
    fillListBox(WorkElements::lbLG, Catalogs::ratingList(start));
}

// Worked case: a single click on row 3 whose AWClick probe returns text remembers box, row 3 and
// the time, then takes the entry. A double click on row 3 within the double-click interval then
// finds the match and does not take it again. In either path m_choiceBox is reset to -1, so a
// later click never matches the old choice.
void MeasuredValuesPanel::listBoxClicked(int xBox, int xIndex, bool xDouble) {
    WorkElements &we = m_w.workElements();
    const auto box = WorkElements::ListBox(xBox);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (xDouble) {
        // The first click of this double click may have chosen the item
        // already (it was the item clicked before): one choice is enough.
        const bool chosen = m_choiceBox == xBox && m_choiceIndex == xIndex &&
                            now - m_choiceTime <= QApplication::doubleClickInterval();
        m_choiceBox = -1;
        if (!chosen) we.lbAWClick(box, xIndex, true);
        return;
    }
    m_choiceBox = -1;
    QString feld;
    // An empty result from the probe call with false means the entry gives nothing to take, and
    // then nothing is remembered or taken.
    if (we.AWClick(box, xIndex, false, feld).isEmpty()) return;
    m_choiceBox = xBox;
    m_choiceIndex = xIndex;
    m_choiceTime = now;
    we.lbAWClick(box, xIndex, true);
}

// An empty session caption leaves the button text as it is, unless xOrDefault asks for "SVZ".
void MeasuredValuesPanel::showSvzCaption(bool xOrDefault) {
    const QString caption = m_w.session().svzCaption();
    if (!caption.isEmpty())
        m_agbSVZ->setText(caption);
    else if (xOrDefault)
        m_agbSVZ->setText(QStringLiteral("SVZ"));
}

// QStringList::value falls back to "Aufbaustufen" when the stored level is negative or beyond the
// names read from the definition lines.
void MeasuredValuesPanel::showSvzLevel() {
    const QStringList levels =
        Catalogs::svzLevelNames(m_w.session().dataModule().definitionLines());
    m_agbSVZA->setText(levels.value(m_w.catalogs().svzLevel(), QStringLiteral("Aufbaustufen")));
}

// The page is loaded before the catalog file is checked. If the file is missing, the function
// returns before either the button or the SVZ grid changes.
void MeasuredValuesPanel::loadSvzCodes(bool xInteractive) {
    StudySession &s = m_w.session();
    Catalogs &catalogs = m_w.catalogs();
    QString caption = m_agbSVZ->text();
    const QStringList items =
        catalogs.loadPage(QLatin1String(Catalogs::kCode), caption, xInteractive);
    if (!QFileInfo::exists(catalogs.catalogFile(QLatin1String(Catalogs::kCode)))) return;
    m_agbSVZ->setText(caption);
    StringGrid &svz = s.StringGridSVZ;
    const auto width = [&svz](const QString &text) { return svz.textWidth(text); };
    // The column title comes from the store for this grid's name and the key ZEMKSVI0, with column
    // widths measured in the SVZ grid's own text metrics.
    const QString title = s.store().ReadGridTabTitel(svz.objectName(), QStringLiteral("ZEMKSVI0"),
                                                     s.parameters(), width);
    int breite = 0;
    // Each code becomes one line of the data text, which begins with a line break. breite receives
    // a width from ReadGridTabDaten that is not used here.
    s.ReadGridTabDaten(svz, title, u'\n' + items.join(u'\n'), false, 0, breite);
}

// A negative level means the choice was cancelled, and the button and codes stay as they are.
void MeasuredValuesPanel::agbSVZAClick() {
    const QStringList names = Catalogs::svzLevelNames(m_w.session().dataModule().definitionLines());
    const int level = m_w.catalogs().chooseSvzLevel(names);
    if (level < 0) return;
    m_agbSVZA->setText(names.value(level));
    // The new level's codes, on the page stored for that level.
    loadSvzCodes(false);
}
