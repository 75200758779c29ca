// What came out of a sound card: the stretches of tone in its samples.
#pragma once
#include "platform/squarewave.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Where a stretch of tone starts, how many samples it lasts and how often it changes sign.
// A band-limited edge passes through zero and rings a little on either side, so a sample
// counts as sound above an eighth of the amplitude, and a stretch ends only at a silence longer
// than an edge.
struct ToneStretch {
    size_t start, length, flips;
};
inline std::vector<ToneStretch> toneStretches(const std::vector<int16_t>& s) {
    constexpr int LOUD = pc::SquareWave::AMPLITUDE / 8;
    constexpr size_t GAP = 2 * pc::SquareWave::KERNEL_HALF;
    std::vector<ToneStretch> found;
    size_t last = 0; // the last loud sample of the stretch being read
    int sign = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) <= LOUD) continue;
        const int now = s[i] > 0 ? 1 : -1;
        if (found.empty() || i - last > GAP) {
            found.push_back({i, 1, 0});
        } else {
            found.back().length = i - found.back().start + 1;
            if (now != sign) ++found.back().flips;
        }
        last = i;
        sign = now;
    }
    return found;
}
