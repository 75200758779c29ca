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

// A channel of the lit colour at coverage i of 256, blended in linear light and encoded for
// the screen.
uint8_t coverageLevel(uint8_t channel, int i);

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
