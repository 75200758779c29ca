// The speaker as a sound server plays it: the game on PulseAudio or PipeWire, recorded from
// the null sink's monitor while it runs, the way a player hears it.
//   speaker GAME MONITOR [STARTS]
// 1. STARTS (10) starts of the game: the title walk's first five tones, from the very first.
// 2. One start with a level: the walk's tones for 12 s, a level's beeps for 10 s.
// 3. Key to sound: Space (a smart bomb's thud, 50 Hz) pressed 20 times at random moments of
//    the level, through silence and during beeps; the cheat code that gives 8 smart bombs is
//    typed whenever they run out. The latency is the thud's first sample, as the sink mixed it,
//    less the moment of the press, on the steady clock; the maximum counts.
// Where the sink mixed a sample is told by the recorder's deliveries near it: a delivery at
// moment t ending with sample n says sample s was mixed by t - (n - s) / 48 kHz. The bound
// is taken over the second after the sample, so it can only be late (never flattering), and a
// clock that ran ahead through an earlier silence does not move it. The recorder asks for
// 300 ms fragments: the server mixes again what it had mixed when a stream starts, and a
// recorder handed such samples keeps them; it asks for no less latency than the game does.
// Needs PULSE_SERVER or XDG_RUNTIME_DIR for the server, DISPLAY for an X server, and parec.
#include "xview.h"

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>

namespace {

constexpr double TICK_MS = 65536.0 * 1000 / 1193182;
constexpr double PER_MS = 48.0;

// What a recorder of the monitor has had so far, and when each delivery came.
struct Capture {
    std::mutex lock;
    std::vector<int16_t> recorded;
    std::vector<std::pair<double, size_t>> deliveries; // moment, samples so far

    bool start(const std::string& monitor, int fragmentMs) {
        const std::string command = "parec -d " + monitor +
                                    " --raw --format=s16le --rate=48000 --channels=1"
                                    " --latency-msec=" +
                                    std::to_string(fragmentMs);
        std::FILE* capture = popen(command.c_str(), "r");
        if (!capture) return false;
        std::thread([this, capture] {
            std::vector<unsigned char> buf(1 << 16);
            size_t carry = 0; // the first byte of a sample split between reads
            for (ssize_t n;
                 (n = read(fileno(capture), buf.data() + carry, buf.size() - carry)) > 0;) {
                const double at = nowMs();
                const size_t bytes = carry + static_cast<size_t>(n);
                std::lock_guard<std::mutex> g(lock);
                for (size_t i = 0; i + 1 < bytes; i += 2)
                    recorded.push_back(static_cast<int16_t>(buf[i] | buf[i + 1] << 8));
                carry = bytes % 2;
                if (carry) buf[0] = buf[bytes - 1];
                deliveries.push_back({at, recorded.size()});
            }
        }).detach();
        return true;
    }
    size_t now() {
        std::lock_guard<std::mutex> g(lock);
        return recorded.size();
    }
    // The latest moment by which sample s had been mixed, by the deliveries of the second
    // after it; 0 until they have come.
    double mixedBy(size_t s) {
        std::lock_guard<std::mutex> g(lock);
        double first = 0, best = 1e300;
        for (const auto& [at, n] : deliveries) {
            if (n <= s) continue;
            if (first == 0) first = at;
            if (at > first + 1000) return best;
            best = std::min(best, at - static_cast<double>(n - s) / PER_MS);
        }
        return 0;
    }
    // The sample that had been mixed by moment ms at the earliest, by the first delivery
    // after it.
    size_t sampleAt(double ms) {
        std::lock_guard<std::mutex> g(lock);
        for (const auto& [at, n] : deliveries)
            if (at > ms) return n - std::min<size_t>(n, static_cast<size_t>((at - ms) * PER_MS));
        return recorded.size();
    }
};
Capture whole;

struct Stretch {
    size_t start, length;
};
// Tones in the recording from sample `from`: above an eighth of the game's amplitude, gaps
// under 2 ms joined.
std::vector<Stretch> tones(Capture& c, size_t from, size_t to) {
    std::lock_guard<std::mutex> g(c.lock);
    const std::vector<int16_t>& recorded = c.recorded;
    std::vector<Stretch> found;
    size_t last = 0;
    for (size_t i = from; i < std::min(to, recorded.size()); ++i) {
        if (std::abs(recorded[i]) < 500) continue;
        if (found.empty() || i - last > 96)
            found.push_back({i, 1});
        else
            found.back().length = i - found.back().start + 1;
        last = i;
    }
    if (!found.empty() && last + 96 >= std::min(to, recorded.size())) found.pop_back(); // cut off
    return found;
}

void report(const char* what, const std::vector<Stretch>& t, double lengthMs, double spacingMs) {
    if (t.size() < 2) {
        std::printf("%s: only %zu tones recorded\n", what, t.size());
        return;
    }
    double lo = 1e9, hi = -1e9, slo = 1e9, shi = -1e9;
    int offLength = 0, offSpacing = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const double l = static_cast<double>(t[i].length) / PER_MS;
        lo = std::min(lo, l), hi = std::max(hi, l);
        offLength += std::abs(l - lengthMs) > 1;
        if (i == 0) continue;
        const double s = static_cast<double>(t[i].start - t[i - 1].start) / PER_MS;
        slo = std::min(slo, s), shi = std::max(shi, s);
        offSpacing += std::abs(s - spacingMs) > 1;
    }
    std::printf("%s: %zu tones, lengths %.1f to %.1f ms (%.1f asked, %d off by more than 1 ms), "
                "spacing %.1f to %.1f ms (%.1f asked, %d off by more than 1 ms)\n",
                what, t.size(), lo, hi, lengthMs, offLength, slo, shi, spacingMs, offSpacing);
}

