#include "platform/draw/console.h"

#include <cstdint>
#include <cstdio>

namespace pc {

char* ltoa(long value, char* text, int radix) {
    if (radix < 2 || radix > 36) radix = 10;
    char digits[72];
    int n = 0;
    bool negative = value < 0 && radix == 10;
    unsigned long v =
        negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        int d = static_cast<int>(v % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        v /= static_cast<unsigned>(radix);
    } while (v);
    char* p = text;
    if (negative) *p++ = '-';
    while (n) *p++ = digits[--n];
    *p = '\0';
    return text;
}

char* itoa(int value, char* text, int radix) {
    return ltoa(static_cast<int16_t>(value), text, radix);
}

// The farewell line goes to the terminal the player started us from; that screen is theirs,
// so there is nothing of ours to clear once the window has gone.
void clrscr() {
    std::fflush(stdout);
}

} // namespace pc
