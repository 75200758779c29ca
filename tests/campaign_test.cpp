/*
 * Plays the campaign on the headless device's virtual clock and compares the boards an automatic
 * player met with the expected sizes and positions. The player looks at the game state every 50
 * ms, rewrites each fresh board into one it can finish, lose or quit, and schedules the keys for
 * it, logging boards and story scenes as it goes. Its choices must be set before run(), which
 * starts the watch, plays the campaign and then drops the events left over.
 */
#include "helpers.h"
#include "play/playloop.h"
#include "shell/campaign.h"

namespace {

// One board as the player met it; rows and cols are the exit's position on the board. The
// defaulted comparison and PrintTo let googletest compare whole vectors and print a readable
// difference.
struct Attempt {
    int level, rows, cols, gridLeft, gridTop;
    bool operator==(const Attempt&) const = default;
    friend void PrintTo(const Attempt& a, std::ostream* os) {
        *os << "level " << a.level << ", " << a.rows << " x " << a.cols << " at (" << a.gridLeft
            << ", " << a.gridTop << ")";
    }
};

// Plays every level it is shown: on each fresh board it clears a path along the top row and
// down the right column, puts the key next to the start, and walks it; keys to skip the
// notice, the bonus count and the end wait follow. Levels listed in `dieOn` are lost once.
class AutoPlayer {
  public:
    std::vector<Attempt> attempts;
    // A level listed twice is lost twice, since each loss removes one entry.
    std::vector<int> dieOn;
    int quitOn = 0;
    std::vector<int> scenes; // the level each story scene came before

    void start() {
        board.explored[0][0] = 1; // only a generation clears it
        tick();
    }

  private:
    // Negative until a scene has been noted since the last board. Only the sign is tested, so a
    // scene that many ticks see is logged once.
    int64_t sceneMs = -1;

    void tick() {
        const int64_t now = pc::headless::nowMs();
        // explored[0][0] lies outside every board and is cleared by each generation.
        if (board.explored[0][0] == 0 && gs.inGame == 1) {
            board.explored[0][0] = 1;
            sceneMs = -1;
            newBoard();
        } else if (gs.inGame == 1 && sceneMs < 0 && px(5, 4) == 0 && litIn(10, 10, 400, 16) > 0) {
            // A scene's heading on a screen without the title bar: its prompt comes at 10 s.
            sceneMs = now;
            scenes.push_back(gs.level);
            pressAt(now + 10500, {'k'});
        }
        // The watch re-arms itself for an hour of virtual time at most, so it cannot feed a stuck
        // run with events for ever.
        if (now < 3600000) pc::headless::at(now + 50, [this] { tick(); });
    }
    void newBoard() {
        int rows = 0, cols = 0;
        // The exit's square gives the board's size, and must be found before the path is cleared
        // over it.
        for (int r = 1; r <= BOARD_ROWS; ++r)
            for (int c = 1; c <= BOARD_COLS; ++c)
                if (board.contents[r][c] == CELL_EXIT) rows = r, cols = c;
        attempts.push_back({gs.level, rows, cols, gs.gridLeft, gs.gridTop});
        for (int c = 1; c <= cols; ++c) board.contents[1][c] = CELL_EMPTY;
        for (int r = 1; r <= rows; ++r) board.contents[r][cols] = CELL_EMPTY;
        // The column loop has just blanked this square, so the exit is put back.
        board.contents[rows][cols] = CELL_EXIT;
        int64_t t = pc::headless::nowMs() + 60;
        auto it = std::find(dieOn.begin(), dieOn.end(), gs.level);
        if (it != dieOn.end()) {
            dieOn.erase(it);
            board.contents[1][2] = CELL_BOMB;
            pressAt(t, {RIGHT});
            pressAt(t + 1500, {'k'});
            return;
        }
        if (gs.level == quitOn) {
            pressAt(t, {27, 27});
            return;
        }
        board.contents[1][2] = CELL_KEY;
        pressAt(t, {RIGHT});
        pressAt(t + 700, {'k'});
        std::vector<Press> path;
        for (int c = 3; c <= cols; ++c) path.push_back(RIGHT);
        for (int r = 2; r <= rows; ++r) path.push_back(DOWN);
        // Ten keys at a time, 100 ms apart, so a batch fits the fifteen-key buffer. On a 9 x 28
        // board the path is 26 steps right and 8 down: 34 keys, sent at t + 800, 900, 1000 and
        // 1100.
        for (size_t i = 0; i < path.size(); i += 10)
            pressAt(t + 800 + static_cast<int64_t>(i) * 10,
                    std::vector<Press>(path.begin() + static_cast<long>(i),
                                       path.begin() +
                                           static_cast<long>(std::min(i + 10, path.size()))));
        pressAt(t + 1500, {'k'}); // pays the bonus at once
        pressAt(t + 2200, {'k'}); // cuts the end wait short
    }
};

class Campaign : public ::testing::Test {
  protected:
    AutoPlayer player;
    void SetUp() override { freshRun(); }
    void run(int16_t startLevel) {
        gs.startLevel = startLevel;
        player.start();
        ASSERT_FALSE(runsDry([] { runCampaign(); }));
        pc::headless::clearPending(); // the player's watch ends with the game
    }
};

} // namespace

