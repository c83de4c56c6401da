/*
 * Builds the modal settings dialog and runs its menu command. The constructor fills four tabs: one
 * page of check boxes, spin boxes, font buttons and a video editor field, and three StringGrid
 * pages shown through GridViews, whose double-click, key and context-menu hooks edit the grids in
 * place. openSettingsDialog works in a fixed order: a SettingsWriteback fills the page and the
 * grids, gridsFilled sizes the columns, the state before opening is handed to the writeback, the
 * dialog runs, and after OK the writeback applies the page and grids. Font choices and the frame
 * memory are stored in the parameters directly, not through the writeback.
 */
#include "dialogs/settings_dialog.h"

#include "widgets/app_context.h"
#include "widgets/grid_view.h"
#include "widgets/widget_dialogs.h"
#include "common/font_color.h"
#include "common/messages.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_file.h"
#include "common/user_dialogs.h"
#include "dialogs/form_position.h"
#include "evaluation/value_add.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"
#include "workbench/workbench.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QColor>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The value-add grid's colour column; the painter, the editor kinds and the double-click handler
// all use it.
constexpr int kColourCol = 2;

// Unpacks red from the lowest byte, green from the next and blue from the third, e.g. 0x0000FF
// gives pure red and 0xFF0000 pure blue.
QColor colourOf(int xExcelColour) {
    return QColor(xExcelColour & 0xFF, (xExcelColour >> 8) & 0xFF, (xExcelColour >> 16) & 0xFF);
}

// Starts from the spec parsed from the old text, so any FontSpec field not set here keeps its old
// value.
QString textOfFont(const QFont &xFont, const QString &xOld) {
    FontSpec f = FontFromText(xOld);
    f.name = xFont.family();
    f.size = xFont.pointSize();
    f.bold = xFont.bold();
    f.italic = xFont.italic();
    f.underline = xFont.underline();
    f.strikeOut = xFont.strikeOut();
    return FontToText(f);
}

// A spin box with its object name and range set.
QSpinBox *spin(QWidget *xParent, const char *xName, int xMin, int xMax) {
    auto *s = new QSpinBox(xParent);
    s->setObjectName(QLatin1String(xName));
    s->setRange(xMin, xMax);
    return s;
}

} // namespace

// Only column 1's background and text colour change; they come from column 2 of the same grid row.
// Row 0 is the header and is never painted, and an empty colour cell falls back to the base grid's
// colours.
QVariant ColourPaintedGrid::data(const QModelIndex &index, int role) const {
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && index.column() == 1) {
        const int row = gridRow(index);
        const QString colour = row >= 1 ? cell(row, kColourCol).trimmed() : QString();
        if (!colour.isEmpty()) {
            const QColor paint = colourOf(ExcelFarbe(colour.toInt()));
            if (role == Qt::BackgroundRole) return paint;
            // The text stays readable on dark colours.
            return paint.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        }
    }
    return StringGrid::data(index, role);
}

