#include "evaluation/value_add.h"

#include "common/font_color.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "evaluation/element_statistics.h"
#include "study/current_record.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QChar kSplitSep = QChar(6);

// The minutes of a split line: three decimals as the grid shows them, more
// where three would change the share they come from (a short element's
// 60 % must come back as 60 %, not 61 %).
QString splitMinutesText(double xMinutes) {
    for (int decimals = 3; decimals < 6; ++decimals) {
        const QString text = FloatToStrDez(decimals, xMinutes);
        if (std::abs(StrToFloatAny(text) - xMinutes) <= 1e-9 * std::max(1.0, std::abs(xMinutes)))
            return text;
    }
    return FloatToStrDez(6, xMinutes);
}

// A share as the grid shows it: whole percent where it is whole, else up
// to two decimals, so that what was typed is shown as typed.
QString shareText(double xPercent) {
    QString text = FloatToStrDez(2, xPercent);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

QList<int> colourList(const QString &xText) {
    QList<int> list;
    const QStringList parts = xText.split(u',', Qt::SkipEmptyParts);
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty()) list += StrToIntLead(p);
    return list;
}

// The lines of a cell text: character 6, CR LF and LF all end a line.
QStringList cellLines(const QString &xText) {
    QString text = xText;
    text.replace(kSplitSep, u'\n').remove(u'\r');
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QString codeOfLine(const QString &xLine) {
    return xLine.left(xLine.indexOf(u'='));
}

} // namespace

// --- Categories and colours --------------------------------------------------

ValueAddCategories ValueAddCategories::load(const QString &xIniDir, const QString &xLanguagePrefix,
                                            const QStringList &xDefinitionLines) {
    const QString file = xIniDir + xLanguagePrefix + QLatin1String("H_WS.INI");
    QStringList lines;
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
    const QString key = xCode + u' ';
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).startsWith(key)) return i;
    return -1;
}

ValueAddColours::ValueAddColours(const QString &xFwColor, const QString &xF1Color)
    : m_fw(colourList(xFwColor)), m_f1(colourList(xF1Color)) {}

ValueAddColours::ValueAddColours(const ProgramParameters &xPar)
    : ValueAddColours(xPar.fwColor(), xPar.f1Color()) {}

int ValueAddColours::paletteIndex(int xNumber) const {
    return m_f1.value(xNumber, 0);
}

int ValueAddColours::categoryIndex(int xCategory) const {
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
    const int cols = std::max<int>(5, int(rows.first().size()));
    for (const QString &line : xCategories.lines()) {
        const qsizetype blank = line.indexOf(u' ');
        if (blank < 1) continue;
        rows += QStringList{QString(), line.left(blank), QString(), QString(),
                            line.mid(blank + 1).trimmed()};
    }
    // The sum sign is the first character of the caption "Ʃ  FK  (€)".
    rows += QStringList{QString(), QStringLiteral("\u01A9"), QString(), QString(), m_sumCaption};
    setContents(cols, rows);
    // Three pixels above the rows of the other grids.
    setDefaultRowHeight(textHeight(QStringLiteral("MgÜÖy")) + 4 + 3);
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
        if (share != 0) {
            const double minutes = xMinutes * share / 100;
            setCell(r, kColMinutes, FloatToStrDez(3, minutes));
            split += cell(r, kColCode) + u'=' + splitMinutesText(minutes);
            minutesSum += minutes;
            shareSum += share;
        } else {
            setCell(r, kColMinutes, QString());
        }
    }
    setCell(sumRow(), kColMinutes, FloatToStrDez(3, minutesSum));
    setCell(sumRow(), kColShare, shareText(shareSum));
    return split.join(kSplitSep);
}

