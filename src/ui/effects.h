// The explosions and the two notices that stop play.
#pragma once
#include <cstdint>

// The big explosion at the screen's centre: a key cuts it short, or it plays to its end.
constexpr int16_t KEY_CUTS_SHORT = 0;
constexpr int16_t PLAYS_TO_END = 1;
void bigExplosion(int16_t playToEnd);
void cellExplosion(int16_t row, int16_t col);
void showItemFound(int16_t kind);
void showKeyFound();
