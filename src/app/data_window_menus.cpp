// The data window's menus ("Datei", "Bearbeiten" — also the grids' context
// menu — and "Karten"), the grid commands behind them, and the reactions
// every grid view of the window shares (focus, keys, editing mode).
#include "app/data_window.h"

#include "widgets/grid_view.h"
#include "app/recording_page.h"
#include "app/undo_actions.h"
#include "common/string_grid.h"
#include "study/recording_engine.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

enum ClipboardCommand { Cut, Copy, Paste, WholeGrid };

} // namespace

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
    add(edit, "Zeileeinfgen1", QStringLiteral("Zeile einfügen"), [this] {
        editStudy(QStringLiteral("Zeile einfügen"), [this] { m_we.Zeileeinfgen1Click(); });
    });
    add(edit, "Zeilelschen1", QStringLiteral("Zeile löschen"), [this] {
        editStudy(QStringLiteral("Zeile löschen"), [this] { m_we.Zeilelschen1Click(); });
    });
    add(edit, "Zeileneinfgen1", QStringLiteral("Zeilen anhängen"), [this] {
        editStudy(QStringLiteral("Zeilen anhängen"), [this] { m_we.Zeileneinfgen1Click(); });
    });
    edit->addSeparator();
    add(edit, "Ausschneiden1", QStringLiteral("Ausschneiden"),
        [this] { editStudy(QStringLiteral("Ausschneiden"), [this] { clipboardCommand(Cut); }); });
    add(edit, "Kopieren1", QStringLiteral("Kopieren"), [this] { clipboardCommand(Copy); });
    add(edit, "Einfgen1", QStringLiteral("Einfügen"),
        [this] { editStudy(QStringLiteral("Einfügen"), [this] { clipboardCommand(Paste); }); });
    add(edit, "Zwischenspeicher1", QStringLiteral("Zwischenspeicher"),
        [this] { clipboardCommand(WholeGrid); });
    edit->addSeparator();
    add(edit, "Tabellelschen1", QStringLiteral("Tabelle löschen"), [this] {
        editStudy(QStringLiteral("Tabelle löschen"), [this] { Tabellelschen1Click(); });
    });
    add(edit, "AlleMesswertelschen1", QStringLiteral("Alle Messwerte löschen"), [this] {
        editStudy(QStringLiteral("Alle Messwerte löschen"),
                  [this] { AlleMesswertelschen1Click(); });
    });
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
    m_cardsMenu = cards;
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

// --- Grid commands ---------------------------------------------------------------------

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
    if (m_s.AlleMesswertelschen()) m_recording->clearVideoControl();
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

// --- Grid reactions ------------------------------------------------------------------------

std::function<bool(int, int)> TZemkvidF::cellChoices(StringGrid &xGrid) {
    // Cell choices: fields with choices take the double click themselves.
    return [this, &xGrid](int row, int col) {
        if (row < 1 || col < 1) return false;
        if (m_we.cellChoices(xGrid, col).isEmpty()) {
            // A double click on a text cell edits it: the editing mode
            // comes on and the view opens the editor.
            if (xGrid.rowSelect() && !xGrid.isCheckBoxColumn(col)) {
                xGrid.setCurrentCell(row, col);
                enterEditMode();
            }
            return false;
        }
        xGrid.setCurrentCell(row, col);
        editStudy(QStringLiteral("Zelle ändern"), [&] { m_we.StringGridAADblClick(xGrid); });
        return true;
    };
}

void TZemkvidF::attachGrid(GridView *xView, StringGrid &xGrid) {
    connect(xView, &GridView::entered, this, [this, &xGrid] {
        m_we.gridEnter(xGrid);
        updateEditAction();
    });
    connect(xView, &GridView::left, this, [this] { m_we.gridExit(); });
    // A cell typed or ticked is one edit.
    xView->cellDelegate()->setEditPath([this](const std::function<void()> &xChange) {
        editStudy(QStringLiteral("Zelle ändern"), xChange);
    });
    connect(xView, &GridView::checkBoxToggled, this, [this, &xGrid](int row, int col, bool on) {
        editStudy(QStringLiteral("Zelle ändern"),
                  [&] { m_we.checkBoxChange(xGrid, row, col, on); });
    });
    connect(&xGrid, &StringGrid::rowSelectChanged, this, &TZemkvidF::updateEditAction);
    xView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(xView, &QWidget::customContextMenuRequested, this, [this, xView](const QPoint &p) {
        m_editMenu->popup(xView->viewport()->mapToGlobal(p));
    });
}

std::function<bool(int)> TZemkvidF::gridKeys(StringGrid &xGrid) {
    return [this, &xGrid](int key) {
        if (key == Qt::Key_F2 && xGrid.rowSelect()) {
            // F2 edits the cell: the editing mode comes on, the view
            // then opens the editor as for F2 in any table.
            enterEditMode();
            return false;
        }
        bool used = false;
        editStudy(key == Qt::Key_Down ? QStringLiteral("Zeile anhängen")
                                      : QStringLiteral("Zelle ändern"),
                  [&] { used = m_we.gridKeyDown(xGrid, key); });
        updateDirectDial();
        // Typing into a table that selects rows does nothing: say how
        // to edit, in this window's status line, instead of swallowing
        // the keys silently.
        if (!used && xGrid.rowSelect() && key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
            statusBar()->showMessage(
                tx(QStringLiteral("Zum Bearbeiten einer Zelle: F2, Doppelklick auf die "
                                  "Zelle oder Bearbeiten › Bearbeitungsmodus")),
                10000);
        // Down goes on to the grid after a row was appended at the end:
        // the cursor moves onto the new row.
        return used && key != Qt::Key_Down;
    };
}
