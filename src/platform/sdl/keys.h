// The PC keyboard as SDL reports it: key events and typed text into the bytes getch returns.
#pragma once
#include "platform/scancodes.h"

#include <SDL.h>

#include <optional>

namespace pc::sdl {

// The key a key event gives, or nothing when its text, if any, brings the byte.
std::optional<Key> translateKey(const SDL_Keysym& key);

// Alt+Enter and F11 switch full screen; they never reach the game.
bool isFullscreenKey(const SDL_Keysym& key);

// Printable ASCII as it is, other characters as their code page 437 byte, if any.
// Returns how many bytes were written to out (at most size).
int textToBytes(const char* utf8, unsigned char* out, int size);

} // namespace pc::sdl
