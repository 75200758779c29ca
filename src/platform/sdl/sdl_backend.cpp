#include "sdl_backend.h"

#include "icon.h"
#include "keys.h"
#include "platform/draw/png.h"
#include "platform/draw/scaler.h"
#include "platform/files/gamefiles.h"
#include "platform/input/text.h"
#include "platform/replay/replay.h"
#include "platform/seam/backend.h"
#include "platform/sound/squarewave.h"
#include "priority.h"
#include "say.h"
#include "sound.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#ifndef _WIN32
#include <dlfcn.h>
#endif
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pc::sdl {
namespace {

volatile std::sig_atomic_t signalled = 0;
extern "C" void onSignal(int) {
    signalled = 1;
}

// The first tone waits so long for the sound device to play, so that it is heard whole; a
// sound server that takes longer is not waited for.
constexpr int SOUND_PATIENCE_MS = 700;
// The longest single wait, so that a signal is noticed soon even when nothing else happens.
constexpr int MAX_WAIT_MS = 100;

class SdlBackend final : public Backend {
  public:
    void open() override;
    void close() override;
    void pollInput() override;
    void waitUntil(int64_t us) override;
    void present(const Region& r) override;
    int64_t micros() override;
    int64_t calendarSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
    void speaker(uint32_t divisor, int64_t us) override;
    void watching(int speed, bool paused) override;
    void trouble(const char* line) override;
    void hold(const std::string& line);

  private:
    void handle(const SDL_Event& e);
    void keyDown(const SDL_Keysym& k);
    void textInput(const char* utf8);
    void toggleFullscreen();
    bool fullscreen() const;
    SDL_Rect startingWindow() const;
    void repaintAll();
    void saveScreenshot();

    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    SDL_Window* window = nullptr;
    SDL_Surface* picture = nullptr; // the scaled picture, blitted to the window's surface
    Scaler scaler;
    uint32_t palette[257] = {};
    bool windowChanged = true;
    bool ownFullscreen = false; // full screen by the window's own size (no window manager)
    SDL_Rect windowed{};        // the window before full screen, to go back to
    static constexpr int GUESSED_FRAME = 64; // a title bar, until the frame is known
    // The usable area to fit the window in once its frame is known, until when to wait for it.
    SDL_Rect fitArea{};
    int64_t fitUntilUs = 0;
    static constexpr int64_t FRAME_PATIENCE_US = 1000000;
    void fitToFrame();
    bool dropText = false;
    int64_t lastPumpUs = -1000;

    std::vector<SDL_GameController*> controllers; // picked up as they are plugged in
    std::vector<Stick> sticks;

    bool sound = false;
    SquareWave wave;
    bool outside = false; // the window was closed, or a signal came
    // The picture a replay ended on, held with what the run was until a key.
    uint8_t kept[SCREEN_H][SCREEN_W] = {};

  public:
    Options options;
};

SdlBackend instance;

int64_t deviceClock() {
    return instance.micros();
}

// A window destroyed from outside makes the display answer the next drawing with an error,
// which Xlib's default handler turns into an exit: no farewell, nothing saved. Our handler
// takes any error as the end of our window and ends the run as a close would. libX11 is
// looked up where SDL loaded it, so the game needs no link of its own to it.
void* erringDisplay = nullptr;
extern "C" int onX11Error(void* display, void*) {
    erringDisplay = display;
    signalled = 1;
    return 0;
}
template <class F> F x11(const char* name) {
#ifdef _WIN32
    (void)name;
    return nullptr;
#else
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return nullptr;
    F f = reinterpret_cast<F>(dlsym(lib, name));
    dlclose(lib); // SDL keeps it loaded
    return f;
#endif
}
void catchX11Errors() {
    using Handler = int (*)(void*, void*);
    if (auto set = x11<Handler (*)(Handler)>("XSetErrorHandler")) set(onX11Error);
}
// Whether the display has told us that our window is gone.
bool windowDestroyed() {
    return erringDisplay != nullptr;
}

// Whether a window manager runs on the window's X display (one names itself on the root window),
// which alone makes a window full screen when asked to; elsewhere there always is one.
bool managed(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
#ifdef SDL_VIDEO_DRIVER_X11
    using Atom = unsigned long;
    auto intern = x11<Atom (*)(Display*, const char*, int)>("XInternAtom");
    auto property =
        x11<int (*)(Display*, ::Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                    unsigned long*, unsigned char**)>("XGetWindowProperty");
    auto release = x11<int (*)(void*)>("XFree");
    auto root = x11<::Window (*)(Display*)>("XDefaultRootWindow");
    if (!intern || !property || !release || !root) return true;
    Display* d = info.info.x11.display;
    const Atom check = intern(d, "_NET_SUPPORTING_WM_CHECK", 1);
    if (!check) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = property(d, root(d), check, 0, 1, 0, 0 /* AnyPropertyType */, &type, &format,
                              &items, &after, &data) == 0 &&
                     items > 0;
    if (data) release(data);
    return has;
#else
    return true;
#endif
}

// The sound may be going already: it stops first, as a program that ends must stop its threads.
[[noreturn]] void fail(const char* what) {
    stopSound();
    tellStart(std::string("fusewalk: ") + what);
    std::exit(1);
}

void SdlBackend::open() {
    if (window) { // a replay started again, in the window it had
        sound = !options.mute;
        if (sound) startSound(wave, deviceClock, options.volume);
        repaintAll();
        return;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The plain X11/Wayland window framebuffer: no GPU context, a fraction of the memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked && *asked;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX11 = x11 && *x11, hasWayland = wayland && *wayland;
#if defined(__unix__) && !defined(__APPLE__)
    // Without either, SDL's probing only adds the display libraries' own complaints.
    if (!driverAsked && !hasX11 && !hasWayland)
        fail("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // Only X: no Wayland probe, whose library has things of its own to say.
    if (!driverAsked && hasX11 && !hasWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    char why[512];
    // Now and then in our tests a connection to the X server failed where the next one, made at
    // once, worked: a display that does not answer is tried twice more, 300 ms apart.
    bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    for (int again = 0; !opened && again < 2; ++again) {
        SDL_Delay(300);
        opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!opened) {
        if (!driverAsked && hasX11 && !hasWayland)
            std::snprintf(why, sizeof why, "cannot open a window on display %s (SDL says: %s)", x11,
                          SDL_GetError());
        else
            std::snprintf(why, sizeof why, "cannot open a window: %s", SDL_GetError());
        fail(why);
    }
    raiseThisThread(false);
    // SDL falls back to an invisible screen when there is none; only a driver asked for by
    // name (tests use "dummy") may be one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && driver &&
        (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")))
        fail("no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)");

    // The sound first, so that the title's first tone is heard whole; the window goes up
    // meanwhile only when it takes longer (a sound server that does not answer).
    sound = !options.mute;
    if (sound) {
        startSound(wave, deviceClock, options.volume);
        awaitSound(SOUND_PATIENCE_MS);
    }

    // The size asked for, or what fits the display's usable area in the window manager's
    // frame: a title bar's height guessed until the window is up and its frame is known.
    SDL_Rect usable{0, 0, 640, 480};
    const bool knownArea = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    // A scale asked for that the screen has no room for: said, and the largest that fits.
    const Size scaled = fitWindow(options.scale > 0 ? options.scale : 1, 0, 0, 0, 0);
    const bool tooLarge = options.scale > 0 && knownArea &&
                          (scaled.w > usable.w || scaled.h + GUESSED_FRAME > usable.h);
    if (tooLarge)
        std::fprintf(stderr,
                     "fusewalk: --scale %d (%d x %d) does not fit the screen's %d x %d: the "
                     "largest window that does instead\n",
                     options.scale, scaled.w, scaled.h, usable.w, usable.h);
    const bool fitted = (options.scale == 0 || tooLarge) && knownArea;
    Size size = fitted ? fitWindow(0, usable.w, usable.h, 0, GUESSED_FRAME) : scaled;
    // A replay says so where the player looks, with the keys that watch it.
    const std::string title = options.replay.empty() ? "Fuse Walk"
                                                     : std::string("Fuse Walk: a replay at 1x (") +
                                                           replay::WATCHING_KEYS + ")";
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                              size.h, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::snprintf(why, sizeof why, "cannot open a window: %s", SDL_GetError());
        fail(why);
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    std::vector<uint8_t> icon = drawIcon(64);
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), 64, 64, 32, 64 * 4,
                                                            SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, s);
        SDL_FreeSurface(s);
    }
    catchX11Errors();
    if (fitted && !options.fullscreen) {
        fitArea = usable;
        fitUntilUs = micros() + FRAME_PATIENCE_US;
    }
    SDL_StartTextInput();

    // Full screen from the start as F11 makes it, so that leaving it gives a normal start's
    // window.
    if (options.fullscreen) {
        toggleFullscreen();
        windowed = SDL_Rect{}; // left, it becomes a normal start's window
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); // without one, the keyboard alone
    repaintAll();
}

void SdlBackend::close() {
    if (sound) stopSound();
    sound = false;
    // A replay keeps its window to start again from a level, or to hold the picture it ended
    // on (hold); not one the player ended, nor a window closed from outside.
    if (!options.replay.empty() && window && !outside && !windowDestroyed() &&
        (replay::restartTo() > 0 || !replay::endedByPlayer())) {
        std::memcpy(kept, framebuffer, sizeof kept);
        return;
    }
    if (picture) SDL_FreeSurface(picture);
    picture = nullptr;
    // A window destroyed from outside is not destroyed again: SDL would do it, and close its
    // connections, with Xlib's default handler back in place, which would end the program
    // on the errors that come back. The program is about to end; the display cleans up.
    if (windowDestroyed()) return;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

int64_t SdlBackend::micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

void SdlBackend::present(const Region& dirty) {
    if (!window) return;
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return;
    const bool whole = windowChanged || !picture;
    windowChanged = false;
    if (whole) {
        int w = screen->w, h = screen->h;
        // 4:3, each source pixel 2.4 times as tall as wide, centred on black.
        int dw = w, dh = w * 3 / 4;
        if (dh > h) dh = h, dw = h * 4 / 3;
        if (picture) SDL_FreeSurface(picture);
        picture = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_XRGB8888);
        if (!picture) return;
        scaler.resize(dw, dh);
        buildPalette(options.colour, 16, 8, 0, 0, palette); // as XRGB8888 has them
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    }
    Region r = whole ? Region{0, 0, 639, 199} : dirty;
    SDL_LockSurface(picture);
    Scaler::Rect done = scaler.scale(framebuffer, static_cast<uint32_t*>(picture->pixels),
                                     picture->pitch / 4, palette, r.x1, r.y1, r.x2, r.y2);
    SDL_UnlockSurface(picture);
    SDL_Rect from{done.x, done.y, done.w, done.h};
    SDL_Rect to{(screen->w - picture->w) / 2 + done.x, (screen->h - picture->h) / 2 + done.y,
                done.w, done.h};
    SDL_BlitSurface(picture, &from, screen, &to);
    if (whole)
        SDL_UpdateWindowSurface(window);
    else
        SDL_UpdateWindowSurfaceRects(window, &to, 1);
}

// The whole picture is scaled again at the next present.
void SdlBackend::repaintAll() {
    windowChanged = true;
    invalidateScreen();
}

// Full screen through the window manager; where none runs (a bare X server), the window itself
// is made to cover the display, without its border. Leaving it, the window is as a normal start
// makes it, or as it was before.
void SdlBackend::toggleFullscreen() {
    const bool full = fullscreen();
    if (full) {
        if (ownFullscreen) {
            SDL_SetWindowBordered(window, SDL_TRUE);
            ownFullscreen = false;
        } else {
            SDL_SetWindowFullscreen(window, 0);
        }
        if (windowed.w == 0) {
            // As a normal start: fitted once the window manager's frame is known.
            windowed = startingWindow();
            SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &fitArea);
            fitUntilUs = micros() + FRAME_PATIENCE_US;
        }
        SDL_SetWindowSize(window, windowed.w, windowed.h);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
    } else {
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        if (managed(window)) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_Rect screen{0, 0, 640, 480};
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen);
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screen.w, screen.h);
            ownFullscreen = true;
        }
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE); // no pointer over a full-screen game
    repaintAll();
}

