// Scales the 640 x 200 picture to any size with area averaging, so rows and columns of
// uneven height never show: each output pixel is the share of lit source pixel it covers.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// The colour lit pixels show.
struct Rgb {
    uint8_t r, g, b;
    constexpr bool operator==(const Rgb&) const = default;
};

// The monochrome monitors of the time by name, and the colour their lit pixels show; the first
// is the default.
struct Monitor {
    const char* name;
    Rgb lit;
};
constexpr Monitor MONITORS[] = {
    {"white", {255, 255, 255}}, {"amber", {255, 176, 0}}, {"green", {51, 255, 51}}};
constexpr int MONITOR_COUNT = sizeof MONITORS / sizeof MONITORS[0];

// A channel of the lit colour at coverage i of 256, blended in linear light and encoded for
// the screen.
uint8_t coverageLevel(uint8_t channel, int i);
// The scaler's 257 levels of coverage as a device's 32-bit pixels: each channel of lit at its
// bit shift, with the bits of opaque set.
void buildPalette(Rgb lit, int redShift, int greenShift, int blueShift, uint32_t opaque,
                  uint32_t (&palette)[257]);

class Scaler {
  public:
    // Output of width x height; pixels are 32-bit values from the given palette of 257 levels.
    void resize(int width, int height);
    // Scales what covers the source rectangle (corners included) and returns the output
    // rectangle written. The first call after resize must cover the whole source.
    struct Rect {
        int x, y, w, h;
    };
    Rect scale(const uint8_t (&source)[200][640], uint32_t* out, int pitchPixels,
               const uint32_t* palette, int sx1 = 0, int sy1 = 0, int sx2 = 639,
               int sy2 = 199) const;
    // The same in two steps, for a device that takes the picture a band of rows at a time:
    // prepare gives the output rectangle, emit writes its rows y0 to y1 (inclusive), pixel
    // (x, y) at out[(y - y0) * pitchPixels + x - r.x].
    Rect prepare(const uint8_t (&source)[200][640], int sx1, int sy1, int sx2, int sy2) const;
    void emit(uint32_t* out, int pitchPixels, const uint32_t* palette, const Rect& r, int y0,
              int y1) const;
    int width() const { return outW; }
    int height() const { return outH; }

  private:
    struct Tap {
        int16_t src;
        uint16_t weight; // out of 256
    };
    struct Span {
        int first;
        int count;
    };
    static void build(int outN, int srcN, std::vector<Tap>& taps, std::vector<Span>& spans);
    int outW = 0, outH = 0;
    std::vector<Tap> xTaps, yTaps;
    std::vector<Span> xSpans, ySpans;
    mutable std::vector<uint16_t> rows; // 200 rows of horizontally scaled coverage, 0..256
};

} // namespace pc
