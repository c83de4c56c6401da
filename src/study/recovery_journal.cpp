/*
 * Keeps an append-only change log for the open study and reads it back after a crash. begin()
 * takes a baseline of the header list and the text sections and connects to each grid's row
 * signals; those handlers and flush() turn every change into a tab-separated, escaped line
 * buffered in m_pending, which the one-second timer writes and syncs to disk. walk() reads a
 * journal record by record against a running model of each grid's row and column count, so scan()
 * can check it without touching the session and replay() can apply it and then cut off what could
 * not be placed. m_replaying keeps the changes made by replay out of the journal itself.
 */
#include "study/recovery_journal.h"

#include "common/dod_container.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

const char kMagic[] = "ZZJ1";
const char kUnsavedName[] = "unbenannt.dod";

// The backslash is doubled so that a cell already holding a backslash followed by t comes back
// unchanged; after this a raw tab or line break in the output only ever separates fields or
// records.
QString escaped(const QString &xText) {
    QString out;
    out.reserve(xText.size());
    for (const QChar c : xText) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses escaped(): a backslash takes the next character, turning t, n and r into control
// characters and keeping any other as itself, so two backslashes give one. A lone backslash at the
// end is kept as it stands.
QString unescaped(QStringView xText) {
    QString out;
    out.reserve(xText.size());
    for (qsizetype i = 0; i < xText.size(); ++i) {
        const QChar c = xText.at(i);
        if (c != u'\\' || i + 1 >= xText.size()) {
            out += c;
            continue;
        }
        const QChar n = xText.at(++i);
        out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}

} // namespace

// The timer is only set up here; begin() starts it and stop() halts it, so nothing is written
// before a journal file is chosen.
RecoveryJournal::RecoveryJournal(StudySession &xSession, QObject *parent)
    : QObject(parent), m_session(xSession), m_timer(new QTimer(this)) {
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { flush(); });
}

// Writes what is still pending so changes from the last second before shutdown reach the file.
RecoveryJournal::~RecoveryJournal() {
    if (m_active) flush();
}

// The five grids the journal follows; their objectName is the grid name written into each R, I, D
// and Z record and looked up again when replaying.
QList<StringGrid *> RecoveryJournal::grids() const {
    StudySession &s = m_session;
    return {&s.StringGrid1, &s.StringGrid2, &s.StringGrid3, &s.StringGridAA, &s.StringGridO};
}

StringGrid *RecoveryJournal::gridNamed(const QString &xName) const {
    for (StringGrid *g : grids())
        if (g->objectName() == xName) return g;
    return nullptr;
}

// Maps each section name to its current lines, leaving out "DOD", the work element table and each
// grid's table, compared without case; only the first section of a name is taken. flush() compares
// two such maps to emit S records.
QHash<QString, QStringList> RecoveryJournal::textSections() const {
    // The tables of the grids are journaled by their rows, the header list
    // as a whole.
    QStringList skipped{QStringLiteral("DOD"), m_session.workElementTable()};
    const DefinitionStore &store = m_session.dataModule().store();
    for (StringGrid *g : grids())
        skipped << store.tableOfGrid(g->objectName());
    const QStringList &text = m_session.storedText();
    QStringList names;
    SectionNames(false, text, names);
    QHash<QString, QStringList> sections;
    for (const QString &name : std::as_const(names))
        if (!skipped.contains(name, Qt::CaseInsensitive) && !sections.contains(name))
            sections.insert(name, m_session.sectionLines(name));
    return sections;
}

// Example: "/data/a.dod" journals to "/data/a.dod.journal"; if "/data" cannot be written and an
// unsaved directory is set, to "a.dod.journal" in that directory instead.
QString RecoveryJournal::journalFile(const QString &xStudy) const {
    if (xStudy.isEmpty())
        return QDir(m_unsavedDir).filePath(QLatin1String(kUnsavedName) + QLatin1String(".journal"));
    // A study in a directory nobody may write to (an installed
    // demonstration) journals where studies without a file do.
    const QFileInfo study(xStudy);
    if (!QFileInfo(study.absolutePath()).isWritable() && !m_unsavedDir.isEmpty())
        return QDir(m_unsavedDir).filePath(study.fileName() + QLatin1String(".journal"));
    return xStudy + QLatin1String(".journal");
}

bool RecoveryJournal::hasChanges(const QString &xStudy) const {
    const QFileInfo journal(journalFile(xStudy));
    // sizeof(kMagic) counts the terminating zero, so it equals the length of the magic line with
    // its newline: a journal holding only that line, or less, has nothing to restore.
    if (!journal.isFile() || journal.size() <= qint64(sizeof(kMagic))) return false;
    const QFileInfo study(xStudy);
    // A study without a file, or whose file is gone, always yields to its journal; otherwise the
    // journal counts only if it was modified no earlier than the study.
    return xStudy.isEmpty() || !study.exists() || journal.lastModified() >= study.lastModified();
}

