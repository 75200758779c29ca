// The speaker's way out, kept by a thread of its own: straight into PipeWire's graph, to a
// PulseAudio server, or through SDL's audio, whichever opens first. The game never waits on a
// sound server: it plays silently while none answers, and the keeper connects again when one
// comes back (the same or another), telling the player once that the game plays silently.
#pragma once
#include "platform/sound/squarewave.h"

#include <cstdint>

namespace pc::sdl {

// Starts looking for a way out for wave, whose moments come from clock, at volume percent. The
// keeper may start SDL's audio: every other SDL subsystem is started before.
void startSound(SquareWave& wave, int64_t (*clock)(), int volume);
// Waits up to ms for the way out to play, so that the first tone is not cut by its start;
// false when none has by then, and the game goes on silently meanwhile.
bool awaitSound(int ms);
// A change of the speaker, from the game's thread.
void soundChange(int64_t us, uint32_t divisor);
// Closes the way out; a keeper still waiting on a server is left to end with the program.
void stopSound();

} // namespace pc::sdl
