#include "helpers.h"
#include "screens/screens.h"
#include "ui/frame.h"

#include <cmath>
#include <cstring>

using namespace pc;

namespace {

constexpr double TICK = 65536.0 * 1000 / 1193182;
// The walk begins at the start of tick 0 and each square lasts 9 ticks.
int64_t stepStartMs(int step) {
    return static_cast<int64_t>(std::ceil(step * 9 * TICK));
}
// The square of the walk's step-th square (0 is the first), and its centre on the title grid.
std::pair<int, int> walkSquare(int step) {
    return {9 - step / 12, 12 - step % 12};
}
int centreX(int col) {
    return 15 + 18 * (col - 1) + 9;
}
int centreY(int row) {
    return 15 + 18 * (row - 1) + 9;
}
// One full walk of 108 squares.
const int64_t WALK_MS = stepStartMs(108);

class Title : public ::testing::Test {
  protected:
    int16_t result = -1;
    void SetUp() override { freshRun(); }
    bool run() {
        return !runsDry([&] { result = titleScreen(); });
    }
    static std::vector<int> tones(int64_t fromMs, int64_t toMs) {
        std::vector<int> t;
        for (const auto& c : headless::soundLog())
            if (c.hz && c.ms >= fromMs && c.ms < toMs) t.push_back(c.hz);
        return t;
    }
};

} // namespace

TEST_F(Title, TheWalkGoesFromTheBottomRightToTheTopLeftBeeping) {
    std::vector<int> seen;
    for (int step : {0, 1, 11, 12, 50, 95, 106, 107})
        headless::at(stepStartMs(step) + 250, [step] {
            auto [row, col] = walkSquare(step);
            EXPECT_EQ(px(centreX(col), centreY(row)), 1) << "the marker on step " << step;
            if (step > 0) {
                auto [pr, pc] = walkSquare(step - 1);
                EXPECT_EQ(litIn(centreX(pc) - 8, centreY(pr) - 8, centreX(pc) + 8, centreY(pr) + 8),
                          0)
                    << "the square before step " << step << " is blank";
            }
        });
    pressAt(WALK_MS - 100, {F10}); // read as the last square ends
    ASSERT_TRUE(run());
    EXPECT_EQ(result, 0);

    // 36 squares at 100 Hz, 36 at 140, 25 at 180, the rising ten, and none on (1, 1).
    std::vector<int> expected(36, 100);
    expected.insert(expected.end(), 36, 140);
    expected.insert(expected.end(), 25, 180);
    for (int counter = 10; counter >= 1; --counter) expected.push_back(400 - 20 * counter);
    EXPECT_EQ(tones(0, WALK_MS), expected);
    // Each beep lasts the step's first 3 ticks (less the few polls of virtual time before it
    // starts); steps are 9 ticks apart.
    const auto& log = headless::soundLog();
    for (size_t i = 0; i + 1 < log.size() && i < 2 * 107; i += 2) {
        const int step = static_cast<int>(i / 2);
        EXPECT_NEAR(log[i].ms, stepStartMs(step), 4) << "beep " << step;
        EXPECT_NEAR(log[i + 1].ms - log[i].ms, 3 * TICK, 4) << "beep " << step;
        EXPECT_EQ(log[i + 1].hz, 0);
    }
    EXPECT_NEAR(headless::nowMs(), WALK_MS, 3);
}

