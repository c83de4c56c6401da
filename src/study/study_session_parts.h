// What the files of StudySession share: the table names, the helpers for
// lines and cells of a study document, and the memo of the last recompute.
// Included by study_session*.cpp only.
#pragma once

#include "study/study_session.h"

#include "common/dod_container.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/system_format.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/catalogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/simulation.h"
#include "study/study_clock.h"
#include "study/value_add_grid.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace session_parts {
inline constexpr QChar kTab = u'\t';
inline const QString kZT20 = QStringLiteral("ZEMKZT20");
inline const QString kZT60 = QStringLiteral("ZEMKZT60");
inline const QString kZT00 = QStringLiteral("ZEMKZT00");
inline const QString kZT50 = QStringLiteral("ZEMKZT50");
inline const QString kSV02 = QStringLiteral("ZEMKSV02");
inline const QString kSV12 = QStringLiteral("ZEMKSV12");
inline const QString kZTPO = QStringLiteral("ZEMKZTPO");
inline const QString kDod = QStringLiteral("DOD");
// The work-element table of a structured plan; its section header marks one.
inline constexpr char kPlanTable[] = "ZEMKZT11";

// The leading integer of a time value text: optional "-" and digits after
// leading blanks; 0 without digits or beyond the range of a time value.
inline qint64 leadTime(QStringView xText) {
    const qsizetype n = xText.size();
    qsizetype i = 0;
    while (i < n && xText.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && xText.at(i) == u'-') {
        negative = true;
        ++i;
    }
    qint64 value = 0;
    bool any = false;
    for (; i < n; ++i) {
        const QChar c = xText.at(i);
        if (c < u'0' || c > u'9') break;
        any = true;
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10) return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (!any) return 0;
    return negative ? -value : value;
}

// The text before the first tab, blanks trimmed: the key a table row is
// kept or dropped by.
inline QString firstCell(const QString &xLine) {
    const qsizetype tab = xLine.indexOf(kTab);
    return TrimBlanks(tab < 0 ? xLine : xLine.left(tab));
}

// Whether a table line holds anything beyond its first cell.
inline bool holdsMore(const QString &xLine) {
    const qsizetype tab = xLine.indexOf(kTab);
    if (tab < 0) return false;
    for (qsizetype i = tab + 1; i < xLine.size(); ++i)
        if (xLine.at(i) != kTab && xLine.at(i) != u' ') return true;
    return false;
}

// A table row is keyed by its first cell: one keyed below "1" is no row
// (an emptied line, a placeholder) and is left out. Not so a measuring
// point: its key is the element it closes, which may be missing or 0 (a
// study edited by hand, or by another program), and leaving the point out
// would give its time to the next point of its worker. It stays, as long
// as it holds anything.
inline bool keptRow(const QString &xLine, bool xMeasured) {
    if (firstCell(xLine).compare(QLatin1String("1")) >= 0) return true;
    return xMeasured && holdsMore(xLine);
}

// A value fit for one cell of a tab line: a tab would shift the columns and
// a line break would split the document's line (and could start a section),
// so tabs become blanks and line breaks the stored line-break character.
inline QString cellText(const QString &xText) {
    bool clean = true;
    for (const QChar c : xText) {
        if (c == kTab || c == u'\r' || c == u'\n') {
            clean = false;
            break;
        }
    }
    if (clean) return xText;
    QString t = xText;
    t.replace(QLatin1String("\r\n"), QString(StringGrid::kLineBreak));
    t.replace(u'\r', StringGrid::kLineBreak);
    t.replace(u'\n', StringGrid::kLineBreak);
    t.replace(kTab, u' ');
    return t;
}

// A data line that began with "[" would be read back as a section header
// (and one named like a table would hide that table); a blank in front keeps
// it a data line, and readers trim blanks from the key anyway.
inline QString guardLine(const QString &xLine) {
    return xLine.startsWith(u'[') ? u' ' + xLine : xLine;
}

