// The timer chip: its input clock, which the speaker divides and whose 65536ths the BIOS tick
// counts.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint32_t PIT_HZ = 1193182;
constexpr uint32_t SPEAKER_HZ = PIT_HZ - 1; // the divisor the speaker is given: 1193181 / hz

} // namespace pc
