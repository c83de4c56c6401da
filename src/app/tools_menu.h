// The entries of the main window's menus "Bearbeiten" and "Tools" that open
// the secondary windows: the settings dialog, the text editor on the
// catalogues of time types and activities (or without a file), and the
// four video tools.
#pragma once

class TZIZIVUDIZF;

// Connects the entries and enables them.
void connectToolCommands(TZIZIVUDIZF &xMain);