bool SdlBackend::fullscreen() const {
    return ownFullscreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The window a normal start opens: the largest that fits the display's usable area in a frame
// (the frame guessed), centred on it.
SDL_Rect SdlBackend::startingWindow() const {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable);
    const Size size = fitWindow(0, usable.w, usable.h, 0, GUESSED_FRAME);
    return {usable.x + (usable.w - size.w) / 2, usable.y + (usable.h - size.h) / 2, size.w, size.h};
}

// The picture as it is, in the colour on screen, as the next free fusewalk-NNN.png of the data
// directory. A save that fails says so on stderr and changes nothing else.
void SdlBackend::saveScreenshot() {
    char name[32];
    std::FILE* f = createNumberedFile(SCREENSHOT_PATTERN, name, sizeof name);
    bool ok = f && writePng(f, options.colour);
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "fusewalk: cannot save a screenshot: %s\n",
                     f ? "the file could not be written" : std::strerror(errno));
        if (f) std::remove(name);
    }
}

void SdlBackend::keyDown(const SDL_Keysym& k) {
    dropText = false;
    if (isFullscreenKey(k)) {
        toggleFullscreen();
        return;
    }
    // Print Screen, and F12 where a desktop keeps Print Screen for its own screenshots.
    if (k.scancode == SDL_SCANCODE_PRINTSCREEN || k.scancode == SDL_SCANCODE_F12) {
        saveScreenshot(); // for the player, not the game
        return;
    }
    std::optional<Key> key = translateKey(k);
    if (!key) return;
    pushKey(*key);
    dropText = true; // the text this key may also produce is already in the buffer
}

