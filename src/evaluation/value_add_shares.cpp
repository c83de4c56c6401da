/*
 * Writes each element's share of the study's total time into PWS and returns the shares together
 * with each element's row and value-add code. valueAddHeaderTable picks the header table from the
 * element table's fields. That choice also decides the total taken from xHeader (GTE + GTR or GTG
 * + GTRG) and the grid column read for each element (TEG or A_TG).
 */
#include "evaluation/value_add_shares.h"

#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "study/definition_store.h"

#include <cmath>

QString valueAddHeaderTable(const DefinitionStore &xStore, const QString &xElementTable) {
    // Decided by the element's time field, not by the table's name: a
    // structured plan (ZEMKZT11) is a time analysis with A_TG as well.
    const bool svz = xStore.fieldNumber(xElementTable, QStringLiteral("TEG")) >= 0;
    return svz ? QStringLiteral("ZEMKSV02") : QStringLiteral("ZEMKZT00");
}

std::vector<ValueAddShare> AA_WS_Proz(StringGrid &xElements, const DefinitionStore &xStore,
                                      const ProgramParameters &xPar, const QStringList &xHeader) {
    std::vector<ValueAddShare> shares;
    const QString table = xStore.tableOfGrid(xElements.objectName());
    const int colWs = xStore.tableColumn(table, QStringLiteral("WS"));
    const int colPws = xStore.tableColumn(table, QStringLiteral("PWS"));
    // Without a WS or a PWS column, nothing is written and the list is empty.
    if (colWs < 0 || colPws < 0) return shares;

    const QString header = valueAddHeaderTable(xStore, table);
    const bool svz = header == QLatin1String("ZEMKSV02");
    const auto headerNumber = [&](const char *xField) {
        return StrToFloatAny(xHeader.value(xStore.fieldNumber(header, QLatin1String(xField))));
    };
    const double total = svz ? headerNumber("GTE") + headerNumber("GTR")
                             : headerNumber("GTG") + headerNumber("GTRG");
    // A total of 0 returns an empty list and leaves PWS untouched.
    if (total == 0) return shares;

    const int colValue = xStore.tableColumn(table, QLatin1String(svz ? "TEG" : "A_TG"));
    const int t = xStore.tableNumber(table);
    const int decimals = xStore.decimals(t, colPws - 1, xPar);
    const int last = LastUsedRow(xElements);
    shares.reserve(size_t(std::max(last, 0)));
    for (int r = 1; r <= last; ++r) {
        const double value = colValue < 0 ? 0 : StrToFloatAny(xElements.cell(r, colValue));
        // The percentage is rounded to a whole number, so a TEG of 30 in a total of 120 gives 25.
        // nearbyint follows the current rounding mode, which by default rounds a tie to the even
        // number. A missing value column gives 0 for every row.
        const double share = std::nearbyint(value / total * 100);
        xElements.setCell(r, colPws, FloatToStrDez(decimals, share));
        QString code = TrimBlanks(xElements.cell(r, colWs));
        // An empty WS counts as "w" only in the returned share; the grid cell stays empty.
        if (code.isEmpty()) code = QStringLiteral("w");
        shares.push_back({r, int(share), code});
    }
    return shares;
}
