#include "workbench/workbench.h"

#include "playback/playback_control.h"
#include "study/data_module.h"
#include "study/disturbances.h"
#include "study/recording_engine.h"
#include "study/recovery_journal.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "workbench/study_change.h"

#include "common/installation.h"
#include "common/messages.h"
#include "common/string_grid.h"
#include "common/user_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoCommand>

// One edit: what it changed, put back by undo and again by redo. The edit
// itself has run when the command is pushed.
class Workbench::EditCommand : public QUndoCommand {
public:
    EditCommand(Workbench &xBench, const QString &xName, StudyChange xChange, qint64 xAt,
                bool xMergeable)
        : QUndoCommand(xName), m_bench(xBench), m_change(std::move(xChange)), m_at(xAt),
          m_mergeable(xMergeable) {}
    int id() const override { return m_mergeable ? 1 : -1; }
    // The same edit again within a second (typing into one cell, turning a
    // spin box, dragging a point) is one step for undo.
    bool mergeWith(const QUndoCommand *xOther) override {
        const auto *next = static_cast<const EditCommand *>(xOther);
        if (next->text() != text() || next->m_at - m_at > kMergeMs || next->m_at < m_at)
            return false;
        if (!m_change.absorb(next->m_change)) return false;
        m_at = next->m_at;
        return true;
    }
    const StudyChange &change() const { return m_change; }
    void undo() override { m_bench.applyChange(m_change, true); }
    void redo() override {
        if (m_done) {
            m_bench.applyChange(m_change, false);
            return;
        }
        m_done = true;
    }
    qsizetype bytes() const { return m_change.bytes(); }

private:
    Workbench &m_bench;
    StudyChange m_change;
    qint64 m_at; // when the edit (or the last one merged into it) was made
    bool m_mergeable;
    bool m_done = false;
};

Workbench::Workbench(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs, QObject *parent)
    : QObject(parent) {
    build(xData, xUnits, xDialogs, nullptr, Clocks());
}

Workbench::Workbench(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs,
                     MainWindowLink &xMain, QObject *parent)
    : QObject(parent) {
    build(xData, xUnits, xDialogs, &xMain, Clocks());
}

Workbench::Workbench(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs,
                     MainWindowLink &xMain, const Clocks &xClocks, QObject *parent)
    : QObject(parent) {
    build(xData, xUnits, xDialogs, &xMain, xClocks);
}

void Workbench::build(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs,
                      MainWindowLink *xMain, const Clocks &xClocks) {
    m_now = xClocks.guard;
    m_playback = std::make_unique<PlaybackControl>(xUnits, xDialogs);
    m_session =
        std::make_unique<StudySession>(xData, xUnits, xDialogs, xMain ? *xMain : *m_playback);
    m_work = std::make_unique<WorkElements>(*m_session, xClocks.guard);
    m_clock = std::make_unique<StudyClock>(*m_session, xClocks.ticks, xClocks.now);
    m_engine = std::make_unique<RecordingEngine>(*m_session, *m_work, m_clock.get(), xClocks.guard);
    m_disturbances = std::make_unique<Disturbances>(*m_session, *m_engine);
    m_journal = std::make_unique<RecoveryJournal>(*m_session);
    m_journal->setUnsavedDirectory(xData.installation().UserParDir);
    m_playback->setStudy(m_session.get(), m_engine.get(), m_clock.get());
    // Positioning from the tables sets the row the next play-to-next runs to.
    PlaybackControl *playback = m_playback.get();
    connect(m_engine.get(), &RecordingEngine::rowPositioned, playback,
            [playback](double xPos) { playback->setRowProgressive(xPos); });

    // Keys, clicks and list choices of the work elements record through
    // the workbench, as edits.
    m_work->setRecorder(this);

    m_stack.setUndoLimit(kUndoLimit);
    connect(&m_stack, &QUndoStack::indexChanged, this, [this] { syncModified(); });
    connect(&m_stack, &QUndoStack::cleanChanged, this, [this] { syncModified(); });
    connect(m_session.get(), &StudySession::studySaved, this, [this] {
        // Saved in the middle of an edit: the file holds what the edit
        // leaves, which is clean once its command is on the stack.
        if (m_editDepth > 0)
            m_savedInEdit = true;
        else
            m_stack.setClean();
        syncModified();
    });
    connect(m_session.get(), &StudySession::studyOpened, this, [this] {
        m_stack.clear();
        syncModified();
    });
}

