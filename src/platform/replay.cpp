/*
 * Records what a run observes of its platform as a stream of small records, or feeds such a stream
 * back in place of the live answers. The mode decides whether the hooks work on the recorder or
 * the player; both count platform calls and keep the same last values, since readings and events
 * are stored as differences. A replay holds only while the game asks in the recorded order: the
 * first mismatch marks it broken and asks for a quit. finish ends either mode and gives the
 * verdict.
 */
#include "replay.h"

#include "backend.h"
#include "clock.h"
#include "files.h"

#include <cstdio>
#include <vector>

namespace pc::replay {
namespace {

constexpr char MAGIC[4] = {'F', 'W', 'R', 'P'};
constexpr size_t BLOCK_BYTES = 60000;       // a block's payload at most (its length is 16 bits)
constexpr int64_t FLUSH_EVERY_US = 1000000; // a kill loses at most this much

uint32_t crc32(const char* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= static_cast<uint8_t>(data[i]);
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}
// Unsigned numbers in 7-bit groups, low first; signed ones zigzagged onto them.
void putNumber(std::string& s, uint64_t v) {
    // Runs at least once, so 0 takes one byte; 300 becomes 0xAC 0x02, the top bit saying that more
    // follows.
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        s += static_cast<char>(b | (v ? 0x80 : 0));
    } while (v);
}
void putSigned(std::string& s, int64_t v) {
    // The sign goes into the lowest bit, so small steps either way stay short: 0, -1, 1, -2 become
    // 0, 1, 2, 3.
    putNumber(s, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

// Recording.
struct Recorder {
    std::FILE* file = nullptr;
    std::string payload;
    bool ticked = false;
    int64_t callIndex = 0, lastEventCall = 0;
    int64_t lastTick = 0, sameRun = 0;
    int64_t lastCalendar = 0, lastEventMs = 0;
    int64_t lastFlushUs = 0;

    // Readings equal to the last one are only counted in sameRun, so the count must be written
    // before any other record, or the order of the stream would be lost.
    void endRun() {
        if (!sameRun) return;
        payload += static_cast<char>(TICK_SAME);
        putNumber(payload, static_cast<uint64_t>(sameRun));
        sameRun = 0;
    }
    void flush() {
        // The pending run goes into this block; lastTick stays, so an equal reading afterwards
        // starts a new TICK_SAME in the next one.
        endRun();
        lastFlushUs = gameMicros();
        if (payload.empty() || !file) return;
        std::string block;
        block += static_cast<char>(payload.size() & 0xFF);
        block += static_cast<char>(payload.size() >> 8);
        block += payload;
        put32(block, crc32(payload.data(), payload.size()));
        std::fwrite(block.data(), 1, block.size(), file);
        std::fflush(file);
        payload.clear();
    }
    void maybeFlush() {
        if (payload.size() > BLOCK_BYTES || gameMicros() - lastFlushUs >= FLUSH_EVERY_US) flush();
    }
    // An event at the current call, the calls counted from the last event.
    void event(Kind kind) {
        endRun();
        payload += static_cast<char>(kind);
        putNumber(payload, static_cast<uint64_t>(callIndex - lastEventCall));
        lastEventCall = callIndex;
    }
};

// Replaying.
struct Player {
    Parsed file;
    size_t at = 0;
    int64_t callIndex = 0, lastEventCall = 0;
    int64_t lastTick = 0, sameLeft = 0;
    int64_t lastCalendar = 0, lastEventMs = 0;
    bool broken = false;
    bool live = false; // the replay being played, not a walk through records
    std::string why;

    // Maps a place in the joined payloads to its place in the file, for reports. With a header of
    // 40 bytes and a first payload of 100, the second payload starts at 40 + 2 + 100 + 4 + 2 =
    // 148, so record offset 105 is file offset 153.
    size_t fileOffset(size_t recordOffset) const {
        size_t best = file.wholeBytes;
        for (const auto& [records, bytes] : file.blockStarts)
            if (records <= recordOffset) best = bytes + (recordOffset - records);
        return recordOffset >= file.records.size() ? file.wholeBytes : best;
    }
    bool more() const { return at < file.records.size(); }
    Kind peek() const { return static_cast<Kind>(file.records[at]); }
    uint64_t number() {
        uint64_t v = 0;
        // Ten bytes at most, enough for 64 bits; running out of records or of shifts is a failure
        // and gives 0.
        for (int shift = 0; more() && shift < 64; shift += 7) {
            const auto b = static_cast<uint8_t>(file.records[at++]);
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("a number runs past the end of its block");
        return 0;
    }
    int64_t signedNumber() {
        const uint64_t v = number();
        // Undoes putSigned: 3 gives 1 ^ -1, which is -2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    // The game wants more than the recording holds.
    void runOut() {
        if (broken) return;
        char text[96];
        std::snprintf(text, sizeof text, "the recording ends at offset %zu before the game did",
                      file.wholeBytes);
        // The text names the offset itself, so fail adds none; a note about a cut tail follows if
        // there is one.
        fail(text + (file.note.empty() ? std::string() : "; " + file.note), false);
    }
    void fail(const std::string& what, bool withOffset = true) {
        if (broken) return;
        broken = true;
        char where[64];
        std::snprintf(where, sizeof where, " (at offset %zu)", fileOffset(at));
        why = withOffset ? what + where : what;
        if (live) requestQuit(); // the run cannot go on
    }
    const char* kindName(Kind k) const {
        switch (k) {
        case TICK_SAME:
        case TICK_NEW:
            return "a clock reading";
        case KEY:
            return "a key";
        case CALENDAR:
            return "calendar seconds";
        case QUIT:
            return "a quit";
        case END:
            return "the end of the run";
        }
        return "an unknown record";
    }
};

enum Mode { OFF, RECORDING, REPLAYING };
Mode mode = OFF;
Recorder rec;
Player play;

} // namespace

// Writes the layout parseFile reads: magic, format, version length and text, settings flag,
// settings length and bytes, then a CRC of all before it. The lengths take one and two bytes, so
// the version may have at most 255 characters and the settings 65535 bytes.
std::string encodeHeader(const Header& h) {
    std::string s(MAGIC, 4);
    s += static_cast<char>(FORMAT_VERSION);
    s += static_cast<char>(h.gameVersion.size());
    s += h.gameVersion;
    s += static_cast<char>(h.hasSettings ? 1 : 0);
    s += static_cast<char>(h.settings.size() & 0xFF);
    s += static_cast<char>((h.settings.size() >> 8) & 0xFF);
    s += h.settings;
    put32(s, crc32(s.data(), s.size()));
    return s;
}

// Damage is an error, but a tail too short to be a whole block only leaves a note, so a recording
// whose program was killed can still be played up to there. On failure out may be partly filled.
bool parseFile(const std::string& bytes, Parsed& out, std::string& error) {
    auto at = [&](size_t offset, const char* what) {
        char text[96];
        std::snprintf(text, sizeof text, "%s (at offset %zu)", what, offset);
        error = text;
        return false;
    };
    if (bytes.size() < 4 || bytes.compare(0, 4, MAGIC, 4) != 0)
        return at(0, "not a Fuse Walk replay");
    if (bytes.size() < 6) return at(bytes.size(), "the header is cut short");
    if (static_cast<uint8_t>(bytes[4]) != FORMAT_VERSION)
        return at(4, "a replay of another format version");
    size_t p = 5;
    const size_t versionLength = static_cast<uint8_t>(bytes[p++]);
    if (bytes.size() < p + versionLength + 3) return at(bytes.size(), "the header is cut short");
    out.header.gameVersion = bytes.substr(p, versionLength);
    p += versionLength;
    out.header.hasSettings = bytes[p++] != 0;
    const size_t settingsLength = static_cast<uint8_t>(bytes[p]) |
                                  static_cast<size_t>(static_cast<uint8_t>(bytes[p + 1])) << 8;
    p += 2;
    if (bytes.size() < p + settingsLength + 4) return at(bytes.size(), "the header is cut short");
    out.header.settings = bytes.substr(p, settingsLength);
    p += settingsLength;
    if (get32(bytes, p) != crc32(bytes.data(), p)) return at(p, "the header is damaged");
    p += 4;
    out.records.clear();
    out.blockStarts.clear();
    out.blocks = 0;
    out.wholeBytes = p;
    while (p < bytes.size()) {
        if (bytes.size() - p < 2) break;
        const size_t length = static_cast<uint8_t>(bytes[p]) |
                              static_cast<size_t>(static_cast<uint8_t>(bytes[p + 1])) << 8;
        // The recorder writes no empty payloads, so a zero length is damage and not a cut.
        if (length == 0) return at(p, "an empty block");
        if (bytes.size() - p < 2 + length + 4) break;
        if (get32(bytes, p + 2 + length) != crc32(bytes.data() + p + 2, length))
            return at(p, "a damaged block");
        // The payload's place in both numberings, past the two length bytes, for fileOffset.
        out.blockStarts.emplace_back(out.records.size(), p + 2);
        out.records.append(bytes, p + 2, length);
        p += 2 + length + 4;
        out.wholeBytes = p;
        ++out.blocks;
    }
    if (p < bytes.size()) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "the last %zu bytes (from offset %zu) are not a whole block",
                      bytes.size() - p, p);
        out.note = text;
    }
    return true;
}

bool startRecording(const char* path, const char* settingsFile, std::string& error) {
    Header h;
    h.gameVersion = FUSEWALK_VERSION;
    static char data[65535];
    size_t size = 0;
    h.hasSettings = readFile(settingsFile, data, sizeof data, size);
    h.settings.assign(data, size);
    rec = Recorder{};
    rec.file = std::fopen(path, "wb");
    if (!rec.file) {
        error = std::string("cannot write the replay '") + path + "'";
        return false;
    }
    const std::string header = encodeHeader(h);
    std::fwrite(header.data(), 1, header.size(), rec.file);
    // Flushed at once, so a run killed before its first block still leaves a whole header.
    std::fflush(rec.file);
    mode = RECORDING;
    return true;
}

bool startReplay(const char* path, std::string& error) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::string("cannot read the replay '") + path + "'";
        return false;
    }
    std::string bytes;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
    std::fclose(f);
    play = Player{};
    if (!parseFile(bytes, play.file, error)) return false;
    // The versions must be equal, not just compatible. Offset 6 is where the version text starts,
    // after four magic bytes, the format and the length.
    if (play.file.header.gameVersion != FUSEWALK_VERSION) {
        error = "a replay of Fuse Walk " + play.file.header.gameVersion + ", not " +
                FUSEWALK_VERSION + " (at offset 6)";
        return false;
    }
    play.live = true;
    mode = REPLAYING;
    return true;
}

