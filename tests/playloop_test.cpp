#include "helpers.h"
#include "platform/input/keyboard.h"
#include "platform/seam/backend.h"
#include "platform/sound/speaker.h"
#include "play/playloop.h"
#include "ui/frame.h"

#include <algorithm>

using namespace pc;

namespace {

class PlayLoop : public ::testing::Test {
  protected:
    int16_t result = -1;

    // An empty 7 x 10 board at the game's origin, the exit in its corner, the frame drawn.
    void SetUp() override {
        freshLevel();
        drawMenuBar();
        drawTimerFrame();
    }
    // Plays the level; true if it ended by itself rather than waiting for keys that never came.
    bool play() {
        return !runsDry([&] { result = playLevel(gs.level, 7, 10); });
    }
    static std::vector<int> tones() {
        std::vector<int> t;
        for (const auto& c : headless::soundLog())
            if (c.hz) t.push_back(c.hz);
        return t;
    }
};

} // namespace

TEST_F(PlayLoop, WalkToTheKeyAndTheExitClearsTheLevel) {
    board.contents[1][3] = CELL_KEY;
    pressAt(30, {RIGHT, RIGHT});
    pressAt(1000, {ENTER}); // dismisses the key notice
    pressAt(1100,
            {RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN});
    ASSERT_TRUE(play());
    EXPECT_EQ(result, LEVEL_CLEARED);
    EXPECT_EQ(gs.keyFound, 1);
    EXPECT_EQ(board.contents[1][3], CELL_EMPTY) << "the key is picked up";
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 10; ++c) EXPECT_EQ(board.explored[r][c], 1) << "revealed at the end";
    // 16 squares walked, and the bonus: one point a unit left on level 1. The notice's time
    // counts toward the running unit, so only that one unit was lost.
    int bonus = gs.score - 16;
    EXPECT_EQ(bonus, 149);
    // The count chirps 3000 then 1000 Hz, a tick each, and leaves the timer at 0.
    std::vector<int> t = tones();
    long chirps = std::count(t.begin(), t.end(), 3005);
    EXPECT_EQ(chirps, bonus);
    EXPECT_EQ(std::count(t.begin(), t.end(), 1000), bonus);
    EXPECT_EQ(litIn(574, 21, 629, 59), 0) << "a single digit 0 in the timer box";
}

TEST_F(PlayLoop, SteppingOnABombLosesTheLevel) {
    board.contents[1][2] = CELL_BOMB;
    pressAt(30, {RIGHT});
    ASSERT_TRUE(play());
    EXPECT_EQ(result, LEVEL_LOST);
    EXPECT_EQ(gs.score, 2) << "the start and the bomb square";
    // The big explosion's falling pitch, then the revealed board for 60 ticks.
    std::vector<int> t = tones();
    ASSERT_GE(t.size(), 72u);
    EXPECT_EQ(t[t.size() - 72], 99);
    EXPECT_EQ(t.back(), 28);
    EXPECT_NEAR(headless::nowMs(), 30 + 764 + 60 * 54.9, 120);
    // The marker stands on the fatal square with its B, on the redrawn frame.
    EXPECT_GT(litIn(142, 41, 152, 51), 60);
    EXPECT_LT(litIn(145, 43, 152, 50), 64);
    EXPECT_GT(litIn(0, 190, 88, 199), 0) << "the function-key bar is back";
    EXPECT_GT(litIn(TIMER_DIGITS), 0) << "and the timer's value";
}

TEST_F(PlayLoop, AKeyCutsTheEndWaitShortAndIsDiscarded) {
    board.contents[1][2] = CELL_BOMB;
    pressAt(30, {RIGHT});
    pressAt(1500, {'q'});
    ASSERT_TRUE(play());
    EXPECT_NEAR(headless::nowMs(), 1500, 5);
    EXPECT_FALSE(keyPressed());
}

