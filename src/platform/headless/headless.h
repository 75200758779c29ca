// The headless backend: virtual time that moves only when the game waits or polls, a speaker
// that keeps a log, a record of what was presented, and actions scheduled at virtual times
// (the sim's script, tests' keys and checks).
#pragma once
#include "platform/seam/backend.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pc::headless {

// Make the headless backend current and reset it: time 0, nothing scheduled, no end.
void install();

int64_t nowMs();
void setCalendar(int64_t secondsAtZero); // default 1000000000

// Runs action when virtual time reaches ms (at once on the next platform call if it has).
void at(int64_t ms, std::function<void()> action);
// Actions scheduled but not yet run, and forgetting them.
size_t pendingActions();
void clearPending();
// Once time reaches ms with nothing left scheduled, the program is asked to quit.
void endAt(int64_t ms);

struct SoundChange {
    int64_t ms;
    int hz; // the frequency sounding, rounded; 0 for silence
};
const std::vector<SoundChange>& soundLog();
// Called on every change, after it is logged.
void onSoundChange(std::function<void(const SoundChange&)> hook);

// The picture as presented so far, and how many presents made it.
extern uint8_t shown[200][640];
int presents();
// Nobody looks at the picture (a check of a run, which only tells what the run was): presents
// are counted, not copied, until install().
void unwatched();

} // namespace pc::headless
