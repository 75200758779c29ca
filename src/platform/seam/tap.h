// Every answer the platform gives the game passes the tap: a recording notes it, a replay hands
// out the recorded answer instead (replay/replay.h installs one). With no tap installed the
// answers pass as they are. The services call it; they never know what listens.
#pragma once
#include "platform/seam/scancodes.h"

#include <cstddef>
#include <cstdint>

namespace pc {

struct Tap {
    virtual ~Tap() = default;
    virtual void call() {}                                  // a call that may bring a key or a quit
    virtual void idle() {}                                  // the game waits
    virtual int64_t ticks(int64_t live) { return live; }    // a clock reading
    virtual int64_t calendar(int64_t live) { return live; } // calendar seconds
    // A key from the device; false when it must not reach the game (a replay: the player's
    // key ends it).
    virtual bool keyPushed(Key) { return true; }
    virtual void quitAsked() {}     // a quit from outside, as it is asked for
    virtual void waitingForKey() {} // the game waits for a key
    // A replayed run keeps the recorded pace, leaves the disk alone and reads the settings file
    // it was recorded with (false: none).
    virtual bool replaying() const { return false; }
    virtual bool recordedSettings(const char*& data, size_t& size) const {
        (void)data;
        (void)size;
        return false;
    }
};

// nullptr puts back the tap that passes everything.
void setTap(Tap* tap);
Tap& tap();

} // namespace pc
