#include "pipewire.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

namespace pc::sdl {
namespace {

// The graph's usual step: asking for it keeps the graph as slow as it is by default; we wake
// about 47 times a second while the speaker plays, and a key is heard about 27 ms after it is
// pressed.
constexpr const char* STEP = "1024/48000";
// The graph stalls for a moment as a stream joins it, so ours stops only after a second of
// silence, when the latency is set afresh anyway: through the gaps between tones it runs on.
constexpr int64_t STOP_AFTER_SAMPLES = SquareWave::SAMPLE_RATE;
constexpr int READY_S = 2; // a stream not linked to a sink by then never will be

pw_thread_loop* loop = nullptr;
pw_context* context = nullptr;
pw_core* core = nullptr;
pw_stream* stream = nullptr;
spa_hook listener{}, coreListener{};
SquareWave* wave = nullptr;
int64_t (*now)() = nullptr;
std::atomic<int64_t>* mixed = nullptr;
std::atomic<bool> broken{false}; // the daemon went away, or the stream failed

// The wave belongs to the graph's real-time thread, which must never wait on the game's: the
// game hands its changes over through a ring that neither side locks. Where the graph stands
// still (its daemon stopped) and the ring fills, the game drops the oldest change, not the
// newest: what sounds when the graph goes on is what the game last asked for. A slot is read
// and then claimed; a claim that fails was dropped meanwhile, and what was read is let go.
struct Handed {
    std::atomic<int64_t> us{0};
    std::atomic<uint32_t> divisor{0};
    std::atomic<int64_t> arrivedUs{0};
};
constexpr uint32_t RING = 256;
Handed ring[RING];
std::atomic<uint32_t> written{0}, taken{0};
// A graph that has not asked for samples for this long, while the stream ran, stood still:
// the changes handed over before it went on are past, and are let go rather than played.
constexpr int64_t STOOD_STILL_US = 200000;
std::atomic<int64_t> lastProcessUs{0}; // written by the graph's thread alone
bool catchingUp = false;               // the graph's thread's own
// A step begun this long before our thread runs it is on time again (the thread wakes a few
// milliseconds after the step begins, more under load).
constexpr int64_t ON_TIME_US = 30000;
std::atomic<int64_t> startedUs{0}; // the stream last asked to run

// The stream runs, has been asked to stop through a silence, or has stopped. The graph's thread
// asks; the loop's thread stops it unless a change has come meanwhile; the game's starts it.
enum State : int { RUNNING, STOPPING, STOPPED };
std::atomic<int> state{RUNNING};
std::atomic<bool> resumed{false}; // stopped and started again: the wave is told before it mixes

// The moment the graph's step began, on our clock: its samples go out at a fixed delay after
// it, however late our thread wakes, so the wave places them by it.
int64_t stepUs(const pw_time& t) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t ns = ts.tv_sec * 1000000000LL + ts.tv_nsec;
    return t.now > 0 && t.now <= ns ? now() - (ns - t.now) / 1000 : now();
}

// On the loop's thread, as the graph's asked: the stream stops if no change has come since.
int onStop(spa_loop*, bool, uint32_t, const void*, size_t, void*) {
    int asked = STOPPING;
    if (state.compare_exchange_strong(asked, STOPPED)) {
        pw_stream_set_active(stream, false);
        resumed = true;
    }
    return 0;
}

// Each step of the graph while the stream runs: the changes handed over, then the samples.
// After a second of silence the loop's thread is asked to stop the stream until the next one.
void onProcess(void*) {
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (!b) return;
    spa_data& d = b->buffer->datas[0];
    auto* out = static_cast<int16_t*>(d.data);
    uint32_t n = out ? d.maxsize / sizeof(int16_t) : 0;
    if (b->requested > 0) n = std::min<uint32_t>(n, static_cast<uint32_t>(b->requested));
    pw_time t{};
    pw_stream_get_time_n(stream, &t, sizeof t);
    const int64_t nowUs = now();
    const bool restarted = resumed.exchange(false);
    if (restarted) wave->paused();
    // The graph stood still (its daemon stopped) and catches up on the steps it missed: their
    // moments are long past, so they go out silent, and what the game asked meanwhile is let
    // go. Once the steps are on time again the wave starts afresh, silent until the next change.
    const int64_t last = lastProcessUs.exchange(nowUs), lag = nowUs - stepUs(t);
    const bool behind =
        lag > STOOD_STILL_US || (!restarted && last && nowUs - last > STOOD_STILL_US);
    if (!behind && catchingUp && lag < ON_TIME_US) {
        catchingUp = false;
        wave->paused();
        wave->change(nowUs, 0, nowUs);
    }
    catchingUp = catchingUp || behind;
    for (uint32_t at = taken.load(std::memory_order_acquire);
         at != written.load(std::memory_order_acquire);) {
        const Handed& h = ring[at % RING];
        const int64_t us = h.us.load(std::memory_order_relaxed);
        const uint32_t divisor = h.divisor.load(std::memory_order_relaxed);
        const int64_t arrived = h.arrivedUs.load(std::memory_order_relaxed);
        if (!taken.compare_exchange_strong(at, at + 1, std::memory_order_acq_rel)) continue;
        ++at;
        if (!catchingUp) wave->change(us, divisor, arrived);
    }
    bool stop = false;
    if (n > 0 && catchingUp) {
        std::memset(out, 0, n * sizeof(int16_t));
        *mixed += n;
    } else if (n > 0) {
        wave->mix(out, static_cast<int>(n), stepUs(t));
        *mixed += n;
        int running = RUNNING;
        stop =
            wave->mayPause(STOP_AFTER_SAMPLES) && state.compare_exchange_strong(running, STOPPING);
    }
    d.chunk->offset = 0;
    d.chunk->stride = sizeof(int16_t);
    d.chunk->size = n * sizeof(int16_t);
    pw_stream_queue_buffer(stream, b);
    if (stop) pw_loop_invoke(pw_thread_loop_get_loop(loop), onStop, 0, nullptr, 0, false, nullptr);
}

void onState(void*, pw_stream_state, pw_stream_state now, const char*) {
    if (now == PW_STREAM_STATE_ERROR) broken = true;
    pw_thread_loop_signal(loop, false);
}

// The daemon's connection failing (it went away) is an error of the core itself.
void onCoreError(void*, uint32_t id, int, int, const char*) {
    if (id == PW_ID_CORE) broken = true;
    pw_thread_loop_signal(loop, false);
}

pw_stream_events streamEvents() {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onState;
    e.process = onProcess;
    return e;
}
const pw_stream_events STREAM_EVENTS = streamEvents();
pw_core_events coreEvents() {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = onCoreError;
    return e;
}
const pw_core_events CORE_EVENTS = coreEvents();

bool connectStream() {
    stream = pw_stream_new(core, "Speaker",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                             "Playback", PW_KEY_MEDIA_ROLE, "Game",
                                             PW_KEY_NODE_LATENCY, STEP, nullptr));
    if (!stream) return false;
    pw_stream_add_listener(stream, &listener, &STREAM_EVENTS, nullptr);
    uint8_t pod[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_S16;
    format.rate = SquareWave::SAMPLE_RATE;
    format.channels = 1;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    if (pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT |
                                                       PW_STREAM_FLAG_MAP_BUFFERS |
                                                       PW_STREAM_FLAG_RT_PROCESS),
                          params, 1) < 0)
        return false;
    // Linked to a sink and running, or given up on.
    for (;;) {
        const pw_stream_state s = pw_stream_get_state(stream, nullptr);
        if (s == PW_STREAM_STATE_STREAMING) return true;
        if (s == PW_STREAM_STATE_ERROR || broken || pw_thread_loop_timed_wait(loop, READY_S) != 0)
            return false;
    }
}

} // namespace

