#include "study/recovery_journal.h"

#include "common/sections.h"
#include "common/string_grid.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace {

const char kMagic[] = "ZZJ1";
const char kUnsavedName[] = "unbenannt.dod";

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

RecoveryJournal::RecoveryJournal(StudySession &xSession, QObject *parent)
    : QObject(parent), m_session(xSession), m_timer(new QTimer(this)) {
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { flush(); });
}

RecoveryJournal::~RecoveryJournal() {
    if (m_active) flush();
}

QList<StringGrid *> RecoveryJournal::grids() const {
    StudySession &s = m_session;
    return {&s.StringGrid1, &s.StringGrid2, &s.StringGrid3, &s.StringGridAA, &s.StringGridO};
}

StringGrid *RecoveryJournal::gridNamed(const QString &xName) const {
    for (StringGrid *g : grids())
        if (g->objectName() == xName) return g;
    return nullptr;
}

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
    if (!journal.isFile() || journal.size() <= qint64(sizeof(kMagic))) return false;
    const QFileInfo study(xStudy);
    return xStudy.isEmpty() || !study.exists() || journal.lastModified() >= study.lastModified();
}

void RecoveryJournal::begin(const QString &xStudy, bool xKeep) {
    stop();
    m_file = journalFile(xStudy);
    m_pending.clear();
    if (!xKeep) QFile::remove(m_file);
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
        m_connections << connect(g, &StringGrid::gridReplaced, this, [this, g] {
            append({QStringLiteral("Z"), g->objectName(), QString::number(g->gridColumnCount()),
                    QString::number(g->gridRowCount())});
            appendRows(g, 0, g->gridRowCount() - 1);
        });
    }
    // A study saved under another name goes on with its own journal.
    m_connections << connect(&m_session, &StudySession::studySaved, this,
                             [this](const QString &xFile) { begin(xFile); });
    m_active = true;
    m_timer->start();
}

void RecoveryJournal::stop() {
    if (m_active) flush();
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_timer->stop();
    m_active = false;
}

void RecoveryJournal::discard(const QString &xStudy) {
    const QString file = journalFile(xStudy);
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
    for (int r = std::max(0, xFirst); r <= xLast && r < xGrid->gridRowCount(); ++r) {
        QStringList fields{QStringLiteral("R"), name, QString::number(r)};
        fields += xGrid->rowCells(r);
        append(fields);
    }
}

void RecoveryJournal::append(const QStringList &xFields) {
    if (m_replaying || m_session.isLoading()) return;
    QString line;
    for (qsizetype i = 0; i < xFields.size(); ++i) {
        if (i > 0) line += u'\t';
        line += escaped(xFields.at(i));
    }
    m_pending += line.toUtf8();
    m_pending += '\n';
}

bool RecoveryJournal::flush() {
    if (!m_active) return true;
    if (m_session.headerList() != m_header) {
        m_header = m_session.headerList();
        append(QStringList{QStringLiteral("H")} + m_header);
    }
    // The text changed (a list not written keeps sharing its lines with the
    // copy kept here): its records as they are now.
    const QStringList &text = m_session.storedText();
    if (text.constData() != m_text.constData() || text.size() != m_text.size()) {
        QHash<QString, QStringList> now = textSections();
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
    const bool fresh = !file.exists() || file.size() == 0;
    if (fresh) QDir().mkpath(QFileInfo(m_file).path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    if (fresh) file.write(QByteArray(kMagic) + '\n');
    const bool written = file.write(m_pending) == m_pending.size() && file.flush();
    // On disk, not only in the system's buffers: the journal is for when
    // the computer goes down.
    if (written) ::fsync(file.handle());
    file.close();
    if (written) m_pending.clear();
    return written;
}

int RecoveryJournal::replay(const QString &xStudy) {
    QFile file(journalFile(xStudy));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray data = file.readAll();
    if (!data.startsWith(QByteArray(kMagic) + '\n')) return 0;
    m_replaying = true;
    int applied = 0;
    qsizetype at = qsizetype(sizeof(kMagic));
    while (at < data.size()) {
        const qsizetype end = data.indexOf('\n', at);
        if (end < 0) break; // cut off by the crash
        const QString line = QString::fromUtf8(data.constData() + at, end - at);
        at = end + 1;
        QStringList fields;
        for (const QStringView f : QStringView(line).split(u'\t'))
            fields << unescaped(f);
        const QString kind = fields.value(0);
        if (kind == QLatin1String("H")) {
            m_session.headerList() = fields.mid(1);
            ++applied;
            continue;
        }
        if (kind == QLatin1String("S")) {
            m_session.replaceSection(fields.value(1), fields.mid(2));
            ++applied;
            continue;
        }
        StringGrid *g = gridNamed(fields.value(1));
        if (!g) continue;
        const int a = fields.value(2).toInt(), b = fields.value(3).toInt();
        if (kind == QLatin1String("R") && a >= 0) {
            if (a >= g->gridRowCount()) g->setGridRowCount(a + 1);
            g->setRowCells(a, fields.mid(3));
        } else if (kind == QLatin1String("I")) {
            g->insertGridRows(a, b);
        } else if (kind == QLatin1String("D")) {
            g->removeGridRows(a, b);
        } else if (kind == QLatin1String("Z")) {
            g->setContents(a, QList<QStringList>(std::max(1, b)));
        } else {
            continue;
        }
        ++applied;
    }
    m_replaying = false;
    return applied;
}
