// The speaker straight to a PulseAudio server (PipeWire's speaks the same). One thread of ours
// wakes only when the server asks for more, and the stream stops through silence: SDL's own
// driver woke two threads four times a buffer, all the time, which cost more than the game.
#pragma once
#include "platform/squarewave.h"

#include <cstdint>

namespace pc::sdl {

#ifdef FUSEWALK_PULSE
// The wave is mixed on the server's thread, at the moments `clock` gives. False when no server
// answers: SDL's own audio is used instead.
bool openPulse(SquareWave& wave, int64_t (*clock)());
void closePulse();
// A change of the speaker, handed over from the game's thread.
void pulseChange(int64_t us, uint32_t divisor);
#else // built without libpulse: SDL's audio alone
inline bool openPulse(SquareWave&, int64_t (*)()) {
    return false;
}
inline void closePulse() {}
inline void pulseChange(int64_t, uint32_t) {}
#endif

} // namespace pc::sdl
