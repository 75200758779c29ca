// PC keyboard scan codes shared by the backends and the sim's key names.
#pragma once
#include <cstdint>

namespace pc {

// The letter keys A to Z, as Alt+letter reports them (Alt+F is 0, 33).
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

} // namespace pc
