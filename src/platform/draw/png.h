// The 640 x 200 picture as a PNG file, through libpng: black, and one colour for lit pixels.
#pragma once
#include "platform/draw/scaler.h"

#include <cstdio>

namespace pc {

// Writes the framebuffer to f as a two-colour PNG; false if anything failed.
bool writePng(std::FILE* f, Rgb lit);

} // namespace pc
