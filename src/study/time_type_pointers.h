// The time-type pointer table ("ZARTZIZE"): for every time type (a code or
// a code prefix) the study total its observed time goes into (ZI, 1 to 14)
// and the part of the standard time it forms (ZE, 0 to 10; -1 for none).
// The element evaluation, the SVZ results and the study totals all look
// time types up here.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DefinitionStore;
class ProgramParameters;
class StringGrid;

struct TimeTypePointers {
    int zi = 14; // "Sonstiges" for codes no line names
    int ze = -1; // no part of the standard time
};

class TimeTypePointerTable {
public:
    static const char *const kFileName;    // "ZIZIVUDIZ.ZIZE" in the INI directory
    static const char *const kSuiteFile;   // "ZEMK__FD.INI" in the INI directory
    static const char *const kSectionName; // "ZARTZIZE.INI"

    // The table from the first source that has any lines: the file
    // kFileName, the section kSectionName of kSuiteFile, the section of the
    // definition file. xIniDir ends in "/".
    static QStringList readLines(const QString &xIniDir, const QStringList &xDefinitionLines);

    void load(const QString &xIniDir, const QStringList &xDefinitionLines) {
        setLines(readLines(xIniDir, xDefinitionLines));
    }
    // Replaces the table ('code=ZI;ZE' lines), e.g. after the settings
    // dialog saved it.
    void setLines(const QStringList &xLines);
    const QStringList &lines() const { return m_lines; }

    // The pointers of a time-type code: the line whose key (the text before
    // its first "=") is the longest prefix of the code, both upper-cased;
    // the first of equally long keys. An empty key never matches.
    TimeTypePointers lookup(const QString &xCode) const;

private:
    struct Entry {
        QString key; // upper-cased
        TimeTypePointers pointers;
    };
    QStringList m_lines;
    std::vector<Entry> m_entries;
};

// Shows the table in a grid: the title line of the table "ZARTZIZE" and one
// row per line with code, ZI and ZE in their own columns. Returns the width
// the grid needs.
int ZARTZIZE(StringGrid &gGrid, DefinitionStore &xStore, const ProgramParameters &xPar,
             const TimeTypePointerTable &xTable);