Workbench::~Workbench() {
    // The commands refer to the session: they go first.
    m_stack.clear();
    m_journal.reset();
    m_disturbances.reset();
    m_engine.reset();
    m_clock.reset();
    m_work.reset();
    m_session.reset();
    m_playback.reset();
}

bool Workbench::isModified() const {
    return m_session->isModified();
}

void Workbench::syncModified() {
    // The session's own flag was set by hand wherever the study changed;
    // inside the edit path the stack decides.
    const bool modified = !m_stack.isClean();
    m_session->setModified(modified);
    if (modified != m_modified) {
        m_modified = modified;
        emit modifiedChanged(modified);
    }
}

void Workbench::keepOutsideChanges() {
    // A change made outside the edit path left the study modified while the
    // stack stands at the saved state: undoing or redoing must not take that
    // state for the saved one any more.
    if (m_session->isModified() && m_stack.isClean()) m_stack.resetClean();
}

void Workbench::undo() {
    if (m_editDepth > 0 || m_restoring || !m_stack.canUndo()) return;
    keepOutsideChanges();
    m_stack.undo();
}

void Workbench::redo() {
    if (m_editDepth > 0 || m_restoring || !m_stack.canRedo()) return;
    keepOutsideChanges();
    m_stack.redo();
}

bool Workbench::edit(const QString &xName, const std::function<void()> &xChange,
                     Naming xNaming) {
    if (m_editDepth > 0 || m_restoring) {
        // The edit inside names the whole: a key or click handed on to the
        // work elements that records a point is a "Messpunkt".
        if (m_editDepth > 0) m_innerName = xName;
        xChange();
        return false;
    }
    keepOutsideChanges();
    const StudyChange::Before before(*m_session);
    m_savedInEdit = false;
    m_innerName.clear();
    ++m_editDepth;
    xChange();
    --m_editDepth;
    StudyChange change(before, *m_session);
    const bool changed = !change.isEmpty();
    const QString name =
        m_innerName.isEmpty() || xNaming == Naming::Own ? xName : m_innerName;
    m_innerName.clear();
    StudyDelta delta;
    if (changed) {
        delta = change.delta();
        m_stack.push(
            new EditCommand(*this, name, std::move(change), m_now ? m_now() : 0, !m_unmerged));
    }
    if (m_savedInEdit) m_stack.setClean();
    m_savedInEdit = false;
    syncModified();
    if (changed) emit studyChanged(delta);
    return changed;
}

void Workbench::applyChange(const StudyChange &xChange, bool xUndo) {
    m_restoring = true;
    const QString start = m_session->headerValue(QStringLiteral("DOD_START"));
    if (xUndo)
        xChange.undo(*m_session);
    else
        xChange.redo(*m_session);
    followVideoEntry();
    // The study's start moved back or again ("Startpos"): the time origin
    // and its caption follow.
    if (m_session->headerValue(QStringLiteral("DOD_START")) != start) m_session->SetStart();
    // The markers of the recording page and the caption of "Lösch Pos" as
    // the restored state has them; the work-element selection follows the
    // measured row again.
    m_engine->resetForStudy();
    m_engine->SyncAA();
    m_restoring = false;
    StudyDelta delta = xChange.delta();
    delta.restored = true;
    emit studyChanged(delta);
}

namespace {

// The header record that names the study's video (as a save writes it).
QString videoRecord(const StudySession &xSession) {
    return xSession.workElementTable().startsWith(QLatin1String("ZEMKZT"))
               ? QStringLiteral("ZEMKZT00")
               : QStringLiteral("ZEMKSV02");
}

} // namespace

