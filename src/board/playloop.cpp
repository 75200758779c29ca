/*
 * Runs one level as a polling loop that goes on while result is 0. A pass takes at most one key,
 * then handles the beep, the countdown and the square under the player, in that order. The tryMove
 * functions check the edge and draw the player, while playLevel owns row, col and timeLeft and
 * updates them itself. Screens opened by a key paint over the board, so the loop redraws it before
 * going on.
 */
#include "playloop.h"

#include "board.h"
#include "items.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "screens/screens.h"
#include "shell/gamestate.h"
#include "smartbomb.h"
#include "ui/effects.h"
#include "ui/frame.h"
#include "ui/render.h"

using namespace pc;

namespace {

// A unit therefore lasts at least 9 ticks, about half a second at 18.2 ticks a second.
constexpr int32_t UNIT_TICKS = 8;  // a unit ends once more than this has passed
constexpr int32_t BEEP_TICKS = 3;  // the unit's beep may start before this
constexpr int16_t TIME_BOOST = 50; // units a timer booster adds
constexpr int32_t END_WAIT_TICKS = 60;

constexpr int SCAN_UP = 72, SCAN_DOWN = 80, SCAN_LEFT = 75, SCAN_RIGHT = 77;
constexpr int SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F10 = 68, KEY_ESC = 27;

// The beep's pitch rises as the time runs out.
int beepTone(int16_t timeLeft) {
    // The first match wins, so the limits must fall. With timerStart 90, more than 60 units give
    // 100 Hz, more than 45 give 140 and more than 10 give 180; then 10 gives 200 and 1 gives 380.
    if (timeLeft > gs.timerStart - gs.timerStart / 3) return 100;
    if (timeLeft > gs.timerStart / 2) return 140;
    if (timeLeft > 10) return 180;
    if (timeLeft > 0) return 400 - 20 * timeLeft;
    return 0;
}

void redrawFrame(int16_t level, int16_t rows, int16_t cols, int16_t row, int16_t col) {
    drawMenuBar();
    drawTimerFrame();
    redrawBoard(level, rows, cols, row, col);
}

} // namespace

// Squares count from 1. On success the player is already drawn on the new square, but the caller
// must still repaint the old one and change its own row.
int16_t tryMoveUp(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    if (row <= 1) return 0;
    drawPlayer(static_cast<int16_t>(row - 1), col, rows, cols);
    return 1;
}

int16_t tryMoveDown(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    if (row >= rows) return 0;
    drawPlayer(static_cast<int16_t>(row + 1), col, rows, cols);
    return 1;
}

int16_t tryMoveLeft(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    if (col <= 1) return 0;
    drawPlayer(row, static_cast<int16_t>(col - 1), rows, cols);
    return 1;
}

int16_t tryMoveRight(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    if (col >= cols) return 0;
    drawPlayer(row, static_cast<int16_t>(col + 1), rows, cols);
    return 1;
}

// The return value goes straight into the loop's result: 0 lets the level go on, and the caller
// then has to paint over the box.
int16_t pauseDialog() {
    clearPlayArea();
    drawDialogBox(20, 80, 412, 115);
    bar(20, 80, 412, 89);
    clearMenuBar();
    moveto(160, 81);
    setcolor(0);
    outtext("Game paused");
    setcolor(1);
    outtextxy(30, 100, "Press ESC to quit, any other key to continue...");
    if (getch() == KEY_ESC) {
        gs.lives = 0;
        return LEVEL_QUIT;
    }
    flushKeys(); // drops the second byte of an extended key such as F10
    return 0;
}

