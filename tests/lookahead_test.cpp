#include "platform/sound/lookahead.h"
#include "sound.h"

#include <gtest/gtest.h>

#include <vector>

using pc::Lookahead;
using pc::SquareWave;

namespace {

constexpr int64_t samplesOf(int64_t us) {
    return us * SquareWave::SAMPLE_RATE / 1000000;
}

// A sound server's stream as PulseAudio keeps it: it plays at the wall clock's pace from its
// first samples on, takes what it holds into its own mixing 16 ms ahead of that, out of reach of
// any later write, and holds whatever was written beyond.
struct Server {
    static constexpr int64_t MIXES_AHEAD_US = 16000;
    std::vector<int16_t> held;  // by stream position
    std::vector<int16_t> heard; // what it took, in order
    int64_t lost = 0;           // samples written where it had taken them already
    int writes = 0, overwrites = 0;

    int64_t playing(int64_t us) const { return samplesOf(us); }
    void runTo(int64_t us) {
        if (writes == 0) return;
        const auto until = static_cast<size_t>(samplesOf(us + MIXES_AHEAD_US));
        if (held.size() < until) held.resize(until);
        while (heard.size() < until) heard.push_back(held[heard.size()]);
    }
    void write(const Lookahead::Write& w, int64_t end) {
        if (w.samples.empty()) return;
        ++writes;
        if (w.from < end) ++overwrites;
        for (size_t i = 0; i < w.samples.size(); ++i) {
            const auto at = static_cast<size_t>(w.from) + i;
            if (at < heard.size()) {
                ++lost;
                continue;
            }
            if (held.size() <= at) held.resize(at + 1);
            held[at] = w.samples[i];
        }
    }
};

// The walk's beeps, 3 ticks long and 9 apart, handed over up to a millisecond after their
// moments, with the lookahead's timer waking up to 3 ms late, for `seconds`; the game and its
// timer stop from stopUs for stopLengthUs, while the server plays on.
struct Walk {
    Server server;
    std::vector<int64_t> asked; // the beeps' moments
};
Walk walk(int seconds, int64_t stopUs = -1, int64_t stopLengthUs = 0) {
    constexpr int64_t NEAR = 30000, STEP = 10000, AHEAD = 300000, REFILL = 200000;
    constexpr int64_t UNIT = 494330, BEEP = 164777;
    Walk run;
    SquareWave wave;
    Lookahead ahead(samplesOf(NEAR), samplesOf(STEP));
    ahead.restart(wave, 0, 0);
    int64_t nextBeep = 100000;
    bool on = false;
    unsigned jitter = 1;
    for (int64_t t = 0; t < seconds * 1000000LL; t += STEP) {
        if (t >= stopUs && t < stopUs + stopLengthUs) continue;
        jitter = jitter * 1103515245 + 12345;
        const int64_t at = t + (jitter >> 16) % 3000;
        for (; nextBeep <= at; on = !on, nextBeep += on ? BEEP : UNIT - BEEP) {
            // A beep under way as the game stopped ends as it goes on; none starts meanwhile.
            const bool missed = nextBeep >= stopUs && nextBeep < stopUs + stopLengthUs;
            if (missed && !on) continue;
            const int64_t moment = missed ? t : nextBeep;
            wave.change(moment, on ? 0 : 11931, moment + (jitter >> 20) % 1000);
            if (!on) run.asked.push_back(nextBeep);
        }
        run.server.runTo(at);
        const int64_t playing = run.server.playing(at), end = ahead.end();
        run.server.write(ahead.advance(wave, playing, at), end);
        if (const int64_t e = ahead.end(); e - playing < samplesOf(REFILL))
            run.server.write(ahead.fill(playing + samplesOf(AHEAD)), e);
    }
    run.server.runTo(seconds * 1000000LL);
    return run;
}

} // namespace

// The server is asked for samples ten times a second, and still every beep is heard whole and
// evenly spaced, 30 to 40 ms after its moment; it is written again only around a beep, and never
// where it has mixed already.
TEST(Lookahead, ABeepIsHeardSoonAndWholeThoughTheServerHoldsFarMore) {
    const Walk run = walk(6);
    const std::vector<ToneStretch> heard = toneStretches(run.server.heard);
    ASSERT_EQ(heard.size(), run.asked.size());
    const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].length / perMs, 164.777, 0.1) << "beep " << i;
        const double afterMs = heard[i].start / perMs - run.asked[i] / 1000.0;
        EXPECT_GE(afterMs, 30) << "beep " << i;
        EXPECT_LE(afterMs, 40) << "beep " << i;
        if (i > 0) {
            EXPECT_NEAR((heard[i].start - heard[i - 1].start) / perMs, 494.33, 0.1) << i;
        }
    }
    EXPECT_EQ(run.server.lost, 0);
    EXPECT_LE(run.server.overwrites, static_cast<int>(4 * heard.size()));
}

// The game stops for five seconds, 123 ms into a beep, while the server plays on through what
// it was given: the beep goes on less than 100 ms beyond what the wave had made, and after the
// stop the beeps go on as soon after their moments as before, nothing missed made up or sent.
TEST(Lookahead, AGameThatStandsStillLeavesNoToneDroningOnAndMakesUpNothing) {
    const Walk run = walk(10, 2200000, 5000000);
    const std::vector<ToneStretch> heard = toneStretches(run.server.heard);
    const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
    std::vector<ToneStretch> before, after;
    for (const ToneStretch& h : heard) (h.start / perMs < 2300 ? before : after).push_back(h);
    ASSERT_EQ(before.size(), 5u);
    EXPECT_LT((before.back().start + before.back().length) / perMs, 2200 + 30 + 100);
    ASSERT_GE(after.size(), 4u);
    EXPECT_GT(after.front().start / perMs, 7200) << "nothing in the stop";
    EXPECT_LT(run.server.lost, samplesOf(50000)) << "what the server played meanwhile is not sent";
    for (size_t i = 1; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].length / perMs, 164.777, 0.5) << "beep " << i;
        EXPECT_NEAR((after[i].start - after[i - 1].start) / perMs, 494.33, 0.5) << "beep " << i;
        const int64_t asked = run.asked[run.asked.size() - after.size() + i];
        EXPECT_LE(after[i].start / perMs - asked / 1000.0, 40) << "as soon as before, beep " << i;
    }
}
