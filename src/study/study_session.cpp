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
#include "study/study_limits.h"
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

namespace {

constexpr QChar kTab = u'\t';
const QString kZT20 = QStringLiteral("ZEMKZT20");
const QString kZT60 = QStringLiteral("ZEMKZT60");
const QString kZT00 = QStringLiteral("ZEMKZT00");
const QString kZT50 = QStringLiteral("ZEMKZT50");
const QString kSV02 = QStringLiteral("ZEMKSV02");
const QString kSV12 = QStringLiteral("ZEMKSV12");
const QString kZTPO = QStringLiteral("ZEMKZTPO");
const QString kDod = QStringLiteral("DOD");
// The work-element table of a structured plan; its section header marks one.
constexpr char kPlanTable[] = "ZEMKZT11";

// The leading integer of a time value text: optional "-" and digits after
// leading blanks; 0 without digits or beyond the range of a time value.
qint64 leadTime(QStringView xText) {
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
QString firstCell(const QString &xLine) {
    const qsizetype tab = xLine.indexOf(kTab);
    return TrimBlanks(tab < 0 ? xLine : xLine.left(tab));
}

// Whether a table line holds anything beyond its first cell.
bool holdsMore(const QString &xLine) {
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
bool keptRow(const QString &xLine, bool xMeasured) {
    if (firstCell(xLine).compare(QLatin1String("1")) >= 0) return true;
    return xMeasured && holdsMore(xLine);
}

// A value fit for one cell of a tab line: a tab would shift the columns and
// a line break would split the document's line (and could start a section),
// so tabs become blanks and line breaks the stored line-break character.
QString cellText(const QString &xText) {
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
QString guardLine(const QString &xLine) {
    return xLine.startsWith(u'[') ? u' ' + xLine : xLine;
}

int indexOfField(const QStringList &xFields, const QString &xName) {
    for (qsizetype i = 0; i < xFields.size(); ++i)
        if (TrimBlanks(xFields.at(i)).compare(xName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// For each name of xNames its column among xFields (-1 when absent), the
// first of equal names as indexOfField finds it; one pass over each list.
std::vector<int> columnsOf(const QStringList &xNames, const QStringList &xFields) {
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
QStringList splitCells(const QString &xLine, qsizetype xMax) {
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

QString directoryOf(const QString &xFile) {
    const qsizetype slash = xFile.lastIndexOf(u'/');
    return slash < 0 ? QString() : xFile.left(slash + 1);
}

QString fileNameOf(const QString &xFile) {
    return xFile.mid(xFile.lastIndexOf(u'/') + 1);
}

// The extension of a file name with its dot; empty when it has none.
QString extensionOf(const QString &xName) {
    const qsizetype dot = xName.lastIndexOf(u'.');
    return dot <= 0 ? QString() : xName.mid(dot);
}

// A difference of two display values written in the system's number form
// (15 significant digits, so 3.1 - 1.2 is written 1.9).
QString numberText(double xValue) {
    const double r = QString::number(xValue, 'g', 15).toDouble();
    return generalFloatText(r == 0 ? 0.0 : r);
}

// A derived time of a point with the point's sign: a marked point's cells
// begin with "-". A difference that comes out negative (a point out of time
// order) already carries it; it is not written twice ("--4" is no number).
QString signedText(const QString &xSign, const QString &xValue) {
    if (xSign.isEmpty() || xValue.startsWith(u'-')) return xValue;
    return xSign + xValue;
}

// Whether the lines hold a section of a study: the header record or a table
// the definition knows. Anything else (a video, a text, binary junk) is no
// study, and saving it as one would destroy it.
bool holdsStudySection(const QStringList &xLines, const DefinitionStore &xStore) {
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
void numberTimeElements(StringGrid &xGrid) {
    const int last = LastUsedRow(xGrid);
    GridUpdate update(xGrid);
    for (int r = 1; r <= last; ++r)
        if (TrimBlanks(xGrid.cell(r, 1)).isEmpty()) xGrid.setCell(r, 1, QString::number(r));
}

} // namespace

void InitTimeUnits(TimeUnits &xUnits, const DataModule &xData) {
    QStringList lines;
    GetSection(QString::fromLatin1(TimeUnits::kDecimalsSection), false, xData.definitionLines(),
               lines);
    xUnits.setDecimalLines(lines);
    xUnits.SetEHT(xData.parameters().intValue(QString::fromLatin1(TimeUnits::kUnitIndexKey),
                                              TimeUnits::kDefaultUnit));
}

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

StudySession::StudySession(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs,
                           MainWindowLink &xMain, QObject *parent)
    : QObject(parent), m_data(xData), m_units(xUnits), m_dialogs(xDialogs), m_main(xMain) {
    StringGrid1.setObjectName(QStringLiteral("StringGrid1"));
    StringGrid2.setObjectName(QStringLiteral("StringGrid2"));
    StringGrid3.setObjectName(QStringLiteral("StringGrid3"));
    StringGridAA.setObjectName(QStringLiteral("StringGridAA"));
    StringGridO.setObjectName(QStringLiteral("StringGridO"));
    StringGridSVZ.setObjectName(QStringLiteral("StringGridSVZ"));
    StringGridMWD.setObjectName(QStringLiteral("StringGridMWD"));
    m_valueAddGrid = std::make_unique<ValueAddGrid>();

    // The work-element tables by kind of analysis: each line up to its "=".
    QStringList lines;
    GetSection(QStringLiteral("SIMULATION"), false, m_data.definitionLines(), lines);
    for (const QString &line : std::as_const(lines)) {
        const qsizetype eq = line.indexOf(u'=');
        m_simulation << (eq < 0 ? line : line.left(eq));
    }
}

StudySession::~StudySession() = default;

DefinitionStore &StudySession::store() {
    return m_data.store();
}

ProgramParameters &StudySession::parameters() {
    return m_data.parameters();
}

// --- Document state -----------------------------------------------------------

QString StudySession::headerValue(const QString &xKey) const {
    return ValueOf(m_header, xKey);
}

void StudySession::setHeaderValue(const QString &xKey, const QString &xValue) {
    // One header line per key: a line break in a value would make a line of
    // its own (or a section header) in the document.
    SetValueOf(m_header, xKey, cellText(xValue));
}

void StudySession::SanduhrAn() {
    ++m_busyDepth;
    m_busy = true;
    m_dialogs.busy(true);
}

void StudySession::SanduhrAus() {
    if (m_busyDepth == 0) return;
    --m_busyDepth;
    m_busy = m_busyDepth > 0;
    m_dialogs.busy(false);
}

void StudySession::setCyclic(bool xCyclic) {
    m_rec.cyclic = xCyclic;
    emit studyKindChanged(xCyclic);
}

QString StudySession::workElementTable() const {
    return m_data.store().tableOfGrid(StringGridAA.objectName());
}

void StudySession::setVideoControl(bool xOn) {
    m_videoControl = xOn;
    m_data.parameters().setValue(QStringLiteral("cbVideoSt"),
                                 xOn ? QStringLiteral("1") : QStringLiteral("0"));
}

QString StudySession::tableDisplayName(const QString &xTable) const {
    QStringList lines;
    ExtractSection(QStringLiteral("DATEI_N"), false, m_data.definitionLines(), lines);
    const QString value = ValueOf(lines, xTable);
    return value.left(value.indexOf(u';'));
}

void StudySession::setCaption(const QString &xCaption) {
    m_main.setCaption(xCaption);
    emit captionChanged(xCaption);
}

// --- Sections -------------------------------------------------------------------

QStringList StudySession::tableSection(const QString &xTable) const {
    QStringList lines;
    GetSection(xTable, false, m_text, lines);
    return lines;
}

void StudySession::removeSection(const QString &xName) {
    const QString header = SectionHeader(xName, false);
    // Every copy goes, in one pass over the text (a document may repeat a
    // header many times): a second copy left behind would be read in place
    // of the section written at the end. A header on the last line is no
    // section yet and is handled below.
    const qsizetype n = m_text.size();
    const auto isHeader = [&header](const QString &line) {
        return !line.isEmpty() && line.front() == u'[' && line.startsWith(header);
    };
    qsizetype first = 0;
    while (first + 1 < n && !isHeader(m_text.at(first)))
        ++first;
    if (first + 1 < n) {
        QStringList kept;
        kept.reserve(n);
        for (qsizetype i = 0; i < first; ++i)
            kept << m_text.at(i);
        for (qsizetype i = first; i < n;) {
            if (i + 1 < n && isHeader(m_text.at(i))) {
                qsizetype end = i + 1;
                while (end < n && !m_text.at(end).startsWith(u'['))
                    ++end;
                // The removed lines took the empty line that separated the
                // text before them from the next section; one takes its place.
                if (end < n && !kept.isEmpty() && !TrimBlanks(kept.constLast()).isEmpty())
                    kept << QString();
                i = end;
            } else {
                kept << m_text.at(i++);
            }
        }
        m_text = std::move(kept);
    }
    // So does a header standing as the last line (no section yet): once a
    // section is appended after it, it would have lines and hide it.
    if (!m_text.isEmpty() && m_text.constLast().startsWith(header)) m_text.removeLast();
}

void StudySession::putSection(const QString &xName, const QStringList &xLines) {
    removeSection(xName);
    PutSection(xName, false, xLines, m_text);
}

// --- Records --------------------------------------------------------------------

StudySession::Record StudySession::readRecord(const QString &xTable) const {
    Record r;
    r.definition = m_data.store().fieldList(xTable);
    r.lines = tableSection(xTable);
    if (r.lines.isEmpty())
        r.lines << m_data.store().definitionTitle(xTable) << m_data.store().emptyRecord(xTable);
    else if (r.lines.size() == 1)
        r.lines << m_data.store().emptyRecord(xTable);
    r.fields = r.lines.constFirst().split(kTab);
    return r;
}

QString StudySession::Record::value(const QString &xField) const {
    const int i = indexOfField(fields, xField);
    return i < 0 ? QString() : GetFeld(lines.at(1), kTab, i);
}

void StudySession::Record::setValue(const QString &xField, const QString &xValue) {
    const QString text = cellText(xValue);
    int i = indexOfField(fields, xField);
    if (i < 0) {
        // An empty value for a field the section lacks loses nothing; a
        // value makes the section take the definition's layout.
        if (text.isEmpty() || indexOfField(definition, xField) < 0) return;
        conform();
        i = indexOfField(fields, xField);
    }
    // An empty value for a cell beyond the end of the record line is what
    // the line holds already; padding the line up to it would change the
    // saved bytes from one save to the next.
    if (text.isEmpty() && lines.at(1).count(kTab) < i) return;
    SetFeld(lines[1], text, kTab, i);
}

QStringList StudySession::Record::values() const {
    const std::vector<int> at = columnsOf(definition, fields);
    const int used = at.empty() ? 0 : *std::max_element(at.cbegin(), at.cend()) + 1;
    const QStringList cells = splitCells(lines.at(1), used);
    QStringList out;
    out.reserve(definition.size());
    for (const int c : at)
        out << cells.value(c);
    return out;
}

bool StudySession::Record::setValues(const QStringList &xValues) {
    const qsizetype n = std::min(definition.size(), xValues.size());
    QStringList texts;
    texts.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        texts << cellText(xValues.at(k));
    std::vector<int> at = columnsOf(definition, fields);
    // Only a value for a field the section lacks needs the definition's
    // layout (as setValue).
    bool rebuild = false;
    for (qsizetype k = 0; k < n && !rebuild; ++k)
        rebuild = at[size_t(k)] < 0 && !texts.at(k).isEmpty();
    if (rebuild) {
        conform();
        at = columnsOf(definition, fields);
    }
    bool changed = rebuild;
    QStringList cells = lines.at(1).split(kTab);
    for (qsizetype k = 0; k < n; ++k) {
        const int c = at[size_t(k)];
        if (c < 0 || cells.value(c) == texts.at(k)) continue;
        if (cells.size() <= c) cells.resize(c + 1);
        cells[c] = texts.at(k);
        changed = true;
    }
    if (changed) lines[1] = cells.join(kTab);
    return changed;
}

void StudySession::Record::conform() {
    const std::vector<int> from = columnsOf(definition, fields);
    const int used = from.empty() ? 0 : *std::max_element(from.cbegin(), from.cend()) + 1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty()) continue;
        const QStringList cells = splitCells(lines.at(i), used);
        QString line;
        for (const int c : from) {
            line += cells.value(c);
            line += kTab;
        }
        lines[i] = line;
    }
    lines[0] = definition.join(kTab);
    fields = definition;
}

void StudySession::writeRecord(const QString &xTable, const Record &xRecord) {
    putSection(xTable, xRecord.lines);
}

QString StudySession::recordValue(const QString &xTable, const QString &xField) const {
    const QStringList lines = tableSection(xTable);
    if (lines.size() < 2) return QString();
    const int i = indexOfField(lines.constFirst().split(kTab), xField);
    return i < 0 ? QString() : GetFeld(lines.at(1), kTab, i);
}

void StudySession::setRecordValue(const QString &xTable, const QString &xField,
                                  const QString &xValue) {
    Record r = readRecord(xTable);
    // The same value again is no change (a rewrite would only conform the
    // section, which a save does anyway).
    if (r.value(xField) == xValue) return;
    r.setValue(xField, xValue);
    writeRecord(xTable, r);
}

QStringList StudySession::recordValues(const QString &xTable) const {
    const Record r = readRecord(xTable);
    return r.values();
}

void StudySession::setRecordValues(const QString &xTable, const QStringList &xValues) {
    Record r = readRecord(xTable);
    if (r.setValues(xValues)) writeRecord(xTable, r);
}

// --- Stored form of the video ------------------------------------------------------

QString StudySession::defaultMediaExtension() const {
    return ValueOf(m_mediaExt, QStringLiteral("MEDIA"));
}

QString StudySession::mediaStoredForm(const QString &xFile) const {
    if (xFile.isEmpty()) return QString();
    QString dir = directoryOf(xFile);
    QString name = fileNameOf(xFile);
    const QString bildDir = m_data.installation().BildDir;
    if (!bildDir.isEmpty() && dir.compare(bildDir, Qt::CaseInsensitive) == 0) dir.clear();
    const QString ext = extensionOf(name);
    const QString def = defaultMediaExtension();
    const QString upper = ext.toUpper();
    if (!ext.isEmpty() && ext.compare(def, Qt::CaseInsensitive) == 0 &&
        !upper.contains(QLatin1String(".UN")) && !upper.contains(QLatin1String(".MC"))) {
        // Only when the rest has no extension of its own: "clip.take2.mp4"
        // stored as "clip.take2" would be read back without ".mp4".
        const QString rest = name.left(name.size() - ext.size());
        if (extensionOf(rest).isEmpty()) name = rest;
    }
    return dir + name;
}

QString StudySession::mediaExpanded(const QString &xStored) const {
    if (xStored.isEmpty()) return QString();
    QString file = xStored;
    if (!file.contains(u'/')) file = m_data.installation().BildDir + file;
    if (extensionOf(fileNameOf(file)).isEmpty()) file += defaultMediaExtension();
    return file;
}

// --- Reading a table ---------------------------------------------------------------

QStringList StudySession::tableRows(const QString &xTabName, const QStringList &xFields) {
    const int n = int(xFields.size());
    const QString title = xFields.join(kTab);
    const bool measured = xTabName == kZT20;
    QStringList rows;
    const int h = FindSection(xTabName, false, m_text);
    if (h < 0) return rows;
    if (m_text.at(h + 1) == title) {
        // Lines in the definition's layout become the rows as they are,
        // brought to the row's stored form in the document itself: the
        // document and the grid share one copy of a long table.
        for (qsizetype i = h + 2; i < m_text.size() && !m_text.at(i).startsWith(u'['); ++i) {
            QString &line = m_text[i];
            if (!keptRow(line, measured)) continue;
            QString stored = StringGrid::storedRowText(line, n);
            if (!stored.isSharedWith(line)) line = std::move(stored);
            rows << line;
        }
        return rows;
    }
    const QStringList lines = tableSection(xTabName);
    if (lines.size() <= 1) return rows;
    // The document's column of each definition field, found once.
    const QStringList docFields = lines.constFirst().split(kTab);
    std::vector<int> from(static_cast<size_t>(n));
    qsizetype used = 0;
    for (int f = 0; f < n; ++f) {
        from[size_t(f)] = indexOfField(docFields, xFields.at(f));
        used = std::max<qsizetype>(used, from[size_t(f)] + 1);
    }
    rows.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = splitCells(lines.at(i), used);
        QStringList out;
        out.reserve(n);
        for (int f = 0; f < n; ++f)
            out << cells.value(from[size_t(f)]);
        QString line = out.join(kTab);
        if (!keptRow(line, measured)) continue;
        rows << line;
    }
    return rows;
}

int StudySession::ReadGridTab(StringGrid &gGrid, const QString &xTabName, QString &xTitel, bool Lnr,
                              bool xData, int &xBreite) {
    DefinitionStore &store = m_data.store();
    const auto width = [&gGrid](const QString &s) { return gGrid.textWidth(s); };
    xTitel = store.ReadGridTabTitel(gGrid.objectName(), xTabName, m_data.parameters(), width);
    const int table = store.tableNumber(xTabName);
    const QStringList fields = store.fieldList(xTabName);
    const int n = int(fields.size());

    QStringList rows; // the data lines in definition order
    if (xData && n > 0) rows = tableRows(xTabName, fields);
    const int dataRows = int(rows.size());

    if (n == 0) {
        // A table the definition does not know: no columns to show.
        gGrid.setContents(1, {QStringList(1), QStringList(1)});
        xBreite = 40;
        return 0;
    }
    if (rows.isEmpty()) rows << QString();
    FillTable(rows, xTitel, gGrid, true, 0, 0, Lnr);
    GridUpdate update(gGrid);
    if (Lnr && dataRows == 0) gGrid.setCell(1, 0, QString());
    if (Lnr)
        gGrid.setCell(0, 0, QStringLiteral("Nr."));
    else
        gGrid.setCell(0, 0, QString());

    for (int f = 0; f < n; ++f) {
        const bool box = store.attribute(table, f, QStringLiteral("TYP")) == QLatin1String("B");
        gGrid.setCheckBoxColumn(f + 1, box);
        if (box && !gGrid.cell(0, f + 1).isEmpty()) gGrid.setColumnWidth(f + 1, 20);
    }
    int sum = 0;
    for (int c = 0; c < gGrid.gridColumnCount(); ++c) {
        if (gGrid.cell(0, c).isEmpty())
            gGrid.setColumnWidth(c, 0);
        else
            sum += gGrid.columnWidth(c);
    }
    xBreite = sum + 40;
    return dataRows;
}

int StudySession::relayoutMeasuredGrids() {
    DefinitionStore &store = m_data.store();
    for (StringGrid *grid : {&StringGrid1, &StringGrid2}) {
        StringGrid &g = *grid;
        const auto width = [&g](const QString &s) { return g.textWidth(s); };
        const QStringList titles =
            store.ReadGridTabTitel(g.objectName(), kZT20, m_data.parameters(), width).split(kTab);
        const int columns = std::min<int>(g.gridColumnCount(), int(titles.size()) + 1);
        QList<int> widths = g.columnWidths();
        GridUpdate update(g);
        for (int c = 1; c < columns; ++c) {
            const QString &title = titles.at(c - 1);
            const bool wasShown = !g.cell(0, c).isEmpty() && widths.value(c) > 0;
            g.setCell(0, c, title);
            if (title.isEmpty()) {
                widths[c] = 0;
            } else if (!wasShown) {
                // A column newly shown: as wide as its title and its cells.
                int w = g.textWidth(title);
                for (int r = 1; r < g.gridRowCount(); ++r)
                    w = std::max(w, g.textWidth(g.cell(r, c)));
                widths[c] = g.isCheckBoxColumn(c) ? 20 : w + 8;
            }
        }
        g.setColumnWidths(widths);
        if (&g == &StringGrid1) {
            int sum = 0;
            for (int w : std::as_const(widths))
                sum += w;
            m_measuredWidth = sum + 40;
        }
    }
    return m_measuredWidth;
}

void StudySession::ReadGridTabDaten(StringGrid &gGrid, const QString &xTitel, const QString &xDaten,
                                    bool Lnr, int xRowAdd, int &xBreite) {
    QString text = xDaten;
    text.replace(u';', kTab);
    const QStringList lines = LinesOfText(text);
    xBreite = FillTable(lines, xTitel, gGrid, true, 1, 0, Lnr);
    const int loaded = std::max<int>(0, int(lines.size()) - 1);
    const int wanted = std::max(2, 1 + loaded + std::max(0, xRowAdd));
    if (gGrid.gridRowCount() < wanted) AddRows(gGrid, wanted - gGrid.gridRowCount());
}

// --- Writing a table ------------------------------------------------------------------

void StudySession::attachMeasured() {
    if (m_measuredInGrid) WriteGridTab(StringGrid1, kZT20);
}

void StudySession::WriteGridTab(StringGrid &gGrid, const QString &xTabName) {
    gGrid.clearRowFilter();
    const DefinitionStore &store = m_data.store();
    const QString table = xTabName.isEmpty() ? store.tableOfGrid(gGrid.objectName()) : xTabName;
    if (table.isEmpty()) return;
    if (&gGrid == &StringGrid1 && table == kZT20) m_measuredInGrid = false;
    const int last = LastUsedRow(gGrid);
    // The old lines go before the new ones are made: a long table is not
    // held twice.
    removeSection(table);
    if (last == 0) return;
    const QStringList fields = store.fieldList(table);
    const int n = int(fields.size());
    QStringList content;
    content.reserve(last + 1);
    content << fields.join(kTab);
    const QString zero = QStringLiteral("0");
    // Measuring points without an element are kept (see keptRow).
    const bool measured = table == kZT20;
    for (int r = 1; r <= last; ++r) {
        const bool keyed = TrimBlanks(gGrid.cell(r, 1)).compare(zero) > 0;
        if (!keyed && !measured) continue;
        // A row as it was read comes back as the document's own line.
        QString line = gGrid.tabLine(r, n);
        if (!keyed && !holdsMore(line)) continue;
        content << guardLine(line);
    }
    if (content.size() > 1) putSection(table, content);
}

// --- Work-element table --------------------------------------------------------------------

void StudySession::SetAA(int ok) {
    const int line = m_analysis == Analysis::SV ? 1 : 0;
    QString table = TrimBlanks(GetFeld(m_simulation.value(line), u',', 1));
    if (ok == 0) {
        // A structured plan names its work-element table in the header.
        const QString marker = SectionHeader(QLatin1String(kPlanTable), false);
        const bool plan = std::any_of(m_text.cbegin(), m_text.cend(),
                                      [&marker](const QString &l) { return l.contains(marker); });
        if (plan) {
            // Only a work-element table the program knows: any other name
            // would show nothing and turn the study into another kind of
            // analysis, or overwrite another table, on saving.
            const QString named = TrimBlanks(headerValue(table));
            const bool known =
                std::any_of(m_simulation.cbegin(), m_simulation.cend(), [&named](const QString &l) {
                    return TrimBlanks(GetFeld(l, u',', 1)).compare(named, Qt::CaseInsensitive) == 0;
                });
            if (!named.isEmpty() && known && m_data.store().tableNumber(named) >= 0) table = named;
        }
    }
    DefinitionStore &store = m_data.store();
    m_atgColumn = store.tableColumn(table, QStringLiteral("A_TG"));
    if (m_atgColumn < 0) m_atgColumn = store.tableColumn(table, QStringLiteral("TEGM"));

    QString title;
    int width = 0;
    if (ReadGridTab(StringGridAA, table, title, true, true, width) == 0) m_rec.simRating = 100;
    StringGridAA.setRowSelect(true);
    m_rec.highestElement = LastUsedRow(StringGridAA);
    SetAA_AA();
    // The cycle grid follows the elements, and a study without measured
    // values learns which piece each interval falls into.
    Simulations_Dat(*this, m_rec.simCycles, m_rec.simRating);
    m_aaLoadedRevision = StringGridAA.revision();
    emit workElementsLoaded();
}

void StudySession::SetAA_AA() {
    const DefinitionStore &store = m_data.store();
    const QString grid = StringGridAA.objectName();
    const int colNr = store.gridColumn(grid, QStringLiteral("AA_NR"));
    const int colPos = store.gridColumn(grid, QStringLiteral("POS"));
    const int colFolge = store.gridColumn(grid, QStringLiteral("FOLGE"));
    const int last = LastUsedRow(StringGridAA);
    GridUpdate update(StringGridAA);
    int running = 1;
    for (int r = 1; r <= last; ++r) {
        if (colNr >= 0) StringGridAA.setCell(r, colNr, StringGridAA.cell(r, 0));
        if (colPos >= 0) {
            const QString pos = StringGridAA.cell(r, colPos);
            if (!TrimBlanks(pos).isEmpty()) {
                running = StrToIntLead(pos);
            } else {
                ++running;
                StringGridAA.setCell(r, colPos, QString::number(running));
            }
        }
        if (colFolge >= 0 && StringGridAA.cell(r, colFolge).isEmpty())
            StringGridAA.setCell(r, colFolge, QStringLiteral("0"));
    }
}

// --- Loading ------------------------------------------------------------------------------

bool StudySession::vReadDatList(const QString &xFile) {
    // 1. The document is read and checked before anything of the open study
    // changes: what cannot be read, or is no study, leaves it as it was.
    QString error = m_data.definitionError();
    QStringList lines;
    if (error.isEmpty()) {
        const QString password = m_data.installation().ReadGstValue(
            QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
        DodLinesResult read = readDodLines(xFile, password);
        error = read.error;
        lines = std::move(read.lines);
        const QString shown = QDir::toNativeSeparators(xFile);
        if (error.isEmpty() && QFileInfo::exists(xFile) &&
            !holdsStudySection(lines, m_data.store()))
            error =
                m_dialogs.tr(QStringLiteral("Die Datei enthält keine Zeitstudie: %1")).arg(shown);
        else if (!error.isEmpty() && !error.contains(shown))
            error = shown + QStringLiteral(": ") + error;
    }
    if (!error.isEmpty()) {
        m_dialogs.error(error);
        return false;
    }

    m_loading = true;
    m_units.forgetClockChoice();
    // The result page forgets its header record when it exists (result pages).
    m_analysis = Analysis::ZT;
    m_lowerPage = 0;
    m_measuredIndex = Grid1;
    m_rec.lastElement = 0;
    m_rec.lastElementCycle = 0;

    // 2. The document text.
    m_text = std::move(lines);
    m_measuredInGrid = false;
    setCaption(xFile);
    if (QFileInfo(xFile).isFile())
        m_data.parameters().setValue(QStringLiteral("VideoDaten"), directoryOf(xFile));

    // 3. Header list and media extensions.
    ExtractSection(kDod, false, m_text, m_header);
    if (m_header.isEmpty()) ExtractSection(kDod, false, m_data.definitionLines(), m_header);
    if (m_mediaExt.isEmpty())
        ExtractSection(QStringLiteral("MEDIA_EXT"), false, m_data.definitionLines(), m_mediaExt);

    // Times in frames count the frames of the study's own video from the
    // first column shown, before its video (if any) is opened.
    m_units.setFramesPerSecond(StrToFloatAny(headerValue(QStringLiteral("DOD_vdBilderSek"))));

    // 4., 5. Time origin and simulation inputs.
    SetStart();
    const QString lg = TrimBlanks(headerValue(QStringLiteral("DOD_LG")));
    m_rec.simRating = lg.isEmpty() ? 100 : StrToIntLead(lg);
    const QString zyk = TrimBlanks(headerValue(QStringLiteral("DOD_ZYK")));
    // The spin edit's range: a hand-edited count must not make the
    // simulation on loading lay out billions of pieces.
    m_rec.simCycles =
        zyk.isEmpty() ? 1 : std::clamp(StrToIntLead(zyk), kMinStudyCycles, kMaxStudyCycles);

    // 6. Kind of study.
    const QString pgm = TrimBlanks(recordValue(kZT00, QStringLiteral("PGM_NR")));
    setCyclic(!(pgm == QLatin1String("2") || pgm == QLatin1String("3")));

    // 7. The video, where the study says, else beside the study. It opens
    // before the tables are read: its first picture is on screen while a
    // long study is still being read. Nothing of the tables has changed yet,
    // and the player's reports of the opening belong to no row.
    QString kind = TrimBlanks(headerValue(QStringLiteral("DOD_P")));
    if (kind.isEmpty()) kind = QStringLiteral("ZT");
    // A kind this program does not know is shown and saved with the tables
    // of a time analysis: its video is the one their header record names,
    // kept when the study is saved.
    m_loadedMedia = recordValue(kind == QLatin1String("SV") ? kSV02 : kZT00,
                                QStringLiteral("MEDIA"));
    const bool videoOpened = resolveVideo(xFile);
    if (videoOpened) m_main.awaitFirstPicture();

    // Measured values and intervals.
    QString title;
    int width = 0;
    ReadGridTab(StringGrid1, kZT20, title, true, true, m_measuredWidth);
    ReadGridTab(StringGrid2, kZT20, title, true, false, width);
    ReadGridTab(StringGrid3, kZT60, title, false, true, width);
    const QStringList outOfRange = StudyLimits::bound(*this);

    // 8. Work elements of a time analysis.
    SetAA(0);

    // 9. The SVZ code list of the current page.
    loadSvzCatalog();

    // 10. Display columns of the cycle and interval grids.
    ReadColEHT(StringGrid2, DefinitionStore::MeasuredTriple, 1);
    ReadColEHT(StringGrid3, DefinitionStore::IntervalTriple, 1);
    ReadColEHT_EZ(StringGrid3);

    // 11. Recompute; the markers and the pending-position caption are shown
    // by the recording page from the state the recompute leaves. The
    // measured values of a time study stay in their grid alone (a save
    // writes them from there).
    if (kind != QLatin1String("SV")) {
        removeSection(kZT20);
        m_measuredInGrid = true;
    }
    MWInit(StringGrid1);
    if (m_rec.cyclic) setLastProgressive(0, LastFZ());
    m_rec.elementCount = LastUsedRow(StringGridAA);

    // 12. Measures.
    ReadGridTab(StringGridO, kZTPO, title, false, true, width);
    StringGridO.setDefaultRowHeight(StringGridAA.defaultRowHeight());

    // 13. Kind of analysis.
    if (kind == QLatin1String("ZT")) {
        m_measuredIndex = Grid1;
    } else {
        m_lowerPage = 2;
        if (kind == QLatin1String("SV")) {
            m_analysis = Analysis::SV;
            SetAA(0);
        }
        m_measuredIndex = Grid2;
    }

    // 14.
    m_aaNrColumn = m_data.store().gridColumn(StringGridAA.objectName(), QStringLiteral("AA_NR"));
    m_modified = false;

    // 15. The video opened above stops at the study's start as an opened
    // video does, now with the study's rows to follow it.
    if (videoOpened) m_main.btnStop();

    // 16. Time origin again, and the player at the last point. The value-add
    // shares are computed by the value-add page when it shows them.
    SetStart();
    LastFZPos();

    // 17. A new study starts in editing mode.
    if (StringGridAA.gridRowCount() == 2 && StringGridAA.cell(1, 0).isEmpty()) {
        m_editMode = true;
        if (StringGridAA.rowSelect()) StringGridAA.setRowSelect(false);
    }

    // 18.
    m_main.AddFRecentFile(m_studyPath);
    emit lowerPageChanged(m_lowerPage);
    m_loading = false;
    emit studyOpened();
    if (!outOfRange.isEmpty()) m_dialogs.message(StudyLimits::boundMessage(outOfRange));
    return true;
}

void StudySession::setRecordingState(const RecordingState &xState) {
    // The kind of study is announced when it changes.
    const bool cyclic = m_rec.cyclic;
    m_rec = xState;
    m_rec.cyclic = cyclic;
    if (cyclic != xState.cyclic) setCyclic(xState.cyclic);
}

void StudySession::loadSvzCatalog() {
    Catalogs catalogs(m_data.installation(), m_data.parameters(), &m_dialogs);
    QString caption = m_svzCaption;
    const QStringList items = catalogs.loadPage(QLatin1String(Catalogs::kCode), caption, false);
    m_svzCaption = caption;
    const auto width = [this](const QString &s) { return StringGridSVZ.textWidth(s); };
    const QString title = m_data.store().ReadGridTabTitel(
        StringGridSVZ.objectName(), QStringLiteral("ZEMKSVI0"), m_data.parameters(), width);
    int breite = 0;
    ReadGridTabDaten(StringGridSVZ, title, u'\n' + items.join(u'\n'), false, 0, breite);
}

bool StudySession::resolveVideo(const QString &xFile) {
    m_videoFile.clear();
    const QString expanded = mediaExpanded(m_loadedMedia);
    if (expanded.isEmpty()) return false;
    QString file;
    if (QFileInfo(expanded).isFile()) {
        file = expanded;
    } else {
        const QString beside = directoryOf(xFile) + fileNameOf(expanded);
        if (!directoryOf(xFile).isEmpty() && QFileInfo(beside).isFile()) file = beside;
    }
    if (file.isEmpty()) return false; // no video: the study opens without one
    m_videoFile = file;
    return m_main.OpenFile(file);
}

// --- Saving --------------------------------------------------------------------------------

QString StudySession::mediaToStore(const QString &xDat) const {
    // A study whose video was not found keeps the link it had: the video may
    // only be out of reach today (a drive not mounted).
    if (m_videoFile.isEmpty()) return m_loadedMedia;
    // A name without directory that still leads to the video from where the
    // study is saved stays as the study named it: a study and its video
    // beside it can move together.
    if (!m_loadedMedia.isEmpty() && !m_loadedMedia.contains(u'/')) {
        const QString expanded = mediaExpanded(m_loadedMedia);
        const QString found =
            QFileInfo(expanded).isFile() ? expanded : directoryOf(xDat) + fileNameOf(expanded);
        const QString video = QFileInfo(m_videoFile).canonicalFilePath();
        if (!video.isEmpty() && QFileInfo(found).canonicalFilePath() == video) return m_loadedMedia;
    }
    return mediaStoredForm(m_videoFile);
}

bool StudySession::DatenSpeichern(const QString &xDat) {
    // Without the table definitions every table would be written as unknown,
    // that is dropped: nothing is saved.
    if (!m_data.definitionUsable()) {
        m_dialogs.error(m_data.definitionError());
        return false;
    }
    SanduhrAn();
    const QString media = mediaToStore(xDat);
    const int unit = m_units.currentUnit();

    WriteGridTab(StringGrid3);
    if (!workElementTable().startsWith(QLatin1String("ZEMKZT"))) {
        // An analysis of SVZ codes writes no measured values itself: those
        // of the study go back into the document from their grid.
        attachMeasured();
        writeSvzAnalysis(media);
    } else {
        writeTimeAnalysis(media);
    }

    putSection(kDod, m_header);
    if (m_units.currentUnit() != unit) m_units.SetEHT(unit);

    const TextWriteResult written = WriteTextLines(xDat, m_text);
    if (!written.ok) {
        m_dialogs.error(written.error);
        SanduhrAus();
        return false;
    }
    if (!written.replaced.isEmpty())
        m_dialogs.message(
            QStringLiteral("Nicht speicherbare Zeichen wurden durch \"?\" ersetzt: ") +
            written.replaced.join(u' '));
    m_data.parameters().setValue(QStringLiteral("VideoDaten"), directoryOf(xDat));
    m_data.parameters().setValue(QStringLiteral("Video_dod"), xDat);
    setCaption(xDat);
    m_modified = false;
    m_main.AddFRecentFile(xDat);
    SanduhrAus();
    emit studySaved(xDat);
    return true;
}

QString StudySession::studyDateOrStored(const Record &xRecord, const QString &xField) const {
    return replacesStoredTime(xRecord, xField) ? m_units.studyDate() : xRecord.value(xField);
}

bool StudySession::replacesStoredTime(const Record &xRecord, const QString &xField) const {
    // Without a video or a started clock the study's date and start time are
    // unknown here. A study that holds them keeps them unless its clock was
    // set for it: the file time of a video opened with the study is only a
    // guess (a copied video carries the time of the copy) and would put the
    // begin after the end of the points recorded.
    if (!timeBaseKnown()) return false;
    return m_units.clockChosen() || TrimBlanks(xRecord.value(xField)).isEmpty();
}

bool StudySession::timeBaseKnown() const {
    return !m_units.studyDate().isEmpty();
}

void StudySession::writeSvzAnalysis(const QString &xMedia) {
    Record head = readRecord(kSV02);
    head.setValue(QStringLiteral("MEDIA"), xMedia);
    setHeaderValue(QStringLiteral("DOD_P"), QStringLiteral("SV"));
    head.setValue(QStringLiteral("ERST_DAT"), studyDateOrStored(head, QStringLiteral("ERST_DAT")));
    writeRecord(kSV02, head);
    renumberSvzPositions();
    writeWorkElements();
}

void StudySession::keepWorkElementEdits() {
    // Only a table that was edited: one merely shown stays as it is stored.
    if (StringGridAA.revision() == m_aaLoadedRevision) return;
    // Numbered as a save numbers them: a row without its number in the first
    // field (a card just entered) would not be written.
    if (workElementTable().startsWith(QLatin1String("ZEMKZT")))
        numberTimeElements(StringGridAA);
    else
        renumberSvzPositions();
    writeWorkElements();
}

void StudySession::writeWorkElements() {
    const QString table = workElementTable();
    WriteGridTab(StringGridAA, table);
    // The section of a structured plan is what makes the study one when it
    // is read again: without a row it keeps its title line, or the next
    // reading would take the work elements from another table.
    if (table == QLatin1String(kPlanTable) && FindSection(table, false, m_text) < 0)
        putSection(table, {m_data.store().fieldList(table).join(kTab)});
}

void StudySession::renumberSvzPositions() {
    const int col = m_data.store().gridColumn(StringGridAA.objectName(), QStringLiteral("POS"));
    if (col < 0) return;
    const int last = LastUsedRow(StringGridAA);
    bool renumber = false;
    QSet<QString> seen;
    for (int r = 1; r <= last && !renumber; ++r) {
        const QString pos = TrimBlanks(StringGridAA.cell(r, col));
        const bool numbered = !StringGridAA.cell(r, 0).isEmpty();
        if (pos.isEmpty() || (numbered && StrToIntLead(pos) < 1) || seen.contains(pos))
            renumber = true;
        seen.insert(pos);
    }
    if (!renumber) return;
    GridUpdate update(StringGridAA);
    for (int r = 1; r <= last; ++r)
        StringGridAA.setCell(r, col, QString::number(r * 10));
}

void StudySession::writeTimeAnalysis(const QString &xMedia) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    // A kind of analysis this program does not know (written by another
    // program of the suite) stays as it was.
    const QString kind = TrimBlanks(headerValue(QStringLiteral("DOD_P")));
    if (kind.isEmpty() || kind == QLatin1String("ZT") || kind == QLatin1String("SV"))
        setHeaderValue(QStringLiteral("DOD_P"), QStringLiteral("ZT"));
    const QString pgm = m_rec.cyclic ? QStringLiteral("1") : QStringLiteral("2");
    m_data.parameters().setValue(QStringLiteral("pgm_nr"), pgm);

    const int lastPoint = LastUsedRow(StringGrid1);
    const QString lastTime = lastPoint > 0 ? StringGrid1.cell(lastPoint, mc.ZEIT) : QString();
    const QString begin = m_units.ClockText(m_units.studyOrigin());

    const auto dateAndBegin = [&](Record &xRecord) {
        if (replacesStoredTime(xRecord, QStringLiteral("ZAD")))
            xRecord.setValue(QStringLiteral("ZAD"), m_units.studyDate());
        if (replacesStoredTime(xRecord, QStringLiteral("ZAB")))
            xRecord.setValue(QStringLiteral("ZAB"), begin);
    };
    Record head = readRecord(kZT00);
    head.setValue(QStringLiteral("MEDIA"), xMedia);
    head.setValue(QStringLiteral("PGM_NR"), pgm);
    dateAndBegin(head);
    if (lastPoint > 0) head.setValue(QStringLiteral("ZAE"), lastTime);
    writeRecord(kZT00, head);

    Record take = readRecord(kZT50);
    take.setValue(QStringLiteral("ZNR"), QStringLiteral("1"));
    dateAndBegin(take);
    take.setValue(QStringLiteral("ZAE"), lastTime);
    // The duration in minutes with the field's decimals (a frame is less
    // than a thousandth of a minute).
    const DefinitionStore &store = m_data.store();
    const int zt50 = store.tableNumber(kZT50);
    take.setValue(QStringLiteral("ZAG"),
                  FloatToStrDez(store.decimals(zt50, store.fieldNumber(zt50, QStringLiteral("ZAG")),
                                               m_data.parameters()),
                                double(LastFZ()) / 60000.0));
    writeRecord(kZT50, take);

    MWInit(StringGrid1);
    if (m_rec.cyclic) {
        m_units.SetEHT(TimeUnits::HM);
        WriteGridTab(StringGrid3, kZT60);
    }
    WriteSFZ(StringGrid1);
    WriteGridTab(StringGrid1, kZT20);

    numberTimeElements(StringGridAA);
    writeWorkElements();
    WriteGridTab(StringGridO, kZTPO);
}

// --- Commands --------------------------------------------------------------------------------

bool StudySession::CheckSave(int ok) {
    if (LastUsedRow(StringGridAA) == 0) return false;
    ProgramParameters &par = m_data.parameters();
    if (!m_studyPath.isEmpty()) par.setValue(QStringLiteral("Video_dod"), m_studyPath);
    if (ok == Closing && !m_studyPath.isEmpty()) {
        if (!m_modified) return false;
        const QString text = m_studyPath + QStringLiteral("\n\n") +
                             m_data.messages().GetMsg(QStringLiteral("PGMP11"));
        // Always with "Abbrechen" (Escape): no key throws a study away.
        if (m_dialogs.question(text, true) != UserDialogs::Answer::Yes) return false;
    }
    QString file = m_studyPath;
    bool shown = false;
    if (m_studyPath.isEmpty() || ok == SaveAs) {
        QString dir = directoryOf(m_studyPath);
        if (dir.isEmpty()) dir = m_data.installation().ZemkRegRead(QStringLiteral("MINIDAT"));
        if (dir.isEmpty()) {
            const QString video = par.value(QStringLiteral("VideoDatei"));
            dir = directoryOf(video);
        }
        if (dir.isEmpty()) dir = m_data.installation().ExeDir + QStringLiteral("ZemkMobil/");
        dir = AddBackslash(dir);
        const QString chosen = m_dialogs.saveFileName(
            m_data.messages().GetMsg(QStringLiteral("PGMV20")), dir + fileNameOf(m_studyPath),
            QStringLiteral("ZiziVudiz (*.dod)"));
        file = chosen.compare(QLatin1String(" ")) > 0 ? chosen : QString();
        // A name typed without an extension is a study all the same; the
        // open dialog shows only ".dod" files.
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QLatin1String(".dod");
        shown = true;
    }
    if (file.isEmpty()) return shown;
    // Saving recomputes the measured values, which would reset the
    // recording: a pending "Lösch Pos" time, the direction and the markers
    // belong to the recording going on and stay.
    const qint64 pending = m_rec.pendingPos;
    const QString direction = m_rec.direction, split = m_rec.split, pointMarker = m_rec.pointMarker;
    if (DatenSpeichern(file)) m_studyPath = file;
    m_rec.pendingPos = pending;
    m_rec.direction = direction;
    m_rec.split = split;
    m_rec.pointMarker = pointMarker;
    emit measuredValuesRecomputed();
    return shown;
}

void StudySession::agbSpeichernClick() {
    m_modified = true;
    CheckSave(Save);
}

void StudySession::FormClose(StudyClock *xClock) {
    CheckSave(Closing);
    m_units.setStudyOrigin(0);
    m_studyPath.clear();
    if (xClock)
        xClock->EndeUhr();
    else
        m_main.stopClockTimer();
}

void StudySession::Datei_Neu() {
    // Whoever starts a new study has asked about the open one first (as
    // closing does): saving it here unasked would write changes the user
    // may have meant to throw away.
    setVideoControl(false);
    // The result page forgets its header record when it exists (result pages).
    m_text.clear();
    m_measuredInGrid = false;
    m_loadedMedia.clear();
    m_units.forgetClockChoice();
    if (m_tableChooser == 0) {
        m_lowerPage = 0;
        m_measuredIndex = Grid1;
    }
    SetAA(0);
    ZADel(StringGrid1, 0);
    ZADel(StringGrid2, 0);
    ZADel(StringGridAA, 0);
    ZADel(StringGridO, 0);
    setCyclic(m_rec.cyclic);
    m_studyPath.clear();
    setCaption(QString());
    m_header.clear();
    ExtractSection(kDod, false, m_data.definitionLines(), m_header);
    SetStart();
    m_rec.lastElement = 0;
    m_rec.lastElementCycle = 0;
    m_editMode = true;
    StringGridAA.setRowSelect(false);
    StringGridAA.setCell(1, 0, QStringLiteral("1"));
    emit studyOpened();
}

bool StudySession::emptyGrid(StringGrid &aGrid, bool xAsk, bool xClearTarget) {
    if (xAsk) {
        const QString table = m_data.store().tableOfGrid(aGrid.objectName());
        const QString name = tableDisplayName(table);
        const QString text = (name.isEmpty() ? table : name) + QStringLiteral("\n\n") +
                             m_data.messages().GetMsg(QStringLiteral("ASCP11"));
        if (m_dialogs.question(text) != UserDialogs::Answer::Yes) return false;
    }
    aGrid.clearRowFilter();
    ClearTable(aGrid);
    if (&aGrid == &StringGrid1) {
        MWInit(StringGrid1);
        SelectRow(StringGridAA, 1);
        if (m_rec.cyclic) ClearTable(StringGrid3);
    }
    if (&aGrid == &StringGridAA) {
        m_rec.elementCount = 0;
        if (xClearTarget) m_rec.nextElement = 0;
    }
    return true;
}

bool StudySession::ZADel(StringGrid &aGrid, int ok) {
    return emptyGrid(aGrid, ok == 1, true);
}

bool StudySession::Tabellelschen(StringGrid &aGrid) {
    if (!emptyGrid(aGrid, true, false)) return false;
    m_modified = true;
    return true;
}

bool StudySession::AlleMesswertelschen() {
    // The user's No leaves the work elements' fields alone too.
    if (!Tabellelschen(StringGrid1)) return false;
    // The caption keeps the study's name: the study is still the same file.
    setVideoControl(false);
    const DefinitionStore &store = m_data.store();
    const QString grid = StringGridAA.objectName();
    const int colAusb = store.gridColumn(grid, QStringLiteral("AUSB"));
    const int colRf = store.gridColumn(grid, QStringLiteral("RF_NR"));
    GridUpdate update(StringGridAA);
    for (int r = 1; r < StringGridAA.gridRowCount(); ++r) {
        if (colAusb >= 0) StringGridAA.setCell(r, colAusb, QString());
        if (colRf >= 0) StringGridAA.setCell(r, colRf, QString());
    }
    return true;
}

// --- Record forms ----------------------------------------------------------------------------

namespace {

// The field a control shows for table xTable: its name is "f", "t" or "l",
// the table's last two characters, "_" and the field name.
bool controlField(const QString &xControl, const QString &xTable, QChar &xKind, QString &xField) {
    if (xControl.size() < 5 || xTable.size() < 2) return false;
    const QChar kind = xControl.at(0);
    if (kind != u'f' && kind != u't' && kind != u'l') return false;
    if (xControl.mid(1, 2) != xTable.right(2) || xControl.at(3) != u'_') return false;
    xKind = kind;
    xField = xControl.mid(4);
    return true;
}

} // namespace

void StudySession::FormReadSatz(RecordForm &xForm, const QStringList &kGridZeile,
                                const QString &TabName, int xOffset) {
    const DefinitionStore &store = m_data.store();
    const int table = store.tableNumber(TabName);
    for (auto it = xForm.controls.begin(); it != xForm.controls.end(); ++it) {
        QChar kind;
        QString field;
        if (!controlField(it.key(), TabName, kind, field)) continue;
        RecordForm::Control &control = it.value();
        const int f = store.fieldNumber(table, field);
        if (f < 0) {
            if (field.compare(QLatin1String("ABL_NR"), Qt::CaseInsensitive) != 0) continue;
            control.text = kind == u'l' ? m_data.messages().GetMsg(QStringLiteral("ABL_NR"))
                                        : fileNameOf(m_studyPath);
            continue;
        }
        if (kind == u'l') {
            const QString label = store.attribute(table, f, QStringLiteral("DisplayLabel"));
            control.text = label.isEmpty() ? store.fieldList(TabName).at(f) : label;
            continue;
        }
        const QString value = kGridZeile.value(xOffset + f);
        if (control.multiLine) {
            QString shown = value;
            shown.replace(StringGrid::kLineBreak, u'\n');
            control.text = shown;
        } else {
            control.text = value;
            control.digitsOnly =
                kind == u'f' &&
                store.attribute(table, f, QStringLiteral("TYP")).contains(QLatin1String("IS"));
        }
    }
}

bool StudySession::FormWriteSatz(const RecordForm &xForm, QStringList &kGridZeile,
                                 const QString &TabName, int xOffset) {
    const DefinitionStore &store = m_data.store();
    const int table = store.tableNumber(TabName);
    bool changed = false;
    for (auto it = xForm.controls.cbegin(); it != xForm.controls.cend(); ++it) {
        QChar kind;
        QString field;
        if (!controlField(it.key(), TabName, kind, field) || kind != u'f') continue;
        const int f = store.fieldNumber(table, field);
        if (f < 0) continue;
        QString text = it.value().text;
        if (it.value().multiLine) {
            text.remove(u'\r');
            text.replace(u'\n', StringGrid::kLineBreak);
        }
        const int i = xOffset + f;
        if (i < 0) continue;
        if (kGridZeile.size() <= i) kGridZeile.resize(i + 1);
        if (kGridZeile.at(i) != text) {
            kGridZeile[i] = text;
            changed = true;
        }
    }
    return changed;
}

void StudySession::Read_Daten() {
    const auto width = [this](const QString &s) { return StringGridMWD.textWidth(s); };
    const QString title = m_data.store().ReadGridTabTitel(StringGridMWD.objectName(), kZT20,
                                                          m_data.parameters(), width);
    const int cols = StringGrid1.gridColumnCount();
    QList<QStringList> rows;
    rows.reserve(StringGrid1.gridRowCount());
    QStringList head = splitCells(title, cols - 1);
    head.prepend(StringGrid1.cell(0, 0));
    rows << head;
    for (int r = 1; r < StringGrid1.gridRowCount(); ++r)
        rows << StringGrid1.rowCells(r);
    StringGridMWD.setContents(cols, std::move(rows));
    for (int c = 0; c < cols; ++c) {
        const bool shown = !StringGridMWD.cell(0, c).isEmpty();
        StringGridMWD.setColumnWidth(c, shown ? StringGrid1.columnWidth(c) : 0);
    }
}

// --- Measured values --------------------------------------------------------------------------

StudySession::SlotState &StudySession::slotOf(int xSlot) {
    if (xSlot >= 0 && xSlot < kWorkerSlots) return m_rec.workerSlots[size_t(xSlot)];
    // A worker number beyond the buttons (a hand-edited study) still gets
    // a slot of its own.
    return m_rec.extraSlots[xSlot];
}

qint64 StudySession::lastProgressive(int xSlot) const {
    if (xSlot >= 0 && xSlot < kWorkerSlots) return m_rec.workerSlots[size_t(xSlot)].ms;
    return m_rec.extraSlots.value(xSlot).ms;
}

void StudySession::setLastProgressive(int xSlot, qint64 xTime) {
    slotOf(xSlot).ms = xTime;
}

int StudySession::cycleCounter(int xElement) const {
    return m_rec.cycleCounters.value(xElement, 0);
}

void StudySession::setCycleCounter(int xElement, int xCount) {
    m_rec.cycleCounters.insert(xElement, xCount);
}

void StudySession::setLastElement(int xElement, int xCycle) {
    m_rec.lastElement = xElement;
    m_rec.lastElementCycle = xCycle;
}

StringGrid &StudySession::currentMeasuredGrid() {
    switch (m_measuredIndex) {
    case Grid3:
        return StringGrid3;
    case Grid2:
        return StringGrid2;
    default:
        return StringGrid1;
    }
}

void StudySession::SeTAdvStringGrid(int Ind) {
    if (Ind < Grid1 || Ind > Grid2) return;
    m_measuredIndex = Ind;
    currentMeasuredGrid().setRowSelect(true);
    emit measuredGridChanged(Ind);
}

QString StudySession::unitText(double xMs) const {
    const int unit = m_units.currentUnit();
    // Whole milliseconds (every stored time) are written from the exact
    // quotient.
    if (std::fabs(xMs) < 4.0e18 && xMs == std::trunc(xMs)) return m_units.MsText(unit, qint64(xMs));
    return m_units.UnitValueText(unit, m_units.Convert(TimeUnits::MSec, unit, xMs));
}

void StudySession::MWInit(StringGrid &gGrid, int ok) {
    Q_UNUSED(ok);
    recompute(gGrid);
    emit measuredValuesRecomputed();
}

void StudySession::fillIntervalStandardCells() {
    const int unit = m_units.currentUnit();
    m_units.SetEHT(TimeUnits::HM);
    ReadColEHT(StringGrid3, DefinitionStore::IntervalTriple, 2);
    ReadColEHT_EZ(StringGrid3);
    m_units.SetEHT(unit);
}

void StudySession::recompute(StringGrid &gGrid) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    // The consolidation finds the interruptions among the measured values by
    // the end of their interval in HM; an interval recorded since the last
    // save has none yet, and an evaluation must count it as a save would.
    if (m_rec.cyclic) fillIntervalStandardCells();
    m_rec.maxCycle = 0;
    m_rec.cycleCounters.clear();
    m_rec.lastFZ = 0;
    m_rec.workerSlots.fill(SlotState());
    m_rec.extraSlots.clear();
    m_rec.pointCycle = 0;
    m_rec.hasMarkers = false;

    const int last = LastUsedRow(gGrid);
    if (last == 0) return;
    gGrid.setCurrentRow(last);

    // A recompute is a function of the grid, the intervals and the units. On
    // a grid that a recompute left as it was, and that has not changed since,
    // it would again change nothing and find the same: what it found then is
    // taken (loading, recomputing and saving a study recomputes it once or
    // twice, not three times). A grid the last recompute changed is a fixed
    // point when the next one gives the same contents back.
    RecomputeMemo now;
    now.grid = &gGrid;
    // Filling the intervals' HM cells writes some twice: their contents, not
    // their revision, tell whether they changed.
    now.intervals = StringGrid3.contentHash();
    now.columns = mc;
    now.unit = m_units.currentUnit();
    now.unitDecimals = m_units.unitDecimals();
    now.hmDecimals = hmDecimals();
    now.frameMs = m_units.frameDuration();
    now.separator = SystemFormat::instance().decimalSeparator();
    now.cyclic = m_rec.cyclic;
    const quint64 before = gGrid.revision();
    const bool unchanged =
        m_recomputed && m_recomputed->sameInputs(now) && m_recomputed->revision == before;
    if (unchanged && m_recomputed->fixedPoint) {
        m_rec.maxCycle = m_recomputed->maxCycle;
        m_rec.cycleCounters = m_recomputed->cycleCounters;
        m_rec.lastFZ = m_recomputed->lastFZ;
        m_rec.workerSlots = m_recomputed->slotStates;
        m_rec.extraSlots = m_recomputed->extraSlots;
        m_rec.hasMarkers = m_recomputed->hasMarkers;
    } else {
        recomputeRows(gGrid, last, now.hmDecimals);
        now.revision = gGrid.revision();
        now.fixedPoint = now.revision == before;
        if (!now.fixedPoint) {
            now.hash = gGrid.contentHash();
            now.fixedPoint = unchanged && m_recomputed->hash == now.hash;
        }
        now.maxCycle = m_rec.maxCycle;
        now.cycleCounters = m_rec.cycleCounters;
        now.lastFZ = m_rec.lastFZ;
        now.slotStates = m_rec.workerSlots;
        now.extraSlots = m_rec.extraSlots;
        now.hasMarkers = m_rec.hasMarkers;
        m_recomputed = std::make_unique<RecomputeMemo>(std::move(now));
    }

    m_rec.pendingPos = 0;
    m_rec.direction = QStringLiteral("v");
    m_rec.pointMarker.clear();
    m_rec.split.clear();
}

void StudySession::recomputeRows(StringGrid &gGrid, int xLast, int xHmDecimals) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    const int last = xLast;
    const int unit = m_units.currentUnit();
    const bool hm = unit == TimeUnits::HM;
    const int hmDez = xHmDecimals;
    const QString minus = QStringLiteral("-");

    GridUpdate update(gGrid);
    // Rows after the last used one are empty; a recompute must not fill them.
    for (int r = 1; r <= last; ++r) {
        const int k = StrToIntLead(gGrid.cellView(r, 2));
        int slot = 0;
        if (m_rec.cyclic) {
            m_rec.cycleCounters.insert(StrToIntLead(gGrid.cellView(r, 1)), k);
            m_rec.maxCycle = std::max(m_rec.maxCycle, k);
        } else {
            slot = k;
        }
        SlotState &prev = slotOf(slot);
        const qint64 v = leadTime(gGrid.cellView(r, mc.M_FZ));
        const QString sign = v < 0 ? minus : QString();
        const qint64 m = v < 0 ? -v : v;
        gGrid.setCell(r, mc.M_EZ, signedText(sign, QString::number(m - prev.ms)));
        prev.ms = m;
        if (!gGrid.cellView(r, mc.SK).isEmpty()) m_rec.hasMarkers = true;
        if (m > 0) {
            const QString d = unitText(double(m));
            gGrid.setCell(r, mc.FZEHT, signedText(sign, d));
            const double dv = StrToFloatAny(d);
            const double ez = dv - prev.display;
            gGrid.setCell(r, mc.EZEHT, signedText(sign, m_units.UnitValueText(unit, ez)));
            prev.display = dv;
            if (!hm) {
                // HM with the decimals of the field: a single time of one
                // frame must not vanish in whole hundredths of a minute.
                // Halves away from zero, as the time is shown in HM.
                const QString hText = FloatToStrDez(
                    hmDez, m_units.Convert(TimeUnits::MSec, TimeUnits::HM, double(m)));
                const double h = StrToFloatAny(hText);
                gGrid.setCell(r, mc.FZ, signedText(sign, hText));
                gGrid.setCell(r, mc.EZ, signedText(sign, FloatToStrDez(hmDez, h - prev.hm)));
                prev.hm = h;
            } else {
                gGrid.setCell(r, mc.EZ, gGrid.cell(r, mc.EZEHT));
                gGrid.setCell(r, mc.FZ, gGrid.cell(r, mc.FZEHT));
            }
        } else {
            // A point without a time has no time in HM either. Left as they
            // were, its cells would take the consolidated sum of the last
            // save and grow by it with every save.
            gGrid.setCell(r, mc.EZ, QString());
            gGrid.setCell(r, mc.FZ, QString());
        }
    }
    m_rec.lastFZ = m_rec.workerSlots[0].ms;
    if (m_rec.cyclic && m_rec.hasMarkers) SetMWZyk();
}

int StudySession::hmDecimals() const {
    const DefinitionStore &store = m_data.store();
    const int table = store.tableNumber(kZT20);
    return store.decimals(table, store.fieldNumber(table, QStringLiteral("FZ")),
                          m_data.parameters());
}

void StudySession::ReadColEHTZeile(StringGrid &gGrid, int xRow, int MSecInd, int MSecFeld) {
    if (xRow < 1 || xRow >= gGrid.gridRowCount()) return;
    const TimeColumns tc =
        m_data.store().timeColumns(DefinitionStore::TimeTriple(MSecInd == 1 ? 1 : 0));
    const int base = MSecFeld == 2 ? tc.standardColumn : tc.displayColumn;
    if (tc.msColumn < 0 || base < 0) return;
    if (MSecInd == 1) {
        convertIntervalRow(gGrid, xRow, tc.msColumn, base);
        return;
    }
    int prevRow = xRow - 1;
    if (!m_rec.cyclic) {
        const QString worker = gGrid.cell(xRow, 2);
        while (prevRow > 0 && StrToIntLead(gGrid.cell(prevRow, 2)) != StrToIntLead(worker))
            --prevRow;
    }
    convertMeasuredRow(gGrid, xRow, prevRow, tc.msColumn + 1, base);
}

void StudySession::convertMeasuredRow(StringGrid &gGrid, int xRow, int xPrevRow, int xMsCol,
                                      int xEzCol) {
    const double p = xPrevRow > 0 ? std::fabs(StrToFloatAny(gGrid.cell(xPrevRow, xEzCol + 1))) : 0;
    const double f = StrToFloatAny(gGrid.cell(xRow, xMsCol));
    if (!(std::fabs(f) > 0)) return;
    const QString sign = f < 0 ? QStringLiteral("-") : QString();
    const QString d = unitText(std::fabs(f));
    gGrid.setCell(xRow, xEzCol + 1, signedText(sign, d));
    gGrid.setCell(
        xRow, xEzCol,
        signedText(sign, m_units.UnitValueText(m_units.currentUnit(), StrToFloatAny(d) - p)));
}

void StudySession::convertIntervalRow(StringGrid &gGrid, int xRow, int xMsCol, int xCol) {
    for (int k = 0; k < 3; ++k) {
        const QString ms = gGrid.cell(xRow, xMsCol + k);
        if (ms.isEmpty()) continue;
        const double v = StrToFloatAny(ms);
        const QString sign = v < 0 ? QStringLiteral("-") : QString();
        gGrid.setCell(xRow, xCol + k, sign + unitText(std::fabs(v)));
    }
}

void StudySession::ReadColEHT(StringGrid &gGrid, int MSecInd, int MSecFeld) {
    const TimeColumns tc =
        m_data.store().timeColumns(DefinitionStore::TimeTriple(MSecInd == 1 ? 1 : 0));
    const int base = MSecFeld == 2 ? tc.standardColumn : tc.displayColumn;
    if (tc.msColumn < 0 || base < 0) return;
    GridUpdate update(gGrid);
    const int rows = gGrid.gridRowCount();
    if (MSecInd == 1) {
        for (int r = 1; r < rows; ++r)
            convertIntervalRow(gGrid, r, tc.msColumn, base);
        return;
    }
    // The previous point of each worker, tracked in one pass (the row above
    // in a cyclic study).
    QHash<int, int> lastRowOfWorker;
    for (int r = 1; r < rows; ++r) {
        int prev = r - 1;
        if (!m_rec.cyclic) {
            const int worker = StrToIntLead(gGrid.cell(r, 2));
            prev = lastRowOfWorker.value(worker, 0);
            lastRowOfWorker.insert(worker, r);
        }
        convertMeasuredRow(gGrid, r, prev, tc.msColumn + 1, base);
    }
}

void StudySession::ReadColEHT_EZ(StringGrid &gGrid) {
    const TimeColumns tc = m_data.store().timeColumns(DefinitionStore::IntervalTriple);
    if (tc.displayColumn < 0 || tc.standardColumn < 0) return;
    if (gGrid.cell(1, tc.displayColumn).compare(QLatin1String(" ")) < 0) return;
    const int d = tc.displayColumn;
    const int s = tc.standardColumn;
    const int last = LastUsedRow(gGrid);
    GridUpdate update(gGrid);
    for (int r = 1; r <= last; ++r) {
        const double dd = std::fabs(StrToFloatAny(gGrid.cell(r, d + 1))) -
                          std::fabs(StrToFloatAny(gGrid.cell(r, d)));
        gGrid.setCell(r, d + 2, numberText(dd));
        const double sd = std::fabs(StrToFloatAny(gGrid.cell(r, s + 1))) -
                          std::fabs(StrToFloatAny(gGrid.cell(r, s)));
        gGrid.setCell(r, s + 2, numberText(sd));
    }
}

void StudySession::WriteSFZ(StringGrid &gGrid) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    if (mc.SFZ < 0 || mc.FZ < 0) return;
    GridUpdate update(gGrid);
    for (int r = 1; r < gGrid.gridRowCount(); ++r) {
        QStringView fz = gGrid.cellView(r, mc.FZ);
        while (!fz.isEmpty() && fz.front() == u' ')
            fz = fz.sliced(1);
        while (!fz.isEmpty() && fz.back() == u' ')
            fz.chop(1);
        if (fz.startsWith(u'-')) fz = fz.sliced(1);
        // The magnitude as FZ writes it (with its decimals); no number, no SFZ.
        bool number = !fz.isEmpty();
        for (const QChar c : fz)
            if ((c < u'0' || c > u'9') && c != u'.') number = false;
        QString sfz;
        if (number) {
            QString magnitude = fz.toString();
            if (StrToFloatAny(magnitude) > 0) sfz = std::move(magnitude);
        }
        if (gGrid.cellView(r, mc.SFZ) != sfz) gGrid.setCell(r, mc.SFZ, sfz);
    }
}

void StudySession::SetMWZyk() {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    const int endeCol = m_data.store().tableColumn(kZT60, QStringLiteral("ENDE"));
    QHash<QString, int> interruptions;
    if (endeCol >= 0) {
        const int last3 = LastUsedRow(StringGrid3);
        for (int i = 1; i <= last3; ++i) {
            const QString ende = StringGrid3.cell(i, endeCol);
            if (!interruptions.contains(ende)) interruptions.insert(ende, 10000 + i);
        }
    }
    StringGrid &g = StringGrid1;
    const int last = LastUsedRow(g);
    // The points in the order of element, cycle and time: each sort key is
    // "eeee;cccc;ffffffffff=row", every part the last characters of its cell
    // right-aligned in its width (the row number as text). Kept inline: one
    // key per point, and a recompute sorts them all.
    struct Key {
        std::array<char16_t, 32> text;
        int size;
        int row;
        std::u16string_view view() const { return {text.data(), size_t(size)}; }
    };
    const auto put = [](Key &key, QStringView xCell, int xWidth) {
        const qsizetype n = std::min<qsizetype>(xCell.size(), xWidth);
        for (qsizetype i = n; i < xWidth; ++i)
            key.text[size_t(key.size++)] = u' ';
        for (qsizetype i = xCell.size() - n; i < xCell.size(); ++i)
            key.text[size_t(key.size++)] = xCell.at(i).unicode();
    };
    std::vector<Key> keys;
    keys.reserve(size_t(last));
    qint64 n = 20000;
    for (int r = 1; r <= last; ++r) {
        // A point without an element is part of none.
        if (IsRowEmpty(g, r) || StrToIntLead(g.cellView(r, 1)) < 1) continue;
        Key key{{}, 0, r};
        put(key, g.cellView(r, 1), 4);
        key.text[size_t(key.size++)] = u';';
        put(key, g.cellView(r, 2), 4);
        key.text[size_t(key.size++)] = u';';
        put(key, g.cellView(r, mc.FZ), 10);
        key.text[size_t(key.size++)] = u'=';
        for (const QChar c : QString::number(r))
            key.text[size_t(key.size++)] = c.unicode();
        keys.push_back(key);
        n = std::max<qint64>(n, StrToIntLead(g.cellView(r, mc.AA_NR)));
    }
    std::sort(keys.begin(), keys.end(),
              [](const Key &a, const Key &b) { return a.view() < b.view(); });

    GridUpdate update(g);
    const int dez = hmDecimals();
    double s = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const int r = keys[i].row;
        const bool lastOfGroup = i + 1 == keys.size() ||
                                 keys[i + 1].view().substr(0, 10) != keys[i].view().substr(0, 10);
        const double ez = std::fabs(StrToFloatAny(g.cell(r, mc.EZ)));
        if (!lastOfGroup) {
            const auto hit = interruptions.constFind(g.cell(r, mc.FZ));
            if (hit != interruptions.cend()) {
                g.setCell(r, mc.AA_NR, QString::number(hit.value()));
                g.setCell(r, mc.SK, QStringLiteral("-"));
            } else {
                if (StrToIntLead(g.cell(r, mc.AA_NR)) <= 20000)
                    g.setCell(r, mc.AA_NR, QString::number(++n));
                g.setCell(r, mc.SK, QStringLiteral("+"));
                s = RoundToDecimals(s + ez, dez);
                g.setCell(r, mc.EZ, FloatToStrDez(dez, s));
            }
        } else {
            if (s > 0) {
                g.setCell(r, mc.EZ, FloatToStrDez(dez, RoundToDecimals(ez + s, dez)));
                g.setCell(r, mc.SK, QString());
            }
            s = 0;
        }
    }
}

void StudySession::SetAA_MW() {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    const int last = LastUsedRow(StringGrid1);
    GridUpdate update(StringGrid1);
    for (int r = 1; r <= last; ++r) {
        const QString nr = StringGrid1.cell(r, 0);
        StringGrid1.setCell(r, mc.SAA, nr);
        StringGrid1.setCell(r, mc.AA_NR, nr);
    }
}

// --- Time base
// ------------------------------------------------------------------------------------

void StudySession::SetStart() {
    qint64 origin = leadTime(TrimBlanks(headerValue(QStringLiteral("DOD_START"))));
    origin = std::clamp<qint64>(origin, 0, StudyLimits::kMaxMs);
    m_units.setStudyOrigin(origin);
    if (origin > 0 && origin != m_main.mediaPosition()) m_main.SetFramePosM(origin);
    const int unit = m_units.currentUnit();
    m_startCaption =
        m_data.messages().GetMsg(QStringLiteral("PGMV03")) + u'\n' +
        (origin > 0 ? m_units.DurationText(TimeUnits::MSec, unit, origin) : QStringLiteral("0"));
    emit startCaptionChanged(m_startCaption);
    m_main.setLengthText(
        m_units.DurationText(TimeUnits::MSec, unit, m_main.mediaLength() - origin));
    m_main.SetpnUhr();
}

qint64 StudySession::studyOrigin() const {
    return m_units.studyOrigin();
}

qint64 StudySession::LastFZ() {
    const int col = m_data.store().measuredColumns().M_FZ;
    const int lastRow = StringGrid1.gridRowCount() - 1;
    m_rec.lastFZRow = 0;
    if (col < 0 || lastRow < 1) return 0;
    const QString cell = StringGrid1.cell(lastRow, col);
    if (!cell.isEmpty()) {
        m_rec.lastFZRow = lastRow;
        const qint64 v = leadTime(cell);
        return v < 0 ? -v : v;
    }
    for (int r = lastRow - 1; r >= 1; --r) {
        const qint64 v = leadTime(StringGrid1.cell(r, col));
        if (v > 0) {
            m_rec.lastFZRow = r;
            return v;
        }
    }
    return 0;
}

void StudySession::LastFZPos() {
    const qint64 last = LastFZ();
    if (last <= 0 || last > m_main.mediaLength()) return;
    m_main.SetFramePosM(last + m_units.studyOrigin());
    m_main.SetTrackPos();
    SelectRow(StringGrid1, m_rec.lastFZRow);
}