TEST_F(PlayLoop, TimerRunsOutAfterItsUnitsWithRisingBeeps) {
    ASSERT_TRUE(play());
    EXPECT_EQ(result, LEVEL_LOST);
    std::vector<int> t = tones();
    ASSERT_EQ(t.size(), 150u + 72u) << "a beep a unit, then the explosion";
    // 150 to 101: 100 Hz; 100 to 76: 140; 75 to 11: 180; then 200 up to 380.
    EXPECT_EQ(std::count(t.begin(), t.begin() + 150, 100), 50);
    EXPECT_EQ(std::count(t.begin(), t.begin() + 150, 140), 25);
    EXPECT_EQ(std::count(t.begin(), t.begin() + 150, 180), 65);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t[140 + static_cast<size_t>(i)], 200 + 20 * i);
    // Units of 9 ticks: the level ends after 150 of them.
    const auto& log = headless::soundLog();
    int64_t lastBeep = 0;
    for (const auto& c : log)
        if (c.hz == 380) lastBeep = c.ms;
    EXPECT_NEAR(lastBeep, 149 * 9 * 54.925, 60);
    EXPECT_NEAR(log[2].ms - log[0].ms, 9 * 54.925, 60) << "one unit from beep to beep";
}

TEST_F(PlayLoop, StepsAgainstTheEdgeDoNothing) {
    gs.timerStart = 25;
    pressAt(30, {UP, LEFT});
    std::vector<uint8_t> before;
    headless::at(60, [&] { before.assign(&framebuffer[0][0], &framebuffer[0][0] + 640 * 200); });
    headless::at(90, [&] {
        EXPECT_TRUE(std::equal(before.begin(), before.end(), &framebuffer[0][0]));
        EXPECT_EQ(gs.score, 1);
    });
    pressAt(200, {DOWN, DOWN, RIGHT});
    headless::at(300, [] {
        EXPECT_EQ(board.explored[3][2], 1);
        EXPECT_EQ(gs.score, 4);
    });
    pressAt(400, {ESC, ESC});
    ASSERT_TRUE(play());
    EXPECT_EQ(result, LEVEL_QUIT);
}

TEST_F(PlayLoop, PauseDialogResumesOnAnyKeyButEscQuits) {
    pressAt(30, {ESC});
    headless::at(100, [] {
        EXPECT_TRUE(litIn(DIALOG_STRIP) > 0 && px(413, 83) && px(23, 116)) << "the box";
        EXPECT_EQ(litIn(FKEY_BAR), 0) << "the function keys are gone";
    });
    pressAt(200, {F10}); // F10 resumes; its second byte is dropped
    headless::at(300, [] {
        EXPECT_FALSE(keyPressed());
        EXPECT_GT(litIn(FKEY_BAR), 0) << "the frame is back";
        EXPECT_EQ(litIn(TIMER_DIGITS), 0) << "the timer box is empty until the unit ends";
    });
    headless::at(900, [] { EXPECT_GT(litIn(TIMER_DIGITS), 0); });
    pressAt(1000, {F10});
    pressAt(1100, {ESC});
    ASSERT_TRUE(play());
    EXPECT_EQ(result, LEVEL_QUIT);
    EXPECT_EQ(gs.lives, 0);
    EXPECT_EQ(board.explored[7][10], 0) << "no reveal after quitting";
    EXPECT_NEAR(headless::nowMs(), 1100, 3) << "no explosion or wait";
}

