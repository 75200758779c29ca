/*
 * Turns SDL key, button and stick events into the game's keys, or into nothing when an event gives
 * none. A keyboard event meets a fixed order of tests (function keys, navigation keys, keypad,
 * named keys, letters) and the first match decides. The full-screen test stands apart and has to
 * be asked first, since translateKey would give a plain Enter for Alt+Enter. Controller events are
 * only renamed here, then handed to the shared mapping.
 */
#include "keys.h"

#include <cstdint>

namespace pc::sdl {
namespace {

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
        // With several modifiers held, Alt outranks Ctrl and Ctrl outranks Shift. The offset needs
        // each group's ten codes in a row: F3 is the group's first code plus 2.
        const uint8_t first = alt     ? SCAN_ALT_F1
                              : ctrl  ? SCAN_CTRL_F1
                              : shift ? SCAN_SHIFT_F1
                                      : SCAN_F1;
        return extendedKey(static_cast<uint8_t>(first + (sc - SDL_SCANCODE_F1)));
    }
    for (const ScanKey& n : NAVIGATION)
        if (n.key == sc) return extendedKey(n.scan);
    // With Num Lock on, the keypad's digits and point match nothing below either, so the typed
    // text brings them.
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
        // Ctrl+A gives 1 and Ctrl+Z gives 26. Windows reports AltGr as Ctrl plus the right Alt, so
        // without the second test a character typed with AltGr on a letter key would arrive as a
        // control byte.
        if (ctrl && !(k.mod & KMOD_RALT)) return plainKey(static_cast<uint8_t>(letter + 1));
    }
    return std::nullopt;
}

std::optional<Key> translateButton(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return padButtonKey(PadButton::UP);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return padButtonKey(PadButton::DOWN);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return padButtonKey(PadButton::LEFT);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return padButtonKey(PadButton::RIGHT);
    case SDL_CONTROLLER_BUTTON_A:
        return padButtonKey(PadButton::A);
    case SDL_CONTROLLER_BUTTON_B:
        return padButtonKey(PadButton::B);
    case SDL_CONTROLLER_BUTTON_BACK:
        return padButtonKey(PadButton::BACK);
    case SDL_CONTROLLER_BUTTON_START:
        return padButtonKey(PadButton::START);
    default:
        return std::nullopt;
    }
}

// Axes other than the left stick's two are passed on as OTHER, not dropped here, so stickKey
// decides what they do to the stick's state.
std::optional<Key> translateStick(Stick& stick, SDL_GameControllerAxis axis, int16_t value) {
    return stickKey(stick,
                    axis == SDL_CONTROLLER_AXIS_LEFTX   ? PadAxis::LEFT_X
                    : axis == SDL_CONTROLLER_AXIS_LEFTY ? PadAxis::LEFT_Y
                                                        : PadAxis::OTHER,
                    value);
}

} // namespace pc::sdl
