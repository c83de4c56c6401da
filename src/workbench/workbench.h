// The workbench: one open study and everything that works on it without a
// widget. It owns the study session, the work elements, the study clock, the
// recording engine, the disturbances, the recovery journal and the playback
// control, plus the undo stack of the study's edits. The windows are views
// over it: the main window attaches the player and itself to the playback
// control. The core objects reach each other here, never through a window:
// the playback control is the session's MainWindowLink, so the recording
// moves and asks the player directly, and playback moves the recording's
// rows directly. The command-line program uses it without a player; tests
// may give a MainWindowLink of their own that stands in for the player.
//
// The one door. Opening a study, restoring or discarding its journal, a new
// study, saving, closing, recording a point and every edit are calls of the
// workbench, made alike by the windows and the command-line program; nobody
// else loads or saves the study. The work elements record through it (it is
// their PointRecorder). Views redraw on its signals.
//
// The edit path. Every change of the study runs through edit(name, change):
// the change runs, what it changed is found (StudyChange) and pushed as one
// undoable command named for the user; an edit that changes nothing pushes
// nothing. Undo and redo put the rows, header values and text lines back and
// with them the recording state, so the next "Messung" goes on from the
// tables as they are now.
//
// Modified follows the stack: the study is modified exactly when the stack
// is away from the state last saved or opened. Saving marks the stack clean,
// opening (or starting) another study empties it; the session's own flag
// (which the core keeps for use without a workbench) is written from the
// stack. Only a core change made outside any edit could set it by hand: the
// next edit then keeps the saved state out of undo's reach.
#pragma once

#include "common/ui_helpers.h"
#include "study/point_recorder.h"
#include "study/study_clock.h"
#include "workbench/study_change.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class DataModule;
class Disturbances;
class MainWindowLink;
class PlaybackControl;
class RecordingEngine;
class RecoveryJournal;
class StudySession;
class TimeUnits;
class UserDialogs;
class WorkElements;

class Workbench : public QObject, public PointRecorder {
    Q_OBJECT
public:
    // The commands the stack keeps at most. A single edit of a study of
    // 100 000 points (a point recorded or deleted, a cell, a header value)
    // keeps a few rows: bench_workbench measures 1 000 of them well below
    // the 10 MB the stack may take.
    static constexpr int kUndoLimit = 1000;
    // Edits of the same places under the same name within this time are one
    // step for undo.
    static constexpr qint64 kMergeMs = 1000;

    // Time sources of the study clock and of the repeat guards; the defaults
    // are the real clocks (tests set their own).
    struct Clocks {
        RepeatGuard::Clock guard = RepeatGuard::steadyMilliseconds;
        StudyClock::Ticks ticks;
        StudyClock::Now now;
    };

    // The study's player is the playback control (without a player until
    // one is attached).
    Workbench(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs,
              QObject *parent = nullptr);
    // The study's player is xMain (a stand-in); the playback control still
    // moves the rows.
    Workbench(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs, MainWindowLink &xMain,
              QObject *parent = nullptr);
    Workbench(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs, MainWindowLink &xMain,
              const Clocks &xClocks, QObject *parent = nullptr);
    ~Workbench() override;

    StudySession &session() { return *m_session; }
    WorkElements &workElements() { return *m_work; }
    StudyClock &studyClock() { return *m_clock; }
    RecordingEngine &recordingEngine() { return *m_engine; }
    Disturbances &disturbances() { return *m_disturbances; }
    RecoveryJournal &journal() { return *m_journal; }
    PlaybackControl &playback() { return *m_playback; }
    QUndoStack &undoStack() { return m_stack; }

    // Runs xChange as one edit named xName (the text after "Rückgängig:").
    // True when it changed the study (a command was pushed). An edit inside
    // an edit is part of the outer one, and gives the whole its name.
    // A key or click handed on to the work elements that records a point
    // is named for the point; a command that records points itself keeps
    // its own name (Naming::Own).
    enum class Naming { ByInnerEdit, Own };
    bool edit(const QString &xName, const std::function<void()> &xChange,
              Naming xNaming = Naming::ByInnerEdit);
    bool isEditing() const { return m_editDepth > 0; }
    // Whether an undo or redo is being applied.
    bool isRestoring() const { return m_restoring; }
    bool isModified() const;
    // Undo and redo of the stack; whoever offers them to the user calls
    // these (they keep a change made outside the edit path modified).
    void undo();
    void redo();

    // --- The study in and out ------------------------------------------------