void ValueAddGrid::showSplit(const QString &xSplit) {
    GridUpdate update(*this);
    for (int r = 1; r < gridRowCount(); ++r) {
        setCell(r, kColShare, QString());
        setCell(r, kColMinutes, QString());
    }
    const QStringList lines = cellLines(xSplit);
    if (lines.isEmpty()) return;
    double sum = 0;
    QList<double> exact(sumRow(), 0.0); // the minutes as the split keeps them
    for (int r = 1; r < sumRow(); ++r) {
        const QString code = cell(r, kColCode);
        for (const QString &line : lines) {
            if (codeOfLine(line) != code) continue;
            QString minutes = line.mid(line.indexOf(u'=') + 1);
            exact[r] = StrToFloatAny(minutes);
            // Shown with the grid's three decimals; the share comes from
            // the exact minutes.
            const qsizetype point = minutes.indexOf(u'.');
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
    if (!isCategoryRow(gridRow(index)) || index.column() != kColShare) f &= ~Qt::ItemIsEditable;
    return f;
}

// --- Berechnen -----------------------------------------------------------------

ValueAddCommand::ValueAddCommand(StudySession &xSession)
    : m_session(xSession), m_grid(xSession.StringGridWS()) {}

void ValueAddCommand::splitElement(int xRow) {
    StringGrid &aa = m_session.StringGridAA;
    if (xRow < 1 || xRow >= aa.gridRowCount()) return;
    CurrentRecord rec(m_session.store());
    rec.prepareForGrid(aa);
    rec.loadRow(aa, xRow);
    QStringList missing;
    ResultFieldWriter writer(m_session.store(), m_session.parameters(), missing);
    ElementFigures figures;
    ElementEvaluator::writeCosts(rec, writer, figures);
    rec.setValue(QStringLiteral("AS_WS"), m_grid.splitElement(rec.number(QStringLiteral("A_TG"))));
    if (rec.values() != aa.rowCells(xRow)) m_session.setModified();
    rec.storeRow(aa, xRow);
    showElement(xRow);
}

bool ValueAddCommand::agbRechAmortClick() {
    const DefinitionStore &store = m_session.store();
    StringGrid &measures = m_session.StringGridO;
    StringGrid &aa = m_session.StringGridAA;
    const int row = aa.currentRow();
    // The split divides the element's standard time: without one (the
    // study not evaluated yet) it would be all zeros and the typed shares
    // lost. Nothing changes, and the user learns why.
    const int atg = store.gridColumn(aa.objectName(), QStringLiteral("A_TG"));
    if (row < 1 || row >= aa.gridRowCount() || atg < 0 || StrToFloatAny(aa.cell(row, atg)) <= 0) {
        UserDialogs &d = m_session.dialogs();
        d.message(d.tr(QStringLiteral("Das Element hat noch keine Vorgabezeit: erst das Ergebnis "
                                      "berechnen, dann die Anteile aufteilen.")));
        return false;
    }
    const int oik = store.gridColumn(measures.objectName(), QStringLiteral("OIK"));
    const int ik = store.gridColumn(aa.objectName(), QStringLiteral("IK"));
    double sum = 0;
    if (oik >= 0)
        for (int r : measures.shownRows())
            sum += StrToFloatAny(measures.cell(r, oik));
    if (sum > 0 && ik >= 0 && row >= 1) {
        const QString text = generalFloatText(sum);
        if (aa.cell(row, ik) != text) {
            aa.setCell(row, ik, text);
            m_session.setModified();
        }
    }
    splitElement(row);
    return true;
}

void ValueAddCommand::showElement(int xRow) {
    const StringGrid &aa = m_session.StringGridAA;
    const int col = m_session.store().gridColumn(aa.objectName(), QStringLiteral("AS_WS"));
    m_grid.showSplit(col < 0 ? QString() : aa.cell(xRow, col));
}

// --- Colour table of the settings ----------------------------------------------

void xls_Farben(StringGrid &gGrid, const QString &xF1Color, const QStringList &xColourNames) {
    QList<QStringList> rows{{QStringLiteral("Nr."), QStringLiteral("Farbe"),
                             QStringLiteral("Index"), QStringLiteral("Sort")}};
    const QList<int> indexes = colourList(xF1Color);
    for (int i = 0; i < indexes.size(); ++i) {
        const QString key = QString::number(indexes.at(i));
        QString name;
        for (const QString &line : xColourNames)
            if (codeOfLine(line) == key) {
                name = line.mid(line.indexOf(u'=') + 1);
                break;
            }
        rows += QStringList{QString::number(i + 1), name, key, QString()};
    }
    gGrid.setContents(4, rows);
}

QString colourNamesText(const QStringList &xColourNames) {
    return xColourNames.join(u';').replace(u'=', u' ');
}

// --- Charts --------------------------------------------------------------------

namespace {

enum class Source { Field, Section, TimeTypes };

struct ChartKind {
    const char *name;
    const char *title;
    const char *axis; // nullptr: a pie
    Source source;
    const char *field; // the record's field (Field, TimeTypes)
    int mode;
};

// The two value-add pies of the study split its time differently: by the
// main category of every element (the result page) and by the splits typed
// on the page " Optimierung " (the elements' and the study's). Their
// titles say which, so one study never shows two splits under one title.
const ChartKind kCharts[] = {
    {"ChartWS", "Wertschöpfungsanteile nach Hauptkategorie", nullptr, Source::Field, "S_WS", 1},
    {"ChartZart", "Zeitart-Gliederung in Prozent", "%", Source::TimeTypes, "SZART", 0},
    {"ChartWSOpt", "Wertschöpfungsanteile nach Aufteilung", nullptr, Source::Field, "AS_WS", 1},
    {"ChartFKOpt", "Fertigungskostenvergleich", "EUR", Source::Section, nullptr, 2},
    {"ChartIKOpt", "Vergleich Invest zu Einsparung", "EUR", Source::Section, nullptr, 2},
    {"ChartGWSOpt", "Wertschöpfungsanteile nach Aufteilung", nullptr, Source::Field, "GS_WS", 1},
    {"ChartGFKOpt", "Fertigungskostenvergleich", "EUR", Source::Section, nullptr, 2},
    {"ChartGIKOpt", "Vergleich Invest zu Einsparung", "EUR", Source::Section, nullptr, 2},
};

const ChartKind *kindOf(const QString &xName) {
    for (const ChartKind &s : kCharts)
        if (xName == QLatin1String(s.name)) return &s;
    return nullptr;
}

} // namespace

const QStringList &chartNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const ChartKind &s : kCharts)
            list += QLatin1String(s.name);
        return list;
    }();
    return names;
}

