/*
 * Reads a code typed without echo and, if it matches, changes a value in the shared gs. Two of the
 * codes open an editor that works directly on the gs field through a pointer; the others set their
 * field at once. An unknown code changes nothing. Nothing here saves the settings, so a changed
 * starting level reaches the file only with the next save made elsewhere.
 */
#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "platform/input/keyboard.h"
#include "platform/seam/scancodes.h"
#include "screens.h"
#include "state/gamestate.h"
#include "ui/frame.h"

#include <cstring>

using namespace pc;

namespace {

constexpr int ENTRY_BYTES = 11;

// The codes, in the order they are tried.
constexpr const char* CODE_TIMER = "dusk";
constexpr const char* CODE_LEVEL = "floor";
constexpr const char* CODE_EIGHT_BOMBS = "qzmv";
constexpr const char* CODE_FIVE_LIVES = "extra";
constexpr const char* CODE_FOUR_LIVES = "hp";
constexpr const char* CODE_TWO_BOMBS = "blast";

struct Editor {
    int16_t* value;
    int16_t minimum, maximum;
    const char* range;
};

// The value changes in place, key by key; Esc and Enter both keep it.
void edit(const Editor& e) {
    outtextxy(160, 70, "Please use the arrow keys to alter");
    outtextxy(160, 80, e.range);
    outtextxy(160, 90, "Press Enter or Esc to finish.");
    outtextxy(160, 110, "Value:");
    char text[8];
    outtextxy(210, 110, itoa(*e.value, text, 10));
    int16_t key = 0;
    while (key != KEY_ESC && key != KEY_ENTER) {
        key = static_cast<int16_t>(readKey());
        // Each step is checked against its limit first, so at 200 the timer value ignores Up and
        // at 25 it ignores Down.
        if ((key == SCAN_DOWN || key == SCAN_LEFT) && *e.value > e.minimum) --*e.value;
        if ((key == SCAN_UP || key == SCAN_RIGHT) && *e.value < e.maximum) ++*e.value;
        if (key == SCAN_PGDN || key == SCAN_END) *e.value = e.minimum;
        if (key == SCAN_PGUP || key == SCAN_HOME) *e.value = e.maximum;
        // The old number is wiped first, or going from 100 to 99 would leave a stray digit.
        setfillstyle(SOLID_FILL, 0);
        bar(210, 110, 260, 120);
        outtextxy(210, 110, itoa(*e.value, text, 10));
    }
}

} // namespace

void cheatDialog() {
    clearBelowTitleBar();
    drawDialogBox(150, 50, 450, 150, "Cheat!", 280);
    outtextxy(160, 70, "Please now enter a cheat code... ");

    // Typed blind, a byte a position; only lower-case letters are kept, so the entered text
    // ends at the first position that holds anything else.
    char entry[ENTRY_BYTES + 1] = {};
    // A rejected byte still uses up its position and leaves a 0 there: "du5sk" is compared as "du"
    // and fails.
    for (int i = 0; i < ENTRY_BYTES; ++i) {
        const int b = getch();
        if (b >= 'a' && b <= 'z') entry[i] = static_cast<char>(b);
        // Esc ends the entry just as Enter does, and what was typed so far is still tried.
        if (b == KEY_ESC || b == KEY_ENTER) break;
    }
    setfillstyle(SOLID_FILL, 0);
    bar(151, 60, 449, 149);

    if (!std::strcmp(entry, CODE_TIMER)) {
        edit({&gs.timerStart, 25, 200, "the timer's starting value (25-200)."});
    } else if (!std::strcmp(entry, CODE_LEVEL)) {
        // Levels 6 to 10 last only for this session: loadSettings brings a saved 8 back to 5.
        edit({&gs.startLevel, 1, 10, "the starting level value (1-10)."});
    } else if (!std::strcmp(entry, CODE_EIGHT_BOMBS)) {
        gs.smartBombs = 8;
    } else if (!std::strcmp(entry, CODE_FIVE_LIVES)) {
        gs.startLives = 5;
    } else if (!std::strcmp(entry, CODE_FOUR_LIVES)) {
        gs.lives = 4;
    } else if (!std::strcmp(entry, CODE_TWO_BOMBS)) {
        // The limit is checked before adding, so 10 becomes 12 and 11 stays as it is.
        if (gs.smartBombs <= 10) gs.smartBombs = static_cast<int16_t>(gs.smartBombs + 2);
    }
}
