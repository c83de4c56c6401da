/*
 * Implements the value-add categories (read from a language file or from a definition section),
 * the colour lookup through the two index lists, and the value-add grid. ReadWSDef lays out rows 1
 * to sumRow()-1 as category rows with their codes in kColCode and a final sum row. splitElement
 * and showSplit rely on that layout: one turns entered shares into a split text of minutes, the
 * other reads such a text back into minutes and shares. Split lines are joined by character 6, and
 * splitTextLines and splitLineCode take them apart again.
 */
#include "study/value_add_grid.h"

#include "common/font_color.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_utils.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The character that joins the "code=minutes" lines of a split text.
const QChar kSplitSep = QChar(6);

// The minutes of a split line: three decimals as the grid shows them, more
// where three would change the share they come from (a short element's
// 60 % must come back as 60 %, not 61 %).
QString splitMinutesText(double xMinutes) {
    for (int decimals = 3; decimals < 6; ++decimals) {
        const QString text = FloatToStrDez(decimals, xMinutes);
        // The tolerance is absolute below one minute and relative above it. Example: 0.0125
        // minutes cannot be held with three decimals, so four decimals are tried and "0.0125" is
        // kept.
        if (std::abs(StrToFloatAny(text) - xMinutes) <= 1e-9 * std::max(1.0, std::abs(xMinutes)))
            return text;
    }
    return FloatToStrDez(6, xMinutes);
}

// A share as the grid shows it: whole percent where it is whole, else up
// to two decimals, so that what was typed is shown as typed.
QString shareText(double xPercent) {
    QString text = FloatToStrDez(2, xPercent);
    // Zeros are stripped only after a decimal point, so "100" stays intact: "60.50" becomes
    // "60.5", and "60.00" becomes "60".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

} // namespace

QStringList splitTextLines(const QString &xText) {
    QString text = xText;
    // Character 6 becomes LF before CR is removed, so CR LF ends up as one LF, and the empty parts
    // this leaves are dropped.
    text.replace(kSplitSep, u'\n').remove(u'\r');
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QString splitLineCode(const QString &xLine) {
    // Without "=", indexOf gives -1, and left(-1) returns the whole line.
    return xLine.left(xLine.indexOf(u'='));
}

QList<int> ValueAddColours::indexList(const QString &xText) {
    QList<int> list;
    const QStringList parts = xText.split(u',', Qt::SkipEmptyParts);
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty()) list += StrToIntLead(p);
    return list;
}

// --- Categories and colours --------------------------------------------------

ValueAddCategories ValueAddCategories::load(const QString &xIniDir, const QString &xLanguagePrefix,
                                            const QStringList &xDefinitionLines) {
    const QString file = xIniDir + xLanguagePrefix + QLatin1String("H_WS.INI");
    QStringList lines;
    // The file's existence alone decides the source, so an existing file with no lines gives no
    // categories and the section "WS" is not read.
    if (QFileInfo::exists(file))
        lines = LinesOfText(ReadTextFileBom(file));
    else
        GetSection(QStringLiteral("WS"), false, xDefinitionLines, lines);
    return ValueAddCategories(lines);
}

ValueAddCategories ValueAddCategories::forLanguage(const Installation &xInst,
                                                   const QStringList &xDefinitionLines) {
    const QString language = GetSprache(xInst.ExeDir).name;
    return load(xInst.IniDir, SprachFilePrefix(SprachFileNr(xDefinitionLines, language)),
                xDefinitionLines);
}

int ValueAddCategories::indexOf(const QString &xCode) const {
    // The appended blank keeps code "A" from matching a line that begins with "AB ".
    const QString key = xCode + u' ';
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).startsWith(key)) return i;
    return -1;
}

ValueAddColours::ValueAddColours(const QString &xFwColor, const QString &xF1Color)
    : m_fw(indexList(xFwColor)), m_f1(indexList(xF1Color)) {}

ValueAddColours::ValueAddColours(const ProgramParameters &xPar)
    : ValueAddColours(xPar.fwColor(), xPar.f1Color()) {}

int ValueAddColours::paletteIndex(int xNumber) const {
    // An entry beyond the end of "F1Color" gives 0.
    return m_f1.value(xNumber, 0);
}

int ValueAddColours::categoryIndex(int xCategory) const {
    // Uses the FWColor entry when present, else the palette entry with the same index, else 0.
    if (xCategory >= 0 && xCategory < m_fw.size()) return m_fw.at(xCategory);
    return paletteIndex(xCategory);
}

int ValueAddColours::paletteColour(int xNumber) const {
    return ExcelFarbe(paletteIndex(xNumber));
}

int ValueAddColours::categoryColour(int xCategory) const {
    return ExcelFarbe(categoryIndex(xCategory));
}

int ValueAddLook::colourOfCode(const QString &xCode) const {
    const int k = categories.indexOf(xCode);
    return k < 0 ? -1 : colours.categoryColour(k);
}

// --- The value-add grid ------------------------------------------------------

