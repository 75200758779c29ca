#include "pulse.h"

#include <pulse/pulseaudio.h>

#include <vector>

namespace pc::sdl {
namespace {

// 44 ms from our write to the speaker, asked for 12 ms at a time: the server keeps about 10 ms
// of that in its own mixing buffer, a key is heard about 40 ms after it is pressed, and we
// wake about 80 times a second while a tone sounds. Larger requests would leave the server
// less than a millisecond to mix in, and it would wake thousands of times a second for it.
constexpr int QUEUE_US = 44000;
constexpr int REQUEST_US = 12000;
const pa_sample_spec FORMAT{PA_SAMPLE_S16NE, SquareWave::SAMPLE_RATE, 1};

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;
pa_stream* stream = nullptr;
SquareWave* wave = nullptr;
int64_t (*now)() = nullptr;
std::vector<int16_t> scratch;
bool corked = false;

// A change of the context's or the stream's state wakes whoever waits for it (ready()).
void onContext(pa_context*, void*) {
    pa_threaded_mainloop_signal(loop, 0);
}
void onStream(pa_stream*, void*) {
    pa_threaded_mainloop_signal(loop, 0);
}
void drop(pa_operation* o) {
    if (o) pa_operation_unref(o);
}

// What the server asked for, mixed in one piece so the wave sees each request whole. Once all
// it holds is silence the stream stops and drops it, until the next change.
void fill() {
    const size_t bytes = pa_stream_writable_size(stream);
    if (corked || bytes == static_cast<size_t>(-1) || bytes < sizeof(int16_t)) return;
    scratch.resize(bytes / sizeof(int16_t));
    wave->mix(scratch.data(), static_cast<int>(scratch.size()), now());
    pa_stream_write(stream, scratch.data(), scratch.size() * sizeof(int16_t), nullptr, 0,
                    PA_SEEK_RELATIVE);
    const int64_t queue = static_cast<int64_t>(QUEUE_US + REQUEST_US) * FORMAT.rate / 1000000;
    if (wave->mayPause(queue)) {
        drop(pa_stream_cork(stream, 1, nullptr, nullptr));
        drop(pa_stream_flush(stream, nullptr, nullptr));
        wave->paused();
        corked = true;
    }
}
void onWrite(pa_stream*, size_t, void*) {
    fill();
}

// Waits, the loop locked, until state() says ready (1) or failed (-1).
bool ready(int (*state)()) {
    int answer;
    while ((answer = state()) == 0) pa_threaded_mainloop_wait(loop);
    return answer > 0;
}
int contextState() {
    const pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(state) ? 0 : -1;
}
int streamState() {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(state) ? 0 : -1;
}

bool connectStream() {
    stream = pa_stream_new(context, "Speaker", &FORMAT, nullptr);
    if (!stream) return false;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(QUEUE_US, &FORMAT));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(REQUEST_US, &FORMAT));
    attr.fragsize = static_cast<uint32_t>(-1);
    pa_stream_set_state_callback(stream, onStream, nullptr);
    pa_stream_set_write_callback(stream, onWrite, nullptr);
    return pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                      nullptr) >= 0 &&
           ready(streamState);
}

} // namespace

bool openPulse(SquareWave& w, int64_t (*clock)()) {
    wave = &w;
    now = clock;
    corked = false;
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Fuse Walk");
    if (context) pa_context_set_state_callback(context, onContext, nullptr);
    bool ok = context &&
              pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
              pa_threaded_mainloop_start(loop) >= 0;
    if (ok) {
        pa_threaded_mainloop_lock(loop);
        ok = ready(contextState) && connectStream();
        pa_threaded_mainloop_unlock(loop);
    }
    if (!ok) closePulse();
    return ok;
}

void closePulse() {
    if (loop) pa_threaded_mainloop_stop(loop);
    if (stream) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    if (loop) pa_threaded_mainloop_free(loop);
    stream = nullptr;
    context = nullptr;
    loop = nullptr;
}

void pulseChange(int64_t us, uint32_t divisor) {
    pa_threaded_mainloop_lock(loop);
    wave->change(us, divisor, now());
    if (corked) {
        corked = false;
        drop(pa_stream_cork(stream, 0, nullptr, nullptr));
        fill(); // the server may have asked already, while the stream stood
    }
    pa_threaded_mainloop_unlock(loop);
}

} // namespace pc::sdl
