/*
 * Draws lines, boxes, ellipses and text into the shared framebuffer, one byte a pixel, using a
 * colour, fill, font and position kept in file-level variables. Outlines and text reach the
 * framebuffer through plot, filled areas through fillSpan; both clip to the screen and report what
 * they changed with markDirty. initgraph puts this state and the other platform services back to
 * their starting values before it opens the backend.
 */
#include "platform/draw/graphics.h"

#include "platform/draw/fonts.h"
#include "platform/seam/backend.h"
#include "platform/seam/later.h"
#include "platform/sound/speaker.h"
#include "platform/time/clock.h"
#include "platform/time/random.h"
#include "platform/time/timer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pc {

// A const at namespace scope is private to its source file by default; the extern declaration in
// graphics.h is what lets other files link to this one.
const int CGA_driver = 1;

namespace {

// The four-row pattern is stored twice so that y & 7 can index it. 0x88 lights columns 0 and 4,
// 0x22 columns 2 and 6.
constexpr uint8_t CLOSE_DOT[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

// These starting values are repeated in resetGraphicsState; change both together.
int drawColour = 1;
int fillPattern = SOLID_FILL;
int fillColour = 1;
int textFont = DEFAULT_FONT;
int textSize = 1;
int curX = 0;
int curY = 0;

void plot(int x, int y, int colour) {
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return;
    framebuffer[y][x] = static_cast<uint8_t>(colour);
    markDirty(x, y, x, y);
}

// The pattern depends on screen coordinates, not on the shape, so fills that touch join without a
// seam.
int fillPixel(int x, int y) {
    switch (fillPattern) {
    case EMPTY_FILL:
        return 0; // the empty fill paints the background
    case CLOSE_DOT_FILL:
        // For x = 10, y = 2 the row is 0x22 and the shift 7 - 2 = 5, which leaves 1: fillColour.
        // Unlit dots are painted 0 and cover what was there.
        return (CLOSE_DOT[y & 7] >> (7 - (x & 7))) & 1 ? fillColour : 0;
    default:
        return fillColour;
    }
}

// Marks the whole run dirty once instead of pixel by pixel. A span that is empty after clipping
// marks nothing.
void fillSpan(int y, int x1, int x2) {
    if (y < 0 || y >= SCREEN_H) return;
    if (x1 < 0) x1 = 0;
    if (x2 >= SCREEN_W) x2 = SCREEN_W - 1;
    for (int x = x1; x <= x2; ++x) framebuffer[y][x] = static_cast<uint8_t>(fillPixel(x, y));
    if (x1 <= x2) markDirty(x1, y, x2, y);
}

// Half-width of the ellipse's row dy: the pixels within radii grown by half a pixel, so the
// shape is symmetric, round at small sizes, and reaches exactly xr and yr on its axes.
int halfWidth(int dy, int xr, int yr) {
    // dy must lie within -yr..yr, which keeps t below 1 and the root real. With both radii 3, dy =
    // 0 gives 3, dy = 2 gives 2 and dy = 3 gives 1.
    double t = static_cast<double>(dy) / (yr + 0.5);
    return static_cast<int>(std::floor((xr + 0.5) * std::sqrt(1.0 - t * t)));
}

void drawGlyph8(int x, int y, unsigned char c, int size) {
    const uint8_t* rows = font8x8(c);
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
            if ((rows[r] >> (7 - b)) & 1)
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx)
                        plot(x + b * size + dx, y + r * size + dy, drawColour);
}

// Font 2 falls back to the 8 x 8 font at size 1 for a character it lacks.
const SmallGlyph* small(unsigned char c) {
    // nullptr means either the default font or a missing character; the callers tell them apart by
    // textFont.
    return textFont == SMALL_FONT ? smallGlyph(c) : nullptr;
}

// Has to agree with what drawChar draws, or text would overlap or spread. A 4-pixel small glyph at
// size 2 advances (4 + 1) * 2 = 10.
int charWidth(unsigned char c) {
    if (const SmallGlyph* g = small(c)) return (g->width + 1) * textSize;
    return textFont == SMALL_FONT ? 8 : 8 * textSize;
}

void drawChar(int x, int y, unsigned char c) {
    const SmallGlyph* g = small(c);
    if (!g) {
        drawGlyph8(x, y, c, textFont == SMALL_FONT ? 1 : textSize);
        return;
    }
    for (int r = 0; r < SMALL_FONT_ROWS; ++r)
        for (int b = 0; b < g->width; ++b)
            if ((g->rows[r] >> (7 - b)) & 1)
                for (int dy = 0; dy < textSize; ++dy)
                    for (int dx = 0; dx < textSize; ++dx)
                        plot(x + b * textSize + dx, y + r * textSize + dy, drawColour);
}

int drawText(int x, int y, const char* text) {
    // Read as unsigned so that bytes above 127 do not turn into negative glyph codes.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        drawChar(x, y, *p);
        x += charWidth(*p);
    }
    return x;
}

} // namespace

