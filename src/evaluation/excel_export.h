// "Excel-Export" of the result page. The suite's Windows evaluation tool
// reads an export file ("<study>_v.mc" + the kind of study) of the study's
// tables; that file is written exactly as the tool expects it, and the tool
// is started when it is installed. Since the tool does not exist here, the
// result workbook ("<study>.xlsx" beside the study) is built as well: the
// header results, one sheet per table of the study (work elements with
// their statistics, measured values, and the SVZ tables of an SVZ analysis),
// numbers as number cells, value-add categories in their colours, and
// native spreadsheet charts of the value-add shares and the time types.
#pragma once

#include <QString>
#include <QStringList>

class DataModule;
class DefinitionStore;
class StudySession;
class Translator;
struct ValueAddLook;

// --- The export file -------------------------------------------------------------

// The kind digit of the export file: 5 for an SVZ analysis, 1 for a cyclic
// and 2 for a non-cyclic time analysis.
int ExportKind(bool xSvz, bool xCyclic);
// The study path without its last four characters, "_v.mc" and the kind.
QString ExportFileName(const QString &xStudyPath, int xKind);
// The sections of the document whose names begin with "ZEMKSV" (SVZ
// analysis) or "ZEMKZT", sorted ignoring case.
QStringList ExportTables(const QStringList &xDocument, bool xSvz);
// The export file's text: for each table character 1, the table head
// (name, long name from "DATEI_N", each field with positions 1, 2, 3 and 5
// of its definition line) with character 4 between its parts, every record
// as character 2 and its values each followed by character 4 (padded or cut
// to the fields of the title line), and a final character 4.
QString ExportFileText(const QStringList &xDocument, const QStringList &xDefinitionLines,
                       const DefinitionStore &xStore, bool xSvz);
// The parameter text the evaluation tool is started with.
QString ExportToolParameter(const QString &xExportFile);

// --- The result workbook ---------------------------------------------------------

// The study path with ".xlsx" in place of its extension.
QString ResultWorkbookName(const QString &xStudyPath);
// Writes the result workbook of a study document into xFile; the error
// text, empty when written. Sheets: "Ergebnis" (the header record, a row per
// filled field: field, caption, value, description), one sheet per exported
// table named after the table's long name (captions in the first row), and
// "Diagramme" (the value-add shares and the time types with their charts).
// The program's own texts (sheet names, column and chart titles) in the
// language of xTranslator when given.
QString WriteResultWorkbook(const QStringList &xDocument, const DataModule &xData,
                            const ValueAddLook &xLook, bool xSvz, const QString &xFile,
                            Translator *xTranslator = nullptr);

// --- The button ------------------------------------------------------------------

struct ExcelExportResult {
    bool done = false;
    QString exportFile; // the "_v.mc" file written
    QString workbook;   // the .xlsx written
    bool toolStarted = false;
};

// "Excel-Export" on the open study. The export holds the study as saved:
// with unsaved changes the user is asked whether to save them first (Yes),
// to export the saved study without them (No: read from its file), or to
// export nothing (Cancel). A study that has no file yet is refused with a
// message (the save would have to ask for a name in the middle of an
// export). Then the export file, the tool (when installed), the workbook.
// Every failure is told through the session's dialogs, in the language of
// xTranslator when given.
ExcelExportResult gbExcelClick(StudySession &xSession, const ValueAddLook &xLook,
                               Translator *xTranslator = nullptr);
