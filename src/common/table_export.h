// Export of a grid to a file whose format follows the file's extension
// (ignoring case): "txt" aligned plain text, "csv" comma-separated values,
// "xls" an Excel 97 workbook (BIFF8 in a compound file), "doc" a document
// holding the table as RTF (which Word and LibreOffice open as a document
// whatever the extension), "html" a page with the table. Any other
// extension writes nothing. "xlsx" writes an Office Open XML workbook, whose
// number cells keep the decimals the grid shows.
//
// Exported are the rows the row filter shows and every column, hidden ones
// included; the title row and the number column only while the grid
// exports its fixed cells, which a CSV export switches off for itself and
// every later export of that grid. Text and CSV files are Windows-1252 with
// CR LF (characters the code page lacks become "?" and are reported); the
// other formats keep every character. Files are replaced atomically.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class StringGrid;

struct TableExportResult {
    bool ok = false;      // false: the file could not be written, see error
    bool written = false; // false when the extension selects no format
    QString error;
    QStringList replaced; // characters written as "?" (txt, csv)
};

[[nodiscard]] TableExportResult ExportTable(StringGrid &xTable, const QString &xFile);

// The cells an export writes, row by row, as the grid stands now.
QList<QStringList> ExportCells(const StringGrid &xTable);

// The formats on their own, from cells as ExportCells gives them (stored
// line breaks U+0006 included). titleRow: the first row holds the titles.
QString TableToText(const QList<QStringList> &xCells);
QString TableToCsv(const QList<QStringList> &xCells);
QString TableToHtml(const QList<QStringList> &xCells, bool xTitleRow, const QString &xTitle);
QByteArray TableToRtf(const QList<QStringList> &xCells, bool xTitleRow);
// A BIFF8 workbook; more than 65 536 rows go on to further sheets. Empty
// when the table has more than 256 columns, which the format cannot hold.
QByteArray TableToXls(const QList<QStringList> &xCells);
// The rows of one worksheet of a workbook.
constexpr int kXlsxSheetRows = 1048576;
// Writes an Office Open XML workbook into xFile: sheets named after the
// file, each holding xSheetRows rows, as many as the table needs (as the
// .xls export goes on). The error text, empty when written; more columns
// than a worksheet holds, or any call of the writer that fails, writes
// nothing.
QString TableToXlsx(const QList<QStringList> &xCells, bool xTitleRow, const QString &xFile,
                    int xSheetRows = kXlsxSheetRows);
