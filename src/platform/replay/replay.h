// Recording and replaying a run: everything the game could observe of its platform (clock
// readings, calendar seconds, keys and the platform call at which each arrived, a quit from
// outside, and the settings file it started from), so that the same run can be played again
// exactly, in the window at its own pace or headless as fast as it goes.
//
// The file (docs/replay-format.md has it in full): "FWRP", a format version, the game's
// version, the settings file's bytes and a CRC-32 of all that; then blocks, each a length, a
// payload of records and the payload's CRC-32, one written at least every second, so a file is
// readable up to its last whole block.
#pragma once
#include "platform/replay/replay_format.h"

#include <string>
#include <string_view>

namespace pc::replay {

// Recording: the settings file's bytes now, then every answer. False with a reason when the
// file cannot be made, or is one of the game's own files (the settings file, a screenshot).
bool startRecording(const char* path, const char* settingsFile, std::string& error);
// Replaying: the file's header; false with a one-line reason for a file that is not a replay
// of this game. Blocks are read as the run needs them.
bool startReplay(const char* path, std::string& error);
// The same of a recording's bytes (a link's, a file the page was given).
bool startReplayBytes(const std::string& bytes, std::string& error);
// Either puts itself in the platform's calls as their tap (seam/tap.h), until finish.
bool recording();
bool replaying();
// Ends either: a recording gets its END record and last block; a replay says whether the run
// consumed it exactly. Returns 0 when all is well, else 2 with a one-line report in message.
int finish(std::string& message);

// Set when a replay cannot go on: the report says why and where.
bool broken();

// Each game as a run of its own: a shared run holds the game, not the time spent on the title
// or watching a replay before it. A game's run begins as the game starts, with what it starts
// from (the settings file's bytes as the game holds them, and what else it carries over from
// the games before: the shell's own bytes), and ends as the title comes back; keep is given
// each as it ends, and the one under way as the program ends.
void recordGames(void (*keep)(const std::string& run));
// A game's run kept as path, the one it replaces moved to older, while no other copy of the
// game saves in that folder; false when it cannot be written (told on standard error).
bool keepRun(const char* path, const char* older, const std::string& run);
// Told by the shell: a game starts, in this state; the game is over.
void gameStarts(std::string_view settings, std::string_view carried);
void gameOver();
// The game under way as a whole run, as if the program ended now; "" when none is.
std::string gameSoFar();
// Replaying a game's run: what the game carried into it, for the shell to take up before the
// game starts at once; nullptr for a run from the program's start.
const std::string* carriedState();
// How long the replayed run has lasted by its recording, in milliseconds of the game's clock.
int64_t replayedMs();
// The settings file the replay started from, or nullptr when it had none.
const std::string* startingSettings();

// While a replay plays, the player's keys watch it: Space pauses and goes on, 1 2 4 8 set its
// speed and + and - step through 1 to 16 times, F1 to F10 (with Shift, 11 to 20) watch it from
// that level's start, and any other key ends it. What a device tells the player of it.
constexpr const char* WATCHING_KEYS =
    "Space pauses, 1 2 4 8 + - set the speed, F1 to F10 (Shift: 11 to 20) watch from that "
    "level, any other key ends it";
constexpr int FASTEST_WATCH = 16;
// Told by the campaign as each level begins: a replay run ahead to it goes on at its pace.
void levelStarts(int level);
// Before a replay starts: it runs ahead, as headless, to that level's start.
void watchFrom(int level);
// A level the player asked to watch from that the replay had passed: the device starts the
// replay again and watches from there (watchFrom); 0 when none was asked for.
int restartTo();
// The player ended the replay with a key, before the run's end.
bool endedByPlayer();

} // namespace pc::replay
