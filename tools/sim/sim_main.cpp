// fusewalk-sim SCRIPT: the whole program on the headless backend, driven by a script.
#include "platform/headless/headless.h"
#include "script.h"
#include "shell/gamestate.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fusewalk-sim SCRIPT\n");
        return 2;
    }
    pc::headless::install();
    std::string error;
    if (!loadScript(argv[1], error)) {
        std::fprintf(stderr, "fusewalk-sim: %s:%s\n", argv[1], error.c_str());
        return 2;
    }
    return gameMain();
}