bool recording() {
    return mode == RECORDING;
}
bool replaying() {
    return mode == REPLAYING;
}
bool broken() {
    return mode == REPLAYING && play.broken;
}

// Recording and replay count calls the same way, so call n of one is call n of the other. A broken
// replay stops counting.
void call() {
    if (mode == RECORDING) {
        ++rec.callIndex;
        rec.maybeFlush();
        return;
    }
    if (mode != REPLAYING || play.broken) return;
    // Events wait while sameLeft is not 0, as they stand behind those readings in the stream.
    ++play.callIndex;
    // The keys and quits that came at this call, each at the moment it came.
    while (play.sameLeft == 0 && play.more()) {
        const Kind k = play.peek();
        if (k != KEY && k != QUIT) break;
        const size_t start = play.at++;
        const int64_t when = play.lastEventCall + static_cast<int64_t>(play.number());
        // Stored as a distance: after an event at call 10, a 5 means call 15. Until then the
        // record is put back whole and looked at again on the next call, so lastEventCall must not
        // move yet.
        if (when != play.callIndex) {
            play.at = start;
            break;
        }
        play.lastEventCall = when;
        if (k == QUIT) {
            requestQuit();
            continue;
        }
        const int64_t ms = play.lastEventMs + static_cast<int64_t>(play.number());
        play.lastEventMs = ms;
        const auto code = static_cast<uint8_t>(play.number());
        const bool extended = play.number() != 0;
        waitForMoment(ms * 1000);
        queueKey({code, extended});
    }
}

