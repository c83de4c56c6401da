/*
 * Clamps numbers in a loaded study that exceed the allowed range. bound checks the header's
 * DOD_START and chosen columns of the measured-value and interval grids. Any value beyond its
 * limit is replaced by the limit with the cell's sign, and one line is returned per change.
 * boundMessage turns those lines into one notice that shows at most ten of them.
 */
#include "study/study_limits.h"

#include "common/string_grid.h"
#include "study/definition_store.h"
#include "study/study_session.h"

namespace StudyLimits {

namespace {

// Whether the number xText begins with (after blanks, with an optional
// sign) lies beyond xLimit, also where it would not fit in 64 bits; its sign
// in xNegative. Every reader of a cell (whole-cell or leading-digits) sees
// at most this number.
bool beyond(QStringView xText, qint64 xLimit, bool &xNegative) {
    // Reading stops at the first non-digit or once the value passes the limit. For example, "
    // -12345" with limit 1000 returns true at 1234 with xNegative set, and "12abc" is read as 12.
    qsizetype i = 0;
    while (i < xText.size() && xText.at(i).isSpace())
        ++i;
    xNegative = i < xText.size() && xText.at(i) == u'-';
    if (i < xText.size() && (xText.at(i) == u'-' || xText.at(i) == u'+')) ++i;
    qint64 value = 0;
    for (; i < xText.size() && xText.at(i) >= u'0' && xText.at(i) <= u'9'; ++i) {
        value = value * 10 + (xText.at(i).unicode() - u'0');
        if (value > xLimit) return true;
    }
    return false;
}

struct Field {
    const char *name;
    qint64 limit;
};

void boundGrid(StudySession &xSession, StringGrid &gGrid, const QString &xWhat,
               std::initializer_list<Field> xFields, QStringList &xChanges) {
    const DefinitionStore &store = xSession.store();
    for (const Field &f : xFields) {
        const int col = store.gridColumn(gGrid.objectName(), QLatin1String(f.name));
        // A field missing from this grid's definitions is skipped.
        if (col < 0) continue;
        // Row 0 is the heading, so checking starts at row 1.
        for (int r = 1; r < gGrid.gridRowCount(); ++r) {
            const QString cell = gGrid.cell(r, col);
            bool negative = false;
            if (!beyond(cell, f.limit, negative)) continue;
            // For example, "-5000000000" over a limit of 1000 becomes "-1000" and keeps its sign.
            const QString now = QString::number(negative ? -f.limit : f.limit);
            xChanges << QStringLiteral("%1 Zeile %2, %3: %4 \u2192 %5")
                            .arg(xWhat)
                            .arg(r)
                            .arg(QLatin1String(f.name), cell.trimmed(), now);
            gGrid.setCell(r, col, now);
        }
    }
}

} // namespace

QStringList bound(StudySession &xSession) {
    QStringList changes;
    const QString start = QStringLiteral("DOD_START");
    const QString origin = xSession.headerValue(start);
    bool negative = false;
    // A negative origin counts as none.
    if (beyond(origin, kMaxMs, negative) && !negative) {
        const QString now = QString::number(kMaxMs);
        changes << QStringLiteral("Kopfsatz, %1: %2 \u2192 %3").arg(start, origin.trimmed(), now);
        xSession.setHeaderValue(start, now);
    }
    boundGrid(xSession, xSession.StringGrid1, QStringLiteral("Messwerte"),
              {{"M_FZ", kMaxMs}, {"M_EZ", kMaxMs}, {"SAA", kMaxNumber}, {"AA_ZY", kMaxNumber}},
              changes);
    boundGrid(xSession, xSession.StringGrid3, QStringLiteral("Intervalle"),
              {{"M_BEGINN", kMaxMs},
               {"M_ENDE", kMaxMs},
               {"M_DAUER", kMaxMs},
               {"AANR", kMaxNumber},
               {"ZYNR", kMaxNumber}},
              changes);
    return changes;
}

QString boundMessage(const QStringList &xChanges) {
    constexpr int kShown = 10;
    QString text = QStringLiteral("Die Zeitaufnahme enthält Werte außerhalb des zulässigen "
                                  "Bereichs (Zeiten bis %1 ms, Nummern bis %2); sie wurden "
                                  "begrenzt:\n")
                       .arg(kMaxMs)
                       .arg(kMaxNumber);
    // Thirteen changes show ten lines followed by "… und 3 weitere".
    text += xChanges.mid(0, kShown).join(u'\n');
    if (xChanges.size() > kShown)
        text += QStringLiteral("\n… und %1 weitere").arg(xChanges.size() - kShown);
    return text;
}

} // namespace StudyLimits
