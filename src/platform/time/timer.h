// Time as the game counts it: the BIOS tick, delays, and the calendar's seconds.
#pragma once
#include <cstdint>

namespace pc {

// Ticks since the program started, about 18.2 a second; polls the device.
int32_t biosTicks();
// Waits ms milliseconds, the screen shown first and keys taken in meanwhile.
void delay(int ms);
// Seconds since 1970, the seed source of level generation and item draws.
int64_t calendarSeconds();

// The tick last seen, as at power-on.
void resetTimer();

} // namespace pc
