// Keyboard, PC speaker, clock, random numbers and number formatting.
#pragma once
#include <cstdint>

namespace pc {

int getch();
int readKey();
int keyPressed();
void flushKeys();
// Whether the device has asked for a pause since the last call (see requestPause).
bool takePauseRequest();

void sound(int hz);
void nosound();
void delay(int ms);
int32_t biosTicks();

// Called pc::srand / pc::rand in game code, never the C library's.
void srand(unsigned seed);
int rand();
// Seconds since 1970, the seed source of level generation and item draws.
int64_t calendarSeconds();

char* itoa(int value, char* text, int radix);
char* ltoa(long value, char* text, int radix);

void clrscr();

} // namespace pc