// A hidden browser tab asks for a pause: the level pauses as F10 would, mid-beep too, and the
// pause waits for the player; a request withdrawn before the next pass never pauses.
TEST_F(PlayLoop, APauseRequestOfTheDevicePausesAsF10) {
    headless::at(30, [] { requestPause(true); });
    headless::at(100, [] {
        EXPECT_TRUE(litIn(DIALOG_STRIP) > 0 && px(413, 83)) << "the pause dialog";
        EXPECT_EQ(pc::speakerDivisor(), 0u) << "the speaker is silent";
    });
    headless::at(5000, [] {
        EXPECT_GT(litIn(DIALOG_STRIP), 0) << "still paused";
        requestPause(false);
    });
    pressAt(5100, {SPACE}); // answers the dialog: no smart bomb
    headless::at(5200, [] {
        EXPECT_GT(litIn(FKEY_BAR), 0) << "the level again";
        requestPause(true);
        requestPause(false);
    });
    headless::at(5400, [] { EXPECT_GT(litIn(FKEY_BAR), 0) << "no pause"; });
    pressAt(5500, {ESC, ESC});
    ASSERT_TRUE(play());
    EXPECT_EQ(result, LEVEL_QUIT);
    EXPECT_EQ(gs.smartBombs, GameState{}.smartBombs)
        << "the Space that answered the pause dialog fired a smart bomb too";
}

TEST_F(PlayLoop, SoundKeyTogglesDuringPlay) {
    pressAt(30, {F3});
    headless::at(60, [] { EXPECT_EQ(gs.soundOn, 0); });
    pressAt(100, {ESC, ESC});
    ASSERT_TRUE(play());
    EXPECT_EQ(gs.soundOn, 0);
    EXPECT_LT(litIn(160, 191, 164, 199), 45) << "the F3 box offers Sound";
}

TEST_F(PlayLoop, SilentWithSoundOffUntilItIsSwitchedOn) {
    gs.soundOn = 0;
    gs.timerStart = 25;
    pressAt(2000, {F3}); // some unit's first ticks or later: its beep or the next one sounds
    pressAt(4000, {ESC, ESC});
    ASSERT_TRUE(play());
    const auto& log = headless::soundLog();
    ASSERT_FALSE(log.empty());
    EXPECT_GE(log.front().ms, 2000);
}

TEST_F(PlayLoop, RedefinedKeysAndArrowsBothMove) {
    gs.keyUp = 'w';
    gs.keyDown = 's';
    gs.keyLeft = 'a';
    gs.keyRight = 'd';
    pressAt(30, {'d', RIGHT, 's', DOWN});
    headless::at(200, [] {
        EXPECT_EQ(board.explored[1][3], 1);
        EXPECT_EQ(board.explored[3][3], 1);
        EXPECT_EQ(gs.score, 5);
    });
    pressAt(250, {'a', 'w', LEFT, UP});
    headless::at(400, [] {
        EXPECT_EQ(board.explored[3][2] & board.explored[2][2] & board.explored[2][1], 1);
        EXPECT_EQ(board.explored[1][1], 1);
        EXPECT_EQ(gs.score, 8) << "(1, 1) was explored already";
        EXPECT_EQ(px(129, 46), 1) << "the marker back on (1, 1)";
    });
    pressAt(500, {ESC, ESC});
    ASSERT_TRUE(play());
}

TEST_F(PlayLoop, KeysWaitingAtTheStartAreDiscarded) {
    press({RIGHT, DOWN});
    pressAt(100, {ESC, ESC});
    ASSERT_TRUE(play());
    EXPECT_EQ(gs.score, 1) << "only the start square";
}

TEST_F(PlayLoop, ExitWithoutTheKeyDoesNothing) {
    board.contents[1][2] = CELL_KEY;
    board.contents[1][1] = CELL_EMPTY;
    // Straight down and along the bottom to the exit, without the key.
    pressAt(30, {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT,
                 RIGHT, RIGHT, RIGHT});
    headless::at(500, [] { EXPECT_EQ(gs.keyFound, 0); });
    pressAt(600, {ESC, ESC});
    ASSERT_TRUE(play());
    EXPECT_EQ(result, LEVEL_QUIT);
}

