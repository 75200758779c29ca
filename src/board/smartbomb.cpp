#include "smartbomb.h"

#include "board.h"
#include "state/gamestate.h"
#include "ui/effects.h"

namespace {

// Clockwise from the top-left.
constexpr int NEIGHBOURS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                  {1, 1},   {1, 0},  {1, -1}, {0, -1}};

} // namespace

void fireSmartBomb(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    if (gs.smartBombs <= 0) return;
    int blown = 0;
    for (const auto& n : NEIGHBOURS) {
        auto r = static_cast<int16_t>(row + n[0]), c = static_cast<int16_t>(col + n[1]);
        if (r < 1 || r > rows || c < 1 || c > cols || board.explored[r][c] != 0) continue;
        if (board.contents[r][c] != CELL_KEY) board.contents[r][c] = CELL_EMPTY;
        board.explored[r][c] = 1;
        cellExplosion(r, c);
        ++blown;
    }
    if (blown > 0) --gs.smartBombs;
}
