/*
 * Writes a saved time study out in two forms. One is a text export file of the study's ZEMKZT or
 * ZEMKSV tables, with control characters as separators, for an external export tool. The other is
 * an xlsx workbook holding a result sheet, one sheet per table and a chart sheet. gbExcelClick
 * chooses the document: the saved file or the session's text. It writes the export file atomically
 * in CP1252, starts the tool detached when it is executable, and writes the workbook last.
 * ResultWorkbook reads the document's sections through sectionLines and takes captions, types and
 * descriptions from the definition store.
 */
#include "evaluation/excel_export.h"

#include "common/codec1252.h"
#include "common/dod_container.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "common/xlsx_book.h"
#include "evaluation/value_add.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

namespace {

// Separators of the export text: character 1 starts a table, character 2 starts a record, and
// character 4 ends each value; ExportFileText also turns every ';' of a table head into character
// 4.
const QChar kTableStart(1);
const QChar kRecordStart(2);
const QChar kValueEnd(4);
const QChar kTab(u'\t');

// The table's section under the comment rules of the suite: its title line
// and its records.
QStringList sectionLines(const QStringList &xDocument, const QString &xTable) {
    QStringList lines;
    ExtractSection(xTable, false, xDocument, lines);
    return lines;
}

// The field names of the title line with empty entries removed, so a doubled or trailing tab adds
// no field; ExportFileText writes one value per entry of this list, taking record values by the
// same position.
QStringList titleFields(const QStringList &xLines) {
    QStringList fields = xLines.value(0).split(kTab);
    fields.removeAll(QString());
    return fields;
}

// The header table that the result sheet and the charts read; write() leaves it out of the
// per-table sheets.
QString headerTable(bool xSvz) {
    return QLatin1String(xSvz ? "ZEMKSV02" : "ZEMKZT00");
}

// Colours are kept as r + 256 g + 65536 b; the workbook wants 0xRRGGBB.
int rgbOf(int xColour) {
    // Swaps the red and blue bytes: pure red, stored as 255 (0x0000FF), becomes 0xFF0000; anything
    // above the third byte is masked away.
    return ((xColour & 0xFF) << 16) | (xColour & 0xFF00) | ((xColour >> 16) & 0xFF);
}

// Type codes 1 and 2 count as numeric; such values go to the sheet through m_book.write, all
// others through writeText.
bool numericField(const DefinitionStore &xStore, int xTable, int xField) {
    const QString code = FieldTypeCode(xStore.attribute(xTable, xField, QStringLiteral("TYP")));
    return code == QLatin1String("1") || code == QLatin1String("2");
}

// An empty or blank DisplayLabel falls back to the field name.
QString captionOf(const DefinitionStore &xStore, int xTable, int xField, const QString &xName) {
    const QString label =
        xStore.attribute(xTable, xField, QStringLiteral("DisplayLabel")).trimmed();
    return label.isEmpty() ? xName : label;
}

// The description of a value-add category: its line without the code.
QString categoryText(const ValueAddCategories &xCategories, const QString &xCode) {
    // An unknown code gives an empty text; otherwise the code's length is cut from the front of
    // its line, so code "W1" on the line "W1 Rüsten" gives "Rüsten".
    const int k = xCategories.indexOf(xCode);
    if (k < 0) return QString();
    return xCategories.lines().at(k).mid(xCode.size()).trimmed();
}

// Sheets are added in a fixed order: the header sheet "Ergebnis", then one sheet per exported
// table except the header table, then "Diagramme" when either chart is visible.
class ResultWorkbook {
public:
    ResultWorkbook(const QStringList &xDocument, const DataModule &xData, const ValueAddLook &xLook,
                   bool xSvz, const QString &xFile, Translator *xTranslator)
        : m_doc(xDocument), m_data(xData), m_store(xData.store()), m_look(xLook), m_svz(xSvz),
          m_book(xFile), m_tr(xTranslator) {}

