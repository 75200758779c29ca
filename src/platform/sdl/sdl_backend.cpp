#include "sdl_backend.h"

#include "../backend.h"
#include "scaler.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pc::sdl {
namespace {

volatile std::sig_atomic_t signalled = 0;
extern "C" void onSignal(int) { signalled = 1; }

constexpr int SAMPLE_RATE = 48000;
constexpr int AUDIO_SAMPLES = 512;
constexpr int16_t AMPLITUDE = 4000; // a full-scale square wave is harsh
constexpr int64_t PRESENT_INTERVAL_US = 16667;

// Speaker changes stamped with the time they were asked for, waiting for the audio thread.
struct SpeakerChange {
    int64_t us;
    uint32_t divisor;
};
constexpr int CHANGE_QUEUE = 256;

// Unicode code points of code page 437's bytes 128 to 255.
constexpr uint16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// PC scan codes of the letter keys A to Z.
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

class SdlBackend final : public Backend {
  public:
    void open() override;
    void close() override;
    void poll() override;
    void sleepMs(int ms) override;
    void waitForKey() override;
    int64_t micros() override;
    int64_t calendarSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
    void speaker(uint32_t divisor) override;

    void mixAudio(int16_t* out, int samples);

  private:
    void handle(const SDL_Event& e);
    void drainEvents();
    void waitEvents(int64_t untilUs);
    void present();
    void presentIfDue(bool now);
    void keyDown(const SDL_Keysym& k);
    void textInput(const char* utf8);
    void toggleFullscreen();

    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    SDL_Window* window = nullptr;
    SDL_Surface* picture = nullptr; // the scaled picture, blitted to the window's surface
    Scaler scaler;
    uint32_t palette[257] = {};
    bool windowChanged = true;
    int64_t lastPresentUs = -PRESENT_INTERVAL_US;
    int64_t lastPollUs = 0;
    int64_t lastDelayEndUs = 0;
    bool dropText = false;