void Workbench::chooseVideo(const QString &xFile) {
    bool shown = false;
    // A step of its own: a choice taken back must not take an earlier one
    // with it.
    m_unmerged = true;
    const bool changed = edit(QStringLiteral("Video öffnen"), [&] {
        m_session->setHeaderValue(QStringLiteral("DOD_vdLen"), QString());
        m_session->setVideoFile(xFile);
        m_session->setRecordValue(videoRecord(*m_session), QStringLiteral("MEDIA"),
                                  m_session->mediaStoredForm(xFile));
        shown = m_playback->OpenFile(xFile);
    });
    m_unmerged = false;
    if (shown || !changed) return;
    // A video that cannot be shown (the player has said why) is no choice:
    // taken back (the study's own video shown again), and nothing is left
    // to redo.
    m_stack.undo();
    const_cast<QUndoCommand *>(m_stack.command(m_stack.count() - 1))->setObsolete(true);
    m_stack.redo();
}

void Workbench::followVideoEntry() {
    // The video the restored entry names, found where the study looks for
    // it (as named, else beside the study), is the one shown.
    const QString entry = m_session->recordValue(videoRecord(*m_session), QStringLiteral("MEDIA"));
    QString file = m_session->mediaExpanded(entry);
    if (!file.isEmpty() && !QFileInfo(file).isFile()) {
        const QString beside =
            QFileInfo(m_session->studyPath()).absolutePath() + u'/' + QFileInfo(file).fileName();
        file = !m_session->studyPath().isEmpty() && QFileInfo(beside).isFile() ? beside : QString();
    }
    const QString shown = m_session->videoFile();
    if (file == shown || (!file.isEmpty() && QFileInfo(file).canonicalFilePath() ==
                                                 QFileInfo(shown).canonicalFilePath()))
        return;
    m_session->setVideoFile(file);
    if (file.isEmpty())
        m_playback->closeVideo();
    else
        m_playback->OpenFile(file);
}

bool Workbench::openStudy(const QString &xFile) {
    // The open study has been given up (saved, thrown away or unchanged):
    // once another takes its place, its journal has nothing left to restore.
    const bool replacing = m_journal->active();
    m_journal->stop();
    const QString previous = m_session->studyPath();
    const QString previousVideo = m_session->videoFile();
    m_session->setStudyPath(xFile);
    // The player's reports of the video being opened belong to no row yet.
    m_playback->setEventsSuppressed(true);
    emit studyAboutToOpen();
    const bool read = m_session->vReadDatList(xFile);
    if (read) {
        m_engine->resetForStudy();
        // A study whose video is missing runs without one: the previous
        // study's video must not take its points.
        if (m_session->videoFile().isEmpty() && !previousVideo.isEmpty() &&
            !m_playback->videoPath().isEmpty())
            m_playback->closeVideo();
    } else {
        // A document that was refused leaves the open study as it was.
        m_session->setStudyPath(previous);
    }
    m_playback->setEventsSuppressed(false);
    if (!read) {
        if (m_journaling) m_journal->begin(previous, true);
        return false;
    }
    emit studyOpened();
    // A study that names a video nobody can find says so: the user learns
    // why the clock runs instead of the video.
    if (m_playback->player() && m_session->videoFile().isEmpty() &&
        !m_session->loadedMedia().trimmed().isEmpty()) {
        const UserDialogs &d = m_session->dialogs();
        m_session->dialogs().message(
            d.tr(QStringLiteral("Das Video der Zeitstudie wurde nicht gefunden: %1"))
                .arg(QDir::toNativeSeparators(m_session->loadedMedia())) +
            u'\n' +
            d.tr(QStringLiteral(
                "Die Zeitstudie wird ohne Video geöffnet, die Uhr misst die Zeit.")));
    }
    if (replacing) m_journal->discard(previous);
    if (m_journaling && !journalPending()) m_journal->begin(xFile);
    return true;
}

bool Workbench::journalPending() const {
    return m_journal->hasChanges(m_session->studyPath());
}

int Workbench::restoreJournal() {
    const QString study = m_session->studyPath();
    m_journal->stop();
    const int applied = m_journal->replay(study);
    if (applied > 0) {
        // The recording goes on from the restored points: the player at the
        // last of them and the elements following it.
        m_session->MWInit(m_session->StringGrid1);
        m_session->LastFZPos();
        m_engine->resetForStudy();
        // Nothing on the stack leads back to the file.
        m_stack.resetClean();
        syncModified();
    }
    // The changes from now on continue the journal where its valid part ends.
    if (m_journaling) m_journal->begin(study, true);
    return applied;
}

