/*
 * Holds the current device and the quit flag; requestQuit only sets the flag, and the exception
 * comes later from checkQuit, in the caller's own flow.
 */
#include "backend.h"

#include "clock.h"
#include "graphics.h"
#include "keyboard.h"
#include "random.h"
#include "replay.h"
#include "speaker.h"

namespace pc {
namespace {

Backend* current = nullptr;
bool quitPending = false;

} // namespace

void setBackend(Backend* b) {
    current = b;
}
Backend& backend() {
    // The pointer starts out null, so setBackend must have been called before.
    return *current;
}

void requestQuit() {
    // Only the first request is passed on to the replay; repeats change nothing.
    if (!quitPending) replay::quitAsked();
    quitPending = true;
}
bool quitRequested() {
    return quitPending;
}
void checkQuit() {
    if (quitPending) throw QuitRequest{};
}
void resetQuit() {
    quitPending = false;
}

// A pending quit survives this reset; only resetQuit clears it.
void resetPlatformState() {
    clearKeyBuffer();
    requestPause(false);
    resetClock();
    resetSpeaker();
    resetRandom();
    resetGraphicsState();
}

} // namespace pc
