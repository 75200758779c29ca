/*
 * Plays one game, level by level, until the last level is passed, the lives run out or the player
 * quits. Each pass generates a board, plays it and turns the result into a retry or the next
 * level. The flag `arrived` tells these apart, so that growth and interludes come once per level.
 * The caller sets gs.lives beforehand.
 */
#include "campaign.h"

#include "board/board.h"
#include "platform/replay/replay.h"
#include "play/playloop.h"
#include "screens/screens.h"
#include "state/gamestate.h"
#include "ui/frame.h"

int16_t runCampaign() {
    int16_t rows = 7, cols = 10;
    gs.gridLeft = 120;
    gs.gridTop = 37;
    gs.level = gs.startLevel;
    gs.inGame = 1;
    bool arrived = true;
    while (gs.level <= LAST_LEVEL && gs.lives > 0) {
        if (arrived) pc::replay::levelStarts(gs.level); // a replay watched from here starts here
        // The board grows on arrival at every fourth level, never on a retry.
        if (gs.level % 4 == 0 && arrived) {
            // From level 1 the board goes from 7 by 10 to 8 by 12 at level 4 and 9 by 14 at level
            // 8, then only widens.
            if (rows < 9) {
                ++rows;
                gs.gridTop = static_cast<int16_t>(gs.gridTop - 10);
            }
            if (cols < 35) {
                cols = static_cast<int16_t>(cols + 2);
                gs.gridLeft = static_cast<int16_t>(gs.gridLeft - 15);
            }
        }
        if (gs.level == 10 && arrived) showInterlude(1);
        if (gs.level == 15 && arrived) showInterlude(2);
        if (gs.level == LAST_LEVEL) {
            if (arrived) showInterlude(3);
            cols = 28;
            gs.gridLeft = 10;
        }
        drawMenuBar();
        drawTimerFrame();
        generateLevel(gs.level, rows, cols);
        // Read before play, because quitting leaves gs.lives at none.
        const int16_t lives = gs.lives;
        int16_t result = playLevel(gs.level, rows, cols);
        if (result == LEVEL_QUIT) return lives;
        if (result == LEVEL_LOST) {
            --gs.lives;
            arrived = false;
        } else {
            ++gs.level;
            arrived = true;
        }
    }
    return -1;
}