// buildGridPage writes the views into m_vWSP, m_vZIZE and m_vF through its reference parameter, so
// the handlers set up below need all grid pages built first.
TZEMKVIAF::TZEMKVIAF(ProgramParameters &xPar, const QString &xParDir, UserDialogs &xDialogs,
                     QWidget *parent)
    : QDialog(parent), m_par(xPar), m_parDir(xParDir), m_dialogs(xDialogs) {
    setObjectName(QStringLiteral("ZEMKVIAF"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(true);
    // Set before buildGridPage, which names each view "v" plus its grid's name, e.g.
    // "vStringGridWSP".
    StringGridWSP.setObjectName(QStringLiteral("StringGridWSP"));
    StringGridZIZE.setObjectName(QStringLiteral("StringGridZIZE"));
    StringGridF.setObjectName(QStringLiteral("StringGridF"));

    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);
    m_pages->addTab(buildDisplayPage(), QStringLiteral("Anzeige"));
    m_pages->addTab(buildGridPage(StringGridWSP, m_vWSP, nullptr), QStringLiteral("Wertschöpfung"));

    // The allowed pointer values beside the pointer grid.
    auto *lists = new QWidget(this);
    auto *listLayout = new QVBoxLayout(lists);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(
        new QLabel(QStringLiteral("ZI   Aufn.Zeit       ZE  Vorgabezeit"), lists));
    auto *row = new QHBoxLayout;
    // The ZI list comes first and the ZE list second, to match the label's column order.
    for (const QStringList *values :
         {&SettingsWriteback::ziValues(), &SettingsWriteback::zeValues()}) {
        auto *list = new QListWidget(lists);
        list->addItems(*values);
        list->setFocusPolicy(Qt::NoFocus);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        // Fixed to the widest item plus both frame edges and 8 pixels, so the lists take no more
        // room than their values need.
        list->setFixedWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8);
        row->addWidget(list);
    }
    listLayout->addLayout(row, 1);
    // The lists widget is reparented into this grid page and sits to the right of the pointer
    // grid.
    m_pages->addTab(buildGridPage(StringGridZIZE, m_vZIZE, lists),
                    QStringLiteral("Zeitart-Ergebniszeiger"));
    m_pages->addTab(buildGridPage(StringGridF, m_vF, nullptr), QStringLiteral("Farb-Tabelle"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The value-add grid: a colour by choice or typed (digits only), keys and
    // descriptions typed; rows added with the down key and the menu.
    m_vWSP->doubleClickHandler = [this](int r, int c) { return StringGridWSPDblClickCell(r, c); };
    m_vWSP->keyHandler = [this](int key) { return appendOnDownKey(m_vWSP, key); };
    // Only the colour column gets an integer editor, so a typed colour is a number.
    m_vWSP->setEditorKinds([](int col) {
        return col == kColourCol ? WorkElements::EditorKind::Integer
                                 : WorkElements::EditorKind::Plain;
    });
    m_vWSP->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the value-add grid has this menu; its entries act on the grid's current row.
    connect(m_vWSP, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Zeile einfügen"), this, &TZEMKVIAF::MenuItem5Click);
        menu.addAction(QStringLiteral("Zeile löschen"), this, &TZEMKVIAF::MenuItem6Click);
        menu.addAction(QStringLiteral("Zwischenspeicher"), this, &TZEMKVIAF::MenuItem22Click);
        menu.exec(m_vWSP->viewport()->mapToGlobal(at));
    });
    // Leaving a row repaints its key: the model paints from column 2 as
    // soon as it changes.

    m_vZIZE->doubleClickHandler = [this](int r, int c) { return StringGridZIZEDblClick(r, c); };
    m_vZIZE->keyHandler = [this](int key) { return appendOnDownKey(m_vZIZE, key); };
    // The two pointer columns (2 and up) take integers, the same columns the double click offers
    // choices for.
    m_vZIZE->setEditorKinds([](int col) {
        return col >= 2 ? WorkElements::EditorKind::Integer : WorkElements::EditorKind::Plain;
    });
    // The colour table gets no double-click or key handler, so it takes only typed edits and never
    // gains rows.
    m_vF->setEditorKinds([](int col) {
        return col == 3 ? WorkElements::EditorKind::Integer : WorkElements::EditorKind::Plain;
    });

    // Centred on the primary screen's free area; with no screen the position is left to the
    // system.
    resize(523, 387);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The box helper registers each check box in m_boxes under its object name. setPage and page use
// these names as keys of SettingsPage::checkBoxes, so renaming a box breaks its stored value.
QWidget *TZEMKVIAF::buildDisplayPage() {
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetAnzeige"));
    auto *columns = new QHBoxLayout(page);
    const auto box = [this](QWidget *xGroup, QLayout *xLayout, const char *xName,
                            const char *xCaption) {
        auto *b = new QCheckBox(QString::fromUtf8(xCaption), xGroup);
        b->setObjectName(QLatin1String(xName));
        xLayout->addWidget(b);
        m_boxes.insert(b->objectName(), b);
    };

    auto *left = new QVBoxLayout;
    auto *analysis = new QGroupBox(QStringLiteral("Zeit-Analyse"), page);
    auto *al = new QVBoxLayout(analysis);
    box(analysis, al, "cbLG", "LG Leistungsgrad");
    box(analysis, al, "cbEZEHT", "Ez Einzelzeit (EHT)");
    box(analysis, al, "cbFZEHT", "Fz Fortschrittszeit (EHT)");
    box(analysis, al, "cbBM", "Bm Bezugsmenge");
    box(analysis, al, "cbZEIT", "Zeit Uhrzeit");
    left->addWidget(analysis);
    // The simulation's columns keep their switches, but the group is hidden.
    auto *simulation = new QGroupBox(QStringLiteral("Simulation"), page);
    auto *sl = new QVBoxLayout(simulation);
    box(simulation, sl, "cbLG2", "LG Leistungsgrad");
    box(simulation, sl, "cbEZEHT2", "Ez Einzelzeit (EHT)");
    box(simulation, sl, "cbFZEHT2", "Fz Fortschrittszeit (EHT)");
    box(simulation, sl, "cbBM2", "Bm Bezugsmenge");
    // Hidden, but its boxes stay in m_boxes, so their values still go through setPage and page.
    simulation->hide();
    left->addWidget(simulation);
    auto *program = new QGroupBox(QStringLiteral("Programm"), page);
    auto *pl = new QVBoxLayout(program);
    box(program, pl, "cbZAST", "ZA+Stop");
    box(program, pl, "cbPLZST", "PLZ+Stop");
    auto *rgAW = new QGroupBox(QStringLiteral("Auswahl-Mouse-Click"), program);
    rgAW->setObjectName(QStringLiteral("rgAW"));
    auto *rl = new QVBoxLayout(rgAW);
    // The buttons are named rgAW0 and rgAW1 after their index in m_rgAW, and that index is the
    // value page stores.
    for (const char *item : {"Position / Auswahl", "Position + Auswahl"}) {
        auto *r = new QRadioButton(QLatin1String(item), rgAW);
        r->setObjectName(QStringLiteral("rgAW%1").arg(m_rgAW.size()));
        rl->addWidget(r);
        m_rgAW << r;
    }
    pl->addWidget(rgAW);
    left->addWidget(program);
    left->addStretch(1);
    columns->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *values = new QGroupBox(QStringLiteral("Werte"), page);
    auto *vl = new QFormLayout(values);
    // Ranges limit what can be entered; e.g. the staff count stays between 1 and 10.
    seLG = spin(values, "seLG", 0, 900);
    seZART = spin(values, "seZART", 0, 900);
    seMAAnz = spin(values, "seMAAnz", 1, 10);
    seMAAnz->setToolTip(QStringLiteral("Maximale Anzahl der zu beobachtende Mitarbeiter"));
    vl->addRow(QStringLiteral("LG Breite in Pixel"), seLG);
    vl->addRow(QStringLiteral("Zeitart Breite in Pixel"), seZART);
    vl->addRow(QStringLiteral("Anzahl MA nichtzykl."), seMAAnz);
    // Frames kept around the paused position make steps back instant; a
    // frame of a full-HD view takes about 8 MB.
    seBildspeicher = spin(values, "seBildspeicher", 0, 16384);
    // Steps of 64 MB; 0 means no frame memory.
    seBildspeicher->setSingleStep(64);
    vl->addRow(QStringLiteral("Bildspeicher Video in MB"), seBildspeicher);
    right->addWidget(values);

    auto *fonts = new QGroupBox(QStringLiteral("Schriftgrößen"), page);
    auto *fl = new QGridLayout(fonts);
    // Each button edits the parameter named in its third field.
    const struct {
        const char *name, *caption, *parameter;
    } buttons[] = {{"btFontTab", "Tabellen", "DatenFont"},
                   {"btFontAW", "Auswahl-Listen", "MWFont"},
                   {"btFontAWB", "AW-Buttons", "AWBFont"},
                   {"btFontRec", "Einzeldatensatzansicht", "RecFont"}};
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QLatin1String(b.caption), fonts);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        // The parameter points to a string literal, so the lambda can keep the pointer for the
        // dialog's lifetime.
        const char *parameter = b.parameter;
        connect(button, &QPushButton::clicked, this, [this, parameter] { chooseFont(parameter); });
        // Two buttons per row: the third button (i = 2) goes to row 1, column 0.
        fl->addWidget(button, i / 2, i % 2);
        ++i;
    }
    right->addWidget(fonts);

    right->addWidget(new QLabel(QStringLiteral("Programm zur Video-Bearbeitung"), page));
    edVideo = new QLineEdit(page);
    edVideo->setObjectName(QStringLiteral("edVideo"));
    right->addWidget(edVideo);
    right->addStretch(1);
    columns->addLayout(right, 1);
    return page;
}