bool isStudyChart(const QString &xName) {
    return xName == QLatin1String("ChartWS") || xName == QLatin1String("ChartZart") ||
           xName.startsWith(QLatin1String("ChartG"));
}

QStringList chartSectionData(const QStringList &xDefinitionLines, const QString &xSection,
                             const std::function<QString(const QString &)> &xField) {
    QStringList section;
    GetSection(xSection, false, xDefinitionLines, section);
    QStringList data;
    for (const QString &line : section) {
        const QStringList parts = line.split(u';');
        if (parts.size() < 2 || parts.first().trimmed().isEmpty()) continue;
        const QString value = xField(parts.first().trimmed());
        if (value.isEmpty()) continue;
        QString item = parts.at(1) + u'=' + value;
        if (parts.size() > 2 && !parts.at(2).trimmed().isEmpty())
            item += u';' + parts.at(2).trimmed();
        data += item;
    }
    return data;
}

ChartData fillChart(const QString &xName, const QStringList &xData, int xMode,
                    const ValueAddLook &xLook) {
    ChartData chart;
    chart.name = xName;
    if (const ChartKind *kind = kindOf(xName)) {
        chart.title = QString::fromUtf8(kind->title);
        chart.pie = kind->axis == nullptr;
        if (kind->axis) chart.axisTitle = QString::fromUtf8(kind->axis);
    }
    for (int j = 0; j < xData.size(); ++j) {
        const QString &line = xData.at(j);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 1) continue;
        ChartPoint p;
        p.label = line.left(eq);
        QString value = line.mid(eq + 1);
        if (xMode == 0) {
            p.colour = xLook.colours.paletteColour(j);
        } else if (xMode == 1) {
            p.colour = xLook.colourOfCode(p.label);
        } else {
            const qsizetype semi = value.indexOf(u';');
            if (semi >= 0) {
                p.colour = ExcelFarbe(StrToIntLead(value.mid(semi + 1)));
                value = value.left(semi);
            }
        }
        p.valueText = value.trimmed();
        p.value = StrToFloatAny(p.valueText);
        if (p.value > 0) chart.points += p;
    }
    return chart;
}

ChartData chartOfRecord(const QString &xName, const std::function<QString(const QString &)> &xField,
                        const QStringList &xDefinitionLines, const ValueAddLook &xLook) {
    const ChartKind *kind = kindOf(xName);
    if (!kind) return ChartData{};
    QStringList data;
    switch (kind->source) {
    case Source::Field:
        data = cellLines(xField(QLatin1String(kind->field)));
        break;
    case Source::Section:
        data = chartSectionData(xDefinitionLines, xName, xField);
        break;
    case Source::TimeTypes: {
        data = LinesOfText(PercentValues(cellLines(xField(QLatin1String(kind->field))), 1));
        std::stable_sort(data.begin(), data.end(), [](const QString &a, const QString &b) {
            return codeOfLine(a) < codeOfLine(b);
        });
        break;
    }
    }
    return fillChart(xName, data, kind->mode, xLook);
}