inline int indexOfField(const QStringList &xFields, const QString &xName) {
    for (qsizetype i = 0; i < xFields.size(); ++i)
        if (TrimBlanks(xFields.at(i)).compare(xName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// For each name of xNames its column among xFields (-1 when absent), the
// first of equal names as indexOfField finds it; one pass over each list.
inline std::vector<int> columnsOf(const QStringList &xNames, const QStringList &xFields) {
    QHash<QString, int> at;
    at.reserve(xFields.size());
    for (qsizetype i = xFields.size() - 1; i >= 0; --i)
        at.insert(TrimBlanks(xFields.at(i)).toCaseFolded(), int(i));
    std::vector<int> out;
    out.reserve(size_t(xNames.size()));
    for (const QString &name : xNames)
        out.push_back(at.value(name.toCaseFolded(), -1));
    return out;
}

// The cells of a tab line, at most xMax of them (a line with thousands of
// tabs costs no more than the cells that are used).
inline QStringList splitCells(const QString &xLine, qsizetype xMax) {
    QStringList cells;
    qsizetype from = 0;
    while (cells.size() < xMax) {
        const qsizetype tab = xLine.indexOf(kTab, from);
        cells.append(xLine.mid(from, tab < 0 ? -1 : tab - from));
        if (tab < 0) break;
        from = tab + 1;
    }
    return cells;
}

inline QString directoryOf(const QString &xFile) {
    const qsizetype slash = xFile.lastIndexOf(u'/');
    return slash < 0 ? QString() : xFile.left(slash + 1);
}

inline QString fileNameOf(const QString &xFile) {
    return xFile.mid(xFile.lastIndexOf(u'/') + 1);
}

// The extension of a file name with its dot; empty when it has none.
inline QString extensionOf(const QString &xName) {
    const qsizetype dot = xName.lastIndexOf(u'.');
    return dot <= 0 ? QString() : xName.mid(dot);
}

// A difference of two display values written in the system's number form
// (15 significant digits, so 3.1 - 1.2 is written 1.9).
inline QString numberText(double xValue) {
    const double r = QString::number(xValue, 'g', 15).toDouble();
    return generalFloatText(r == 0 ? 0.0 : r);
}

// A derived time of a point with the point's sign: a marked point's cells
// begin with "-". A difference that comes out negative (a point out of time
// order) already carries it; it is not written twice ("--4" is no number).
inline QString signedText(const QString &xSign, const QString &xValue) {
    if (xSign.isEmpty() || xValue.startsWith(u'-')) return xValue;
    return xSign + xValue;
}

// Whether the lines hold a section of a study: the header record or a table
// the definition knows. Anything else (a video, a text, binary junk) is no
// study, and saving it as one would destroy it.
inline bool holdsStudySection(const QStringList &xLines, const DefinitionStore &xStore) {
    for (const QString &line : xLines) {
        if (!line.startsWith(u'[')) continue;
        const qsizetype close = line.indexOf(u']');
        if (close < 2) continue;
        const QString name = line.mid(1, close - 1);
        if (name == QLatin1String("DOD")) return true;
        const int table = xStore.tableNumber(name);
        if (table >= 0 && xStore.fieldCount(table) > 0) return true;
    }
    return false;
}

// Every element row up to the last one used whose first field is empty gets
// its row number there (rows without it are not written).
inline void numberTimeElements(StringGrid &xGrid) {
    const int last = LastUsedRow(xGrid);
    GridUpdate update(xGrid);
    for (int r = 1; r <= last; ++r)
        if (TrimBlanks(xGrid.cell(r, 1)).isEmpty()) xGrid.setCell(r, 1, QString::number(r));
}

} // namespace session_parts

// The last recompute: its inputs, the grid it left and what it found.
struct StudySession::RecomputeMemo {
    const StringGrid *grid = nullptr;
    size_t intervals = 0;
    MeasuredColumns columns;
    int unit = 0;
    int unitDecimals = 0;
    int hmDecimals = 0;
    long double frameMs = 0;
    QChar separator;
    bool cyclic = false;

    int maxCycle = 0;
    QHash<int, int> cycleCounters;
    qint64 lastFZ = 0;
    std::array<SlotState, kWorkerSlots> slotStates{};
    QHash<int, SlotState> extraSlots;
    bool hasMarkers = false;

    quint64 revision = 0;    // of the grid it left
    size_t hash = 0;         // of its contents, when it changed them
    bool fixedPoint = false; // a recompute of that grid changes nothing

    // All but the grid's contents.
    bool sameInputs(const RecomputeMemo &o) const {
        return grid == o.grid && intervals == o.intervals &&
               std::memcmp(&columns, &o.columns, sizeof columns) == 0 && unit == o.unit &&
               unitDecimals == o.unitDecimals && hmDecimals == o.hmDecimals &&
               frameMs == o.frameMs && separator == o.separator && cyclic == o.cyclic;
    }
};
