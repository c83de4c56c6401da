// The field definitions of every table of a study: which fields a table has,
// in which order, with which title, width, visibility, type and decimals.
// Built once from the definition file and read-only afterwards (apart from
// the record of which table each grid shows); every other module addresses
// table columns by field name through it.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ProgramParameters;

// The pixel width of a text in a grid's font. The core has no fonts: by
// default every character counts as one unit; the widgets pass real metrics.
using TextWidthFunction = std::function<int(const QString &)>;
int characterCountWidth(const QString &text);

// Grid columns of the measured-value table's fields, looked up once after the
// store is built (-1 for a field the definition lacks).
struct MeasuredColumns {
    int SAA = -1;
    int AA_ZY = -1;
    int LG = -1;
    int EZEHT = -1;
    int FZEHT = -1;
    int BM = -1;
    int SFZ = -1;
    int SK = -1;
    int AA_NR = -1;
    int EZ = -1;
    int FZ = -1;
    int ZEIT = -1;
    int M_EZ = -1;
    int M_FZ = -1;
};

// The grid columns that drive the millisecond-to-display-unit conversion of a
// table: the first member of each group; the others follow directly.
struct TimeColumns {
    int msColumn = -1;       // M_EZ / M_BEGINN
    int displayColumn = -1;  // EZEHT / BEGINNEHT
    int standardColumn = -1; // EZ / BEGINN
    int groupSize = 0;       // 2 for measured values, 3 for intervals
};

class DefinitionStore {
public:
    static constexpr int kMaxSections = 21;  // the attribute-name section included
    static constexpr int kMaxFields = 161;   // per table
    static constexpr int kMaxPositions = 31; // per line, the field name included
    // The section whose field names name the positions of every definition line.
    static constexpr char kAttributeTable[] = "ZEMK__DF";

    // The triples of the time-column conversion.
    enum TimeTriple { MeasuredTriple = 0, IntervalTriple = 1 };

    // Builds the store (and the column cache) from the lines of the definition
    // file; an earlier content and the grid-to-table map are dropped.
    void build(const QStringList &xDefinitionLines);

    // Tables are numbered in sorted order of their section names.
    int tableCount() const { return int(m_tables.size()); }
    QString tableName(int xTable) const;
    int tableNumber(const QString &xTable) const;

    int fieldCount(int xTable) const;
    int fieldNumber(int xTable, const QString &xField) const;
    int fieldNumber(const QString &xTable, const QString &xField) const;
    QStringList fieldList(const QString &xTable) const;
    // The field names joined by tab / as many tabs as the table has fields.
    QString definitionTitle(const QString &xTable) const;
    QString emptyRecord(const QString &xTable) const;

    // Position xPos of the definition line (0 is the raw field name).
    QString position(int xTable, int xField, int xPos) const;
    // The value of a named attribute (a field of the attribute-name section).
    QString attribute(int xTable, int xField, const QString &xAttribute) const;
    // Decimals of a numeric field: DEZIMAL 0-9 as it stands, above 9 the
    // program parameter "Dez" + (n - 9).
    int decimals(int xTable, int xField, const ProgramParameters &xPar) const;

    // The display title line of a table for a grid (hidden fields have an
    // empty title).
    QString displayTitle(const QString &xGrid, const QString &xTable, const ProgramParameters &xPar,
                         const TextWidthFunction &xWidth = characterCountWidth) const;
    // displayTitle, and the grid is recorded as showing the table.
    QString ReadGridTabTitel(const QString &xGrid, const QString &xTabName,
                             const ProgramParameters &xPar,
                             const TextWidthFunction &xWidth = characterCountWidth);

    // The grid-to-table map; a recorded value may carry text after a ";".
    void setGridTable(const QString &xGrid, const QString &xTable);
    QString tableOfGrid(const QString &xGrid) const;
    // Field number + 1 in the table the grid shows; -1 when absent.
    int gridColumn(const QString &xGrid, const QString &xField) const;
    // Field number + 1 in a table; -1 when absent.
    int tableColumn(const QString &xTable, const QString &xField) const;

    const MeasuredColumns &measuredColumns() const { return m_measured; }
    TimeColumns timeColumns(TimeTriple xTriple) const;

private:
    struct Table {
        QString name;
        QStringList fields;              // trimmed field names
        std::vector<QStringList> values; // per field: positions 0.. of its line
    };

    std::vector<Table> m_tables;
    int m_attributeTable = -1;
    QHash<QString, QString> m_gridTables; // lower-case grid name -> table
    MeasuredColumns m_measured;
};
