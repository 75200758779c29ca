// The program entry: the whole game from loading the settings to the farewell line, on
// whichever device is current. Returns the exit status.
#pragma once
#include <cstdint>

// The last game of a run as it ended, or as it stood when the run ended during it: what the
// summary of a replayed run tells of it.
struct GameResult {
    bool played = false;
    int32_t score = 0;
    int16_t level = 0, lives = 0, smartBombs = 0;
    int16_t firstLevel = 0; // where the game started
    bool quit = false;      // from the pause dialog, with the lives it had then
    bool stopped = false;   // the run ended during the game (its window closed, a signal)
};

// The last game's result goes to `last`, where given.
int gameMain(GameResult* last = nullptr);
