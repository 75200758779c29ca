// The fixed frame of the screen: title bar, function-key bar, timer box, status panel, and the
// one style every dialog box is drawn in.
#pragma once
#include <cstdint>

void drawMenuBar();
void toggleSound();
void cycleStartLevel();
void clearPlayArea();
void clearMenuBar();
// Blanks everything below the title bar, function keys included: what help and the cheat
// dialog draw on.
void clearBelowTitleBar();
void drawStatusPanel();
// The score in the status panel, as it stands.
void drawScore();
void drawTimerFrame();
void drawTimerValue(int16_t value);

// A box in the dialog style: outline, shadow, and with a title the title strip and its text.
void drawDialogBox(int x1, int y1, int x2, int y2, const char* title = nullptr, int titleX = 0);
