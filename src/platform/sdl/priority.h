// On a busy machine a thread is woken late, and what it hands on late (a speaker change, the
// samples a sound server waits for) moves a tone or drops one. As the players' sound servers do
// for their own threads, ours ask for a higher priority, where the system grants one (by itself,
// or RealtimeKit on a desktop).
#pragma once

namespace pc::sdl {

// The calling thread, a little above the others (the game's), or as a sound server's own
// threads are (a stream's); the thread never waits for the answer.
void raiseThisThread(bool forSound);

} // namespace pc::sdl