int registerbgidriver(const int*) {
    return 0;
}

void resetPlatformState() {
    clearKeyBuffer();
    useKeys(KeyUse::NAMED);
    bindKeys({});
    clearLater();
    requestPause(false);
    resetClock();
    resetTimer();
    resetSpeaker();
    resetRandom();
    resetGraphicsState();
}

// Either pointer may be null. The values passed in are not read, only overwritten.
void initgraph(int* driver, int* mode, const char*) {
    resetPlatformState();
    backend().open();
    if (driver) *driver = 1; // CGA
    if (mode) *mode = 4;     // CGAHI
}

void closegraph() {
    nosound();
    backend().close();
}

void cleardevice() {
    std::memset(framebuffer, 0, sizeof framebuffer);
    markDirty(0, 0, SCREEN_W - 1, SCREEN_H - 1);
    curX = curY = 0;
}

// The text position is reset by cleardevice.
void resetGraphicsState() {
    drawColour = 1;
    fillPattern = SOLID_FILL;
    fillColour = 1;
    textFont = DEFAULT_FONT;
    textSize = 1;
    cleardevice();
}

void setcolor(int colour) {
    // Any nonzero colour becomes 1, so drawing stores only 0 and 1.
    drawColour = colour ? 1 : 0;
}

void setfillstyle(int pattern, int colour) {
    fillPattern = pattern;
    fillColour = colour ? 1 : 0;
}

void bar(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    for (int y = top; y <= bottom; ++y) fillSpan(y, left, right);
}

// Bresenham's algorithm for all directions, both ends included. dy is kept negative so that one
// error term serves both axes: (0,0) to (3,1) plots (0,0), (1,0), (2,1), (3,1).
void line(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, drawColour);
        if (x1 == x2 && y1 == y2) break;
        // Taken once, so that both tests judge the same error and a diagonal step can move x and y
        // together.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

// A pixel of the ellipse belongs to the outline when one of its four neighbours lies outside.
void fillellipse(int x, int y, int xr, int yr) {
    xr = std::abs(xr);
    yr = std::abs(yr);
    for (int dy = -yr; dy <= yr; ++dy) {
        int py = y + dy;
        if (py < 0 || py >= SCREEN_H) continue;
        int hw = halfWidth(dy, xr, yr);
        // A row beyond the ellipse counts as -1, which makes the top and bottom rows all outline.
        int above = dy - 1 < -yr ? -1 : halfWidth(dy - 1, xr, yr);
        int below = dy + 1 > yr ? -1 : halfWidth(dy + 1, xr, yr);
        // For radii 3 and dy = 2, the minimum of 1, 3 and 1 is 1: x - 1 to x + 1 is filled and x -
        // 2 and x + 2 are outlined.
        int interior = std::min({hw - 1, above, below});
        if (interior >= 0) fillSpan(py, x - interior, x + interior);
        for (int dx = interior + 1; dx <= hw; ++dx) {
            plot(x - dx, py, drawColour);
            plot(x + dx, py, drawColour);
        }
    }
}

void settextstyle(int font, int, int size) {
    textFont = font == SMALL_FONT ? SMALL_FONT : DEFAULT_FONT;
    // Sizes are held to 1..10, so 0 becomes 1 and 12 becomes 10.
    textSize = size < 1 ? 1 : (size > 10 ? 10 : size);
}

void outtextxy(int x, int y, const char* text) {
    drawText(x, y, text);
}

void moveto(int x, int y) {
    curX = x;
    curY = y;
}

void outtext(const char* text) {
    curX = drawText(curX, curY, text);
}

// Includes the gap after the last character.
int textwidth(const char* text) {
    int w = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        w += charWidth(*p);
    return w;
}

int getpixel(int x, int y) {
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
    return framebuffer[y][x];
}

} // namespace pc
