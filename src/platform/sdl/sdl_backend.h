// The SDL2 backend: a window, the keyboard and the speaker of a desktop.
#pragma once
#include "options.h"

namespace pc::sdl {

#include <string>

// Make the SDL backend current; the window opens with initgraph.
void install(const Options& options = {});
// A replay that ended by itself keeps its window: the picture it ended on is shown, with what
// the run was in the title, until a key; then the window closes.
void holdPicture(const std::string& line);

} // namespace pc::sdl