// Creates the view, stores it in the caller's member through xView, binds it to xGrid and adds the
// optional xBeside widget to its right.
QWidget *TZEMKVIAF::buildGridPage(StringGrid &xGrid, GridView *&xView, QWidget *xBeside) {
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);
    xView = new GridView(page);
    xView->setObjectName(QLatin1String("v") + xGrid.objectName());
    xView->setGrid(&xGrid);
    // Grey grid lines.
    xView->setStyleSheet(QStringLiteral("QTableView { gridline-color: #808080; }"));
    layout->addWidget(xView, 1);
    if (xBeside) {
        xBeside->setParent(page);
        layout->addWidget(xBeside);
    }
    return page;
}

// Must run after the grids are filled, because column widths come from their contents. Each grid
// drops row selection and is renumbered first.
void TZEMKVIAF::gridsFilled() {
    for (StringGrid *g : {static_cast<StringGrid *>(&StringGridWSP), &StringGridZIZE,
                          static_cast<StringGrid *>(&StringGridF)}) {
        g->setRowSelect(false);
        Renumber(*g);
        for (int c = 0; c < g->gridColumnCount(); ++c) {
            int w = 0;
            for (int r = 0; r < g->gridRowCount(); ++r)
                w = std::max(w, g->textWidth(g->cell(r, c)));
            // Width is the widest cell text plus 12, e.g. 40 pixels gives 52. Columns of width 0
            // stay hidden, except in the value-add grid, where every column is sized before column
            // 3 is hidden below.
            if (g->columnWidth(c) != 0 || g == &StringGridWSP) g->setColumnWidth(c, w + 12);
        }
    }
    // Column 3 (the share) is not a setting; the description gets room.
    StringGridWSP.setColumnWidth(3, 0);
    StringGridWSP.setColumnWidth(4, StringGridWSP.columnWidth(4) + 50);
    // Row 1 is the first row below the header. The colour table starts in column 3, its only
    // integer column.
    StringGridWSP.setCurrentCell(1, 1);
    StringGridZIZE.setCurrentCell(1, 1);
    StringGridF.setCurrentCell(1, 3);
}

