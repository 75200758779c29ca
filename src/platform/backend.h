// What a device does for the platform, and the platform state the device may touch. Every rule
// of time, keys and presenting lives in the shared code above this seam (clock.cpp,
// keyboard.cpp), so the headless backend and a test's fake device exercise the same rules.
#pragma once
#include "scancodes.h"

#include <cstdint>

namespace pc {

// Thrown from the next platform call once the program is asked to end from outside.
struct QuitRequest {};

// A rectangle of the framebuffer, corners included.
struct Region {
    int x1, y1, x2, y2;
};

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
    // A polling loop on a real clock sleeps once it has settled; a virtual clock that moves
    // only when polled has nothing to save.
    virtual bool sleepsWhenIdle() const { return true; }
    // A wake-up later than this was a stall (a stopped process, a suspended machine): the game
    // sees the jump, as a PC held up that long would. Anything shorter it never sees.
    virtual int64_t longestLagUs() const { return 100000; }
};

void setBackend(Backend* backend);
Backend& backend();

// Set by a backend when the window is closed, a signal arrives or the script ends.
void requestQuit();
bool quitRequested();
// Throws QuitRequest while a quit is pending; shutdown makes no call that checks.
void checkQuit();
// Forget a quit (tests that run the entry more than once).
void resetQuit();

// A device that cannot be watched (a hidden browser tab) asks for a pause, and withdraws the
// request when it can be watched again; a level takes it as F10.
void requestPause(bool wanted);

constexpr int KEY_BUFFER_KEYS = 15;
// False when the buffer is full and the key is dropped, as on a PC.
bool pushKey(Key key);
// Into the buffer as it is, without a recording noting it (what a replay brings).
bool queueKey(Key key);
uint32_t keysPushed(); // counts every key that reached the buffer
bool keyBufferEmpty();
void clearKeyBuffer();

// The timer chip's input clock: the speaker divides it, the BIOS tick counts its 65536ths.
constexpr uint32_t PIT_HZ = 1193182;
constexpr uint32_t SPEAKER_HZ = PIT_HZ - 1; // the divisor the speaker is given: 1193181 / hz
uint32_t speakerDivisor();                  // as last set, 0 when silent

void resetGraphicsState();
// Reset the speaker, clock rules, generator and graphics state to their power-on values.
void resetPlatformState();

extern uint8_t framebuffer[200][640];
// The part of the framebuffer changed since the last present.
extern bool framebufferDirty;
extern Region dirtyRegion;
void markDirty(int x1, int y1, int x2, int y2);
// The device lost its picture (a window resized or exposed): present all of it again.
void invalidateScreen();

// Something the game can notice happened (a drawing, a tone, a key): the next polls are not a
// settled loop yet.
void noteActivity();

} // namespace pc
