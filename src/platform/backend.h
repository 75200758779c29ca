// What a backend supplies to the shared platform rules, and the state they share.
#pragma once
#include <cstdint>

namespace pc {

// Thrown from the next platform call once the program is asked to end from outside.
struct QuitRequest {};

struct Backend {
    virtual ~Backend() = default;
    virtual void open() = 0;  // show the screen; ends the program with a message if it cannot
    virtual void close() = 0; // hide the screen, silence the speaker
    virtual void poll() = 0;  // from keyPressed and biosTicks: pump input, maybe yield
    virtual void sleepMs(int ms) = 0;
    virtual void waitForKey() = 0; // returns once the key buffer holds a byte
    virtual int64_t micros() = 0;  // monotonic, from program start
    virtual int64_t calendarSeconds() = 0;
    virtual void speaker(uint32_t divisor) = 0; // timer divisor, 0 for silence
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

constexpr int KEY_BUFFER_KEYS = 15;
bool pushKey(int byte);
bool pushExtendedKey(int scanCode);
bool keyBufferEmpty();
void clearKeyBuffer();

constexpr uint32_t PIT_HZ = 1193181;
uint32_t speakerDivisor(); // as last set, 0 when silent
// The frequency a divisor sounds at, 0 when nothing can be heard.
double audibleHz(uint32_t divisor);

void resetGraphicsState();
// Reset the speaker, the generator and the graphics state to their power-on values.
void resetPlatformState();

extern uint8_t framebuffer[200][640];
extern bool framebufferDirty;
// The part of the framebuffer changed since the last present, corners included.
struct Region {
    int x1, y1, x2, y2;
};
extern Region dirtyRegion;
void markDirty(int x1, int y1, int x2, int y2);
void markClean();

} // namespace pc
