// The PC keyboard as SDL reports it: key events and typed text into the bytes getch returns.
#pragma once
#include "platform/scancodes.h"

#include <SDL.h>

#include <optional>

namespace pc::sdl {

// The key a key event gives, or nothing when its text, if any, brings the byte.
std::optional<Key> translateKey(const SDL_Keysym& key);

// A gamepad gives the keys the keyboard would: the d-pad the arrows, A the smart-bomb key's
// default (Space), B and Back Esc, Start Enter. Other buttons give nothing.
std::optional<Key> translateButton(SDL_GameControllerButton button);

// The left stick: one arrow a push past the dead zone, and no more until it is let go.
struct Stick {
    int8_t x = 0, y = 0; // the direction held on each axis, -1, 0 or 1
};
constexpr int16_t STICK_PUSH = 16000;   // past this a push counts
constexpr int16_t STICK_RELEASE = 8000; // and below this it is let go
std::optional<Key> translateStick(Stick& stick, SDL_GameControllerAxis axis, int16_t value);

// Alt+Enter and F11 switch full screen; they never reach the game.
bool isFullscreenKey(const SDL_Keysym& key);

} // namespace pc::sdl
