#include "platform/sound/squarewave.h"
#include "sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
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

// Every stretch a beep of 3 ticks (164.8 ms), each 9 ticks (494.3 ms) after the one before,
// within tolMs: the walk's and a level's beeps.
void expectEvenBeeps(const std::vector<ToneStretch>& heard, double tolMs) {
    const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].length / perMs, 164.777, tolMs) << "beep " << i;
        if (i > 0) {
            EXPECT_NEAR((heard[i].start - heard[i - 1].start) / perMs, 494.33, tolMs) << i;
        }
    }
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
        std::vector<ToneStretch> s = toneStretches(play(wave, 1500000, burst));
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
    std::vector<ToneStretch> s = toneStretches(play(wave, 500000, 1));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(static_cast<double>(s[0].length), 100 * 48, 2);
    EXPECT_NEAR(static_cast<double>(s[0].flips), 20, 1) << "ten periods of 100 Hz";
}

// Changes handed over a little later as the game runs on (its first wake-ups on time, later
// ones up to a millisecond late, as its waits may be) move no beep, from the first on.
TEST(SquareWave, WakeUpsThatComeLaterAfterAWhileMoveNoBeep) {
    SquareWave wave;
    const int64_t unit = 494330, beep = 164777; // 9 and 3 ticks
    struct Change {
        int64_t us, arrived;
        uint32_t divisor;
    };
    std::vector<Change> changes;
    for (int64_t t = 100000, i = 0; t < 5000000; t += unit, ++i) {
        const int64_t late = i < 2 ? 100 : 900;
        changes.push_back({t, t + late, 11931});
        changes.push_back({t + beep, t + beep + late, 0});
    }
    // The card asks for 512 samples at a time; each change is handed over as it arrives.
    std::vector<int16_t> out;
    size_t next = 0;
    for (int64_t t = 0; t < 5500000; t = static_cast<int64_t>(out.size()) * 1000000 / 48000) {
        for (; next < changes.size() && changes[next].arrived <= t; ++next)
            wave.change(changes[next].us, changes[next].divisor, changes[next].arrived);
        out.resize(out.size() + 512);
        wave.mix(out.data() + out.size() - 512, 512, t);
    }
    std::vector<ToneStretch> heard = toneStretches(out);
    ASSERT_EQ(heard.size(), 10u);
    expectEvenBeeps(heard, 0.5);
}

// A card that stops for ten seconds (the process stopped, the laptop asleep) drops what it
// missed: from the first change after it, every beep has its length and its place.
TEST(SquareWave, AfterAStallTheBeepsGoOnAtTheirLengthWithoutCatchingUp) {
    SquareWave wave;
    const int64_t unit = 494330, beep = 164777; // 9 and 3 ticks
    std::vector<int64_t> asked;
    for (int64_t t = 100000; t < 19000000; t += unit) {
        if (t > 3000000 - unit && t < 13000000) continue; // the game stood still too
        if (t > 13000000 && asked.back() < 3000000) {
            // A beep under way as the card stopped: the game ends it as it goes on, 115 ms on.
            wave.change(2950000, 11931);
            wave.change(13115000, 0);
            asked.push_back(2950000);
        }
        wave.change(t, 11931);
        wave.change(t + beep, 0);
        asked.push_back(t);
    }
    std::vector<int16_t> out;
    const int64_t period = 512 * 1000000LL / SquareWave::SAMPLE_RATE;
    size_t stopped = 0; // the first sample asked for after the stall
    for (int64_t n = 0;; ++n) {
        const int64_t t = n * period + (n * period >= 3000000 ? 10000000 : 0);
        if (t > 20000000) break;
        if (t > 13000000 && !stopped) stopped = out.size();
        out.resize(out.size() + 512);
        wave.mix(out.data() + out.size() - 512, 512, t);
    }
    std::vector<ToneStretch> heard = toneStretches(out);
    const size_t after = static_cast<size_t>(
        std::count_if(asked.begin(), asked.end(), [](int64_t t) { return t >= 13000000; }));
    ASSERT_GE(heard.size(), after);
    const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
    for (size_t i = heard.size() - after; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].length / perMs, beep / 1000.0, 1) << "beep " << i;
        if (i > heard.size() - after) {
            EXPECT_NEAR((heard[i].start - heard[i - 1].start) / perMs, unit / 1000.0, 1) << i;
        }
    }
    EXPECT_LE(heard.size(), asked.size()) << "nothing played twice";
    for (const ToneStretch& h : heard) {
        if (h.start < stopped) {
            EXPECT_LE(h.start + h.length, stopped + 2 * SquareWave::KERNEL_HALF)
                << "the beep under way is cut";
        }
    }
}