// A box whose name is missing from the page's map reads false, because QMap::value returns a
// default-constructed bool.
void TZEMKVIAF::setPage(const SettingsPage &xPage) {
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(xPage.checkBoxes.value(it.key()));
    // Clamped to a valid index: 5 with two buttons checks button 1, and -1 checks button 0.
    m_rgAW.value(std::clamp(xPage.rgAW, 0, int(m_rgAW.size()) - 1))->setChecked(true);
    seLG->setValue(xPage.pnLG);
    seZART->setValue(xPage.pnZART);
    seMAAnz->setValue(xPage.MAAnz);
    edVideo->setText(xPage.editVideoExe);
}

SettingsPage TZEMKVIAF::page() const {
    SettingsPage p;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        p.checkBoxes.insert(it.key(), it.value()->isChecked());
    // If no button is checked, rgAW keeps SettingsPage's own default.
    for (int i = 0; i < m_rgAW.size(); ++i)
        if (m_rgAW.at(i)->isChecked()) p.rgAW = i;
    p.pnLG = seLG->value();
    p.pnZART = seZART->value();
    p.MAAnz = seMAAnz->value();
    p.editVideoExe = edVideo->text();
    return p;
}

void TZEMKVIAF::setFrameCacheMB(int xMB) {
    seBildspeicher->setValue(xMB);
}

