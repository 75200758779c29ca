// The SDL2 backend: a window, the keyboard and the speaker of a desktop.
#pragma once
#include "options.h"

namespace pc::sdl {

// Make the SDL backend current; the window opens with initgraph.
void install(const Options& options = {});

} // namespace pc::sdl
