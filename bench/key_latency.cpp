// Key to screen: how long from an XTest key press to the changed pixels being on the X server.
//   key_latency GAME [PRESSES]
// Starts a level and presses F3 again and again, each time once the last change is shown:
// the sound label in the function-key bar changes at once. Prints the distribution.
#include "xview.h"

#include <X11/keysym.h>

#include <algorithm>
#include <signal.h>
#include <string>
#include <sys/wait.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_latency GAME [PRESSES]\n");
        return 2;
    }
    const int presses = argc > 2 ? std::atoi(argv[2]) : 300;
    View v;
    if (!v.start(argv[1], "SDL_AUDIODRIVER=dummy")) return 2;
    XSetInputFocus(v.d, v.w, RevertToParent, CurrentTime);
    auto tap = [&](KeySym k) { v.tap(k); };
    waitFor([&] { return v.lit(15, 15); }, "the title");
    tap(XK_Return);
    waitFor([&] { return v.lit(120, 37); }, "a level");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        const std::vector<bool> before = v.area(152, 191, 207, 199);
        const double t0 = nowMs();
        tap(XK_F3);
        ms.push_back(waitFor([&] { return v.area(152, 191, 207, 199) != before; },
                             "the key's change on screen") -
                     t0);
        // Some time between presses, so that they land anywhere in the timer's rhythm.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * i % 90));
    }
    kill(v.pid, SIGTERM);
    waitpid(v.pid, nullptr, 0);
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<size_t>(q * (ms.size() - 1))]; };
    std::printf("key to screen over %d presses: median %.2f ms, p95 %.2f ms, p99 %.2f ms, "
                "worst %.2f ms\n",
                presses, at(0.5), at(0.95), at(0.99), ms.back());
    return 0;
}
