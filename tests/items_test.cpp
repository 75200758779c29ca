#include "board/items.h"
#include "helpers.h"
#include "platform/input/keyboard.h"
#include "play/actions.h"
#include "ui/frame.h"

#include <algorithm>

using namespace pc;

namespace {

int16_t awardAt(int64_t seconds, int16_t level) {
    freshRun();
    headless::setCalendar(seconds);
    gs.level = level;
    pressAt(900, {'k'});
    return awardItem();
}

} // namespace

// The kinds the draws give for a few calendar seconds, worked out from the rules once by hand;
// second 0's first draw gives a map, which from level 15 on is passed over.
TEST(Items, KindsFollowTheDrawsAndTheirCounters) {
    struct Case {
        int64_t seconds;
        int16_t below15, from15;
    } cases[] = {{SECOND_OF_MAP, ITEM_MAP, ITEM_TIME},
                 {SECOND_OF_BOMB, ITEM_BOMB, ITEM_BOMB},
                 {SECOND_OF_TIME, ITEM_TIME, ITEM_TIME},
                 {SECOND_OF_LIFE, ITEM_LIFE, ITEM_LIFE},
                 {65536 + SECOND_OF_LIFE, ITEM_LIFE, ITEM_LIFE}};
    for (const Case& c : cases)
        for (int16_t level : {14, 15}) {
            int16_t kind = awardAt(c.seconds, level);
            EXPECT_EQ(kind, level < 15 ? c.below15 : c.from15) << c.seconds << " at " << level;
            EXPECT_EQ(gs.lives, GameState{}.lives + (kind == ITEM_LIFE));
            EXPECT_EQ(gs.smartBombs, GameState{}.smartBombs + (kind == ITEM_BOMB));
        }
}

TEST(Items, SameSecondSameKind) {
    for (int64_t seconds : {4242, 77777, 123456}) {
        freshRun();
        headless::setCalendar(seconds);
        gs.level = 3;
        pressAt(850, {'a'});
        pressAt(1700, {'b'});
        int16_t first = awardItem();  // seeded at 0 ms
        int16_t second = awardItem(); // seeded at 850 ms, the same second
        EXPECT_EQ(first, second) << seconds;
    }
}

class Bonus : public ::testing::Test {
  protected:
    void SetUp() override {
        freshLevel();
        drawMenuBar();
    }
};

TEST_F(Bonus, CountedOutOrPaidAtOnceTheSame) {
    gs.level = 20;
    runTimeBonus(37, 7, 10);
    EXPECT_EQ(gs.score, 740);
    const auto& log = headless::soundLog();
    ASSERT_EQ(log.size(), 2u * 37 + 1) << "a two-tone chirp a unit, then silence";
    for (size_t i = 0; i + 1 < log.size(); ++i) EXPECT_EQ(log[i].hz, i % 2 ? 1000 : 3005);
    // Two ticks a unit; the first unit begins between two ticks.
    for (size_t i = 4; i + 1 < log.size(); i += 2)
        EXPECT_NEAR(log[i].ms - log[i - 2].ms, 2 * 54.9, 2);
    EXPECT_EQ(litIn(FKEY_BAR), 0) << "no function keys during the count";
    EXPECT_EQ(litIn(574, 21, 629, 59), 0) << "the timer shows 0";
    EXPECT_EQ(board.explored[3][3], 1) << "revealed";

    freshRun();
    gs.level = 20;
    pressAt(100, {'x'});  // within the first 300 ms: flushed, the count runs
    pressAt(1000, {'y'}); // stops the count at the end of its unit
    runTimeBonus(37, 7, 10);
    EXPECT_EQ(gs.score, 740);
    int chirps =
        static_cast<int>(std::count_if(headless::soundLog().begin(), headless::soundLog().end(),
                                       [](const auto& c) { return c.hz == 3005; }));
    EXPECT_GT(chirps, 3);
    EXPECT_LT(chirps, 37);
    EXPECT_FALSE(keyPressed()) << "the stopping key is discarded";
}

TEST_F(Bonus, NothingLeftPaysNothingButStillPauses) {
    gs.level = 9;
    runTimeBonus(0, 7, 10);
    EXPECT_EQ(gs.score, 0);
    EXPECT_TRUE(headless::soundLog().empty());
    EXPECT_GE(headless::nowMs(), 600);
    EXPECT_LE(headless::nowMs(), 605);
    EXPECT_EQ(board.explored[1][1], 1);
}

// Enough boosters make level x units larger than 16 bits can hold; the rest is still paid.
TEST_F(Bonus, RestPaidAtOnceIsNotTruncated) {
    gs.level = 20;
    gs.score = 10;
    pressAt(320, {'s'}); // after the first pause: stops the count in its first unit
    runTimeBonus(3000, 7, 10);
    EXPECT_EQ(gs.score, 10 + 20 * 3000);
}