    SDL_AudioDeviceID audio = 0;
    SpeakerChange changes[CHANGE_QUEUE];
    int changeHead = 0, changeCount = 0;
    uint32_t playing = 0; // the divisor the audio thread is sounding
    int64_t phase = 0;    // position in the current half period, in PIT ticks x SAMPLE_RATE
    bool high = true;
};

SdlBackend instance;

void audioCallback(void* self, Uint8* stream, int len) {
    static_cast<SdlBackend*>(self)->mixAudio(reinterpret_cast<int16_t*>(stream),
                                             len / static_cast<int>(sizeof(int16_t)));
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fusewalk: %s\n", what);
    std::exit(1);
}

void SdlBackend::open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The plain X11/Wayland window framebuffer: no GPU context, a fraction of the memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked && *asked;
#if defined(__unix__) && !defined(__APPLE__)
    // Without either, SDL's probing only adds the display libraries' own complaints.
    if (!driverAsked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        fail("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        char why[512];
        std::snprintf(why, sizeof why, "cannot open a window: %s", SDL_GetError());
        fail(why);
    }
    // SDL falls back to an invisible screen when there is none; only a driver asked for by
    // name (tests use "dummy") may be one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && driver &&
        (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")))
        fail("no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)");

    // The largest whole multiple of 640 x 480 that fits the desktop comfortably.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (640 * (scale + 1) <= usable.w && 480 * (scale + 1) <= usable.h - 64) ++scale;
    window = SDL_CreateWindow("Fuse Walk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
    if (!window) {
        char why[512];
        std::snprintf(why, sizeof why, "cannot open a window: %s", SDL_GetError());
        fail(why);
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    SDL_StartTextInput();

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = SAMPLE_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = AUDIO_SAMPLES;
        want.callback = audioCallback;
        want.userdata = this;
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio) SDL_PauseAudioDevice(audio, 0);
    }
    windowChanged = true;
    present();
}

void SdlBackend::close() {
    if (audio) SDL_CloseAudioDevice(audio);
    audio = 0;
    if (picture) SDL_FreeSurface(picture);
    picture = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

int64_t SdlBackend::micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

void SdlBackend::present() {
    if (!window) return;
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return;
    if (windowChanged || !picture) {
        int w = screen->w, h = screen->h;
        // 4:3, each source pixel 2.4 times as tall as wide, centred on black.
        int dw = w, dh = w * 3 / 4;
        if (dh > h) dh = h, dw = h * 4 / 3;
        if (picture) SDL_FreeSurface(picture);
        picture = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_XRGB8888);
        if (!picture) return;
        scaler.resize(dw, dh);
        // Coverage is averaged in linear light, then encoded for the screen.
        for (int i = 0; i <= 256; ++i) {
            auto v = static_cast<Uint8>(std::lround(255.0 * std::pow(i / 256.0, 1 / 2.2)));
            palette[i] = SDL_MapRGB(picture->format, v, v, v);
        }
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        windowChanged = false;
    }
    SDL_LockSurface(picture);
    scaler.scale(framebuffer, static_cast<uint32_t*>(picture->pixels), picture->pitch / 4, palette);
    SDL_UnlockSurface(picture);
    SDL_Rect at{(screen->w - picture->w) / 2, (screen->h - picture->h) / 2, picture->w, picture->h};
    SDL_BlitSurface(picture, nullptr, screen, &at);
    SDL_UpdateWindowSurface(window);
    framebufferDirty = false;
    lastPresentUs = micros();
}

void SdlBackend::presentIfDue(bool now) {
    if ((framebufferDirty || windowChanged) && (now || micros() - lastPresentUs >= PRESENT_INTERVAL_US))
        present();
}

void SdlBackend::toggleFullscreen() {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowChanged = true;
}

void SdlBackend::keyDown(const SDL_Keysym& k) {
    const SDL_Scancode sc = k.scancode;
    const bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL, shift = k.mod & KMOD_SHIFT;
    const bool numLock = k.mod & KMOD_NUM;
    dropText = false;
    int ext = -1, plain = -1;
    if (sc == SDL_SCANCODE_F11 || (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))) {
        toggleFullscreen();
        dropText = true;
        return;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        int i = sc - SDL_SCANCODE_F1;
        ext = (alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + i;
    } else {
        switch (sc) {
        case SDL_SCANCODE_UP: ext = 72; break;
        case SDL_SCANCODE_DOWN: ext = 80; break;
        case SDL_SCANCODE_LEFT: ext = 75; break;
        case SDL_SCANCODE_RIGHT: ext = 77; break;
        case SDL_SCANCODE_HOME: ext = 71; break;
        case SDL_SCANCODE_END: ext = 79; break;
        case SDL_SCANCODE_PAGEUP: ext = 73; break;
        case SDL_SCANCODE_PAGEDOWN: ext = 81; break;
        case SDL_SCANCODE_INSERT: ext = 82; break;
        case SDL_SCANCODE_DELETE: ext = 83; break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: plain = 13; break;
        case SDL_SCANCODE_ESCAPE: plain = 27; break;
        case SDL_SCANCODE_BACKSPACE: plain = 8; break;
        case SDL_SCANCODE_TAB: shift ? ext = 15 : plain = 9; break;
        default: break;
        }
        if (!numLock) {
            switch (sc) {
            case SDL_SCANCODE_KP_7: ext = 71; break;
            case SDL_SCANCODE_KP_8: ext = 72; break;
            case SDL_SCANCODE_KP_9: ext = 73; break;
            case SDL_SCANCODE_KP_4: ext = 75; break;
            case SDL_SCANCODE_KP_6: ext = 77; break;
            case SDL_SCANCODE_KP_1: ext = 79; break;
            case SDL_SCANCODE_KP_2: ext = 80; break;
            case SDL_SCANCODE_KP_3: ext = 81; break;
            case SDL_SCANCODE_KP_0: ext = 82; break;
            case SDL_SCANCODE_KP_PERIOD: ext = 83; break;
            default: break;
            }
        }
        // Letters by what the layout prints on them, so Ctrl+Z is Ctrl+Z on any keyboard.
        if (ext < 0 && plain < 0 && k.sym >= SDLK_a && k.sym <= SDLK_z) {
            int letter = k.sym - SDLK_a;
            if (k.mod & KMOD_LALT) ext = LETTER_SCAN[letter];
            else if (ctrl && !(k.mod & KMOD_RALT)) plain = letter + 1;
        }
    }
    if (ext >= 0) pushExtendedKey(ext);
    else if (plain >= 0) pushKey(plain);
    else return;
    dropText = true; // the text this key may also produce is already in the buffer
}

void SdlBackend::textInput(const char* utf8) {
    if (dropText) {
        dropText = false;
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t cp = *p++;
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (more) cp &= 0x3Fu >> more;
        for (; more && (*p & 0xC0) == 0x80; --more) cp = cp << 6 | (*p++ & 0x3F);
        if (cp >= 32 && cp < 127) {
            pushKey(static_cast<int>(cp));
            continue;
        }
        for (int i = 0; i < 128; ++i)
            if (CP437_HIGH[i] == cp) pushKey(128 + i);
    }
}

void SdlBackend::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: requestQuit(); break;
    case SDL_KEYDOWN: keyDown(e.key.keysym); break;
    case SDL_TEXTINPUT: textInput(e.text.text); break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
            windowChanged = true;
        break;
    default: break;
    }
}

