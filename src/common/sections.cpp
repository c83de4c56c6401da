/*
 * Handles sections in line lists. A text is split into lines, and a section is found by a header
 * line '[NAME]' or '{NAME}'. It runs until the next line that opens with the same bracket, and
 * whole sections are read, removed or replaced in place. Both bracket kinds share the same code,
 * chosen by xBraces; headers of the other kind inside a section are ordinary content. Matching is
 * a plain startsWith on the header, so case matters and a header line may carry trailing text.
 */
#include "common/sections.h"

#include "common/text_file.h"
#include "common/text_utils.h"

#include <QFileInfo>

QStringList LinesOfText(const QString &xText) {
    QStringList lines;
    const qsizetype n = xText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = xText.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << xText.mid(start, i - start);
            // CR LF counts as one break: the LF is skipped so that it does not end a second, empty
            // line. 'a\r\nb\n' gives ['a','b']; 'a\n\nb' gives ['a','','b'].
            if (c == u'\r' && i + 1 < n && xText.at(i + 1) == u'\n') ++i;
            start = i + 1;
        }
    }
    // Only text after the last break forms a line, so a trailing break adds nothing and an empty
    // text gives no lines.
    if (start < n) lines << xText.mid(start);
    return lines;
}

QString TextOfLines(const QStringList &xLines) {
    qsizetype size = 0;
    for (const QString &l : xLines)
        size += l.size() + 2;
    QString text;
    // Each line is counted with two extra characters for CR LF, so the appends below fit the
    // reserved size.
    text.reserve(size);
    for (const QString &l : xLines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    return text;
}

QString SectionHeader(const QString &xName, bool xBraces) {
    return xBraces ? u'{' + xName + u'}' : u'[' + xName + u']';
}

static QChar openingBracket(bool xBraces) {
    return xBraces ? u'{' : u'[';
}

int FindSection(const QString &xName, bool xBraces, const QStringList &xList) {
    const QString h = SectionHeader(xName, xBraces);
    // The last line is never a header: a section without lines at the end
    // of a text counts as missing.
    // The first character is looked at first: a long document is almost all
    // data lines, and each section written or read scans it.
    for (qsizetype i = 0; i + 1 < xList.size(); ++i) {
        const QString &line = xList.at(i);
        // The closing bracket is part of h: '[PAR] x' matches "PAR", '[PARA]' does not.
        if (!line.isEmpty() && line.front() == h.front() && line.startsWith(h)) return int(i);
    }
    return -1;
}

// Index one past the last line of the section whose header is at xHeader.
static qsizetype sectionEnd(const QStringList &xList, qsizetype xHeader, bool xBraces) {
    const QChar open = openingBracket(xBraces);
    qsizetype i = xHeader + 1;
    // The section ends at the next line that starts with its own bracket, including a name
    // beginning with '_' that SectionNames skips, or at the end of the list.
    while (i < xList.size() && !xList.at(i).startsWith(open))
        ++i;
    return i;
}

bool GetSection(const QString &xName, bool xBraces, const QStringList &xSrc, QStringList &xDest) {
    xDest.clear();
    const int h = FindSection(xName, xBraces, xSrc);
    if (h < 0) return false;
    const qsizetype end = sectionEnd(xSrc, h, xBraces);
    // The lines between the header and the end are taken. A section left empty after TrimEndLines
    // reports false, like a missing one.
    xDest = xSrc.mid(h + 1, end - h - 1);
    TrimEndLines(xDest);
    return !xDest.isEmpty();
}

bool ExtractSection(const QString &xName, bool xBraces, const QStringList &xSrc,
                    QStringList &xDest) {
    const bool found = GetSection(xName, xBraces, xSrc, xDest);
    // CleanLines runs even when nothing was found; the return value stays GetSection's.
    CleanLines(xDest);
    return found;
}

bool ReadFileSection(const QString &xFile, const QString &xName, QStringList &xDest) {
    xDest.clear();
    if (!QFileInfo(xFile).isFile()) return false;
    // Files are read only for square-bracket sections.
    return GetSection(xName, false, LinesOfText(ReadTextFile(xFile)), xDest);
}

bool DeleteSection(const QString &xName, bool xBraces, QStringList &xDest) {
    if (xDest.isEmpty()) return false;
    const int h = FindSection(xName, xBraces, xDest);
    if (h < 0) return false;
    const qsizetype end = sectionEnd(xDest, h, xBraces);
    // The header and its body are removed, but not a blank line before the header such as
    // PutSection adds.
    xDest.remove(h, end - h);
    return true;
}

void PutSection(const QString &xName, bool xBraces, const QStringList &xLines, QStringList &xDest) {
    // The old copy goes first, so a section is never doubled; the new copy is appended at the end,
    // not at its old place.
    if (FindSection(xName, xBraces, xDest) >= 0) DeleteSection(xName, xBraces, xDest);
    // Empty xLines only deletes the section.
    if (xLines.isEmpty()) return;
    if (!xDest.isEmpty()) {
        // After the end of the text is trimmed, exactly one blank line separates the new section
        // from what precedes it.
        TrimEndLines(xDest);
        xDest << QString();
    }
    xDest << SectionHeader(xName, xBraces);
    xDest << xLines;
}

int SectionNames(bool xBraces, const QStringList &xList, QStringList &xNames) {
    xNames.clear();
    const QChar open = openingBracket(xBraces);
    for (const QString &line : xList) {
        // Names beginning with '_' are left out. The name is the line without its first and last
        // characters, so '[AB]' gives 'AB'.
        if (line.size() >= 2 && line.at(0) == open && line.at(1) != u'_')
            xNames << line.mid(1, line.size() - 2);
    }
    return int(xNames.size());
}

int SectionNamesOfFile(const QString &xFile, QStringList &xNames) {
    xNames.clear();
    if (!QFileInfo(xFile).isFile()) return 0;
    // A missing file gives 0 and an empty list.
    return SectionNames(false, LinesOfText(ReadTextFile(xFile)), xNames);
}
