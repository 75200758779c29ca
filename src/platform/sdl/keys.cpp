#include "keys.h"

#include <cstdint>

namespace pc::sdl {
namespace {

// Unicode code points of code page 437's bytes 128 to 255.
constexpr uint16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct ScanKey {
    SDL_Scancode key;
    uint8_t scan;
};
constexpr ScanKey NAVIGATION[] = {
    {SDL_SCANCODE_UP, SCAN_UP},       {SDL_SCANCODE_DOWN, SCAN_DOWN},
    {SDL_SCANCODE_LEFT, SCAN_LEFT},   {SDL_SCANCODE_RIGHT, SCAN_RIGHT},
    {SDL_SCANCODE_HOME, SCAN_HOME},   {SDL_SCANCODE_END, SCAN_END},
    {SDL_SCANCODE_PAGEUP, SCAN_PGUP}, {SDL_SCANCODE_PAGEDOWN, SCAN_PGDN},
    {SDL_SCANCODE_INSERT, SCAN_INS},  {SDL_SCANCODE_DELETE, SCAN_DEL},
};
// The keypad with Num Lock off.
constexpr ScanKey KEYPAD[] = {
    {SDL_SCANCODE_KP_7, SCAN_HOME},  {SDL_SCANCODE_KP_8, SCAN_UP},
    {SDL_SCANCODE_KP_9, SCAN_PGUP},  {SDL_SCANCODE_KP_4, SCAN_LEFT},
    {SDL_SCANCODE_KP_6, SCAN_RIGHT}, {SDL_SCANCODE_KP_1, SCAN_END},
    {SDL_SCANCODE_KP_2, SCAN_DOWN},  {SDL_SCANCODE_KP_3, SCAN_PGDN},
    {SDL_SCANCODE_KP_0, SCAN_INS},   {SDL_SCANCODE_KP_PERIOD, SCAN_DEL},
};

} // namespace

bool isFullscreenKey(const SDL_Keysym& k) {
    return k.scancode == SDL_SCANCODE_F11 ||
           ((k.mod & KMOD_ALT) &&
            (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER));
}

std::optional<Key> translateKey(const SDL_Keysym& k) {
    const SDL_Scancode sc = k.scancode;
    const bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL, shift = k.mod & KMOD_SHIFT;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        const uint8_t first = alt     ? SCAN_ALT_F1
                              : ctrl  ? SCAN_CTRL_F1
                              : shift ? SCAN_SHIFT_F1
                                      : SCAN_F1;
        return extendedKey(static_cast<uint8_t>(first + (sc - SDL_SCANCODE_F1)));
    }
    for (const ScanKey& n : NAVIGATION)
        if (n.key == sc) return extendedKey(n.scan);
    if (!(k.mod & KMOD_NUM))
        for (const ScanKey& n : KEYPAD)
            if (n.key == sc) return extendedKey(n.scan);
    switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return plainKey(KEY_ENTER);
    case SDL_SCANCODE_ESCAPE:
        return plainKey(KEY_ESC);
    case SDL_SCANCODE_BACKSPACE:
        return plainKey(KEY_BACKSPACE);
    case SDL_SCANCODE_TAB:
        return shift ? extendedKey(SCAN_SHIFT_TAB) : plainKey(KEY_TAB);
    default:
        break;
    }
    // Letters by what the layout prints on them, so Ctrl+Z is Ctrl+Z on any keyboard. Only
    // the left Alt: the right one is AltGr on many layouts and types characters.
    if (k.sym >= SDLK_a && k.sym <= SDLK_z) {
        int letter = k.sym - SDLK_a;
        if (k.mod & KMOD_LALT) return extendedKey(LETTER_SCAN[letter]);
        if (ctrl && !(k.mod & KMOD_RALT)) return plainKey(static_cast<uint8_t>(letter + 1));
    }
    return std::nullopt;
}

std::optional<Key> translateButton(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return extendedKey(SCAN_UP);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return extendedKey(SCAN_DOWN);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return extendedKey(SCAN_LEFT);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return extendedKey(SCAN_RIGHT);
    case SDL_CONTROLLER_BUTTON_A:
        return plainKey(KEY_SPACE);
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return plainKey(KEY_ESC);
    case SDL_CONTROLLER_BUTTON_START:
        return plainKey(KEY_ENTER);
    default:
        return std::nullopt;
    }
}

std::optional<Key> translateStick(Stick& stick, SDL_GameControllerAxis axis, int16_t value) {
    int8_t* held;
    uint8_t minus, plus;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        held = &stick.x;
        minus = SCAN_LEFT;
        plus = SCAN_RIGHT;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        held = &stick.y;
        minus = SCAN_UP;
        plus = SCAN_DOWN;
    } else {
        return std::nullopt;
    }
    const int8_t now = value >= STICK_PUSH ? 1 : value <= -STICK_PUSH ? -1 : 0;
    if (now == 0) {
        if (value > -STICK_RELEASE && value < STICK_RELEASE) *held = 0;
        return std::nullopt;
    }
    if (now == *held) return std::nullopt;
    *held = now;
    return extendedKey(now > 0 ? plus : minus);
}

int textToBytes(const char* utf8, unsigned char* out, int size) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    int n = 0;
    while (*p && n < size) {
        uint32_t cp = *p++;
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (more) cp &= 0x3Fu >> more;
        for (; more && (*p & 0xC0) == 0x80; --more) cp = cp << 6 | (*p++ & 0x3Fu);
        if (cp >= 32 && cp < 127) {
            out[n++] = static_cast<unsigned char>(cp);
            continue;
        }
        for (int i = 0; i < 128; ++i)
            if (CP437_HIGH[i] == cp) {
                out[n++] = static_cast<unsigned char>(128 + i);
                break;
            }
    }
    return n;
}

} // namespace pc::sdl
