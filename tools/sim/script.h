// The sim's script: parsed up front, then run command by command on the headless backend.
#pragma once
#include <string>

// Reads and schedules the script; on a bad script returns false with "LINE: message" in error.
bool loadScript(const char* path, std::string& error);

// The game state as the dump command writes it.
std::string dumpState();