ValueAddGrid::ValueAddGrid(QObject *parent) : StringGrid(5, 2, parent) {
    setObjectName(QStringLiteral("StringGridWS"));
}

void ValueAddGrid::setSumCaption(const QString &xCaption) {
    m_sumCaption = xCaption;
    if (sumRow() > 0) setCell(sumRow(), kColText, xCaption);
}

void ValueAddGrid::ReadWSDef(const QString &xTitle, const ValueAddCategories &xCategories) {
    QList<QStringList> rows;
    rows += QStringList{QString()} + xTitle.split(u'\t');
    // At least five columns: column 0 plus code, share, minutes and text at columns 1 to 4.
    const int cols = std::max<int>(5, int(rows.first().size()));
    for (const QString &line : xCategories.lines()) {
        const qsizetype blank = line.indexOf(u' ');
        // Skips lines without a blank and lines that start with one, so no category row gets an
        // empty code.
        if (blank < 1) continue;
        rows += QStringList{QString(), line.left(blank), QString(), QString(),
                            line.mid(blank + 1).trimmed()};
    }
    // The sum sign is the first character of the caption "Ʃ  FK  (€)".
    rows += QStringList{QString(), QStringLiteral("\u01A9"), QString(), QString(), m_sumCaption};
    setContents(cols, rows);
    // Three pixels above the rows of the other grids.
    setDefaultRowHeight(textHeight(QStringLiteral("MgÜÖy")) + 4 + 3);
    // Each column from 1 on is as wide as its widest cell plus 8 pixels; column 0 keeps its width.
    for (int c = 1; c < cols; ++c) {
        int width = 0;
        for (int r = 0; r < gridRowCount(); ++r)
            width = std::max(width, textWidth(cell(r, c)) + 8);
        setColumnWidth(c, width);
    }
}

QString ValueAddGrid::splitElement(double xMinutes) {
    GridUpdate update(*this);
    QStringList split;
    double minutesSum = 0;
    double shareSum = 0;
    for (int r = 1; r < sumRow(); ++r) {
        const double share = StrToFloatAny(cell(r, kColShare));
        // A row whose share is zero has its minutes cleared and adds no split line.
        if (share != 0) {
            const double minutes = xMinutes * share / 100;
            // The cell shows three decimals, while the split line gets as many decimals as the
            // share needs. Example: 2 minutes at a 60 % share gives 1.2 minutes.
            setCell(r, kColMinutes, FloatToStrDez(3, minutes));
            split += cell(r, kColCode) + u'=' + splitMinutesText(minutes);
            minutesSum += minutes;
            shareSum += share;
        } else {
            setCell(r, kColMinutes, QString());
        }
    }
    // The sum row totals the minutes and shares actually entered; the shares are not checked to
    // reach 100.
    setCell(sumRow(), kColMinutes, FloatToStrDez(3, minutesSum));
    setCell(sumRow(), kColShare, shareText(shareSum));
    return split.join(kSplitSep);
}

void ValueAddGrid::showSplit(const QString &xSplit) {
    GridUpdate update(*this);
    // The loop also clears the sum row, so an empty split leaves every minutes and share cell
    // blank.
    for (int r = 1; r < gridRowCount(); ++r) {
        setCell(r, kColShare, QString());
        setCell(r, kColMinutes, QString());
    }
    const QStringList lines = splitTextLines(xSplit);
    if (lines.isEmpty()) return;
    double sum = 0;
    QList<double> exact(sumRow(), 0.0); // the minutes as the split keeps them
    for (int r = 1; r < sumRow(); ++r) {
        const QString code = cell(r, kColCode);
        for (const QString &line : lines) {
            // The first line carrying the row's code is used; lines whose code has no row are
            // ignored.
            if (splitLineCode(line) != code) continue;
            QString minutes = line.mid(line.indexOf(u'=') + 1);
            exact[r] = StrToFloatAny(minutes);
            // Shown with the grid's three decimals; the share comes from
            // the exact minutes.
            const qsizetype point = minutes.indexOf(u'.');
            // Only minutes with more than three decimals are rounded for display; exact keeps the
            // full value.
            if (point >= 0 && minutes.size() - point - 1 > 3)
                minutes = FloatToStrDez(3, exact.at(r));
            setCell(r, kColMinutes, minutes);
            sum += exact.at(r);
            break;
        }
    }
    // A split line of 0 minutes has no share, and shares of a sum that is
    // not positive would be no numbers.
    if (sum > 0) {
        for (int r = 1; r < sumRow(); ++r)
            if (exact.at(r) > 0) setCell(r, kColShare, shareText(exact.at(r) / sum * 100));
        setCell(sumRow(), kColShare, QStringLiteral("100"));
    }
    setCell(sumRow(), kColMinutes, FloatToStrDez(3, sum));
}

Qt::ItemFlags ValueAddGrid::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = StringGrid::flags(index);
    // Only the share column of category rows stays editable; the code, minutes, text and sum row
    // are computed.
    if (!isCategoryRow(gridRow(index)) || index.column() != kColShare) f &= ~Qt::ItemIsEditable;
    return f;
}
