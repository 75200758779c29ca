// The game's rules as the play screen shows them: each asks the board model (board/) what
// happens and draws what it says (ui/). The names are the game's own.
#pragma once
#include <cstdint>

// The player marker on a square: a first visit explores it and, in a level, earns a point.
void drawPlayer(int16_t row, int16_t col, int16_t rows, int16_t cols);
// Points onto the score, and the score redrawn.
void addScore(int32_t points);
// The whole board explored and drawn.
void revealBoard(int16_t rows, int16_t cols);
// The smart bomb: the unexplored squares around the player blown up, one flash each.
void fireSmartBomb(int16_t row, int16_t col, int16_t rows, int16_t cols);
// An item found: what it is, given, and its notice shown.
int16_t awardItem();
// A cleared level's time left counted into the score.
void runTimeBonus(int16_t timeLeft, int16_t rows, int16_t cols);