// A card that stops through every silence, as a sound server's stream does, hears each beep as
// far after its moment as the last, also after a change came late and the latency rose, and
// also on a server that asks for part of its queue only once the stream runs again and whose
// requests are answered late by varying amounts; after a long silence the latency is as low
// as at first.
TEST(SquareWave, ACardThatStopsThroughSilenceKeepsEachGapAndLowersTheLatencyAfterALongOne) {
    for (int64_t aheadUs : {0, 10000}) {
        SCOPED_TRACE(aheadUs);
        SquareWave wave;
        PausingCard card(wave, 0, aheadUs, aheadUs ? 1500 : 0);
        const int64_t unit = 494330, beep = 164777; // 9 and 3 ticks
        std::vector<int64_t> asked;
        for (int64_t t = 100000; t < 12000000; t += unit) {
            if (t > 6000000 && t < 9000000) continue; // three seconds of silence
            // Unit 4's beep is handed over 40 ms late, as after a busy moment.
            card.change(t, 11931, t + (asked.size() == 4 ? 40000 : 1000));
            card.change(t + beep, 0, t + beep + 1000);
            asked.push_back(t);
        }
        card.runTo(12500000);
        std::vector<ToneStretch> heard = toneStretches(card.heard);
        ASSERT_EQ(heard.size(), asked.size());
        EXPECT_GE(card.pauses, static_cast<int>(asked.size()) - 1) << "it stopped after every beep";
        const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
        auto delayMs = [&](size_t i) { return heard[i].start / perMs - asked[i] / 1000.0; };
        size_t afterSilence = 0;
        while (asked[afterSilence] < 9000000) ++afterSilence;
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_NEAR(heard[i].length / perMs, beep / 1000.0, 1) << "beep " << i;
            if (i == 0 || i == 4 || i == afterSilence) continue; // where the latency may change
            EXPECT_NEAR(delayMs(i), delayMs(i - 1), 1) << "beep " << i;
        }
        EXPECT_GT(delayMs(4), delayMs(3) + 30) << "the late change raised the latency";
        EXPECT_NEAR(delayMs(afterSilence), delayMs(0), 1) << "and a long silence lowered it again";
    }
}

// A card whose clock runs a tenth of a millisecond a second fast or slow against the game's, on
// a server that tells what it holds: through two minutes of a level's beeps each is heard as
// long as asked, and as far after its moment as the one before; the latency raised by a
// change handed over late comes down again while the beeps go on, to where it was before it rose.
TEST(SquareWave, ACardWhoseClockDriftsHearsEveryBeepOfALongLevelAsFarAfterItsMoment) {
    for (double rate : {1.000125, 0.999875}) {
        SCOPED_TRACE(rate);
        SquareWave wave;
        PausingCard card(wave, 0, 10000, 1500, rate);
        const int64_t unit = 494330, beep = 164777; // 9 and 3 ticks
        std::vector<int64_t> asked;
        for (int64_t t = 100000; t < 120000000; t += unit) {
            card.change(t, 11931, t + (asked.size() == 10 ? 8000 : 1000));
            card.change(t + beep, 0, t + beep + 1000);
            asked.push_back(t);
        }
        card.runTo(121000000);
        const std::vector<ToneStretch> heard = toneStretches(card.heard);
        ASSERT_EQ(heard.size(), asked.size());
        auto delayMs = [&](size_t i) { return (card.playedUs(heard[i].start) - asked[i]) / 1000; };
        for (size_t i = 0; i < heard.size(); ++i) {
            const double ms =
                card.playedUs(heard[i].start + heard[i].length) - card.playedUs(heard[i].start);
            EXPECT_NEAR(ms / 1000, beep / 1000.0, 1) << "beep " << i;
            if (i > 0 && i != 10) {
                EXPECT_NEAR(delayMs(i), delayMs(i - 1), 1) << "beep " << i;
            }
        }
        EXPECT_GT(delayMs(10), delayMs(9) + 5) << "the late change raised the latency";
        EXPECT_LT(delayMs(heard.size() - 1), delayMs(9) + 1) << "and it came down again";
    }
}

