// The current record: the one way rows of a table are built and changed by
// field name. It pairs the field names of a table with a value per field;
// a record that belongs to a grid has an empty name in front, so that entry
// i is grid column i (column 0 holds the row number).
#pragma once

#include <QString>
#include <QStringList>

class DefinitionStore;
class StringGrid;

class CurrentRecord {
public:
    explicit CurrentRecord(const DefinitionStore &xStore) : m_store(xStore) {}

    // For the grid named by its objectName: the field names of the table the
    // grid shows (from the grid-to-table map), one empty value per column.
    void prepareForGrid(const StringGrid &xGrid);
    // For a table row outside a grid: the field names, one empty value each.
    void prepareForTable(const QString &xTable);

    // The values become the cells of a grid row (empty beyond the grid).
    void loadRow(const StringGrid &xGrid, int xRow);
    // Writes the values into a grid row, adding rows when it lies beyond the
    // grid; an empty entry 0 becomes the row number. The row becomes current.
    void storeRow(StringGrid &xGrid, int xRow) const;

    // Ignored for a field the table lacks.
    void setValue(const QString &xField, const QString &xValue);
    // Empty for a field the table lacks.
    QString value(const QString &xField) const;
    // The value read as a number (either separator); 0 when empty.
    double number(const QString &xField) const;
    // The entry of a field; -1 when the table lacks it.
    int indexOf(const QString &xField) const;

    const QString &table() const { return m_table; }
    const QStringList &fields() const { return m_fields; }
    const QStringList &values() const { return m_values; }

private:
    const DefinitionStore &m_store;
    QString m_table;
    QStringList m_fields;
    QStringList m_values;
};

// The grid column of a field in the table the grid shows (-1 when absent),
// and the cell of the grid's current row in that column set to xText.
int SetGridField(const DefinitionStore &xStore, StringGrid &xGrid, const QString &xField,
                 const QString &xText);
