/*
 * Builds the table definitions from the definition file's ".IND" sections and answers lookups on
 * them by name and number. build sorts the section names in the suite's order, numbers the tables
 * by that order, splits each "name=..." line into positions, then finds the attribute-name section
 * and the measured-value columns; lookups search the table list and fall back to -1 or empty. A
 * separate grid-to-table map, filled by setGridTable, links a grid's name to its table, and grid
 * columns are field numbers plus one because column 0 holds the row number.
 */
#include "study/definition_store.h"

#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_utils.h"

#include <algorithm>
#include <cmath>

// Counts UTF-16 code units, so every character, blank included, weighs 1.
int characterCountWidth(const QString &text) {
    return int(text.size());
}

namespace {

// The order the sorted name lists of the suite use: ignoring case, with
// punctuation ("_") before digits and digits before letters, accented letters
// beside their base letter. Only the attribute-name section's place (first)
// is relied on, but the rest must be stable too: table numbers follow it.
int collationClass(QChar c) {
    // Blanks sort first, then punctuation and other signs, then digits, then letters.
    if (c.isSpace()) return 0;
    if (c.isLetter()) return 3;
    if (c.isDigit()) return 2;
    return 1;
}

QChar collationBase(QChar c) {
    const QString d = c.decomposition();
    // Only a canonical decomposition is used: "É" becomes "E" and then "e"; characters with other
    // decompositions keep their own form before folding.
    if (!d.isEmpty() && c.decompositionTag() == QChar::Canonical) c = d.front();
    return c.toCaseFolded();
}

// Names compare character by character on class, then base letter; only if one is a prefix of the
// other does the shorter win, then case-insensitive order, then exact code. Example:
// "ZEMK__DF.IND" against "ZEMKZT00.IND" is decided at the fifth character, "_" (punctuation)
// before "Z" (letter), so the attribute section comes first.
bool collatesBefore(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = collationClass(a.at(i));
        const int cb = collationClass(b.at(i));
        if (ca != cb) return ca < cb;
        const QChar ba = collationBase(a.at(i));
        const QChar bb = collationBase(b.at(i));
        if (ba != bb) return ba < bb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0) return folded < 0;
    return a < b;
}

bool isDefinitionSection(const QString &name) {
    // ".IND" from the second character on: a name that is only ".IND" is none.
    return name.toUpper().indexOf(QLatin1String(".IND")) >= 1;
}

// Ties to even, as every rounding of the system.
int roundEven(double value) {
    // nearbyint follows the current rounding mode, whose default turns 2.5 into 2 and 3.5 into 4.
    return int(std::nearbyint(value));
}

} // namespace

void DefinitionStore::build(const QStringList &xDefinitionLines) {
    m_tables.clear();
    m_gridTables.clear();
    m_measured = MeasuredColumns();
    m_attributeTable = -1;

    QStringList names;
    SectionNames(false, xDefinitionLines, names);
    // Every section that is not a ".IND" definition is dropped before sorting.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &n) { return !isDefinitionSection(n); }),
                names.end());
    std::stable_sort(names.begin(), names.end(), collatesBefore);
    // A sorted name list holds each name once: a repeated section takes no number.
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString &a, const QString &b) {
                                return a.compare(b, Qt::CaseInsensitive) == 0;
                            }),
                names.end());
    // Names past the 21st in sorted order are dropped together with their tables.
    if (names.size() > kMaxSections) names.resize(kMaxSections);

    m_tables.reserve(names.size());
    for (const QString &section : std::as_const(names)) {
        Table table;
        // "ZEMKZT20.IND" gives table "ZEMKZT20"; the filter above guarantees a dot.
        table.name = section.left(section.indexOf(u'.'));
        QStringList lines;
        ExtractSection(section, false, xDefinitionLines, lines);
        for (const QString &line : std::as_const(lines)) {
            // Lines past the 161st field are ignored.
            if (table.fields.size() >= kMaxFields) break;
            const qsizetype eq = line.indexOf(u'=');
            // Every field line holds "="; anything else is no definition.
            if (eq < 0) continue;
            QString positions = line;
            // Replacing the first "=" with ";" makes the name position 0: "EZ=Zeit;8;2" splits
            // into "EZ", "Zeit", "8", "2". Only the name is trimmed; the other positions keep
            // their blanks.
            positions[eq] = u';';
            QStringList values = positions.split(u';');
            if (values.size() > kMaxPositions) values.resize(kMaxPositions);
            table.fields << TrimBlanks(line.left(eq));
            table.values.push_back(values);
        }
        m_tables.push_back(std::move(table));
    }

    // Looked up after all tables exist; -1 when the definition lacks the section, and then every
    // attribute reads empty.
    m_attributeTable = tableNumber(QLatin1String(kAttributeTable));

    const auto col = [this](const char *field) {
        // Grid columns in ZEMKZT20, so its field 0 is column 1.
        return tableColumn(QStringLiteral("ZEMKZT20"), QLatin1String(field));
    };
    m_measured.SAA = col("SAA");
    m_measured.AA_ZY = col("AA_ZY");
    m_measured.LG = col("LG");
    m_measured.EZEHT = col("EZEHT");
    m_measured.FZEHT = col("FZEHT");
    m_measured.BM = col("BM");
    m_measured.SFZ = col("SFZ");
    m_measured.SK = col("SK");
    m_measured.AA_NR = col("AA_NR");
    m_measured.EZ = col("EZ");
    m_measured.FZ = col("FZ");
    m_measured.ZEIT = col("ZEIT");
    m_measured.M_EZ = col("M_EZ");
    m_measured.M_FZ = col("M_FZ");
}

