// The PC keyboard as SDL reports it: key events and typed text into the bytes getch returns.
#pragma once
#include "platform/input/gamepad.h"
#include "platform/seam/scancodes.h"

#include <SDL.h>

#include <optional>

namespace pc::sdl {

// The key a key event gives, or nothing when its text, if any, brings the byte.
std::optional<Key> translateKey(const SDL_Keysym& key);

// SDL's game controller, through the mapping every device shares (platform/gamepad.h).
std::optional<Key> translateButton(SDL_GameControllerButton button);
std::optional<Key> translateStick(Stick& stick, SDL_GameControllerAxis axis, int16_t value);

// Alt+Enter and F11 switch full screen; they never reach the game.
bool isFullscreenKey(const SDL_Keysym& key);

} // namespace pc::sdl
