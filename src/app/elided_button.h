// A push button whose caption may be longer than the room its panel gives
// it (a catalogue's group name, a translated caption): the caption is cut
// with "…" at the end instead of losing both ends, and its tooltip shows it
// whole.
#pragma once

class QPushButton;

// Draws xButton's caption elided where it does not fit; the button no
// longer asks for the width of its whole caption.
void ElideButtonText(QPushButton *xButton);
