// The value-add categories and their colours and the value-add grid
// StringGridWS (a share per category for the element shown, its minutes and
// the split AS_WS the shares give). The study holds the grid and the
// settings write the colours back, so they live below the evaluation that
// computes with them. Colours are kept as r + 256 g + 65536 b (ExcelFarbe);
// the windows turn them into QColors.
#pragma once

#include "common/string_grid.h"

#include <QList>
#include <QString>
#include <QStringList>

class Installation;
class ProgramParameters;

// The lines of a split or cell text: character 6, CR LF and LF all end a
// line; empty lines are dropped.
QStringList splitTextLines(const QString &xText);
// The code of a split line "code=minutes" (the whole line without "=").
QString splitLineCode(const QString &xLine);

// --- Categories and colours --------------------------------------------------

// Lines of a code, a blank and a description. The category of a code is the
// first line that begins with the code and a blank; its position is the
// category index.
class ValueAddCategories {
public:
    ValueAddCategories() = default;
    explicit ValueAddCategories(QStringList xLines) : m_lines(std::move(xLines)) {}

    // The language's file xIniDir + xLanguagePrefix + "H_WS.INI" when it
    // exists, else the section "WS" of the definition file.
    static ValueAddCategories load(const QString &xIniDir, const QString &xLanguagePrefix,
                                   const QStringList &xDefinitionLines);
    // load() for the program's language in installation xInst.
    static ValueAddCategories forLanguage(const Installation &xInst,
                                          const QStringList &xDefinitionLines);

    const QStringList &lines() const { return m_lines; }
    // The category index of a code; -1 when no line is its category.
    int indexOf(const QString &xCode) const;

private:
    QStringList m_lines;
};

// The two colour lists: "FWColor" (a colour index per category) and
// "F1Color" (the palette).
class ValueAddColours {
public:
    ValueAddColours(const QString &xFwColor, const QString &xF1Color);
    explicit ValueAddColours(const ProgramParameters &xPar);

    // The colour indexes of a "," list such as "FWColor" or "F1Color".
    static QList<int> indexList(const QString &xText);

    // Entry j of "F1Color" (0 when the list is shorter).
    int paletteIndex(int xNumber) const;
    // Entry k of "FWColor"; a category the list has no entry for takes the
    // palette entry of its index, so every category has a colour.
    int categoryIndex(int xCategory) const;
    int paletteColour(int xNumber) const;
    int categoryColour(int xCategory) const;

private:
    QList<int> m_fw;
    QList<int> m_f1;
};

// Categories and colours together: what painting a code needs.
struct ValueAddLook {
    ValueAddCategories categories;
    ValueAddColours colours{QString(), QString()};
    // The category colour of a code; -1 for a code that is no category.
    int colourOfCode(const QString &xCode) const;
};

// --- The value-add grid ------------------------------------------------------

// StringGridWS: one row per category (code, share in percent, minutes,
// description) and a last sum row. Only the shares of the category rows are
// edited; everything else is computed.
class ValueAddGrid : public StringGrid {
    Q_OBJECT
public:
    static constexpr int kColCode = 1, kColShare = 2, kColMinutes = 3, kColText = 4;

    explicit ValueAddGrid(QObject *parent = nullptr);

    // Read_WSDef: the title line of table ZEMKZTWS (tab-separated, from
    // column 1 on), a row for every category line with a blank at position
    // 2 or later, then the sum row ("Ʃ" and the sum caption).
    void ReadWSDef(const QString &xTitle, const ValueAddCategories &xCategories);
    // The caption of the sum row ("Summe"), in the program language.
    void setSumCaption(const QString &xCaption);

    int sumRow() const { return gridRowCount() - 1; }
    bool isCategoryRow(int xRow) const { return xRow >= 1 && xRow < sumRow(); }

    // The split of a standard time of xMinutes by the entered shares: the
    // minutes of every category with a share (3 decimals) and the sums; the
    // split text AS_WS (lines "code=minutes" joined by character 6).
    QString splitElement(double xMinutes);
    // Shows a split text: the minutes of every category in it, each one's
    // share of their sum, and the sums. Shares only when the sum is above 0.
    void showSplit(const QString &xSplit);

    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString m_sumCaption = QStringLiteral("Summe");
};
