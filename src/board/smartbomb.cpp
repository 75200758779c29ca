/*
 * Splits a smart bomb into listing the squares, blowing up each one and paying for it; the list
 * must come first, because a blown-up square counts as explored and would no longer be found.
 */
#include "smartbomb.h"

#include "board.h"
#include "state/gamestate.h"

namespace {

// Clockwise from the top-left.
constexpr int NEIGHBOURS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                  {1, 1},   {1, 0},  {1, -1}, {0, -1}};

} // namespace

int16_t smartBombTargets(int16_t row, int16_t col, int16_t rows, int16_t cols,
                         int16_t squares[8][2]) {
    if (gs.smartBombs <= 0) return 0;
    int16_t n = 0;
    for (const auto& d : NEIGHBOURS) {
        auto r = static_cast<int16_t>(row + d[0]), c = static_cast<int16_t>(col + d[1]);
        // The range tests come before the board is read. From (1, 1) on a larger unexplored board
        // the result is (1, 2), (2, 2), (2, 1).
        if (r < 1 || r > rows || c < 1 || c > cols || board.explored[r][c] != 0) continue;
        squares[n][0] = r;
        squares[n][1] = c;
        ++n;
    }
    return n;
}

void blowUpSquare(int16_t row, int16_t col) {
    if (board.contents[row][col] != CELL_KEY) board.contents[row][col] = CELL_EMPTY;
    board.explored[row][col] = 1;
}

void spendSmartBomb(int16_t blown) {
    if (blown > 0) --gs.smartBombs;
}
