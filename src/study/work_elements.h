// Editing the work-element table and the grids around it, without widgets:
// the choices from the catalog list boxes and in cells, how a catalog item
// fills an element row (code and description), new element rows for the
// recording, the row operations, clipboard and export of the grid that has
// the focus, the editing mode of the grids, the selection of an element by
// number keys, the pictures of an element, the element form fields and the
// measures of the selected element. The data window forwards its events
// here; what records a measuring point goes to the point recorder (the
// workbench), what only a window can show to the hooks.
#pragma once

#include "common/ui_helpers.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class CurrentRecord;
class PointRecorder;
class StringGrid;
class StudySession;

// What the work-element logic hands on to the windows. Unset hooks do
// nothing.
struct WorkElementHooks {
    // Shows a picture in the main window's picture view / on the result page.
    std::function<void(const QString &xFile)> openPicture;
    std::function<void(const QString &xFile)> showResultPicture;
    // IK of the current element changed: the amortisation is recomputed.
    std::function<void()> amortisationChanged;
    // A cell was selected: the single-record view shows it.
    std::function<void(StringGrid &xGrid, int xRow, int xCol)> cellSelected;
};

class WorkElements {
public:
    // The catalog list boxes, in the order of their field index.
    enum ListBox { lbLG = 0, lbZART = 1, lbVORG = 2 };
    static constexpr int kListBoxCount = 3;
    // The cell editor of a column.
    enum class EditorKind { Plain, Integer, Decimal, CheckBox };
    // The save dialog of "Speichern unter..".
    struct ExportDialog {
        QString title;
        QString filter; // the five formats, "Text (*.txt);;Text CSV (*.csv);;..."
        int filterIndex = 1;
        QString directory; // ends in "/"
        QString fileName;  // proposed name without directory; may be empty
    };
    static const char *const kExportFilter;
    static const char *const kDefaultTimeType; // "TB"

    explicit WorkElements(StudySession &xSession,
                          RepeatGuard::Clock xClock = RepeatGuard::steadyMilliseconds);

    WorkElementHooks &hooks() { return m_hooks; }
    // Who records the points that keys, clicks and list choices ask for
    // (Enter, "Enter+Stop", "ZA+Stop", "PLZ+Stop", an interruption chosen):
    // set once by the owner; without one they record nothing.
    void setRecorder(PointRecorder *xRecorder) { m_recorder = xRecorder; }
    StudySession &session() { return m_session; }

    // --- Catalog list boxes ---------------------------------------------------

    // The items the list boxes show (plain lines: code, blank, text).
    const QStringList &listBoxItems(ListBox xBox) const { return m_items[xBox]; }
    void setListBoxItems(ListBox xBox, const QStringList &xItems) { m_items[xBox] = xItems; }
    // "LG", "ZART", "VORG": the list box's name without "lb".
    static QString listBoxField(ListBox xBox);

    // Whether a click on item xIndex is a choice; the chosen item or the
    // empty text. xFeld receives the box's field. A double click always
    // chooses; a single click when it hits the item clicked last in the
    // same box, or always with the parameter "rgAW" 1.
    QString AWClick(ListBox xBox, int xIndex, bool xDouble, QString &xFeld);
    // A click on a list box item: the choice is recorded or written.
    void lbAWClick(ListBox xBox, int xIndex, bool xDouble);
    // Writes a chosen item into the rows it belongs to.
    void WriteLBFeldZeile(ListBox xBox, const QString &xItem);

    // --- Description lines ----------------------------------------------------

    // Puts a catalog item into the code field Feld and the description field
    // Feldb of a record; a description the user typed stays.
    void InitBeschZeil(CurrentRecord &xRec, const QString &Feld, const QString &Feldb,
                       const QString &xItem) const;
    // Clears Feldb when it is the catalog text (from xItems) of the code in
    // Feld; false when the description or the code is empty or when it was
    // cleared.
    bool InitBeschZeileLeer(CurrentRecord &xRec, const QString &Feld, const QString &Feldb,
                            const QStringList &xItems) const;

    // --- New element from a measuring point ----------------------------------

    // Writes element row si with the time type vZart or the activity vVorg.
    void WriteAA(int si, const QString &vZart, const QString &vVorg);
    // Set while the logic itself writes into the work-element grid.
    bool isWriting() const { return m_writing; }

    // --- Choices in cells -----------------------------------------------------

    // The choices a cell of the grid's column offers ("_" last); empty for a
    // field without choices.
    QStringList cellChoices(const StringGrid &xGrid, int xCol) const;
    // Double click on the current cell of the work-element or interval
    // grid: offers the choices and writes the chosen one. True when a cell
    // changed.
    bool StringGridAADblClick(StringGrid &xGrid);

    // --- Focus grid, cell memory, editing mode ------------------------------

    // A grid receives / loses the focus.
    void gridEnter(StringGrid &xGrid);
    void gridExit();
    StringGrid *focusGrid() const { return m_focus; }
    int focusTableNumber() const { return m_focusTableNumber; }
    QString focusTableName() const { return m_focusTable; }
    // "(" table ")" display name " <- ".
    QString focusDisplayName() const { return m_focusDisplay; }
    int memoryRow() const { return m_memRow; }
    int memoryColumn() const { return m_memCol; }

