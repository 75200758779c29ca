// A gamepad gives the keys the keyboard would, on every device: the d-pad and the left stick
// the arrows, A the smart-bomb key's default (Space), B and Back Esc, Start Enter.
#pragma once
#include "platform/seam/scancodes.h"

#include <optional>

namespace pc {

enum class PadButton { UP, DOWN, LEFT, RIGHT, A, B, BACK, START, OTHER };
std::optional<Key> padButtonKey(PadButton button);

// The left stick: one arrow a push past the dead zone, and no more until it is let go.
enum class PadAxis { LEFT_X, LEFT_Y, OTHER };
struct Stick {
    int8_t x = 0, y = 0; // the direction held on each axis, -1, 0 or 1
};
constexpr int16_t STICK_PUSH = 16000;   // past this a push counts
constexpr int16_t STICK_RELEASE = 8000; // and below this it is let go
std::optional<Key> stickKey(Stick& stick, PadAxis axis, int16_t value);

} // namespace pc
