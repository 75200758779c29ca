// The smart bomb: blows up the unexplored squares around the player.
#pragma once
#include <cstdint>

void fireSmartBomb(int16_t row, int16_t col, int16_t rows, int16_t cols);
