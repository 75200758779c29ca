// The shared rules of time on a device whose clock runs by itself, as a real machine's does:
// every call costs a little, every sleep wakes up late by a random amount, and the sound card
// asks for its samples in bursts. What the game does must not depend on any of that.
#include "helpers.h"
#include "platform/input/keyboard.h"
#include "platform/replay/replay.h"
#include "platform/seam/backend.h"
#include "platform/sound/squarewave.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"
#include "play/playloop.h"
#include "screens/screens.h"
#include "shell/main.h"
#include "sound.h"
#include "ui/effects.h"
#include "ui/frame.h"

#include <filesystem>
#include <fstream>
#include <random>

using namespace pc;

namespace {

constexpr double TICK_MS = 65536.0 * 1000 / 1193182;

class FakeDevice final : public Backend {
  public:
    // settlingUs: for so long after it opens, the card asks for its samples 5 % slower than
    // it plays them, so its latency falls for seconds, as a sound server's may. pausing: the
    // card is a sound server's stream that stops through silence (PausingCard) instead.
    // stealUs: after each wake-up, once the game has read the clock, a busy machine takes the
    // processor from it for up to so long.
    explicit FakeDevice(int64_t maxLateUs, int burst = 4, int64_t startUs = 0,
                        int64_t settlingUs = 0, bool pausing = false, int64_t stealUs = 0)
        : maxLate(maxLateUs), burst(burst), t(startUs), nextCallback(startUs),
          settledAt(startUs + settlingUs), steal(stealUs) {
        if (pausing) card = std::make_unique<PausingCard>(wave, startUs);
    }
    std::unique_ptr<PausingCard> card;

    struct Change {
        int64_t us;
        uint32_t divisor;
    };
    std::vector<Change> changes; // as stamped by the game's clock
    std::vector<int16_t> samples;
    int inputPolls = 0;
    std::vector<std::pair<int64_t, Key>> keys; // at device times, in order

    void open() override {}
    void close() override {}
    void pollInput() override {
        ++inputPolls;
        advance(t + 20);
        deliverKeys();
    }
    void waitUntil(int64_t us) override {
        int64_t wake = us == WAIT_FOREVER ? t + 100000 : real(us) + lateness();
        if (!keys.empty() && keys.front().first < wake) wake = std::max(t, keys.front().first);
        advance(wake);
        deliverKeys();
        readsSinceWake = 0;
    }
    void present(const Region&) override { advance(t + presentUs); }
    int64_t presentUs = 300; // a present of a large window took up to 7 ms
    int64_t micros() override {
        if (++readsSinceWake == 2 && steal > 0)
            advance(t + std::uniform_int_distribution<int64_t>(0, steal)(random));
        t += 1;
        return t >= backAt ? t - backBy : t;
    }
    // From backAt on, the device's clock reads backBy less: a clock that went back.
    int64_t backAt = INT64_MAX, backBy = 0;
    int64_t calendarSeconds() override { return 1000000000 + t / 1000000; }
    void speaker(uint32_t divisor, int64_t us) override {
        changes.push_back({us, divisor});
        if (card)
            card->change(us, divisor, t);
        else
            wave.change(us, divisor, t);
    }

  private:
    int64_t real(int64_t deviceUs) const { return t >= backAt ? deviceUs + backBy : deviceUs; }
    int64_t lateness() { return std::uniform_int_distribution<int64_t>(0, maxLate)(random); }
    // The sound card's thread runs while the clock moves: `burst` buffers at a time.
    void advance(int64_t to) {
        if (card) card->runTo(to);
        const int64_t spacing = burst * 512 * 1000000LL / SquareWave::SAMPLE_RATE;
        while (!card && nextCallback <= to) {
            for (int i = 0; i < burst; ++i) {
                size_t at = samples.size();
                samples.resize(at + 512);
                wave.mix(samples.data() + at, 512, nextCallback);
            }
            nextCallback += nextCallback < settledAt ? spacing * 21 / 20 : spacing;
        }
        t = std::max(t, to);
    }
    void deliverKeys() {
        while (!keys.empty() && keys.front().first <= t) {
            pushKey(keys.front().second);
            keys.erase(keys.begin());
        }
    }

    int64_t maxLate;
    int burst;
    int64_t t;
    int64_t nextCallback;
    int64_t settledAt;
    int64_t steal;
    int readsSinceWake = 2; // nothing is taken before the first wake-up
    std::mt19937 random{12345};
    SquareWave wave;
};

// The sound that came out of the card: where each stretch of tone started and how long it
// lasted, in milliseconds.
struct Stretch {
    double startMs, lengthMs;
};
std::vector<Stretch> stretches(const std::vector<int16_t>& s) {
    std::vector<Stretch> found;
    const double perMs = SquareWave::SAMPLE_RATE / 1000.0;
    for (const ToneStretch& t : toneStretches(s))
        found.push_back(
            {static_cast<double>(t.start) / perMs, static_cast<double>(t.length) / perMs});
    return found;
}

class RealClock : public ::testing::Test {
  protected:
    std::unique_ptr<FakeDevice> device;

