// What reaches the player's screen: every change is presented before the game waits, and a
// change that answers a key at once.
#include "helpers.h"
#include "platform/input/keyboard.h"
#include "play/playloop.h"
#include "ui/effects.h"
#include "ui/frame.h"

using namespace pc;

TEST(Presents, EveryChangeIsOnScreenWhenTheGameWaits) {
    freshLevel();
    drawMenuBar();
    drawTimerFrame();
    board.contents[1][3] = CELL_KEY;
    pressAt(30, {DOWN});
    // A move answers a key: on screen by the next poll, not a refresh later.
    pressAt(35, {UP});
    headless::at(41, [] { EXPECT_TRUE(screenShown()) << "the step back up"; });
    pressAt(100, {RIGHT, RIGHT});
    // The key notice holds for its jingle (delays) and waits for a key: shown throughout.
    headless::at(400, [] { EXPECT_TRUE(screenShown()) << "the key notice during its jingle"; });
    headless::at(900, [] { EXPECT_TRUE(screenShown()) << "the key notice waiting"; });
    pressAt(1000, {ENTER});
    pressAt(1100, {ESC});
    headless::at(1200, [] { EXPECT_TRUE(screenShown()) << "the pause dialog"; });
    pressAt(1300, {ESC});
    ASSERT_FALSE(runsDry([] { playLevel(1, 7, 10); }));
}

TEST(Presents, ADrawingWithoutAKeyWaitsForTheNextRefreshAtMost) {
    freshRun();
    keyPressed();
    const int before = headless::presents();
    bar(10, 10, 20, 20);
    bar(600, 150, 610, 160); // two places in one frame
    for (int i = 0; i < 17 && headless::presents() == before; ++i) keyPressed();
    EXPECT_EQ(headless::presents(), before + 1) << "within a refresh of 16.7 ms";
    EXPECT_TRUE(screenShown());
}
