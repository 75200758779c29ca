// The two fonts, drawn for this game and compiled in.
#pragma once
#include <cstdint>

namespace pc {

// Eight rows of the 8 x 8 glyph, bit 7 leftmost.
const uint8_t* font8x8(unsigned char c);

constexpr int SMALL_FONT_ROWS = 9;
struct SmallGlyph {
    uint8_t width; // pixels; the advance is one more
    uint8_t rows[SMALL_FONT_ROWS];
};
// The small proportional font of printable ASCII; nullptr for other bytes.
const SmallGlyph* smallGlyph(unsigned char c);

} // namespace pc
