// A browser's key event as the bytes the PC keyboard gives: extended keys by the physical key
// (KeyboardEvent.code, or its key for the keypad without Num Lock), characters as typed.
#pragma once
#include "platform/input/gamepad.h"
#include "platform/seam/scancodes.h"

#include <optional>

namespace pc::web {

struct WebKey {
    const char* code; // KeyboardEvent.code
    const char* key;  // KeyboardEvent.key
    bool shift, ctrl, alt, altGraph;
};

// Nothing for a key the game has no use for, and for Ctrl or Alt with anything but a function
// key or Alt with a letter: those stay the browser's.
std::optional<Key> translateWebKey(const WebKey& k);
// F11 and Alt+Enter switch full screen; they never reach the game.
bool isWebFullscreenKey(const WebKey& k);
// A button of the Gamepad API's standard layout.
PadButton standardPadButton(int index);

} // namespace pc::web
