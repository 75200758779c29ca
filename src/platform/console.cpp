#include "console.h"

#include "backend.h"
#include "clock.h"
#include "replay.h"

#include <cstdio>

namespace pc {
namespace {

Backend* current = nullptr;
bool quitPending = false;
uint32_t divisor = 0;
uint32_t randState = 1;

void setSpeaker(uint32_t d) {
    if (d == divisor) return;
    divisor = d;
    noteActivity();
    backend().speaker(d, gameMicros());
}

} // namespace

void setBackend(Backend* b) {
    current = b;
}
Backend& backend() {
    return *current;
}

void requestQuit() {
    if (!quitPending) replay::quitAsked();
    quitPending = true;
}
bool quitRequested() {
    return quitPending;
}
void checkQuit() {
    if (quitPending) throw QuitRequest{};
}
void resetQuit() {
    quitPending = false;
}

uint32_t speakerDivisor() {
    return divisor;
}

void resetPlatformState() {
    clearKeyBuffer();
    requestPause(false);
    resetClock();
    divisor = 0;
    randState = 1;
    resetGraphicsState();
}

// The speaker takes the argument as the timer's 16-bit input; 18 Hz and below cannot be set.
void sound(int hz) {
    uint16_t f = static_cast<uint16_t>(hz);
    if (f <= 18) return;
    setSpeaker(SPEAKER_HZ / f);
}

void nosound() {
    setSpeaker(0);
}

void srand(unsigned seed) {
    randState = seed;
}

int rand() {
    randState = randState * 22695477u + 1u;
    return static_cast<int>((randState >> 16) & 0x7FFF);
}

int64_t calendarSeconds() {
    replay::call();
    return replay::calendar(backend().calendarSeconds());
}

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
