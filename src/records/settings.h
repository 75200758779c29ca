// The settings and record file, fusewalk.dat in the current directory.
#pragma once

constexpr const char* SETTINGS_FILE = "fusewalk.dat";

void loadSettings();
void saveSettings();
