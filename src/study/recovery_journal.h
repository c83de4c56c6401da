// The recovery journal of an open study: every change to the tables a save
// writes (a measuring point, an edit, a deletion) and to the header list is
// appended to a file beside the study within a second and flushed to disk;
// a save removes it. After a crash, the study as it was a second before can
// be restored by replaying the journal over the file. The journal never
// replaces the study by itself.
//
// File: a line "ZZJ1", then one change a line, fields separated by tabs
// (tabs, line breaks and backslashes inside a cell escaped with "\"):
//   R grid row cells...   the row's cells as they are now
//   I grid row count      rows inserted before row
//   D grid row count      rows removed from row on
//   Z grid columns rows   the grid replaced (its rows follow as R lines)
//   H lines...            the header list
//   S name lines...       a section of the document text that no grid
//                         writes (a record such as the study's header
//                         record) as it is now; without lines: removed
// A line without its line end (cut by the crash) is not replayed.
//
// A journal is checked before anything of it is replayed: every record must
// name a grid of the study and fit the grid as the records before it left it
// (rows within the grid or one past it, counts within what a study may hold).
// From the first record that does not, nothing is replayed: the journal is
// damaged, and what follows cannot be placed.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class StringGrid;
class StudySession;

// What a look through a journal found.
struct JournalScan {
    int valid = 0;         // records before the first damaged one
    qint64 validBytes = 0; // where they end in the file
    int badLine = 0;       // line of the first damaged record (the first line is 1), 0: none
    QString reason;        // what is wrong with it
    bool damaged() const { return badLine > 0; }
};

class RecoveryJournal : public QObject {
    Q_OBJECT
public:
    explicit RecoveryJournal(StudySession &xSession, QObject *parent = nullptr);
    ~RecoveryJournal() override;

    // Where a study without a file keeps its journal.
    void setUnsavedDirectory(const QString &xDir) { m_unsavedDir = xDir; }
    // The journal of xStudy (empty: of a study without a file).
    QString journalFile(const QString &xStudy) const;
    // Whether the journal of xStudy holds changes newer than the study file.
    bool hasChanges(const QString &xStudy) const;
    // Checks the journal of xStudy against the session, which has just read
    // xStudy, without changing anything.
    JournalScan scan(const QString &xStudy);
    // Replays the journal of xStudy over the session, which has just read
    // xStudy, up to its first damaged record, and cuts the journal after the
    // last record replayed (a damaged rest, or a line cut by the crash, would
    // swallow the changes appended next); the number of changes applied
    // (0: nothing to restore).
    int replay(const QString &xStudy);

    // The most rows all grids of a study may hold together, and the most
    // columns of one grid: what the loader accepts of a study.
    static int maxRows();
    static int maxColumns();
    // Records the session's changes from now on into the journal of xStudy;
    // an existing journal is removed unless xKeep (a restored study goes on
    // where its journal ended).
    void begin(const QString &xStudy, bool xKeep = false);
    // Records nothing more; the journal file stays.
    void stop();
    // Removes the journal of xStudy.
    void discard(const QString &xStudy);
    // Writes what is pending now (a timer does every second).
    bool flush();
    bool active() const { return m_active; }

private:
    QList<StringGrid *> grids() const;
    StringGrid *gridNamed(const QString &xName) const;
    void rowsEdited(StringGrid *xGrid, int xFirst, int xLast);
    void append(const QStringList &xFields);
    void appendRows(StringGrid *xGrid, int xFirst, int xLast);
    // Walks the journal of xStudy, checking each record; applies the valid
    // ones when xApply.
    JournalScan walk(const QString &xStudy, bool xApply);

    StudySession &m_session;
    QString m_unsavedDir;
    QString m_file;
    QByteArray m_pending;
    QStringList m_header;
    // The sections of the document text that no grid writes, as last
    // journaled, and the text they were taken from.
    QHash<QString, QStringList> m_sections;
    QStringList m_text;
    QHash<QString, QStringList> textSections() const;
    QTimer *m_timer;
    bool m_active = false;
    bool m_replaying = false;
    QList<QMetaObject::Connection> m_connections;
};
