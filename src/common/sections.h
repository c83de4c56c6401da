// Section mechanics on line lists: the study document text and the
// definition file are both "[NAME]" sections of lines. These work by their
// own exact, case-sensitive rules (not the profile rules of ini_file.h).
#pragma once

#include <QString>
#include <QStringList>

// Splits a text into lines at CR LF, LF or CR, as a line list loads a file:
// a final line break does not make an extra empty line.
QStringList LinesOfText(const QString &xText);
// Joins lines, each followed by CR LF (the form every document is written in).
QString TextOfLines(const QStringList &xLines);

QString SectionHeader(const QString &xName, bool xBraces);
int FindSection(const QString &xName, bool xBraces, const QStringList &xList);
bool GetSection(const QString &xName, bool xBraces, const QStringList &xSrc, QStringList &xDest);
bool ExtractSection(const QString &xName, bool xBraces, const QStringList &xSrc,
                    QStringList &xDest);
bool ReadFileSection(const QString &xFile, const QString &xName, QStringList &xDest);
void PutSection(const QString &xName, bool xBraces, const QStringList &xLines, QStringList &xDest);
bool DeleteSection(const QString &xName, bool xBraces, QStringList &xDest);
int SectionNames(bool xBraces, const QStringList &xList, QStringList &xNames);
int SectionNamesOfFile(const QString &xFile, QStringList &xNames);
