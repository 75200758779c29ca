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

// Each row's longest known run of one colour, so that a fill over what is already that
// colour writes only what changes: the explosion grows an ellipse over itself 72 times, and a
// replay may ask for thousands of explosions. Every write of the framebuffer comes through here.
struct Solid {
    int16_t lo = 0, hi = SCREEN_W - 1; // none when lo > hi
    uint8_t colour = 0;
};
Solid solid[SCREEN_H]; // the framebuffer starts black

// Row y's pixels x1 to x2 no longer one known colour: the run keeps its longer side.
void unknown(int y, int x1, int x2) {
    Solid& k = solid[y];
    if (x2 < k.lo || x1 > k.hi) return;
    if (x1 - k.lo >= k.hi - x2)
        k.hi = static_cast<int16_t>(x1 - 1);
    else
        k.lo = static_cast<int16_t>(x2 + 1);
}

void plot(int x, int y, int colour) {
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return;
    framebuffer[y][x] = static_cast<uint8_t>(colour);
    if (solid[y].colour != colour) unknown(y, x, x);
    ++drawnPixels;
    markDirty(x, y, x, y);
}

// Row y from x1 to x2 (on the screen) in one colour, writing only what the known run lacks.
void paint(int y, int x1, int x2, uint8_t colour) {
    Solid& k = solid[y];
    uint8_t* row = framebuffer[y];
    const auto put = [&](int a, int b) {
        if (a > b) return;
        std::memset(row + a, colour, static_cast<size_t>(b - a + 1));
        drawnPixels += static_cast<uint64_t>(b - a + 1);
    };
    if (k.colour == colour && k.lo <= k.hi && x1 <= k.hi + 1 && x2 >= k.lo - 1) {
        put(x1, k.lo - 1);
        put(k.hi + 1, x2);
        k.lo = static_cast<int16_t>(std::min<int>(k.lo, x1));
        k.hi = static_cast<int16_t>(std::max<int>(k.hi, x2));
        return;
    }
    // Disjoint from a run of this colour, or over one of another: the longer run is known.
    put(x1, x2);
    if (k.colour != colour || k.lo > k.hi || x2 - x1 > k.hi - k.lo)
        k = {static_cast<int16_t>(x1), static_cast<int16_t>(x2), colour};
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

// A row of the fill, clipped to the screen. The caller marks what it drew.
void fillSpan(int y, int x1, int x2) {
    if (y < 0 || y >= SCREEN_H) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, SCREEN_W - 1);
    if (x1 > x2) return;
    if (fillPattern != CLOSE_DOT_FILL)
        return paint(y, x1, x2, static_cast<uint8_t>(fillPixel(x1, y)));
    for (int x = x1; x <= x2; ++x) framebuffer[y][x] = static_cast<uint8_t>(fillPixel(x, y));
    drawnPixels += static_cast<uint64_t>(x2 - x1 + 1);
    unknown(y, x1, x2);
}

// The pixels from x1 to x2 of row y in the drawing colour, as far as the screen goes.
void drawSpan(int y, int x1, int x2) {
    if (y < 0 || y >= SCREEN_H) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, SCREEN_W - 1);
    if (x1 <= x2) paint(y, x1, x2, static_cast<uint8_t>(drawColour));
}

// Marks the part of a shape's bounding box that is on the screen, once for the whole shape.
void markShape(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, SCREEN_W - 1);
    bottom = std::min(bottom, SCREEN_H - 1);
    if (left <= right && top <= bottom) markDirty(left, top, right, bottom);
}

// Half-width of the ellipse's row dy: the pixels within radii grown by half a pixel, so the
// shape is symmetric, round at small sizes, and reaches exactly xr and yr on its axes.
int halfWidth(int dy, int xr, int yr) {
    // dy must lie within -yr..yr, which keeps t below 1 and the root real. With both radii 3, dy =
    // 0 gives 3, dy = 2 gives 2 and dy = 3 gives 1.
    double t = static_cast<double>(dy) / (yr + 0.5);
    return static_cast<int>(std::floor((xr + 0.5) * std::sqrt(1.0 - t * t)));
}

// A glyph's rows of bits at (x, y), each bit a size x size square in the drawing colour, a run
// of set bits at a time, and what it set marked once.
void drawBits(int x, int y, const uint8_t* rows, int height, int width, int size) {
    int top = SCREEN_H, bottom = -1, left = SCREEN_W, right = -1;
    for (int r = 0; r < height; ++r)
        for (int b = 0; b < width; ++b) {
            if (!((rows[r] >> (7 - b)) & 1)) continue;
            const int first = b;
            while (b + 1 < width && ((rows[r] >> (6 - b)) & 1)) ++b;
            const int x1 = x + first * size, x2 = x + (b + 1) * size - 1, y1 = y + r * size;
            for (int dy = 0; dy < size; ++dy) drawSpan(y1 + dy, x1, x2);
            top = std::min(top, y1);
            bottom = std::max(bottom, y1 + size - 1);
            left = std::min(left, x1);
            right = std::max(right, x2);
        }
    if (bottom >= 0) markShape(left, top, right, bottom);
}

void drawGlyph8(int x, int y, unsigned char c, int size) {
    drawBits(x, y, font8x8(c), 8, 8, size);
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
    drawBits(x, y, g->rows, SMALL_FONT_ROWS, g->width, textSize);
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
    for (Solid& k : solid) k = Solid{};
    drawnPixels += SCREEN_W * SCREEN_H;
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
    for (int y = std::max(top, 0); y <= std::min(bottom, SCREEN_H - 1); ++y)
        fillSpan(y, left, right);
    markShape(left, top, right, bottom);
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
    const int first = std::max(-yr, -y), last = std::min(yr, SCREEN_H - 1 - y);
    if (first > last) return;
    // Each half-width once: rows above and below the centre by as much are as wide.
    const int nearest =
        first <= 1 && last >= -1 ? 0 : std::min(std::abs(first - 1), std::abs(last + 1));
    int widths[SCREEN_H + 3];
    bool known[SCREEN_H + 3] = {};
    const auto width = [&](int dy) {
        const int d = std::abs(dy), i = d - nearest;
        if (d > yr) return -1;
        if (!known[i]) widths[i] = halfWidth(d, xr, yr);
        known[i] = true;
        return widths[i];
    };
    int widest = 0;
    for (int dy = first; dy <= last; ++dy) {
        const int hw = width(dy);
        const int interior = std::min({hw - 1, width(dy - 1), width(dy + 1)});
        if (interior >= 0) fillSpan(y + dy, x - interior, x + interior);
        if (hw > interior) {
            drawSpan(y + dy, x - hw, x - interior - 1);
            drawSpan(y + dy, x + interior + 1, x + hw);
        }
        widest = std::max(widest, hw);
    }
    markShape(x - widest, y + first, x + widest, y + last);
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
