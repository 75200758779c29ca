// The game on a desktop: the entry with the SDL backend behind it.
#include "sdl_backend.h"
#include "shell/gamestate.h"

int main() {
    pc::sdl::install();
    return gameMain();
}
