// The smart bomb's rules: which squares it blows up and what that does to them.
#pragma once
#include <cstdint>

// The squares a smart bomb fired from (row, col) blows up, clockwise from the top-left: the
// unexplored ones around it, none without a smart bomb left. Returns how many, into squares.
int16_t smartBombTargets(int16_t row, int16_t col, int16_t rows, int16_t cols,
                         int16_t squares[8][2]);
// One square blown up: what lay there is gone, the key excepted, and the square is explored.
void blowUpSquare(int16_t row, int16_t col);
// A smart bomb is spent when it blew up at least one square.
void spendSmartBomb(int16_t blown);
