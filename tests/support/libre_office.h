// LibreOffice as the tests' reader of exported spreadsheets: where it is,
// a conversion in headless mode, and the CSV it writes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The LibreOffice program on PATH; empty when it is not installed.
QString libreOffice();
// Converts xFile with the --convert-to filter xFilter into directory xOut
// (made when missing), with a profile of its own; the names of the files
// in xOut afterwards, empty when LibreOffice failed.
QStringList convertWithLibreOffice(const QString &xFile, const QString &xFilter,
                                   const QString &xOut);
// The CSV filter that writes every sheet into a file of its own (named
// "<file>-<sheet>.csv"), UTF-8, cells as shown, text cells in quotes.
extern const char *const kCsvAllSheetsQuoted;
// A CSV text as rows of cells; a quoted cell (a text cell when written with
// kCsvAllSheetsQuoted) is marked by a leading "'".
QList<QStringList> parseQuotedCsv(const QString &xText);
