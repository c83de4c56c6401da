/*
 * Builds the main window's menu bar and ties the window's tool buttons to its commands, storing
 * each entry in m_menus so other parts of the window can reach it. Ordinary commands go through
 * addCommand to a slot of the window; playback commands go through addPlaybackCommand straight to
 * the workbench's PlaybackControl. Once the menus exist, buildMenus gives the playback commands
 * the data window's extra keys, writes each key into its button's hint and lets eight buttons
 * trigger their menu command. addPlaybackMenu later gives the data window its own "Wiedergabe"
 * menu whose entries forward to these commands, so buildMenus must have run before it.
 */
#include "app/main_menus.h"

#include "widgets/app_context.h"
#include "app/main_window.h"
#include "app/recent_files.h"
#include "app/report_actions.h"
#include "app/tools_menu.h"
#include "app/undo_actions.h"
#include "playback/playback_control.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <algorithm>

// The list is a function-local static, built on the first call and shared by buildMenus and
// addPlaybackMenu, so both windows get the same eight keys. Each entry pairs a pointer to a
// MainMenus member with a key, so the action is looked up in whichever MainMenus object is at
// hand, and only after buildMenus has filled it.
const QList<MainMenus::PlaybackKey> &MainMenus::playbackKeys() {
    static const QList<PlaybackKey> keys = {
        {&MainMenus::Start1, QKeySequence(Qt::Key_F5)},
        {&MainMenus::PlayNext1, QKeySequence(Qt::CTRL | Qt::Key_Space)},
        {&MainMenus::VorherigesBild1, QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {&MainMenus::NaechstesBild1, QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {&MainMenus::VorherigeZeiteinheit1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
        {&MainMenus::NaechsteZeiteinheit1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)},
        {&MainMenus::VorherigerMesspunkt1, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {&MainMenus::NaechsterMesspunkt1, QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
    };
    return keys;
}

// Every menu command of the window is made here or through it. The action is parented to the
// window, which owns and deletes it, and its objectName is what action() finds it by. An empty key
// sets no shortcut; a null slot leaves the entry in the menu but disabled.
QAction *TZIZIVUDIZF::addCommand(QMenu *xMenu, const QString &xName, const QString &xText,
                                 const QKeySequence &xKey, void (TZIZIVUDIZF::*xSlot)()) {
    auto *a = new QAction(xText, this);
    a->setObjectName(xName);
    if (!xKey.isEmpty()) a->setShortcut(xKey);
    if (xSlot)
        connect(a, &QAction::triggered, this, xSlot);
    else
        a->setEnabled(false); // provided by a part of the program not present here
    xMenu->addAction(a);
    return a;
}

// Playback commands skip the window and call the PlaybackControl directly. addCommand is given no
// slot, which disables the action, so it is enabled again right after.
QAction *TZIZIVUDIZF::addPlaybackCommand(QMenu *xMenu, const QString &xName, const QString &xText,
                                         const QKeySequence &xKey,
                                         const std::function<void(PlaybackControl &)> &xRun) {
    QAction *a = addCommand(xMenu, xName, xText, xKey, nullptr);
    a->setEnabled(true);
    // The pointer is taken once, so m_bench must already exist when the menus are built; the
    // constructor creates it before calling buildMenus.
    PlaybackControl *playback = &m_bench->playback();
    // The playback control is the context object, so the connection ends when it is destroyed.
    // xRun is copied into the lambda, so the temporary lambda the caller passed may go away after
    // this call.
    connect(a, &QAction::triggered, playback, [playback, xRun] { xRun(*playback); });
    return a;
}

// The tool buttons and edPos used further down must already exist when this runs.
void TZIZIVUDIZF::buildMenus() {
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *datei = bar->addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("Datei1"));
    m_menus.Neu1 = addCommand(datei, QStringLiteral("Neu1"), QStringLiteral("&Neu"),
                              QKeySequence::New, &TZIZIVUDIZF::Neu1Click);
    m_menus.O_Datei = addCommand(datei, QStringLiteral("O_Datei"), QStringLiteral("Datei ö&ffnen"),
                                 QKeySequence::Open, &TZIZIVUDIZF::O_DateiClick);
    m_menus.Videoffnen1 =
        addCommand(datei, QStringLiteral("Videoffnen1"), QStringLiteral("&Video öffnen"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TZIZIVUDIZF::tbOpenxClick);
    m_menus.OhneVideo1 =
        addCommand(datei, QStringLiteral("OhneVideo1"), QStringLiteral("Ohne Video"), {},
                   &TZIZIVUDIZF::OhneVideo1Click);
    datei->addSeparator();
    m_menus.Speichern1 =
        addCommand(datei, QStringLiteral("Speichern1"), QStringLiteral("&Speichern"),
                   QKeySequence::Save, &TZIZIVUDIZF::Speichern1Click);
    m_menus.Speichernunter1 = addCommand(
        datei, QStringLiteral("Speichernunter1"), QStringLiteral("Speichern &unter..."),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TZIZIVUDIZF::Speichernunter1Click);
    datei->addSeparator();
    m_menus.Drucken1 =
        addCommand(datei, QStringLiteral("Drucken1"), QStringLiteral("&Drucken"), {}, nullptr);
    m_menus.DruckeBild1 = addCommand(datei, QStringLiteral("DruckeBild1"),
                                     QStringLiteral("Drucke Bild"), {}, nullptr);
    m_menus.Druckeinstellungen1 = addCommand(datei, QStringLiteral("Druckeinstellungen1"),
                                             QStringLiteral("Druckeinstellungen"), {}, nullptr);
    // The report entry is added by its own function, after the printing entries and before the
    // recent files.
    addStudyReportCommand(*this, datei);
    m_menus.N8 = datei->addSeparator();
    m_menus.N8->setObjectName(QStringLiteral("N8"));
    m_menus.Reopen1 = datei->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    m_menus.Reopen1->setObjectName(QStringLiteral("Reopen1"));
    // RecentFiles is handed the submenu and the separator above it, both stored in m_menus first.
    m_recent = new RecentFiles(m_menus.Reopen1, m_menus.N8, this);
    // A recent entry opens through openStudy, which first asks about unsaved changes of the open
    // study.
    connect(m_recent, &RecentFiles::openRequested, this, &TZIZIVUDIZF::openStudy);
    datei->addSeparator();
    // The program's end as every desktop program offers it (the close
    // question of an unsaved study included).
    auto *quit = new QAction(QStringLiteral("Be&enden"), this);
    quit->setObjectName(QStringLiteral("Programmende1"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut); // from the data window too
    // close() runs closeEvent, so Ctrl+Q asks the same unsaved-study question as the window's
    // close button.
    connect(quit, &QAction::triggered, this, [this] { close(); });
    datei->addAction(quit);
    m_menus.Programmende1 = quit;

    // Playback: the keys an analyst uses to walk the video frame by frame.
    // They go to the playback control itself, which moves the recording's
    // rows and the player; a frame step goes through the window, which may
    // step through pictures instead.
    QMenu *wiedergabe = bar->addMenu(QStringLiteral("&Wiedergabe"));
    wiedergabe->setObjectName(QStringLiteral("Wiedergabe1"));
    m_menus.Wiedergabe1 = wiedergabe;
    // Start gets plain Space here; F5, the data window's key, is added to it further down.
    m_menus.Start1 =
        addPlaybackCommand(wiedergabe, QStringLiteral("Start1"), QStringLiteral("Start"),
                           QKeySequence(Qt::Key_Space), [](PlaybackControl &p) { p.play(); });
    m_menus.Pause1 =
        addPlaybackCommand(wiedergabe, QStringLiteral("Pause1"), QStringLiteral("Pause"),
                           QKeySequence(Qt::Key_Pause), [](PlaybackControl &p) { p.btnPause(); });
    m_menus.PlayNext1 = addPlaybackCommand(wiedergabe, QStringLiteral("PlayNext1"),
                                           QStringLiteral("Widergabe bis zum nächsten Meßpunkt"),
                                           QKeySequence(Qt::CTRL | Qt::Key_Space),
                                           [](PlaybackControl &p) { p.playNext(); });
    wiedergabe->addSeparator();
    m_menus.VorherigerMesspunkt1 = addPlaybackCommand(
        wiedergabe, QStringLiteral("VorherigerMesspunkt1"),
        QStringLiteral("Vorheriger Messpunkt / Beginn"), QKeySequence(Qt::Key_PageUp),
        [](PlaybackControl &p) { p.measuringPointStep(-1); });
    m_menus.VorherigeZeiteinheit1 = addPlaybackCommand(
        wiedergabe, QStringLiteral("VorherigeZeiteinheit1"),
        QStringLiteral("Vorherige Zeiteinheit"), QKeySequence(Qt::SHIFT | Qt::Key_Left),
        [](PlaybackControl &p) { p.unitStep(-1); });
    // The frame steps go to window slots rather than the playback control; since the slot is not
    // null, the action stays enabled without the re-enabling addPlaybackCommand does.
    m_menus.VorherigesBild1 =
        addCommand(wiedergabe, QStringLiteral("VorherigesBild1"), QStringLiteral("Vorheriges Bild"),
                   QKeySequence(Qt::Key_Left), &TZIZIVUDIZF::tbBvClick);
    m_menus.Beenden1 =
        addPlaybackCommand(wiedergabe, QStringLiteral("Beenden1"), QStringLiteral("Beenden"),
                           QKeySequence(Qt::Key_Home), [](PlaybackControl &p) { p.btnStop(); });
    m_menus.NaechstesBild1 =
        addCommand(wiedergabe, QStringLiteral("NaechstesBild1"), QStringLiteral("Nächstes Bild"),
                   QKeySequence(Qt::Key_Right), &TZIZIVUDIZF::tbBnClick);
    m_menus.NaechsteZeiteinheit1 = addPlaybackCommand(
        wiedergabe, QStringLiteral("NaechsteZeiteinheit1"), QStringLiteral("Nächste Zeiteinheit"),
        QKeySequence(Qt::SHIFT | Qt::Key_Right), [](PlaybackControl &p) { p.unitStep(1); });
    m_menus.NaechsterMesspunkt1 = addPlaybackCommand(
        wiedergabe, QStringLiteral("NaechsterMesspunkt1"),
        QStringLiteral("Nächster Messpunkt / Ende"), QKeySequence(Qt::Key_PageDown),
        [](PlaybackControl &p) { p.measuringPointStep(1); });
    // "Letzter Messpunkt" reuses the double-click handler of the length field, which moves the
    // session to its last position and then the track bar.
    m_menus.LetzterMesspunkt1 = addCommand(wiedergabe, QStringLiteral("LetzterMesspunkt1"),
                                           QStringLiteral("Letzter Messpunkt"),
                                           QKeySequence(Qt::Key_End), &TZIZIVUDIZF::pnLenDblClick);
    wiedergabe->addSeparator();
    QMenu *foto = wiedergabe->addMenu(QStringLiteral("Foto"));
    foto->setObjectName(QStringLiteral("Foto1"));
    m_menus.FotoSpeichern1 = addCommand(foto, QStringLiteral("FotoSpeichern1"),
                                        QStringLiteral("Speichern"), {}, nullptr);
    m_menus.FotoAnzeigen1 =
        addCommand(foto, QStringLiteral("FotoAnzeigen1"), QStringLiteral("Anzeigen"), {}, nullptr);
    QMenu *volume = wiedergabe->addMenu(QStringLiteral("Lautstärke"));
    volume->setObjectName(QStringLiteral("Lautstrke1"));
    m_menus.EinAus1 = addCommand(volume, QStringLiteral("EinAus1"), QStringLiteral("Ein/Aus"),
                                 QKeySequence(Qt::CTRL | Qt::Key_M), &TZIZIVUDIZF::EinAus1Click);
    m_menus.Einstellen1 =
        addCommand(volume, QStringLiteral("Einstellen1"), QStringLiteral("Einstellen"), {},
                   &TZIZIVUDIZF::Einstellen1Click);
    wiedergabe->addSeparator();
    m_menus.VideoZeitaufnahme1 = addCommand(wiedergabe, QStringLiteral("VideoZeitaufnahme1"),
                                            QStringLiteral("Video-Zeitaufnahme / Simulation"),
                                            QKeySequence(Qt::Key_F6), &TZIZIVUDIZF::tbDatxClick);
    m_menus.Zeiteinheit1 =
        addCommand(wiedergabe, QStringLiteral("Zeiteinheit1"), QStringLiteral("Zeiteinheit"),
                   QKeySequence(Qt::CTRL | Qt::Key_U), &TZIZIVUDIZF::bnEHTClick);
    auto *gotoPos = new QAction(QStringLiteral("Position eingeben"), this);
    gotoPos->setObjectName(QStringLiteral("PositionEingeben1"));
    gotoPos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // The position field gets the focus with its text selected, so what is typed replaces the old
    // position; edPosDblClick hands the focus back to the video.
    connect(gotoPos, &QAction::triggered, this, [this] {
        edPos->setFocus();
        edPos->selectAll();
    });
    wiedergabe->addAction(gotoPos);
    m_menus.PositionEingeben1 = gotoPos;

    QMenu *bearbeiten = bar->addMenu(QStringLiteral("&Bearbeiten"));
    bearbeiten->setObjectName(QStringLiteral("Bearbeiten1"));
    // The undo entries get the translator as a function, so their texts appear in the program's
    // language.
    addUndoActions(bearbeiten, *m_bench, this,
                   [this](const QString &xText) { return m_ctx.translator().translate(xText); });
    m_menus.Zeitarten2 = addCommand(bearbeiten, QStringLiteral("Zeitarten2"),
                                    QStringLiteral("Zeitarten"), {}, nullptr);
    m_menus.Vorgnge2 =
        addCommand(bearbeiten, QStringLiteral("Vorgnge2"), QStringLiteral("Vorgänge"), {}, nullptr);
    m_menus.Einstellungen1 = addCommand(bearbeiten, QStringLiteral("Einstellungen1"),
                                        QStringLiteral("Einstellungen"), {}, nullptr);

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    m_menus.Tools1 = tools;
    m_menus.VideoZeitstempel1 = addCommand(tools, QStringLiteral("VideoZeitstempel1"),
                                           QStringLiteral("Video-Zeitstempel"), {}, nullptr);
    m_menus.Videokonvertieren1 = addCommand(tools, QStringLiteral("Videokonvertieren1"),
                                            QStringLiteral("Videos konvertieren"), {}, nullptr);
    m_menus.VideoAufnahmezeitsetzen1 =
        addCommand(tools, QStringLiteral("VideoAufnahmezeitsetzen1"),
                   QStringLiteral("Konvertierte Videos Zeit setzen"), {}, nullptr);
    m_menus.Videobearbeiten1 = addCommand(tools, QStringLiteral("Videobearbeiten1"),
                                          QStringLiteral("Video bearbeiten"), {}, nullptr);
    m_menus.extEditor1 =
        addCommand(tools, QStringLiteral("extEditor1"), QStringLiteral("Text-Editor"), {}, nullptr);
    // The text editor entry is built like the other tool entries but kept hidden.
    m_menus.extEditor1->setVisible(false);
    connectToolCommands(*this);
    tools->addSeparator();
    m_menus.Sprache1 = addCommand(tools, QStringLiteral("Sprache1"), QStringLiteral("Sprache"), {},
                                  &TZIZIVUDIZF::Sprache1Click);

    QMenu *hilfe = bar->addMenu(QStringLiteral("&Hilfe"));
    hilfe->setObjectName(QStringLiteral("Hilfe1"));
    m_menus.Inhalt1 = addCommand(hilfe, QStringLiteral("Inhalt1"), QStringLiteral("Inhalt"),
                                 QKeySequence::HelpContents, &TZIZIVUDIZF::Inhalt1Click);
    m_menus.REFAGrundlagen1 =
        addCommand(hilfe, QStringLiteral("REFAGrundlagen1"), QStringLiteral("REFA-Grundlagen"), {},
                   &TZIZIVUDIZF::REFAGrundlagen1Click);
    hilfe->addSeparator();
    m_menus.Info1 = addCommand(hilfe, QStringLiteral("Info1"), QStringLiteral("Info"), {},
                               &TZIZIVUDIZF::Info1Click);

    // The keys of the data window work here too, so that one set of keys
    // serves in both windows.
    for (const MainMenus::PlaybackKey &k : MainMenus::playbackKeys()) {
        // The operator .* binds less tightly than ., so this reads k.action first and then picks
        // that member of m_menus.
        QAction *a = m_menus.*k.action;
        // A key equal to the command's own is not added twice. Start1 becomes Space and F5;
        // PlayNext1 already has Ctrl+Space and keeps that single key; VorherigesBild1 becomes Left
        // and Ctrl+Left; VorherigerMesspunkt1 becomes PageUp and Ctrl+PageUp.
        if (a->shortcut() != k.key) a->setShortcuts({a->shortcut(), k.key});
    }

    // The buttons name their key in their hint.
    const QList<QPair<QToolButton *, QAction *>> keyed = {
        {tbPlay, m_menus.Start1},
        {tbPause, m_menus.Pause1},
        {tbPlayNext, m_menus.PlayNext1},
        {tbMv, m_menus.VorherigerMesspunkt1},
        {tbEv, m_menus.VorherigeZeiteinheit1},
        {tbBv, m_menus.VorherigesBild1},
        {tbStop, m_menus.Beenden1},
        {tbBn, m_menus.NaechstesBild1},
        {tbEn, m_menus.NaechsteZeiteinheit1},
        {tbMn, m_menus.NaechsterMesspunkt1},
        {tbOpen, m_menus.Videoffnen1},
        {tbDat, m_menus.VideoZeitaufnahme1},
    };
    // shortcut() returns only the first key, so each hint names the menu's own key: tbPlay shows
    // Space, not the F5 added above. A command without a key would leave its hint unchanged.
    for (const auto &[button, a] : keyed) {
        if (!a->shortcut().isEmpty())
            button->setToolTip(button->toolTip() + QLatin1String(" (") +
                               a->shortcut().toString(QKeySequence::NativeText) + u')');
    }

    // The playback buttons are the commands of their keys: a click goes to
    // the playback control as the key does.
    for (QToolButton *button : {tbPlay, tbPause, tbPlayNext, tbMv, tbEv, tbStop, tbEn, tbMn}) {
        // Every button in this loop is also listed in keyed, so the search always finds it and
        // keyedEntry is never keyed.end(); a button added to the loop has to be added to keyed as
        // well.
        const auto keyedEntry = std::find_if(keyed.begin(), keyed.end(),
                                             [button](const auto &k) { return k.first == button; });
        // A click triggers the action, so button and key run the same command. tbBv, tbBn, tbOpen
        // and tbDat are not connected by this loop.
        connect(button, &QToolButton::clicked, keyedEntry->second, &QAction::trigger);
    }
}

// The analyst steps and plays the video from the data window too, where the
// plain arrow keys and Space belong to the grids.
QMenu *TZIZIVUDIZF::addPlaybackMenu(QMainWindow *xWindow) {
    // The data window gets fresh actions, parented to it, each carrying only its data-window key,
    // so Space and the plain arrows stay with its grids. Each copies the main command's text and
    // objectName and forwards to it through trigger, so the work done stays in one place.
    QMenu *menu = xWindow->menuBar()->addMenu(QStringLiteral("&Wiedergabe"));
    menu->setObjectName(QStringLiteral("Wiedergabe1"));
    for (const MainMenus::PlaybackKey &k : MainMenus::playbackKeys()) {
        QAction *command = m_menus.*k.action;
        auto *a = new QAction(command->text(), xWindow);
        a->setObjectName(command->objectName());
        a->setShortcut(k.key);
        connect(a, &QAction::triggered, command, &QAction::trigger);
        menu->addAction(a);
    }
    return menu;
}
