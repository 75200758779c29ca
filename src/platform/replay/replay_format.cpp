/*
 * Turns records, headers and blocks into bytes and back, and refuses bytes that are cut, damaged
 * or beyond what a run can produce. Writing builds strings: writeRecord appends to a payload, and
 * encodeBlock and encodeHeader add lengths and checksums. Reading goes through Reader, which must
 * have readHeader succeed before nextBlock, since the header sets the format version by which
 * records are read. The reader's position, the end of the last good block and whether END was seen
 * carry over from block to block. parseFile drives that same path over bytes in memory.
 */
#include "platform/replay/replay_format.h"

#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

namespace pc::replay {
namespace {

constexpr char MAGIC[4] = {'F', 'W', 'R', 'P'};

// Bit by bit, without a table: the register starts as all ones and is inverted at the end, so no
// bytes at all give 0.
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
// The casts to uint8_t matter here and in get16: where char is signed, a byte of 0x80 or more
// would otherwise spread ones over the higher bits.
uint32_t get32(const char* s) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[i]);
    return v;
}
size_t get16(const char* s) {
    return static_cast<uint8_t>(s[0]) | static_cast<size_t>(static_cast<uint8_t>(s[1])) << 8;
}

// Unsigned numbers in 7-bit groups, low first; signed ones zigzagged onto them.
void putNumber(std::string& s, uint64_t v) {
    // The top bit says that another byte follows: 300 becomes 0xAC 0x02. The test comes last so
    // that 0 still writes one byte.
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        s += static_cast<char>(b | (v ? 0x80 : 0));
    } while (v);
}
void putSigned(std::string& s, int64_t v) {
    // The sign moves to the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and a small change of
    // either sign, -64 to 63, takes one byte.
    putNumber(s, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
bool getNumber(const std::string& s, size_t& at, uint64_t& v) {
    v = 0;
    // Ten bytes at most, as shift goes from 0 to 63. False when the bytes run out, or the tenth
    // still announces another; at has then moved past what was read.
    for (int shift = 0; at < s.size() && shift < 64; shift += 7) {
        const auto b = static_cast<uint8_t>(s[at++]);
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}
bool getSigned(const std::string& s, size_t& at, int64_t& v) {
    uint64_t u = 0;
    if (!getNumber(s, at, u)) return false;
    // Undoes putSigned: 3 gives 1 ^ -1, which is -2.
    v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    return true;
}

std::string withOffset(const std::string& what, size_t offset) {
    return what + " (at offset " + std::to_string(offset) + ")";
}

} // namespace

void writeRecord(std::string& out, const Record& r) {
    out += static_cast<char>(r.kind);
    switch (r.kind) {
    case TICK_SAME:
    case END:
        putNumber(out, r.count);
        break;
    case QUIT:
        // A quit is written with its time, the form of version 2; only readRecord knows the
        // shorter one.
        putNumber(out, r.count);
        putNumber(out, r.ms);
        break;
    case TICK_NEW:
    case CALENDAR:
        putSigned(out, r.delta);
        break;
    case KEY:
        putNumber(out, r.count);
        putNumber(out, r.ms);
        putNumber(out, r.code);
        putNumber(out, r.extended ? 1 : 0);
        break;
    }
}

bool readRecord(const std::string& payload, size_t& at, Record& r, std::string& error,
                uint8_t version) {
    // Fields that the kind doesn't use keep their defaults, whatever the caller's record held
    // before.
    r = Record{};
    if (at >= payload.size()) {
        error = "a record runs past the end of its block";
        return false;
    }
    const auto kind = static_cast<uint8_t>(payload[at++]);
    bool ok = true, sane = true;
    uint64_t code = 0, extended = 0;
    switch (kind) {
    case TICK_SAME:
        ok = getNumber(payload, at, r.count);
        sane = r.count >= 1 && r.count <= MAX_SAME_READINGS;
        break;
    case QUIT:
        // Version 1 has no time here, so ms stays 0; reading one anyway would swallow the next
        // record's first bytes.
        ok = getNumber(payload, at, r.count) && (version < 2 || getNumber(payload, at, r.ms));
        sane = r.count <= MAX_CALLS && r.ms <= MAX_MS;
        break;
    case END:
        ok = getNumber(payload, at, r.count);
        sane = r.count <= MAX_CALLS;
        break;
    case TICK_NEW:
        ok = getSigned(payload, at, r.delta);
        // Two readings, each within the limit on either side of zero, can differ by twice the
        // limit.
        sane = r.delta >= -2 * MAX_TICKS && r.delta <= 2 * MAX_TICKS;
        break;
    case CALENDAR:
        ok = getSigned(payload, at, r.delta);
        sane = r.delta >= -2 * MAX_CALENDAR && r.delta <= 2 * MAX_CALENDAR;
        break;
    case KEY:
        ok = getNumber(payload, at, r.count) && getNumber(payload, at, r.ms) &&
             getNumber(payload, at, code) && getNumber(payload, at, extended);
        sane = r.count <= MAX_CALLS && r.ms <= MAX_MS && code <= 255 && extended <= 1;
        // The range was tested on the full number, so a code of 256 is refused instead of passing
        // as 0.
        r.code = static_cast<uint8_t>(code);
        r.extended = extended == 1;
        break;
    default:
        // Steps back so that at points to the unknown kind byte itself.
        --at;
        error = "an unknown record";
        return false;
    }
    r.kind = static_cast<Kind>(kind);
    if (!ok)
        error = "a record runs past the end of its block";
    else if (!sane)
        error = "a record no run could have made";
    return ok && sane;
}

std::string encodeHeader(const Header& h) {
    // The version's length has one byte and the other two have two each, so the caller keeps them
    // within 255 and 65535 bytes. The checksum covers everything before it, the magic included.
    std::string s(MAGIC, 4);
    s += static_cast<char>(FORMAT_VERSION);
    s += static_cast<char>(h.gameVersion.size());
    s += h.gameVersion;
    s += static_cast<char>(h.hasSettings ? 1 : 0);
    s += static_cast<char>(h.settings.size() & 0xFF);
    s += static_cast<char>((h.settings.size() >> 8) & 0xFF);
    s += h.settings;
    s += static_cast<char>(h.carried.size() & 0xFF);
    s += static_cast<char>((h.carried.size() >> 8) & 0xFF);
    s += h.carried;
    put32(s, crc32(s.data(), s.size()));
    return s;
}

// The payload must have 1 to 65535 bytes: the length has two bytes, and nextBlock refuses an empty
// block. The checksum covers the records, not the length.
std::string encodeBlock(const std::string& payload) {
    std::string block;
    block += static_cast<char>(payload.size() & 0xFF);
    block += static_cast<char>(payload.size() >> 8);
    block += payload;
    put32(block, crc32(payload.data(), payload.size()));
    return block;
}

bool Reader::read(char* to, size_t n) {
    const size_t got = n ? std::fread(to, 1, n, file) : 0;
    // Counts what actually arrived, so after a short read at still tells where the file ended.
    at += got;
    return got == n;
}

bool Reader::fail(std::string& error, const char* what, size_t offset) {
    error = withOffset(what, offset);
    return false;
}

bool Reader::readHeader(Header& h, std::string& error) {
    char head[6];
    const bool full = read(head, 6);
    // The count is tested before the comparison, as a shorter file leaves head partly unset.
    if (at < 4 || std::memcmp(head, MAGIC, 4) != 0) return fail(error, "not a Fuse Walk replay", 0);
    if (!full) return fail(error, "the header is cut short", at);
    formatVersion = static_cast<uint8_t>(head[4]);
    if (formatVersion < OLDEST_FORMAT || formatVersion > FORMAT_VERSION)
        return fail(error, "a replay of another format version", 4);
    // Every byte read is kept in order, because the checksum at the end is taken over all of them.
    std::string bytes(head, 6);
    // A field of n bytes whose length is the two bytes before it, read onto bytes.
    const auto field = [&](std::string& into) {
        const size_t n = get16(&bytes[bytes.size() - 2]);
        bytes.resize(bytes.size() + n);
        if (!read(&bytes[bytes.size() - n], n)) return false;
        into = bytes.substr(bytes.size() - n);
        return true;
    };
    // The 3 are the settings flag and the settings' two length bytes. With a version of 5 bytes
    // that makes 14: the version at 6 to 10, the flag at 11, the length at 12 and 13.
    bytes.resize(6 + static_cast<uint8_t>(head[5]) + 3);
    if (!read(&bytes[6], bytes.size() - 6)) return fail(error, "the header is cut short", at);
    h.gameVersion = bytes.substr(6, static_cast<uint8_t>(head[5]));
    h.hasSettings = bytes[bytes.size() - 3] != 0;
    if (!field(h.settings)) return fail(error, "the header is cut short", at);
    h.carried.clear();
    if (formatVersion >= 2) {
        bytes.resize(bytes.size() + 2);
        if (!read(&bytes[bytes.size() - 2], 2) || !field(h.carried))
            return fail(error, "the header is cut short", at);
    }
    bytes.resize(bytes.size() + 4);
    if (!read(&bytes[bytes.size() - 4], 4)) return fail(error, "the header is cut short", at);
    // h is already filled by now, so its contents count only when this returns true.
    if (get32(&bytes[bytes.size() - 4]) != crc32(bytes.data(), bytes.size() - 4))
        return fail(error, "the header is damaged", bytes.size() - 4);
    whole = at;
    return true;
}

bool Reader::nextBlock(std::string& payload, size_t& offset, std::string& error) {
    const size_t start = at;
    char length[2];
    // No bytes left is a plain end and one byte is a cut; both return false with error untouched,
    // so the caller tells them from a bad block by error, which must be empty beforehand.
    if (!read(length, 2)) {
        if (at > start)
            cut = "the last " + std::to_string(at - start) + " bytes (from offset " +
                  std::to_string(start) + ") are not a whole block";
        return false;
    }
    const size_t n = get16(length);
    if (n == 0) return fail(error, "an empty block", start);
    if (ended) return fail(error, "a block after the end of the run", start);
    // Records and checksum are read together; the checksum's 4 bytes are dropped once it matches.
    payload.resize(n + 4);
    if (!read(&payload[0], n + 4)) {
        cut = "the last " + std::to_string(at - start) + " bytes (from offset " +
              std::to_string(start) + ") are not a whole block";
        return false;
    }
    if (get32(&payload[n]) != crc32(payload.data(), n))
        return fail(error, "a damaged block", start);
    payload.resize(n);
    // Every record must be one a run could have made, and nothing may follow the end; each
    // clock or calendar reading is one of the block's calls.
    Record r;
    uint64_t readings = 0;
    for (size_t p = 0; p < n;) {
        const size_t recordAt = p;
        if (ended) return fail(error, "a record after the end of the run", start + 2 + recordAt);
        if (!readRecord(payload, p, r, error, formatVersion)) {
            error = withOffset(error, start + 2 + recordAt);
            return false;
        }
        ended = r.kind == END;
        // A block of one TICK_SAME with a two-byte count is 3 bytes long and may hold 256 + 32 * 3
        // = 352 readings. Testing after each record also keeps the sum from overflowing.
        readings += r.kind == TICK_SAME ? r.count : r.kind == TICK_NEW || r.kind == CALENDAR;
        if (readings > blockCalls(n))
            return fail(error, "a block with more clock readings than a second of any run makes",
                        start);
    }
    offset = start + 2;
    // Moves only after every check, so a bad block leaves it at the end of the one before.
    whole = at;
    return true;
}

std::FILE* memoryFile(const std::string& bytes) {
#ifdef _WIN32
    char dir[MAX_PATH], name[MAX_PATH];
    if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "fwr", 0, name)) return nullptr;
    // The D has the runtime delete the file when it is closed.
    std::FILE* file = std::fopen(name, "w+bD");
    if (!file) return nullptr;
    // The seek goes back to the start, and is also required between writing and reading one
    // stream.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
#else
    if (bytes.empty()) return fmemopen(nullptr, 1, "w+b"); // fmemopen takes no empty buffer
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
#endif
}

