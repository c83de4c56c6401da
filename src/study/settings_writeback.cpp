/*
 * Turns the settings dialog into plain data and back: readPage and fillValueAddGrid give what the
 * dialog opens with, remember snapshots what it shows, and apply compares the edited page and
 * grids with those snapshots and writes only what differs. apply sets changed values on the shared
 * ProgramParameters, writes the category and pointer files directly, and saves the parameter file
 * last, once, if any parameter was set. A failed file is added to the result's errors and does not
 * stop the remaining steps. The static helpers turn grid cells into file lines and map pointer and
 * colour cells to and from the entries of choice lists.
 */
#include "study/settings_writeback.h"

#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "study/time_type_pointers.h"
#include "study/value_add_grid.h"

#include <QDir>

namespace {

// Columns of the value-add grid and of the colour and pointer grids; the
// layout is the window's own, not a table of the definition file.
constexpr int kWsKey = 1, kWsColour = 2, kWsText = 4;
// Index and Sort columns of the colour grid, read by sortedPalette and apply.
constexpr int kColIndex = 2, kColSort = 3;
// Key, ZI and ZE columns of the pointer grid.
constexpr int kPtKey = 1, kPtZi = 2, kPtZe = 3;

// Each data row from 1 (row 0 is the header), reduced to the given columns in the given order;
// apply compares these lists with the ones remember stored, so only the chosen columns decide
// whether something changed.
QList<QStringList> rowsOf(const StringGrid &xGrid, std::initializer_list<int> xCols) {
    QList<QStringList> rows;
    for (int r = 1; r < xGrid.gridRowCount(); ++r) {
        QStringList row;
        for (int c : xCols)
            row << xGrid.cell(r, c);
        rows << row;
    }
    return rows;
}

// Keys and descriptions only, so that editing just a colour does not rewrite the category file.
QList<QStringList> valueAddRows(const StringGrid &g) {
    return rowsOf(g, {kWsKey, kWsText});
}
// The colour column only, so that a colour edit changes only "FWColor".
QList<QStringList> colourRows(const StringGrid &g) {
    return rowsOf(g, {kWsColour});
}
QList<QStringList> pointerRows(const StringGrid &g) {
    return rowsOf(g, {kPtKey, kPtZi, kPtZe});
}

// Every entry, the last one too, is followed by a comma: {"3", "5"} gives "3,5,"; an empty list
// gives an empty text.
QString withCommas(const QStringList &xEntries) {
    QString text;
    for (const QString &e : xEntries)
        text += e + u',';
    return text;
}

// The text of a ";" list entry before its first blank.
QString beforeBlank(const QString &xEntry) {
    // Trimming first keeps a leading blank from ending the entry at once: " 1  Ti" gives "1", "10
    // frei" gives "10".
    const QString t = TrimBlanks(xEntry);
    const qsizetype blank = t.indexOf(u' ');
    return blank < 0 ? t : t.left(blank);
}

} // namespace

const QStringList &SettingsWriteback::checkBoxNames() {
    // Built once, on the first call, and returned by reference after that.
    static const QStringList names = {
        QStringLiteral("cbLG"),     QStringLiteral("cbEZEHT"),  QStringLiteral("cbFZEHT"),
        QStringLiteral("cbBM"),     QStringLiteral("cbZEIT"),   QStringLiteral("cbLG2"),
        QStringLiteral("cbEZEHT2"), QStringLiteral("cbFZEHT2"), QStringLiteral("cbBM2"),
        QStringLiteral("cbZAST"),   QStringLiteral("cbPLZST")};
    return names;
}

const QStringList &SettingsWriteback::ziValues() {
    static const QStringList values = {
        QStringLiteral(" 1  Ti"),    QStringLiteral(" 2  Tr"),     QStringLiteral(" 3  VSK  "),
        QStringLiteral(" 4  VSV  "), QStringLiteral(" 5  VP    "), QStringLiteral(" 6  E"),
        QStringLiteral(" 7  F"),     QStringLiteral(" 8  N"),      QStringLiteral(" 9  frei"),
        QStringLiteral("10 frei"),   QStringLiteral("12 Pausen"),  QStringLiteral("14 Sonstiges")};
    return values;
}