int TZEMKVIAF::frameCacheMB() const {
    return seBildspeicher->value();
}

void TZEMKVIAF::setVideoHint(const QString &xHint) {
    edVideo->setToolTip(xHint);
}

// The dialog opens on the stored font, or the application font via FontOfText. Cancel leaves the
// parameter as it was.
void TZEMKVIAF::chooseFont(const char *xParameter) {
    const QString name = QLatin1String(xParameter);
    bool ok = false;
    const QString old = m_par.value(name);
    const QFont font = QFontDialog::getFont(&ok, FontOfText(old, QApplication::font()), this);
    if (!ok) return;
    // Stored at once: a font stays chosen whatever button ends the dialog.
    m_par.setValue(name, textOfFont(font, old));
    // Saved only when a directory was given, and the save result is not checked.
    if (!m_parDir.isEmpty()) (void)m_par.save(m_parDir);
}

// Returns false for any column but the colour column and for the header row, so those clicks stay
// unhandled. A cancelled choice still counts as handled.
bool TZEMKVIAF::StringGridWSPDblClickCell(int ARow, int ACol) {
    if (ACol != kColourCol || ARow < 1) return false;
    const int current =
        SettingsWriteback::colourChoiceOf(m_colourNames, StringGridWSP.cell(ARow, ACol));
    const int chosen = m_dialogs.chooseFromList(m_colourNames, current);
    if (chosen < 0) return true;
    const QString index = SettingsWriteback::colourOfChoice(m_colourNames, chosen);
    // An empty index from the choice leaves the cell unchanged.
    if (!index.isEmpty()) StringGridWSP.setCell(ARow, ACol, index);
    return true;
}

// Column 2 offers the ZI values and column 3 the ZE values. Any other cell, or the header row, is
// left unhandled.
bool TZEMKVIAF::StringGridZIZEDblClick(int ARow, int ACol) {
    if (ARow < 1 || (ACol != 2 && ACol != 3)) return false;
    const QStringList &values =
        ACol == 2 ? SettingsWriteback::ziValues() : SettingsWriteback::zeValues();
    const int chosen = m_dialogs.chooseFromList(
        SettingsWriteback::pointerChoices(values),
        SettingsWriteback::pointerChoiceOf(values, StringGridZIZE.cell(ARow, ACol)));
    if (chosen >= 0)
        StringGridZIZE.setCell(ARow, ACol, SettingsWriteback::pointerOfChoice(values, chosen));
    return true;
}

// Appends only when the down key is pressed on the last row. A negative row from AppendRowAtEnd
// means no row was added, and the key stays unhandled.
bool TZEMKVIAF::appendOnDownKey(GridView *xView, int xKey) {
    if (xKey != Qt::Key_Down) return false;
    StringGrid &g = *xView->grid();
    if (g.currentRow() != g.gridRowCount() - 1) return false;
    const int row = AppendRowAtEnd(g);
    if (row < 0) return false;
    g.setCurrentRow(row);
    return true;
}

void TZEMKVIAF::MenuItem5Click() {
    // At least row 1, so a new row never goes above the header.
    InsertRowSelect(StringGridWSP, std::max(StringGridWSP.currentRow(), 1));
}

void TZEMKVIAF::MenuItem6Click() {
    DeleteRow(StringGridWSP, StringGridWSP.currentRow());
}

// Copies every row, header included, with cells separated by tabs and rows by CR LF.
void TZEMKVIAF::MenuItem22Click() {
    QStringList lines;
    for (int r = 0; r < StringGridWSP.gridRowCount(); ++r)
        lines << StringGridWSP.rowCells(r).join(u'\t');
    TextToClipboard(lines.join(QLatin1String("\r\n")));
}

// ---- The command of the menu entry --------------------------------------------------------

