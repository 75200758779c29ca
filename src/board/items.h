// The air-dropped bonus items: which one a square holds, and what it gives.
#pragma once
#include <cstdint>

constexpr int16_t ITEM_MAP = 1;
constexpr int16_t ITEM_LIFE = 2;
constexpr int16_t ITEM_TIME = 3;
constexpr int16_t ITEM_BOMB = 4;

// The item found now, drawn from the calendar's second; a life or a smart bomb is added here.
int16_t pickItem();
