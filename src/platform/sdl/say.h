// What the game must tell the player beside its picture: a line on standard error, which on
// Windows goes to the Command Prompt that started the game, if one did; where none did (Explorer,
// the Start menu), a fault that stops the start is shown in a message box as well.
#pragma once
#include <string>

namespace pc::sdl {

// Windows: takes up the console of whoever started the game, unless its output is redirected.
void findConsole();
// A fault that stops the start: told, and the program then ends.
void tellStart(const std::string& line);

} // namespace pc::sdl
