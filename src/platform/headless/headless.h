// The headless backend: virtual time that moves only when the game waits or polls, a speaker
// that keeps a log, and actions scheduled at virtual times (the sim's script, tests' keys).
#pragma once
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
// Once time reaches ms with nothing left scheduled, the program is asked to quit.
void endAt(int64_t ms);

struct SoundChange {
    int64_t ms;
    int hz; // the frequency sounding, rounded; 0 for silence
};
const std::vector<SoundChange>& soundLog();
// Called on every change, after it is logged.
void onSoundChange(std::function<void(const SoundChange&)> hook);

} // namespace pc::headless
