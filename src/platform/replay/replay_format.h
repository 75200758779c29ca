// The replay file's format, apart from recording and replaying (docs/replay-format.md has it in
// full): a header, then blocks of records, each record kind read and written in one place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace pc::replay {

// Version 2: a run may begin at a game's start (what the game carries into it in the header),
// and a quit says when it came. Version 1 files are read as they always were.
constexpr uint8_t FORMAT_VERSION = 2;
constexpr uint8_t OLDEST_FORMAT = 1;
constexpr size_t BLOCK_BYTES = 60000; // a block's payload at most, before it is written

// The record kinds, as the file has them.
enum Kind : uint8_t {
    TICK_SAME = 1, // n: the next n clock readings are the last one again
    TICK_NEW = 2,  // d: the next reading is the last one plus d (signed)
    KEY = 3,       // c, ms, code, extended: a key arrives at call c, ms after the last key
    CALENDAR = 4,  // d: calendar seconds, the last ones plus d (signed)
    QUIT = 5,      // c, ms: the program is asked to end from outside at call c, ms after the
                   // last key or quit (version 1: c alone)
    END = 6,       // c: the program ended at call c
};

struct Record {
    Kind kind = END;
    uint64_t count = 0; // TICK_SAME's n; KEY's, QUIT's and END's calls since the last event
    int64_t delta = 0;  // TICK_NEW's and CALENDAR's change
    uint64_t ms = 0;    // KEY's and QUIT's milliseconds since the last key or quit
    uint8_t code = 0;   // KEY's character or scan code
    bool extended = false;
};

// What no run of the game can produce, whatever its length: a reading costs more than 10 ns
// and a run of the same reading ends at every block, at least once a second; no run lasts
// longer than 2^40 ms (the sim's scripts stop at 10^12 ms), so no number of calls, no time
// and no tick count goes beyond that either.
constexpr uint64_t MAX_SAME_READINGS = 1ULL << 27;
constexpr uint64_t MAX_CALLS = 1ULL << 40;
constexpr uint64_t MAX_MS = 1ULL << 40;
constexpr int64_t MAX_TICKS = 1LL << 36;    // 2^40 ms of ticks, and then some
constexpr int64_t MAX_CALENDAR = 1LL << 40; // seconds either side of 1970

// What a block may ask of the game, by what a second of a real run needs: the sim calls the
// platform once a millisecond, about 1000 calls and 70 bytes of records a second, and the
// window fewer, as it sleeps between ticks. A block covers at most BLOCK_CALLS calls and
// CALLS_PER_BYTE more for each byte of its records; the recorder ends a block before it would
// cover more, so every recording keeps to it, and a file of n bytes asks at most about 40 n
// calls of the game, whatever its bytes.
constexpr uint64_t BLOCK_CALLS = 256;
constexpr uint64_t CALLS_PER_BYTE = 32;
constexpr uint64_t blockCalls(size_t payloadBytes) {
    return BLOCK_CALLS + CALLS_PER_BYTE * payloadBytes;
}
// Drawing is work too: the title's walk or an explosion asks the game for far more between two
// calls than a key's poll does. PIXELS_PER_CALL pixels drawn count as one call, about what they
// cost; real runs draw under half of that allowance, and the first pictures (a title, a level)
// come out of FIRST_CALLS before any block has paid for them.
constexpr uint64_t PIXELS_PER_CALL = 256;
constexpr uint64_t FIRST_CALLS = 65536;

// Appends a record's bytes, as this version writes them.
void writeRecord(std::string& out, const Record& r);
// Reads the record at payload[at], as a file of that format version has it, and moves past it;
// false with the reason for one that cannot be read or that no run could have produced.
bool readRecord(const std::string& payload, size_t& at, Record& r, std::string& error,
                uint8_t version = FORMAT_VERSION);

struct Header {
    std::string gameVersion;
    bool hasSettings = false;
    std::string settings;
    // A run from a game's start: what the game carries into it from the games before (the
    // game's own bytes, read by the shell); empty for a run from the program's start.
    std::string carried;
};
std::string encodeHeader(const Header& h);
// A block around a payload of records: its length, the records, their CRC-32.
std::string encodeBlock(const std::string& payload);

// Reads a file block by block, never holding more than one: the header first (nothing else is
// read of a file that is not a replay), then each block, its records checked. Errors name the
// file offset.
class Reader {
  public:
    explicit Reader(std::FILE* file) : file(file) {}
    bool readHeader(Header& h, std::string& error);
    // The next whole block's payload and its file offset; false at the end of the file, or
    // with error set for a bad block. A cut at the end leaves a note.
    bool nextBlock(std::string& payload, size_t& offset, std::string& error);
    size_t wholeBytes() const { return whole; } // where the last whole block ends
    const std::string& note() const { return cut; }
    uint8_t version() const { return formatVersion; }

  private:
    bool read(char* to, size_t n);
    bool fail(std::string& error, const char* what, size_t offset);
    std::FILE* file;
    size_t at = 0, whole = 0;
    bool ended = false; // the END record has been read
    std::string cut;
    uint8_t formatVersion = FORMAT_VERSION;
};

// A whole file's bytes read through the same reader (for tests and the fuzzer).
struct Parsed {
    Header header;
    std::string records;   // the payloads of the whole blocks, one after another
    size_t wholeBytes = 0; // where the last whole block ends
    int blocks = 0;
    std::vector<std::pair<size_t, size_t>> blockStarts; // each block: records offset, file offset
    std::string note;                                   // a cut at the end: what was left out
};
bool parseFile(const std::string& bytes, Parsed& out, std::string& error);
// A stream that reads the bytes given, which must outlive it; on Windows, which has no such
// stream, a temporary file that is removed when it is closed.
std::FILE* memoryFile(const std::string& bytes);
// Reads the records one by one; the count, or -1 with the reason in error for a bad one.
long countRecords(const std::string& records, std::string& error, uint8_t version = FORMAT_VERSION);

} // namespace pc::replay