void RecoveryJournal::begin(const QString &xStudy, bool xKeep) {
    // Flushes and disconnects any previous journal before m_file changes, so no pending line lands
    // in the new file.
    stop();
    m_file = journalFile(xStudy);
    m_pending.clear();
    if (!xKeep) QFile::remove(m_file);
    // The baseline flush() compares against: only header or section changes after this point
    // produce H or S records.
    m_header = m_session.headerList();
    m_text = m_session.storedText();
    m_sections = textSections();
    for (StringGrid *g : grids()) {
        m_connections << connect(g, &StringGrid::gridRowsEdited, this,
                                 [this, g](int first, int last) { rowsEdited(g, first, last); });
        m_connections << connect(g, &StringGrid::gridRowsInserted, this, [this, g](int row, int n) {
            append(
                {QStringLiteral("I"), g->objectName(), QString::number(row), QString::number(n)});
        });
        m_connections << connect(g, &StringGrid::gridRowsRemoved, this, [this, g](int row, int n) {
            append(
                {QStringLiteral("D"), g->objectName(), QString::number(row), QString::number(n)});
        });
        // A replaced grid is logged as its new shape followed by every row, so replay can rebuild
        // it without knowing what it held before.
        m_connections << connect(g, &StringGrid::gridReplaced, this, [this, g] {
            append({QStringLiteral("Z"), g->objectName(), QString::number(g->gridColumnCount()),
                    QString::number(g->gridRowCount())});
            appendRows(g, 0, g->gridRowCount() - 1);
        });
    }
    // Saved, the study is its file: the journal it had is done with (also
    // that of a study without a file, or of the name it had before "Speichern
    // unter"), and a new one begins.
    m_connections << connect(&m_session, &StudySession::studySaved, this,
                             [this](const QString &xFile) {
                                 // begin() below overwrites m_file, so the old path is kept first;
                                 // begin(xFile) also removes any old journal of the saved name, as
                                 // xKeep is false there.
                                 const QString done = m_file;
                                 begin(xFile);
                                 if (done != m_file) QFile::remove(done);
                             });
    m_active = true;
    m_timer->start();
}

void RecoveryJournal::stop() {
    // Flushing before disconnecting keeps the last changes; the file is left for a later replay.
    if (m_active) flush();
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_timer->stop();
    m_active = false;
}

void RecoveryJournal::discard(const QString &xStudy) {
    const QString file = journalFile(xStudy);
    // Dropping the pending lines of the active journal keeps the next flush from writing them into
    // the file just removed.
    if (m_active && file == m_file) m_pending.clear();
    QFile::remove(file);
}

void RecoveryJournal::rowsEdited(StringGrid *xGrid, int xFirst, int xLast) {
    // While the session reads a study its tables are the file's.
    if (m_replaying || m_session.isLoading()) return;
    appendRows(xGrid, xFirst, xLast);
}

void RecoveryJournal::appendRows(StringGrid *xGrid, int xFirst, int xLast) {
    const QString name = xGrid->objectName();
    // Clamps the range to the grid: a negative first becomes 0, and an empty grid (last -1, as
    // from gridReplaced with no rows) writes nothing. Each row gives one R record with all its
    // cells.
    for (int r = std::max(0, xFirst); r <= xLast && r < xGrid->gridRowCount(); ++r) {
        QStringList fields{QStringLiteral("R"), name, QString::number(r)};
        fields += xGrid->rowCells(r);
        append(fields);
    }
}

void RecoveryJournal::append(const QStringList &xFields) {
    // Suppressed while replaying or loading, since those changes already come from a file.
    if (m_replaying || m_session.isLoading()) return;
    QString line;
    for (qsizetype i = 0; i < xFields.size(); ++i) {
        if (i > 0) line += u'\t';
        line += escaped(xFields.at(i));
    }
    // Records are only buffered here; nothing reaches the disk until flush().
    m_pending += line.toUtf8();
    m_pending += '\n';
}