    void install(int64_t maxLateUs, int64_t startUs = 0, int64_t settlingUs = 0,
                 bool pausing = false, int64_t stealUs = 0) {
        device = std::make_unique<FakeDevice>(maxLateUs, 4, startUs, settlingUs, pausing, stealUs);
        setBackend(device.get());
        resetQuit();
        int driver = 0, mode = 0;
        initgraph(&driver, &mode, "");
        gs = GameState{};
        board = Board{};
    }
    void TearDown() override { headless::install(); }

    // The tones the game asked for: start and length of each, on the game's clock.
    std::vector<Stretch> asked() const {
        std::vector<Stretch> tones;
        const auto& c = device->changes;
        for (size_t i = 0; i + 1 < c.size(); ++i)
            if (audibleHz(c[i].divisor) > 0)
                tones.push_back({c[i].us / 1000.0, (c[i + 1].us - c[i].us) / 1000.0});
        return tones;
    }
};

} // namespace

// Left alone on an empty board, a level beeps once a unit for 3 ticks and runs out after 150
// units of 9 ticks, however late the device wakes, and is heard so from the first beep on,
// even from a card whose latency falls for the first seconds, or one that stops through every
// silence, or on a busy machine that takes the processor from the game for milliseconds, or
// where every present of the screen takes 5 ms.
TEST_F(RealClock, ALevelKeepsItsUnitsAndBeeps) {
    struct Card {
        int64_t maxLate, settling;
        bool pausing;
        int64_t steal, present;
    };
    const Card cards[] = {{2000, 0, false, 0, 300},       {5000, 0, false, 0, 300},
                          {2000, 6000000, false, 0, 300}, {2000, 0, true, 0, 300},
                          {2000, 0, false, 4000, 300},    {2000, 0, false, 0, 5000}};
    for (auto [maxLate, settling, pausing, steal, present] : cards) {
        // The level's first pass falls just after a tick begins, so it lasts 150 whole units.
        install(maxLate, static_cast<int64_t>(1000 * (9 * TICK_MS - 19.5)), settling, pausing,
                steal);
        device->presentUs = present;
        firstBoard();
        drawMenuBar();
        drawTimerFrame();
        const int64_t start = device->micros();
        const int16_t result = playLevel(1, 7, 10);
        EXPECT_EQ(result, LEVEL_LOST);

        std::vector<Stretch> tones = asked();
        ASSERT_EQ(tones.size(), 150u + 72u) << "a beep a unit, then the explosion";
        for (size_t i = 0; i < 150; ++i) {
            EXPECT_NEAR(tones[i].lengthMs, 3 * TICK_MS, 1) << "beep " << i << ", late " << maxLate;
            if (i > 0) {
                EXPECT_NEAR(tones[i].startMs - tones[i - 1].startMs, 9 * TICK_MS, 1)
                    << "unit " << i << ", late " << maxLate;
            }
        }
        const double levelMs = tones[150].startMs - start / 1000.0; // the explosion's first step
        EXPECT_NEAR(levelMs, 150 * 9 * TICK_MS, 150 * 9 * TICK_MS * 0.0005) << "late " << maxLate;
        // The explosion's steps last their delays, 20 ms down to 1 ms (where a present, which
        // each step makes, is shorter than they are).
        for (int step = 0; present < 1000 && step + 1 < 72; ++step) {
            int xr = 10 + 5 * step;
            EXPECT_NEAR(tones[150 + static_cast<size_t>(step)].lengthMs, 20 - xr / 19, 0.5)
                << "step " << step;
        }
        // What the sound card played: the same beeps, each 3 ticks long. A change held up
        // longer than the latency had room for moves it once, by enough room for twice that:
        // one unit on the busy machine, none elsewhere.
        std::vector<Stretch> heard = stretches(pausing ? device->card->heard : device->samples);
        ASSERT_GE(heard.size(), 150u);
        int moved = 0;
        for (size_t i = 0; i < 150; ++i) {
            const bool off =
                std::abs(heard[i].lengthMs - 3 * TICK_MS) > 1 ||
                (i > 0 && std::abs(heard[i].startMs - heard[i - 1].startMs - 9 * TICK_MS) > 1);
            if (off && ++moved > (steal > 0 ? 1 : 0))
                ADD_FAILURE() << "heard beep " << i << " at " << heard[i].startMs << " ms, "
                              << heard[i].lengthMs << " ms long; settling " << settling
                              << (pausing ? ", pausing" : "") << ", steal " << steal << ", present "
                              << present;
        }
        if (pausing) {
            // It stopped after every beep, and so was asked far less often than the 83 times a
            // second it would have been running.
            EXPECT_GE(device->card->pauses, 149);
            EXPECT_LT(device->card->requests / (levelMs / 1000), 50) << "requests a second";
        }
        // The loop slept: about five polls a tick, not thousands.
        EXPECT_LT(device->inputPolls / (levelMs / 1000), 150) << "polls a second";
    }
}

