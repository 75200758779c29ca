#include "platform/squarewave.h"

#include <gtest/gtest.h>

#include <vector>

using pc::SquareWave;

namespace {

// Runs the wave as a sound card would ask for it: `burst` buffers of 512 samples at a time, the
// bursts spaced so that on average the card keeps pace with the wall clock.
std::vector<int16_t> play(SquareWave& wave, int64_t untilUs, int burst) {
    std::vector<int16_t> out;
    const int64_t burstUs = burst * 512 * 1000000LL / SquareWave::SAMPLE_RATE;
    for (int64_t t = 0; t < untilUs; t += burstUs)
        for (int b = 0; b < burst; ++b) {
            size_t at = out.size();
            out.resize(at + 512);
            wave.mix(out.data() + at, 512, t);
        }
    return out;
}

struct Segment {
    size_t start, length, flips;
};

std::vector<Segment> segments(const std::vector<int16_t>& s) {
    std::vector<Segment> found;
    for (size_t i = 0; i < s.size();) {
        if (!s[i]) {
            ++i;
            continue;
        }
        Segment seg{i, 0, 0};
        for (; i < s.size() && s[i]; ++i)
            if (i > seg.start && (s[i] > 0) != (s[i - 1] > 0)) ++seg.flips;
        seg.length = i - seg.start;
        found.push_back(seg);
    }
    return found;
}

} // namespace

TEST(SquareWave, ChirpsKeepTheirLengthAndPitchWhateverTheCallbacksDo) {
    for (int burst : {1, 4}) {
        SquareWave wave;
        std::vector<int16_t> warm(512);
        wave.mix(warm.data(), 512, 0); // the card's first request, before any tone
        // The bonus chirp: 3000 Hz then 1000 Hz for a tick each, ten times, then silence.
        const int64_t tick = 54925;
        for (int i = 0; i < 20; ++i) wave.change(100000 + i * tick, i % 2 ? 1193 : 397);
        wave.change(100000 + 20 * tick, 0);
        std::vector<Segment> s = segments(play(wave, 1500000, burst));
        ASSERT_EQ(s.size(), 1u) << "no gaps between the tones";
        EXPECT_NEAR(static_cast<double>(s[0].length), 20 * tick * 0.048, 10) << "burst " << burst;
        // Ten ticks at 3005.5 Hz and ten at 1000.2 Hz: two flips a period.
        double expectedFlips = 2 * (10 * tick / 1e6) * (1193181.0 / 397 + 1193181.0 / 1193);
        EXPECT_NEAR(static_cast<double>(s[0].flips), expectedFlips, 4);
    }
}

TEST(SquareWave, InaudibleTonesAreSilentAndSilenceIsZero) {
    SquareWave wave;
    std::vector<int16_t> warm(512);
    wave.mix(warm.data(), 512, 0);
    wave.change(10000, 18);    // 66 kHz: above hearing and above half the sample rate
    wave.change(20000, 11931); // 100 Hz
    wave.change(120000, 0);
    std::vector<Segment> s = segments(play(wave, 500000, 1));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(static_cast<double>(s[0].length), 100 * 48, 2);
    EXPECT_NEAR(static_cast<double>(s[0].flips), 20, 1) << "ten periods of 100 Hz";
}
