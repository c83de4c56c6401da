/*
 * Provides the value-add commands and the chart data, none of which need widgets. ValueAddCommand
 * works on the session's element grid StringGridAA, its measure grid StringGridO and its value-add
 * grid. agbRechAmortClick first checks that the current element has a standard time, then sums the
 * investments of the shown measures into IK. splitElement then recomputes the costs and the split
 * AS_WS, and showElement displays the split. For the charts, a chart is looked up by name in
 * kCharts, "label=value" lines are gathered from a record field, a definition section or the
 * time-type sums, and fillChart turns them into coloured points.
 */
#include "evaluation/value_add.h"

#include "common/font_color.h"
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

#include <algorithm>
#include <cmath>

// --- Berechnen -----------------------------------------------------------------

ValueAddCommand::ValueAddCommand(StudySession &xSession)
    : m_session(xSession), m_grid(xSession.StringGridWS()) {}

void ValueAddCommand::splitElement(int xRow) {
    StringGrid &aa = m_session.StringGridAA;
    // Row 0 is the header row, and rows outside the grid are ignored.
    if (xRow < 1 || xRow >= aa.gridRowCount()) return;
    CurrentRecord rec(m_session.store());
    rec.prepareForGrid(aa);
    rec.loadRow(aa, xRow);
    QStringList missing;
    // The writer's missing-field list is local, so fields the table lacks are not reported from
    // here.
    ResultFieldWriter writer(m_session.store(), m_session.parameters(), missing);
    ElementFigures figures;
    ElementEvaluator::writeCosts(rec, writer, figures);
    // The value-add grid splits the element's standard time A_TG, so both the costs and the split
    // come from the record just loaded.
    rec.setValue(QStringLiteral("AS_WS"), m_grid.splitElement(rec.number(QStringLiteral("A_TG"))));
    // Comparing before the store means the study is marked changed only when the costs or the
    // split differ from the grid row.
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
    // A missing A_TG column, a row outside the element rows, or a time of 0 or less each stop the
    // command with the message.
    if (row < 1 || row >= aa.gridRowCount() || atg < 0 || StrToFloatAny(aa.cell(row, atg)) <= 0) {
        UserDialogs &d = m_session.dialogs();
        d.message(d.tr(QStringLiteral("Das Element hat noch keine Vorgabezeit: erst das Ergebnis "
                                      "berechnen, dann die Anteile aufteilen.")));
        return false;
    }
    const int oik = store.gridColumn(measures.objectName(), QStringLiteral("OIK"));
    const int ik = store.gridColumn(aa.objectName(), QStringLiteral("IK"));
    double sum = 0;
    // Only the measure rows shown are summed. Without an OIK column the sum stays 0 and IK is left
    // as it is.
    if (oik >= 0)
        for (int r : measures.shownRows())
            sum += StrToFloatAny(measures.cell(r, oik));
    if (sum > 0 && ik >= 0 && row >= 1) {
        const QString text = generalFloatText(sum);
        // IK is written, and the study marked changed, only when the text differs. A sum of 0
        // never overwrites an IK typed by hand.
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
    // Without an AS_WS column, the grid shows an empty split.
    m_grid.showSplit(col < 0 ? QString() : aa.cell(xRow, col));
}

// --- Colour table of the settings ----------------------------------------------

void xls_Farben(StringGrid &gGrid, const QString &xF1Color, const QStringList &xColourNames) {
    QList<QStringList> rows{{QStringLiteral("Nr."), QStringLiteral("Farbe"),
                             QStringLiteral("Index"), QStringLiteral("Sort")}};
    const QList<int> indexes = ValueAddColours::indexList(xF1Color);
    // There is one row per colour index from F1Color, numbered from 1. The name comes from the
    // first line whose code equals the index; if no line matches, the name stays empty.
    for (int i = 0; i < indexes.size(); ++i) {
        const QString key = QString::number(indexes.at(i));
        QString name;
        for (const QString &line : xColourNames)
            if (splitLineCode(line) == key) {
                // The name is the text after the first "=".
                name = line.mid(line.indexOf(u'=') + 1);
                break;
            }
        rows += QStringList{QString::number(i + 1), name, key, QString()};
    }
    // The result is a header row plus one row per index, in four columns, with the Sort column
    // left empty.
    gGrid.setContents(4, rows);
}

QString colourNamesText(const QStringList &xColourNames) {
    // Every "=" becomes a blank, including any inside a name, so "3=Rot" becomes "3 Rot".
    return xColourNames.join(u';').replace(u'=', u' ');
}

// --- Charts --------------------------------------------------------------------

namespace {

enum class Source { Field, Section, TimeTypes };

// One chart: its title, its axis title (none for a pie), where its data comes from, the record
// field for Field and TimeTypes sources, and the colour mode fillChart uses.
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
    // The list is built once, on the first call, in the order of kCharts.
    static const QStringList names = [] {
        QStringList list;
        for (const ChartKind &s : kCharts)
            list += QLatin1String(s.name);
        return list;
    }();
    return names;
}

bool isStudyChart(const QString &xName) {
    // ChartWS, ChartZart and the three charts whose names start with ChartG read the header
    // record; the others read an element record.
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
        // Lines with fewer than two parts or an empty field name are skipped, and so are fields
        // whose value is empty. For example, "FK;Kosten;5" with FK 120 gives "Kosten=120;5". The
        // label is not trimmed, but the colour is.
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
        // A line without "=", or with "=" in the first position (an empty label), is skipped.
        if (eq < 1) continue;
        ChartPoint p;
        p.label = line.left(eq);
        QString value = line.mid(eq + 1);
        if (xMode == 0) {
            // Mode 0 colours by the line's index j in xData, so skipped lines still use up palette
            // positions.
            p.colour = xLook.colours.paletteColour(j);
        } else if (xMode == 1) {
            p.colour = xLook.colourOfCode(p.label);
        } else {
            // A value without ";" keeps colour -1, which means the chart's own colour.
            const qsizetype semi = value.indexOf(u';');
            if (semi >= 0) {
                p.colour = ExcelFarbe(StrToIntLead(value.mid(semi + 1)));
                value = value.left(semi);
            }
        }
        p.valueText = value.trimmed();
        p.value = StrToFloatAny(p.valueText);
        // Values of 0 or less, including text that reads as 0, make no point.
        if (p.value > 0) chart.points += p;
    }
    return chart;
}

ChartData chartOfRecord(const QString &xName, const std::function<QString(const QString &)> &xField,
                        const QStringList &xDefinitionLines, const ValueAddLook &xLook) {
    const ChartKind *kind = kindOf(xName);
    // An unknown name gives an empty chart with no name and no points.
    if (!kind) return ChartData{};
    QStringList data;
    switch (kind->source) {
    case Source::Field:
        data = splitTextLines(xField(QLatin1String(kind->field)));
        break;
    case Source::Section:
        // Section charts use the chart's own name as the definition section.
        data = chartSectionData(xDefinitionLines, xName, xField);
        break;
    case Source::TimeTypes: {
        // The time-type sums become percentages and are then sorted by code; the stable sort keeps
        // lines with equal codes in their order.
        data = LinesOfText(PercentValues(splitTextLines(xField(QLatin1String(kind->field))), 1));
        std::stable_sort(data.begin(), data.end(), [](const QString &a, const QString &b) {
            return splitLineCode(a) < splitLineCode(b);
        });
        break;
    }
    }
    return fillChart(xName, data, kind->mode, xLook);
}
