/*
 * Translates gamepad buttons and stick readings into key presses, with nullopt where there is none
 * to send. Buttons need no memory, while each stick axis keeps its held direction in the caller's
 * Stick, so a steady push gives one key.
 */
#include "platform/input/gamepad.h"

namespace pc {

std::optional<Key> padButtonKey(PadButton button) {
    switch (button) {
    case PadButton::UP:
        return extendedKey(SCAN_UP);
    case PadButton::DOWN:
        return extendedKey(SCAN_DOWN);
    case PadButton::LEFT:
        return extendedKey(SCAN_LEFT);
    case PadButton::RIGHT:
        return extendedKey(SCAN_RIGHT);
    case PadButton::A:
        return plainKey(KEY_SPACE);
    case PadButton::B:
    case PadButton::BACK:
        return plainKey(KEY_ESC);
    case PadButton::START:
        return plainKey(KEY_ENTER);
    default:
        return std::nullopt;
    }
}

std::optional<Key> stickKey(Stick& stick, PadAxis axis, int16_t value) {
    if (axis == PadAxis::OTHER) return std::nullopt;
    int8_t& held = axis == PadAxis::LEFT_X ? stick.x : stick.y;
    const uint8_t minus = axis == PadAxis::LEFT_X ? SCAN_LEFT : SCAN_UP;
    const uint8_t plus = axis == PadAxis::LEFT_X ? SCAN_RIGHT : SCAN_DOWN;
    const int8_t now = value >= STICK_PUSH ? 1 : value <= -STICK_PUSH ? -1 : 0;
    if (now == 0) {
        // Between the two thresholds the axis keeps its direction: 16000 sends a key, 12000 and
        // then 16000 send nothing, and after 7999 the same push counts again.
        if (value > -STICK_RELEASE && value < STICK_RELEASE) held = 0;
        return std::nullopt;
    }
    if (now == held) return std::nullopt;
    held = now;
    return extendedKey(now > 0 ? plus : minus);
}

} // namespace pc
