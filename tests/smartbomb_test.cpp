/*
 * Checks which squares a smart bomb opens, in what order, and what it leaves alone, on a 7 by 10
 * board. Each test starts from a fresh level and calls fire(), which queues looks at the board on
 * the headless clock and then runs the blast. Tests that fire more than once call SetUp() again
 * first, because fire() relies on the clock standing at 0.
 */
#include "board/smartbomb.h"
#include "helpers.h"
#include "platform/input/keyboard.h"
#include "play/actions.h"

#include <memory>

namespace {

class SmartBomb : public ::testing::Test {
  protected:
    void SetUp() override { freshLevel(); }
    // The squares blown up, in the order their flashes played (each flash lasts 250 ms).
    static std::vector<std::pair<int, int>> fire(int16_t row, int16_t col) {
        struct Seen {
            Board before;
            std::vector<std::pair<int, int>> order;
        };
        // Shared because every queued copy of the lambda must update the same snapshot; that way a
        // square is recorded once, at the first look that sees it changed.
        auto seen = std::make_shared<Seen>(Seen{board, {}});
        auto look = [seen] {
            for (int r = 1; r <= 9; ++r)
                for (int c = 1; c <= 28; ++c)
                    if (board.explored[r][c] != seen->before.explored[r][c]) {
                        seen->order.emplace_back(r, c);
                        seen->before.explored[r][c] = board.explored[r][c];
                    }
        };
        // Looks fall mid-flash, at 125, 375, up to 1875 ms, one for each of eight possible
        // neighbours. Two squares seen in one look would be listed in row order, not blast order.
        for (int64_t t = pc::headless::nowMs() + 125; t < 8 * 250; t += 250)
            pc::headless::at(t, look);
        fireSmartBomb(row, col, 7, 10);
        look();
        pc::headless::clearPending(); // the looks past the last flash
        return seen->order;
    }
};

using Squares = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(SmartBomb, CornerAndEdgeInClockwiseOrder) {
    EXPECT_EQ(fire(1, 1), (Squares{{1, 2}, {2, 2}, {2, 1}}));
    EXPECT_EQ(gs.smartBombs, GameState{}.smartBombs - 1);
    SetUp();
    // Column 10 is the last, so the three neighbours in column 11 are skipped.
    EXPECT_EQ(fire(4, 10), (Squares{{3, 9}, {3, 10}, {5, 10}, {5, 9}, {4, 9}}));
    SetUp();
    EXPECT_EQ(fire(4, 5),
              (Squares{{3, 4}, {3, 5}, {3, 6}, {4, 6}, {5, 6}, {5, 5}, {5, 4}, {4, 4}}));
    EXPECT_EQ(board.explored[4][5], 0) << "the player's own square is never touched";
}

TEST_F(SmartBomb, RemovesBombsItemsAndTheExitCodeButNeverTheKey) {
    board.contents[5][8] = CELL_BOMB;
    board.contents[5][9] = CELL_BOMB;
    board.contents[5][10] = CELL_KEY;
    board.contents[7][9] = CELL_ITEM;
    board.contents[6][9] = CELL_ITEM; // under the player
    board.contents[3][8] = CELL_BOMB; // out of reach: stays
    // Counts (3, 8), (5, 8) and (5, 9); only the first survives the blast, leaving 1.
    EXPECT_EQ(countAdjacentBombs(4, 8, 7, 10), 3);
    fire(6, 9);
    EXPECT_EQ(board.contents[5][8], CELL_EMPTY);
    EXPECT_EQ(board.contents[5][9], CELL_EMPTY);
    EXPECT_EQ(board.contents[5][10], CELL_KEY);
    EXPECT_EQ(board.contents[7][9], CELL_EMPTY);
    EXPECT_EQ(board.contents[6][9], CELL_ITEM) << "the player's square";
    EXPECT_EQ(board.contents[7][10], CELL_EMPTY) << "the exit code goes; the exit still works";
    EXPECT_EQ(board.contents[3][8], CELL_BOMB);
    EXPECT_EQ(countAdjacentBombs(4, 8, 7, 10), 1) << "numbers drop";
    // The key's square is opened too, although the key stays.
    EXPECT_EQ(board.explored[5][8] & board.explored[7][10] & board.explored[5][10], 1);
}

TEST_F(SmartBomb, ExploredNeighboursOrNoBombsLeaveEverythingAlone) {
    for (auto& row : board.explored)
        for (auto& cell : row) cell = 1;
    board.contents[1][2] = CELL_BOMB;
    fire(1, 1);
    EXPECT_EQ(gs.smartBombs, GameState{}.smartBombs) << "nothing blew up: not used";
    EXPECT_EQ(board.contents[1][2], CELL_BOMB);
    // The clock has not moved, so no flash was played.
    EXPECT_EQ(pc::headless::nowMs(), 0);

    SetUp();
    gs.smartBombs = 0;
    board.explored[1][2] = 0;
    fire(1, 1);
    EXPECT_EQ(board.explored[1][2], 0);
    EXPECT_EQ(gs.smartBombs, 0);
}

TEST_F(SmartBomb, KeysPressedDuringTheFlashesAreDiscarded) {
    // 300 ms falls within the second of three flashes.
    pressAt(300, {'a', 'b'});
    fire(1, 1);
    EXPECT_FALSE(pc::keyPressed());
    EXPECT_TRUE(pc::headless::soundLog().size() >= 6u) << "a thud per square";
}
