/*
 * Fills the shared board with a level's random squares, then answers questions about it and
 * changes it as the player moves. Generation comes first, since the other functions read or
 * overwrite what it left in the board. Progress that outlives a square, such as the key and the
 * score, goes into gs.
 */
#include "board.h"

#include "platform/time/random.h"
#include "platform/time/timer.h"
#include "state/gamestate.h"

#include <cstring>

Board board;

void generateLevel(int16_t level, int16_t rows, int16_t cols) {
    std::memset(board.explored, 0, sizeof board.explored);
    pc::srand(static_cast<uint16_t>(pc::calendarSeconds()));
    // One square in k is a bomb on average: level 0 gives 15, level 10 gives 10, level 28 gives 1,
    // a bomb everywhere. Level 29 would make k zero and the modulo below divide by zero.
    const int k = (30 - level) / 2;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            if (pc::rand() % k == 0)
                board.contents[r][c] = CELL_BOMB;
            else
                board.contents[r][c] = pc::rand() % 70 == 0 ? CELL_ITEM : CELL_EMPTY;
        }
    board.contents[1][1] = CELL_EMPTY;
    // With these three cleared, the start square counts no adjacent bombs.
    if (level < 10) board.contents[1][2] = board.contents[2][1] = board.contents[2][2] = CELL_EMPTY;
    // A draw of 32767 lands one past the edge; the start and the exit are never the key's.
    int row, col;
    do {
        row = static_cast<int>(static_cast<int32_t>(rows) * pc::rand() / 32767 + 1);
        col = static_cast<int>(static_cast<int32_t>(cols) * pc::rand() / 32767 + 1);
    } while ((row == 1 && col == 1) || (row == rows && col == cols) || row > rows || col > cols);
    // Written after the fill, so the key replaces any bomb or item drawn there.
    board.contents[row][col] = CELL_KEY;
    board.contents[rows][cols] = CELL_EXIT;
}

int16_t isBombAt(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    // The range tests must come first: countAdjacentBombs passes squares beyond the edges.
    return row >= 1 && row <= rows && col >= 1 && col <= cols &&
           board.contents[row][col] == CELL_BOMB;
}

int16_t countAdjacentBombs(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    int16_t n = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (dr || dc)
                n = static_cast<int16_t>(n + isBombAt(static_cast<int16_t>(row + dr),
                                                      static_cast<int16_t>(col + dc), rows, cols));
    return n;
}

int16_t exploreSquare(int16_t row, int16_t col) {
    if (board.explored[row][col] != 0) return 0;
    board.explored[row][col] = 1;
    // The point is only returned; gs.score is not touched here.
    return gs.level > 0 ? 1 : 0;
}

void takeItem(int16_t row, int16_t col) {
    board.contents[row][col] = CELL_EMPTY;
}

void takeKey(int16_t row, int16_t col) {
    board.contents[row][col] = CELL_EMPTY;
    gs.keyFound = 1;
}

void placeGrid(int16_t level) {
    if (level < 1) gs.gridLeft = gs.gridTop = 15;
}

void revealAll(int16_t rows, int16_t cols) {
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) board.explored[r][c] = 1;
}

void addToScore(int32_t points) {
    gs.score =
        static_cast<int32_t>(static_cast<uint32_t>(gs.score) + static_cast<uint32_t>(points));
}
