#include "pulse.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include "platform/sound/lookahead.h"
#include "priority.h"

#include <cstring>
#include <vector>

namespace pc::sdl {
namespace {

// How our stream is kept, which depends on whose server it is.
struct Buffering {
    int queueUs, requestUs;
    // The server's timing, kept up to date and read between its updates, tells the wave what
    // the stream holds, so that its latency follows the server's clock.
    pa_stream_flags_t flags;
    // Whether the stream is kept long, with a guess written over where the wave makes
    // something else (see Lookahead).
    bool writesAgain;
};
// PulseAudio: the server mixes up to 20 ms ahead of what plays (the queue less two requests, as
// the latency is not adjusted), and what it holds beyond that can still be written over. So the
// stream is kept 200 ms long with a guess of what the wave will make, and the server is asked
// for samples only ten times a second; the wave is mixed 30 ms ahead of what plays, by a timer
// of ours, and written over the guess where it makes something else. A stream of 40 ms,
// refilled at every mix, woke the server four times as often and cost it twice what it cost the
// game; a server that mixes further ahead wakes less often, and each millisecond of it is one
// more before a key is heard.
constexpr Buffering PULSEAUDIO{220000, 100000,
                               static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING |
                                                              PA_STREAM_AUTO_TIMING_UPDATE |
                                                              PA_STREAM_NOT_MONOTONIC),
                               true};
// The timer steps just as a change is due to land within 30 ms of what plays, which leaves it
// 10 ms to be late by beyond what the server has mixed, and every 20 ms besides, for the wave
// to follow the server's clock. The guess is kept 200 ms beyond what plays, and written once it
// is down to 100 ms.
constexpr Lookahead::Keeping KEEPING{SquareWave::samplesOf(30000), 20000,
                                     SquareWave::samplesOf(200000), SquareWave::samplesOf(100000)};
// PipeWire's pulse server (where the game is built without libpipewire, or asked to), where the
// guess was not tried: with its graph in steps of 256 samples it keeps about 5 ms of the 42 ms;
// a request of a little over three steps is answered four at a time, 47 wake-ups a second, and
// a key is heard about 48 ms after it is pressed.
constexpr Buffering PIPEWIRE{42000, 16200, PA_STREAM_ADJUST_LATENCY, false};
// A stream a server starts again begins on the server's own beat, up to a few milliseconds off
// where its samples say (PulseAudio's mixing, PipeWire's graph), so ours runs on through the
// gaps between tones and stops only after a second of silence, when its latency is set afresh.
constexpr int64_t STOP_AFTER_US = 1000000;
const pa_sample_spec FORMAT{PA_SAMPLE_S16NE, SquareWave::SAMPLE_RATE, 1};

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;
pa_stream* stream = nullptr;
SquareWave* wave = nullptr;
int64_t (*now)() = nullptr;
std::atomic<int64_t>* mixed = nullptr;
// No wait on the server lasts longer: one that does not answer by then is not there.
constexpr pa_usec_t PATIENCE_US = 1000000;
std::vector<int16_t> scratch;
bool corked = false;
PulseServer whose = PulseServer::none; // until the server has told its name
const Buffering& buffering() {
    return whose == PulseServer::pipeWire ? PIPEWIRE : PULSEAUDIO;
}
// A server that neither asks for samples nor answers a timing update for this long, while our
// stream runs, has stopped (hung, or stopped by a signal): the stream stops and drops what it
// holds, as after a silence, nothing more is written to it (it would only pile up here and
// play late), and the changes meanwhile are let go. It is asked how it is every POLL_US; once
// it answers, the next change starts the stream again, and its tone is heard whole and on time.
constexpr pa_usec_t STALL_US = 1000000, POLL_US = 100000;
pa_usec_t heardUs = 0; // the server's last request or timing, or the stream's start
std::atomic<bool> stalled{false};
Lookahead lookahead{KEEPING};
pa_time_event* stepper = nullptr; // the lookahead's timer
int64_t written = 0;              // the stream's write index, in the lookahead's positions
void restart() {
    written = lookahead.end();
    lookahead.restart(*wave, written, now());
}

// A change of the context's or the stream's state wakes whoever waits for it (ready()).
void onContext(pa_context*, void*) {
    pa_threaded_mainloop_signal(loop, 0);
}
// libpulse's thread makes the samples the server waits for: the first of its timer's or the
// server's requests raises it (a state's change may be told on the thread that connects).
bool threadRaised = false;
void raiseLoopThread() {
    if (!threadRaised) raiseThisThread(true);
    threadRaised = true;
}
void onStream(pa_stream*, void*) {
    pa_threaded_mainloop_signal(loop, 0);
}
void drop(pa_operation* o) {
    if (o) pa_operation_unref(o);
}

// The next step, at most `us` from now (PA_USEC_INVALID: none).
pa_usec_t nextStep = PA_USEC_INVALID;
void stepWithin(pa_usec_t us) {
    const pa_usec_t at = us == PA_USEC_INVALID ? us : pa_rtclock_now() + us;
    if (!stepper || (at != PA_USEC_INVALID && nextStep != PA_USEC_INVALID && nextStep <= at))
        return;
    nextStep = at;
    pa_context_rttime_restart(context, stepper, at);
}
// After a second of silence the stream stops and drops what it holds, until the next change.
void pauseIfQuiet() {
    if (!wave->mayPause(SquareWave::samplesOf(STOP_AFTER_US))) return;
    drop(pa_stream_cork(stream, 1, nullptr, nullptr));
    drop(pa_stream_flush(stream, nullptr, nullptr));
    wave->paused();
    corked = true;
    stepWithin(PA_USEC_INVALID);
}

// What the stream holds beyond what plays, as the server's timing has it; false until the
// timing has come. (Where it plays beyond what it was given, libpulse says 0.)
bool serverHolds(int64_t& held) {
    pa_usec_t us = 0;
    if (pa_stream_get_latency(stream, &us, nullptr) != 0) return false;
    held = SquareWave::samplesOf(static_cast<int64_t>(us));
    return true;
}

// Writes samples at stream position `from` of the lookahead's, over what the stream holds.
void send(const Lookahead::Write& w) {
    pa_stream_write(stream, w.samples.data(), w.samples.size() * sizeof(int16_t), nullptr,
                    (w.from - written) * static_cast<int64_t>(sizeof(int16_t)), PA_SEEK_RELATIVE);
    written = w.from + static_cast<int64_t>(w.samples.size());
}

// Whether the server has been silent too long; it is then only asked how it is.
bool stallsNow() {
    if (stalled || corked || pa_rtclock_now() - heardUs <= STALL_US) return stalled;
    stalled = true;
    drop(pa_stream_cork(stream, 1, nullptr, nullptr));
    drop(pa_stream_flush(stream, nullptr, nullptr));
    wave->paused();
    corked = true;
    nextStep = PA_USEC_INVALID;
    stepWithin(POLL_US);
    return true;
}
// The server spoke: a request, or a timing update.
void heard() {
    heardUs = pa_rtclock_now();
    if (!stalled) return;
    stalled = false;
    stepWithin(PA_USEC_INVALID);
}
// A question unanswered for half a minute is given up by libpulse, which says so: no word.
void onAnswer(pa_stream*, int success, void*) {
    if (success) heard();
}

// The lookahead's step. The server is not asked how much it wants: it counts what is written
// over as new.
int64_t advance() {
    const int64_t before = lookahead.mixed();
    int64_t held = 0;
    const Lookahead::Step s = lookahead.step(*wave, serverHolds(held) ? written - held : -1, now());
    for (const Lookahead::Write& w : s.writes) send(w);
    *mixed += lookahead.mixed() - before;
    pauseIfQuiet();
    return s.nextUs;
}
// A step, and the next one due, unless it stopped the stream.
void step() {
    if (stallsNow()) return; // the server's first word again steps
    const int64_t next = advance();
    if (!corked) stepWithin(static_cast<pa_usec_t>(next));
}
void onStep(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    raiseLoopThread();
    nextStep = PA_USEC_INVALID;
    if (stalled) {
        drop(pa_stream_update_timing_info(stream, onAnswer, nullptr));
        stepWithin(POLL_US);
        return;
    }
    step();
}

// What the server asked for, mixed in one piece so the wave sees each request whole, or, with
// the lookahead, guessed.
void fill() {
    if (corked || stallsNow()) return;
    if (buffering().writesAgain) {
        step();
        return;
    }
    const size_t bytes = pa_stream_writable_size(stream);
    if (bytes == static_cast<size_t>(-1) || bytes < sizeof(int16_t)) return;
    scratch.resize(bytes / sizeof(int16_t));
    if (int64_t held = 0; serverHolds(held)) wave->cardHolds(held);
    wave->mix(scratch.data(), static_cast<int>(scratch.size()), now());
    *mixed += static_cast<int64_t>(scratch.size());
    pa_stream_write(stream, scratch.data(), scratch.size() * sizeof(int16_t), nullptr, 0,
                    PA_SEEK_RELATIVE);
    pauseIfQuiet();
}
void onWrite(pa_stream*, size_t, void*) {
    raiseLoopThread();
    heard();
    fill();
}
void onTiming(pa_stream* s, void*) {
    if (pa_stream_get_timing_info(s)) heard(); // none where the update was given up
}

void onServer(pa_context*, const pa_server_info* info, void*) {
    whose = info && info->server_name && std::strstr(info->server_name, "PipeWire")
                ? PulseServer::pipeWire
                : PulseServer::pulseAudio;
    pa_threaded_mainloop_signal(loop, 0);
}

// Waits, the loop locked, until state() says ready (1) or failed (-1), or a second has passed.
bool timedOut = false;
void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    timedOut = true;
    pa_threaded_mainloop_signal(loop, 0);
}
bool ready(int (*state)()) {
    timedOut = false;
    pa_time_event* timer =
        pa_context_rttime_new(context, pa_rtclock_now() + PATIENCE_US, onTimeout, nullptr);
    int answer;
    while ((answer = state()) == 0 && !timedOut) pa_threaded_mainloop_wait(loop);
    if (timer) pa_threaded_mainloop_get_api(loop)->time_free(timer);
    return answer > 0;
}
int contextState() {
    const pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(state) ? 0 : -1;
}
int serverNamed() {
    return whose != PulseServer::none                          ? 1
           : PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) ? 0
                                                               : -1;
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
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(buffering().queueUs, &FORMAT));
    // With the lookahead, the stream plays as soon as the wave's first samples are in.
    attr.prebuf = buffering().writesAgain
                      ? static_cast<uint32_t>(KEEPING.near * static_cast<int64_t>(sizeof(int16_t)))
                      : static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(buffering().requestUs, &FORMAT));
    attr.fragsize = static_cast<uint32_t>(-1);
    pa_stream_set_state_callback(stream, onStream, nullptr);
    pa_stream_set_write_callback(stream, onWrite, nullptr);
    pa_stream_set_latency_update_callback(stream, onTiming, nullptr);
    heardUs = pa_rtclock_now();
    stalled = false;
    restart(); // the server may ask as soon as the stream is there
    if (pa_stream_connect_playback(stream, nullptr, &attr, buffering().flags, nullptr, nullptr) <
            0 ||
        !ready(streamState))
        return false;
    if (buffering().writesAgain) {
        nextStep = pa_rtclock_now() + KEEPING.stepUs;
        stepper = pa_context_rttime_new(context, nextStep, onStep, nullptr);
    }
    return true;
}

} // namespace