void Workbench::discardJournal() {
    const QString study = m_session->studyPath();
    m_journal->stop();
    m_journal->discard(study);
    if (m_journaling) m_journal->begin(study);
}

void Workbench::newStudy() {
    // Emptying the tables is no change of the study: nothing of it goes
    // into a journal, and the old study's journal has served.
    const QString previous = m_session->studyPath();
    m_journal->stop();
    emit studyAboutToOpen();
    m_session->Datei_Neu();
    m_engine->resetForStudy();
    m_journal->discard(previous);
    // The new study has no file yet: its changes go to the journal of
    // studies without one.
    m_journal->discard(QString());
    if (m_journaling) m_journal->begin(m_session->studyPath());
    emit studyOpened();
}

void Workbench::abandonChanges() {
    m_journal->discard(m_session->studyPath());
    m_stack.setClean();
    syncModified();
}

void Workbench::closeStudy() {
    StudySession &s = *m_session;
    const QString path = s.studyPath();
    if (isModified() && !path.isEmpty() && LastUsedRow(s.StringGridAA) > 0) {
        const QString text = path + QStringLiteral("\n\n") +
                             s.dataModule().messages().GetMsg(QStringLiteral("PGMP11"));
        if (s.dialogs().question(text, true) == UserDialogs::Answer::Yes)
            saveStudy(SaveTarget::StudyFile);
    }
    s.closeStudy(m_clock.get());
}

bool Workbench::saveStudy(SaveTarget xTarget) {
    const QString file = m_session->chooseSaveFile(xTarget == SaveTarget::ChosenFile);
    return !file.isEmpty() && saveStudy(file);
}

bool Workbench::saveStudy(const QString &xFile) {
    // Saving recomputes the measured values, which would reset the
    // recording: a pending "Lösch Pos" time, the direction and the markers
    // belong to the recording going on and stay.
    const StudySession::RecordingState kept = m_session->recordingState();
    const bool saved = m_session->DatenSpeichern(xFile);
    if (saved) m_session->setStudyPath(xFile);
    m_session->keepRecordingMarkers(kept);
    return saved;
}

bool Workbench::recordPoint(const PointRequest &xPoint) {
    if (m_restoring) return false;
    PointRequest point = xPoint;
    std::optional<PointRequest> resumes;
    if (m_proposal && point.element == 0 && point.timeType.isEmpty() && point.activity.isEmpty() &&
        point.interruption.isEmpty() && !m_engine->clockRuns()) {
        const qint64 at =
            point.time == PointRequest::kNow ? m_engine->currentPosition() : point.time;
        if (at > m_proposal->after && at < m_proposal->before) {
            if (!m_proposal->refusal.isEmpty()) {
                m_session->dialogs().message(m_proposal->refusal);
                return false;
            }
            point.time = at;
            point.element = m_proposal->element;
            point.cycle = m_proposal->cycle;
            resumes = m_proposal->resumes;
        }
    }
    bool recorded = false;
    edit(point.interruption.isEmpty() ? QStringLiteral("Messpunkt")
                                      : QStringLiteral("Unterbrechung"),
         [&] {
             recorded = m_engine->recordPoint(point);
             if (recorded && resumes) m_engine->recordPoint(*resumes);
         });
    return recorded;
}

void Workbench::recordInterruption(const QString &xItem) {
    if (m_restoring) return;
    edit(QStringLiteral("Unterbrechung"), [&] { m_engine->recordInterruption(xItem); });
}

void Workbench::elementChosen(int xElement, int xHow) {
    m_engine->elementChosen(xElement, xHow);
}

bool Workbench::clockRuns() const {
    return m_engine->clockRuns();
}

qsizetype Workbench::undoBytes() const {
    qsizetype n = 0;
    for (int i = 0; i < m_stack.count(); ++i)
        n += static_cast<const EditCommand *>(m_stack.command(i))->bytes();
    return n;
}
