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

#include <QFileInfo>
#include <QUndoCommand>

// One edit: what it changed, put back by undo and again by redo. The edit
// itself has run when the command is pushed.
class Workbench::EditCommand : public QUndoCommand {
public:
    EditCommand(Workbench &xBench, const QString &xName, StudyChange xChange)
        : QUndoCommand(xName), m_bench(xBench), m_change(std::move(xChange)) {}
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

    // The points the work-element list records (Enter with an empty buffer,
    // "Enter+Stop" with a click or a number, "ZA+Stop", "PLZ+Stop", an
    // interruption chosen) are edits like "Messung".
    WorkElementHooks &hooks = m_work->hooks();
    const QString point = QStringLiteral("Messpunkt");
    if (auto record = hooks.recordPoint)
        hooks.recordPoint = [this, point, record] { edit(point, record); };
    if (auto record = hooks.recordForElement)
        hooks.recordForElement = [this, point, record](int xElement) {
            edit(point, [&] { record(xElement); });
        };
    if (auto record = hooks.recordWithItem)
        hooks.recordWithItem = [this, point, record](const QString &xZart, const QString &xVorg) {
            edit(point, [&] { record(xZart, xVorg); });
        };
    if (auto chosen = hooks.timeTypeChosen)
        hooks.timeTypeChosen = [this, chosen](const QString &xItem) {
            edit(QStringLiteral("Unterbrechung"), [&] { chosen(xItem); });
        };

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

bool Workbench::edit(const QString &xName, const std::function<void()> &xChange) {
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
    const QString name = m_innerName.isEmpty() ? xName : m_innerName;
    m_innerName.clear();
    if (changed) m_stack.push(new EditCommand(*this, name, std::move(change)));
    if (m_savedInEdit) m_stack.setClean();
    m_savedInEdit = false;
    syncModified();
    return changed;
}

void Workbench::applyChange(const StudyChange &xChange, bool xUndo) {
    m_restoring = true;
    if (xUndo)
        xChange.undo(*m_session);
    else
        xChange.redo(*m_session);
    followVideoEntry();
    // The markers of the recording page and the caption of "Lösch Pos" as
    // the restored state has them; the work-element selection follows the
    // measured row again.
    m_engine->resetForStudy();
    m_engine->SyncAA();
    m_restoring = false;
    emit studyRestored();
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
    const bool changed = edit(QStringLiteral("Video öffnen"), [&] {
        m_session->setHeaderValue(QStringLiteral("DOD_vdLen"), QString());
        m_session->setVideoFile(xFile);
        m_session->setRecordValue(videoRecord(*m_session), QStringLiteral("MEDIA"),
                                  m_session->mediaStoredForm(xFile));
        shown = m_playback->OpenFile(xFile);
    });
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
    m_journal->stop();
    const QString previous = m_session->studyPath();
    m_session->setStudyPath(xFile);
    if (!m_session->vReadDatList(xFile)) {
        m_session->setStudyPath(previous);
        m_journal->begin(previous, true);
        return false;
    }
    m_engine->resetForStudy();
    if (!m_journal->hasChanges(xFile)) m_journal->begin(xFile);
    return true;
}

int Workbench::restoreJournal() {
    const QString study = m_session->studyPath();
    m_journal->stop();
    const int applied = m_journal->replay(study);
    if (applied > 0) {
        // The recording goes on from the restored points.
        m_session->MWInit(m_session->StringGrid1);
        m_engine->resetForStudy();
        markUnsaved();
    }
    m_journal->begin(study, true);
    return applied;
}

void Workbench::markUnsaved() {
    // Nothing on the stack leads back to the file.
    m_stack.resetClean();
    syncModified();
}

void Workbench::discardJournal() {
    const QString study = m_session->studyPath();
    m_journal->discard(study);
    m_journal->begin(study);
}

bool Workbench::saveStudy(const QString &xFile) {
    if (!m_session->DatenSpeichern(xFile)) return false;
    m_session->setStudyPath(xFile);
    return true;
}

qsizetype Workbench::undoBytes() const {
    qsizetype n = 0;
    for (int i = 0; i < m_stack.count(); ++i)
        n += static_cast<const EditCommand *>(m_stack.command(i))->bytes();
    return n;
}