const QStringList &SettingsWriteback::zeValues() {
    static const QStringList values = {
        QStringLiteral("0  TRW"),       QStringLiteral("1  GTri1"),
        QStringLiteral("2  GTri2"),     QStringLiteral("3  GTib1 tMH"),
        QStringLiteral("4  GTib2 tMN"), QStringLiteral("5  TW    tRH"),
        QStringLiteral("6  GTiuh"),     QStringLiteral("7  GTiun")};
    return values;
}

// Keeps a reference to xPar, so the parameters must outlive this object; the directories are
// joined to file names as they are, without adding a separator.
SettingsWriteback::SettingsWriteback(ProgramParameters &xPar, QString xParDir, QString xIniDir,
                                     QString xLanguagePrefix)
    : m_par(xPar), m_parDir(std::move(xParDir)), m_iniDir(std::move(xIniDir)),
      m_prefix(std::move(xLanguagePrefix)) {}

SettingsPage SettingsWriteback::readPage() const {
    SettingsPage p;
    // Every name in checkBoxNames gets an entry, so apply can compare each box with its remembered
    // state.
    for (const QString &name : checkBoxNames())
        p.checkBoxes.insert(name, m_par.checkBoxState(name));
    p.rgAW = m_par.intValue(QStringLiteral("rgAW"), 0);
    p.pnLG = m_par.intValue(QStringLiteral("pnLG"), 60);
    p.pnZART = m_par.intValue(QStringLiteral("pnZART"), 90);
    p.MAAnz = m_par.intValue(QStringLiteral("MAAnz"), 3);
    p.editVideoExe = m_par.value(QStringLiteral("EditVideoEXE"));
    return p;
}

void SettingsWriteback::fillValueAddGrid(StringGrid &gGrid, const StringGrid &xValueAddGrid) const {
    QList<QStringList> rows;
    // At least kWsText + 1 columns, so the colour and text columns written below exist even when
    // the source grid is narrower.
    const int cols = std::max(xValueAddGrid.gridColumnCount(), kWsText + 1);
    // Every row but the last, the sum.
    for (int r = 0; r + 1 < xValueAddGrid.gridRowCount(); ++r) {
        QStringList row = xValueAddGrid.rowCells(r);
        while (row.size() < cols)
            row << QString();
        rows << row;
    }
    // With no category rows the grid still gets a header row, so the two header cells below can be
    // set.
    if (rows.isEmpty()) rows << QStringList(cols);
    rows[0][0] = QStringLiteral("Nr.");
    rows[0][kWsColour] = QStringLiteral("ColorIndex");
    // The colour each category is painted in: its "FWColor" entry, or the
    // palette's when the list is shorter.
    const ValueAddColours colours(m_par);
    // Rows are renumbered from 1 and row r gets the colour of category r - 1: a source with a
    // header, three categories and the sum row has five rows; rows 1 to 3 are kept and get the
    // colours of categories 0 to 2.
    for (int r = 1; r < rows.size(); ++r) {
        rows[r][0] = QString::number(r);
        rows[r][kWsColour] = QString::number(colours.categoryIndex(r - 1));
    }
    gGrid.setContents(cols, rows);
}

void SettingsWriteback::remember(const SettingsPage &xPage, const StringGrid &xValueAdd,
                                 const StringGrid &xPointers) {
    // The snapshots apply compares with; if this was never called, the page holds the SettingsPage
    // defaults and the lists are empty, so any grid with data rows counts as changed.
    m_shown = xPage;
    m_shownCategories = valueAddRows(xValueAdd);
    m_shownCategoryColours = colourRows(xValueAdd);
    m_shownPointers = pointerRows(xPointers);
}

QStringList SettingsWriteback::valueAddLines(const StringGrid &xValueAdd) {
    int longest = 0;
    // The width comes from every key as it stands, blanks included, also from keys skipped below;
    // keys "A" and "BCD" give 3, so each key is padded to 4 characters before its description.
    for (int r = 1; r < xValueAdd.gridRowCount(); ++r)
        longest = std::max(longest, int(xValueAdd.cell(r, kWsKey).size()));
    QStringList lines;
    for (int r = 1; r < xValueAdd.gridRowCount(); ++r) {
        const QString key = xValueAdd.cell(r, kWsKey);
        // A key of blanks only gives no line, so the file can have fewer lines than the grid has
        // rows.
        if (TrimBlanks(key).isEmpty()) continue;
        lines << PadText(key, longest + 1) + xValueAdd.cell(r, kWsText);
    }
    return lines;
}