void openSettingsDialog(const SettingsDialogHost &xHost) {
    AppContext &ctx = xHost.context;
    Installation &inst = ctx.installation();
    ProgramParameters &par = ctx.parameters();
    DataModule &data = ctx.data();
    StudySession &session = xHost.bench.session();
    // The language file prefix is chosen from the definition lines and the language read from the
    // program directory.
    const QString prefix =
        SprachFilePrefix(SprachFileNr(data.definitionLines(), GetSprache(inst.ExeDir).name));
    SettingsWriteback wb(par, inst.UserParDir, inst.IniDir, prefix);

    // 1.-4.: the page, the grids, the editor's hint.
    TZEMKVIAF dialog(par, inst.UserParDir, ctx.dialogs(), xHost.parent);
    // The displayed page is kept and later handed to the writeback with the grids.
    const SettingsPage shown = wb.readPage();
    dialog.setPage(shown);
    TimeTypePointerTable pointers;
    pointers.load(inst.IniDir, data.definitionLines());
    // ZARTZIZE fills the pointer grid from the store, parameters and pointer table.
    ZARTZIZE(dialog.StringGridZIZE, data.store(), par, pointers);
    QStringList colourNames;
    GetSection(QStringLiteral("FARBEN.INI"), false, data.definitionLines(), colourNames);
    // xls_Farben fills the colour table from the first colour parameter and the FARBEN.INI names.
    xls_Farben(dialog.StringGridF, par.f1Color(), colourNames);
    dialog.setColourNames(colourNamesText(colourNames));
    const Messages &msg = data.messages();
    dialog.setVideoHint(msg.GetMsg(QStringLiteral("PGMV38")) + u'\n' +
                        msg.GetMsg(QStringLiteral("PGMV39")) + u'\n' +
                        msg.GetMsg(QStringLiteral("PGMV40")));
    wb.fillValueAddGrid(dialog.StringGridWSP, session.StringGridWS());
    // Must come after all three grids are filled: widths are measured from their text.
    dialog.gridsFilled();
    // The page and both grids are handed over as they stand before the dialog opens, after sizing
    // and renumbering.
    wb.remember(shown, dialog.StringGridWSP, dialog.StringGridZIZE);

    // The value before the dialog, used after OK to detect a change.
    const int frameCache = xHost.frameCacheMB;
    dialog.setFrameCacheMB(frameCache);

    // Cancel writes nothing back. Fonts chosen meanwhile stay stored.
    if (dialog.exec() != QDialog::Accepted) return;

    // The wait cursor is restored before any error message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SettingsWriteResult result =
        wb.apply(dialog.page(), dialog.StringGridWSP, dialog.StringGridF, dialog.StringGridZIZE);
    // Stored only when changed. A failed save adds the parameter file path to the errors, and the
    // player is updated even then.
    if (dialog.frameCacheMB() != frameCache) {
        // The player's own parameter: stored at once like the fonts, and
        // applied to the player at once.
        par.setValue(xHost.frameCacheParameter, dialog.frameCacheMB());
        if (!par.save(inst.UserParDir))
            result.errors << inst.UserParDir + QLatin1String(ProgramParameters::kParFileName);
        if (xHost.applyFrameCache) xHost.applyFrameCache();
    }
    // 7. The study is saved quietly when it has a file (a study without one
    // keeps its points in memory rather than asking for a name), then the
    // data window shows the new settings.
    if (result.anyChange()) {
        // A study with no path, or with no unsaved changes, is not saved.
        if (!session.studyPath().isEmpty() && xHost.bench.isModified()) {
            // A save all the same: the user learns that the file changed.
            if (xHost.bench.saveStudy(Workbench::SaveTarget::StudyFile))
                ctx.dialogs().status(
                    ctx.translator().translate(QStringLiteral("Zeitstudie gespeichert: ")) +
                    session.studyPath());
        }
        // Called only when the writeback reports a change.
        if (xHost.settingsApplied) xHost.settingsApplied();
    }
    QApplication::restoreOverrideCursor();
    // All errors appear in one message, one per line.
    if (!result.errors.isEmpty()) ctx.dialogs().error(result.errors.join(u'\n'));
}
