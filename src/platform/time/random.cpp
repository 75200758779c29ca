#include "platform/time/random.h"

#include <cstdint>

namespace pc {
namespace {

uint32_t state = 1;

} // namespace

void srand(unsigned seed) {
    state = seed;
}

// state = state x 22695477 + 1 (mod 2^32); the result is bits 16 to 30.
int rand() {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void resetRandom() {
    state = 1;
}

} // namespace pc
