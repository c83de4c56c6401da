#include "player/player.h"

// The interface's one out-of-line member keeps its virtual table and meta
// object in this library, which needs no widgets.
Player::~Player() = default;
