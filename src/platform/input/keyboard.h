// The keyboard as the game reads it, a byte at a time, from the buffer the device fills
// (seam/keybuffer.h, which also brings a device's pause request).
#pragma once
#include "platform/seam/keybuffer.h"

namespace pc {

// The next byte, waiting for a key: an extended key gives 0, then its scan code.
int getch();
// The next key's byte, an extended key's scan code alone.
int readKey();
// Whether a key is waiting; polls the device.
int keyPressed();
void flushKeys();

} // namespace pc