TEST_F(PlayLoop, ArrowThatDismissesTheKeyNoticeMovesThePlayer) {
    board.contents[1][2] = CELL_KEY;
    pressAt(30, {RIGHT});
    pressAt(1000, {DOWN}); // its 0 closes the notice, its 80 moves down
    headless::at(1100, [] {
        EXPECT_EQ(gs.keyFound, 1);
        EXPECT_EQ(board.explored[2][2], 1);
        EXPECT_EQ(board.explored[3][2], 0) << "the level goes on, nothing revealed";
        EXPECT_EQ(px(147, 64), 1) << "the marker at the centre of (2, 2)";
        EXPECT_EQ(px(129, 46), 0) << "and no longer on (1, 1)";
    });
    pressAt(1200, {ESC, ESC});
    ASSERT_TRUE(play());
}

// Help, and key settings, stop the level; leaving them brings the play screen back.
TEST_F(PlayLoop, HelpAndKeySettingsComeBackToThePlayScreen) {
    pressAt(30, {F1});
    headless::at(200, [] {
        EXPECT_GT(litIn(80, 20, 540, 29), 4400) << "the help window's title strip";
        EXPECT_EQ(litIn(FKEY_BAR), 0) << "no function keys under help";
    });
    pressAt(300, {ESC});
    headless::at(400, [] {
        EXPECT_GT(litIn(FKEY_BAR), 0) << "the function keys are back";
        EXPECT_EQ(px(120, 37) & px(300, 163), 1) << "and the grid's corners";
        EXPECT_EQ(px(300, 25), 0) << "the window has gone";
        EXPECT_EQ(px(129, 46), 1) << "the marker on (1, 1)";
    });
    pressAt(500, {F2, 'w', 's', 'a', 'd', 'b'});
    headless::at(700, [] {
        EXPECT_EQ(gs.keyUp, 'w');
        EXPECT_EQ(gs.keyBomb, 'b');
        EXPECT_EQ(px(445, 40), 0) << "the key panel has gone";
        EXPECT_EQ(px(120, 37), 1) << "the grid is back";
    });
    pressAt(800, {'d'});
    headless::at(900, [] { EXPECT_EQ(board.explored[1][2], 1) << "the new key moves"; });
    pressAt(1000, {ESC, ESC});
    ASSERT_TRUE(play());
}

TEST_F(PlayLoop, AreaMapRevealsTheBoardAndLaterStepsScoreNothing) {
    headless::setCalendar(SECOND_OF_MAP);
    board.contents[1][2] = CELL_ITEM;
    pressAt(30, {RIGHT});
    pressAt(1000, {'k'});
    headless::at(1100, [] {
        for (int r = 1; r <= 7; ++r)
            for (int c = 1; c <= 10; ++c) EXPECT_EQ(board.explored[r][c], 1);
        EXPECT_EQ(board.contents[1][2], CELL_EMPTY);
        EXPECT_EQ(gs.score, 2);
    });
    pressAt(1200, {DOWN, DOWN});
    headless::at(1300, [] { EXPECT_EQ(gs.score, 2) << "nothing left unexplored"; });
    pressAt(1400, {ESC, ESC});
    ASSERT_TRUE(play());
}

TEST_F(PlayLoop, TimerBoosterAndLifeBoosterShowAtOnce) {
    headless::setCalendar(SECOND_OF_TIME);
    board.contents[1][2] = CELL_ITEM;
    pressAt(30, {RIGHT});
    pressAt(1000, {'k'});
    std::vector<int> timerBox;
    headless::at(1100, [&] {
        for (int y = 21; y < 60; ++y)
            for (int x = 541; x < 630; ++x) timerBox.push_back(px(x, y));
    });
    pressAt(1200, {ESC, ESC});
    ASSERT_TRUE(play());
    drawTimerValue(199); // 150, one unit lost to the notice, and 50 more
    std::vector<int> expected;
    for (int y = 21; y < 60; ++y)
        for (int x = 541; x < 630; ++x) expected.push_back(px(x, y));
    EXPECT_EQ(timerBox, expected);

    SetUp();
    headless::setCalendar(SECOND_OF_LIFE);
    board.contents[1][2] = CELL_ITEM;
    pressAt(30, {RIGHT});
    pressAt(1000, {'k'});
    headless::at(1100, [] { EXPECT_EQ(gs.lives, GameState{}.lives + 1); });
    pressAt(1200, {ESC, ESC});
    ASSERT_TRUE(play());

    // An arrow that dismisses the item notice is discarded whole: the player stays.
    SetUp();
    headless::setCalendar(SECOND_OF_BOMB);
    board.contents[1][2] = CELL_ITEM;
    pressAt(30, {RIGHT});
    pressAt(1000, {DOWN});
    headless::at(1100, [] {
        EXPECT_EQ(board.explored[2][2], 0);
        EXPECT_EQ(gs.smartBombs, GameState{}.smartBombs + 1);
    });
    pressAt(1200, {ESC, ESC});
    ASSERT_TRUE(play());
}

