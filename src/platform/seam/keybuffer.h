// The keyboard buffer as the PC's BIOS keeps it: up to 15 keys, filled by the device and read a
// byte at a time by the keyboard's calls (input/keyboard.h). A pause a device asks for comes
// this way too.
#pragma once
#include "platform/seam/scancodes.h"

#include <cstdint>
#include <initializer_list>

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

// Which keys the screen shown reads beyond the game's named ones (typed characters, Enter, Esc,
// Backspace, the arrows and their block, F1 to F4 and F10). A device that shares its keyboard
// (the browser, whose Tab, F5 and Alt chords are its own) hands the game only the keys in use.
enum class KeyUse : uint8_t {
    NAMED,
    MENU,  // and Tab and Shift+Tab, which move through a menu
    LEVEL, // and the keys the player has bound (bindKeys), Tab among them
    ALL,   // every key: a key being chosen
};
// The use from now on; gives the one before.
KeyUse useKeys(KeyUse use);
// A screen's use of keys while it is shown.
struct KeysInUse {
    explicit KeysInUse(KeyUse use) : before(useKeys(use)) {}
    ~KeysInUse() { useKeys(before); }
    KeysInUse(const KeysInUse&) = delete;
    KeysInUse& operator=(const KeysInUse&) = delete;
    KeyUse before;
};
// The codes the player's moves and smart bomb answer to, as a level compares them.
void bindKeys(std::initializer_list<int16_t> codes);
bool keyInUse(Key key);

// A device that cannot be watched (a hidden browser tab) asks for a pause, and withdraws the
// request when it can be watched again; a level takes it as F10.
void requestPause(bool wanted);
// Whether the device has asked for a pause since the last call.
bool takePauseRequest();

} // namespace pc
