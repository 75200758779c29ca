// The seam between the shared platform code and a device: what a device implements (Backend)
// and the little it may touch of the rest: asking for a quit, and beside this header the
// framebuffer it shows (screen.h) and the key buffer it fills (keybuffer.h). Every rule of
// time, keys and presenting lives above this seam (time/clock.cpp, input/keyboard.cpp), so the
// headless device and a test's fake device exercise the same rules as the window.
#pragma once
#include "platform/seam/keybuffer.h"
#include "platform/seam/screen.h"

#include <cstdint>

namespace pc {

constexpr int64_t WAIT_FOREVER = INT64_MAX;

struct Backend {
    virtual ~Backend() = default;
    virtual void open() = 0;  // show the screen; ends the program with a message if it cannot
    virtual void close() = 0; // hide the screen, silence the speaker
    // Input events into the key buffer (pushKey), without waiting.
    virtual void pollInput() = 0;
    // Sleeps until the device clock reaches us or input arrives, and takes the input in. May
    // return late, or early for input; with WAIT_FOREVER it may also return after a while.
    virtual void waitUntil(int64_t us) = 0;
    // Shows this part of the framebuffer.
    virtual void present(const Region& r) = 0;
    virtual int64_t micros() = 0; // monotonic, from program start
    virtual int64_t calendarSeconds() = 0;
    // A change of the timer divisor (0: silence) that the game asked for at the moment us of
    // its clock; it should sound at us plus a constant latency.
    virtual void speaker(uint32_t divisor, int64_t us) = 0;
    // A file was saved: a device whose files live in memory keeps it at once where it outlives
    // the program (a browser's storage).
    virtual void fileSaved(const char* path) { (void)path; }
    // A polling loop on a real clock sleeps once it has settled; a virtual clock that moves
    // only when polled has nothing to save.
    virtual bool sleepsWhenIdle() const { return true; }
    // Something the player must know while playing went wrong (a save, a recording): a line the
    // device shows beside the picture until it is told again (an empty line: all is well again).
    virtual void trouble(const char* line) { (void)line; }
    // A replay is watched at this speed (1 to 16 times), or paused: the device tells the player.
    virtual void watching(int speed, bool paused) {
        (void)speed;
        (void)paused;
    }
    // A wake-up later than this was a stall (a stopped process, a suspended machine): the game
    // sees the jump, as a PC held up that long would. Anything shorter it never sees.
    virtual int64_t longestLagUs() const { return 100000; }
};

void setBackend(Backend* backend);
Backend& backend();

// The window is closed, a signal arrives or the script ends: the program ends as a quit from
// the title does (QuitRequest, below).
void requestQuit();

// Thrown from the next platform call once the program is asked to end from outside, and
// caught only in gameMain.
struct QuitRequest {};
bool quitRequested();
// Throws QuitRequest while a quit is pending; shutdown makes no call that checks.
void checkQuit();
// Forget a quit (tests that run the entry more than once).
void resetQuit();

} // namespace pc
