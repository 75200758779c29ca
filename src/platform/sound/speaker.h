// The PC speaker, driven through the timer chip's channel 2.
#pragma once
#include <cstdint>

namespace pc {

// A tone of hz (taken as 16 bits; 18 Hz or less leaves the speaker as it was), and silence.
void sound(int hz);
void nosound();
uint32_t speakerDivisor(); // as last set, 0 when silent
// The speaker told again, once a replay's pace has changed.
void refreshSpeaker();
void resetSpeaker();

} // namespace pc
