/*
 * Packs a recording into the text of a link and starts replays from such text. linkOf compresses
 * with zlib and writes the result in base64 behind the mark; fromLink undoes those steps in
 * reverse, with limits on both the text and the unpacked run. startReplayOfAny takes a link, a
 * file holding one or a recording, and picks by what it finds.
 */
#include "platform/replay/link.h"

#include "platform/replay/replay.h"

#include <cstdio>
#include <sys/stat.h>
#include <zlib.h>

namespace pc::replay {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr const char* MARK = "run=";

// Six bits a character, without padding signs: the byte 0xFF gives 63 and, from its last two bits
// moved up, 48, which is "_w".
std::string base64(const std::string& bytes) {
    std::string out;
    unsigned bits = 0, count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8 | c) & 0xFFFFFF;
        count += 8;
        while (count >= 6) out += ALPHABET[(bits >> (count -= 6)) & 63];
    }
    if (count) out += ALPHABET[(bits << (6 - count)) & 63];
    return out;
}

bool unbase64(const std::string& text, std::string& bytes) {
    unsigned bits = 0, count = 0;
    for (char c : text) {
        const char* at = c ? std::char_traits<char>::find(ALPHABET, 64, c) : nullptr;
        if (!at) return false;
        bits = (bits << 6 | static_cast<unsigned>(at - ALPHABET)) & 0xFFFFFF;
        count += 6;
        // Bits left over at the end are dropped: "_w" holds 12, one byte and 4 of filling.
        if (count >= 8) bytes += static_cast<char>((bits >> (count -= 8)) & 0xFF);
    }
    return true;
}

} // namespace

std::string linkOf(const std::string& recording, const std::string& page) {
    // Room for the worst case, as data that does not compress grows a little; compress2 then sets
    // size to what it used.
    uLongf size = compressBound(static_cast<uLong>(recording.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size,
              reinterpret_cast<const Bytef*>(recording.data()),
              static_cast<uLong>(recording.size()), Z_BEST_COMPRESSION);
    packed.resize(size);
    return page + "#" + MARK + base64(packed);
}

bool isLink(const std::string& text) {
    return text.rfind(MARK, 0) == 0 || text.find(std::string("#") + MARK) != std::string::npos;
}

bool fromLink(const std::string& text, std::string& recording, std::string& error) {
    if (text.size() > MAX_LINK_CHARS) {
        error =
            "a link longer than any run's (over " + std::to_string(MAX_LINK_CHARS) + " characters)";
        return false;
    }
    const size_t hash = text.find(std::string("#") + MARK);
    const size_t from = hash != std::string::npos ? hash + 1 + std::char_traits<char>::length(MARK)
                                                  : std::char_traits<char>::length(MARK);
    std::string packed;
    // isLink comes first: it proves that the text has the mark's four characters, without which
    // substr could throw.
    if (!isLink(text) || !unbase64(text.substr(from), packed)) {
        error = "not a link to a Fuse Walk run";
        return false;
    }
    // Unpacked a piece at a time, and no further than a run a link may hold.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "the link cannot be unpacked";
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(&packed[0]);
    z.avail_in = static_cast<uInt>(packed.size());
    recording.clear();
    int status = Z_OK;
    char chunk[16384];
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        recording.append(chunk, sizeof chunk - z.avail_out);
        // Checked after each piece, so the text held goes at most one chunk over the limit; the
        // loop ends and the status picks the message below.
        if (recording.size() > MAX_LINK_RUN_BYTES) status = Z_MEM_ERROR;
        // All input used with room left in the chunk means that the stream stopped before its end.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    if (status == Z_MEM_ERROR) {
        error = "the link holds more than any run a link may hold (over " +
                std::to_string(MAX_LINK_RUN_BYTES >> 10) + " KiB)";
        return false;
    }
    // Bytes behind the end of the stream are refused too.
    if (status != Z_STREAM_END || z.avail_in != 0) {
        error = "the link is cut short or damaged";
        return false;
    }
    return true;
}

bool startReplayOfAny(const std::string& what, std::string& error) {
    struct stat st;
    std::string text, recording;
    // An existing file wins over a link of the same text.
    if (stat(what.c_str(), &st) != 0 && isLink(what)) {
        text = what;
    } else {
        // A file is read as it streams, unless it is a link's text rather than a recording.
        std::FILE* f = std::fopen(what.c_str(), "rb");
        char head[4] = {};
        const bool link = f && std::fread(head, 1, 4, f) == 4 && std::string(head, 4) != "FWRP";
        if (link) {
            // Reading stops once past the limit, for fromLink to refuse, and closing line breaks
            // go, as unbase64 would reject them.
            text.assign(head, 4);
            char chunk[65536];
            for (size_t n;
                 text.size() <= MAX_LINK_CHARS && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
                text.append(chunk, n);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        }
        if (f) std::fclose(f);
        // Also taken when the file could not be opened, so startReplay gives the reason.
        if (!link || !isLink(text)) return startReplay(what.c_str(), error);
    }
    return fromLink(text, recording, error) && startReplayBytes(recording, error);
}

} // namespace pc::replay
