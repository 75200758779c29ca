// Players for the headless backend, which read what is on the board and the screen and play
// through the keyboard alone.
#pragma once
#include "helpers.h"

#include <cstring>
#include <deque>
#include <utility>

using Square = std::pair<int, int>;

// The shortest walk from one square to another over squares the test allows, as the squares
// in order (the first step first); empty when there is none.
template <class Allowed>
std::vector<Square> shortestWalk(Square from, Square to, int rows, int cols, Allowed allowed) {
    int prev[BOARD_ROWS + 2][BOARD_COLS + 2];
    std::memset(prev, -1, sizeof prev);
    std::deque<Square> queue{from};
    prev[from.first][from.second] = 4;
    const int dr[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
    while (!queue.empty()) {
        auto [r, c] = queue.front();
        queue.pop_front();
        for (int d = 0; d < 4; ++d) {
            int nr = r + dr[d], nc = c + dc[d];
            if (nr < 1 || nr > rows || nc < 1 || nc > cols || prev[nr][nc] >= 0) continue;
            if (Square{nr, nc} != to && !allowed(nr, nc)) continue;
            prev[nr][nc] = d;
            queue.emplace_back(nr, nc);
        }
    }
    std::vector<Square> path;
    if (prev[to.first][to.second] < 0) return path;
    for (Square at = to; at != from;) {
        path.insert(path.begin(), at);
        int d = prev[at.first][at.second];
        at = {at.first - dr[d], at.second - dc[d]};
    }
    return path;
}

// The arrow that moves from one square to the next.
inline pc::Key arrowTowards(Square from, Square to) {
    if (to.first < from.first) return UP;
    if (to.first > from.first) return DOWN;
    return to.second < from.second ? LEFT : RIGHT;
}
