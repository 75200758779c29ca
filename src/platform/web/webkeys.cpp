#include "webkeys.h"

#include "platform/input/text.h"

#include <cstring>

namespace pc::web {
namespace {

struct Named {
    const char* name;
    uint8_t scan;
};
// By KeyboardEvent.key, which the keypad gives too when Num Lock is off.
constexpr Named NAVIGATION[] = {
    {"ArrowUp", SCAN_UP},       {"ArrowDown", SCAN_DOWN}, {"ArrowLeft", SCAN_LEFT},
    {"ArrowRight", SCAN_RIGHT}, {"Home", SCAN_HOME},      {"End", SCAN_END},
    {"PageUp", SCAN_PGUP},      {"PageDown", SCAN_PGDN},  {"Insert", SCAN_INS},
    {"Delete", SCAN_DEL},
};

bool is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

} // namespace

bool isWebFullscreenKey(const WebKey& k) {
    return is(k.code, "F11") || (k.alt && (is(k.code, "Enter") || is(k.code, "NumpadEnter")));
}

std::optional<Key> translateWebKey(const WebKey& k) {
    const char* code = k.code ? k.code : "";
    const char* key = k.key ? k.key : "";
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        const int n =
            code[2] ? (code[2] == '0' && !code[3] && code[1] == '1' ? 10 : 0) : code[1] - '0';
        if (n >= 1 && n <= 10) {
            const uint8_t first = k.alt     ? SCAN_ALT_F1
                                  : k.ctrl  ? SCAN_CTRL_F1
                                  : k.shift ? SCAN_SHIFT_F1
                                            : SCAN_F1;
            return extendedKey(static_cast<uint8_t>(first + n - 1));
        }
    }
    // With Ctrl or Alt, the rest are the browser's: back, reload, zoom, find, the address bar.
    const bool chord = (k.ctrl || k.alt) && !k.altGraph;
    const bool letterKey =
        std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4];
    if (chord && !(k.alt && !k.ctrl && letterKey)) return std::nullopt;
    for (const Named& n : NAVIGATION)
        if (is(key, n.name)) return extendedKey(n.scan);
    if (is(code, "Enter") || is(code, "NumpadEnter")) return plainKey(KEY_ENTER);
    if (is(code, "Escape")) return plainKey(KEY_ESC);
    if (is(code, "Backspace")) return plainKey(KEY_BACKSPACE);
    if (is(code, "Tab")) return k.shift ? extendedKey(SCAN_SHIFT_TAB) : plainKey(KEY_TAB);
    // Alt+letter by the key itself, as the PC's keyboard gives it.
    if (chord) return extendedKey(LETTER_SCAN[code[3] - 'A']);
    // A typed character: exactly one code point ("Shift" and the like are names, not text).
    const auto lead = static_cast<unsigned char>(key[0]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    unsigned char byte;
    if (lead && std::strlen(key) == length && textToBytes(key, &byte, 1) == 1)
        return plainKey(byte);
    return std::nullopt;
}

PadButton standardPadButton(int index) {
    switch (index) {
    case 0:
        return PadButton::A;
    case 1:
        return PadButton::B;
    case 8:
        return PadButton::BACK;
    case 9:
        return PadButton::START;
    case 12:
        return PadButton::UP;
    case 13:
        return PadButton::DOWN;
    case 14:
        return PadButton::LEFT;
    case 15:
        return PadButton::RIGHT;
    default:
        return PadButton::OTHER;
    }
}

} // namespace pc::web
