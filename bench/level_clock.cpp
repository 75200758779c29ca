// A level left alone in the real game, timed against the wall clock, and the length of each
// of its beeps as the sound card played them.
//   level_clock GAME AUDIOFILE
// Starts GAME under the X server with SDL's disk audio driver writing AUDIOFILE, presses
// Enter, and watches the window: from the first change of the timer box (unit 1 over) to the
// explosion (unit 150 over) must be 149 units of 9 ticks. The disk driver's clock runs a few
// per cent off the wall clock, so beep lengths are measured as a share of the beep-to-beep
// spacing, 9 ticks.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double TICK_MS = 65536.0 * 1000 / 1193182;

struct View {
    Display* d;
    Window w;
    int ox, oy, dw, dh;
    // The window pixel that shows framebuffer pixel (x, y).
    int wx(int x) const { return ox + static_cast<int>((x + 0.5) * dw / 640); }
    int wy(int y) const { return oy + static_cast<int>((y + 0.5) * dh / 200); }
    bool lit(int x, int y) const {
        XImage* img = XGetImage(d, w, wx(x), wy(y), 1, 1, AllPlanes, ZPixmap);
        bool on = img && (XGetPixel(img, 0, 0) & 0x808080) != 0;
        if (img) XDestroyImage(img);
        return on;
    }
    // The framebuffer rectangle's pixels as shown, one value each.
    std::vector<bool> area(int x1, int y1, int x2, int y2) const {
        std::vector<bool> v;
        XImage* img = XGetImage(d, w, wx(x1), wy(y1), static_cast<unsigned>(wx(x2) - wx(x1) + 1),
                                static_cast<unsigned>(wy(y2) - wy(y1) + 1), AllPlanes, ZPixmap);
        if (!img) return v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                v.push_back((XGetPixel(img, wx(x) - wx(x1), wy(y) - wy(y1)) & 0x808080) != 0);
        XDestroyImage(img);
        return v;
    }
};

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

template <class F> double waitFor(F ready) {
    while (!ready()) std::this_thread::sleep_for(std::chrono::microseconds(500));
    return nowMs();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: level_clock GAME AUDIOFILE\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", argv[2], 1);
        std::freopen("/dev/null", "w", stdout);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    Window w = 0;
    for (XEvent e; !w;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) w = e.xmap.window;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    int dw = a.width, dh = a.width * 3 / 4;
    if (dh > a.height) {
        dh = a.height;
        dw = a.height * 4 / 3;
    }
    View v{d, w, (a.width - dw) / 2, (a.height - dh) / 2, dw, dh};

    std::system(("xdotool key --window " + std::to_string(w) + " Return").c_str());
    // Any key plays: wait for the level's grid, then for the timer's first new value.
    waitFor([&] { return v.lit(120, 37); });
    std::vector<bool> first = v.area(541, 21, 629, 59);
    double unit1 = waitFor([&] { return v.area(541, 21, 629, 59) != first; });
    double end = waitFor([&] { return v.lit(320, 100); });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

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