TEST_F(Title, StoryPagesAppearAtTheirSquaresWithTheRecord) {
    std::strcpy(gs.recordName, "Ann\nX");
    gs.recordScore = 4321;
    headless::at(stepStartMs(0) + 100, [] {
        EXPECT_EQ(px(300, 13) & px(620, 23) & px(623, 26) & px(540, 18), 1) << "the record line";
        EXPECT_GT(litIn(420, 15, 440, 23), 0) << "the name";
        EXPECT_EQ(litIn(441, 15, 539, 22), 0) << "only up to its line feed";
        EXPECT_GT(litIn(550, 15, 580, 23), 0) << "the score";
        EXPECT_GT(litIn(300, 40, 600, 48), 0) << "the first page";
        EXPECT_EQ(litIn(300, 150, 600, 180), 0);
    });
    for (int step : {0, 36, 72})
        headless::at(stepStartMs(step) + 150, [step] {
            EXPECT_EQ(litIn(601, 27, 639, 189), 0) << "the page of step " << step << " fits";
        });
    headless::at(stepStartMs(36) + 100, [] {
        EXPECT_GT(litIn(300, 150, 600, 158), 0) << "page 2's last line at y 150";
        EXPECT_EQ(px(300, 13), 1) << "the record line stays";
    });
    headless::at(stepStartMs(72) + 100,
                 [] { EXPECT_GT(litIn(300, 170, 600, 178), 0) << "page 3's last line at y 170"; });
    pressAt(stepStartMs(72) + 200, {F10});
    ASSERT_TRUE(run());
}

TEST_F(Title, SoundAndLevelKeysActWithoutStoppingTheWalk) {
    pressAt(1000, {F3, F4}); // in step 2: read one at each of the next two steps' ends
    headless::at(stepStartMs(3) + 10, [] {
        EXPECT_EQ(gs.soundOn, 0);
        EXPECT_EQ(gs.startLevel, 1) << "F4 waits for the next step";
        EXPECT_LT(litIn(160, 191, 164, 199), 45) << "the F3 box offers Sound at once";
    });
    headless::at(stepStartMs(4) + 10, [] { EXPECT_EQ(gs.startLevel, 2); });
    headless::at(stepStartMs(5) + 250, [] {
        auto [row, col] = walkSquare(5);
        EXPECT_EQ(px(centreX(col), centreY(row)), 1) << "the walk goes on";
    });
    pressAt(stepStartMs(6) + 100, {'x'});
    ASSERT_TRUE(run());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(tones(stepStartMs(3) - 10, stepStartMs(8)).size(), 0u) << "silent from step 3";
}

// With sound off every square lasts the same: the screen is the same at the same moments.
TEST_F(Title, SilentWalkKeepsTheSameTiming) {
    std::vector<std::vector<uint8_t>> screens[2];
    for (int16_t sound : {1, 0}) {
        freshRun();
        gs.soundOn = sound;
        for (int64_t t : {stepStartMs(40) + 20, WALK_MS - 30, WALK_MS + 400, WALK_MS + 1200})
            headless::at(t, [&screens, sound] {
                screens[sound].emplace_back(&framebuffer[0][0], &framebuffer[189][0]);
            });
        pressAt(WALK_MS + 1300, {ESC});
        ASSERT_TRUE(run());
    }
    EXPECT_EQ(screens[0], screens[1]);
}

TEST_F(Title, AKeyMidStepActsWhenTheStepEnds) {
    pressAt(stepStartMs(2) + 100, {'x'});
    ASSERT_TRUE(run());
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(headless::nowMs(), stepStartMs(3), 2);
    auto [row, col] = walkSquare(2);
    EXPECT_EQ(px(centreX(col), centreY(row)), 0) << "its square is blanked first";
}

TEST_F(Title, KeysFromBeforeAreDiscarded) {
    press({'x', ENTER});
    pressAt(stepStartMs(2) + 100, {ESC});
    ASSERT_TRUE(run());
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(headless::nowMs(), stepStartMs(3), 2);
}

