// The selected work element's pictures and measures (see work_elements.h).
#include "study/work_elements.h"

#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/table_export.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "study/catalogs.h"
#include "study/current_record.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/point_recorder.h"
#include "study/study_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The field whose value ties a measure row in StringGridO to its work element row in StringGridAA.
const QString kAaNr = QStringLiteral("AA_NR");
} // namespace

// --- Pictures ------------------------------------------------------------------------------

QString WorkElements::definitionSectionLine(const QString &xSection, const QString &xKey) const {
    // Returns the trimmed text after "xKey=" on the first line of xSection that starts with it,
    // ignoring case; an empty string when no line does.
    QStringList lines;
    ExtractSection(xSection, false, m_session.dataModule().definitionLines(), lines);
    const QString prefix = xKey + QLatin1Char('=');
    for (const QString &line : std::as_const(lines))
        if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size()).trimmed();
    return QString();
}

QString WorkElements::pictureFile(const QString &xStored) const {
    QString file = xStored.trimmed();
    if (file.isEmpty()) return file;
    // A relative name is put directly after BildDir; a name without suffix then gets the extension
    // from the BILD entry of MEDIA_EXT. An empty stored name stays empty.
    if (Installation::IsRelPath(file)) file = m_session.dataModule().installation().BildDir + file;
    if (QFileInfo(file).suffix().isEmpty())
        file += definitionSectionLine(QStringLiteral("MEDIA_EXT"), QStringLiteral("BILD"));
    return file;
}

// Works on the grid that last had focus; without one nothing happens.
void WorkElements::Bildanzeige1Click() {
    if (!m_focus) return;
    const int row = m_focus->currentRow();
    const int col = m_session.store().gridColumn(m_focus->objectName(), QStringLiteral("BILD"));
    QStringList pictures;
    if (col >= 0) {
        // Entries whose files no longer exist are dropped from the cell, and the study is marked
        // modified only if the list changed; without a BILD column the list stays empty and the
        // message is shown.
        const QStringList stored = m_focus->cell(row, col).split(u',', Qt::SkipEmptyParts);
        for (const QString &picture : stored)
            if (QFileInfo::exists(pictureFile(picture))) pictures << picture.trimmed();
        const QString kept = pictures.join(u',');
        if (kept != m_focus->cell(row, col)) {
            m_focus->setCell(row, col, kept);
            m_session.setModified();
        }
    }
    if (pictures.isEmpty()) {
        m_session.dialogs().message(
            m_session.dataModule().messages().GetMsg(QStringLiteral("PGMV34")));
        return;
    }
    int chosen = 0;
    if (pictures.size() > 1) {
        QStringList shown = pictures;
        // The chooser takes its entries joined by ';', so a ';' inside a name is shown as ',' to
        // keep it one entry; the index still picks from the unchanged pictures.
        shown.replaceInStrings(QStringLiteral(";"), QStringLiteral(","));
        chosen = m_session.dialogs().chooseFromList(shown.join(u';'), -1);
        if (chosen < 0 || chosen >= pictures.size()) return;
    }
    if (m_hooks.openPicture) m_hooks.openPicture(pictureFile(pictures.at(chosen)));
}

// Adds xDat to a comma-separated list unless an entry already equals it, trimming the entries on
// the way; a blank xDat does nothing.
void WorkElements::WriteDok(const QString &xFeld, const QString &xDat, int xRow) {
    if (xDat.trimmed().isEmpty()) return;
    auto added = [&xDat](const QString &xList, bool &xChanged) {
        QStringList list = xList.split(u',', Qt::SkipEmptyParts);
        for (QString &entry : list)
            entry = entry.trimmed();
        xChanged = !list.contains(xDat);
        if (xChanged) list << xDat;
        return list.join(u',');
    };
    bool changed = false;
    // A positive xRow only selects the work element grid: the cell written is in its current row,
    // whatever xRow holds. Otherwise the value goes to the record table chosen by the analysis.
    if (xRow > 0) {
        StringGrid &aa = m_session.StringGridAA;
        const int col = m_session.store().gridColumn(aa.objectName(), xFeld);
        const int row = aa.currentRow();
        if (col < 0 || row < 1) return;
        const QString list = added(aa.cell(row, col), changed);
        if (changed) aa.setCell(row, col, list);
    } else {
        const QString table = m_session.analysis() == StudySession::Analysis::SV
                                  ? QStringLiteral("ZEMKSV02")
                                  : QStringLiteral("ZEMKZT00");
        if (m_session.store().fieldNumber(table, xFeld) < 0) return;
        const QString list = added(m_session.recordValue(table, xFeld), changed);
        if (changed) m_session.setRecordValue(table, xFeld, list);
    }
    if (changed) m_session.setModified();
    // The picture is shown even when it was already in the list.
    if (m_hooks.showResultPicture) m_hooks.showResultPicture(pictureFile(xDat));
}

