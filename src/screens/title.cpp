#include "platform/input/keyboard.h"
#include "platform/seam/scancodes.h"
#include "platform/sound/speaker.h"
#include "platform/time/timer.h"
#include "records/settings.h"
#include "screens.h"
#include "state/gamestate.h"
#include "ui/effects.h"
#include "ui/frame.h"
#include "ui/render.h"

using namespace pc;

namespace {

constexpr int16_t TITLE_ROWS = 9;
constexpr int16_t TITLE_COLS = 12;
constexpr int16_t FIRST_COUNTER = 107; // the attract counter on the walk's first square
constexpr int32_t STEP_TICKS = 9;
constexpr int32_t BEEP_TICKS = 3;

struct Letter {
    int16_t row, col;
    const char* text;
};
// The name, then ANY KEY TO / BEGIN GAME, spelt into the grid.
constexpr Letter LETTERS[25] = {
    {1, 2, "F"},  {1, 3, "U"},  {1, 4, "S"},  {1, 5, "E"},  {1, 8, "W"}, {1, 9, "A"}, {1, 10, "L"},
    {1, 11, "K"}, {3, 2, "A"},  {3, 3, "N"},  {3, 4, "Y"},  {3, 6, "K"}, {3, 7, "E"}, {3, 8, "Y"},
    {3, 10, "T"}, {3, 11, "O"}, {4, 2, "B"},  {4, 3, "E"},  {4, 4, "G"}, {4, 5, "I"}, {4, 6, "N"},
    {4, 8, "G"},  {4, 9, "A"},  {4, 10, "M"}, {4, 11, "E"},
};
constexpr int16_t NAME_COLUMNS[8] = {2, 3, 4, 5, 8, 9, 10, 11};

// The walk's tone on the square with this counter; none on the last.
int attractTone(int16_t counter) {
    if (counter >= 72) return 100;
    if (counter >= 36) return 140;
    if (counter >= 11) return 180;
    if (counter >= 1) return 400 - 20 * counter;
    return 0;
}

void drawTitle() {
    drawMenuBar();
    drawGridLines(0, TITLE_ROWS, TITLE_COLS);
    for (int16_t r = 1; r <= TITLE_ROWS; ++r)
        for (int16_t c = 1; c <= TITLE_COLS; ++c) drawHiddenCell(r, c);
    for (int16_t c : NAME_COLUMNS) drawBlankCell(1, c);
    for (const Letter& l : LETTERS) writeInCell(l.row, l.col, l.text);
}

// One square of the walk: 9 ticks, a beep in the first 3, then at most one key. Returns true
// when that key ends the walk, leaving it in key.
bool attractStep(int16_t row, int16_t col, int16_t counter, int& key) {
    const int32_t start = biosTicks();
    int32_t latest = biosTicks();
    drawMarker(row, col, TITLE_ROWS, TITLE_COLS); // the walk explores nothing
    if (takeHeardRecord()) showRecordAgain();
    if (counter == FIRST_COUNTER) showStoryPage1();
    if (counter == 71) showStoryPage2();
    if (counter == 35) showStoryPage3();
    while (latest - start < STEP_TICKS) {
        if (latest - start < BEEP_TICKS && gs.soundOn == 1) {
            if (int hz = attractTone(counter)) sound(hz);
        } else if (latest - start >= BEEP_TICKS) {
            nosound();
        }
        latest = biosTicks();
    }
    bool done = false;
    if (keyPressed()) {
        const int k = readKey();
        if (k == SCAN_F3) {
            toggleSound();
            saveSettings();
        } else if (k == SCAN_F4) {
            cycleStartLevel();
            saveSettings();
        } else {
            key = k;
            done = true;
        }
    }
    drawBlankCell(row, col);
    return done;
}

// From the bottom-right square to the top-left; true when a key ended it.
bool attractWalk(int& key) {
    int16_t counter = FIRST_COUNTER;
    for (int16_t row = TITLE_ROWS; row >= 1; --row)
        for (int16_t col = TITLE_COLS; col >= 1; --col) {
            if (attractStep(row, col, counter, key)) return true;
            --counter;
        }
    return false;
}

} // namespace

int16_t titleScreen() {
    gs.level = 0;
    flushKeys(); // keys from before, such as the end of a game, start nothing
    for (;;) {
        drawTitle();
        int key = 0;
        if (!attractWalk(key)) {
            bigExplosion(KEY_CUTS_SHORT);
            drawMenuBar();
            continue;
        }
        if (key == SCAN_F1) {
            helpScreen();
        } else if (key == SCAN_F2) {
            keySettingsScreen();
        } else {
            return key == SCAN_F10 || key == KEY_ESC ? 0 : 1;
        }
    }
}
