// The keyboard buffer as the PC's BIOS keeps it: up to 15 keys, filled by the device and read a
// byte at a time by the keyboard's calls (input/keyboard.h). A pause a device asks for comes
// this way too.
#pragma once
#include "platform/seam/scancodes.h"

#include <cstdint>

namespace pc {

constexpr int KEY_BUFFER_KEYS = 15;

// A key from the device into the buffer; false when the buffer is full and the key is
// dropped, as on a PC, or when the tap keeps it from the game (a replay).
bool pushKey(Key key);
// Into the buffer as it is, past the tap (what a replay brings).
bool bufferKey(Key key);
uint32_t keysPushed(); // counts every key that reached the buffer
bool keyBufferEmpty();
// The next byte of the key at the head, which must be there: an extended key gives 0, then
// its scan code.
int takeKeyByte();
void clearKeyBuffer();

// A device that cannot be watched (a hidden browser tab) asks for a pause, and withdraws the
// request when it can be watched again; a level takes it as F10.
void requestPause(bool wanted);
// Whether the device has asked for a pause since the last call.
bool takePauseRequest();

} // namespace pc
