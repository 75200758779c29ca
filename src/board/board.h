// The board of the current level: its generation and its rules, which draw nothing.
#pragma once
#include <cstdint>

constexpr int BOARD_ROWS = 9;
constexpr int BOARD_COLS = 28;

constexpr int16_t CELL_EMPTY = 0;
constexpr int16_t CELL_BOMB = 1;
constexpr int16_t CELL_ITEM = 2;
constexpr int16_t CELL_KEY = 3;
constexpr int16_t CELL_EXIT = 5;

// Indexed [row][col] from 1; row 0 and column 0 are never used.
struct Board {
    int16_t contents[BOARD_ROWS + 1][BOARD_COLS + 1];
    int16_t explored[BOARD_ROWS + 1][BOARD_COLS + 1];
};

extern Board board;

void generateLevel(int16_t level, int16_t rows, int16_t cols);
int16_t countAdjacentBombs(int16_t row, int16_t col, int16_t rows, int16_t cols);
int16_t isBombAt(int16_t row, int16_t col, int16_t rows, int16_t cols);
// The player stands on a square: on the first visit it becomes explored and, in a level (not on
// the title), earns a point. Returns the points earned.
int16_t exploreSquare(int16_t row, int16_t col);
// The player takes what lies on the square: an item, or the key, which opens the exit.
void takeItem(int16_t row, int16_t col);
void takeKey(int16_t row, int16_t col);
// The title's walk has its grid at the top left; a level's stays where the campaign put it.
void placeGrid(int16_t level);
// Every square of the rectangle explored, as an area map or a level's end shows them.
void revealAll(int16_t rows, int16_t cols);
// Points onto the score, which wraps at 32 bits rather than overflowing.
void addToScore(int32_t points);