void SdlBackend::textInput(const char* utf8) {
    if (dropText) {
        dropText = false;
        return;
    }
    unsigned char bytes[32];
    int n = textToBytes(utf8, bytes, static_cast<int>(sizeof bytes));
    for (int i = 0; i < n; ++i) pushKey(plainKey(bytes[i]));
}

void SdlBackend::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        outside = true;
        requestQuit();
        break;
    case SDL_KEYDOWN:
        keyDown(e.key.keysym);
        break;
    case SDL_TEXTINPUT:
        textInput(e.text.text);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            controllers.push_back(c);
            sticks.emplace_back();
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (size_t i = 0; i < controllers.size(); ++i)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controllers[i])) ==
                e.cdevice.which) {
                SDL_GameControllerClose(controllers[i]);
                controllers.erase(controllers.begin() + static_cast<long>(i));
                sticks.erase(sticks.begin() + static_cast<long>(i));
                break;
            }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (std::optional<Key> key =
                translateButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
            pushKey(*key);
        break;
    case SDL_CONTROLLERAXISMOTION:
        for (size_t i = 0; i < controllers.size(); ++i)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controllers[i])) ==
                e.caxis.which) {
                if (std::optional<Key> key =
                        translateStick(sticks[i], static_cast<SDL_GameControllerAxis>(e.caxis.axis),
                                       e.caxis.value))
                    pushKey(*key);
            }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
            repaintAll();
        break;
    default:
        break;
    }
}

