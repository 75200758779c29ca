// A level left alone in the real game, timed against the wall clock, and the length of each
// of its beeps as the sound card played them.
//   level_clock GAME AUDIOFILE
// Starts GAME under the X server with SDL's disk audio driver writing AUDIOFILE, presses
// Enter, and watches the window: from the first change of the timer box (unit 1 over) to the
// explosion (unit 150 over) must be 149 units of 9 ticks. The disk driver's clock runs a few
// per cent off the wall clock, so beep lengths are measured as a share of the beep-to-beep
// spacing, 9 ticks.
#include "xview.h"

#include <algorithm>
#include <signal.h>
#include <string>
#include <sys/wait.h>

namespace {

constexpr double TICK_MS = 65536.0 * 1000 / 1193182;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: level_clock GAME AUDIOFILE\n");
        return 2;
    }
    View v;
    const std::string audio = std::string("SDL_DISKAUDIOFILE=") + argv[2];
    if (!v.start(argv[1], "SDL_AUDIODRIVER=disk", audio.c_str())) return 2;
    std::this_thread::sleep_for(std::chrono::seconds(1));

    std::system(("xdotool key --window " + std::to_string(v.w) + " Return").c_str());
    // Any key plays: wait for the level's grid, then for the timer's first new value.
    waitFor([&] { return v.lit(120, 37); }, "a level");
    std::vector<bool> first = v.area(541, 21, 629, 59);
    double unit1 =
        waitFor([&] { return v.area(541, 21, 629, 59) != first; }, "the timer's first unit");
    double end = waitFor([&] { return v.lit(320, 100); }, "the level's end");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(v.pid, SIGTERM);
    waitpid(v.pid, nullptr, 0);

    const double expected = 149 * 9 * TICK_MS;
    std::printf("level timer: 149 units in %.1f ms, expected %.1f ms, error %+.3f %%\n",
                end - unit1, expected, 100 * (end - unit1 - expected) / expected);

    // The beeps: the 150 stretches of tone before the explosion's long one.
    std::FILE* f = std::fopen(argv[2], "rb");
    if (!f) return 1;
    std::vector<int16_t> s;
    for (int16_t buf[4096];;) {
        size_t n = std::fread(buf, sizeof buf[0], 4096, f);
        s.insert(s.end(), buf, buf + n);
        if (n < 4096) break;
    }
    std::fclose(f);
    struct Stretch {
        size_t start, length;
    };
    std::vector<Stretch> tones;
    for (size_t i = 0; i < s.size();) {
        if (!s[i]) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < s.size() && s[i]) ++i;
        tones.push_back({start, i - start});
    }
    size_t boom = 0;
    while (boom < tones.size() && tones[boom].length < 48 * 600) ++boom;
    if (boom < 150) {
        std::printf("beeps: only %zu before the explosion\n", boom);
        return 1;
    }
    std::vector<double> lengths;
    double spacing = 0;
    for (size_t i = boom - 149; i < boom; ++i) {
        double gap = static_cast<double>(tones[i].start - tones[i - 1].start);
        lengths.push_back(9 * TICK_MS * static_cast<double>(tones[i - 1].length) / gap);
        spacing += gap;
    }
    std::sort(lengths.begin(), lengths.end());
    auto at = [&](double q) { return lengths[static_cast<size_t>(q * (lengths.size() - 1))]; };
    std::printf("level beeps, as a share of their 9-tick spacing (3 ticks: %.1f ms): median %.1f "
                "ms, 5 %% %.1f, 95 %% %.1f, all %.1f to %.1f; the sound card ran %+.2f %% off "
                "the wall clock\n",
                3 * TICK_MS, at(0.5), at(0.05), at(0.95), lengths.front(), lengths.back(),
                100 * (spacing / 149 / 48.0 / (9 * TICK_MS) - 1));
    return 0;
}