TEST_F(PlayLoop, SmartBombKeyRedrawsEvenWithoutBombs) {
    gs.smartBombs = 0;
    headless::at(100, [] {
        setfillstyle(1, 1);
        bar(121, 56, 300, 163); // scribble over the board
    });
    pressAt(200, {' '});
    headless::at(300, [] {
        EXPECT_LT(litIn(139, 56, 155, 72), 17 * 17) << "squares drawn again";
        EXPECT_EQ(gs.smartBombs, 0);
    });
    pressAt(400, {ESC, ESC});
    ASSERT_TRUE(play());
}

TEST_F(PlayLoop, BlownUpKeySquareStillGivesTheKey) {
    board.contents[2][2] = CELL_KEY;
    board.contents[1][2] = CELL_BOMB;
    pressAt(30, {' '});
    headless::at(900, [] {
        EXPECT_EQ(board.contents[1][2], CELL_EMPTY);
        EXPECT_EQ(board.contents[2][2], CELL_KEY);
        EXPECT_EQ(board.explored[2][2], 1);
        EXPECT_EQ(gs.smartBombs, GameState{}.smartBombs - 1);
    });
    pressAt(1000, {DOWN, RIGHT});
    pressAt(2500, {'k'});
    headless::at(2600, [] { EXPECT_EQ(gs.keyFound, 1); });
    pressAt(2700, {ESC, ESC});
    ASSERT_TRUE(play());
}

// On a 2 x 2 board with a timer of one unit: the key notice outlasts the unit, and the arrow
// that closes it steps onto the exit in the pass in which the timer reaches 0.
TEST_F(PlayLoop, ExitComesBeforeTheTimerInTheSamePass) {
    gs.timerStart = 1;
    board.contents[1][2] = CELL_KEY;
    board.contents[2][2] = CELL_EXIT;
    pressAt(30, {RIGHT});
    pressAt(1000, {DOWN});
    ASSERT_FALSE(runsDry([&] { result = playLevel(1, 2, 2); }));
    EXPECT_EQ(result, LEVEL_CLEARED);
    EXPECT_EQ(gs.score, 3) << "three squares and no time bonus";
}

TEST_F(PlayLoop, SoundSwitchedOnEarlyInAUnitStartsItsBeep) {
    // The second unit begins at tick 9 (494 ms); its beep window ends at tick 12 (659 ms).
    struct Case {
        int64_t pressMs, firstToneAfter, firstToneBefore;
    } cases[] = {{550, 549, 560}, {700, 980, 1000}};
    for (const Case& c : cases) {
        SetUp();
        gs.soundOn = 0;
        pressAt(c.pressMs, {F3});
        pressAt(1200, {ESC, ESC});
        ASSERT_TRUE(play());
        const auto& log = headless::soundLog();
        ASSERT_FALSE(log.empty());
        EXPECT_GT(log.front().ms, c.firstToneAfter) << "F3 at " << c.pressMs;
        EXPECT_LT(log.front().ms, c.firstToneBefore) << "F3 at " << c.pressMs;
        EXPECT_EQ(log.front().hz, 100);
    }
}