bool RecoveryJournal::flush() {
    if (!m_active) return true;
    // The header list is compared as a whole and journaled as one H record, never line by line.
    if (m_session.headerList() != m_header) {
        m_header = m_session.headerList();
        append(QStringList{QStringLiteral("H")} + m_header);
    }
    // The text changed (a list not written keeps sharing its lines with the
    // copy kept here): its records as they are now.
    const QStringList &text = m_session.storedText();
    if (text.constData() != m_text.constData() || text.size() != m_text.size()) {
        QHash<QString, QStringList> now = textSections();
        // Both maps' names together, so a section that vanished yields an S record without lines,
        // which marks it removed; sorting gives the records a fixed order.
        QStringList names = now.keys() + m_sections.keys();
        names.removeDuplicates();
        names.sort();
        for (const QString &name : std::as_const(names))
            if (now.value(name) != m_sections.value(name))
                append(QStringList{QStringLiteral("S"), name} + now.value(name));
        m_sections = std::move(now);
        m_text = text;
    }
    if (m_pending.isEmpty()) return true;
    QFile file(m_file);
    // A new or empty file gets its directory created and the magic line first, so a journal this
    // code writes always starts with it.
    const bool fresh = !file.exists() || file.size() == 0;
    if (fresh) QDir().mkpath(QFileInfo(m_file).path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    if (fresh) file.write(QByteArray(kMagic) + '\n');
    const bool written = file.write(m_pending) == m_pending.size() && file.flush();
    // On disk, not only in the system's buffers: the journal is for when
    // the computer goes down.
    if (written) ::fsync(file.handle());
    file.close();
    // On a failed open or write m_pending is kept, and the next timer tick tries again.
    if (written) m_pending.clear();
    return written;
}

int RecoveryJournal::maxRows() {
    return int(kDodMaxLines);
}

int RecoveryJournal::maxColumns() {
    return DefinitionStore::kMaxFields + 1;
}

JournalScan RecoveryJournal::scan(const QString &xStudy) {
    return walk(xStudy, false);
}

int RecoveryJournal::replay(const QString &xStudy) {
    // Apply mode; the session must hold the study just read for the shape checks to match it.
    const JournalScan done = walk(xStudy, true);
    QFile file(journalFile(xStudy));
    // Cutting at the end of the last valid record drops a damaged tail or half-written line, so
    // records appended later stay reachable. Without a valid magic line validBytes is 0 and the
    // file is left as it is.
    if (done.validBytes > 0 && file.size() > done.validBytes) file.resize(done.validBytes);
    return done.valid;
}

JournalScan RecoveryJournal::walk(const QString &xStudy, bool xApply) {
    JournalScan result;
    QFile file(journalFile(xStudy));
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return result;
    // Records the first damaged line and its reason in result and returns a copy, so it can end
    // the walk directly or be called just before a break.
    const auto damaged = [&result](int xLine, const QString &xReason) {
        result.badLine = xLine;
        result.reason = xReason;
        return result;
    };
    // Mapped, not read: a journal may be far larger than the study, and a
    // damaged one of any size must cost no memory.
    qint64 size = file.size();
    const char *data = reinterpret_cast<const char *>(file.map(0, size));
    QByteArray read;
    // If mapping fails, the file is read into memory instead, but only up to the size a study text
    // may have.
    if (!data) {
        if (size > kDodMaxTextSize) return damaged(1, QStringLiteral("zu groß"));
        read = file.readAll();
        data = read.constData();
        size = read.size();
    }
    const QByteArray magic = QByteArray(kMagic) + '\n';
    if (size < magic.size() || std::memcmp(data, magic.constData(), size_t(magic.size())) != 0)
        return damaged(1, QStringLiteral("kein Änderungsprotokoll"));
    // From here validBytes always points just past the last accepted line.
    result.validBytes = magic.size();

    // The shape of every grid as the records so far have left it.
    struct Shape {
        StringGrid *grid;
        int rows;
        int cols;
    };
    QList<Shape> shapes;
    qint64 total = 0;
    for (StringGrid *g : grids()) {
        shapes.append({g, g->gridRowCount(), g->gridColumnCount()});
        total += g->gridRowCount();
    }
    const auto shapeOf = [&shapes](const QString &xName) -> Shape * {
        for (Shape &s : shapes)
            if (s.grid->objectName() == xName) return &s;
        return nullptr;
    };
    const auto number = [](const QString &xText, qint64 &xValue) {
        bool ok = false;
        xValue = xText.toLongLong(&ok);
        return ok;
    };

    // Set only when applying, so the grid signals fired by the changes below are not journaled
    // again.
    m_replaying = xApply;
    int line = 1;
    qsizetype at = magic.size();
    while (at < size) {
        ++line;
        const char *begin = data + at;
        const void *found = std::memchr(begin, '\n', size_t(size - at));
        if (!found) break; // cut off by the crash
        const qsizetype length = static_cast<const char *>(found) - begin;
        at += length + 1;
        // A line longer than any study text counts as damage and is not parsed.
        if (length > kDodMaxTextSize) {
            damaged(line, QStringLiteral("Zeile zu lang"));
            break;
        }
        QStringList fields;
        {
            const QString text = QString::fromUtf8(begin, length);
            // Fields are split on raw tabs before unescaping, so an escaped tab stays inside its
            // cell.
            for (const QStringView f : QStringView(text).split(u'\t'))
                fields << unescaped(f);
        }
        const QString kind = fields.value(0);
        if (kind == QLatin1String("H")) {
            // A header line that began a section, or held a line break,
            // would cut the study's text apart when it is saved.
            const bool bad = std::any_of(fields.cbegin() + 1, fields.cend(), [](const QString &l) {
                return l.startsWith(u'[') || l.contains(u'\n') || l.contains(u'\r');
            });
            if (bad) {
                damaged(line, QStringLiteral("ungültige Kopfzeile"));
                break;
            }
            // H and S records change no grid shape, so they are checked only by their text.
            if (xApply) m_session.headerList() = fields.mid(1);
            ++result.valid;
            result.validBytes = at;
            continue;
        }
        if (kind == QLatin1String("S")) {
            // A record section of the document (the header record, ...): its
            // name and lines must leave the study's text whole when saved.
            const QString name = fields.value(1);
            const auto badLine = [](const QString &l) {
                return l.startsWith(u'[') || l.contains(u'\n') || l.contains(u'\r');
            };
            // The name may hold no bracket and no line may begin with one, so the section cannot
            // split or merge with another when the text is saved.
            const bool bad = fields.size() < 2 || name.isEmpty() || name.contains(u'[') ||
                             name.contains(u']') || badLine(name) ||
                             std::any_of(fields.cbegin() + 2, fields.cend(), badLine);
            if (bad) {
                damaged(line, QStringLiteral("ungültiger Abschnitt"));
                break;
            }
            if (xApply) m_session.replaceSection(name, fields.mid(2));
            ++result.valid;
            result.validBytes = at;
            continue;
        }
        // Each remaining kind names a grid in field 1; a name the session lacks ends the walk.
        Shape *shape = shapeOf(fields.value(1));
        if (!shape) {
            damaged(line, QStringLiteral("unbekannte Tabelle"));
            break;
        }
        qint64 a = 0, b = 0;
        // a and b are 64-bit, so an oversized number fails the range checks below rather than
        // wrapping in the int casts.
        bool ok = fields.size() >= 3 && number(fields.at(2), a);
        if (kind == QLatin1String("R")) {
            // Within the grid or one past it; no more cells than columns.
            ok = ok && a >= 0 && a <= shape->rows && fields.size() - 3 <= shape->cols &&
                 (a < shape->rows || total < maxRows());
            if (ok && a == shape->rows) ++shape->rows, ++total;
            if (ok && xApply) {
                if (a >= shape->grid->gridRowCount()) shape->grid->setGridRowCount(int(a) + 1);
                shape->grid->setRowCells(int(a), fields.mid(3));
            }
        } else if (kind == QLatin1String("I")) {
            // Rows may be inserted before row 1 up to one past the last row, never before row 0,
            // and not beyond maxRows() in total.
            ok = ok && fields.size() == 4 && number(fields.at(3), b) && a >= 1 &&
                 a <= shape->rows && b >= 1 && b <= maxRows() - total;
            if (ok) shape->rows += int(b), total += b;
            if (ok && xApply) shape->grid->insertGridRows(int(a), int(b));
        } else if (kind == QLatin1String("D")) {
            // Example: with 5 rows, D 2 3 removes rows 2 to 4; D 2 4 is rejected because only 3
            // rows follow row 2.
            ok = ok && fields.size() == 4 && number(fields.at(3), b) && a >= 1 && a < shape->rows &&
                 b >= 1 && b <= shape->rows - a;
            if (ok) shape->rows -= int(b), total -= b;
            if (ok && xApply) shape->grid->removeGridRows(int(a), int(b));
        } else if (kind == QLatin1String("Z")) {
            // The new row count may use what the other grids leave free of maxRows(); the grid
            // gets b empty rows, which the R records that follow fill.
            ok = ok && fields.size() == 4 && number(fields.at(3), b) && a >= 1 &&
                 a <= maxColumns() && b >= 1 && b <= maxRows() - (total - shape->rows);
            if (ok) total += b - shape->rows, shape->rows = int(b), shape->cols = int(a);
            if (ok && xApply) shape->grid->setContents(int(a), QList<QStringList>(b));
        } else {
            ok = false;
        }
        // The first bad record stops the walk: nothing after it is checked, counted or applied.
        if (!ok) {
            damaged(line, QStringLiteral("ungültiger Eintrag"));
            break;
        }
        ++result.valid;
        result.validBytes = at;
    }
    m_replaying = false;
    return result;
}