// The title's walk keeps its beat too: 3 ticks of tone in every 9-tick step, the first step
// too, wherever in a tick of the device's clock the game started.
TEST_F(RealClock, TheTitleWalkKeepsItsSteps) {
    for (int64_t startUs : {0, 17000, 41000}) {
        install(2000, startUs);
        device->keys.push_back(
            {startUs + 20 * 9 * static_cast<int64_t>(1000 * TICK_MS), plainKey('x')});
        EXPECT_EQ(titleScreen(), 1);
        std::vector<Stretch> tones = asked();
        ASSERT_GE(tones.size(), 19u);
        for (size_t i = 0; i < tones.size(); ++i) {
            EXPECT_NEAR(tones[i].lengthMs, 3 * TICK_MS, 1) << "step " << i << ", " << startUs;
            if (i > 0) {
                EXPECT_NEAR(tones[i].startMs - tones[i - 1].startMs, 9 * TICK_MS, 1)
                    << "step " << i << ", " << startUs;
            }
        }
        std::vector<Stretch> heard = stretches(device->samples);
        ASSERT_GE(heard.size(), 19u);
        for (size_t i = 0; i < 19; ++i)
            EXPECT_NEAR(heard[i].lengthMs, 3 * TICK_MS, 1) << "heard step " << i << ", " << startUs;
    }
}

TEST_F(RealClock, BackToBackDelaysKeepTheirTotal) {
    install(2000);
    const int64_t start = device->micros();
    int askedMs = 0;
    for (int round = 0; round < 10; ++round)
        for (int xr = 10; xr < 370; xr += 5) {
            delay(20 - xr / 19);
            askedMs += 20 - xr / 19;
        }
    EXPECT_NEAR((device->micros() - start) / 1000.0, askedMs, 3);
}

// A device clock that goes back an hour (a broken or faked one) stands still for the game: the
// title's walk goes on and a key still ends it.
TEST_F(RealClock, AClockThatGoesBackStandsStillInstead) {
    install(2000);
    device->backAt = 3000000;
    device->backBy = 3600000000LL;
    device->keys.push_back({6000000, plainKey('x')});
    EXPECT_EQ(titleScreen(), 1);
    std::vector<Stretch> tones = asked();
    EXPECT_NEAR(static_cast<double>(tones.size()), 6000 / (9 * TICK_MS), 2) << "steps walked";
    for (size_t i = 1; i < tones.size(); ++i)
        EXPECT_GE(tones[i].startMs, tones[i - 1].startMs) << "the game's clock never went back";
}

// A run recorded by the sim replays on a real clock at the pace it was recorded at, however
// many more polls the sim made than a window would.
TEST_F(RealClock, ASimRecordingReplaysAtItsOwnPace) {
    namespace fs = std::filesystem;
    const std::string script = "wait 8000\npress F10\nwait 2000\n";
    std::ofstream("run.sim") << script;
    ASSERT_EQ(std::system("timeout 60 '" FUSEWALK_SIM "' --record run.fwr run.sim >/dev/null"), 0);
    std::ofstream("end.sim") << "end\ndump end.txt\n";
    ASSERT_EQ(std::system("timeout 60 '" FUSEWALK_SIM "' --replay run.fwr end.sim >/dev/null 2>&1"),
              0);
    std::ifstream dump("end.txt");
    std::string line;
    int64_t recordedMs = -1;
    while (std::getline(dump, line))
        if (line.rfind("clock=", 0) == 0) recordedMs = std::stoll(line.substr(6));
    ASSERT_GT(recordedMs, 8000);
    // At its own pace; watched at twice it from the second second on; paused for three seconds
    // by Space and Space again.
    struct Watch {
        const char* name;
        std::vector<std::pair<int64_t, Key>> keys;
        double expectedMs;
    } watches[] = {
        {"its own pace", {}, static_cast<double>(recordedMs)},
        {"twice its pace", {{2000000, plainKey('2')}}, 2000 + (recordedMs - 2000) / 2.0},
        {"paused", {{2000000, plainKey(' ')}, {5000000, plainKey(' ')}}, recordedMs + 3000.0},
    };
    for (const Watch& w : watches) {
        install(2000);
        for (const auto& k : w.keys) device->keys.push_back({k.first, k.second});
        std::string error;
        ASSERT_TRUE(replay::startReplay("run.fwr", error)) << error;
        const int64_t start = device->micros();
        gameMain();
        std::string report;
        EXPECT_EQ(replay::finish(report), 0) << w.name << ": " << report;
        EXPECT_NEAR((device->micros() - start) / 1000.0, w.expectedMs, 300)
            << w.name << ": the replay's length on a real clock";
    }
}

// A key that arrives while the loop sleeps wakes it at once.
TEST_F(RealClock, AKeyEndsASleepAtOnce) {
    install(2000);
    device->keys.push_back({300000, plainKey('k')});
    while (!keyPressed()) {
    }
    EXPECT_LT(device->micros() - 300000, 1000);
}
