// The 640 x 200 picture as a PNG file, through libpng: black, and one colour for lit pixels.
#pragma once
#include <cstdint>
#include <cstdio>

namespace pc {

struct Rgb {
    uint8_t r, g, b;
    constexpr bool operator==(const Rgb&) const = default;
};

// Writes the framebuffer to f as a two-colour PNG; false if anything failed.
bool writePng(std::FILE* f, Rgb lit);

} // namespace pc