    // If the book did not open, its error is returned before any sheet is written; otherwise
    // close() gives the result, which gbExcelClick treats as success when empty.
    QString write() {
        if (!m_book.isOpen()) return m_book.error();
        writeHeader();
        for (const QString &table : ExportTables(m_doc, m_svz))
            if (table.compare(headerTable(m_svz), Qt::CaseInsensitive) != 0) writeTable(table);
        writeCharts();
        return m_book.close();
    }

private:
    // Without a translator the German text is used as it stands.
    QString tx(const QString &xText) const { return m_tr ? m_tr->translate(xText) : xText; }
    QString tx(const char *xText) const { return tx(QString::fromUtf8(xText)); }

    // The sheet name is the first ';'-part of the table's DATEI_N entry; an empty part falls back
    // to the table name.
    QString sheetNameOf(const QString &xTable) const {
        QStringList names;
        ExtractSection(QStringLiteral("DATEI_N"), false, m_data.definitionLines(), names);
        const QString name = ValueOf(names, xTable).section(u';', 0, 0).trimmed();
        return name.isEmpty() ? xTable : name;
    }

    // The header record turned on its side: a row per filled field.
    void writeHeader() {
        const QString table = headerTable(m_svz);
        const QStringList lines = sectionLines(m_doc, table);
        lxw_worksheet *sheet = m_book.addSheet(tx("Ergebnis"));
        XlsxLook bold;
        bold.bold = true;
        const QStringList titles = {tx("Feld"), tx("Bezeichnung"), tx("Wert"), tx("Beschreibung")};
        for (int c = 0; c < titles.size(); ++c)
            m_book.writeText(sheet, 0, c, titles.at(c), bold);
        worksheet_freeze_panes(sheet, 1, 0);
        // Names come from the title line and values from the first record, matched by position; a
        // field with an empty name or a blank value gets no row, so the rows below the titles stay
        // without gaps.
        const QStringList names = lines.value(0).split(kTab);
        const QStringList values = lines.value(1).split(kTab);
        const int t = m_store.tableNumber(table);
        int row = 1;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString value = values.value(i).trimmed();
            if (names.at(i).isEmpty() || value.isEmpty()) continue;
            const int f = m_store.fieldNumber(t, names.at(i));
            m_book.writeText(sheet, row, 0, names.at(i));
            m_book.writeText(sheet, row, 1, captionOf(m_store, t, f, names.at(i)));
            writeValue(sheet, row, 2, value, numericField(m_store, t, f));
            m_book.writeText(sheet, row, 3, m_store.attribute(t, f, QStringLiteral("BESCHR")));
            ++row;
        }
    }

    void writeValue(lxw_worksheet *xSheet, int xRow, int xCol, const QString &xValue, bool xNumeric,
                    const XlsxLook &xLook = XlsxLook()) {
        if (xNumeric)
            m_book.write(xSheet, xRow, xCol, xValue, xLook);
        else
            m_book.writeText(xSheet, xRow, xCol, xValue, xLook);
    }

