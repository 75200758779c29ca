// The rules of time shared by every device: polling, waiting, delays, the tick count and when
// to present. A device only keeps a clock and sleeps (backend.h).
#pragma once
#include <cstdint>

namespace pc {

// Ticks at a moment of the game's clock, and the first moment of a tick.
int64_t ticksAt(int64_t us);
int64_t tickStartUs(int64_t ticks);
// The tick count at the game's moment now, from the first reading on.
int64_t ticksNow();

// The device's clock, except that it never goes back.
int64_t deviceMicros();
// The game's clock: the device's, less the lateness of the last wake-up, so that what the game
// sees after a sleep is what it would have seen had it never slept.
int64_t gameMicros();
// The moment of the game's clock that what the game does now belongs to (a tone, a delay's
// start): the moment it woke at or the tick it last saw begin began, the later, while that was
// only a moment ago; else gameMicros.
int64_t stepMicros();
// A replay watched at 1 to 16 times its pace, or paused (0): the game's clock runs so much
// faster than the device's, or stands still. Play keeps 1. At FAST_PACE (a replay run ahead to
// a later moment, as headless) every wait ends at once, the game's clock at the moment waited
// for, and nothing is presented.
constexpr int FAST_PACE = -1;
void setPace(int speed);
int currentPace();
// The moment of the device's own clock at the game's moment us.
int64_t deviceMomentOf(int64_t us);

// From keyPressed and biosTicks: input in, a present if one is due, and once the caller's loop
// has settled, a sleep until the next tick, input or present.
void poll();
// Until the key buffer holds a key; presents first.
void waitForKey();
// Until the game's clock reaches us, keys or not (a delay, a replay keeping its original pace);
// presents first.
void waitForMoment(int64_t us);
// Presents what has changed if it is due; with force, whatever the interval.
void presentIfDue(bool force);
// The game read a new tick count: what it does next answers that tick's start.
void noteTickSeen(int64_t ticks);
// A byte was taken from the key buffer: what the game draws next answers a key.
void noteKeyRead();

void resetClock();

} // namespace pc