// A PulseAudio stream's first requests, as two starts of the game met them. In one the server
// asked a little sooner the second time than the first, the stream stopped in the silence
// before the title's walk, and at the walk's first tone it was asked for a whole queue and then,
// once its own mixing buffer had taken a share, for more. In the other the server took 90 ms to
// start playing and asked nothing meanwhile. The walk's first tone ends 1.3 ms late (the game's
// first wake-ups are slow). Every tone of the walk is whole from the first on, and heard no
// later than the queue and a request's worth allow.
TEST(SquareWave, TheWalksFirstTonesAreWholeWhateverAServersFirstRequests) {
    struct Request {
        int64_t us;
        int samples;
        int64_t heldUs; // what the server said it held just before
    };
    struct Start {
        std::vector<Request> first;
        int64_t walkUs; // the walk's first tone
        size_t stops;   // the request after which the stream stops, all silence so far
        double heardMs; // the first tone heard no later than this after its moment
    };
    const Start starts[] = {
        {{{22955, 1536, 0}, {36139, 768, 23410}, {52035, 768, 23513}, {57130, 1536, 0}},
         56988,
         2,
         48},
        // The server plays nothing before 131.5 + 23.4 ms, 68.3 ms after the first tone's moment.
        {{{41633, 1536, 0}, {131514, 768, 23424}}, 86655, SIZE_MAX, 69},
    };
    const int64_t unit = 494330, beep = 164777; // 9 and 3 ticks
    for (const Start& start : starts) {
        SCOPED_TRACE(start.walkUs);
        SquareWave wave;
        std::vector<Request> requests = start.first;
        for (int64_t us = requests.back().us + 16000; us < 3000000; us += 16000)
            requests.push_back({us, 768, 23100});
        struct Change {
            int64_t us, arrived;
            uint32_t divisor;
        };
        std::vector<Change> changes;
        for (int64_t t = start.walkUs; t < 2800000; t += unit) {
            changes.push_back({t, t + 82, 11931});
            changes.push_back({t + beep, t + beep + (t == start.walkUs ? 1275 : 82), 0});
        }
        std::vector<int16_t> heard;  // since the stream last stopped and dropped its queue
        std::vector<double> heardUs; // when the card plays each of those samples
        size_t next = 0;
        for (size_t i = 0; i < requests.size(); ++i) {
            const Request& r = requests[i];
            for (; next < changes.size() && changes[next].arrived <= r.us; ++next)
                wave.change(changes[next].us, changes[next].divisor, changes[next].arrived);
            wave.cardHolds(r.heldUs * SquareWave::SAMPLE_RATE / 1000000);
            std::vector<int16_t> out(static_cast<size_t>(r.samples));
            wave.mix(out.data(), r.samples, r.us);
            for (int k = 0; k < r.samples; ++k)
                heardUs.push_back(static_cast<double>(r.us + r.heldUs) + k * 1e6 / 48000);
            heard.insert(heard.end(), out.begin(), out.end());
            if (i == start.stops) {
                ASSERT_TRUE(wave.mayPause(2496));
                wave.paused();
                heard.clear();
                heardUs.clear();
            }
        }
        const std::vector<ToneStretch> tones = toneStretches(heard);
        ASSERT_EQ(tones.size(), 6u);
        expectEvenBeeps(tones, 1);
        EXPECT_LT((heardUs[tones[0].start] - start.walkUs) / 1000, start.heardMs);
    }
}

// The highest tone the game plays (the bonus chirp's 3000 Hz) keeps its pitch and length,
// and nothing folds back: an ideal square's samples would put aliases 20 dB under it.
TEST(SquareWave, TheHighestToneHasNoAudibleAliases) {
    SquareWave wave;
    const uint32_t divisor = 397; // 3005.5 Hz
    wave.change(0, divisor);
    wave.change(1000000, 0);
    std::vector<int16_t> out(2 * SquareWave::SAMPLE_RATE);
    for (size_t at = 0; at < out.size(); at += 480)
        wave.mix(out.data() + at, 480,
                 static_cast<int64_t>(at) * 1000000 / SquareWave::SAMPLE_RATE);
    std::vector<ToneStretch> heard = toneStretches(out);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(static_cast<double>(heard[0].length), SquareWave::SAMPLE_RATE, 2);

    // The spectrum of 32768 samples from the tone's middle, through a Blackman-Harris window.
    constexpr size_t N = 32768;
    constexpr double PI = 3.14159265358979323846;
    std::vector<std::complex<double>> x(N);
    for (size_t i = 0; i < N; ++i) {
        const double a = 2 * PI * static_cast<double>(i) / (N - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        x[i] = w * out[heard[0].start + 4000 + i];
    }
    for (size_t i = 1, j = 0; i < N; ++i) { // an iterative radix-2 transform
        size_t bit = N >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= N; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * PI / static_cast<double>(len));
        for (size_t i = 0; i < N; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
    const double hz = 1193181.0 / divisor, binHz = double(SquareWave::SAMPLE_RATE) / N;
    auto db = [&](size_t bin) { return 20 * std::log10(std::abs(x[bin]) + 1e-9); };
    const size_t peak = static_cast<size_t>(std::lround(hz / binHz));
    size_t top = peak;
    for (size_t b = peak - 3; b <= peak + 3; ++b)
        if (std::abs(x[b]) > std::abs(x[top])) top = b;
    const double a = db(top - 1), b = db(top), c = db(top + 1);
    EXPECT_NEAR((static_cast<double>(top) + 0.5 * (a - c) / (a - 2 * b + c)) * binHz, hz, 0.5)
        << "the pitch";
    // Everything but the tone's harmonics below half the sample rate (an odd divisor's halves
    // differ by a tick, so the even ones are there too, if faintly).
    double worst = -1e9;
    size_t worstBin = 0;
    for (size_t bin = 20; bin < N / 2; ++bin) {
        const double f = static_cast<double>(bin) * binHz;
        const double harmonic = std::round(f / hz);
        if (harmonic >= 1 && std::abs(f - harmonic * hz) < 8 * binHz) continue;
        if (db(bin) > worst) worst = db(bin), worstBin = bin;
    }
    EXPECT_LE(worst, b - 50) << worst - b << " dB: an alias at "
                             << static_cast<double>(worstBin) * binHz << " Hz";
}
