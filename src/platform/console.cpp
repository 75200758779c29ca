#include "console.h"

#include "backend.h"

#include <cstdio>

namespace pc {
namespace {

Backend* current = nullptr;
bool quitPending = false;

// One entry per key, as on a PC: an extended key is one entry that getch hands out in two bytes.
struct KeyEntry {
    uint8_t byte;
    bool extended;
};
KeyEntry keys[KEY_BUFFER_KEYS];
int keyHead = 0;
int keyCount = 0;

uint32_t divisor = 0;
uint32_t randState = 1;

bool push(uint8_t byte, bool extended) {
    if (keyCount == KEY_BUFFER_KEYS) return false;
    keys[(keyHead + keyCount) % KEY_BUFFER_KEYS] = {byte, extended};
    ++keyCount;
    return true;
}

void setSpeaker(uint32_t d) {
    if (d == divisor) return;
    divisor = d;
    backend().speaker(d);
}

} // namespace

void setBackend(Backend* b) {
    current = b;
}
Backend& backend() {
    return *current;
}

void requestQuit() {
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

bool pushKey(int byte) {
    return push(static_cast<uint8_t>(byte), false);
}
bool pushExtendedKey(int scanCode) {
    return push(static_cast<uint8_t>(scanCode), true);
}
bool keyBufferEmpty() {
    return keyCount == 0;
}
void clearKeyBuffer() {
    keyHead = keyCount = 0;
}

uint32_t speakerDivisor() {
    return divisor;
}

double audibleHz(uint32_t d) {
    if (d == 0) return 0;
    double hz = static_cast<double>(PIT_HZ) / d;
    return hz >= 20000 ? 0 : hz;
}

void resetPlatformState() {
    clearKeyBuffer();
    divisor = 0;
    randState = 1;
    resetGraphicsState();
}

int getch() {
    checkQuit();
    if (keyCount == 0) {
        backend().waitForKey();
        checkQuit();
    }
    KeyEntry& k = keys[keyHead];
    if (k.extended) {
        k.extended = false; // the scan code waits for the next call
        return 0;
    }
    keyHead = (keyHead + 1) % KEY_BUFFER_KEYS;
    --keyCount;
    return k.byte;
}

int readKey() {
    int b = getch();
    if (b == 0) b = getch();
    return static_cast<int8_t>(b);
}

int keyPressed() {
    checkQuit();
    backend().poll();
    checkQuit();
    return keyCount > 0;
}

void flushKeys() {
    while (keyPressed()) getch();
}

// The speaker takes the argument as the timer's 16-bit input; 18 Hz and below cannot be set.
void sound(int hz) {
    uint16_t f = static_cast<uint16_t>(hz);
    if (f <= 18) return;
    setSpeaker(PIT_HZ / f);
}

void nosound() {
    setSpeaker(0);
}

void delay(int ms) {
    checkQuit();
    backend().sleepMs(ms < 0 ? 0 : ms);
    checkQuit();
}

// floor(us * 1193182 / 65536 / 10^6), split so that the product never overflows.
int32_t biosTicks() {
    checkQuit();
    backend().poll();
    checkQuit();
    int64_t us = backend().micros();
    int64_t a = (us / 1000000) * 1193182;
    int64_t b = (us % 1000000) * 1193182;
    int64_t ticks = a / 65536 + ((a % 65536) * 1000000 + b) / 65536000000LL;
    return static_cast<int32_t>(static_cast<uint32_t>(ticks));
}

void srand(unsigned seed) {
    randState = seed;
}

int rand() {
    randState = randState * 22695477u + 1u;
    return static_cast<int>((randState >> 16) & 0x7FFF);
}

int64_t calendarSeconds() {
    return backend().calendarSeconds();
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
