// The study's exports on the windows: "Excel-Export" on the result page of
// the data window (the result workbook and the suite's export file) and the
// study report of the menu "Datei" › "Bericht (PDF)...". The work is done by
// evaluation/excel_export.h and report/study_report.h; this takes what the
// user typed into the header form first and asks for the report's file.
#pragma once

#include "evaluation/excel_export.h"

class QAction;
class QMenu;
class TZemkvidF;
class TZIZIVUDIZF;
class Translator;

// The button: the header form into the record, then the export.
ExcelExportResult excelExportClick(TZemkvidF &xWindow);

// The report of the data window's study into a PDF the user chooses
// (proposed: the study's name with ".pdf"); the file written, empty when
// cancelled or failed (the reason has been shown).
QString studyReportClick(TZemkvidF &xWindow, Translator *xTranslator);

// Adds "Bericht (PDF)..." (objectName "BerichtPDF1") to xMenu of the main
// window; it reports the study of the data window (nothing without one).
QAction *addStudyReportCommand(TZIZIVUDIZF &xMain, QMenu *xMenu);
