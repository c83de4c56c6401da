/*
 * Parses a picture card's region definition, held as lines, and maps a picture point to the value
 * of the cell under it. load fills m_lines, and headerLine/headerValue read the region headers
 * "#n=". fWert tries the regions by number from 0 and stops at the first number that has no
 * header. defaultsFor and completeValue then fill the empty fields of a hit's value from the
 * defaults of its row.
 */
#include "cards/card_definition.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "common/sections.h"
#include "common/text_utils.h"

#include <QFileInfo>

namespace {

bool isHeader(const QString &line) {
    return line.startsWith(u'#');
}

// The y of a row line (text before ","), -1 for a further cell ("----").
int rowY(const QString &line) {
    const QString y = line.left(line.indexOf(u','));
    // A line without "," is taken whole, because left(-1) returns the entire string.
    return y.startsWith(u'-') ? -1 : StrToIntLead(y);
}

int cellX(const QString &line) {
    const qsizetype comma = line.indexOf(u',');
    const qsizetype eq = line.indexOf(u'=');
    // The x is read between "," and "="; without "=" it is read to the end of the line.
    return StrToIntLead(line.mid(comma + 1, eq < 0 ? -1 : eq - comma - 1));
}

QString cellValue(const QString &line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : TrimBlanks(line.mid(eq + 1));
}

} // namespace

QString CardDefinition::definitionFileOf(const QString &xPicture) {
    return xPicture.left(xPicture.size() - 3) + QLatin1String("txt");
}

bool CardDefinition::load(const QString &xFile) {
    m_lines.clear();
    // m_lines is cleared first, so a failed load leaves an empty definition.
    if (!QFileInfo(xFile).isFile()) return false;
    m_lines = LinesOfText(ReadTextFileBom(xFile));
    CleanLines(m_lines);
    return true;
}

int CardDefinition::headerLine(int xRegion) const {
    // The "=" in the prefix keeps "#1=" from matching "#10=".
    const QString prefix = u'#' + QString::number(xRegion) + u'=';
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).startsWith(prefix)) return i;
    return -1;
}

QString CardDefinition::headerValue(int xRegion, int xNr) const {
    const int line = headerLine(xRegion);
    return line < 0 ? QString() : GetFeld(cellValue(m_lines.at(line)), u';', xNr);
}

CardDefinition::Hit CardDefinition::fWert(int y, int x, int xWidth, int xHeight) const {
    if (m_lines.size() < 2) return {};
    // Regions are tried as #0, #1, ...; a gap in the numbering hides every later region. Where
    // regions overlap, the lower number wins.
    for (int n = 0;; ++n) {
        const int header = headerLine(n);
        if (header < 0) return {};
        // The region's row lines run to the next header (or the end).
        int end = header + 1;
        while (end < m_lines.size() && !isHeader(m_lines.at(end)))
            ++end;
        // A header with no row lines is skipped.
        if (end == header + 1) continue;
        int left = StrToIntLead(headerValue(n, 0));
        int right = StrToIntLead(headerValue(n, 1));
        // A right edge of -1 reaches to the picture's width.
        if (right == -1) right = xWidth;
        const int top = rowY(m_lines.at(header + 1));
        int bottom = rowY(m_lines.at(end - 1));
        // The last region, and one whose last line is a further cell (rowY -1), reach down to the
        // picture's height.
        if (headerLine(n + 1) < 0 || bottom < top) bottom = xHeight;
        if (x < left || x > right || y < top || y > bottom) continue;

        // The row: the last row line above the point (the first row takes
        // its own top edge too).
        int row = header + 1;
        for (int i = header + 1; i < end; ++i) {
            const int ry = rowY(m_lines.at(i));
            // Only rows whose y is strictly below the point's y are taken. Example: with rows at y
            // 0, 50 and 100, y=50 picks the row at 0 and y=51 the row at 50; a point at or above
            // the first row's y keeps the first row.
            if (ry >= 0 && ry < y) row = i;
        }
        int rowEnd = row + 1;
        // The "----" lines following a row line are that row's further cells.
        while (rowEnd < end && rowY(m_lines.at(rowEnd)) < 0)
            ++rowEnd;

        // The cell: from the last cell's x on the last cell; otherwise the
        // cell whose x lies left of the point and whose next cell's right.
        const int last = rowEnd - 1;
        int cell = -1;
        // Example: cells at x 0, 100 and 200. x=150 gives the cell at 100, x=50 the cell at 0, and
        // x=250 the cell at 200. A point exactly on an earlier cell's x, such as 0 or 100, matches
        // no cell and gives no hit.
        if (x >= cellX(m_lines.at(last))) {
            cell = last;
        } else {
            for (int i = row; i < rowEnd; ++i) {
                if (cellX(m_lines.at(i)) <= x) continue;
                if (i > row && cellX(m_lines.at(i - 1)) < x) cell = i - 1;
                break;
            }
        }
        if (cell < 0) return {};
        return {cellValue(m_lines.at(cell)), cell};
    }
}

QString CardDefinition::defaultsFor(int xLine) const {
    if (!fields().contains(u',')) return QString();
    QString defaults;
    for (int i = 1; i <= xLine && i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        if (!line.isEmpty() && line.at(0) > u'/' && line.contains(u'|') && line.contains(u';'))
            defaults = line.mid(line.indexOf(u';') + 1);
    }
    return defaults;
}

QString CardDefinition::completeValue(const QString &xValue, const QString &xDefaults) {
    if (xValue.contains(u'!') || xDefaults.isEmpty()) return xValue;
    QString value = xValue;
    const int count = CountChar(xDefaults, u';');
    // Field k of the defaults fills field k+1 of the value, and field 0 is never changed. Example:
    // value "A;;x" with defaults "d0;d1" gives "A;d0;x".
    for (int k = 0; k <= count; ++k) {
        const QString d = GetFeld(xDefaults, u';', k);
        if (!d.isEmpty() && GetFeld(value, u';', k + 1).isEmpty()) SetFeld(value, d, u';', k + 1);
    }
    while (value.endsWith(u';'))
        value.chop(1);
    return value;
}
