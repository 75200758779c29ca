// How well delay and biosTicks keep to the wall clock on the SDL backend.
#include "platform/draw/graphics.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/time/timer.h"

#include <chrono>
#include <cstdio>

int main() {
    pc::sdl::install();
    int driver = 0, mode = 0;
    pc::initgraph(&driver, &mode, "");
    pc::delay(0); // the first picture: the window's surface is made once, outside the figures
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };

    // The explosion's pattern: many short delays back to back, 20 ms down to 1 ms.
    auto t0 = clock::now();
    int asked = 0;
    for (int round = 0; round < 10; ++round)
        for (int xr = 10; xr < 370; xr += 5) {
            pc::delay(20 - xr / 19);
            asked += 20 - xr / 19;
        }
    double got = seconds(clock::now() - t0);
    std::printf("delay: asked %.3f s, took %.3f s, error %+.3f %%\n", asked / 1000.0, got,
                100.0 * (got - asked / 1000.0) / (asked / 1000.0));

    // The time between two tick changes 400 ticks apart, against 65536 / 1193182 s a tick.
    int32_t first = pc::biosTicks();
    while (pc::biosTicks() == first) {
    }
    t0 = clock::now();
    int32_t from = pc::biosTicks();
    while (pc::biosTicks() - from < 400) {
    }
    double elapsed = seconds(clock::now() - t0);
    double expected = 400 * 65536.0 / 1193182.0;
    std::printf("biosTicks: 400 ticks in %.4f s, expected %.4f s, error %+.3f %%\n", elapsed,
                expected, 100.0 * (elapsed - expected) / expected);
    pc::closegraph();
    return 0;
}
