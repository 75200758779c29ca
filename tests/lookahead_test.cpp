#include "platform/sound/lookahead.h"
#include "sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using pc::Lookahead;
using pc::SquareWave;

namespace {

// A sound server's stream as PulseAudio keeps it: it plays at the wall clock's pace from its
// first samples on, takes what it holds into its own mixing 20 ms ahead of that, out of reach of
// any later write, and holds whatever was written beyond. Where its samples end it waits,
// silent, for more.
struct Server {
    static constexpr int64_t MIXES_AHEAD_US = 20000;
    std::vector<int16_t> held;  // by stream position
    std::vector<int16_t> heard; // what it played, by the wall clock's samples
    int64_t written = 0;        // the stream's write index
    int64_t waited = 0;         // samples it has played silent, waiting for more
    int64_t lost = 0;           // samples written where it had taken them already
    int writes = 0, overwrites = 0;

    int64_t playing(int64_t us) const { return SquareWave::samplesOf(us) - waited; }
    void runTo(int64_t us) {
        if (writes == 0) return;
        for (const auto until = static_cast<size_t>(SquareWave::samplesOf(us + MIXES_AHEAD_US));
             heard.size() < until;) {
            const auto at = static_cast<int64_t>(heard.size()) - waited;
            if (at >= written) ++waited;
            heard.push_back(at < written ? held[static_cast<size_t>(at)] : int16_t{0});
        }
    }
    void write(const Lookahead::Write& w) {
        ++writes;
        if (w.from < written) ++overwrites;
        written = w.from + static_cast<int64_t>(w.samples.size());
        if (held.size() < static_cast<size_t>(written)) held.resize(static_cast<size_t>(written));
        for (size_t i = 0; i < w.samples.size(); ++i) {
            const int64_t at = w.from + static_cast<int64_t>(i);
            if (at + waited < static_cast<int64_t>(heard.size()))
                ++lost;
            else
                held[static_cast<size_t>(at)] = w.samples[i];
        }
    }
};

// The walk's beeps, 3 ticks long and 9 apart, handed over up to a millisecond after their
// moments, each with a step at once, and the lookahead's timer waking up to 8 ms late, for
// `seconds`. The game and its timer stop from stopUs for stopLengthUs while the server plays
// on, and for staleUs after it the server's timing says it has played all it was given, as
// libpulse's did.
struct Walk {
    Server server;
    std::vector<int64_t> asked; // the beeps' moments
};
Walk walk(int seconds, int64_t stopUs = -1, int64_t stopLengthUs = 0, int64_t staleUs = 0) {
    constexpr int64_t UNIT = 494330, BEEP = 164777, LATE = 8000;
    const int64_t stopEnd = stopUs + stopLengthUs;
    Walk run;
    SquareWave wave;
    Lookahead ahead({SquareWave::samplesOf(30000), 20000, SquareWave::samplesOf(300000),
                     SquareWave::samplesOf(200000)});
    ahead.restart(wave, 0, 0);
    int64_t nextBeep = 100000, due = 0;
    bool on = false;
    unsigned jitter = 1;
    while (due < seconds * 1000000LL) {
        jitter = jitter * 1103515245 + 12345;
        if (due >= stopUs && due < stopEnd) {
            run.server.runTo(stopEnd); // it plays on meanwhile
            due = stopEnd;
        }
        const int64_t handed = nextBeep + (jitter >> 20) % 1000;
        if (handed < due) {
            // A beep under way as the game stopped ends as it goes on; none starts meanwhile.
            const bool missed = nextBeep >= stopUs && nextBeep < stopEnd;
            if (!missed || on) {
                const int64_t moment = missed ? stopEnd : nextBeep;
                wave.change(moment, on ? 0 : 11931, std::max(handed, moment));
                if (!on) run.asked.push_back(nextBeep);
                due = std::min(due, std::max(handed, moment));
            }
            on = !on;
            nextBeep += on ? BEEP : UNIT - BEEP;
            continue;
        }
        const int64_t at = due; // the timer's wake-up, late already
        run.server.runTo(at);
        const bool stale = at >= stopEnd && at < stopEnd + staleUs;
        const Lookahead::Step s =
            ahead.step(wave, stale ? ahead.end() : run.server.playing(at), at);
        for (const Lookahead::Write& w : s.writes) run.server.write(w);
        due = at + s.nextUs + (jitter >> 16) % LATE;
    }
    run.server.runTo(seconds * 1000000LL);
    return run;
}

} // namespace

