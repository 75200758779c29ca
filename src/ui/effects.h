// The explosions and the two notices that stop play.
#pragma once
#include <cstdint>

void bigExplosion(int16_t playToEnd);
void cellExplosion(int16_t row, int16_t col);
void showItemFound(int16_t kind);
void showKeyFound();
