// The speaker as a sound server plays it: the game on PulseAudio or PipeWire, recorded from
// the null sink's monitor while it runs, the way a player hears it.
//   speaker GAME MONITOR [STARTS]
// 1. STARTS (10) starts of the game: the title walk's first five tones, from the very first.
// 2. One start with a level: the walk's tones for 12 s, a level's beeps for 10 s.
// 3. Key to sound: Space (a smart bomb's thud, 50 Hz) pressed 20 times at random moments of
//    the level, through silence and during beeps; the cheat code that gives 8 smart bombs is
//    typed whenever they run out. The latency is the moment the sink played the thud's first
//    sample less the moment of the press, both on the steady clock; the maximum counts.
// When the sink played a sample of the recording is found without the recorder's own delay:
// a stream of this program's own, beside the game's, clicks every quarter of a second and
// asks the server, as it writes each click, how long until it is played (the latency every
// stream is told, the sink's own included). A click found at sample n and played at moment t
// puts sample s at t + (s - n) / 48 kHz; each thud is put by the clicks on either side of it,
// which must agree. The clicks are far louder than the game, so they are taken out of the
// recording again. The recorder asks for 300 ms fragments: the server mixes again what it had
// mixed when a stream starts, and a recorder handed such samples keeps them.
// Needs PULSE_SERVER or XDG_RUNTIME_DIR for the server, DISPLAY for an X server, and parec.
#include "xview.h"

#include <X11/keysym.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>

namespace {

constexpr double TICK_MS = 65536.0 * 1000 / 1193182;
constexpr double PER_MS = 48.0;

// Our clicks: 48 samples this far above whatever else plays, every CLICK_EVERY chunks of 10 ms.
constexpr int CLICK = 24000, CLICK_SAMPLES = 48, CHUNK = 480, CLICK_EVERY = 25;

// What a recorder of the monitor has had so far, with our clicks taken out again (the game
// never comes near their height), and where each click began.
struct Capture {
    std::mutex lock;
    std::vector<int16_t> recorded;
    std::vector<size_t> clicks;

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
            bool inClick = false;
            for (ssize_t n;
                 (n = read(fileno(capture), buf.data() + carry, buf.size() - carry)) > 0;) {
                const size_t bytes = carry + static_cast<size_t>(n);
                std::lock_guard<std::mutex> g(lock);
                for (size_t i = 0; i + 1 < bytes; i += 2) {
                    const int v = static_cast<int16_t>(buf[i] | buf[i + 1] << 8);
                    const bool click = v > CLICK * 5 / 8;
                    if (click && !inClick) clicks.push_back(recorded.size());
                    inClick = click;
                    recorded.push_back(static_cast<int16_t>(click ? v - CLICK : v));
                }
                carry = bytes % 2;
                if (carry) buf[0] = buf[bytes - 1];
            }
        }).detach();
        return true;
    }
    size_t now() {
        std::lock_guard<std::mutex> g(lock);
        return recorded.size();
    }
};
Capture whole;

// A stream of our own beside the game's, silent but for a click every quarter of a second,
// each written with the moment the server says its first sample will be played (the latency
// it tells every stream, the sink's own included).
struct Clicker {
    std::mutex lock;
    std::vector<double> played;

    bool start() {
        static const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
        pa_buffer_attr attr{};
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
        attr.tlength = 100 * 48 * 2;
        int error = 0;
        pa_simple* s = pa_simple_new(nullptr, "speaker bench", PA_STREAM_PLAYBACK, nullptr,
                                     "clicks", &format, nullptr, &attr, &error);
        if (!s) {
            std::fprintf(stderr, "no stream for the clicks: %s\n", pa_strerror(error));
            return false;
        }
        std::thread([this, s] {
            std::vector<int16_t> chunk(CHUNK);
            for (int n = 0;; ++n) {
                const bool click = n % CLICK_EVERY == CLICK_EVERY - 1;
                std::fill(chunk.begin(), chunk.end(), 0);
                if (click) std::fill(chunk.end() - CLICK_SAMPLES, chunk.end(), CLICK);
                int error = 0;
                if (pa_simple_write(s, chunk.data(), chunk.size() * 2, &error) < 0) return;
                if (!click) continue;
                const double written = nowMs();
                const pa_usec_t latency = pa_simple_get_latency(s, &error);
                std::lock_guard<std::mutex> g(lock);
                played.push_back(written + static_cast<double>(latency) / 1000 -
                                 (CLICK_SAMPLES - 1) / PER_MS);
            }
        }).detach();
        return true;
    }
};
Clicker clicker;

