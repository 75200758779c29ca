// Air-dropped bonus items and the bonus for the time left on a cleared level.
#pragma once
#include <cstdint>

constexpr int16_t ITEM_MAP = 1;
constexpr int16_t ITEM_LIFE = 2;
constexpr int16_t ITEM_TIME = 3;
constexpr int16_t ITEM_BOMB = 4;

int16_t awardItem();
void runTimeBonus(int16_t timeLeft, int16_t rows, int16_t cols);
