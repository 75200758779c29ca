// The framebuffer: 640 x 200 pixels, one value each, 0 or 1. Drawing marks what it changes;
// presenting shows that and clears the mark.
#pragma once
#include <cstdint>

namespace pc {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 200;

// A rectangle of the framebuffer, corners included.
struct Region {
    int x1, y1, x2, y2;
};

extern uint8_t framebuffer[SCREEN_H][SCREEN_W];
// The part of the framebuffer changed since the last present.
extern bool framebufferDirty;
extern Region dirtyRegion;
void markDirty(int x1, int y1, int x2, int y2);
// Every pixel drawing has written, since the program began: what drawing costs, which a
// replay's bound counts beside the platform's calls.
extern uint64_t drawnPixels;
// The device lost its picture (a window resized or exposed): present all of it again.
void invalidateScreen();

} // namespace pc