// Readings 5, 5, 5, 7 are stored as TICK_NEW 5, TICK_SAME 2, TICK_NEW 2. While replaying, live is
// ignored and the answer comes from the stream.
int64_t ticks(int64_t live) {
    if (mode == RECORDING) {
        // lastTick starts at 0, so without ticked a first reading of 0 would pass for a repeat.
        if (live == rec.lastTick && rec.ticked) {
            ++rec.sameRun;
        } else {
            rec.ticked = true;
            rec.endRun();
            rec.payload += static_cast<char>(TICK_NEW);
            putSigned(rec.payload, live - rec.lastTick);
            rec.lastTick = live;
        }
        return live;
    }
    // A broken replay keeps giving its last reading, so the game still gets an answer on its way
    // to the quit.
    if (mode != REPLAYING || play.broken) return mode == REPLAYING ? play.lastTick : live;
    if (play.sameLeft > 0) {
        --play.sameLeft;
    } else if (play.more() && play.peek() == TICK_SAME) {
        ++play.at;
        // This reading uses up one of the run: TICK_SAME 3 leaves 2.
        play.sameLeft = static_cast<int64_t>(play.number()) - 1;
    } else if (play.more() && play.peek() == TICK_NEW) {
        ++play.at;
        play.lastTick += play.signedNumber();
        // Paces the replay by the recorded clock; repeated readings return without this wait.
        waitForMoment(tickStartUs(play.lastTick));
    } else if (play.more()) {
        play.fail(std::string("the game read the clock where the recording has ") +
                  play.kindName(play.peek()));
    } else {
        play.runOut();
    }
    return play.lastTick;
}

