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
#include "scancodes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pc::replay {

constexpr uint8_t FORMAT_VERSION = 1;

// The record kinds, as the file has them.
enum Kind : uint8_t {
    TICK_SAME = 1, // n: the next n clock readings are the last one again
    TICK_NEW = 2,  // d: the next reading is the last one plus d (signed)
    KEY = 3,       // c, code, extended: a key arrives at call c (counted from the last event)
    CALENDAR = 4,  // d: calendar seconds, the last ones plus d (signed)
    QUIT = 5,      // c: the program is asked to end from outside at call c
    END = 6,       // c: the program ended at call c
};

// Recording: the settings file's bytes now, then every answer. False with a reason when the
// file cannot be made.
bool startRecording(const char* path, const char* settingsFile, std::string& error);
// Replaying: the file's header and first block; false with a one-line reason for a file that
// is not a replay of this game.
bool startReplay(const char* path, std::string& error);
bool recording();
bool replaying();
// Ends either: a recording gets its END record and last block; a replay says whether the run
// consumed it exactly. Returns 0 when all is well, else 2 with a one-line report in message.
int finish(std::string& message);

// The hooks of the shared platform code.
void call();                    // every platform call that may bring a key or a quit
int64_t ticks(int64_t live);    // a clock reading: the live one recorded, or the file's
int64_t calendar(int64_t live); // calendar seconds, likewise
void keyPushed(Key key);        // a key from the device
void quitRequested();           // a quit from outside
void waitingForKey();           // the game waits for a key: the replay must bring one
// The settings file as it was when the recording started (replaying only).
bool settingsBytes(const char*& data, size_t& size);
// Set when a replay cannot go on: the report says why and where.
bool broken();

// The format, apart from any file: records into bytes and back (for tests and the fuzzer).
struct Header {
    std::string gameVersion;
    bool hasSettings = false;
    std::string settings;
};
std::string encodeHeader(const Header& h);
// Parses a whole file's bytes; on failure error says what and where. blocks and records count
// what was whole.
struct Parsed {
    Header header;
    std::string records;   // the payloads of the whole blocks, one after another
    size_t wholeBytes = 0; // where the last whole block ends
    int blocks = 0;
    std::vector<std::pair<size_t, size_t>> blockStarts; // each block: records offset, file offset
    std::string note;                                   // a cut at the end: what was left out
};
bool parseFile(const std::string& bytes, Parsed& out, std::string& error);
// Reads the records one by one; the count, or -1 with the reason in error for a bad one.
long countRecords(const std::string& records, std::string& error);

} // namespace pc::replay