// Asking the display server costs system calls; a burst of polls within a millisecond asks once.
// A signal is looked at every time, and a clock that went back asks at once.
void SdlBackend::pollInput() {
    if (signalled) outside = true, requestQuit();
    const int64_t now = micros();
    if (now >= lastPumpUs && now - lastPumpUs < 1000) return;
    lastPumpUs = now;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    dropText = false;
    fitToFrame();
}

// Once the window manager tells the frame it put around the window (a moment after the window
// went up), the window is fitted inside the usable area, frame and all: a manager may also
// place it lower than the middle. One that tells nothing leaves the size guessed.
void SdlBackend::fitToFrame() {
    if (fitUntilUs == 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0) {
        if (micros() > fitUntilUs) fitUntilUs = 0;
        return;
    }
    fitUntilUs = 0;
    const SDL_Rect& u = fitArea;
    const Size size = fitWindow(0, u.w, u.h, left + right, top + bottom);
    SDL_SetWindowSize(window, size.w, size.h);
    SDL_SetWindowPosition(window, u.x + left + (u.w - left - right - size.w) / 2,
                          u.y + top + (u.h - top - bottom - size.h) / 2);
}

// Waits for the first event or the moment, whichever comes first, never rounding the moment
// down: a wait that ends early would show the game the time before it.
void SdlBackend::waitUntil(int64_t us) {
    int64_t left = us == WAIT_FOREVER ? MAX_WAIT_MS * 1000LL : us - micros();
    if (left > 0 && !controllers.empty()) {
        // With a gamepad SDL's wait polls every millisecond; a few are plenty for a hand.
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(left, 4000)));
    } else if (left > 0) {
        int ms = static_cast<int>(std::min<int64_t>((left + 999) / 1000, MAX_WAIT_MS));
        SDL_WaitEventTimeout(nullptr, ms);
    }
    lastPumpUs = -1000; // a wait ends on an event or a moment: look at once
    pollInput();
}