    // A table as it is stored: captions, then a row per record. The
    // value-add category of an element shows in its colour.
    void writeTable(const QString &xTable) {
        const QStringList lines = sectionLines(m_doc, xTable);
        lxw_worksheet *sheet = m_book.addSheet(sheetNameOf(xTable));
        const QStringList names = lines.value(0).split(kTab);
        const int t = m_store.tableNumber(xTable);
        XlsxLook bold;
        bold.bold = true;
        // One entry per title-line name, empty names included, so index c names the same column in
        // the captions, the records and both vectors.
        std::vector<int> fields;
        std::vector<bool> numeric;
        for (const QString &name : names) {
            fields.push_back(m_store.fieldNumber(t, name));
            numeric.push_back(numericField(m_store, t, fields.back()));
        }
        // -1 when the table has no WS field, and then no cell gets a fill.
        const qsizetype wsColumn = names.indexOf(QStringLiteral("WS"));
        for (qsizetype c = 0; c < names.size(); ++c)
            if (!names.at(c).isEmpty())
                m_book.writeText(sheet, 0, int(c), captionOf(m_store, t, fields[c], names.at(c)),
                                 bold);
        worksheet_freeze_panes(sheet, 1, 0);
        // Record r goes to sheet row r, right below the captions in row 0; values beyond the names
        // are dropped, and missing ones leave their cells empty.
        for (qsizetype r = 1; r < lines.size(); ++r) {
            const QStringList values = lines.at(r).split(kTab);
            for (qsizetype c = 0; c < names.size() && c < values.size(); ++c) {
                if (names.at(c).isEmpty()) continue;
                XlsxLook look;
                if (c == wsColumn) {
                    // A code without a colour gives a negative value and leaves the cell unfilled.
                    const int colour = m_look.colourOfCode(values.at(c).trimmed());
                    if (colour >= 0) look.fill = rgbOf(colour);
                }
                writeValue(sheet, int(r), int(c), values.at(c), numeric[c], look);
            }
        }
    }

    // The two charts of the result page: the data beside a native chart.
    void writeCharts() {
        const QString table = headerTable(m_svz);
        const QStringList lines = sectionLines(m_doc, table);
        const QStringList names = lines.value(0).split(kTab);
        const QStringList values = lines.value(1).split(kTab);
        // An unknown field name gives index -1, for which values.value returns an empty text.
        const auto field = [&](const QString &f) { return values.value(names.indexOf(f)); };
        // The chart data hold the program's German titles.
        const auto chart = [&](const char *xName) {
            ChartData data =
                chartOfRecord(QLatin1String(xName), field, m_data.definitionLines(), m_look);
            data.title = tx(data.title);
            data.axisTitle = tx(data.axisTitle);
            return data;
        };
        const ChartData shares = chart("ChartWS");
        const ChartData types = chart("ChartZart");
        // With neither chart visible, no "Diagramme" sheet is added.
        if (!shares.visible() && !types.visible()) return;
        lxw_worksheet *sheet = m_book.addSheet(tx("Diagramme"));
        int row = 0;
        if (shares.visible()) {
            writeChart(sheet, row, shares,
                       {tx("WS"), tx("Wertschöpfungsart"), tx("Minuten"), tx("Anteil %")});
            // Each chart block uses rows for the title, the captions and one per point, that is
            // points + 2. The next block starts one row after that, but at least 18 rows lower, so
            // that the chart object anchored in the title row has room. With 20 points the step is
            // 23; with 5 points it is 18.
            row += std::max(int(shares.points.size()) + 3, 18);
        }
        if (types.visible())
            writeChart(sheet, row, types,
                       {tx("Za"), tx("Zeitart"), QStringLiteral("%"), tx("Anteil %")});
    }

