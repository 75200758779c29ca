// The settings and record file, fusewalk.dat in the current directory.
#pragma once

#include "state/gamestate.h"

#include <cstddef>

constexpr const char* SETTINGS_FILE = "fusewalk.dat";

// Read when the game starts; written whenever something it holds changes (the record, the
// sound, the starting level, the keys) and when the game ends.
void loadSettings();
void saveSettings();
// The last save, as the game ends: it waits a while for another copy's save, and then saves
// without it, saying so, rather than lose what changed.
void saveSettingsAtExit();
// What a settings file's bytes hold, over the defaults (a replay's starting record).
GameState settingsIn(const char* data, size_t size);
// The file's bytes for these settings, as a save writes them; returns their length.
constexpr size_t SETTINGS_TEXT_MAX = 160;
size_t settingsText(const GameState& s, char (&text)[SETTINGS_TEXT_MAX]);

// The page's other tabs: a settings file taken only where its bytes are exactly what the game
// writes (its lines, lengths and ranges), and two files merged as a save merges them: the
// better record (on a tie the one kept), the rest the newer's. False where newer is not taken.
bool asTheGameWrites(const char* data, size_t size);
bool mergedSettings(const char* kept, size_t keptSize, bool hasKept, const char* newer,
                    size_t newerSize, char (&text)[SETTINGS_TEXT_MAX], size_t& size);
// A better record heard of from another copy: taken on the title (so a game under way, and its
// run, end as they began), and true then, the title showing it.
void recordHeard(const char* data, size_t size);
bool takeHeardRecord();