// Where the sink played the recording: for each click found in it, the moment its sample 0
// would have been played, by that click. Each is matched to the click written nearest to
// where the one before puts it; the first recorded is the first written, as the recorder
// runs before the clicks start.
std::vector<std::pair<size_t, double>> origins() {
    std::vector<size_t> found;
    {
        std::lock_guard<std::mutex> g(whole.lock);
        found = whole.clicks;
    }
    std::vector<double> played;
    {
        std::lock_guard<std::mutex> g(clicker.lock);
        played = clicker.played;
    }
    std::vector<std::pair<size_t, double>> o;
    if (found.empty() || played.empty()) return o;
    double origin = played.front() - static_cast<double>(found.front()) / PER_MS;
    for (size_t f : found) {
        const double when = origin + static_cast<double>(f) / PER_MS;
        double best = played.front();
        for (double p : played)
            if (std::abs(p - when) < std::abs(best - when)) best = p;
        origin = best - static_cast<double>(f) / PER_MS;
        o.push_back({f, origin});
    }
    return o;
}
// By the clicks just before and just after sample s: the later of the two (never flattering)
// and how far they are apart.
struct Origin {
    double ms, apart;
};
std::optional<Origin> originAround(size_t s) {
    const auto o = origins();
    const auto after = std::lower_bound(o.begin(), o.end(), std::pair<size_t, double>{s, -1e300});
    if (after == o.begin() || after == o.end()) return std::nullopt;
    const double b = (after - 1)->second, a = after->second;
    return Origin{std::max(a, b), std::abs(a - b)};
}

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
// period of 400 samples or more. The wave keeps its phase across changes, so the thud's first
// half may be short. After silence it began with the sound, the short half included; after a
// beep it began no later than the beep's next edge would have come.
std::optional<size_t> thudFrom(Capture& c, size_t from, size_t to) {
    std::lock_guard<std::mutex> g(c.lock);
    const std::vector<int16_t>& r = c.recorded;
    int state = 0;
    // From 50 ms before, to know what was sounding at `from`.
    const size_t context = from - std::min<size_t>(from, 50 * 48);
    size_t edge = context, previousEdge = context, sound = context, quiet = 0;
    for (size_t i = context; i < std::min(to, r.size()); ++i) {
        const int v = r[i];
        quiet = std::abs(v) < 500 ? quiet + 1 : 0;
        if (quiet > 96) state = 0;
        const int now = v > 1000 ? 1 : v < -1000 ? -1 : state;
        if (now == state) {
            if (state != 0 && i - edge == 400) {
                const size_t began =
                    previousEdge == sound ? sound : std::min(i, edge + (edge - previousEdge));
                if (began >= from) return began;
            }
            continue;
        }
        if (state == 0) sound = i;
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
    if (!clicker.start()) return 2;
    waitFor([] { return origins().size() >= 2; }, "our clicks in the recording");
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
    // A cheat code typed in the help menu's hidden dialog (Shift+1), with the keys after it.
    double inHelp = 0; // the level's timer does not count the time spent in help
    auto cheat = [&](std::initializer_list<KeySym> keys) {
        const double began = nowMs();
        v.tap(XK_F1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const KeyCode shift = XKeysymToKeycode(v.d, XK_Shift_L);
        XTestFakeKeyEvent(v.d, shift, True, CurrentTime);
        v.tap(XK_1);
        XTestFakeKeyEvent(v.d, shift, False, CurrentTime);
        XFlush(v.d);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (KeySym k : keys) v.tap(k);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        v.tap(XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        inHelp += nowMs() - began;
    };
    // The longest timer, 200 units (98 s), for the level's twenty presses.
    cheat({XK_d, XK_u, XK_s, XK_k, XK_Return, XK_Page_Up, XK_Return});
    v.tap(XK_Return);
    const double levelStart = waitFor([&] { return v.lit(120, 37); }, "a level");
    inHelp = 0;
    // The first unit began at the level's first pass, part way through a tick.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t level = whole.now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    report("level beeps from a second in", tones(whole, level, whole.now()), 3 * TICK_MS,
           9 * TICK_MS);

    std::mt19937 random(std::random_device{}());
    std::vector<double> latency;
    std::vector<int> missed;
    double apart = 0;
    // Each press where the player stands, then a step onto a square its bomb cleared (no bomb
    // or item is left there), on a way that leaves every press squares to blow up: along the
    // top row to its last but one, down two, back along the third row to its second, down one
    // and right. The key may lie there still, and its notice waits for a key: X, which play
    // ignores, answers it.
    const KeySym path[] = {XK_Right, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right,
                           XK_Right, XK_Down,  XK_Down,  XK_Left,  XK_Left,  XK_Left,  XK_Left,
                           XK_Left,  XK_Left,  XK_Left,  XK_Down,  XK_Right, XK_Right};
    for (int press = 0; press < 20; ++press) {
        if (press % 8 == 0) cheat({XK_q, XK_z, XK_m, XK_v, XK_Return}); // eight smart bombs
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 700)(random)));
        const double pressed = nowMs();
        v.tap(XK_space);
        // From 5 ms before the press as the sink played it: nothing it caused can come sooner.
        const double origin = origins().back().second;
        const auto from = static_cast<size_t>(std::max(0.0, (pressed - 5 - origin) * PER_MS));
        // The bomb's flashes (up to eight squares of 250 ms; keys are dropped meanwhile).
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        waitFor([&] { return whole.now() > from + 48 * 1300; }, "the recording after Space");
        std::optional<size_t> thud = thudFrom(whole, from, from + 48 * 1200);
        if (thud) {
            std::optional<Origin> around;
            waitFor([&] { return (around = originAround(*thud)).has_value(); }, "a click");
            latency.push_back(around->ms + static_cast<double>(*thud) / PER_MS - pressed);
            apart = std::max(apart, around->apart);
        } else {
            missed.push_back(press + 1);
        }
        v.tap(path[press]);
        std::this_thread::sleep_for(std::chrono::milliseconds(700)); // the key's jingle
        v.tap(XK_x);
    }
    const double levelSeconds = (nowMs() - levelStart - inHelp) / 1000;
    kill(v.pid, SIGTERM);
    waitpid(v.pid, nullptr, 0);
    std::printf("the level ran %.1f s of its 98 s, help left out\n", levelSeconds);
    for (int m : missed) std::printf("no thud found for press %d\n", m);
    std::printf("where the sink played each thud: the clicks on either side of it at most %.2f "
                "ms apart\n",
                apart);
    std::sort(latency.begin(), latency.end());
    if (latency.empty()) {
        std::printf("key to sound: no thud heard in 20 presses\n");
    } else {
        std::printf("key to sound (Space to the smart bomb's thud as the sink played it, %zu "
                    "presses at random moments, %d without a thud): min %.1f, median %.1f, "
                    "max %.1f ms\n",
                    latency.size(), static_cast<int>(missed.size()), latency.front(),
                    latency[latency.size() / 2], latency.back());
        std::printf("  each:");
        for (double ms : latency) std::printf(" %.1f", ms);
        std::printf("\n");
    }
    std::fflush(stdout);
    std::_Exit(0); // the recorder goes on reading; its pipe closes with us
}