// --- Measures of the selected element ------------------------------------------------------

QString WorkElements::elementAaNr(int xRow) const {
    const StringGrid &aa = m_session.StringGridAA;
    return aa.cell(xRow, m_session.store().gridColumn(aa.objectName(), kAaNr)).trimmed();
}

// The measures are filtered only while they are shown.
void WorkElements::StringGridAARowChanging(int xNewRow) {
    if (m_measuresShown) filterMeasures(xNewRow);
}

void WorkElements::filterMeasures(int xRow) {
    StringGrid &measures = m_session.StringGridO;
    const int col = m_session.store().gridColumn(measures.objectName(), kAaNr);
    if (col < 0) return;
    const QString aaNr = elementAaNr(xRow);
    // The filter keeps the column and AA_NR by value, so it stays on this element until
    // filterMeasures runs again.
    measures.setRowFilter(
        [&measures, col, aaNr](int xR) { return measures.cell(xR, col).trimmed() == aaNr; });
    SetRowSelect(measures, measures.shownRowCount() == 0);
}

void WorkElements::startMeasure(int xRow) {
    StringGrid &measures = m_session.StringGridO;
    // Column 1 of the new measure gets the AA_NR of the current work element, which ties it to
    // that element under the filter.
    measures.setCell(xRow, 1, elementAaNr(m_session.StringGridAA.currentRow()));
    measures.setCurrentRow(xRow);
    SetRowSelect(measures, false);
    m_session.setModified();
}

void WorkElements::StringGridOEnter() {
    StringGrid &measures = m_session.StringGridO;
    gridEnter(measures);
    const QList<int> shown = measures.shownRows();
    // A row is added only when every shown row is empty, so entering the grid never piles up blank
    // measures; its column 0 gets the number of rows shown.
    for (int row : shown)
        if (!IsRowEmpty(measures, row)) return;
    AddRows(measures, 1);
    const int row = measures.gridRowCount() - 1;
    measures.setCell(row, 0, QString::number(measures.shownRowCount()));
    startMeasure(row);
}

bool WorkElements::StringGridOKeyDown(int xKey) {
    if (xKey != Qt::Key_Down) return false;
    // A negative result means no row was appended and the key is left to the grid; true tells the
    // caller it was handled.
    const int row = AppendRowAtEnd(m_session.StringGridO);
    if (row < 0) return false;
    startMeasure(row);
    return true;
}

void WorkElements::agbRechAmortClick() {
    const DefinitionStore &store = m_session.store();
    StringGrid &measures = m_session.StringGridO;
    StringGrid &aa = m_session.StringGridAA;
    const int oik = store.gridColumn(measures.objectName(), QStringLiteral("OIK"));
    const int aaNrCol = store.gridColumn(measures.objectName(), kAaNr);
    const int ik = store.gridColumn(aa.objectName(), QStringLiteral("IK"));
    const int row = aa.currentRow();
    if (oik < 0 || ik < 0 || row < 1) return;
    // IK is the investment of this element: the sum of its own measures.
    const QString aaNr = elementAaNr(row);
    double sum = 0;
    // Row 0 is skipped; if the measures lack an AA_NR column, every measure counts toward the sum.
    for (int r = 1; r < measures.gridRowCount(); ++r)
        if (aaNrCol < 0 || measures.cell(r, aaNrCol).trimmed() == aaNr)
            sum += StrToFloatAny(measures.cell(r, oik));
    // A sum of zero or less leaves IK unchanged and skips the hook.
    if (sum <= 0) return;
    const QString table = store.tableOfGrid(aa.objectName());
    // The decimals are those defined for the field at IK's column minus one; the cell is written
    // only if its text differs.
    const QString text = FloatToStrDez(
        store.decimals(store.tableNumber(table), ik - 1, m_session.parameters()), sum);
    if (aa.cell(row, ik) != text) {
        aa.setCell(row, ik, text);
        m_session.setModified();
    }
    // Called whenever a positive sum was found, even if IK already held it.
    if (m_hooks.amortisationChanged) m_hooks.amortisationChanged();
}
