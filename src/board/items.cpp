#include "items.h"

#include "board.h"
#include "platform/console.h"
#include "state/gamestate.h"
#include "ui/effects.h"
#include "ui/frame.h"

using namespace pc;

int16_t awardItem() {
    pc::srand(static_cast<uint16_t>(calendarSeconds()));
    int16_t kind;
    if (pc::rand() % 30 == 0 && gs.level < 15) {
        kind = ITEM_MAP;
    } else if (pc::rand() % 15 == 0) {
        kind = ITEM_LIFE;
        ++gs.lives;
    } else if (pc::rand() % 10 == 0) {
        kind = ITEM_TIME;
    } else {
        kind = ITEM_BOMB;
        ++gs.smartBombs;
    }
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
        addPoints(static_cast<int32_t>(gs.level) * timeLeft);
        timeLeft = 0;
        drawTimerValue(0);
    }
    nosound();
    delay(300);
    flushKeys();
}
