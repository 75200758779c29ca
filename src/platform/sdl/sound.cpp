#include "sound.h"

#include "pipewire.h"
#include "pulse.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#include <dlfcn.h>
#endif
#include <mutex>
#include <thread>

namespace pc::sdl {
namespace {

using namespace std::chrono_literals;

// 21 ms a call. A sound server wakes its client several times a buffer, and with 512 samples
// that cost more than the whole game; the key-to-sound latency stays under 50 ms.
constexpr int AUDIO_SAMPLES = 1024;
// How often the keeper looks whether the way out still plays, and tries again when none does.
constexpr auto LOOK_EVERY = 250ms;
constexpr auto TRY_AGAIN_AFTER = 300ms;
// A keeper busy with a server that does not answer is not waited for longer than this.
constexpr auto STOP_PATIENCE = 1500ms;

enum class Way { none, pipeWire, pulse, sdl };

SquareWave* wave = nullptr;
int64_t (*now)() = nullptr;
int volume = 100;

std::mutex lock; // the way out and the speaker's state, between the game and the keeper
std::atomic<Way> way{Way::none};
uint32_t divisor = 0; // the speaker as the game last set it
SDL_AudioDeviceID sdlDevice = 0;
std::atomic<int64_t> mixed{0};       // samples the way out has played since it opened
std::atomic<bool> firstTried{false}; // the keeper has tried every way out once
bool quitting = false;
bool told = false;
// SDL's device closed through a silence, as our streams stop through one: the next change
// wakes the keeper to open it again.
bool asleep = false, woken = false;
constexpr int64_t SLEEP_AFTER_US = 1000000;
std::condition_variable wake; // the keeper's sleep, ended by stopSound
std::thread keeper;
std::atomic<bool> keeperDone{false};

void sdlMix(void*, Uint8* stream, int len) {
    const int samples = len / static_cast<int>(sizeof(int16_t));
    wave->mix(reinterpret_cast<int16_t*>(stream), samples, now());
    mixed += samples;
}

// ALSA's library, which SDL may try, tells of every card it does not find in lines of its own;
// the game tells once that it plays silently instead.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void silenceAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
#ifndef _WIN32
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(quietAlsa);
    }
#endif
}

// SDL's audio, where no sound server of ours answers or another driver is asked for.
bool openSdl() {
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = SquareWave::SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = AUDIO_SAMPLES;
    want.callback = sdlMix;
    sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!sdlDevice) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(sdlDevice, 0);
    return true;
}

// Tries each way out in turn, as the environment allows: the game's own streams unless another
// driver is asked for (into PipeWire's graph where PipeWire's pulse server answers, else to
// the PulseAudio server), SDL's audio where neither opens.
Way open() {
    *wave = SquareWave{};
    wave->setVolume(volume);
    mixed = 0;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool any = !driver || !*driver;
    const bool pulseAsked = !any && !std::strcmp(driver, "pulseaudio");
    const bool pipeWireAsked = !any && !std::strcmp(driver, "pipewire");
    const PulseServer server = any || pulseAsked ? connectPulse() : PulseServer::none;
    if ((pipeWireAsked || (any && server == PulseServer::pipeWire)) &&
        openPipeWire(*wave, now, mixed)) {
        if (server != PulseServer::none) closePulse();
        return Way::pipeWire;
    }
    if (server == PulseServer::silent) return Way::none; // SDL's drivers would wait on it for ever
    if (server != PulseServer::none) {
        if (openPulse(*wave, now, mixed)) return Way::pulse;
        closePulse();
    }
    return openSdl() ? Way::sdl : Way::none;
}

bool alive(Way w) {
    switch (w) {
    case Way::pipeWire:
        return pipeWireAlive();
    case Way::pulse:
        return pulseAlive();
    case Way::sdl:
        return SDL_GetAudioDeviceStatus(sdlDevice) == SDL_AUDIO_PLAYING;
    case Way::none:
        break;
    }
    return false;
}

