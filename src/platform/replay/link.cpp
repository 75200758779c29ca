/*
 * Packs a recording into a link's text and gets it back, and finds the recording behind a name
 * that may be a link or a file. Packing deflates and leaves the text to linkText; unpacking lets
 * readLink undo the text, then inflates. linkTextOf makes the choice between link and recording
 * for both readRunBytes, which hands back the bytes, and startReplayOfAny, which starts the
 * replay.
 */
#include "platform/replay/link.h"

#include "platform/replay/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <zlib.h>

namespace pc::replay {

std::string linkOf(const std::string& recording, const std::string& label,
                   const std::string& page) {
    // The worst-case size goes in; compress2 puts the real one in its place, and the resize below
    // cuts the unused tail.
    uLongf size = compressBound(static_cast<uLong>(recording.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size,
              reinterpret_cast<const Bytef*>(recording.data()),
              static_cast<uLong>(recording.size()), Z_BEST_COMPRESSION);
    packed.resize(size);
    return linkText(packed, label, page);
}

bool fromLink(const std::string& text, std::string& recording, std::string& error,
              std::string* label) {
    LinkParts parts;
    if (!readLink(text, parts, error)) return false;
    // Set before unpacking, so a damaged run may still leave its label here.
    if (label) *label = parts.label;
    // Unpacked a piece at a time, and no further than a run a link may hold.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "the link cannot be unpacked here";
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(&parts.packed[0]);
    z.avail_in = static_cast<uInt>(parts.packed.size());
    recording.clear();
    int status = Z_OK;
    char chunk[16384];
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        recording.append(chunk, sizeof chunk - z.avail_out);
        // Z_MEM_ERROR doubles as the mark for too much output. It replaces Z_STREAM_END too, so a
        // stream that finishes past the limit is refused; recording overshoots by one chunk at
        // most.
        if (recording.size() > MAX_LINK_RUN_BYTES) status = Z_MEM_ERROR;
        // Input gone with room left in the chunk means the stream was cut. A full chunk gets
        // another round, as inflate may still hold output.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_BUF_ERROR;
    }
    inflateEnd(&z);
    if (status == Z_MEM_ERROR) {
        error = "the link holds more than any run a link may hold (over " +
                std::to_string(MAX_LINK_RUN_BYTES >> 10) + " KiB)";
        return false;
    }
    // (The page's own unpacking cannot tell the two apart, and says the same.)
    if (status != Z_STREAM_END || z.avail_in != 0) {
        // Bytes left over after a complete stream count as damage too.
        error = "the link is cut short or damaged: what it holds is not a whole packed run";
        return false;
    }
    return true;
}

namespace {

// A link's text where what is named is one, or a file that holds one; else false, and the
// file is read as a recording.
bool linkTextOf(const std::string& what, std::string& text) {
    struct stat st;
    // An existing file wins over a link spelled the same.
    if (stat(what.c_str(), &st) != 0 && isLink(what)) {
        text = what;
        return true;
    }
    std::FILE* f = std::fopen(what.c_str(), "rb");
    char head[4] = {};
    // A file under four bytes, or one starting with a recording's mark, is never taken for a link.
    const bool link = f && std::fread(head, 1, 4, f) == 4 && std::string(head, 4) != "FWRP";
    if (link) {
        text.assign(head, 4);
        char chunk[65536];
        for (size_t n;
             text.size() <= MAX_LINK_CHARS && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            text.append(chunk, n);
    }
    if (f) std::fclose(f);
    return link && isLink(text);
}

} // namespace

bool readRunBytes(const std::string& what, std::string& bytes, std::string& error,
                  std::string* label) {
    std::string text;
    if (linkTextOf(what, text)) return fromLink(text, bytes, error, label);
    std::FILE* f = std::fopen(what.c_str(), "rb");
    if (!f) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char chunk[65536];
    size_t n;
    while (bytes.size() <= MAX_LINK_RUN_BYTES && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, n);
    const bool failed = std::ferror(f);
    // Saved before fclose, which may change errno.
    const int why = errno;
    std::fclose(f);
    if (failed) {
        error = std::string("cannot be read: ") + std::strerror(why);
        return false;
    }
    if (bytes.size() > MAX_LINK_RUN_BYTES) {
        error = "it is longer than any run a link may hold (over " +
                std::to_string(MAX_LINK_RUN_BYTES >> 10) + " KiB)";
        return false;
    }
    return true;
}

bool startReplayOfAny(const std::string& what, std::string& error, std::string* label) {
    std::string text, recording;
    // A plain recording is opened by path, without readRunBytes's size limit.
    if (!linkTextOf(what, text)) return startReplay(what.c_str(), error);
    return fromLink(text, recording, error, label) && startReplayBytes(recording, error);
}

} // namespace pc::replay