// Returns LEVEL_CLEARED, LEVEL_LOST or LEVEL_QUIT; LEVEL_DIED is used only inside and becomes
// LEVEL_LOST after the explosion.
int16_t playLevel(int16_t level, int16_t rows, int16_t cols) {
    int16_t timeLeft = gs.timerStart;
    bool newUnit = true, beepArmed = true, firstPass = true;
    int16_t row = 1, col = 1, result = 0;
    int32_t unitStart = 0, latest = 0;
    gs.keyFound = 0;
    drawTimerValue(gs.timerStart);
    redrawBoard(level, rows, cols, 1, 1);
    delay(20);
    flushKeys();

    while (result == 0) {
        if (newUnit) {
            unitStart = biosTicks();
            newUnit = false;
        }
        // There is no earlier clock reading on the first pass, so elapsed starts at 0.
        if (firstPass) latest = unitStart;
        firstPass = false;

        // getch waits for a key, so it is called only when one is ready; otherwise the countdown
        // would stand still.
        if (keyPressed()) {
            const int b = static_cast<int8_t>(getch());
            if (b == gs.keyUp || b == SCAN_UP) {
                // The old square is repainted before row changes, while row and col still name it.
                if (tryMoveUp(row, col, rows, cols)) drawCell(row, col, rows, cols), --row;
            } else if (b == gs.keyDown || b == SCAN_DOWN) {
                if (tryMoveDown(row, col, rows, cols)) drawCell(row, col, rows, cols), ++row;
            } else if (b == gs.keyLeft || b == SCAN_LEFT) {
                if (tryMoveLeft(row, col, rows, cols)) drawCell(row, col, rows, cols), --col;
            } else if (b == gs.keyRight || b == SCAN_RIGHT) {
                if (tryMoveRight(row, col, rows, cols)) drawCell(row, col, rows, cols), ++col;
            } else if (b == gs.keyBomb) {
                fireSmartBomb(row, col, rows, cols);
                drawAllCells(rows, cols);
                drawPlayer(row, col, rows, cols);
            } else if (b == SCAN_F10 || b == KEY_ESC) {
                result = pauseDialog();
                if (result != LEVEL_QUIT) redrawFrame(level, rows, cols, row, col);
            } else if (b == SCAN_F1) {
                helpScreen();
                redrawFrame(level, rows, cols, row, col);
            } else if (b == SCAN_F2) {
                keySettingsScreen();
                redrawFrame(level, rows, cols, row, col);
            } else if (b == SCAN_F3) {
                toggleSound();
            }
        }
        // Leaves before the checks below, which could replace the quit with another result.
        if (result == LEVEL_QUIT) break;

        const int32_t elapsed = latest - unitStart;
        // beepArmed allows one beep a unit. It starts within the first three ticks and is silenced
        // once three have passed, going by the clock reading of the previous pass.
        if (elapsed < BEEP_TICKS && gs.soundOn == 1 && beepArmed) {
            if (int hz = beepTone(timeLeft)) sound(hz);
            beepArmed = false;
        } else if (elapsed >= BEEP_TICKS) {
            nosound();
        }

        latest = biosTicks();
        // However long a help or pause screen was open, only one unit is taken off here, since the
        // next one starts from a new clock reading.
        if (latest - unitStart > UNIT_TICKS) {
            newUnit = true;
            --timeLeft;
            drawTimerValue(timeLeft);
            beepArmed = true;
        }

        const int16_t here = board.contents[row][col];
        // Tested first, so reaching the last square with the key still clears the level when the
        // time runs out in the same pass.
        if (row == rows && col == cols && gs.keyFound == 1) {
            result = LEVEL_CLEARED;
        } else if (timeLeft == 0 || here == CELL_BOMB) {
            result = LEVEL_DIED;
        } else if (here == CELL_ITEM) {
            int16_t kind = awardItem();
            drawStatusPanel();
            redrawBoard(level, rows, cols, row, col);
            if (kind == ITEM_MAP) {
                revealBoard(rows, cols);
            } else if (kind == ITEM_TIME) {
                timeLeft = static_cast<int16_t>(timeLeft + TIME_BOOST);
                drawTimerValue(timeLeft);
            }
            // Emptying the square keeps the item from being awarded again on the next pass.
            board.contents[row][col] = CELL_EMPTY;
            drawPlayer(row, col, rows, cols);
            flushKeys();
        } else if (here == CELL_KEY) {
            // No flush: an arrow that dismissed the notice moves the player next pass.
            board.contents[row][col] = CELL_EMPTY;
            gs.keyFound = 1;
            showKeyFound();
            redrawBoard(level, rows, cols, row, col);
        }
    }

    if (result == LEVEL_QUIT) return LEVEL_QUIT;
    // The level can end within a unit's first ticks, with the beep still on.
    nosound();
    revealBoard(rows, cols);
    flushKeys();
    if (result == LEVEL_CLEARED) runTimeBonus(timeLeft, rows, cols);
    if (result == LEVEL_DIED) {
        bigExplosion(0);
        drawMenuBar();
        redrawBoard(level, rows, cols, row, col);
        drawTimerFrame();
        drawTimerValue(timeLeft);
        result = LEVEL_LOST;
    }
    const int32_t start = biosTicks();
    while (biosTicks() - start < END_WAIT_TICKS && !keyPressed()) {
    }
    // The key that cut the wait short is dropped, so it does not reach whatever reads keys next.
    flushKeys();
    return result;
}