    void writeChart(lxw_worksheet *xSheet, int xRow, const ChartData &xChart,
                    const QStringList &xTitles) {
        XlsxLook bold;
        bold.bold = true;
        m_book.writeText(xSheet, xRow, 0, xChart.title, bold);
        for (int c = 0; c < xTitles.size(); ++c)
            m_book.writeText(xSheet, xRow + 1, c, xTitles.at(c), bold);
        // The sum of all point values is the base of the share column: values 30 and 10 give 75.00
        // and 25.00. With a sum of 0, every share is 0.
        double sum = 0;
        for (const ChartPoint &p : xChart.points)
            sum += p.value;
        // The data start two rows below the title row, under the column captions.
        const int first = xRow + 2;
        for (int i = 0; i < xChart.points.size(); ++i) {
            const ChartPoint &p = xChart.points.at(i);
            XlsxLook look;
            if (p.colour >= 0) look.fill = rgbOf(p.colour);
            m_book.writeText(xSheet, first + i, 0, p.label, look);
            m_book.writeText(xSheet, first + i, 1, categoryText(m_look.categories, p.label));
            m_book.write(xSheet, first + i, 2, p.valueText);
            XlsxLook percent;
            percent.decimals = 2;
            m_book.writeNumber(xSheet, first + i, 3, sum > 0 ? p.value / sum * 100 : 0, percent);
        }
        const int last = first + int(xChart.points.size()) - 1;

        lxw_chart *chart = workbook_add_chart(
            m_book.handle(), uint8_t(xChart.pie ? LXW_CHART_PIE : LXW_CHART_COLUMN));
        // A failed chart or series ends only this chart; the data rows already written stay.
        if (!m_book.check(chart, "workbook_add_chart")) return;
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
        if (!m_book.check(series, "chart_add_series")) return;
        // The category range is column 0 (labels) and the value range is column 2 (minutes), both
        // from first to last, on the sheet named as the book holds it.
        const QByteArray sheetName = m_book.sheetName(xSheet).toUtf8();
        chart_series_set_categories(series, sheetName.constData(), lxw_row_t(first), 0,
                                    lxw_row_t(last), 0);
        chart_series_set_values(series, sheetName.constData(), lxw_row_t(first), 2, lxw_row_t(last),
                                2);
        const QByteArray title = xChart.title.toUtf8();
        chart_title_set_name(chart, title.constData());
        chart_series_set_name(series, title.constData());
        chart_series_set_labels(series);
        // Pie charts get percentage labels; column charts get no legend and take the axis title
        // when there is one.
        if (xChart.pie) {
            chart_series_set_labels_percentage(series);
            chart_series_set_labels_options(series, LXW_FALSE, LXW_FALSE, LXW_TRUE);
        } else {
            chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
            const QByteArray axis = xChart.axisTitle.toUtf8();
            if (!axis.isEmpty()) chart_axis_set_name(chart->y_axis, axis.constData());
        }
        // Each point in the colour the data window gives it.
        std::vector<lxw_chart_fill> fills(size_t(xChart.points.size()));
        std::vector<lxw_chart_point> points(fills.size());
        std::vector<lxw_chart_point *> pointers;
        bool coloured = false;
        // A point without a colour gets fill 0 (black), but the fills are applied only when at
        // least one point has a colour. The pointer list ends with a null entry as its terminator.
        for (size_t i = 0; i < fills.size(); ++i) {
            const int colour = xChart.points.at(qsizetype(i)).colour;
            fills[i].color = lxw_color_t(rgbOf(std::max(colour, 0)));
            points[i].fill = &fills[i];
            pointers.push_back(&points[i]);
            coloured = coloured || colour >= 0;
        }
        pointers.push_back(nullptr);
        if (coloured)
            m_book.check(chart_series_set_points(series, pointers.data()),
                         "chart_series_set_points");
        // Anchored at column 5, in the title row, beside its data in columns 0 to 3.
        m_book.check(worksheet_insert_chart(xSheet, lxw_row_t(xRow), 5, chart),
                     "worksheet_insert_chart");
    }

    const QStringList &m_doc;
    const DataModule &m_data;
    const DefinitionStore &m_store;
    const ValueAddLook &m_look;
    bool m_svz;
    XlsxBook m_book;
    Translator *m_tr;
};

} // namespace

// --- The export file -------------------------------------------------------------

int ExportKind(bool xSvz, bool xCyclic) {
    // Kind 5 for an SV study, otherwise 1 for a cyclic and 2 for a non-cyclic one; the kind
    // becomes the last character of the export file's extension.
    if (xSvz) return 5;
    return xCyclic ? 1 : 2;
}

QString ExportFileName(const QString &xStudyPath, int xKind) {
    // Drops the path's last four characters and appends "_v.mc" and the kind: "/data/s1.dat" with
    // kind 1 becomes "/data/s1_v.mc1". A path shorter than four characters gives only the suffix.
    return xStudyPath.left(std::max<qsizetype>(0, xStudyPath.size() - 4)) + QLatin1String("_v.mc") +
           QString::number(xKind);
}