int64_t calendar(int64_t live) {
    if (mode == RECORDING) {
        // Unlike clock readings, each calendar reading gets its own record, with a difference of 0
        // when nothing changed.
        rec.endRun();
        rec.payload += static_cast<char>(CALENDAR);
        putSigned(rec.payload, live - rec.lastCalendar);
        rec.lastCalendar = live;
        return live;
    }
    if (mode != REPLAYING || play.broken) return mode == REPLAYING ? play.lastCalendar : live;
    if (play.sameLeft == 0 && play.more() && play.peek() == CALENDAR) {
        ++play.at;
        play.lastCalendar += play.signedNumber();
    } else if (play.more()) {
        // With part of a run left, its record is already behind us and peek would name the one
        // after it, so the run is named instead.
        play.fail(std::string("the game read the calendar where the recording has ") +
                  play.kindName(play.sameLeft ? TICK_SAME : play.peek()));
    } else {
        play.runOut();
    }
    return play.lastCalendar;
}

void keyPushed(Key key) {
    if (mode == RECORDING) {
        // event writes the kind and the call distance; the time since the last key, the code and
        // the extended flag follow, in the order call() and countRecords read them.
        rec.event(KEY);
        const int64_t ms = gameMicros() / 1000;
        putNumber(rec.payload, static_cast<uint64_t>(ms - rec.lastEventMs));
        rec.lastEventMs = ms;
        putNumber(rec.payload, key.code);
        putNumber(rec.payload, key.extended ? 1 : 0);
    } else if (mode == REPLAYING) {
        // The player's own key ends the replay.
        requestQuit();
    }
}

void quitRequested() {
    if (mode == RECORDING) rec.event(QUIT);
}

void waitingForKey() {
    // With a key in the buffer or a quit pending there is nothing to report. The pc:: is needed,
    // as this namespace has a quitRequested of its own that returns nothing.
    if (mode != REPLAYING || play.broken || !keyBufferEmpty() || pc::quitRequested()) return;
    if (play.more())
        play.fail(std::string("the game waits for a key where the recording has ") +
                  play.kindName(play.sameLeft ? TICK_SAME : play.peek()));
    else
        play.runOut();
}

long countRecords(const std::string& records, std::string& error) {
    // live stays false, so a bad record ends the walk without asking the program to quit.
    Player walk;
    walk.file.records = records;
    walk.file.wholeBytes = records.size();
    long n = 0;
    while (walk.more() && !walk.broken) {
        const Kind k = static_cast<Kind>(walk.file.records[walk.at++]);
        switch (k) {
        case TICK_SAME:
        case QUIT:
        case END:
            walk.number();
            break;
        case TICK_NEW:
        case CALENDAR:
            walk.signedNumber();
            break;
        case KEY:
            for (int i = 0; i < 4; ++i) walk.number();
            break;
        default:
            // Steps back onto the kind byte, so the offset in error is where the bad record
            // starts.
            walk.at--;
            walk.broken = true;
            walk.why = "an unknown record";
        }
        ++n;
    }
    if (walk.broken) {
        char text[96];
        std::snprintf(text, sizeof text, "%s at record offset %zu", walk.why.c_str(), walk.at);
        error = text;
        return -1;
    }
    return n;
}

// The pointer leads into play and holds until another replay is loaded. The result tells a
// recording made without a settings file from one whose file was empty.
bool settingsBytes(const char*& data, size_t& size) {
    if (mode != REPLAYING) return false;
    data = play.file.header.settings.data();
    size = play.file.header.settings.size();
    return play.file.header.hasSettings;
}

int finish(std::string& message) {
    const Mode was = mode;
    // Off first, so the hooks record and replay nothing more while the ending is worked out.
    mode = OFF;
    if (was == RECORDING) {
        rec.event(END);
        rec.flush();
        const bool ok = std::fclose(rec.file) == 0;
        rec.file = nullptr;
        if (!ok) message = "the replay could not be written in full";
        return ok ? 0 : 2;
    }
    if (was != REPLAYING) return 0;
    char text[160];
    if (play.broken) {
        message = play.why;
        return 2;
    }
    // An exact end needs the END record next, the same call number in it and nothing behind it.
    if (play.sameLeft == 0 && play.more() && play.peek() == END) {
        ++play.at;
        const int64_t when = play.lastEventCall + static_cast<int64_t>(play.number());
        if (when == play.callIndex && !play.more()) {
            std::snprintf(text, sizeof text,
                          "the run consumed the recording exactly: %d blocks, %zu bytes",
                          play.file.blocks, play.file.wholeBytes);
            message = text;
            return 0;
        }
        std::snprintf(text, sizeof text, "the recorded run ended at call %lld, this one at %lld",
                      static_cast<long long>(when), static_cast<long long>(play.callIndex));
        message = text;
        return 2;
    }
    if (!play.more()) {
        // The game is over already, so runOut only fills in the reason and asks for no quit.
        play.live = false;
        play.runOut();
        message = play.why;
        return 2;
    }
    std::snprintf(text, sizeof text, "the game ended where the recording goes on (at offset %zu)",
                  play.fileOffset(play.at));
    message = text;
    return 2;
}

} // namespace pc::replay
