// BGI-style drawing over the 640 x 200 two-colour framebuffer.
#pragma once
#include "platform/seam/screen.h"

namespace pc {

// The fill patterns, fonts and text direction the game uses, by their BGI names.
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;
constexpr int CLOSE_DOT_FILL = 11; // rows 88 00 22 00, anchored to the screen
constexpr int DEFAULT_FONT = 0;    // 8 x 8 bitmap, magnified by the size
constexpr int SMALL_FONT = 2;      // small proportional, size 1
constexpr int HORIZ_DIR = 0;

// The CGA driver is linked in; registering it is a formality that keeps the entry's order.
extern const int CGA_driver;
int registerbgidriver(const int* driver);

// Graphics mode, from the machine as at power-on (resetPlatformState).
void initgraph(int* driver, int* mode, const char* path);
void closegraph();
void cleardevice();
void setcolor(int colour);
void setfillstyle(int pattern, int colour);
void bar(int left, int top, int right, int bottom);
void rectangle(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
void fillellipse(int x, int y, int xradius, int yradius);
void settextstyle(int font, int direction, int size);
void outtextxy(int x, int y, const char* text);
void moveto(int x, int y);
void outtext(const char* text);
int textwidth(const char* text);
int getpixel(int x, int y);

// Colours, fill, text style and position as at power-on.
void resetGraphicsState();
// Every service as at power-on: the key buffer, the clock's rules, the tick, the speaker, the
// generator and the graphics state.
void resetPlatformState();

} // namespace pc
