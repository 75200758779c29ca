/*
 * Tests board generation and the bomb scanner directly on the global board, without playing a
 * level. Generation is driven by the calendar second, which generateAt sets before each board, so
 * a given second can be compared with a known result. One test compares whole boards, one checks
 * the placing rules over 3000 seeds, one repeats a level on a used board, and the last fills the
 * board by hand to probe the edges.
 */
#include "helpers.h"
#include "play/actions.h"

#include <cstring>

namespace {

// The calendar must be set before generateLevel, as the expected boards belong to particular
// seconds.
void generateAt(int64_t seconds, int level, int rows, int cols) {
    freshRun();
    pc::headless::setCalendar(seconds);
    generateLevel(static_cast<int16_t>(level), static_cast<int16_t>(rows),
                  static_cast<int16_t>(cols));
}

} // namespace

// Boards worked out from the rules once, by hand, for a few calendar seconds: the bomb
// divisor of the level, one or two draws a square, the start cleared (and its neighbours below
// level 10), the key, the exit.
TEST(Board, GenerationGivesTheBoardsOfTheRules) {
    // Each string is a board row from the top, one digit a square. The seconds include 65536 * 7 +
    // 11 = 458763, which is too large for 16 bits.
    struct Case {
        int64_t seconds;
        int level, rows, cols;
        std::vector<std::string> cells;
    } cases[] = {
        {1000000000,
         1,
         7,
         10,
         {"0000001000", "0001300000", "0000000000", "0000000000", "0000001120", "0000010000",
          "0000000005"}},
        {1700000123,
         10,
         9,
         14,
         {"00000000000000", "00100000100000", "01000000001001", "00100000000000", "00002000000000",
          "00100301010000", "00000100000000", "01000000010000", "00000000000005"}},
        {65536 * 7 + 11,
         20,
         9,
         28,
         {"0010001002001011000000111000", "0000001100011001000010000001",
          "0001002000000111000010000000", "0000100011000001110000021001",
          "0100101000100000010000001001", "0000000000010010000100001000",
          "3000100100100100000000001000", "0000100100001100000010000100",
          "0110000000000100100000010015"}},
        // The first key draw of second 975 is 32767, one past the edge: the pair is drawn
        // again and lands on (7, 6).
        {975,
         1,
         7,
         10,
         {"0000000000", "0000000000", "0000000000", "0000000100", "0000000000", "0000000000",
          "0000030005"}},
    };
    for (const Case& c : cases) {
        generateAt(c.seconds, c.level, c.rows, c.cols);
        for (int r = 1; r <= c.rows; ++r) {
            std::string row;
            // Turns the number a square holds into its digit, so a mismatch prints as a readable
            // row.
            for (int col = 1; col <= c.cols; ++col)
                row += static_cast<char>('0' + board.contents[r][col]);
            // Board rows count from 1 and the strings from 0, hence r - 1. EXPECT lets the loop go
            // on, so every differing row is reported.
            EXPECT_EQ(row, c.cells[static_cast<size_t>(r - 1)])
                << "second " << c.seconds << ", row " << r;
        }
    }
}

TEST(Board, StartKeyAndExitHoldOnEverySeed) {
    for (int seed = 0; seed < 3000; ++seed) {
        int level = 1 + seed % 20;
        // Sizes vary with the seed: 7 to 9 rows and 10 to 18 columns, except level 20 with its
        // fixed 9 x 28. Seed 44, for example, gives level 5 on a 9 x 18 board.
        int rows = level == 20 ? 9 : 7 + seed % 3, cols = level == 20 ? 28 : 10 + 2 * (seed % 5);
        generateAt(seed, level, rows, cols);
        ASSERT_EQ(board.contents[1][1], CELL_EMPTY);
        // Below level 10 the three neighbours of the start may hold the key but neither a bomb nor
        // an item.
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
        // Exactly one key also shows that the exit in the far corner has not overwritten it.
        ASSERT_EQ(keys, 1) << seed;
        ASSERT_EQ(exits, 1) << seed;
    }
}

TEST(Board, RetryOnLevelTwentyStartsUnexplored) {
    generateAt(5, 20, 9, 28);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 28; ++c) board.explored[r][c] = 1;
    // Called directly, not through generateAt, so that the clearing seen below comes from
    // generateLevel and not from freshRun.
    generateLevel(20, 9, 28);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 28; ++c) ASSERT_EQ(board.explored[r][c], 0);
}

TEST(Board, ScannerCountsOnlyBombsInsideTheBoard) {
    freshRun();
    // 7 x 10, everything a bomb but the squares probed around.
    for (int r = 0; r <= 9; ++r)
        for (int c = 0; c <= 28; ++c) board.contents[r][c] = CELL_BOMB;
    // These four squares lie just outside a 7 x 10 board but do hold bombs, so only the bounds
    // check can give 0.
    EXPECT_EQ(isBombAt(0, 5, 7, 10), 0);
    EXPECT_EQ(isBombAt(5, 0, 7, 10), 0);
    EXPECT_EQ(isBombAt(8, 5, 7, 10), 0);
    EXPECT_EQ(isBombAt(5, 11, 7, 10), 0);
    EXPECT_EQ(isBombAt(7, 10, 7, 10), 1);
    // All eight places around the corner hold bombs in the array, but five are off the board,
    // which leaves 3.
    EXPECT_EQ(countAdjacentBombs(1, 1, 7, 10), 3) << "a corner";
    EXPECT_EQ(countAdjacentBombs(7, 10, 7, 10), 3);
    EXPECT_EQ(countAdjacentBombs(1, 5, 7, 10), 5) << "an edge";
    EXPECT_EQ(countAdjacentBombs(4, 10, 7, 10), 5);
    EXPECT_EQ(countAdjacentBombs(4, 5, 7, 10), 8);
    // Keys, items and the exit are no bombs; the square's own content does not count.
    for (int r = 3; r <= 5; ++r)
        for (int c = 4; c <= 6; ++c) board.contents[r][c] = CELL_EMPTY;
    // A key, an item and the exit now stand among the eight neighbours, the rest are empty, and
    // the middle square is itself a bomb. A count of 0 therefore covers both rules at once.
    board.contents[3][4] = CELL_KEY;
    board.contents[3][5] = CELL_ITEM;
    board.contents[5][6] = CELL_EXIT;
    board.contents[4][5] = CELL_BOMB;
    EXPECT_EQ(countAdjacentBombs(4, 5, 7, 10), 0);
}
