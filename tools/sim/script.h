// The sim's script: parsed up front, then run command by command on the headless backend.
#pragma once
#include <string>

// Reads and schedules the script; on a bad script returns false with "LINE: message" in error.
// For a replay the script only looks (shot, dump, soundlog, wait) and the run ends with the
// recording, not with the script.
bool loadScript(const char* path, std::string& error, bool forReplay = false);

// The commands after `end`, once the program has ended.
void runEndOfRun();

// The game state as the dump command writes it.
std::string dumpState();
