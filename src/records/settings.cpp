#include "settings.h"

#include "../platform/files.h"
#include "../shell/gamestate.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int CTRL_Z = 26;
constexpr int END = -1;

// The file as a DOS text file reads: CR bytes vanish and Ctrl-Z ends it. Two bytes of
// look-ahead tell "0x1F" from "0" followed by something else.
struct TextReader {
    std::FILE* file;
    int ahead[2];
    int count = 0;
    bool ended = false;
    bool failed = false; // a read error, such as a directory by that name

    int fetch() {
        if (ended) return END;
        int c;
        do c = std::fgetc(file);
        while (c == '\r');
        if (c == EOF || c == CTRL_Z) {
            ended = true;
            failed = c == EOF && std::ferror(file);
            return END;
        }
        return c;
    }
    int peek(int k = 0) {
        while (count <= k) ahead[count++] = fetch();
        return ahead[k];
    }
    int get() {
        int c = peek();
        ahead[0] = ahead[1];
        --count;
        return c;
    }
};

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

int digitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

enum class Read { OK, BAD, ENDED };

// A signed decimal, octal (leading 0) or hexadecimal (0x) number, gathered in 32 bits.
Read readNumber(TextReader& in, uint32_t& value) {
    while (isBlank(in.peek())) in.get();
    if (in.peek() == END) return Read::ENDED;
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') negative = in.get() == '-';
    if (digitValue(in.peek()) > 9) return Read::BAD;
    int base = 10;
    if (in.peek() == '0') {
        in.get();
        base = 8;
        if ((in.peek() == 'x' || in.peek() == 'X') && digitValue(in.peek(1)) < 16) {
            in.get();
            base = 16;
        }
    }
    uint32_t v = 0;
    while (digitValue(in.peek()) < base) v = v * static_cast<uint32_t>(base) + digitValue(in.get());
    value = negative ? 0u - v : v;
    return Read::OK;
}

} // namespace

void loadSettings() {
    std::FILE* file = std::fopen(SETTINGS_FILE, "rb");
    TextReader in{file, {0, 0}};
    if (file && (in.peek(), !in.failed)) {
        int n = 0;
        for (int c; n < NAME_MAX && (c = in.get()) != END;) {
            if (c == '\n') break;
            gs.recordName[n++] = static_cast<char>(c);
        }
        gs.recordName[n] = '\0';

        uint32_t v = 0;
        Read r = readNumber(in, v);
        if (r == Read::OK) gs.recordScore = static_cast<int32_t>(v);
        if (r == Read::BAD) gs.recordScore = 0;
        int16_t* fields[] = {&gs.keyUp,   &gs.keyDown, &gs.keyLeft,   &gs.keyRight,
                             &gs.keyBomb, &gs.soundOn, &gs.startLevel};
        for (int16_t* field : fields) {
            if (r != Read::OK || (r = readNumber(in, v)) != Read::OK) break;
            *field = static_cast<int16_t>(v & 0xFFFF);
        }
    }
    if (file) std::fclose(file);
    // There is no level 0 or below; the F4 key offers 1 to 5.
    if (gs.startLevel > 5) gs.startLevel = 5;
    if (gs.startLevel < 1) gs.startLevel = 1;
}

void saveSettings() {
    char text[160];
    int n = 0;
    // Up to the first line feed, at most 10; a Ctrl-Z would end the file when it is read back.
    for (int i = 0; i < NAME_MAX && gs.recordName[i] && gs.recordName[i] != '\n'; ++i)
        if (gs.recordName[i] != CTRL_Z) text[n++] = gs.recordName[i];
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n),
                       "\r\n%ld\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d",
                       static_cast<long>(gs.recordScore), gs.keyUp, gs.keyDown, gs.keyLeft,
                       gs.keyRight, gs.keyBomb, gs.soundOn, gs.startLevel);
    pc::replaceFile(SETTINGS_FILE, text, static_cast<size_t>(n));
}
