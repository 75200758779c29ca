#include "image.h"

#include "platform/backend.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// One bit a pixel, set for colour 1, leftmost pixel in the high bit.
std::string packedRow(int y) {
    std::string row(80, '\0');
    for (int x = 0; x < 640; ++x)
        if (pc::framebuffer[y][x])
            row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    return row;
}

std::string png() {
    std::string raw;
    for (int y = 0; y < 200; ++y) raw += '\0' + packedRow(y); // filter: none
    // A zlib stream of stored blocks: the picture is small and needs no compressor.
    std::string z = "\x78\x01";
    for (size_t at = 0; at < raw.size(); at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n == raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
    }
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, 640);
    put32(header, 200);
    header += std::string("\x01\x00\x00\x00\x00", 5); // 1 bit, greyscale, deflate, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

std::string pbm() {
    // PBM marks black as 1.
    std::string out = "P4\n640 200\n";
    for (int y = 0; y < 200; ++y) {
        std::string row = packedRow(y);
        for (char& c : row) c = static_cast<char>(~c);
        out += row;
    }
    return out;
}

} // namespace

bool writeScreenshot(const char* path) {
    size_t n = std::strlen(path);
    bool asPbm = n >= 4 && std::strcmp(path + n - 4, ".pbm") == 0;
    std::string data = asPbm ? pbm() : png();
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}
