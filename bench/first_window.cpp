// Start-up time: from starting the game to its window being mapped on the X server, and to
// the first picture (the title's bar and grid) being on it.
#include "xview.h"

#include <signal.h>
#include <sys/wait.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_window GAME\n");
        return 2;
    }
    const double start = nowMs();
    View v;
    if (!v.start(argv[1], "SDL_AUDIODRIVER=dummy")) return 2;
    const double mapped = nowMs();
    const double picture =
        waitFor([&] { return v.lit(5, 4) && v.lit(15, 15); }, "the title's picture");
    std::printf("%.1f %.1f\n", mapped - start, picture - start);
    kill(v.pid, SIGTERM);
    waitpid(v.pid, nullptr, 0);
    return 0;
}
