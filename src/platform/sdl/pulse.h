// The speaker straight to a PulseAudio server (PipeWire's speaks the same). One thread of ours
// wakes when the server asks for more, and on PulseAudio to keep the wave a little ahead of what
// plays; the stream stops through silence. SDL's own driver woke two threads four times a
// buffer, all the time, which cost more than the game.
#pragma once
#include "platform/sound/squarewave.h"

#include <atomic>
#include <cstdint>

namespace pc::sdl {

// No server, one that does not answer (stopped, or busy), PulseAudio's or PipeWire's.
enum class PulseServer { none, silent, pulseAudio, pipeWire };

#ifdef FUSEWALK_PULSE
// Connects to the server, if one answers within a second, and says whose it is.
PulseServer connectPulse();
// The stream on the server connected to: the wave is mixed on the server's thread, at the
// moments `clock` gives, counting the samples it mixes in mixed. False when it cannot be opened
// within a second or two.
bool openPulse(SquareWave& wave, int64_t (*clock)(), std::atomic<int64_t>& mixed);
// Whether the server and the stream are still there, and whether the server has stopped
// answering (the stream then waits, silent, for it).
bool pulseAlive();
bool pulseStalled();
void closePulse();
// A change of the speaker, handed over from the game's thread.
void pulseChange(int64_t us, uint32_t divisor);
#else // built without libpulse: SDL's audio alone
inline PulseServer connectPulse() {
    return PulseServer::none;
}
inline bool openPulse(SquareWave&, int64_t (*)(), std::atomic<int64_t>&) {
    return false;
}
inline bool pulseAlive() {
    return false;
}
inline bool pulseStalled() {
    return false;
}
inline void closePulse() {}
inline void pulseChange(int64_t, uint32_t) {}
#endif

} // namespace pc::sdl
