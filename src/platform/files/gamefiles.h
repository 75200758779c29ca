// The names of the game's own files: its screenshots, and which files a recording must never
// write over.
#pragma once
#include <cstddef>
#include <cstdio>

namespace pc {

// Screenshots: the first free of fusewalk-001.png to fusewalk-999.png.
constexpr const char* SCREENSHOT_PATTERN = "fusewalk-%03d.png";
bool isScreenshotName(const char* name);

// Whether path is one of the game's own files: the settings file, a save's temporary file or a
// screenshot, by name in the current directory or as the same file by another name.
bool isGameFile(const char* path, const char* settingsFile);

// Opens path to write a file of the player's own (a replay), judged by what was opened, not by
// a look beforehand: a link may lead to one of the game's own files, even one not there yet.
// Returns the descriptor of the emptied file, or -1 with errno set; gameFile tells a file of the
// game's own, which is left as it was (and one the open made is removed again).
int openOwnFile(const char* path, const char* settingsFile, bool& gameFile);

// Makes a new file named by pattern (one %03d) with the first free number from 1 to 999, never
// overwriting one; its name goes into name. nullptr when none can be made.
std::FILE* createNumberedFile(const char* pattern, char* name, size_t size);

} // namespace pc
