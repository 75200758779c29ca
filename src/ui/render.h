// Drawing the board: grid lines, squares by what is known of them, the exit and the player
// marker. Only drawing: what the board holds is the model's (board/board.h).
#pragma once
#include <cstdint>

void drawGridLines(int16_t level, int16_t rows, int16_t cols);
void drawAllCells(int16_t rows, int16_t cols);
void redrawBoard(int16_t level, int16_t rows, int16_t cols, int16_t playerRow, int16_t playerCol);
void drawBlankCell(int16_t row, int16_t col);
void drawHiddenCell(int16_t row, int16_t col);
void drawCell(int16_t row, int16_t col, int16_t rows, int16_t cols);
// The player marker, with the square's scanner number (or "B" on a bomb) in a level.
void drawMarker(int16_t row, int16_t col, int16_t rows, int16_t cols);
void drawCellNumber(int16_t row, int16_t col, int16_t n);
void drawExit(int16_t row, int16_t col);

// The centre of a square in pixels.
int cellCentreX(int16_t col);
int cellCentreY(int16_t row);
// Numbers and one-letter glyphs stand at the centre less 3 in both directions.
void writeInCell(int16_t row, int16_t col, const char* text);
