/*
 * Saves the 640 by 200 framebuffer to a file, choosing the format by the name's ending. The PBM is
 * packed here by hand; the PNG is left to the shared writer.
 */
#include "image.h"

#include "platform/draw/png.h"
#include "platform/seam/backend.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One bit a pixel, set for colour 1, leftmost pixel in the high bit.
std::string packedRow(int y) {
    // 640 pixels make 80 bytes; x = 10 sets mask 0x20 in byte 1.
    std::string row(80, '\0');
    for (int x = 0; x < 640; ++x)
        if (pc::framebuffer[y][x])
            row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    return row;
}

std::string pbm() {
    // PBM marks black as 1.
    std::string out = "P4\n640 200\n";
    for (int y = 0; y < 200; ++y) {
        std::string row = packedRow(y);
        // Inverted so that lit pixels come out white.
        for (char& c : row) c = static_cast<char>(~c);
        out += row;
    }
    return out;
}

} // namespace

bool writeScreenshot(const char* path) {
    size_t n = std::strlen(path);
    bool asPbm = n >= 4 && std::strcmp(path + n - 4, ".pbm") == 0;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok;
    if (asPbm) {
        std::string data = pbm();
        ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    } else {
        ok = pc::writePng(f, {255, 255, 255});
    }
    // The close comes first so that it happens even after a failed write, and its own failure
    // counts too.
    return std::fclose(f) == 0 && ok;
}