    // "Bearbeitungsmodus ein/aus".
    void BearbeitungsmodusClick();
    // A cell of the work-element, measured-value or cycle grid is selected.
    void StringGrid1SelectCell(StringGrid &xGrid, int xCol, int xRow);
    // A click on the row-number cell (column 0) of the work-element or
    // interval grid.
    void fixedCellClick(StringGrid &xGrid, int xCol, int xRow);
    // A click on the work-element grid (the clicked cell).
    void StringGridAAClick(int xRow, int xCol);
    // A key (Qt::Key) in the work-element or measured-value grid; true when
    // the key was used.
    bool gridKeyDown(StringGrid &xGrid, int xKey);
    // A check box of a grid was ticked or cleared.
    void checkBoxChange(StringGrid &xGrid, int xRow, int xCol, bool xChecked);
    // The lower page control shows page xPage.
    void PageControl2Change(int xPage);
    // The data window shows its first page ("Video-Analyse": xPage 0).
    void setWindowPage(int xPage) { m_windowPage = xPage; }
    int windowPage() const { return m_windowPage; }
    // The kind of analysis was switched: the work-element table is reloaded.
    void rbZAClick(bool xSvz);
    // The cell editor of a column of the work-element or measures grid.
    EditorKind editgridGetEditorType(const StringGrid &xGrid, int xCol) const;
    // Something dropped on the work-element grid at xRow (< 1: below the
    // rows): that row, or the last one, becomes current; returns it.
    int StringGridAADragDrop(int xRow);

    // --- Direct selection by number ------------------------------------------

    // The number keys typed so far (the panel beside "seDI").
    QString directDialBuffer() const { return m_diBuffer; }
    // The number of digits that selects (parameter "DatenDI").
    int directDialDigits() const;
    void setDirectDialDigits(int xDigits);

    // --- Row operations, clipboard, export on the focus grid -----------------

    void Zeileeinfgen1Click();
    void Zeilelschen1Click();
    void Zeileneinfgen1Click();
    // The clipboard is a text the window exchanges with the system's one.
    // False when there is no focus grid (the clipboard is left alone).
    bool Ausschneiden1Click(QString &xClipboard);
    bool Kopieren1Click(QString &xClipboard);
    bool Einfgen1Click(const QString &xClipboard);
    bool Zwischenspeicher1Click(QString &xClipboard);
    // The whole grid as tab-separated lines (a cell holding a line break,
    // tab or quote in quotes), as spreadsheets take it from the clipboard.
    static QString gridAsText(const StringGrid &xGrid);

    // The dialog "Speichern unter.." shows for the focus grid.
    ExportDialog exportDialog() const;
    // Asks for a file and exports the focus grid into it. False when
    // nothing was written.
    bool Speichernunter1Click();

    // --- Pictures --------------------------------------------------------------

    // The file a stored picture name stands for (picture directory and
    // default picture extension added where missing).
    QString pictureFile(const QString &xStored) const;
    // "Bildanzeige": shows a picture of the focus grid's current row.
    void Bildanzeige1Click();
    // Adds the picture xDat (stored form) to field xFeld of the current
    // element (xRow > 0) or of the header record.
    void WriteDok(const QString &xFeld, const QString &xDat, int xRow);

    // --- Element form fields ----------------------------------------------------

    // Edit box xName ("f1??_FIELD") is entered with / left with its text.
    void fxx_Enter(const QString &xName, const QString &xText);
    void fxx_Exit(const QString &xName, const QString &xText);

    // --- Measures of the selected element ----------------------------------------

    // The current work-element row changes to xNewRow.
    void StringGridAARowChanging(int xNewRow);
    // The result and optimisation pages, where the measures follow the element.
    void setMeasuresShown(bool xOn) { m_measuresShown = xOn; }
    // Shows the measures of element row xRow.
    void filterMeasures(int xRow);
    void StringGridOEnter();
    bool StringGridOKeyDown(int xKey);
    // "Berechnen": the sum of OIK into IK of the current element.
    void agbRechAmortClick();

private:
    bool clickBlocked() const;
    bool ticked() const;
    void setTicked(bool xOn);
    void setEditing(StringGrid &xGrid);
    bool directDial(int xKey);
    void takeNumber();
    void insertRow(StringGrid &xGrid);
    QString activityField() const;
    QString fieldOfColumn(const StringGrid &xGrid, int xCol) const;
    bool writeItemIntoRow(StringGrid &xGrid, int xRow, const QString &xFeld, const QString &xBesch,
                          const QString &xItem, bool xNumberAaNr);
    int chooseFrom(const QStringList &xCaptions, const QString &xCurrent) const;
    QString elementAaNr(int xRow) const;
    void startMeasure(int xRow);
    QString definitionSectionLine(const QString &xSection, const QString &xKey) const;

    StudySession &m_session;
    WorkElementHooks m_hooks;
    PointRecorder *m_recorder = nullptr;
    // Repeated events of one grid within 200 ms are ignored: cell selections
    // and clicks on the number column are timed apart.
    RepeatGuard m_selectGuard;
    RepeatGuard m_fixedGuard;
    std::array<QStringList, kListBoxCount> m_items;
    std::array<int, kListBoxCount> m_lbIndex{-1, -1, -1};

    StringGrid *m_focus = nullptr;
    int m_focusTableNumber = -1;
    QString m_focusTable;
    QString m_focusDisplay;
    int m_memRow = -1;
    int m_memCol = -1;

    bool m_writing = false;
    int m_windowPage = 0;
    bool m_measuresShown = false;
    QString m_diBuffer;
    QHash<QString, QString> m_enteredTexts;
};
