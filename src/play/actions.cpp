#include "actions.h"

#include "board/board.h"
#include "board/items.h"
#include "board/smartbomb.h"
#include "platform/input/keyboard.h"
#include "platform/sound/speaker.h"
#include "platform/time/timer.h"
#include "state/gamestate.h"
#include "ui/effects.h"
#include "ui/frame.h"
#include "ui/render.h"

using namespace pc;

void drawPlayer(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    if (int16_t points = exploreSquare(row, col)) addScore(points);
    drawMarker(row, col, rows, cols);
}

void addScore(int32_t points) {
    addToScore(points);
    drawScore();
}

void revealBoard(int16_t rows, int16_t cols) {
    revealAll(rows, cols);
    drawAllCells(rows, cols);
}

// Each square changes as its flash begins, so what lies under a flash still to come is not
// yet known to the board.
void fireSmartBomb(int16_t row, int16_t col, int16_t rows, int16_t cols) {
    int16_t squares[8][2];
    const int16_t n = smartBombTargets(row, col, rows, cols, squares);
    for (int16_t i = 0; i < n; ++i) {
        blowUpSquare(squares[i][0], squares[i][1]);
        cellExplosion(squares[i][0], squares[i][1]);
    }
    spendSmartBomb(n);
}

int16_t awardItem() {
    const int16_t kind = pickItem();
    showItemFound(kind);
    return kind;
}

void runTimeBonus(int16_t timeLeft, int16_t rows, int16_t cols) {
    clearMenuBar();
    revealBoard(rows, cols);
    delay(300);
    flushKeys();
    while (timeLeft > 0 && !keyPressed()) {
        // Two ticks a unit: high in the first, low in the second.
        int32_t start = biosTicks(), now = biosTicks();
        while (now - start < 2) {
            if (gs.soundOn == 1) sound(now - start == 0 ? 3000 : 1000);
            now = biosTicks();
        }
        addScore(gs.level);
        --timeLeft;
        drawTimerValue(timeLeft);
    }
    if (timeLeft > 0) {
        // Paid in 32 bits: with enough boosters a 16-bit product would wrap.
        addScore(static_cast<int32_t>(gs.level) * timeLeft);
        timeLeft = 0;
        drawTimerValue(0);
    }
    nosound();
    delay(300);
    flushKeys();
}