void close(Way w) {
    switch (w) {
    case Way::pipeWire:
        closePipeWire();
        break;
    case Way::pulse:
        closePulse();
        break;
    case Way::sdl:
        SDL_CloseAudioDevice(sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlDevice = 0;
        break;
    case Way::none:
        break;
    }
}

void hand(Way w, int64_t us, uint32_t d) {
    switch (w) {
    case Way::pipeWire:
        pipeWireChange(us, d);
        break;
    case Way::pulse:
        pulseChange(us, d);
        break;
    case Way::sdl:
        SDL_LockAudioDevice(sdlDevice);
        wave->change(us, d, now());
        SDL_UnlockAudioDevice(sdlDevice);
        break;
    case Way::none:
        break;
    }
}

void say(const char* what) {
    std::fprintf(stderr, "fusewalk: %s\n", what);
}
void tell(const char* what) {
    if (told) return;
    told = true;
    say(what);
}
constexpr const char* WENT_AWAY = "the sound device went away: playing silently until one answers";
constexpr const char* STOPPED_ANSWERING =
    "the sound server has stopped answering: playing silently until it does";
constexpr const char* BACK = "the sound is back";

bool stalled(Way w) {
    return w == Way::pulse ? pulseStalled() : w == Way::pipeWire && pipeWireStalled();
}

// Waits so long, or until stopSound (or a change for a device asleep); true when the keeper
// should go on.
bool rest(std::chrono::milliseconds how) {
    std::unique_lock<std::mutex> guard(lock);
    wake.wait_for(guard, how, [] { return quitting || woken; });
    return !quitting;
}

// SDL's device has played nothing but silence for a second, and nothing waits: it is closed
// until the next change (a Windows audio device otherwise costs its process a few percent of a
// core through every silence, and all the time with the sound off).
bool sleepy(Way w) {
    if (w != Way::sdl) return false;
    SDL_LockAudioDevice(sdlDevice);
    const bool quiet = wave->mayPause(SquareWave::samplesOf(SLEEP_AFTER_US));
    SDL_UnlockAudioDevice(sdlDevice);
    return quiet;
}

void keep() {
    bool lost = false;
    while (rest(0ms)) {
        const Way w = open();
        firstTried = true;
        if (w == Way::none) {
            if (!lost) tell("no sound device: playing silently");
            if (!rest(TRY_AGAIN_AFTER)) break;
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            way = w;
            // A tone under way when the way out first opened sounds from now on; after a loss
            // the next tone is the first heard, whole.
            if (divisor && !lost) hand(w, now(), divisor);
        }
        if (lost) say(BACK);
        lost = false;
        bool quiet = false, stall = false;
        while (rest(LOOK_EVERY) && alive(w) && !(quiet = sleepy(w))) {
            if (stalled(w) != stall) say((stall = !stall) ? STOPPED_ANSWERING : BACK);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            way = Way::none;
            asleep = quiet;
            woken = false;
        }
        close(w);
        if (quitting) break;
        if (quiet) {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [] { return quitting || woken; });
            asleep = woken = false;
            if (quitting) break;
            continue;
        }
        lost = true;
        say(WENT_AWAY);
    }
    keeperDone = true;
}

} // namespace

void startSound(SquareWave& w, int64_t (*clock)(), int percent) {
    wave = &w;
    now = clock;
    volume = percent;
    quitting = told = asleep = woken = false;
    keeperDone = firstTried = false;
    keeper = std::thread(keep);
}

bool awaitSound(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const auto ready = [] { return mixed > 0 || (firstTried && way == Way::none); };
    while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
    return mixed > 0;
}

void soundChange(int64_t us, uint32_t d) {
    std::lock_guard<std::mutex> guard(lock);
    divisor = d;
    hand(way.load(), us, d);
    if (asleep && d) {
        woken = true;
        wake.notify_all();
    }
}

void stopSound() {
    if (!keeper.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(lock);
        quitting = true;
    }
    wake.notify_all();
    const auto until = std::chrono::steady_clock::now() + STOP_PATIENCE;
    while (!keeperDone && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    if (keeperDone)
        keeper.join();
    else
        keeper.detach(); // still waiting on a server: it ends with the program
}

} // namespace pc::sdl
