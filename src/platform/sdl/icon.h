// The game's icon, drawn from its own look: a corner of the hatched grid with the player's disc
// on the first square and the exit's ring on the last.
#pragma once
#include <cstdint>
#include <vector>

namespace pc::sdl {

// size x size pixels, 4 bytes each: red, green, blue, alpha.
std::vector<uint8_t> drawIcon(int size);

} // namespace pc::sdl