// The moment the smart bomb's 50 Hz thud began in the recording, from sample `from`: a half
// period of 400 samples or more. After silence it began with the sound; after a beep it began
// no later than the beep's next edge would have come.
std::optional<size_t> thudFrom(Capture& c, size_t from, size_t to) {
    std::lock_guard<std::mutex> g(c.lock);
    const std::vector<int16_t>& r = c.recorded;
    int state = 0;
    size_t edge = from, previousEdge = from, quiet = 0;
    for (size_t i = from; i < std::min(to, r.size()); ++i) {
        const int v = r[i];
        quiet = std::abs(v) < 500 ? quiet + 1 : 0;
        if (quiet > 96) state = 0;
        const int now = v > 1000 ? 1 : v < -1000 ? -1 : state;
        if (now == state) {
            if (state != 0 && i - edge >= 400) {
                const bool afterSilence = edge == previousEdge;
                return afterSilence ? edge : std::min(i, edge + (edge - previousEdge));
            }
            continue;
        }
        previousEdge = state == 0 ? i : edge;
        edge = i;
        state = now;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: speaker GAME MONITOR [STARTS]\n");
        return 2;
    }
    const int starts = argc == 4 ? std::atoi(argv[3]) : 10;
    if (!whole.start(argv[2], 300)) return 2;
    waitFor([] { return whole.now() > 4800; }, "the recorder");

    // The first five tones of the walk, from the very first, in each start.
    for (int run = 0; run < starts; ++run) {
        View v;
        const size_t opened = whole.now();
        std::fflush(stdout); // the game's fork must not print it again
        if (!v.start(argv[1])) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        std::vector<Stretch> t = tones(whole, opened, whole.now());
        kill(v.pid, SIGTERM);
        waitpid(v.pid, nullptr, 0);
        XCloseDisplay(v.d);
        if (t.size() > 5) t.resize(5);
        std::printf("start %d, the walk's first tones:", run + 1);
        for (const Stretch& s : t) std::printf(" %.1f", static_cast<double>(s.length) / PER_MS);
        std::printf(" ms\n");
        report("  as spaced", t, 3 * TICK_MS, 9 * TICK_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    View v;
    const size_t opened = whole.now();
    std::fflush(stdout);
    if (!v.start(argv[1])) return 2;
    XSetInputFocus(v.d, v.w, RevertToParent, CurrentTime);
    std::this_thread::sleep_for(std::chrono::seconds(12));
    report("title walk, from its first tone", tones(whole, opened, whole.now()), 3 * TICK_MS,
           9 * TICK_MS);
    v.tap(XK_Return);
    waitFor([&] { return v.lit(120, 37); }, "a level");
    // The first unit began at the level's first pass, part way through a tick.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t level = whole.now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    report("level beeps from a second in", tones(whole, level, whole.now()), 3 * TICK_MS,
           9 * TICK_MS);

    // Eight smart bombs from the help menu's cheat code, the level's timer running on.
    auto cheat = [&] {
        v.tap(XK_F1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const KeyCode shift = XKeysymToKeycode(v.d, XK_Shift_L);
        XTestFakeKeyEvent(v.d, shift, True, CurrentTime);
        v.tap(XK_1);
        XTestFakeKeyEvent(v.d, shift, False, CurrentTime);
        XFlush(v.d);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (KeySym k : {XK_q, XK_z, XK_m, XK_v, XK_Return}) v.tap(k);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        v.tap(XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    std::mt19937 random(std::random_device{}());
    std::vector<double> latency;
    int missed = 0;
    // Each press after the last bomb's thuds (up to eight squares of 250 ms) and a step onto
    // a square it cleared, snaking: eight right, one down, eight left, one down.
    const KeySym path[] = {XK_Right, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right,
                           XK_Right, XK_Down,  XK_Left,  XK_Left,  XK_Left,  XK_Left,  XK_Left,
                           XK_Left,  XK_Left,  XK_Left,  XK_Down,  XK_Right, XK_Right};
    for (int press = 0; press < 20; ++press) {
        if (press % 8 == 0) cheat();
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        v.tap(path[press]);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 700)(random)));
        const double pressed = nowMs();
        v.tap(XK_space);
        const size_t from = whole.sampleAt(pressed);
        waitFor([&] { return whole.now() > from + 48 * 1200; }, "the recording after Space");
        std::optional<size_t> thud = thudFrom(whole, from, from + 48 * 1200);
        double heard = 0;
        if (thud) waitFor([&] { return (heard = whole.mixedBy(*thud)) > 0; }, "the deliveries");
        if (thud)
            latency.push_back(heard - pressed);
        else
            ++missed;
    }
    kill(v.pid, SIGTERM);
    waitpid(v.pid, nullptr, 0);
    std::sort(latency.begin(), latency.end());
    if (latency.empty()) {
        std::printf("key to sound: no thud heard in 20 presses\n");
    } else {
        std::printf("key to sound (Space to the smart bomb's thud as the sink mixed it, %zu "
                    "presses at random moments, %d without a thud): min %.1f, median %.1f, "
                    "max %.1f ms\n",
                    latency.size(), missed, latency.front(), latency[latency.size() / 2],
                    latency.back());
        std::printf("  each:");
        for (double ms : latency) std::printf(" %.1f", ms);
        std::printf("\n");
    }
    std::fflush(stdout);
    std::_Exit(0); // the recorder goes on reading; its pipe closes with us
}