PulseServer connectPulse() {
    corked = false;
    threadRaised = false;
    whose = PulseServer::none;
    loop = pa_threaded_mainloop_new();
    if (!loop) return PulseServer::none;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Fuse Walk");
    if (context) pa_context_set_state_callback(context, onContext, nullptr);
    bool ok = context &&
              pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
              pa_threaded_mainloop_start(loop) >= 0;
    bool silent = false;
    if (ok) {
        pa_threaded_mainloop_lock(loop);
        ok = ready(contextState);
        if (ok) drop(pa_context_get_server_info(context, onServer, nullptr));
        ok = ok && ready(serverNamed);
        silent = timedOut;
        pa_threaded_mainloop_unlock(loop);
    }
    if (!ok) closePulse();
    return ok ? whose : silent ? PulseServer::silent : PulseServer::none;
}

bool openPulse(SquareWave& w, int64_t (*clock)(), std::atomic<int64_t>& hasMixed) {
    wave = &w;
    now = clock;
    mixed = &hasMixed;
    pa_threaded_mainloop_lock(loop);
    const bool ok = connectStream();
    pa_threaded_mainloop_unlock(loop);
    if (!ok) closePulse();
    return ok;
}

bool pulseStalled() {
    return stalled;
}

bool pulseAlive() {
    pa_threaded_mainloop_lock(loop);
    const bool ok = PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && stream &&
                    PA_STREAM_IS_GOOD(pa_stream_get_state(stream));
    pa_threaded_mainloop_unlock(loop);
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
    stepper = nullptr;
    nextStep = PA_USEC_INVALID;
}

void pulseChange(int64_t us, uint32_t divisor) {
    pa_threaded_mainloop_lock(loop);
    if (stalled) { // let go: by the time the server answers again it is past
        pa_threaded_mainloop_unlock(loop);
        return;
    }
    wave->change(us, divisor, now());
    if (corked) {
        corked = false;
        heardUs = pa_rtclock_now(); // the server has had nothing to answer while it stood
        drop(pa_stream_cork(stream, 0, nullptr, nullptr));
        if (buffering().writesAgain) restart();
        fill(); // the server may have asked already, while the stream stood
    } else if (buffering().writesAgain) {
        step(); // the wave takes the change in now, and says when it lands
    }
    pa_threaded_mainloop_unlock(loop);
}

} // namespace pc::sdl
