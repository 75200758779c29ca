#include "helpers.h"

#include <cstring>

namespace {

// The generator and the level algorithm written out again from their rules, draw for draw, to
// check the game's boards against.
struct Reference {
    uint32_t state;
    int draw() {
        state = state * 22695477u + 1u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

struct RefBoard {
    int cell[10][29] = {};
    int keyDraws = 0; // key positions drawn, 1 when the first pair was taken
    bool saw32767 = false;
};

RefBoard referenceLevel(uint16_t seed, int level, int rows, int cols) {
    Reference g{seed};
    RefBoard b;
    int k = (30 - level) / 2;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            b.cell[r][c] = g.draw() % k == 0 ? 1 : (g.draw() % 70 == 0 ? 2 : 0);
    b.cell[1][1] = 0;
    if (level < 10) b.cell[1][2] = b.cell[2][1] = b.cell[2][2] = 0;
    for (;;) {
        int dr = g.draw(), dc = g.draw();
        b.saw32767 = b.saw32767 || dr == 32767 || dc == 32767;
        int row = rows * dr / 32767 + 1, col = cols * dc / 32767 + 1;
        ++b.keyDraws;
        if ((row == 1 && col == 1) || (row == rows && col == cols) || row > rows || col > cols)
            continue;
        b.cell[row][col] = 3;
        break;
    }
    b.cell[rows][cols] = 5;
    return b;
}

void generateAt(int64_t seconds, int level, int rows, int cols) {
    freshRun();
    pc::headless::setCalendar(seconds);
    generateLevel(static_cast<int16_t>(level), static_cast<int16_t>(rows),
                  static_cast<int16_t>(cols));
}

} // namespace

TEST(Board, GenerationFollowsTheAlgorithmDrawForDraw) {
    struct Case {
        int level, rows, cols;
    } cases[] = {{1, 7, 10},  {4, 8, 12},  {9, 9, 14}, {10, 9, 14},
                 {15, 9, 16}, {19, 9, 18}, {20, 9, 28}};
    for (const Case& c : cases)
        for (int64_t seconds : {1000000000LL, 1700000123LL, 65536LL * 7 + 11}) {
            generateAt(seconds, c.level, c.rows, c.cols);
            RefBoard ref = referenceLevel(static_cast<uint16_t>(seconds), c.level, c.rows, c.cols);
            for (int r = 1; r <= c.rows; ++r)
                for (int col = 1; col <= c.cols; ++col)
                    ASSERT_EQ(board.contents[r][col], ref.cell[r][col])
                        << "level " << c.level << " seconds " << seconds << " at " << r << ","
                        << col;
        }
}

TEST(Board, StartKeyAndExitHoldOnEverySeed) {
    for (int seed = 0; seed < 3000; ++seed) {
        int level = 1 + seed % 20;
        int rows = level == 20 ? 9 : 7 + seed % 3, cols = level == 20 ? 28 : 10 + 2 * (seed % 5);
        generateAt(seed, level, rows, cols);
        ASSERT_EQ(board.contents[1][1], CELL_EMPTY);
        if (level < 10) {
            for (auto [r, c] : {std::pair{1, 2}, {2, 1}, {2, 2}})
                ASSERT_TRUE(board.contents[r][c] == CELL_EMPTY || board.contents[r][c] == CELL_KEY);
        }
        ASSERT_EQ(board.contents[rows][cols], CELL_EXIT);
        int keys = 0, exits = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                keys += board.contents[r][c] == CELL_KEY;
                exits += board.contents[r][c] == CELL_EXIT;
                ASSERT_EQ(board.explored[r][c], 0);
            }
        ASSERT_EQ(keys, 1) << seed;
        ASSERT_EQ(exits, 1) << seed;
    }
}

// A key draw of 32767 would put the key one past the edge; the pair is drawn again.
TEST(Board, KeyDrawOf32767IsDrawnAgain) {
    int found = -1;
    for (int seed = 0; seed < 65536 && found < 0; ++seed) {
        RefBoard ref = referenceLevel(static_cast<uint16_t>(seed), 1, 7, 10);
        if (ref.saw32767) found = seed;
    }
    ASSERT_GE(found, 0);
    generateAt(found, 1, 7, 10);
    RefBoard ref = referenceLevel(static_cast<uint16_t>(found), 1, 7, 10);
    EXPECT_GT(ref.keyDraws, 1);
    int keys = 0;
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 10; ++c) keys += board.contents[r][c] == CELL_KEY;
    EXPECT_EQ(keys, 1);
    for (int c = 0; c <= 28; ++c) EXPECT_NE(board.contents[8][c], CELL_KEY);
    for (int r = 0; r <= 9; ++r) EXPECT_NE(board.contents[r][11], CELL_KEY);
}

TEST(Board, RetryOnLevelTwentyStartsUnexplored) {
    generateAt(5, 20, 9, 28);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 28; ++c) board.explored[r][c] = 1;
    generateLevel(20, 9, 28);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 28; ++c) ASSERT_EQ(board.explored[r][c], 0);
}

TEST(Board, ScannerCountsOnlyBombsInsideTheBoard) {
    freshRun();
    // 7 x 10, everything a bomb but the squares probed around.
    for (int r = 0; r <= 9; ++r)
        for (int c = 0; c <= 28; ++c) board.contents[r][c] = CELL_BOMB;
    EXPECT_EQ(isBombAt(0, 5, 7, 10), 0);
    EXPECT_EQ(isBombAt(5, 0, 7, 10), 0);
    EXPECT_EQ(isBombAt(8, 5, 7, 10), 0);
    EXPECT_EQ(isBombAt(5, 11, 7, 10), 0);
    EXPECT_EQ(isBombAt(7, 10, 7, 10), 1);
    EXPECT_EQ(countAdjacentBombs(1, 1, 7, 10), 3) << "a corner";
    EXPECT_EQ(countAdjacentBombs(7, 10, 7, 10), 3);
    EXPECT_EQ(countAdjacentBombs(1, 5, 7, 10), 5) << "an edge";
    EXPECT_EQ(countAdjacentBombs(4, 10, 7, 10), 5);
    EXPECT_EQ(countAdjacentBombs(4, 5, 7, 10), 8);
    // Keys, items and the exit are no bombs; the square's own content does not count.
    for (int r = 3; r <= 5; ++r)
        for (int c = 4; c <= 6; ++c) board.contents[r][c] = CELL_EMPTY;
    board.contents[3][4] = CELL_KEY;
    board.contents[3][5] = CELL_ITEM;
    board.contents[5][6] = CELL_EXIT;
    board.contents[4][5] = CELL_BOMB;
    EXPECT_EQ(countAdjacentBombs(4, 5, 7, 10), 0);
}
