/*
 * Holds the shared game state and steps two of its settings.
 */
#include "gamestate.h"

GameState gs;

void flipSoundOn() {
    gs.soundOn = gs.soundOn == 0 ? 1 : 0;
}

void stepStartLevel() {
    gs.startLevel = gs.startLevel >= 5 ? 1 : static_cast<int16_t>(gs.startLevel + 1);
}
