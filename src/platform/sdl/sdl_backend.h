// The SDL2 backend: a window, the keyboard and the speaker of a desktop.
#pragma once

namespace pc::sdl {

// Make the SDL backend current; the window opens with initgraph.
void install();

} // namespace pc::sdl