// The server is asked for samples ten times a second, and still every beep of 40 s is heard
// whole and evenly spaced, 35 to 40 ms after its moment, though the timer is 8 ms late at times:
// the wave keeps pace with what plays, and steps as a change comes due.
// The server is written again only around a beep, and never where it has mixed already.
TEST(Lookahead, ABeepIsHeardSoonAndWholeThoughTheServerHoldsFarMore) {
    const Walk run = walk(40);
    const std::vector<ToneStretch> heard = toneStretches(run.server.heard);
    ASSERT_EQ(heard.size(), run.asked.size());
    const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].length / perMs, 164.777, 0.25) << "beep " << i;
        const double afterMs = heard[i].start / perMs - run.asked[i] / 1000.0;
        EXPECT_GE(afterMs, 35) << "beep " << i;
        EXPECT_LE(afterMs, 40) << "beep " << i;
        if (i > 0) {
            EXPECT_NEAR((heard[i].start - heard[i - 1].start) / perMs, 494.33, 0.25) << i;
        }
    }
    EXPECT_EQ(run.server.lost, 0);
    EXPECT_LE(run.server.overwrites, static_cast<int>(4 * heard.size()));
}

// The game stops for five seconds, 123 ms into a beep, while the server plays on through what
// it was given: the beep goes on less than 200 ms beyond what the wave had made, and after the
// stop the beeps go on at their length and spacing, nothing missed made up or sent. With the
// server's timing behind for a step, as libpulse's is, they are as soon after their moments as
// before; behind for a second (as libpulse's was when it kept its clock from going back), the
// wave runs no further ahead for it, and they come 20 ms later, then sooner by a sample a step.
TEST(Lookahead, AGameThatStandsStillLeavesNoToneDroningOnAndMakesUpNothing) {
    for (const auto& [staleUs, soonestMs] : {std::pair{10000, 40}, std::pair{1000000, 59}}) {
        SCOPED_TRACE(staleUs);
        const Walk run = walk(10, 2200000, 5000000, staleUs);
        const std::vector<ToneStretch> heard = toneStretches(run.server.heard);
        const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
        std::vector<ToneStretch> before, after;
        for (const ToneStretch& h : heard) {
            // The edge of the beep cut at the stop rings for a moment when the game goes on.
            if (h.length > 2 * SquareWave::KERNEL_HALF)
                (h.start / perMs < 2300 ? before : after).push_back(h);
        }
        ASSERT_EQ(before.size(), 5u);
        EXPECT_LT((before.back().start + before.back().length) / perMs, 2200 + 30 + 200);
        ASSERT_GE(after.size(), 4u);
        EXPECT_GT(after.front().start / perMs, 7200) << "nothing in the stop";
        EXPECT_LT(run.server.lost, SquareWave::samplesOf(50000))
            << "what was played meanwhile is not sent";
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].length / perMs, 164.777, 0.5) << "beep " << i;
            if (i > 0) {
                EXPECT_NEAR((after[i].start - after[i - 1].start) / perMs, 494.33, 0.5) << i;
            }
            // Its moment: the last asked before it was heard.
            const double heardMs = after[i].start / perMs;
            const auto asked = std::upper_bound(run.asked.begin(), run.asked.end(),
                                                static_cast<int64_t>(heardMs * 1000));
            ASSERT_NE(asked, run.asked.begin());
            EXPECT_LE(heardMs - asked[-1] / 1000.0, soonestMs) << "beep " << i;
        }
    }
}