TEST_F(Campaign, BoardsGrowEveryFourthLevelFromTheStart) {
    run(1);
    std::vector<Attempt> expected;
    for (int level = 1; level <= 20; ++level) {
        // Level 13 has step 3: rows stop at 9, columns reach 16, left is 75, and top stays at 17
        // because its step is capped at 2.
        int step = level / 4;
        int rows = std::min(7 + step, 9), cols = 10 + 2 * step;
        int top = 37 - 10 * std::min(step, 2), left = 120 - 15 * step;
        // The last level leaves the formula, which would give 20 columns at left 45.
        if (level == 20) cols = 28, left = 10;
        expected.push_back({level, rows, cols, left, top});
    }
    EXPECT_EQ(player.attempts, expected);
    EXPECT_EQ(player.scenes, (std::vector<int>{10, 15, 20}));
    EXPECT_EQ(gs.level, 21);
    EXPECT_EQ(gs.lives, GameState{}.lives);
    EXPECT_EQ(gs.inGame, 1);
}

TEST_F(Campaign, GrowthCountsFromTheStartingLevel) {
    run(4);
    ASSERT_GE(player.attempts.size(), 1u);
    EXPECT_EQ(player.attempts[0], (Attempt{4, 8, 12, 105, 27})) << "a start at 4 grows at once";
    freshRun();
    // The new player takes the old one's address, which scheduled ticks hold; run() has already
    // cleared those.
    player = AutoPlayer{};
    run(5);
    // From a start at 5 the first growth comes at 8, so level 16 has grown three times to 16
    // columns; a start at 1 makes it 18.
    std::vector<Attempt> expected = {{5, 7, 10, 120, 37}, {8, 8, 12, 105, 27}, {12, 9, 14, 90, 17},
                                     {16, 9, 16, 75, 17}, {19, 9, 16, 75, 17}, {20, 9, 28, 10, 17}};
    for (const Attempt& e : expected)
        EXPECT_NE(std::find(player.attempts.begin(), player.attempts.end(), e),
                  player.attempts.end())
            << "level " << e.level;
}

TEST_F(Campaign, ALostLifeReplaysTheLevelAtItsSize) {
    player.dieOn = {8, 10, 20};
    gs.lives = 4;
    run(1);
    std::vector<Attempt> eights, twenties;
    for (const Attempt& a : player.attempts) {
        if (a.level == 8) eights.push_back(a);
        if (a.level == 20) twenties.push_back(a);
    }
    EXPECT_EQ(eights, (std::vector<Attempt>{{8, 9, 14, 90, 17}, {8, 9, 14, 90, 17}}));
    EXPECT_EQ(twenties, (std::vector<Attempt>{{20, 9, 28, 10, 17}, {20, 9, 28, 10, 17}}));
    auto twelve = std::find_if(player.attempts.begin(), player.attempts.end(),
                               [](const Attempt& a) { return a.level == 12; });
    ASSERT_NE(twelve, player.attempts.end());
    // Growth at 4 and 8, and none for the retry of 8, makes this the third: 10 + 2 * 3 columns.
    EXPECT_EQ(*twelve, (Attempt{12, 9, 16, 75, 17})) << "the next growth comes at 12";
    EXPECT_EQ(player.scenes, (std::vector<int>{10, 15, 20})) << "none again on a retry";
    EXPECT_EQ(gs.lives, 1);
    EXPECT_EQ(gs.level, 21);
}

TEST_F(Campaign, AGameStartedAtTenBeginsWithTheFirstScene) {
    run(10);
    ASSERT_GE(player.attempts.size(), 1u);
    EXPECT_EQ(player.attempts[0], (Attempt{10, 7, 10, 120, 37}));
    EXPECT_EQ(player.scenes, (std::vector<int>{10, 15, 20}));
}

TEST_F(Campaign, LastLifeLostOrQuitEndsTheGame) {
    player.dieOn = {2, 2, 2};
    run(2);
    EXPECT_EQ(player.attempts.size(), 3u);
    EXPECT_EQ(gs.lives, 0);
    EXPECT_EQ(gs.level, 2);

    freshRun();
    player = AutoPlayer{};
    player.quitOn = 3;
    run(1);
    // Levels 1 and 2 are won, and the third board is the one quit.
    EXPECT_EQ(player.attempts.size(), 3u);
    EXPECT_EQ(gs.lives, 0) << "the pause dialog's quit, no life taken";
    EXPECT_EQ(gs.level, 3);
}