void SdlBackend::drainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    dropText = false;
    if (signalled) requestQuit();
}

// Sleeps until untilUs or the next input event, whichever comes first.
void SdlBackend::waitEvents(int64_t untilUs) {
    int64_t left = untilUs - micros();
    if (left <= 0) return;
    SDL_Event e;
    if (left >= 1000) {
        if (SDL_WaitEventTimeout(&e, static_cast<int>(left / 1000))) handle(e);
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(left));
    }
    drainEvents();
}

// A poll that comes right after another with nothing new waits for input or the next clock
// tick, which is all a polling loop can be waiting for, so such loops cost next to nothing.
void SdlBackend::poll() {
    drainEvents();
    presentIfDue(false);
    int64_t now = micros();
    if (keyBufferEmpty() && !quitRequested() && now - lastPollUs < 1000) {
        // The next tick boundary: ticks are floor(us * 1193182 / 65536e6).
        int64_t tick = static_cast<int64_t>(static_cast<double>(now) * 1193182.0 / 65536e6);
        int64_t next = static_cast<int64_t>(std::ceil((tick + 1) * 65536e6 / 1193182.0));
        if (framebufferDirty && lastPresentUs + PRESENT_INTERVAL_US < next)
            next = lastPresentUs + PRESENT_INTERVAL_US;
        waitEvents(next);
        presentIfDue(false);
    }
    lastPollUs = micros();
}

// A delay that starts right where the previous one ended counts from that ideal end, so a run
// of short delays keeps its total however late the system wakes us.
void SdlBackend::sleepMs(int ms) {
    int64_t now = micros();
    int64_t base = now - lastDelayEndUs < 500 ? lastDelayEndUs : now;
    int64_t deadline = base + static_cast<int64_t>(ms) * 1000;
    presentIfDue(true);
    drainEvents();
    while (!quitRequested() && micros() < deadline) waitEvents(deadline);
    lastDelayEndUs = deadline;
}

void SdlBackend::waitForKey() {
    presentIfDue(true);
    while (keyBufferEmpty() && !quitRequested()) {
        waitEvents(micros() + 100000);
        presentIfDue(true);
    }
}

void SdlBackend::speaker(uint32_t divisor) {
    if (!audio) return;
    SDL_LockAudioDevice(audio);
    if (changeCount < CHANGE_QUEUE) {
        changes[(changeHead + changeCount) % CHANGE_QUEUE] = {micros(), divisor};
        ++changeCount;
    }
    SDL_UnlockAudioDevice(audio);
}

// The speaker as the PC's timer drives it: the output flips every half of the divisor, counted
// exactly in integers. A change lands at the sample matching the time it was asked for, one
// buffer later, not at a buffer boundary.
void SdlBackend::mixAudio(int16_t* out, int samples) {
    const int64_t nowUs = micros();
    const int64_t bufferUs = static_cast<int64_t>(samples) * 1000000 / SAMPLE_RATE;
    const int64_t windowStart = nowUs - bufferUs;
    for (int i = 0; i < samples; ++i) {
        while (changeCount > 0) {
            const SpeakerChange& c = changes[changeHead];
            int64_t at = (c.us - windowStart) * SAMPLE_RATE / 1000000;
            if (c.us > nowUs || at > i) break;
            playing = c.divisor;
            changeHead = (changeHead + 1) % CHANGE_QUEUE;
            --changeCount;
        }
        double hz = audibleHz(playing);
        if (hz <= 0 || hz >= SAMPLE_RATE / 2) {
            out[i] = 0;
            continue;
        }
        phase += PIT_HZ;
        for (;;) {
            int64_t half = static_cast<int64_t>(high ? (playing + 1) / 2 : playing / 2) * SAMPLE_RATE;
            if (phase < half) break;
            phase -= half;
            high = !high;
        }
        out[i] = high ? AMPLITUDE : static_cast<int16_t>(-AMPLITUDE);
    }
}

} // namespace

void install() { setBackend(&instance); }

} // namespace pc::sdl