QString SettingsWriteback::valueAddColours(const StringGrid &xValueAdd) {
    QStringList entries;
    // Empty cells still give an entry, so the n-th entry stays with the n-th category.
    for (int r = 1; r < xValueAdd.gridRowCount(); ++r)
        entries << xValueAdd.cell(r, kWsColour);
    return withCommas(entries);
}

QString SettingsWriteback::sortedPalette(const StringGrid &xColours) {
    const int rows = xColours.gridRowCount() - 1;
    // rows is -1 for a grid without any row, and the max keeps the list size from going negative.
    // There is one slot per place from 1 to rows; a later row naming the same place overwrites an
    // earlier one, whose index then returns in the second loop.
    QStringList places(std::max(rows, 0));
    for (int r = 1; r <= rows; ++r) {
        const int n = StrToIntLead(TrimBlanks(xColours.cell(r, kColSort)));
        // A place outside the table would index past the list: ignored.
        if (n >= 1 && n <= rows) places[n - 1] = xColours.cell(r, kColIndex);
    }
    // Compacts away the places that no row named.
    places.removeAll(QString());
    // Appends every index not yet placed, in table order: indices 4, 7, 9 with Sort empty, 1,
    // empty give places {"7"} and then "7,4,9,".
    for (int r = 1; r <= rows; ++r) {
        const QString index = xColours.cell(r, kColIndex);
        if (!index.isEmpty() && !places.contains(index)) places << index;
    }
    return withCommas(places);
}

QStringList SettingsWriteback::pointerLines(const StringGrid &xPointers) {
    QStringList lines;
    for (int r = 1; r < xPointers.gridRowCount(); ++r) {
        // Rows without a key are left out; key "A", ZI " 1 " and ZE "3" give "A=1;3".
        const QString key = TrimBlanks(xPointers.cell(r, kPtKey));
        if (key.isEmpty()) continue;
        lines << key + u'=' + TrimBlanks(xPointers.cell(r, kPtZi)) + u';' +
                     TrimBlanks(xPointers.cell(r, kPtZe));
    }
    return lines;
}

QString SettingsWriteback::pointerChoices(const QStringList &xValues) {
    // Choice 0 is "_", so choice i stands for xValues[i - 1]; pointerChoiceOf and pointerOfChoice
    // keep this offset.
    return QStringLiteral("_;") + xValues.join(u';');
}

int SettingsWriteback::pointerChoiceOf(const QStringList &xValues, const QString &xCell) {
    const QString cell = TrimBlanks(xCell);
    // A blank cell is choice 0; otherwise the whole first word of an entry must equal the trimmed
    // cell, so "10" matches "10 frei" (choice 10 of ziValues) but not " 1  Ti".
    if (cell.isEmpty()) return 0;
    for (int i = 0; i < xValues.size(); ++i)
        if (beforeBlank(xValues.at(i)) == cell) return i + 1;
    return -1;
}

QString SettingsWriteback::pointerOfChoice(const QStringList &xValues, int xChoice) {
    // Choice 0, a negative choice or one past the list gives the empty text.
    if (xChoice <= 0 || xChoice > xValues.size()) return QString();
    return beforeBlank(xValues.at(xChoice - 1));
}

int SettingsWriteback::colourChoiceOf(const QString &xNames, const QString &xIndex) {
    // Unlike the pointer choices there is no leading "_", so entries count from 0: names "3 a;5 b"
    // and index " 5" give 1.
    const QStringList entries = xNames.split(u';');
    for (int i = 0; i < entries.size(); ++i)
        if (beforeBlank(entries.at(i)) == TrimBlanks(xIndex)) return i;
    return -1;
}

QString SettingsWriteback::colourOfChoice(const QString &xNames, int xChoice) {
    const QStringList entries = xNames.split(u';');
    // A choice outside the entries gives the empty text.
    if (xChoice < 0 || xChoice >= entries.size()) return QString();
    return beforeBlank(entries.at(xChoice));
}