    // Reads study xFile into the open study and resets the recording; the
    // stack starts empty. The study given up has no journal left to restore.
    // A study whose video is missing runs without one (the previous video
    // closed; told to the user when a player is attached). A journal with
    // changes newer than the study is left as it is (journalPending:
    // restoreJournal or discardJournal decide); otherwise the study's
    // changes are journaled from now on. False when the document was
    // refused: the open study stays, journaled as before.
    bool openStudy(const QString &xFile);
    // Whether the open study's journal holds changes newer than its file.
    bool journalPending() const;
    // Replays the journal of the open study over it (the study as it was a
    // second before the program ended; the player at its last point); the
    // number of changes applied. The restored study is modified: nothing on
    // the stack leads back to the file.
    int restoreJournal();
    // Throws the journal of the open study away; journaled anew from now.
    void discardJournal();
    // A new empty study in place of the open one (the caller has asked about
    // the open one); its changes go to the journal of studies without a file.
    void newStudy();
    // The changes of the open study are thrown away on purpose (it is closed
    // or replaced next): nothing to restore, nothing to ask again.
    void abandonChanges();

    // The data window closes for good: a modified study with a file is
    // offered to be saved (always with "Abbrechen": no key throws a study
    // away), then its time origin goes, the clock stops and the study path
    // is cleared.
    void closeStudy();

    // Where "Speichern" writes: into the study's file (a study without one
    // asks for a file), or into a file the user chooses ("Speichern unter").
    enum class SaveTarget { StudyFile, ChosenFile };
    // Saves the open study; a study without work elements is not saved.
    // True when it was written (the stack is then clean and the study's file
    // is the one written); false when the user cancelled or the write
    // failed: the study stays as modified as it was.
    bool saveStudy(SaveTarget xTarget);
    // Saves the open study into xFile without asking.
    bool saveStudy(const QString &xFile);
    // Another video for the open study, opened: an edit of the video the
    // study names ("Video öffnen").
    void chooseVideo(const QString &xFile);
    // Whether the study's changes go into a recovery journal (the windows);
    // the command-line program keeps none.
    void setJournaling(bool xOn) { m_journaling = xOn; }

    // --- Recording ---------------------------------------------------------------

    // A measuring point is one edit ("Messpunkt"), whoever asks for it:
    // "Messung", Enter, the work-element list's recordings, the direct dial,
    // the proposals. What the request leaves open the engine chooses; a
    // point asked for without an element between the last point and the
    // second open proposal closes the first proposal's element and cycle.
    // Nothing is recorded while an undo or redo is applied.
    bool recordPoint(const PointRequest &xPoint) override;
    void recordInterruption(const QString &xItem) override;
    void elementChosen(int xElement, int xHow) override;
    bool clockRuns() const override;
    // The open proposal a point recorded without an element takes, from
    // just after media time `after` to just before `before`.
    struct OpenProposal {
        qint64 after = 0;
        qint64 before = std::numeric_limits<qint64>::max();
        int element = 0;
        int cycle = 0;
        // A confirmed interruption: the point begins it, and this point
        // (marked "-") ends it, in the same edit.
        std::optional<PointRequest> resumes;
        // Not empty: a point here records nothing, and the user is told this.
        QString refusal;
    };
    void setOpenProposal(std::optional<OpenProposal> xProposal) { m_proposal = xProposal; }

    // The memory the commands on the stack hold.
    qsizetype undoBytes() const;

signals:
    // A study is about to be read (views put away what belongs to the
    // study they show), and one was read, or a new one started (views show
    // it from the start).
    void studyAboutToOpen();
    void studyOpened();
    void modifiedChanged(bool modified);
    // An edit, an undo or a redo changed the study: views redraw what the
    // delta names (the grid models announce their own rows as well).
    void studyChanged(const StudyDelta &delta);

private:
    class EditCommand;
    void build(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs, MainWindowLink *xMain,
               const Clocks &xClocks);
    void applyChange(const StudyChange &xChange, bool xUndo);
    void syncModified();
    void keepOutsideChanges();
    void followVideoEntry();

    // First made, last gone: the session refers to it as its player.
    std::unique_ptr<PlaybackControl> m_playback;
    std::unique_ptr<StudySession> m_session;
    std::unique_ptr<WorkElements> m_work;
    std::unique_ptr<StudyClock> m_clock;
    std::unique_ptr<RecordingEngine> m_engine;
    std::unique_ptr<Disturbances> m_disturbances;
    std::unique_ptr<RecoveryJournal> m_journal;
    QUndoStack m_stack;
    int m_editDepth = 0;
    bool m_restoring = false;
    bool m_unmerged = false; // the edit being made is not merged with the one before
    bool m_savedInEdit = false;
    QString m_innerName; // the name of an edit made inside the running one
    std::optional<OpenProposal> m_proposal;
    bool m_journaling = true;
    RepeatGuard::Clock m_now; // times the edits that may merge
    bool m_modified = false;
};
