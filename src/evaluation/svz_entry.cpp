/*
 * Enters SVZ codes into the work-element grid StringGridAA. AWGrid copies the picked row of a code
 * grid, SVZWert applies a field list and a value list from a card, and SVZWertBesch adds a time
 * and description from the lists set by setCardLists. Each entry finds its row through targetRow,
 * which also loads that row into a CurrentRecord. Then finish stores the record and has the
 * SvzEvaluation recompute that one element. Both entry points return the element's row, or 0 when
 * they change nothing.
 */
#include "evaluation/svz_entry.h"

#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/ui_helpers.h"
#include "study/catalogs.h"
#include "study/current_record.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

namespace {

// A value from outside must not break the table's rows and lines: a tab
// becomes a blank, a line break the cell's line break.
QString cellSafe(QString xText) {
    xText.replace(QLatin1String("\r\n"), QString(StringGrid::kLineBreak));
    xText.replace(u'\r', StringGrid::kLineBreak);
    xText.replace(u'\n', StringGrid::kLineBreak);
    xText.replace(u'\t', u' ');
    return xText;
}

} // namespace

SvzEntry::SvzEntry(StudySession &xSession, const TimeTypePointerTable &xPointers)
    : m_session(xSession),
      m_evaluation(xSession.store(), xSession.parameters(), xSession.dataModule().messages(),
                   xPointers, xSession.dialogs()) {}

int SvzEntry::targetRow(CurrentRecord &xRecord) const {
    const StringGrid &g = m_session.StringGridAA;
    xRecord.prepareForGrid(g);
    // Row 0 is the grid's header row, so a current row of 0 still writes to the first element row.
    int row = std::max(g.currentRow(), 1);
    const int last = g.gridRowCount() - 1;
    // When the current row is the last one or past it, and the last row already has a code in
    // column 0, the entry appends. The row becomes gridRowCount and the record stays as prepared,
    // with no grid row loaded into it.
    if (row >= last && !g.cell(last, 0).isEmpty()) {
        row = g.gridRowCount();
    } else {
        xRecord.loadRow(g, row);
    }
    return row;
}

void SvzEntry::finish(CurrentRecord &xRecord, int xRow) {
    // The record is stored before MAERG because MAERG loads the element again from the grid row,
    // not from this record.
    xRecord.storeRow(m_session.StringGridAA, xRow);
    m_evaluation.MAERG(m_session.StringGridAA, xRow);
    m_session.setModified(true);
}

int SvzEntry::AWGrid(const StringGrid &aGrid, int ok) {
    if (ok != 1) return 0;
    const int codeRow = aGrid.currentRow();
    const auto code = [&](const char *xField) {
        return aGrid.cell(codeRow, m_session.store().tableColumn(QStringLiteral("ZEMKSVI0"),
                                                                 QLatin1String(xField)));
    };
    if (codeRow < 1 || TrimBlanks(code("ABL_NR")).isEmpty()) return 0;

    CurrentRecord rec(m_session.store());
    const int row = targetRow(rec);
    Catalogs catalogs(m_session.dataModule().installation(), m_session.parameters());
    // The catalog level decides whether the code goes into CODE (level 0) or into APL_VARI.
    rec.setValue(catalogs.svzLevel() == 0 ? QStringLiteral("CODE") : QStringLiteral("APL_VARI"),
                 code("ABL_NR"));
    rec.setValue(QStringLiteral("BESCHR1"), code("APL_BES"));
    rec.setValue(QStringLiteral("BESCHR"), code("APL_BES"));
    rec.setValue(QStringLiteral("TR"), code("GTR"));
    rec.setValue(QStringLiteral("TB"), code("GTB"));
    rec.setValue(QStringLiteral("TU"), code("GTU"));
    // TE becomes the larger of GTR+GTB+GTU and GTE. For example, GTR 10, GTB 20, GTU 5 and GTE 30
    // give TE 35.
    const double sum =
        StrToFloatAny(code("GTR")) + StrToFloatAny(code("GTB")) + StrToFloatAny(code("GTU"));
    rec.setValue(QStringLiteral("TE"), generalFloatText(std::max(sum, StrToFloatAny(code("GTE")))));
    finish(rec, row);
    return row;
}

int SvzEntry::SVZWert(const QString &xFelder, const QString &xWerte) {
    if (xFelder.isEmpty() || xWerte.isEmpty()) return 0;
    CurrentRecord rec(m_session.store());
    const int row = targetRow(rec);
    const QStringList fields = xFelder.split(u',');
    const QStringList values = xWerte.split(u';');
    const QString code = TrimBlanks(values.value(0));

    // A description that came with the old code gives way to the new one's.
    const QString oldCode = rec.value(QStringLiteral("CODE"));
    // BESCHR1 is cleared only while it still equals the card description of the old code, so a
    // description typed by the user is kept. SVZWertBesch then fills the empty BESCHR1 with the
    // new code's description.
    if (!oldCode.isEmpty() &&
        rec.value(QStringLiteral("BESCHR1")) == CodeDescription(oldCode, QString(), m_descriptions))
        rec.setValue(QStringLiteral("BESCHR1"), QString());

    // Field i takes value i, and a value list shorter than the field list gives empty values.
    // Names the record lacks are skipped, so "CODE,XX" with "A1;7" sets only CODE when XX is no
    // field.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString field = TrimBlanks(fields.at(i));
        if (rec.indexOf(field) < 0) continue;
        rec.setValue(field, cellSafe(values.value(i)));
    }
    SVZWertBesch(code, row, &rec);
    finish(rec, row);
    return row;
}

void SvzEntry::SVZWertBesch(const QString &xCode, int xRow, CurrentRecord *xRecord) {
    CurrentRecord own(m_session.store());
    CurrentRecord &rec = xRecord ? *xRecord : own;
    if (!xRecord) {
        rec.prepareForGrid(m_session.StringGridAA);
        rec.loadRow(m_session.StringGridAA, xRow);
    }
    // The first value of the code's line in m_values is its time. It replaces TE only when it
    // reads as a number above 0, so a code without a time keeps the TE that the card or grid gave.
    const QString time = CodeValue(xCode, 0, m_values);
    if (StrToFloatAny(time) > 0) rec.setValue(QStringLiteral("TE"), time);
    if (rec.indexOf(QStringLiteral("BESCHR1")) >= 0 &&
        rec.value(QStringLiteral("BESCHR1")).isEmpty())
        rec.setValue(QStringLiteral("BESCHR1"),
                     cellSafe(CodeDescription(xCode, QString(), m_descriptions)));
    // Only a record this method loaded itself is stored here; a record handed in is stored by the
    // caller.
    if (!xRecord) rec.storeRow(m_session.StringGridAA, xRow);
}
