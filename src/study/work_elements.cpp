// Editing the work-element table and the grids around it.
#include "study/work_elements.h"

#include "common/cell_text.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/table_export.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "study/catalogs.h"
#include "study/current_record.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/point_recorder.h"
#include "study/study_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The order of these six filters must match kExportExtensions, since the stored GridExportExt is a
// 1-based position in this list.
const char *const WorkElements::kExportFilter =
    "Text (*.txt);;Text CSV (*.csv);;Excel (*.xls);;Word (*.doc);;HTML-Format (*.html);;"
    "Excel-Arbeitsmappe (*.xlsx)";
// This is the time type an element gets when none is known. WriteAA falls back to it, and
// InitBeschZeil sets it for an activity whose ZART is empty.
const char *const WorkElements::kDefaultTimeType = "TB";

namespace {

const QString kZart = QStringLiteral("ZART");
const QString kVorg = QStringLiteral("VORG");
const QString kVorgang = QStringLiteral("VORGANG");
const QString kAaNr = QStringLiteral("AA_NR");
// Added at the end of every non-empty choice list in cellChoices; choosing it empties the cell.
const QString kEmptyChoice = QStringLiteral("_");

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Both spellings count as the activity field; activityField picks the one the element grid
// actually has.
bool isActivity(const QString &xFeld) {
    return sameName(xFeld, kVorg) || sameName(xFeld, kVorgang);
}

// Builds xCount numbers that start at xFrom and step by xStep; numberRange(70, 20, 5) gives 70,
// 75, ..., 165.
QStringList numberRange(int xFrom, int xCount, int xStep) {
    QStringList list;
    for (int i = 0; i < xCount; ++i)
        list << QString::number(xFrom + i * xStep);
    return list;
}

// The extensions of the export filter, in the order of its index (from 1).
const QStringList kExportExtensions = {QStringLiteral("txt"),  QStringLiteral("csv"),
                                       QStringLiteral("xls"),  QStringLiteral("doc"),
                                       QStringLiteral("html"), QStringLiteral("xlsx")};

// Sets a flag for the life of a scope.
class FlagScope {
public:
    // The flag is set here and cleared in the destructor, so every return path out of the scope
    // clears it.
    explicit FlagScope(bool &xFlag) : m_flag(xFlag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    // Held by reference, so the flag must outlive the scope object.
    bool &m_flag;
};

} // namespace

// Both guards get the same clock, but select clicks and fixed-cell clicks are checked for repeats
// separately.
WorkElements::WorkElements(StudySession &xSession, RepeatGuard::Clock xClock)
    : m_session(xSession), m_selectGuard(xClock), m_fixedGuard(xClock) {}

// --- Catalog list boxes ---------------------------------------------------------

QString WorkElements::listBoxField(ListBox xBox) {
    // Maps a list box to the record field it fills; a value outside the three boxes gives empty
    // text.
    switch (xBox) {
    case lbLG:
        return QStringLiteral("LG");
    case lbZART:
        return kZart;
    case lbVORG:
        return kVorg;
    }
    return QString();
}

// xFeld is set even when nothing is chosen. Unless rgAW is 1, a first single click on item 3
// returns empty and remembers 3, and a second click on 3 returns the item. A double click always
// chooses.
QString WorkElements::AWClick(ListBox xBox, int xIndex, bool xDouble, QString &xFeld) {
    xFeld = listBoxField(xBox);
    const QStringList &items = m_items[xBox];
    // An index outside the list returns empty without changing the remembered index.
    if (xIndex < 0 || xIndex >= items.size()) return QString();
    // A single click chooses only the item clicked before: a stray click
    // while recording picks nothing.
    const bool chosen = xDouble || xIndex == m_lbIndex[xBox] ||
                        m_session.parameters().intValue(QStringLiteral("rgAW"), 0) == 1;
    // The index is remembered even when nothing is chosen, so the next single click on the same
    // item chooses it.
    m_lbIndex[xBox] = xIndex;
    return chosen ? items.at(xIndex) : QString();
}

void WorkElements::lbAWClick(ListBox xBox, int xIndex, bool xDouble) {
    QString feld;
    const QString item = AWClick(xBox, xIndex, xDouble, feld);
    if (item.isEmpty()) return;
    const ProgramParameters &par = m_session.parameters();
    // In a cyclic study a ZART choice on lower page 0 records an interruption instead of filling a
    // row. In other studies cbPLZST or cbZAST turns an activity or ZART choice into a new point.
    if (m_session.isCyclic()) {
        if (xBox == lbZART && m_session.lowerPage() == 0) {
            // Without a recorder the choice is dropped here, not written into a row.
            if (m_recorder) m_recorder->recordInterruption(item);
            return;
        }
    } else {
        if (xBox == lbVORG && par.intValue(QStringLiteral("cbPLZST"), 0) == 1) {
            if (m_recorder) m_recorder->recordPoint(PointRequest::openingWith(QString(), item));
            return;
        }
        if (xBox == lbZART && par.intValue(QStringLiteral("cbZAST"), 0) == 1) {
            if (m_recorder) m_recorder->recordPoint(PointRequest::openingWith(item, QString()));
            return;
        }
    }
    // Reached only when no recording case took the choice.
    WriteLBFeldZeile(xBox, item);
}

void WorkElements::WriteLBFeldZeile(ListBox xBox, const QString &xItem) {
    const DefinitionStore &store = m_session.store();
    // LG writes only the item's code into the current row of the measured grid. A grid without an
    // LG column ignores it, and the study is marked modified only on a real change.
    if (xBox == lbLG) {
        StringGrid &grid = m_session.currentMeasuredGrid();
        const int col = store.gridColumn(grid.objectName(), QStringLiteral("LG"));
        const QString code = CatalogItemPart(xItem, 0);
        if (col >= 0 && grid.cell(grid.currentRow(), col) != code) {
            grid.setCell(grid.currentRow(), col, code);
            m_session.setModified();
        }
        return;
    }
    // In a cyclic study on lower page 0 or 1, a ZART choice describes the current interval in
    // StringGrid3. It goes into row 1 at the least, so row 0 is never written.
    if (xBox == lbZART && m_session.isCyclic() && m_session.lowerPage() <= 1) {
        StringGrid &intervals = m_session.StringGrid3;
        writeItemIntoRow(intervals, std::max(1, intervals.currentRow()), kZart,
                         QStringLiteral("BESCHR"), xItem, false);
        return;
    }

    StringGrid &aa = m_session.StringGridAA;
    const QString field = xBox == lbVORG ? activityField() : kZart;
    // An element table without the target field leaves the choice unwritten.
    if (store.gridColumn(aa.objectName(), field) < 0) return;
    // A choice made on the last element starts the next one. Only choices
    // that go into the element row do: a rating or an interval's time type
    // would leave an empty element behind.
    int row = std::max(1, aa.currentRow());
    // For example, with rows 1..4 used and row 4 current, row 5 is created, numbered "5" in column
    // 0, made current and filled.
    if (row == LastUsedRow(aa)) {
        ++row;
        EnsureRow(aa, row);
        aa.setCell(row, 0, QString::number(row));
        aa.setCurrentRow(row);
    }
    // The element count grows to cover the row written, but never shrinks.
    if (m_session.elementCount() < row) m_session.setElementCount(row);
    writeItemIntoRow(aa, row, field, QStringLiteral("BESCHR1"), xItem, true);
}

bool WorkElements::writeItemIntoRow(StringGrid &xGrid, int xRow, const QString &xFeld,
                                    const QString &xBesch, const QString &xItem, bool xNumberAaNr) {
    // While this scope lives, clickBlocked returns true, so grid clicks that arrive during the
    // write are ignored.
    FlagScope writing(m_writing);
    CurrentRecord rec(m_session.store());
    rec.prepareForGrid(xGrid);
    rec.loadRow(xGrid, xRow);
    const QStringList before = rec.values();
    InitBeschZeil(rec, xFeld, xBesch, xItem);
    if (xNumberAaNr && rec.value(kAaNr).isEmpty()) rec.setValue(kAaNr, QString::number(xRow));
    // The row is stored and the study marked modified only if a value changed; the result tells
    // whether it was stored.
    if (rec.values() == before) return false;
    rec.storeRow(xGrid, xRow);
    m_session.setModified();
    return true;
}

// --- Description lines ----------------------------------------------------------

void WorkElements::InitBeschZeil(CurrentRecord &xRec, const QString &Feld, const QString &Feldb,
                                 const QString &xItem) const {
    const bool activity = isActivity(Feld);
    const QString code = CatalogItemPart(xItem, 0);
    // An item that contains a space carries its own text after the code. Otherwise the text is
    // looked up in the ZART or activity catalog, and any other field gets no text.
    QString text = xItem.contains(QLatin1Char(' ')) ? CatalogItemPart(xItem, 1) : QString();
    if (text.isEmpty()) {
        if (sameName(Feld, kZart))
            text = CatalogCodeText(m_items[lbZART], code);
        else if (activity)
            text = CatalogCodeText(m_items[lbVORG], code);
    }
    // The record's own spelling of the activity field is used, which may differ from Feld.
    const QString recordActivity = xRec.indexOf(kVorg) >= 0 ? kVorg : kVorgang;

    // Only a description that came from the catalog gives way to the new
    // item's text; one the user typed stays.
    if (!xRec.value(Feldb).isEmpty()) {
        // A description equal to the catalog text of the row's current ZART code is emptied. If it
        // is still filled for an activity, the same check runs against the activity code.
        InitBeschZeileLeer(xRec, kZart, Feldb, m_items[lbZART]);
        if (activity && !xRec.value(Feldb).isEmpty())
            InitBeschZeileLeer(xRec, recordActivity, Feldb, m_items[lbVORG]);
    }
    // Only an empty description, including one just emptied above, takes the new text.
    if (xRec.value(Feldb).isEmpty()) xRec.setValue(Feldb, text);
    if (activity && xRec.value(kZart).isEmpty())
        xRec.setValue(kZart, QLatin1String(kDefaultTimeType));
    // The code is written last, after the old code was used to judge the description.
    xRec.setValue(activity ? recordActivity : Feld, code);
}

bool WorkElements::InitBeschZeileLeer(CurrentRecord &xRec, const QString &Feld,
                                      const QString &Feldb, const QStringList &xItems) const {
    // Returns true only when both description and code are set and the description differs from
    // the catalog text. When the description equals that text it is emptied, and the result is
    // false.
    const QString description = xRec.value(Feldb);
    const QString code = xRec.value(Feld);
    if (description.isEmpty() || code.isEmpty()) return false;
    if (description == CatalogCodeText(xItems, code)) {
        xRec.setValue(Feldb, QString());
        return false;
    }
    return true;
}

QString WorkElements::activityField() const {
    return m_session.store().gridColumn(m_session.StringGridAA.objectName(), kVorg) >= 0 ? kVorg
                                                                                         : kVorgang;
}

// --- New element from a measuring point -----------------------------------------

void WorkElements::WriteAA(int si, const QString &vZart, const QString &vVorg) {
    // Element numbers start at 1, so a smaller si is ignored.
    if (si < 1) return;
    FlagScope writing(m_writing);
    StringGrid &aa = m_session.StringGridAA;
    CurrentRecord rec(m_session.store());
    rec.prepareForGrid(aa);
    // The row must exist before loadRow reads it.
    EnsureRow(aa, si);
    // A row the user has begun (a name typed before the first point of a
    // new study) keeps what he entered; the time type only fills the gaps.
    rec.loadRow(aa, si);
    // The ZART comes from the argument first, then from what the row already holds, then from
    // kDefaultTimeType.
    QString zart = vZart.isEmpty() ? rec.value(kZart) : vZart;
    if (zart.isEmpty()) zart = QLatin1String(kDefaultTimeType);
    // AA_NR is always set to the element number, overwriting whatever the row held.
    rec.setValue(kAaNr, QString::number(si));
    // A given activity fills the row through the activity field; otherwise the time type itself is
    // the catalog item.
    if (!vVorg.isEmpty())
        InitBeschZeil(rec, activityField(), QStringLiteral("BESCHR1"), vVorg);
    else
        InitBeschZeil(rec, kZart, QStringLiteral("BESCHR1"), zart);
    // Column 0 is the row number either way; the fields decide.
    if (rec.values().mid(1) != aa.rowCells(si).mid(1)) m_session.setModified();
    // The row is stored even when unchanged; only the modified mark depends on the comparison
    // above.
    rec.storeRow(aa, si);
    if (m_session.elementCount() < si) m_session.setElementCount(si);
}

// --- Choices in cells ---------------------------------------------------------------

QString WorkElements::fieldOfColumn(const StringGrid &xGrid, int xCol) const {
    const DefinitionStore &store = m_session.store();
    // Column 0 has no field: column c maps to field c-1 of the grid's table, and a column out of
    // range gives empty text.
    return store.fieldList(store.tableOfGrid(xGrid.objectName())).value(xCol - 1);
}

QStringList WorkElements::cellChoices(const StringGrid &xGrid, int xCol) const {
    static const QStringList counted = {QStringLiteral("AA_ZY"),    QStringLiteral("BM"),
                                        QStringLiteral("BEZUGS_M"), QStringLiteral("ANZ_MA"),
                                        QStringLiteral("ANZ"),      QStringLiteral("PANZ"),
                                        QStringLiteral("PANZBM")};
    const QString field = fieldOfColumn(xGrid, xCol).toUpper();
    QStringList choices;
    if (field.isEmpty()) return choices;
    if (counted.contains(field)) {
        // Count fields offer 0 to 19.
        choices = numberRange(0, 20, 1);
    } else if (field == QLatin1String("LG")) {
        // LG offers 70 to 165 in steps of 5.
        choices = numberRange(70, 20, 5);
    } else if (field == kZart) {
        choices = m_items[lbZART];
    } else if (field == QLatin1String("WS")) {
        QStringList lines;
        // WS offers the non-blank lines of the definition's WS section, trimmed.
        ExtractSection(QStringLiteral("WS"), false, m_session.dataModule().definitionLines(),
                       lines);
        for (const QString &line : std::as_const(lines))
            if (!line.trimmed().isEmpty()) choices << line.trimmed();
    } else if (isActivity(field)) {
        choices = m_items[lbVORG];
    } else {
        // A field with no known list gets no choices at all, not even kEmptyChoice, so a
        // double-click on it does nothing.
        return choices;
    }
    choices << kEmptyChoice;
    return choices;
}

int WorkElements::chooseFrom(const QStringList &xCaptions, const QString &xCurrent) const {
    int ticked = -1;
    // An exact match with the cell text is preferred. Failing that, a caption whose code part
    // equals a non-empty cell is ticked; with no match nothing is ticked (-1).
    for (qsizetype i = 0; i < xCaptions.size() && ticked < 0; ++i)
        if (xCaptions.at(i) == xCurrent) ticked = int(i);
    for (qsizetype i = 0; i < xCaptions.size() && ticked < 0 && !xCurrent.isEmpty(); ++i)
        if (CatalogItemPart(xCaptions.at(i), 0) == xCurrent) ticked = int(i);
    // The menu takes one ";"-separated text: a ";" inside a caption would
    // shift every entry after it.
    QStringList shown = xCaptions;
    shown.replaceInStrings(QStringLiteral(";"), QStringLiteral(","));
    const int chosen = m_session.dialogs().chooseFromList(shown.join(u';'), ticked);
    // A result outside the captions, such as a cancelled menu, gives -1.
    return chosen >= 0 && chosen < xCaptions.size() ? chosen : -1;
}

bool WorkElements::StringGridAADblClick(StringGrid &xGrid) {
    if (clickBlocked()) return false;
    const int row = xGrid.currentRow();
    const int col = xGrid.currentColumn();
    // The header row and the number column take no choice.
    if (row < 1 || col < 1) return false;
    const QStringList choices = cellChoices(xGrid, col);
    if (choices.isEmpty()) return false;
    const int chosen = chooseFrom(choices, xGrid.cell(row, col));
    if (chosen < 0) return false;
    const QString item = choices.at(chosen);
    const QString field = fieldOfColumn(xGrid, col);
    // A ZART or activity item goes through writeItemIntoRow so that its description is filled too:
    // BESCHR1 in the element grid, BESCHR in any other grid.
    if (item != kEmptyChoice && (sameName(field, kZart) || isActivity(field))) {
        const bool elements = &xGrid == &m_session.StringGridAA;
        return writeItemIntoRow(xGrid, row, field,
                                elements ? QStringLiteral("BESCHR1") : QStringLiteral("BESCHR"),
                                item, false);
    }
    // The empty choice clears the cell; any other item writes just its code part.
    const QString code = item == kEmptyChoice ? QString() : CatalogItemPart(item, 0);
    if (xGrid.cell(row, col) == code) return false;
    xGrid.setCell(row, col, code);
    m_session.setModified();
    return true;
}

// --- Focus grid, cell memory, editing mode ------------------------------------------

bool WorkElements::clickBlocked() const {
    // Covers writes of this class and session loading or busy phases.
    return m_writing || m_session.isLoading() || m_session.isBusy();
}

bool WorkElements::ticked() const {
    return m_session.editModeTicked();
}

void WorkElements::setTicked(bool xOn) {
    m_session.setEditModeTicked(xOn);
}

void WorkElements::setEditing(StringGrid &xGrid) {
    setTicked(true);
    SetRowSelect(xGrid, false);
}

void WorkElements::gridEnter(StringGrid &xGrid) {
    const DefinitionStore &store = m_session.store();
    // The focus stays set until gridExit, and the menu actions below act on it.
    m_focus = &xGrid;
    m_focusTable = store.tableOfGrid(xGrid.objectName());
    m_focusTableNumber = store.tableNumber(m_focusTable);
    m_focusDisplay = QLatin1Char('(') + m_focusTable + QLatin1String(") ") +
                     m_session.tableDisplayName(m_focusTable) + QLatin1String(" <- ");
    // A grid in row select counts as not editing, so the ticked state mirrors it.
    setTicked(!xGrid.rowSelect());
}

void WorkElements::gridExit() {
    m_focus = nullptr;
    // -1 and empty texts mean that no grid has focus.
    m_focusTableNumber = -1;
    m_focusTable.clear();
    m_focusDisplay.clear();
}

void WorkElements::BearbeitungsmodusClick() {
    // Toggles between row select and cell editing on the focused grid; without a focused grid it
    // does nothing.
    if (!m_focus) return;
    if (ticked()) {
        SetRowSelect(*m_focus, true);
        setTicked(false);
    } else {
        setEditing(*m_focus);
    }
}

void WorkElements::StringGrid1SelectCell(StringGrid &xGrid, int xCol, int xRow) {
    // A repeated select on the same grid within the guard's window is ignored.
    if (m_selectGuard.isRepeat(xGrid.objectName())) return;
    // Moving to another row leaves editing unless the user asked for it in
    // the menu; selecting the same cell twice starts editing it.
    if (!ticked() && !xGrid.rowSelect() && xRow != m_memRow && xCol > 0) SetRowSelect(xGrid, true);
    if (xRow == m_memRow && xCol == m_memCol) SetRowSelect(xGrid, false);
    m_memRow = xRow;
    m_memCol = xCol;
    if (m_hooks.cellSelected) m_hooks.cellSelected(xGrid, xRow, xCol);
}

void WorkElements::fixedCellClick(StringGrid &xGrid, int xCol, int xRow) {
    // Only a click in column 0 of a data row counts.
    if (xCol != 0 || xRow < 1 || xRow >= xGrid.gridRowCount()) return;
    if (m_fixedGuard.isRepeat(xGrid.objectName())) return;
    // With editing ticked, the click inserts a row at that place; otherwise it moves to column 1
    // and starts editing.
    if (ticked()) {
        xGrid.setCurrentRow(xRow);
        insertRow(xGrid);
        return;
    }
    xGrid.setCurrentCell(xRow, 1);
    SetRowSelect(xGrid, false);
}

void WorkElements::StringGridAAClick(int xRow, int xCol) {
    if (clickBlocked()) return;
    StringGrid &aa = m_session.StringGridAA;
    // A click on a check box column while in row select starts editing, so the box can be changed.
    if (aa.rowSelect() && aa.isCheckBoxColumn(xCol)) setEditing(aa);
    if (xRow < 1) return;
    if (!m_recorder) return;
    // A chosen row is reported to the recorder. In a cyclic study with the video playing and
    // cbEnterST = 1, a point is also recorded for that element.
    m_recorder->elementChosen(xRow, 1);
    if (m_session.isCyclic() && m_session.mainWindow().IsPlaying() &&
        m_session.parameters().intValue(QStringLiteral("cbEnterST"), 0) == 1)
        m_recorder->recordPoint(PointRequest::forElement(xRow));
}

bool WorkElements::gridKeyDown(StringGrid &xGrid, int xKey) {
    if (xKey == Qt::Key_Down) {
        // Down appends a row and edits it only on window page 0; the result tells whether the key
        // was used.
        if (m_windowPage != 0) return false;
        const int row = AppendRowAtEnd(xGrid);
        if (row < 0) return false;
        setEditing(xGrid);
        return true;
    }
    // Other keys go to direct selection only when both pages are 0.
    if (m_windowPage != 0 || m_session.lowerPage() != 0) return false;
    return directDial(xKey);
}

void WorkElements::checkBoxChange(StringGrid &xGrid, int xRow, int xCol, bool xChecked) {
    // A checked box is stored as "1" and an unchecked one as empty text.
    const QString text = xChecked ? QStringLiteral("1") : QString();
    if (xGrid.cell(xRow, xCol) == text) return;
    xGrid.setCell(xRow, xCol, text);
    m_session.setModified();
}

void WorkElements::PageControl2Change(int xPage) {
    m_session.setLowerPage(xPage);
    StringGrid &aa = m_session.StringGridAA;
    // Pages 0 and 1 return the element grid to row select, page 2 starts editing it, and other
    // pages leave it as it is.
    if (xPage <= 1) {
        SetRowSelect(aa, true);
        setTicked(false);
    } else if (xPage == 2) {
        setEditing(aa);
    }
}

void WorkElements::rbZAClick(bool xSvz) {
    const StudySession::Analysis analysis =
        xSvz ? StudySession::Analysis::SV : StudySession::Analysis::ZT;
    // Choosing the analysis already active does nothing.
    if (analysis == m_session.analysis()) return;
    // Edits are kept before the analysis changes; only then do SetAA(0) and SeTAdvStringGrid run
    // under the new analysis.
    m_session.keepWorkElementEdits();
    m_session.setAnalysis(analysis);
    m_session.SetAA(0);
    m_session.SeTAdvStringGrid(m_session.currentMeasuredIndex());
}

WorkElements::EditorKind WorkElements::editgridGetEditorType(const StringGrid &xGrid,
                                                             int xCol) const {
    // The checks run in order, so a TYP holding both "IS" and "N" counts as Integer.
    if (xGrid.isCheckBoxColumn(xCol)) return EditorKind::CheckBox;
    const DefinitionStore &store = m_session.store();
    const int table = store.tableNumber(store.tableOfGrid(xGrid.objectName()));
    const QString typ = store.attribute(table, xCol - 1, QStringLiteral("TYP"));
    if (typ == QLatin1String("B")) return EditorKind::CheckBox;
    if (typ.contains(QLatin1String("IS"))) return EditorKind::Integer;
    if (typ.contains(QLatin1Char('N'))) return EditorKind::Decimal;
    return EditorKind::Plain;
}

int WorkElements::StringGridAADragDrop(int xRow) {
    StringGrid &aa = m_session.StringGridAA;
    // A drop outside the data rows selects the last row; the current row after selecting is
    // returned.
    const int row = xRow >= 1 && xRow < aa.gridRowCount() ? xRow : aa.gridRowCount() - 1;
    SelectRow(aa, row);
    return aa.currentRow();
}

// --- Direct selection by number ------------------------------------------------------

int WorkElements::directDialDigits() const {
    // 0 when unset, which turns selection by number off.
    return m_session.parameters().intValue(QStringLiteral("DatenDI"), 0);
}

void WorkElements::setDirectDialDigits(int xDigits) {
    m_session.parameters().setValue(QStringLiteral("DatenDI"), xDigits);
}

bool WorkElements::directDial(int xKey) {
    const bool enter = xKey == Qt::Key_Return || xKey == Qt::Key_Enter;
    // Enter with an empty buffer records a point even in a study that is not cyclic or has direct
    // selection off.
    if (enter && m_diBuffer.isEmpty()) {
        if (m_recorder) m_recorder->recordPoint({});
        return true;
    }
    // The buffer panel is shown in a cyclic study only.
    const int digits = directDialDigits();
    if (!m_session.isCyclic() || digits <= 0) return false;
    // Backspace clears the whole buffer, not one digit.
    if (xKey == Qt::Key_Backspace) {
        m_diBuffer.clear();
        return true;
    }
    if (xKey >= Qt::Key_0 && xKey <= Qt::Key_9) {
        m_diBuffer += QChar(u'0' + (xKey - Qt::Key_0));
        // For example, with 2 digits, keys 1 then 4 select element 14 as soon as the second key is
        // pressed.
        if (m_diBuffer.size() >= digits) takeNumber();
        return true;
    }
    if (enter) {
        // Enter takes a number shorter than the set digit count.
        takeNumber();
        return true;
    }
    return false;
}

void WorkElements::takeNumber() {
    const int number = StrToIntLead(m_diBuffer);
    // The buffer is cleared even when the number is rejected.
    m_diBuffer.clear();
    // Numbers outside 1..elementCount select nothing.
    if (number < 1 || number > m_session.elementCount()) return;
    StringGrid &aa = m_session.StringGridAA;
    SelectRow(aa, number);
    if (!m_recorder) return;
    m_recorder->elementChosen(number, 2);
    // A point follows only while the recorder's clock runs and cbEnterST is 1.
    if (m_recorder->clockRuns() &&
        m_session.parameters().intValue(QStringLiteral("cbEnterST"), 0) == 1)
        m_recorder->recordPoint(PointRequest::forElement(number));
}

// --- Row operations --------------------------------------------------------------------

void WorkElements::insertRow(StringGrid &xGrid) {
    int row = std::max(1, xGrid.currentRow());
    // At or past the last row the new row goes after it. For example, with 5 rows (0..4) and row 4
    // current, the insert is at 5.
    if (row >= xGrid.gridRowCount() - 1) row = xGrid.gridRowCount();
    InsertRowSelect(xGrid, row);
}

void WorkElements::Zeileeinfgen1Click() {
    if (m_focus) insertRow(*m_focus);
}

void WorkElements::Zeilelschen1Click() {
    if (!m_focus) return;
    const int row = m_focus->currentRow();
    if (row < 1 || row >= m_focus->gridRowCount()) return;
    // Whether the row had data decides the modified mark; deleting an empty row leaves the study
    // unmodified.
    const bool hadData = !IsRowEmpty(*m_focus, row);
    DeleteRow(*m_focus, row);
    // The only row is emptied, its number too; it keeps showing one.
    Renumber(*m_focus);
    if (hadData) m_session.setModified();
}

void WorkElements::Zeileneinfgen1Click() {
    if (!m_focus) return;
    const int chosen = m_session.dialogs().chooseFromList(numberRange(1, 10, 1).join(u';'), -1);
    // Menu entries 0..9 add 1 to 10 rows.
    if (chosen < 0 || chosen > 9) return;
    AddRows(*m_focus, chosen + 1);
    Renumber(*m_focus);
}

// --- Clipboard ---------------------------------------------------------------------------

bool WorkElements::Ausschneiden1Click(QString &xClipboard) {
    // Kopieren1Click has checked the focus and the remembered cell, so m_focus is set here.
    if (!Kopieren1Click(xClipboard)) return false;
    // The study is marked modified only if the cut cell had text.
    if (!m_focus->cell(m_memRow, m_memCol).isEmpty()) {
        m_focus->setCell(m_memRow, m_memCol, QString());
        m_session.setModified();
    }
    return true;
}

bool WorkElements::Kopieren1Click(QString &xClipboard) {
    // The remembered cell must be a data row (row 0 excluded) inside the focused grid's columns.
    if (!m_focus || m_memRow < 1 || m_memRow >= m_focus->gridRowCount() || m_memCol < 0 ||
        m_memCol >= m_focus->gridColumnCount())
        return false;
    xClipboard = shownCellText(m_focus->cell(m_memRow, m_memCol));
    return true;
}

bool WorkElements::Einfgen1Click(const QString &xClipboard) {
    if (!m_focus || m_memRow < 1 || m_memRow >= m_focus->gridRowCount() || m_memCol < 0 ||
        m_memCol >= m_focus->gridColumnCount())
        return false;
    // A pasted line break or tab must not split the row when it is saved.
    const QString text = storedCellText(xClipboard);
    if (m_focus->cell(m_memRow, m_memCol) != text) {
        m_focus->setCell(m_memRow, m_memCol, text);
        m_session.setModified();
    }
    return true;
}

bool WorkElements::Zwischenspeicher1Click(QString &xClipboard) {
    if (!m_focus) return false;
    xClipboard = gridAsText(*m_focus);
    return true;
}

QString WorkElements::gridAsText(const StringGrid &xGrid) {
    QString text;
    // Row 0 is included, so the text starts with the header row.
    for (int r = 0; r < xGrid.gridRowCount(); ++r) {
        QStringList cells;
        for (const QString &cell : xGrid.rowCells(r)) {
            QString shown = shownCellText(cell);
            // A cell holding a tab, line break or quote is quoted with its quotes doubled: a"b
            // becomes "a""b".
            if (shown.contains(QLatin1Char('\t')) || shown.contains(QLatin1Char('\n')) ||
                shown.contains(QLatin1Char('"'))) {
                shown.replace(QLatin1Char('"'), QLatin1String("\"\""));
                shown = QLatin1Char('"') + shown + QLatin1Char('"');
            }
            cells << shown;
        }
        // Every row ends with a line break, the last one included.
        text += cells.join(u'\t') + QLatin1Char('\n');
    }
    return text;
}

// --- Export ----------------------------------------------------------------------------------

WorkElements::ExportDialog WorkElements::exportDialog() const {
    ExportDialog dialog;
    dialog.title = QStringLiteral("Speichern unter..");
    dialog.filter = QLatin1String(kExportFilter);
    // Without a stored index the first filter, Text, is offered.
    dialog.filterIndex = m_session.parameters().intValue(QStringLiteral("GridExportExt"), 1);
    dialog.directory = AddBackslash(m_session.parameters().value(QStringLiteral("GridExportDir")));
    // With no stored directory, ZemkMobil/ under the program directory is proposed.
    if (dialog.directory.isEmpty())
        dialog.directory =
            m_session.dataModule().installation().ExeDir + QLatin1String("ZemkMobil/");
    const QString study = QFileInfo(m_session.studyPath()).fileName();
    if (!study.isEmpty() && m_focus) {
        const QString gridName = m_focus->objectName();
        // The study's name loses its last four characters and gets "_" plus the grid name's last
        // character: "Auftrag.zem" in grid "StringGrid2" gives "Auftrag_2".
        dialog.fileName = study.left(std::max<qsizetype>(0, study.size() - 4)) + QLatin1Char('_') +
                          gridName.right(1);
    }
    return dialog;
}

bool WorkElements::Speichernunter1Click() {
    if (!m_focus) return false;
    const ExportDialog dialog = exportDialog();
    const QString proposal =
        dialog.fileName.isEmpty() ? dialog.directory : dialog.directory + dialog.fileName;
    const QString file = m_session.dialogs().saveFileName(dialog.title, proposal, dialog.filter);
    // A returned name that compares at or below a single space, an empty one included, ends here
    // without exporting.
    if (file.compare(QLatin1String(" ")) <= 0) return false;
    ProgramParameters &par = m_session.parameters();
    par.setValue(QStringLiteral("GridExportDir"), AddBackslash(QFileInfo(file).path()));
    // The dialog hands back only the name: the filter it was saved under is
    // the one of the name's extension.
    const int index = int(kExportExtensions.indexOf(QFileInfo(file).suffix().toLower()));
    // A suffix outside the filter list keeps the previously stored filter index.
    if (index >= 0) par.setValue(QStringLiteral("GridExportExt"), index + 1);
    const TableExportResult result = ExportTable(*m_focus, file);
    if (!result.ok) {
        m_session.dialogs().error(result.error);
        return false;
    }
    // Failures show the error and return false; otherwise the result tells whether a file was
    // written.
    return result.written;
}

// --- Element form fields -----------------------------------------------------------------

namespace {
// "f1" and two characters, "_", the field: the element forms' edit boxes.
QString elementFormField(const QString &xName) {
    // For example, "f1ab_ZART" gives "ZART"; the length check keeps the field from being empty.
    if (xName.size() < 6 || !xName.startsWith(QLatin1String("f1")) || xName.at(4) != u'_')
        return QString();
    return xName.mid(5);
}
} // namespace

void WorkElements::fxx_Enter(const QString &xName, const QString &xText) {
    // Remembers the text shown on entry so that fxx_Exit can tell whether it changed.
    m_enteredTexts.insert(xName, xText);
}

void WorkElements::fxx_Exit(const QString &xName, const QString &xText) {
    const QString field = elementFormField(xName);
    // An unchanged text or a box that is not an element-form field does nothing.
    if (field.isEmpty() || xText == m_enteredTexts.value(xName)) return;
    // The new text is remembered even when it is not written to the grid below.
    m_enteredTexts.insert(xName, xText);
    StringGrid &aa = m_session.StringGridAA;
    const int col = m_session.store().gridColumn(aa.objectName(), field);
    const int row = aa.currentRow();
    const QString text = storedCellText(xText);
    // The text is written only to an existing column of a current data row, and only when it
    // differs from the cell.
    if (col < 0 || row < 1 || aa.cell(row, col) == text) return;
    aa.setCell(row, col, text);
    m_session.setModified();
}
