// A key press as the PC keyboard buffer holds it, and the codes the game acts on.
#pragma once
#include <cstdint>

namespace pc {

// A character, or an extended key's scan code, which getch hands out as 0 and then the code.
struct Key {
    uint8_t code = 0;
    bool extended = false;
    constexpr bool operator==(const Key&) const = default;
};
constexpr Key plainKey(uint8_t code) {
    return {code, false};
}
constexpr Key extendedKey(uint8_t scan) {
    return {scan, true};
}

// Character codes.
constexpr uint8_t KEY_BACKSPACE = 8;
constexpr uint8_t KEY_TAB = 9;
constexpr uint8_t KEY_ENTER = 13;
constexpr uint8_t KEY_CTRL_Z = 26;
constexpr uint8_t KEY_ESC = 27;
constexpr uint8_t KEY_SPACE = 32;
constexpr uint8_t KEY_BANG = 33;

// Scan codes of the extended keys.
constexpr uint8_t SCAN_SHIFT_TAB = 15;
constexpr uint8_t SCAN_F1 = 59;
constexpr uint8_t SCAN_F2 = 60;
constexpr uint8_t SCAN_F3 = 61;
constexpr uint8_t SCAN_F4 = 62;
constexpr uint8_t SCAN_F10 = 68;
constexpr uint8_t SCAN_HOME = 71;
constexpr uint8_t SCAN_UP = 72;
constexpr uint8_t SCAN_PGUP = 73;
constexpr uint8_t SCAN_LEFT = 75;
constexpr uint8_t SCAN_RIGHT = 77;
constexpr uint8_t SCAN_END = 79;
constexpr uint8_t SCAN_DOWN = 80;
constexpr uint8_t SCAN_PGDN = 81;
constexpr uint8_t SCAN_INS = 82;
constexpr uint8_t SCAN_DEL = 83;
// Function key n (1 to 10), alone and with Shift, Ctrl or Alt.
constexpr uint8_t scanF(int n) {
    return static_cast<uint8_t>(SCAN_F1 - 1 + n);
}
constexpr uint8_t SCAN_SHIFT_F1 = 84;
constexpr uint8_t SCAN_CTRL_F1 = 94;
constexpr uint8_t SCAN_ALT_F1 = 104;

// The letter keys A to Z, as Alt+letter reports them (Alt+F is 0, 33).
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

} // namespace pc