SettingsWriteResult SettingsWriteback::apply(const SettingsPage &xPage, const StringGrid &xValueAdd,
                                             const StringGrid &xColours,
                                             const StringGrid &xPointers) {
    // The steps run in a fixed order: check boxes, numbers, category file, "FWColor", "F1Color",
    // "EditVideoEXE", pointer file, then the parameter file, which must come after every setValue
    // so that it holds them all.
    SettingsWriteResult result;
    // Writes one file. A failure adds the writer's error text, or the file name when that text is
    // empty; a successful write whose result lists replaced text is also reported, with that text
    // and " -> ?". Returns whether the write succeeded.
    const auto write = [&result](const QString &xFile, const QStringList &xLines) {
        const TextWriteResult w = WriteTextFile(xFile, TextOfLines(xLines));
        if (!w.ok)
            result.errors << (w.error.isEmpty() ? xFile : w.error);
        else if (!w.replaced.isEmpty())
            result.errors << xFile + QStringLiteral(": ") + w.replaced.join(QString()) +
                                 QStringLiteral(" -> ?");
        return w.ok;
    };

    // The page: only the controls the user changed. The dialog shows
    // defaults of its own (60 for "pnLG" where the data window assumes 50),
    // so writing the untouched ones would change the data window.
    bool parChanged = false;
    for (auto it = xPage.checkBoxes.cbegin(); it != xPage.checkBoxes.cend(); ++it)
        if (m_shown.checkBoxes.value(it.key(), !it.value()) != it.value()) {
            m_par.setCheckBoxState(it.key(), it.value());
            parChanged = true;
        }
    const auto setInt = [&](const char *xName, int xNow, int xShown) {
        if (xNow == xShown) return;
        m_par.setValue(QLatin1String(xName), xNow);
        parChanged = true;
    };
    setInt("rgAW", xPage.rgAW, m_shown.rgAW);
    setInt("pnLG", xPage.pnLG, m_shown.pnLG);
    setInt("pnZART", xPage.pnZART, m_shown.pnZART);
    setInt("MAAnz", xPage.MAAnz, m_shown.MAAnz);

    // Value-add categories: the file when keys or descriptions changed,
    // "FWColor" when a colour did.
    if (valueAddRows(xValueAdd) != m_shownCategories) {
        // The file name is the ini directory, the language prefix and "H_WS.INI";
        // categoriesWritten is set only when the write succeeded.
        if (write(m_iniDir + m_prefix + QLatin1String("H_WS.INI"), valueAddLines(xValueAdd)))
            result.categoriesWritten = true;
    }
    if (colourRows(xValueAdd) != m_shownCategoryColours) {
        m_par.setValue(QStringLiteral("FWColor"), valueAddColours(xValueAdd));
        // Also marks the parameters for saving, since "FWColor" is one of them.
        result.coloursChanged = parChanged = true;
    }

    // The palette's order: changed only when a "Sort" place moved an entry.
    QStringList tableOrder;
    // The indices in plain table order, empty cells left out, joined the same way as sortedPalette
    // joins its result; when no Sort place moves an entry, both texts are equal and nothing is
    // set.
    for (int r = 1; r < xColours.gridRowCount(); ++r)
        if (!xColours.cell(r, kColIndex).isEmpty()) tableOrder << xColours.cell(r, kColIndex);
    const QString palette = sortedPalette(xColours);
    if (palette != withCommas(tableOrder)) {
        m_par.setValue(QStringLiteral("F1Color"), palette);
        result.paletteChanged = parChanged = true;
    }

    if (xPage.editVideoExe != m_shown.editVideoExe) {
        m_par.setValue(QStringLiteral("EditVideoEXE"), xPage.editVideoExe);
        parChanged = true;
    }

    // Time-type pointers: changed only when the file took them. The table
    // in use is read back from the disk, so a file that could not be
    // written leaves the evaluation with what the next start will read too.
    if (pointerRows(xPointers) != m_shownPointers) {
        result.pointerLines = pointerLines(xPointers);
        // pointersChanged reports only whether the file was written, while pointerLines holds the
        // lines either way.
        result.pointersChanged =
            write(m_iniDir + QLatin1String(TimeTypePointerTable::kFileName), result.pointerLines);
    }

    if (parChanged) {
        // Creates the parameter directory if it does not exist yet, then writes every parameter
        // line, not only the changed ones.
        QDir().mkpath(m_parDir);
        const QString file = m_parDir + QLatin1String(ProgramParameters::kParFileName);
        const TextWriteResult w = WriteTextFile(file, TextOfLines(m_par.lines()));
        if (!w.ok) result.errors << (w.error.isEmpty() ? file : w.error);
        result.parametersChanged = true;
    }
    return result;
}
