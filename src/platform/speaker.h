// The PC speaker, driven through the timer chip's channel 2.
#pragma once
#include <cstdint>

namespace pc {

// The timer chip's input clock: the speaker divides it, the BIOS tick counts its 65536ths.
constexpr uint32_t PIT_HZ = 1193182;
constexpr uint32_t SPEAKER_HZ = PIT_HZ - 1; // the divisor the speaker is given: 1193181 / hz

// A tone of hz (taken as 16 bits; 18 Hz or less leaves the speaker as it was), and silence.
void sound(int hz);
void nosound();
uint32_t speakerDivisor(); // as last set, 0 when silent
void resetSpeaker();

} // namespace pc
