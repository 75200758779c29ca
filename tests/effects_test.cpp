/*
 * Checks the explosions and the found-item notices by what they leave behind: the speaker log, the
 * virtual time spent, the pixels on the screen and the keys still in the buffer. Keys are
 * scheduled before the effect is called, since the call returns only when it has finished. A key's
 * time therefore decides whether it cuts an effect short, is flushed or ends the wait.
 */
#include "board/items.h"
#include "helpers.h"
#include "platform/input/keyboard.h"
#include "ui/effects.h"
#include "ui/frame.h"

using namespace pc;

namespace {

class Effects : public ::testing::Test {
  protected:
    void SetUp() override { freshLevel(); }
};

// The first x inside the notice boxes (past their left outline) where a row band is lit.
int firstLitX(int y1, int y2) {
    for (int x = 21; x < 640; ++x)
        if (litIn(x, y1, x, y2)) return x;
    return -1;
}

} // namespace

TEST_F(Effects, BigExplosionFallsInPitchAndFillsTheScreen) {
    bigExplosion(0);
    const auto& log = headless::soundLog();
    ASSERT_EQ(log.size(), 73u) << "72 pitches and the silence";
    int64_t waited = 0;
    // The pitch falls from 99 to 28 Hz while the delay shrinks from 20 ms, with xr at 10, to 1 ms,
    // with xr at 365. Entry i + 1 exists even for the last step, as the silence follows it.
    for (int i = 0; i < 72; ++i) {
        EXPECT_EQ(log[static_cast<size_t>(i)].hz, 99 - i);
        int xr = 10 + 5 * i;
        int64_t step = log[static_cast<size_t>(i) + 1].ms - log[static_cast<size_t>(i)].ms;
        // The step's delay and its key test, and after the last step the test for a key to eat.
        EXPECT_EQ(step, 20 - xr / 19 + 1 + (i == 71)) << "step " << i;
        waited += 20 - xr / 19;
    }
    EXPECT_EQ(waited, 764);
    EXPECT_EQ(log.back().hz, 0);
    EXPECT_EQ(litIn(0, 0, 639, 199), 640 * 200);
}

TEST_F(Effects, AWaitingKeyCutsTheExplosionShortAndLeavesItsScanCode) {
    press({F1});
    bigExplosion(0);
    // The first step's 20 ms delay, its key test and the test before eating the key add up to 22.
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"0 99", "22 off"}));
    EXPECT_TRUE(keyPressed());
    EXPECT_EQ(getch(), 59) << "only the first byte was taken";
    EXPECT_EQ(px(320, 100), 1);
    EXPECT_EQ(px(0, 0), 0) << "the first ellipse stays drawn";

    freshRun();
    press({'a', 'b'});
    // With 1 as the argument a waiting key does not stop the explosion.
    bigExplosion(1);
    EXPECT_EQ(headless::soundLog().size(), 73u) << "played to its end";
    EXPECT_EQ(getch(), 'b') << "one byte consumed at the end";
}

TEST_F(Effects, CellExplosionThudsThenFallsSilentAndBlanksTheSquare) {
    // The square is filled first, so that the blanking at the end can be seen.
    setfillstyle(1, 1);
    bar(121, 38, 137, 54);
    // Discs change every 50 ms, so 120 ms falls within the third.
    headless::at(120, [] { EXPECT_EQ(px(129 + 3, 46), 1) << "the third disc"; });
    pressAt(60, {'x'});
    cellExplosion(1, 1);
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"0 50", "100 off"}));
    // The flush polls twice: once finding the 'x' and once finding the buffer empty.
    EXPECT_EQ(headless::nowMs(), 250 + 2) << "five delays of 50 ms and the flush";
    EXPECT_EQ(litIn(121, 38, 137, 54), 0);
    EXPECT_FALSE(keyPressed()) << "keys pressed during the flash are gone";
}

TEST_F(Effects, ItemNoticeShowsItsKindPlaysItsJingleAndWaits) {
    struct Case {
        int16_t kind;
        // Each kind's message starts at its own x, which tells the texts apart without reading
        // them; the unlisted kind 7 starts where the bomb's does.
        int messageX;
    } cases[] = {{ITEM_MAP, 105}, {ITEM_LIFE, 91}, {ITEM_TIME, 88}, {ITEM_BOMB, 100}, {7, 100}};
    for (const Case& c : cases) {
        for (int16_t soundOn : {1, 0}) {
            freshRun();
            gs.soundOn = soundOn;
            pressAt(100, {'z'}); // pressed during the jingle: discarded
            pressAt(1000, {UP});
            setfillstyle(1, 1);
            bar(100, 100, 200, 150); // the play area is cleared first
            int64_t start = headless::nowMs();
            showItemFound(c.kind);
            EXPECT_EQ(firstLitX(95, 102), c.messageX) << "kind " << c.kind;
            EXPECT_GT(litIn(95, 110, 330, 117), 0) << "the prompt";
            EXPECT_EQ(litIn(100, 130, 200, 150), 0);
            // The pixels are joined with &, so one dark pixel makes the result 0.
            EXPECT_EQ(px(412, 125) & px(415, 128) & px(20, 80), 1) << "the box";
            // This holds with sound off too, so the silent notice also lasts past the early key at
            // 100 ms before it flushes.
            EXPECT_EQ(headless::nowMs(), 1000) << "waits for a key";
            EXPECT_EQ(getch(), 72) << "an extended key leaves its scan code";
            if (soundOn) {
                std::vector<std::string> expected = {
                    std::to_string(start) + " 100", std::to_string(start + 200) + " 400",
                    std::to_string(start + 400) + " 600", std::to_string(start + 800) + " off"};
                EXPECT_EQ(soundLines(), expected);
            } else {
                EXPECT_TRUE(soundLines().empty());
            }
        }
    }
}

TEST_F(Effects, KeyNoticeDrawsTheKeyAndPlaysItsJingleTwice) {
    pressAt(2000, {'k'});
    showKeyFound();
    // One round is 100 ms at 300 Hz and 200 ms at 700 Hz; a 20 ms gap parts the two rounds, which
    // ends the second at 620.
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"0 300", "100 700", "300 off", "320 300",
                                                      "420 700", "620 off"}));
    EXPECT_EQ(headless::nowMs(), 2000);
    // Ring outside, its hole, the shaft into the ring, the bit and three teeth.
    EXPECT_EQ(px(257, 85), 1);
    EXPECT_EQ(px(240, 85), 0);
    EXPECT_EQ(px(254, 85), 1) << "the hole's outline";
    EXPECT_EQ(px(240, 71) & px(240, 99), 1);
    // Full areas are expected, 76 columns by 5 rows here, so a single dark pixel fails the check.
    EXPECT_EQ(litIn(150, 83, 225, 87), 76 * 5);
    EXPECT_EQ(litIn(150, 80, 170, 84), 21 * 5);
    EXPECT_EQ(px(150, 77) & px(160, 77) & px(170, 77), 1);
    EXPECT_EQ(px(155, 78) + px(165, 78), 0) << "gaps between the teeth";
    EXPECT_EQ(px(20, 40) & px(372, 135) & px(375, 138), 1);
    EXPECT_GT(litIn(80, 120, 300, 127), 0);

    freshRun();
    gs.soundOn = 0;
    pressAt(10, {'q'});
    pressAt(700, {'k'});
    showKeyFound();
    EXPECT_TRUE(soundLines().empty());
    EXPECT_EQ(headless::nowMs(), 700) << "the same 620 ms, silent; the early key was flushed";
}
