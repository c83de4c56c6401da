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
// The edit path. Every change of the study runs through edit(name, change):
// the change runs, what it changed is found (StudyChange) and pushed as one
// undoable command named for the user; an edit that changes nothing pushes
// nothing. Undo and redo put the rows, header values and text lines back and
// with them the recording state, so the next "Messung" goes on from the
// tables as they are now.
//
// Modified follows the stack: the study is modified exactly when the stack
// is away from the state last saved or opened. Saving marks the stack clean,
// opening (or starting) another study empties it. A change made outside the
// edit path still sets the session's modified flag by hand; the next edit
// sees that and makes the saved state unreachable by undoing, so such a
// change is never silently taken for saved.
#pragma once

#include "common/ui_helpers.h"
#include "study/study_clock.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <memory>

class DataModule;
class Disturbances;
class MainWindowLink;
class PlaybackControl;
class RecordingEngine;
class RecoveryJournal;
class StudyChange;
class StudySession;
class TimeUnits;
class UserDialogs;
class WorkElements;

class Workbench : public QObject {
    Q_OBJECT
public:
    // The commands the stack keeps at most. A single edit of a study of
    // 100 000 points (a point recorded or deleted, a cell, a header value)
    // keeps a few rows: bench_workbench measures 1 000 of them well below
    // the 10 MB the stack may take.
    static constexpr int kUndoLimit = 1000;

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
    bool edit(const QString &xName, const std::function<void()> &xChange);
    bool isEditing() const { return m_editDepth > 0; }
    // Whether an undo or redo is being applied.
    bool isRestoring() const { return m_restoring; }
    bool isModified() const;
    // Undo and redo of the stack; whoever offers them to the user calls
    // these (they keep a change made outside the edit path modified).
    void undo();
    void redo();

    // Reads study xFile as the session does and resets the recording; the
    // stack starts empty. A journal with changes newer than the study is
    // left as it is (restoreJournal or discardJournal decide); otherwise
    // the study's changes are journaled from now on. False when the
    // document was refused: the open study stays.
    bool openStudy(const QString &xFile);
    // Replays the journal of the open study over it (the study as it was a
    // second before the program ended); the number of changes applied. The
    // restored study is modified.
    int restoreJournal();
    void discardJournal();
    // The study now differs from its file in a way no command leads back
    // from (restored from the journal by its owner): modified until saved.
    void markUnsaved();
    // Saves the open study into xFile; the stack is clean when it succeeded.
    bool saveStudy(const QString &xFile);
    // Another video for the open study, opened: an edit of the video the
    // study names ("Video öffnen").
    void chooseVideo(const QString &xFile);

    // The memory the commands on the stack hold.
    qsizetype undoBytes() const;

signals:
    void modifiedChanged(bool modified);
    // An undo or redo has put the study back as the named edit found or
    // left it: views redraw what they show of it.
    void studyRestored();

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
    bool m_savedInEdit = false;
    QString m_innerName; // the name of an edit made inside the running one
    bool m_modified = false;
};