QStringList ExportTables(const QStringList &xDocument, bool xSvz) {
    // Takes each section name that starts with the prefix once (the match is case-sensitive), then
    // sorts the names without regard to case.
    const QLatin1String prefix(xSvz ? "ZEMKSV" : "ZEMKZT");
    QStringList names;
    SectionNames(false, xDocument, names);
    QStringList tables;
    for (const QString &name : std::as_const(names))
        if (name.startsWith(prefix) && !tables.contains(name)) tables += name;
    std::sort(tables.begin(), tables.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return tables;
}

QString ExportFileText(const QStringList &xDocument, const QStringList &xDefinitionLines,
                       const DefinitionStore &xStore, bool xSvz) {
    QStringList longNames;
    ExtractSection(QStringLiteral("DATEI_N"), false, xDefinitionLines, longNames);
    QString text;
    for (const QString &table : ExportTables(xDocument, xSvz)) {
        const QStringList lines = sectionLines(xDocument, table);
        const QStringList fields = titleFields(lines);
        const int t = xStore.tableNumber(table);
        // The table head is the table name, its DATEI_N long name, and for each title field its
        // name followed by the texts xStore.position gives for positions 1, 2, 3 and 5 (empty for
        // a field the store lacks).
        QString head = table + u';' + ValueOf(longNames, table);
        for (const QString &field : fields) {
            const int f = xStore.fieldNumber(t, field);
            head += u';' + field;
            for (const int position : {1, 2, 3, 5})
                head += u',' + (f < 0 ? QString() : xStore.position(t, f, position));
        }
        head.replace(u';', kValueEnd);
        text += kTableStart + head;
        // Each record is a record start, then exactly one value per title field, each closed by a
        // value end; one more value end after the last record closes the table.
        for (qsizetype r = 1; r < lines.size(); ++r) {
            const QStringList values = lines.at(r).split(kTab);
            text += kRecordStart;
            for (qsizetype i = 0; i < fields.size(); ++i)
                text += values.value(i) + kValueEnd;
        }
        text += kValueEnd;
    }
    return text;
}

QString ExportToolParameter(const QString &xExportFile) {
    // The tool gets a single quoted argument: erg_mobil, the export file, then 1 and 1, separated
    // by commas.
    return QLatin1String("\"erg_mobil,") + xExportFile + QLatin1String(",1,1\"");
}

// --- The result workbook ---------------------------------------------------------

QString ResultWorkbookName(const QString &xStudyPath) {
    // The workbook goes into the study's folder under the complete base name, which keeps inner
    // dots: "a.b.dat" gives "a.b.xlsx".
    const QFileInfo info(xStudyPath);
    return info.dir().filePath(info.completeBaseName() + QLatin1String(".xlsx"));
}

QString WriteResultWorkbook(const QStringList &xDocument, const DataModule &xData,
                            const ValueAddLook &xLook, bool xSvz, const QString &xFile,
                            Translator *xTranslator) {
    return ResultWorkbook(xDocument, xData, xLook, xSvz, xFile, xTranslator).write();
}

// --- The button ------------------------------------------------------------------

ExcelExportResult gbExcelClick(StudySession &xSession, const ValueAddLook &xLook,
                               Translator *xTranslator) {
    // On each early return, done stays false; exportFile and toolStarted are set as soon as those
    // steps have run.
    ExcelExportResult result;
    UserDialogs &dialogs = xSession.dialogs();
    auto tx = [xTranslator](const QString &xText) {
        return xTranslator ? xTranslator->translate(xText) : xText;
    };
    const QString title = tx(QStringLiteral("Excel-Export")) + QLatin1String(": ");
    const QString study = xSession.studyPath();
    // The export file and the workbook are both named from the study path, so a study without a
    // file cannot be exported.
    if (study.isEmpty()) {
        dialogs.message(title + tx(QStringLiteral("Die Zeitaufnahme hat noch keine Datei. "
                                                  "Bitte zuerst speichern.")));
        return result;
    }
    DataModule &data = xSession.dataModule();
    // What is exported is the study as saved. With changes not yet saved the
    // user decides: save them first, or export the saved study without them.
    QStringList document;
    if (xSession.isModified()) {
        const UserDialogs::Answer answer = dialogs.question(
            tx(QStringLiteral("Die Zeitaufnahme hat Änderungen, die nicht gespeichert sind.")) +
                u'\n' + tx(QStringLiteral("Vor dem Export speichern?")) + QLatin1String("\n\n") +
                tx(QStringLiteral("Nein: exportiert wird der zuletzt gespeicherte Stand.")),
            true);
        // Cancel only sets the status line and returns without writing anything.
        if (answer == UserDialogs::Answer::Cancel) {
            dialogs.status(title + tx(QStringLiteral("abgebrochen")));
            return result;
        }
        if (answer == UserDialogs::Answer::Yes) {
            // A failed save ends the export; this branch shows no message of its own.
            if (!xSession.DatenSpeichern(study)) return result;
        } else {
            // "No": the saved file is read again with the password from the installation settings;
            // a read that succeeds but gives no lines is reported as a missing file.
            const QString password = data.installation().ReadGstValue(
                QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
            DodLinesResult saved = readDodLines(study, password);
            if (saved.ok() && saved.lines.isEmpty())
                saved.error = tx(QStringLiteral("Die Datei fehlt: %1")).arg(study);
            if (!saved.ok()) {
                dialogs.message(title + saved.error);
                return result;
            }
            document = std::move(saved.lines);
        }
    }
    // After "Yes", or with nothing modified, document is still empty here, so the session's
    // current text is exported.
    if (document.isEmpty()) document = xSession.documentText();

    const bool svz = xSession.analysis() == StudySession::Analysis::SV;
    result.exportFile = ExportFileName(study, ExportKind(svz, xSession.isCyclic()));
    const QString text = ExportFileText(document, data.definitionLines(), data.store(), svz);
    // Characters CP1252 cannot hold are replaced by "?"; the file is still written, and the user
    // is told which characters they were afterwards.
    const Cp1252Encoded encoded = encodeCp1252(text);
    // An empty text means success; on failure, neither the tool nor the workbook runs.
    const QString error = replaceFileAtomically(result.exportFile, encoded.bytes);
    if (!error.isEmpty()) {
        dialogs.message(title + error);
        return result;
    }
    if (!encoded.replaced.isEmpty())
        dialogs.message(title + tx(QStringLiteral("%1 enthält Zeichen, die die Datei nicht "
                                                  "aufnehmen kann; sie stehen dort als \"?\": %2"))
                                    .arg(result.exportFile, encoded.replaced.join(u' ')));
    const QString tool = data.installation().ExportTool;
    // The tool starts only when its path is an executable file; a missing tool or a failed start
    // does not stop the workbook.
    if (QFileInfo(tool).isExecutable())
        result.toolStarted =
            QProcess::startDetached(tool, {ExportToolParameter(result.exportFile)});

    const QString workbook = ResultWorkbookName(study);
    // The workbook is written last; if it fails, the export file stays written while done stays
    // false.
    const QString bookError =
        WriteResultWorkbook(document, data, xLook, svz, workbook, xTranslator);
    if (!bookError.isEmpty()) {
        dialogs.message(title + bookError);
        return result;
    }
    result.workbook = workbook;
    result.done = true;
    // Said where the user looks, with every file written: the status line
    // of the main window may lie behind the data window.
    dialogs.message(title + tx(QStringLiteral("geschrieben")) + u'\n' + workbook + u'\n' +
                    result.exportFile);
    return result;
}
