/*
 * Keeps one row's values addressed by field name and moves them between a grid row and the record.
 * A prepare call must come first: it fixes the field list and the number of values, which loadRow
 * then keeps, so loading without one leaves no values.
 */
#include "study/current_record.h"

#include "common/numbers.h"
#include "common/string_grid.h"
#include "study/definition_store.h"

void CurrentRecord::prepareForGrid(const StringGrid &xGrid) {
    m_table = m_store.tableOfGrid(xGrid.objectName());
    m_fields = QStringList{QString()} + m_store.fieldList(m_table);
    // Sized by the grid's columns, not the field list, so values and fields can differ in length;
    // setValue checks both bounds for that reason.
    m_values = QStringList(xGrid.gridColumnCount());
}

void CurrentRecord::prepareForTable(const QString &xTable) {
    m_table = xTable;
    m_fields = m_store.fieldList(xTable);
    m_values = QStringList(m_fields.size());
}

void CurrentRecord::loadRow(const StringGrid &xGrid, int xRow) {
    const qsizetype n = m_values.size();
    m_values = xGrid.rowCells(xRow);
    // Cuts or pads the row's cells to the prepared count: a 5-cell row loaded into 8 entries gets
    // 3 empty ones.
    m_values.resize(n);
}

void CurrentRecord::storeRow(StringGrid &xGrid, int xRow) const {
    if (xRow < 1) return; // the title row is no record
    // Storing into row 5 of a grid with 3 rows makes it 6 rows long.
    if (xRow >= xGrid.gridRowCount()) xGrid.setGridRowCount(xRow + 1);
    QStringList cells = m_values;
    if (!cells.isEmpty() && cells.constFirst().isEmpty()) cells.first() = QString::number(xRow);
    xGrid.setRowCells(xRow, cells);
    xGrid.setCurrentRow(xRow);
}

int CurrentRecord::indexOf(const QString &xField) const {
    // The empty entry in front of a grid record is no field.
    if (xField.isEmpty()) return -1;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(xField, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void CurrentRecord::setValue(const QString &xField, const QString &xValue) {
    const int i = indexOf(xField);
    if (i >= 0 && i < m_values.size()) m_values[i] = xValue;
}

QString CurrentRecord::value(const QString &xField) const {
    // An index of -1 or one past the values yields an empty string.
    return m_values.value(indexOf(xField));
}

double CurrentRecord::number(const QString &xField) const {
    return StrToFloatAny(value(xField));
}

int SetGridField(const DefinitionStore &xStore, StringGrid &xGrid, const QString &xField,
                 const QString &xText) {
    const int column = xStore.gridColumn(xGrid.objectName(), xField);
    if (column >= 0) xGrid.setCell(xGrid.currentRow(), column, xText);
    return column;
}
