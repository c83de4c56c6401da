// Start-up of the application before its main window: the common services
// (directories, settings), the data module (definition file, messages,
// parameters, definition store), the time units and the translator, and the
// choice of the study to open. One AppContext lives for the run; the main
// window reads everything from it. Tests build one on a temporary
// installation with scripted dialogs.
#pragma once

#include "common/installation.h"
#include "common/messages.h"
#include "common/time_units.h"
#include "player/video_view.h"
#include "study/data_module.h"

#include <QString>
#include <QStringList>

#include <memory>

class UserDialogs;

class AppContext {
public:
    // xExeDir: the installation directory. The dialogs must outlive the context.
    AppContext(const QString &xExeDir, UserDialogs &xDialogs,
               SystemInfo xSystem = SystemInfo::fromSystem());

    // The command line: "--home DIR" names another installation, the first
    // remaining argument the study to open. False (with *xError) for a
    // "--home" without a directory or with one that does not exist.
    static bool parseCommandLine(const QStringList &xArgs, QString &xHome, QStringList &xRest,
                                 QString *xError);

    // Directories, the data module, the units of the definition file with
    // the stored unit, the no-clock marker.
    void start();

    // The study to open at start: the first command-line argument when it
    // names an existing file; else the hand-off value "Video_dod" (cleared
    // once read); else, when no study was used recently, the demonstration
    // study when it exists. Empty when none of these gives one.
    QString chooseStudy(bool xRecentFilesEmpty);
    // The demonstration study of the installation.
    QString demoStudy() const;

    Installation &installation() { return m_inst; }
    DataModule &data() { return m_data; }
    ProgramParameters &parameters() { return m_data.parameters(); }
    const Messages &messages() const { return m_data.messages(); }
    TimeUnits &units() { return m_units; }
    Translator &translator() { return m_translator; }
    UserDialogs &dialogs() { return m_dialogs; }

    // Arguments after the program name and "--home DIR".
    QStringList arguments;
    // The player's audio output ("null" in tests; empty for the system's).
    QString audioOutput;
    VideoView::Renderer renderer = VideoView::Renderer::Auto;
    // The value-add categories ("H_WS.INI" of the language, else section
    // "WS" of the definition file), loaded when the main window is shown.
    QStringList valueAddCategories;

private:
    Installation m_inst;
    DataModule m_data;
    TimeUnits m_units;
    Translator m_translator;
    UserDialogs &m_dialogs;
};
