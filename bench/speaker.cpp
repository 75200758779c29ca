// The speaker as a sound server plays it: the game on PulseAudio or PipeWire's pulse server,
// recorded from the null sink's monitor while it runs. The title's attract walk and a level's
// beeps, each tone's length and spacing from the first on; then the key-to-sound latency of
// Space (a smart bomb's first thud) pressed just after a beep, three times (a level's three
// smart bombs).
//   speaker GAME MONITOR
// A press that found no sound within 200 ms (the key's notice lay in the way) is left out.
// Two recordings run side by side. The server goes back over what it has already mixed when a
// stream starts (so its sound starts at once), and a recorder that has been handed those
// samples keeps them: the one with 300 ms fragments hears what a speaker would, for the tones
// and the key's thud; the one with 25 ms fragments tells soon when a beep has ended. Each
// recording's samples are put on the steady clock by its earliest delivery, so the latency
// does not depend on how often a recorder is handed its samples; and neither recorder asks for
// less latency than the game does, which on PipeWire would make the whole graph run faster.
// Needs PULSE_SERVER or XDG_RUNTIME_DIR for the server, DISPLAY for an X server, and parec.
#include "xview.h"

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/wait.h>

namespace {

constexpr double TICK_MS = 65536.0 * 1000 / 1193182;
constexpr double PER_MS = 48.0;

// What a recorder of the monitor has had so far; its length is the sink's clock, tied to the
// steady clock by its earliest delivery: a sample is counted at the moment the recorder could
// first have had it.
struct Capture {
    std::mutex lock;
    std::vector<int16_t> recorded;
    double zeroMs = 1e300; // when sample 0 was mixed, on the steady clock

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
                zeroMs = std::min(zeroMs, at - static_cast<double>(recorded.size()) / PER_MS);
            }
        }).detach();
        return true;
    }
    size_t now() {
        std::lock_guard<std::mutex> g(lock);
        return recorded.size();
    }
    // The sample mixed at steady-clock moment ms, and the moment sample s was mixed.
    size_t at(double ms) {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<size_t>(std::max(0.0, (ms - zeroMs) * PER_MS));
    }
    double msOf(size_t s) {
        std::lock_guard<std::mutex> g(lock);
        return zeroMs + static_cast<double>(s) / PER_MS;
    }
};
Capture quick, whole;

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: speaker GAME MONITOR\n");
        return 2;
    }
    if (!quick.start(argv[2], 25) || !whole.start(argv[2], 300)) return 2;
    waitFor([] { return quick.now() > 4800 && whole.now() > 4800; }, "the recorders");

    View v;
    const size_t opened = whole.now(); // silence still before it, however late it comes
    if (!v.start(argv[1])) return 2;
    XSetInputFocus(v.d, v.w, RevertToParent, CurrentTime);
    auto tap = [&](KeySym k) { v.tap(k); };
    std::this_thread::sleep_for(std::chrono::seconds(12));
    // The walk's steps: 3 ticks of tone in every 9. The first began as the device opened.
    std::vector<Stretch> walk = tones(whole, opened, whole.now());
    if (!walk.empty()) walk.erase(walk.begin());
    report("title walk, from its second tone", walk, 3 * TICK_MS, 9 * TICK_MS);

    tap(XK_Return);
    waitFor([&] { return v.lit(120, 37); }, "a level");
    // The first unit began at the level's first pass, part way through a tick; a second on,
    // the slow recorder is past the title and the first unit.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t level = whole.now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    report("level beeps from a second in", tones(whole, level, whole.now()), 3 * TICK_MS,
           9 * TICK_MS);

    // Space just after a beep has ended: the first sound after the press is the bomb's. Each
    // bomb clears the squares around; a step right finds new ones for the next.
    std::vector<double> latency;
    for (int bomb = 0; bomb < 3; ++bomb) {
        waitFor(
            [&] {
                const size_t now = quick.now();
                std::vector<Stretch> t = tones(quick, now - 48 * 100, now);
                return !t.empty() && now - (t.back().start + t.back().length) > 48 * 10;
            },
            "a beep's end");
        const double pressed = nowMs();
        tap(XK_space);
        const size_t from = whole.at(pressed);
        waitFor([&] { return whole.now() > from + 48 * 200; }, "the recording after Space");
        std::vector<Stretch> t = tones(whole, from, from + 48 * 200);
        if (!t.empty()) latency.push_back(whole.msOf(t[0].start) - pressed);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tap(XK_Right);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    kill(v.pid, SIGTERM);
    waitpid(v.pid, nullptr, 0);
    std::sort(latency.begin(), latency.end());
    std::printf("key to sound (Space to the smart bomb's first thud, as recorded):");
    for (double ms : latency) std::printf(" %.1f ms", ms);
    std::printf("\n");
    std::fflush(stdout);
    std::_Exit(0); // the recorders go on reading; their pipes close with us
}
