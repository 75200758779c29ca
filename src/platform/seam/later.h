// Work a service leaves for later, such as a save that waits while another copy of the game
// saves: the clock's polls run it a few times a second until it is done. It must make no
// platform call of its own, so that what the game observes stays as it was.
#pragma once

namespace pc {

using LaterTask = bool (*)(); // true once it is done

// Once for each task, however often it is asked for.
void doLater(LaterTask task);
// Runs each task left for later; those that are done are dropped.
void runLater();
bool nothingLater();
void clearLater();

} // namespace pc
