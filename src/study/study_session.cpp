// StudySession: construction, the document, its sections and records, reading and writing a table
// (see study_session.h).
#include "study/study_session.h"
#include "study/study_session_parts.h"

using namespace session_parts;

void InitTimeUnits(TimeUnits &xUnits, const DataModule &xData) {
    QStringList lines;
    GetSection(QString::fromLatin1(TimeUnits::kDecimalsSection), false, xData.definitionLines(),
               lines);
    xUnits.setDecimalLines(lines);
    xUnits.SetEHT(xData.parameters().intValue(QString::fromLatin1(TimeUnits::kUnitIndexKey),
                                              TimeUnits::kDefaultUnit));
}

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
