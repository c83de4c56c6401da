// The pictures of the main window's tool buttons, drawn by the program so
// that they look alike on every platform style.
#pragma once

#include <QIcon>

enum class Glyph {
    Play,
    Pause,
    Stop,
    PrevPoint,
    NextPoint,
    PrevUnit,
    NextUnit,
    PrevFrame,
    NextFrame,
    PlayNext,
    Photo,
    SoundOn,
    SoundOff,
    Open,
    Data
};

QIcon glyphIcon(Glyph xGlyph);
