// The main window's menu bar: "Datei", "Wiedergabe", "Bearbeiten", "Tools"
// and "Hilfe", built once by the window. The parts of the window that bring
// a command (printing, snapshots, the tools, the data window's playback
// menu) reach its entry through these pointers. The entries keep their
// objectNames for the tests and the translation files.
#pragma once

#include <QKeySequence>
#include <QList>

class QAction;
class QMenu;

struct MainMenus {
    // "Datei"
    QAction *Neu1 = nullptr;
    QAction *O_Datei = nullptr;
    QAction *Videoffnen1 = nullptr;
    QAction *OhneVideo1 = nullptr;
    QAction *Speichern1 = nullptr;
    QAction *Speichernunter1 = nullptr;
    QAction *Drucken1 = nullptr;
    QAction *DruckeBild1 = nullptr;
    QAction *Druckeinstellungen1 = nullptr;
    QAction *N8 = nullptr; // the separator above the recent files
    QMenu *Reopen1 = nullptr;
    QAction *Programmende1 = nullptr;
    // "Wiedergabe"
    QMenu *Wiedergabe1 = nullptr;
    QAction *Start1 = nullptr;
    QAction *Pause1 = nullptr;
    QAction *PlayNext1 = nullptr;
    QAction *VorherigerMesspunkt1 = nullptr;
    QAction *VorherigeZeiteinheit1 = nullptr;
    QAction *VorherigesBild1 = nullptr;
    QAction *Beenden1 = nullptr;
    QAction *NaechstesBild1 = nullptr;
    QAction *NaechsteZeiteinheit1 = nullptr;
    QAction *NaechsterMesspunkt1 = nullptr;
    QAction *LetzterMesspunkt1 = nullptr;
    QAction *FotoSpeichern1 = nullptr;
    QAction *FotoAnzeigen1 = nullptr;
    QAction *EinAus1 = nullptr;
    QAction *Einstellen1 = nullptr;
    QAction *VideoZeitaufnahme1 = nullptr;
    QAction *Zeiteinheit1 = nullptr;
    QAction *PositionEingeben1 = nullptr;
    // "Bearbeiten"
    QAction *Zeitarten2 = nullptr;
    QAction *Vorgnge2 = nullptr;
    QAction *Einstellungen1 = nullptr;
    // "Tools"
    QMenu *Tools1 = nullptr;
    QAction *VideoZeitstempel1 = nullptr;
    QAction *Videokonvertieren1 = nullptr;
    QAction *VideoAufnahmezeitsetzen1 = nullptr;
    QAction *Videobearbeiten1 = nullptr;
    QAction *extEditor1 = nullptr;
    QAction *Sprache1 = nullptr;
    // "Hilfe"
    QAction *Inhalt1 = nullptr;
    QAction *REFAGrundlagen1 = nullptr;
    QAction *Info1 = nullptr;

    // The playback commands the data window offers with keys of its own:
    // keys that moving and editing in a grid leave free.
    struct PlaybackKey {
        QAction *MainMenus::*action; // the main window's command
        QKeySequence key;
    };
    static const QList<PlaybackKey> &playbackKeys();
};