QString DefinitionStore::tableName(int xTable) const {
    // A number outside 0 to tableCount() - 1 gives an empty name.
    return xTable >= 0 && xTable < tableCount() ? m_tables[xTable].name : QString();
}

int DefinitionStore::tableNumber(const QString &xTable) const {
    // Case-insensitive linear search; the first match wins.
    for (int i = 0; i < tableCount(); ++i)
        if (m_tables[i].name.compare(xTable, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DefinitionStore::fieldCount(int xTable) const {
    // 0 for an unknown table, so a missing table and one without fields look alike to callers.
    return xTable >= 0 && xTable < tableCount() ? int(m_tables[xTable].fields.size()) : 0;
}

int DefinitionStore::fieldNumber(int xTable, const QString &xField) const {
    if (xTable < 0 || xTable >= tableCount()) return -1;
    const QStringList &fields = m_tables[xTable].fields;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(xField, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int DefinitionStore::fieldNumber(const QString &xTable, const QString &xField) const {
    return fieldNumber(tableNumber(xTable), xField);
}

QStringList DefinitionStore::fieldList(const QString &xTable) const {
    const int t = tableNumber(xTable);
    return t < 0 ? QStringList() : m_tables[t].fields;
}

QString DefinitionStore::definitionTitle(const QString &xTable) const {
    return fieldList(xTable).join(u'\t');
}

QString DefinitionStore::emptyRecord(const QString &xTable) const {
    // n tabs separate n + 1 empty cells: one for the row-number column and one per field.
    return QString(fieldList(xTable).size(), u'\t');
}

QString DefinitionStore::position(int xTable, int xField, int xPos) const {
    // Any index out of range gives an empty value rather than failing.
    if (xTable < 0 || xTable >= tableCount() || xField < 0 || xPos < 0) return QString();
    const Table &t = m_tables[xTable];
    if (xField >= int(t.values.size())) return QString();
    const QStringList &values = t.values[xField];
    return xPos < values.size() ? values.at(xPos) : QString();
}

QString DefinitionStore::attribute(int xTable, int xField, const QString &xAttribute) const {
    // The field names of the attribute-name section name the positions. It is
    // found by name: a table whose name sorts before it (such as ZARTZIZE)
    // must not take its place.
    return position(xTable, xField, fieldNumber(m_attributeTable, xAttribute));
}

int DefinitionStore::decimals(int xTable, int xField, const ProgramParameters &xPar) const {
    // A value of 11 reads parameter "Dez2" with 0 as its default; a negative value becomes 0. The
    // parameter's value is returned as it stands.
    const int n = StrToIntLead(attribute(xTable, xField, QStringLiteral("DEZIMAL")));
    if (n > 9) return xPar.intValue(QLatin1String("Dez") + QString::number(n - 9), 0);
    return std::max(n, 0);
}

QString DefinitionStore::displayTitle(const QString &xGrid, const QString &xTable,
                                      const ProgramParameters &xPar,
                                      const TextWidthFunction &xWidth) const {
    // An unknown table gives -1, fieldCount 0 and so an empty title line; m_tables is never
    // indexed in that case.
    const int t = tableNumber(xTable);
    // The measured-value grids take their columns from the check boxes of the
    // settings dialog ("cb" + field name + the grid's suffix).
    const auto isGrid = [&xGrid](const char *name) {
        return xGrid.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const bool columnBoxes =
        isGrid("StringGrid1") || isGrid("StringGrid2") || isGrid("StringGridMWD");
    // StringGrid1 uses the check-box parameters without a suffix.
    const QString suffix = isGrid("StringGrid2")     ? QStringLiteral("2")
                           : isGrid("StringGridMWD") ? QStringLiteral("3")
                                                     : QString();

    const int spaceWidth = xWidth(QStringLiteral(" "));
    QStringList titles;
    const int n = fieldCount(t);
    for (int f = 0; f < n; ++f) {
        const QString &name = m_tables[t].fields.at(f);
        QString visible;
        // A non-empty check-box parameter overrides the field's Visible attribute.
        if (columnBoxes) visible = xPar.value(QLatin1String("cb") + name + suffix);
        if (visible.isEmpty()) visible = attribute(t, f, QStringLiteral("Visible"));
        QString title;
        // A text that sorts after "0" counts as visible: "1" shows the field, "0" or empty hides
        // it.
        if (visible.compare(QLatin1String("0")) > 0) {
            title = attribute(t, f, QStringLiteral("DisplayLabel"));
            if (title.isEmpty()) title = name;
            // Pads the title towards DisplayWidth: the width of the missing characters measured as
            // zeros, divided by the width of a blank. With DisplayWidth 10 and title "EZ", 8 zeros
            // of 7 pixels against a 3-pixel blank give 56 / 3 = 18.67, so 19 blanks; the default
            // width function gives 8.
            const int missing =
                StrToIntLead(attribute(t, f, QStringLiteral("DisplayWidth"))) - int(title.size());
            if (missing > 0 && spaceWidth > 0)
                title += Blanks(roundEven(double(xWidth(QString(missing, u'0'))) / spaceWidth));
        }
        titles << title;
    }
    return titles.join(u'\t');
}

QString DefinitionStore::ReadGridTabTitel(const QString &xGrid, const QString &xTabName,
                                          const ProgramParameters &xPar,
                                          const TextWidthFunction &xWidth) {
    // The map entry is kept even for a table the store lacks.
    setGridTable(xGrid, xTabName);
    return displayTitle(xGrid, xTabName, xPar, xWidth);
}

void DefinitionStore::setGridTable(const QString &xGrid, const QString &xTable) {
    // The grid name's case doesn't matter; a second call for the same grid replaces its table.
    m_gridTables.insert(xGrid.toLower(), xTable);
}

QString DefinitionStore::tableOfGrid(const QString &xGrid) const {
    const QString value = m_gridTables.value(xGrid.toLower());
    // Anything after ";" is cut off; a value without ";" is returned whole, and an unrecorded grid
    // gives an empty name.
    return value.left(value.indexOf(u';'));
}

int DefinitionStore::gridColumn(const QString &xGrid, const QString &xField) const {
    return tableColumn(tableOfGrid(xGrid), xField);
}

int DefinitionStore::tableColumn(const QString &xTable, const QString &xField) const {
    const int f = fieldNumber(xTable, xField);
    // Plus one because grid column 0 holds the row number: field 0 is column 1.
    return f < 0 ? -1 : f + 1;
}

TimeColumns DefinitionStore::timeColumns(TimeTriple xTriple) const {
    TimeColumns c;
    // Any value other than MeasuredTriple takes the interval columns of ZEMKZT60.
    if (xTriple == MeasuredTriple) {
        const QString t = QStringLiteral("ZEMKZT20");
        c.msColumn = tableColumn(t, QStringLiteral("M_EZ"));
        c.displayColumn = tableColumn(t, QStringLiteral("EZEHT"));
        c.standardColumn = tableColumn(t, QStringLiteral("EZ"));
        c.groupSize = 2;
    } else {
        const QString t = QStringLiteral("ZEMKZT60");
        c.msColumn = tableColumn(t, QStringLiteral("M_BEGINN"));
        c.displayColumn = tableColumn(t, QStringLiteral("BEGINNEHT"));
        c.standardColumn = tableColumn(t, QStringLiteral("BEGINN"));
        c.groupSize = 3;
    }
    return c;
}
