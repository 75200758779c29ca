// The front-end screens: title, help, key settings, story scenes and the ending.
#pragma once
#include <cstdint>

// 1 to start a game, 0 to leave the program.
int16_t titleScreen();
void helpScreen();
void keySettingsScreen();
void showInterlude(int16_t stage);
void showEnding();
