/*
 * Turns squares into pixels and draws them by what board and gs say. Rows and columns count from
 * 1, and cellLeft and cellTop are the base of all the positions. Squares are filled inside their
 * grid lines, so one can be redrawn alone without repairing the grid. A full redraw goes from
 * lines to squares to exit to marker, since drawGridLines clears the play area and later steps
 * draw over earlier ones.
 */
#include "render.h"

#include "board/board.h"
#include "frame.h"
#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "state/gamestate.h"

using namespace pc;

namespace {

constexpr int MARKER_RADIUS = 5;

// With gridLeft 80 and cellSize 18, column 3 starts at 2 * 18 + 80 = 116.
int cellLeft(int16_t col) {
    return (col - 1) * gs.cellSize + gs.gridLeft;
}
int cellTop(int16_t row) {
    return (row - 1) * gs.cellSize + gs.gridTop;
}

// Stays one pixel inside the lines: with gridLeft 80 and cellSize 18, column 1 lies between lines
// at 80 and 98 and fills 81 to 97.
void fillInterior(int16_t row, int16_t col) {
    bar(cellLeft(col) + 1, cellTop(row) + 1, col * gs.cellSize + gs.gridLeft - 1,
        row * gs.cellSize + gs.gridTop - 1);
}

} // namespace

void writeInCell(int16_t row, int16_t col, const char* text) {
    outtextxy(cellCentreX(col) - 3, cellCentreY(row) - 3, text);
}

int cellCentreX(int16_t col) {
    return cellLeft(col) + gs.cellSize / 2;
}
int cellCentreY(int16_t row) {
    return cellTop(row) + gs.cellSize / 2;
}

void drawGridLines(int16_t level, int16_t rows, int16_t cols) {
    placeGrid(level);
    clearPlayArea();
    int right = gs.gridLeft + cols * gs.cellSize, bottom = gs.gridTop + rows * gs.cellSize;
    // One more line than there are rows, to close the bottom edge; the same goes for columns.
    for (int i = 0; i <= rows; ++i)
        line(gs.gridLeft, gs.gridTop + i * gs.cellSize, right, gs.gridTop + i * gs.cellSize);
    for (int j = 0; j <= cols; ++j)
        line(gs.gridLeft + j * gs.cellSize, gs.gridTop, gs.gridLeft + j * gs.cellSize, bottom);
}

void drawAllCells(int16_t rows, int16_t cols) {
    for (int16_t r = 1; r <= rows; ++r)
        for (int16_t c = 1; c <= cols; ++c) drawCell(r, c, rows, cols);
    // Drawn again after the squares because drawCell hides an unexplored exit; this way it shows
    // from the start.
    drawExit(rows, cols);
    drawStatusPanel();
}

void redrawBoard(int16_t level, int16_t rows, int16_t cols, int16_t playerRow, int16_t playerCol) {
    drawGridLines(level, rows, cols);
    drawAllCells(rows, cols);
    drawMarker(playerRow, playerCol, rows, cols);
}

void drawBlankCell(int16_t row, int16_t col) {
    setfillstyle(SOLID_FILL, 0);
    fillInterior(row, col);
}

void drawHiddenCell(int16_t row, int16_t col) {
    drawBlankCell(row, col);
    setfillstyle(CLOSE_DOT_FILL, 1);
    fillInterior(row, col);
}

// An unexplored square looks the same whatever it holds. On an explored one, a bomb or the exit
// takes precedence over the count of bombs around it.
void drawCell(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    if (board.explored[row][col] != 1) {
        drawHiddenCell(row, col);
        return;
    }
    int16_t n = countAdjacentBombs(row, col, rows, cols);
    int16_t what = board.contents[row][col];
    if (what != CELL_BOMB && what != CELL_EXIT && n > 0)
        drawCellNumber(row, col, n);
    else if (what == CELL_BOMB)
        drawMarker(row, col, rows, cols);
    else if (what == CELL_EXIT)
        drawExit(row, col);
    else
        drawBlankCell(row, col);
}

void drawMarker(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    int16_t n = countAdjacentBombs(row, col, rows, cols);
    drawBlankCell(row, col);
    setfillstyle(SOLID_FILL, 1);
    fillellipse(cellCentreX(col), cellCentreY(row), MARKER_RADIUS, MARKER_RADIUS);
    // The title walk runs at level 0 and needs the bare disc, with no digit or "B" from the board.
    if (gs.level <= 0) return;
    setcolor(0);
    char text[8];
    if (n > 0 && board.contents[row][col] != CELL_BOMB)
        writeInCell(row, col, itoa(n, text, 10));
    else if (board.contents[row][col] == CELL_BOMB)
        writeInCell(row, col, "B");
    setcolor(1);
}

void drawCellNumber(int16_t row, int16_t col, int16_t n) {
    char text[8];
    itoa(n, text, 10);
    drawBlankCell(row, col);
    writeInCell(row, col, text);
}

void drawExit(int16_t row, int16_t col) {
    drawBlankCell(row, col);
    // Without the key the X is drawn in colour 1 on a disc of colour 0; with it the two colours
    // swap.
    if (gs.keyFound == 0) {
        setfillstyle(SOLID_FILL, 0);
        fillellipse(cellCentreX(col), cellCentreY(row), MARKER_RADIUS, MARKER_RADIUS);
    } else {
        setfillstyle(SOLID_FILL, 1);
        fillellipse(cellCentreX(col), cellCentreY(row), MARKER_RADIUS, MARKER_RADIUS);
        setcolor(0);
    }
    writeInCell(row, col, "X");
    // Needed after the key is found, when the X was drawn in colour 0; harmless otherwise.
    setcolor(1);
}
