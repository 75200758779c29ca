// The keyboard as the PC's BIOS buffers it: up to 15 keys, read a byte at a time.
#pragma once
#include "scancodes.h"

#include <cstdint>

namespace pc {

// The next byte, waiting for a key: an extended key gives 0, then its scan code.
int getch();
// The next key's byte, an extended key's scan code alone.
int readKey();
// Whether a key is waiting; polls the device.
int keyPressed();
void flushKeys();
// Whether the device has asked for a pause since the last call (requestPause).
bool takePauseRequest();

// The buffer, for the platform's own rules.
constexpr int KEY_BUFFER_KEYS = 15;
// Into the buffer as it is, without a recording noting it (what a replay brings).
bool bufferKey(Key key);
uint32_t keysPushed(); // counts every key that reached the buffer
bool keyBufferEmpty();
void clearKeyBuffer();

} // namespace pc
