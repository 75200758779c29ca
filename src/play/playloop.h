// One level from the first move to cleared, lost or quit.
#pragma once
#include <cstdint>

// What playLevel returns. While a level runs its result is LEVEL_RUNNING, which shares the
// lost level's 0 only because the game's rules number them so.
constexpr int16_t LEVEL_RUNNING = 0;
constexpr int16_t LEVEL_LOST = 0;
constexpr int16_t LEVEL_CLEARED = 1;
constexpr int16_t LEVEL_DIED = 2;
constexpr int16_t LEVEL_QUIT = 3;

int16_t playLevel(int16_t level, int16_t rows, int16_t cols);
int16_t pauseDialog();
int16_t tryMoveUp(int16_t row, int16_t col, int16_t rows, int16_t cols);
int16_t tryMoveDown(int16_t row, int16_t col, int16_t rows, int16_t cols);
int16_t tryMoveLeft(int16_t row, int16_t col, int16_t rows, int16_t cols);
int16_t tryMoveRight(int16_t row, int16_t col, int16_t rows, int16_t cols);
