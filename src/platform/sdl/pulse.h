// The speaker straight to a PulseAudio server (PipeWire's speaks the same). One thread of ours
// wakes only when the server asks for more, and the stream stops through silence: SDL's own
// driver woke two threads four times a buffer, all the time, which cost more than the game.
#pragma once
#include "platform/sound/squarewave.h"

#include <cstdint>

namespace pc::sdl {

enum class PulseServer { none, pulseAudio, pipeWire };

#ifdef FUSEWALK_PULSE
// Connects to the server, if one answers, and says whose it is.
PulseServer connectPulse();
// The stream on the server connected to: the wave is mixed on the server's thread, at the
// moments `clock` gives. False when it cannot be opened: SDL's own audio is used instead.
bool openPulse(SquareWave& wave, int64_t (*clock)());
void closePulse();
// A change of the speaker, handed over from the game's thread.
void pulseChange(int64_t us, uint32_t divisor);
#else // built without libpulse: SDL's audio alone
inline PulseServer connectPulse() {
    return PulseServer::none;
}
inline bool openPulse(SquareWave&, int64_t (*)()) {
    return false;
}
inline void closePulse() {}
inline void pulseChange(int64_t, uint32_t) {}
#endif

} // namespace pc::sdl