void SdlBackend::speaker(uint32_t divisor, int64_t us) {
    if (sound) soundChange(us, divisor);
}

// What went wrong stays in the window's title, where a player who started the game from a
// menu sees it, until it is put right.
void SdlBackend::trouble(const char* line) {
    if (window)
        SDL_SetWindowTitle(window,
                           *line ? ("Fuse Walk: " + std::string(line)).c_str() : "Fuse Walk");
}

void SdlBackend::watching(int speed, bool paused) {
    if (!window) return;
    const std::string how = paused ? ", paused" : " at " + std::to_string(speed) + "x";
    SDL_SetWindowTitle(window,
                       ("Fuse Walk: a replay" + how + " (" + replay::WATCHING_KEYS + ")").c_str());
}

// The picture the replay ended on, and a title that tells what the run was, until a key, a
// click or the window's close.
void SdlBackend::hold(const std::string& line) {
    if (!window) return;
    SDL_SetWindowTitle(window,
                       ("Fuse Walk: the run is over: " + line + " (any key closes)").c_str());
    std::memcpy(framebuffer, kept, sizeof kept);
    repaintAll();
    present({0, 0, SCREEN_W - 1, SCREEN_H - 1});
    for (SDL_Event e; SDL_WaitEvent(&e) && !signalled;) {
        if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN ||
            e.type == SDL_CONTROLLERBUTTONDOWN)
            break;
        if (e.type == SDL_WINDOWEVENT) {
            repaintAll();
            present({0, 0, SCREEN_W - 1, SCREEN_H - 1});
        }
    }
    options.replay.clear();
    close();
}

} // namespace

void holdPicture(const std::string& line) {
    instance.hold(line);
}

// From the first moment on, Ctrl+C, SIGTERM and a closed terminal (SIGHUP) end the run as a
// quit from the title does.
void install(const Options& options) {
    instance.options = options;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, onSignal);
#endif
    setBackend(&instance);
}

} // namespace pc::sdl
