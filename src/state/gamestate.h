// The game's global variables, alive for the whole run, which everything above reads.
#pragma once
#include <cstdint>

constexpr int RECORD_NAME_MAX = 10;

struct GameState {
    int16_t inGame = 0;
    int16_t cellSize = 18;
    int16_t gridLeft = 80;
    int16_t gridTop = 35;
    int16_t keyUp = 72;
    int16_t keyDown = 80;
    int16_t keyLeft = 75;
    int16_t keyRight = 77;
    int16_t keyBomb = 32;
    int16_t soundOn = 1;
    int32_t recordScore = 0;
    char recordName[RECORD_NAME_MAX + 1] = "Nobody";
    int16_t smartBombs = 3;
    int16_t startLevel = 1;
    int16_t level = 0;
    int16_t lives = 3;
    int16_t startLives = 3;
    int32_t score = 0;
    int16_t timerStart = 150;
    int16_t keyFound = 0;
};

extern GameState gs;

// The settings the function-key bar steps, by the game's rules: sound on or off (F3), and the
// starting level (F4), 1 to 5 and round again, also from a higher one the cheat dialog set.
void flipSoundOn();
void stepStartLevel();
