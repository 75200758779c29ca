/*
 * Plays the game-over screen against scripted keys and a virtual clock, then judges it by pixels,
 * the global state and the saved file. Keys and timed checks must be scheduled before
 * gameOverScreen is called, because they come due while it waits. The tests cover no score, a
 * score equal to the record and one that beats it, the last over a table of typed names.
 */
#include "helpers.h"
#include "records/gameover.h"
#include "ui/frame.h"

#include <cstring>
#include <fstream>

using namespace pc;

namespace {

class GameOver : public ::testing::Test {
  protected:
    void SetUp() override {
        freshRun();
        gs.level = 3;
        drawMenuBar();
    }
};

} // namespace

TEST_F(GameOver, NoScoreNoScreen) {
    setfillstyle(1, 1);
    // Lights the whole play area first, so that a count of 0 afterwards shows the call cleared it.
    bar(0, 9, 535, 189);
    gameOverScreen();
    EXPECT_EQ(litIn(PLAY_AREA), 0);
    EXPECT_EQ(pc::headless::nowMs(), 0) << "nothing waits";
}

TEST_F(GameOver, ScoreEqualToTheRecordShowsTheBox) {
    gs.score = gs.recordScore = 120;
    pressAt(100, {'a'}); // during the pause: discarded
    pressAt(500, {'b'});
    headless::at(300, [] {
        // Pixels read as 0 or 1, so the & gives 1 only when all three are lit.
        EXPECT_EQ(px(50, 50) & px(300, 125) & px(303, 128), 1);
        EXPECT_GT(litIn(65, 75, 180, 82), 0) << "Your score was:";
        EXPECT_GT(litIn(205, 75, 228, 82), 0) << "120";
        EXPECT_GT(litIn(60, 100, 290, 107), 0);
    });
    gameOverScreen();
    EXPECT_EQ(pc::headless::nowMs(), 500) << "waited for the fresh key";
    EXPECT_STREQ(gs.recordName, "Nobody");
    EXPECT_EQ(gs.recordScore, 120);
}

struct Entry {
    const char* name;
    std::vector<Press> keys;
    std::string expected;
    friend void PrintTo(const Entry& c, std::ostream* os) { *os << c.name; }
};

class RecordEntry : public GameOver, public ::testing::WithParamInterface<Entry> {};

TEST_P(RecordEntry, TakesTheName) {
    gs.score = 121;
    gs.recordScore = 120;
    press({'z'}); // waiting before the entry: discarded
    pressAt(100, GetParam().keys);
    headless::at(50, [] { EXPECT_EQ(gs.recordScore, 121) << "the record is set before typing"; });
    gameOverScreen();
    EXPECT_EQ(std::string(gs.recordName), GetParam().expected);
    // On disk at once: a crash or a kill after the entry keeps it.
    std::ifstream saved("fusewalk.dat", std::ios::binary);
    std::string line;
    std::getline(saved, line);
    EXPECT_EQ(line, GetParam().expected + "\r");
    std::getline(saved, line);
    EXPECT_EQ(line, "121\r");
    // The field shows exactly the name, 8 pixels a character from x 255.
    std::vector<int> shown;
    // Columns are counted before the screen is cleared for the reference drawing. Ten characters
    // end at x 334, so the range also catches leftovers on either side.
    for (int x = 251; x < 338; ++x) shown.push_back(litIn(x, 70, x, 79));
    cleardevice();
    settextstyle(2, 0, 1);
    for (size_t i = 0; i < GetParam().expected.size(); ++i) {
        // One character a call, because the small font's own advance is narrower than the field's
        // 8 pixels.
        char one[2] = {GetParam().expected[i], 0};
        outtextxy(255 + 8 * static_cast<int>(i), 70, one);
    }
    std::vector<int> expected;
    for (int x = 251; x < 338; ++x) expected.push_back(litIn(x, 70, x, 79));
    EXPECT_EQ(shown, expected);
}

// In the eleventh-key case the field is full at 1234567890, so X is dropped and Backspace removes
// the 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordEntry,
    ::testing::Values(
        Entry{"typed", {'A', 'n', 'n', ENTER}, "Ann"},
        Entry{"backspace", {'A', 'n', 'n', BACKSPACE, ENTER}, "An"},
        Entry{"letter into the freed place", {'A', 'n', 'n', BACKSPACE, 'e', ENTER}, "Ane"},
        Entry{"esc deletes too", {'A', 'b', ESC, ESC, 'c', ENTER}, "c"},
        Entry{"delete with nothing typed", {BACKSPACE, ESC, 'x', ENTER}, "x"},
        Entry{"extended keys ignored", {'A', UP, F1, 'b', ENTER}, "Ab"},
        Entry{"eleventh ignored, then backspace",
              {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'X', BACKSPACE, ENTER},
              "123456789"},
        Entry{"enter at once", {ENTER}, ""}),
    CaseName());
