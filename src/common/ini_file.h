// Value-level access to INI files by the profile rules the suite relies on:
// keys and sections ignore case, the first occurrence wins, ";" starts a
// comment line, values are trimmed and lose one pair of enclosing quotes and
// are cut at 2047 characters. A write changes only the written key; every
// other byte of the file stays as it was. Files are Windows-1252.
#pragma once

#include <QString>
#include <QStringList>

constexpr int kIniMaxValueLength = 2047;

QString IniReadRaw(const QString &xFile, const QString &xSection, const QString &xKey,
                   const QString &xDefault = QString());
// IniReadRaw, then the suite comment convention: an apostrophe starts a
// comment; then a value that begins with a double quote loses its quotes.
QString IniReadText(const QString &xFile, const QString &xSection, const QString &xKey,
                    const QString &xDefault = QString());
int IniReadInt(const QString &xFile, const QString &xSection, const QString &xKey, int xDefault);
// Creates the file and the section when missing. False when the file could
// not be written (the old file is then left as it was).
bool IniWrite(const QString &xFile, const QString &xSection, const QString &xKey,
              const QString &xValue);
// One 'key=value' line per key of the section, in file order.
void ReadIniSection(const QString &xFile, const QString &xSection, QStringList &xList);
