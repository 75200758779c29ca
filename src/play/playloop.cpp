#include "playloop.h"

#include "actions.h"
#include "board/board.h"
#include "board/items.h"
#include "platform/draw/graphics.h"
#include "platform/input/keyboard.h"
#include "platform/seam/scancodes.h"
#include "platform/sound/speaker.h"
#include "platform/time/timer.h"
#include "records/settings.h"
#include "screens/screens.h"
#include "state/gamestate.h"
#include "ui/effects.h"
#include "ui/frame.h"
#include "ui/render.h"

using namespace pc;

namespace {

constexpr int32_t UNIT_TICKS = 8;  // a unit ends once more than this has passed
constexpr int32_t BEEP_TICKS = 3;  // the unit's beep may start before this
constexpr int16_t TIME_BOOST = 50; // units a timer booster adds
constexpr int32_t END_WAIT_TICKS = 60;
constexpr int START_DELAY_MS = 20;

// The state of one level's loop.
struct LevelRun {
    int16_t level, rows, cols;
    int16_t row, col;
    int16_t timeLeft;
    int32_t unitStart = 0;
    int32_t latest = 0;
    bool newUnit = true;
    bool beepArmed = true;
    bool firstPass = true;
    int16_t result = LEVEL_RUNNING;
};

// The beep's pitch rises as the time runs out.
int beepTone(int16_t timeLeft) {
    if (timeLeft > gs.timerStart - gs.timerStart / 3) return 100;
    if (timeLeft > gs.timerStart / 2) return 140;
    if (timeLeft > 10) return 180;
    if (timeLeft > 0) return 400 - 20 * timeLeft;
    return 0;
}

// A device that shares its keyboard keeps the player's own keys for the level, whatever they are.
void bindPlayerKeys() {
    bindKeys({gs.keyUp, gs.keyDown, gs.keyLeft, gs.keyRight, gs.keyBomb});
}

void redrawFrame(const LevelRun& r) {
    drawMenuBar();
    drawTimerFrame();
    redrawBoard(r.level, r.rows, r.cols, r.row, r.col);
}

// The four moves as the key table has them, first in its order: the key set with F2 or the
// arrow, the step's rule, and where it leads.
struct Move {
    int16_t GameState::*key;
    int arrow;
    int16_t (*tryMove)(int16_t row, int16_t col, int16_t rows, int16_t cols);
    int dRow, dCol;
};
constexpr Move MOVES[4] = {{&GameState::keyUp, SCAN_UP, tryMoveUp, -1, 0},
                           {&GameState::keyDown, SCAN_DOWN, tryMoveDown, 1, 0},
                           {&GameState::keyLeft, SCAN_LEFT, tryMoveLeft, 0, -1},
                           {&GameState::keyRight, SCAN_RIGHT, tryMoveRight, 0, 1}};

// A step onto a new square: the marker there first, then the square left behind.
void step(LevelRun& r, const Move& m) {
    if (!m.tryMove(r.row, r.col, r.rows, r.cols)) return;
    drawCell(r.row, r.col, r.rows, r.cols);
    r.row = static_cast<int16_t>(r.row + m.dRow);
    r.col = static_cast<int16_t>(r.col + m.dCol);
}

// One byte a pass, matched against the key table in order. A device that asks for a pause
// (a hidden browser tab) is answered as F10 would be.
void keyPass(LevelRun& r) {
    const bool pause = takePauseRequest();
    if (!pause && !keyPressed()) return;
    const int b = pause ? SCAN_F10 : static_cast<int8_t>(getch());
    for (const Move& m : MOVES) {
        if (b == gs.*m.key || b == m.arrow) {
            step(r, m);
            return;
        }
    }
    if (b == gs.keyBomb) {
        fireSmartBomb(r.row, r.col, r.rows, r.cols);
        drawAllCells(r.rows, r.cols);
        drawPlayer(r.row, r.col, r.rows, r.cols);
    } else if (b == SCAN_F10 || b == KEY_ESC) {
        r.result = pauseDialog();
        if (r.result != LEVEL_QUIT) redrawFrame(r);
    } else if (b == SCAN_F1) {
        helpScreen();
        redrawFrame(r);
    } else if (b == SCAN_F2) {
        keySettingsScreen();
        bindPlayerKeys();
        redrawFrame(r);
    } else if (b == SCAN_F3) {
        toggleSound();
        saveSettings();
    }
}

// The unit's beep sounds in its first ticks, judged by the reading of the previous pass.
void beepPass(LevelRun& r) {
    const int32_t elapsed = r.latest - r.unitStart;
    if (elapsed < BEEP_TICKS && gs.soundOn == 1 && r.beepArmed) {
        if (int hz = beepTone(r.timeLeft)) sound(hz);
        r.beepArmed = false;
    } else if (elapsed >= BEEP_TICKS) {
        nosound();
    }
}

void timerPass(LevelRun& r) {
    r.latest = biosTicks();
    if (r.latest - r.unitStart <= UNIT_TICKS) return;
    r.newUnit = true;
    --r.timeLeft;
    drawTimerValue(r.timeLeft);
    r.beepArmed = true;
}

void collectItem(LevelRun& r) {
    int16_t kind = awardItem();
    drawStatusPanel();
    redrawBoard(r.level, r.rows, r.cols, r.row, r.col);
    if (kind == ITEM_MAP) {
        revealBoard(r.rows, r.cols);
    } else if (kind == ITEM_TIME) {
        r.timeLeft = static_cast<int16_t>(r.timeLeft + TIME_BOOST);
        drawTimerValue(r.timeLeft);
    }
    takeItem(r.row, r.col);
    drawPlayer(r.row, r.col, r.rows, r.cols);
    flushKeys();
}

// What lies under the player, the exit first.
void squarePass(LevelRun& r) {
    const int16_t here = board.contents[r.row][r.col];
    if (r.row == r.rows && r.col == r.cols && gs.keyFound == 1) {
        r.result = LEVEL_CLEARED;
    } else if (r.timeLeft == 0 || here == CELL_BOMB) {
        r.result = LEVEL_DIED;
    } else if (here == CELL_ITEM) {
        collectItem(r);
    } else if (here == CELL_KEY) {
        // No flush: an arrow that dismissed the notice moves the player next pass.
        takeKey(r.row, r.col);
        showKeyFound();
        redrawBoard(r.level, r.rows, r.cols, r.row, r.col);
    }
}

// Cleared or lost: the revealed board, the bonus or the explosion, and a wait.
int16_t endLevel(LevelRun& r) {
    nosound();
    revealBoard(r.rows, r.cols);
    flushKeys();
    if (r.result == LEVEL_CLEARED) runTimeBonus(r.timeLeft, r.rows, r.cols);
    if (r.result == LEVEL_DIED) {
        bigExplosion(KEY_CUTS_SHORT);
        drawMenuBar();
        redrawBoard(r.level, r.rows, r.cols, r.row, r.col);
        drawTimerFrame();
        drawTimerValue(r.timeLeft);
        r.result = LEVEL_LOST;
    }
    const int32_t start = biosTicks();
    while (biosTicks() - start < END_WAIT_TICKS && !keyPressed()) {
    }
    flushKeys();
    return r.result;
}

} // namespace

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
    return LEVEL_RUNNING;
}

int16_t playLevel(int16_t level, int16_t rows, int16_t cols) {
    LevelRun r{level, rows, cols, 1, 1, gs.timerStart};
    const KeysInUse keys(KeyUse::LEVEL);
    bindPlayerKeys();
    gs.keyFound = 0;
    drawTimerValue(gs.timerStart);
    redrawBoard(level, rows, cols, 1, 1);
    drawPlayer(1, 1, rows, cols); // the start square: explored, and its point
    delay(START_DELAY_MS);
    flushKeys();

    while (r.result == LEVEL_RUNNING) {
        if (r.newUnit) {
            r.unitStart = biosTicks();
            r.newUnit = false;
        }
        if (r.firstPass) r.latest = r.unitStart; // elapsed 0 on the level's first pass
        r.firstPass = false;
        keyPass(r);
        if (r.result == LEVEL_QUIT) return LEVEL_QUIT;
        beepPass(r);
        timerPass(r);
        squarePass(r);
    }
    return endLevel(r);
}
