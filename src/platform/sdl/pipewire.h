// The speaker straight into PipeWire's graph. The wave is mixed on the graph's own thread at
// each of its steps, placed by the step's own moment, which the graph tells: a step costs a
// third of what a request through its pulse server does, and the graph keeps its usual pace.
#pragma once
#include "platform/sound/squarewave.h"

#include <atomic>
#include <cstdint>

namespace pc::sdl {

#ifdef FUSEWALK_PIPEWIRE
// False when no PipeWire graph takes the stream within two seconds; mixed counts the samples
// the graph has had of it.
bool openPipeWire(SquareWave& wave, int64_t (*clock)(), std::atomic<int64_t>& mixed);
// Whether the graph still takes the stream, and whether it has stood still while the stream
// runs (its daemon stopped).
bool pipeWireAlive();
bool pipeWireStalled();
void closePipeWire();
// A change of the speaker, handed over from the game's thread.
void pipeWireChange(int64_t us, uint32_t divisor);
#else // built without libpipewire: the pulse protocol or SDL's audio
inline bool openPipeWire(SquareWave&, int64_t (*)(), std::atomic<int64_t>&) {
    return false;
}
inline bool pipeWireAlive() {
    return false;
}
inline bool pipeWireStalled() {
    return false;
}
inline void closePipeWire() {}
inline void pipeWireChange(int64_t, uint32_t) {}
#endif

} // namespace pc::sdl
