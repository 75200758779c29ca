/*
 * Draws one item kind through a chain of random tests, raising a counter in gs when the draw
 * itself is the reward.
 */
#include "items.h"

#include "platform/time/random.h"
#include "platform/time/timer.h"
#include "state/gamestate.h"

using namespace pc;

int16_t pickItem() {
    pc::srand(static_cast<uint16_t>(calendarSeconds()));
    int16_t kind;
    // Each test draws a fresh number; from level 15 on, a hit here falls through to the tests
    // below.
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
    return kind;
}