bool openPipeWire(SquareWave& w, int64_t (*clock)(), std::atomic<int64_t>& hasMixed) {
    wave = &w;
    now = clock;
    mixed = &hasMixed;
    written = taken = 0;
    lastProcessUs = 0;
    catchingUp = false;
    startedUs = now();
    state = RUNNING;
    resumed = broken = false;
    pw_init(nullptr, nullptr);
    loop = pw_thread_loop_new("speaker", nullptr);
    if (!loop) return false;
    // The configuration of PipeWire's clients that make sound in time (its ALSA plugin's, JACK's):
    // the thread that answers the graph asks for a real-time priority, and a busy machine
    // no longer drops the samples it is late with.
    context = pw_context_new(pw_thread_loop_get_loop(loop),
                             pw_properties_new(PW_KEY_APP_NAME, "Fuse Walk", PW_KEY_CONFIG_NAME,
                                               "client-rt.conf", nullptr),
                             0);
    bool ok = context && pw_thread_loop_start(loop) >= 0;
    if (ok) {
        pw_thread_loop_lock(loop);
        core = pw_context_connect(context, nullptr, 0);
        if (core) pw_core_add_listener(core, &coreListener, &CORE_EVENTS, nullptr);
        ok = core && connectStream();
        pw_thread_loop_unlock(loop);
    }
    if (!ok) closePipeWire();
    return ok;
}

bool pipeWireStalled() {
    const int64_t since = std::max(lastProcessUs.load(), startedUs.load());
    return state == RUNNING && since && now() - since > 2 * STOOD_STILL_US;
}

bool pipeWireAlive() {
    return !broken;
}

void closePipeWire() {
    if (loop) pw_thread_loop_stop(loop);
    if (stream) pw_stream_destroy(stream);
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    if (loop) pw_thread_loop_destroy(loop);
    stream = nullptr;
    core = nullptr;
    context = nullptr;
    loop = nullptr;
}

void pipeWireChange(int64_t us, uint32_t divisor) {
    const uint32_t at = written.load(std::memory_order_relaxed);
    // The graph stands still: the oldest change makes room, unless the graph took it just now.
    for (uint32_t oldest = taken.load(std::memory_order_acquire); at - oldest == RING;)
        taken.compare_exchange_weak(oldest, oldest + 1, std::memory_order_acq_rel);
    Handed& h = ring[at % RING];
    h.us.store(us, std::memory_order_relaxed);
    h.divisor.store(divisor, std::memory_order_relaxed);
    h.arrivedUs.store(now(), std::memory_order_relaxed);
    written.store(at + 1, std::memory_order_release);
    if (state.exchange(RUNNING) != STOPPED) return;
    startedUs = now();
    pw_thread_loop_lock(loop);
    pw_stream_set_active(stream, true);
    pw_thread_loop_unlock(loop);
}

} // namespace pc::sdl
