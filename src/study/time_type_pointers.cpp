/*
 * Loads the time-type pointer lines from the first of three sources that yields any non-blank
 * line, parses them into upper-cased keys with a ZI and an optional ZE, and answers lookups by the
 * longest key that prefixes a code. load or setLines must run before lookup finds anything,
 * because m_lines and m_entries are replaced together only there. ZARTZIZE shows the stored raw
 * lines in a grid, not the parsed entries.
 */
#include "study/time_type_pointers.h"

#include "common/numbers.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "study/definition_store.h"

#include <QFileInfo>

const char *const TimeTypePointerTable::kFileName = "ZIZIVUDIZ.ZIZE";
const char *const TimeTypePointerTable::kSuiteFile = "ZEMK__FD.INI";
const char *const TimeTypePointerTable::kSectionName = "ZARTZIZE.INI";

namespace {

// Blank lines carry no pointer; a source of blank lines only counts as empty.
QStringList withoutBlankLines(const QStringList &xLines) {
    QStringList result;
    for (const QString &line : xLines)
        if (!TrimBlanks(line).isEmpty()) result << line;
    return result;
}

} // namespace

QStringList TimeTypePointerTable::readLines(const QString &xIniDir,
                                            const QStringList &xDefinitionLines) {
    const QString file = xIniDir + QLatin1String(kFileName);
    QStringList lines;
    // A missing file, or one holding only blank lines, leaves lines empty, so the suite file's
    // section is tried next.
    if (QFileInfo(file).isFile()) lines = withoutBlankLines(LinesOfText(ReadTextFile(file)));
    if (!lines.isEmpty()) return lines;

    ReadFileSection(xIniDir + QLatin1String(kSuiteFile), QLatin1String(kSectionName), lines);
    lines = withoutBlankLines(lines);
    if (!lines.isEmpty()) return lines;

    // Last source, reached only when both files gave no non-blank line; its result is returned
    // even when empty.
    GetSection(QLatin1String(kSectionName), false, xDefinitionLines, lines);
    return withoutBlankLines(lines);
}

void TimeTypePointerTable::setLines(const QStringList &xLines) {
    m_lines = xLines;
    m_entries.clear();
    m_entries.reserve(size_t(xLines.size()));
    for (const QString &line : xLines) {
        QString key;
        QString value;
        // A line without "=" has an empty key and never matches.
        if (!SplitNameValueB(line, key, value) || key.isEmpty()) continue;
        Entry e;
        // Keys and looked-up codes are both upper-cased, so matching ignores case.
        e.key = key.toUpper();
        QString rest = value;
        const QString zi = SplitFirst(rest, u';');
        // ZI is the leading integer of the text before the first ";", and rest keeps what follows
        // it.
        e.pointers.zi = StrToIntLead(zi);
        // ZE keeps its default -1 unless something non-blank follows the ";": "AB=3" gives zi 3
        // and ze -1, while "AB=3;2" gives zi 3 and ze 2.
        if (!TrimBlanks(rest).isEmpty()) e.pointers.ze = StrToIntLead(rest);
        m_entries.push_back(e);
    }
}

TimeTypePointers TimeTypePointerTable::lookup(const QString &xCode) const {
    const QString code = xCode.toUpper();
    const Entry *best = nullptr;
    for (const Entry &e : m_entries) {
        if (!code.startsWith(e.key)) continue;
        // Strictly longer keys replace the best one, so the first of equally long keys wins; for
        // code "ABC", the keys "A" and "AB" yield "AB".
        if (!best || e.key.size() > best->key.size()) best = &e;
    }
    // With no matching key, the defaults zi 14 and ze -1 are returned.
    return best ? best->pointers : TimeTypePointers{};
}

int ZARTZIZE(StringGrid &gGrid, DefinitionStore &xStore, const ProgramParameters &xPar,
             const TimeTypePointerTable &xTable) {
    const QString title =
        xStore.ReadGridTabTitel(gGrid.objectName(), QStringLiteral("ZARTZIZE"), xPar);
    QStringList rows;
    rows.reserve(xTable.lines().size());
    // Each line is a copy, so the stored lines keep their "=" and ";"; turning both into tabs puts
    // code, ZI and ZE into their own columns.
    for (QString line : xTable.lines()) {
        line.replace(u'=', u'\t');
        line.replace(u';', u'\t');
        rows << line;
    }
    return FillTable(rows, title, gGrid, true, 0, 0, true);
}