// Untouched, the walk ends in the explosion and the title begins again.
TEST_F(Title, AnUntouchedWalkExplodesAndStartsAgain) {
    int litAtLastStep = 0;
    headless::onSoundChange([&litAtLastStep](const headless::SoundChange& c) {
        if (c.hz == 28) litAtLastStep = litIn(0, 0, 639, 199);
    });
    headless::at(WALK_MS + 800 + 250, [] {
        EXPECT_EQ(px(centreX(12), centreY(9)), 1) << "the first square again";
        EXPECT_EQ(px(300, 13), 1) << "with the record line";
    });
    pressAt(WALK_MS + 800 + 300, {ESC});
    ASSERT_TRUE(run());
    // The explosion's falling tone, then the first beep of the new walk.
    std::vector<int> after = tones(WALK_MS - 5, WALK_MS + 2000);
    ASSERT_EQ(after.size(), 73u);
    for (int i = 0; i < 72; ++i) EXPECT_EQ(after[static_cast<size_t>(i)], 99 - i);
    EXPECT_EQ(after.back(), 100);
    EXPECT_EQ(litAtLastStep, 640 * 200) << "the explosion's last step fills the screen";
}

// The explosion takes only the 0 of an extended key; its scan code is read by the next pass's
// first step, so F1 opens help then.
TEST_F(Title, AFunctionKeyDuringTheExplosionActsAfterTheNextFirstStep) {
    pressAt(WALK_MS + 200, {F1});
    int64_t helpAt = 0;
    for (int64_t t = WALK_MS + 300; t < WALK_MS + 2000; t += 20)
        headless::at(t, [&helpAt] {
            if (!helpAt && litIn(80, 20, 540, 29) > 4400) helpAt = headless::nowMs();
        });
    pressAt(WALK_MS + 2100, {ESC});
    pressAt(WALK_MS + 2300, {ESC});
    ASSERT_TRUE(run());
    EXPECT_EQ(result, 0);
    // The explosion stopped after its step at 200 ms; the next pass's first step is 9 ticks.
    EXPECT_GT(helpAt, WALK_MS + 200 + 9 * TICK - 60);
    EXPECT_LT(helpAt, WALK_MS + 200 + 9 * TICK + 60);
}

// On this screen a character is the function key with its code.
TEST_F(Title, KeysAndTheCharactersThatShareTheirCodes) {
    struct Case {
        const char* name;
        std::vector<Press> keys;
        int16_t result;
        int16_t soundOn, startLevel, keyUp;
        bool helpShown;
    } cases[] = {
        {"Enter plays", {ENTER}, 1, 1, 1, 72, false},
        {"an arrow plays", {UP}, 1, 1, 1, 72, false},
        {"d plays", {'d'}, 1, 1, 1, 72, false},
        {"Esc leaves", {ESC}, 0, 1, 1, 72, false},
        {"F10 leaves", {F10}, 0, 1, 1, 72, false},
        {"D leaves", {'D'}, 0, 1, 1, 72, false},
        {"= is sound", {'=', ESC}, 0, 0, 1, 72, false},
        {"> is the level", {'>', ESC}, 0, 1, 2, 72, false},
        {"; is help", {';', ESC, ESC}, 0, 1, 1, 72, true},
        {"F1 is help", {F1, ESC, ESC}, 0, 1, 1, 72, true},
        {"< is key settings", {'<', 'w', 's', 'a', 'd', 'b', ESC}, 0, 1, 1, 'w', false},
    };
    for (const Case& c : cases) {
        freshRun();
        bool helpShown = false;
        // A key at each step's middle: one is read at each step's end.
        for (size_t i = 0; i < c.keys.size(); ++i)
            pressAt(stepStartMs(static_cast<int>(i)) + 200, {c.keys[i]});
        for (int64_t t = 600; t < 600 + 9 * TICK * static_cast<double>(c.keys.size()); t += 50)
            headless::at(t, [&helpShown] { helpShown |= litIn(80, 20, 540, 29) > 4400; });
        ASSERT_TRUE(run()) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(gs.soundOn, c.soundOn) << c.name;
        EXPECT_EQ(gs.startLevel, c.startLevel) << c.name;
        EXPECT_EQ(gs.keyUp, c.keyUp) << c.name;
        EXPECT_EQ(helpShown, c.helpShown) << c.name;
        headless::clearPending(); // the looks for help past the end
    }
}