bool parseFile(const std::string& bytes, Parsed& out, std::string& error) {
    out = Parsed{};
    std::FILE* f = memoryFile(bytes);
    if (!f) {
        error = withOffset("cannot read the bytes", 0);
        return false;
    }
    Reader reader(f);
    bool ok = reader.readHeader(out.header, error);
    std::string payload;
    size_t offset = 0;
    while (ok && reader.nextBlock(payload, offset, error)) {
        // Taken before the payload is appended, so the first number is where this block's records
        // begin.
        out.blockStarts.emplace_back(out.records.size(), offset);
        out.records += payload;
        ++out.blocks;
    }
    std::fclose(f);
    // nextBlock's false alone doesn't tell success from failure. A cut end still succeeds, with a
    // note; after a bad block, the good ones before it remain in out.
    ok = ok && error.empty();
    out.wholeBytes = reader.wholeBytes();
    out.note = reader.note();
    return ok;
}

long countRecords(const std::string& records, std::string& error, uint8_t version) {
    long n = 0;
    Record r;
    for (size_t at = 0; at < records.size(); ++n) {
        const size_t start = at;
        if (!readRecord(records, at, r, error, version)) {
            error += " at record offset " + std::to_string(start);
            return -1;
        }
    }
    return n;
}

} // namespace pc::replay
