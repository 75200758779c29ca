/*
 * Sets up graphics and settings, then alternates the title and whole games until the title asks to
 * leave. Leaving that way or by QuitRequest leads to the same saving and closing steps.
 */
#include "main.h"

#include "campaign.h"
#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "platform/seam/backend.h"
#include "records/gameover.h"
#include "records/settings.h"
#include "screens/screens.h"
#include "state/gamestate.h"

#include <cstdio>

GameResult lastGame;

namespace {

void noteGame() {
    lastGame = {true, gs.score, gs.level, gs.lives, gs.smartBombs};
}

} // namespace

int gameMain() {
    lastGame = GameResult{};
    const int status = pc::registerbgidriver(&pc::CGA_driver);
    int driver = 0, mode = 0;
    pc::initgraph(&driver, &mode, "");
    loadSettings();
    // Closing the window or a signal ends the run from any screen as quitting the title does.
    try {
        for (;;) {
            gs.inGame = 0;
            if (titleScreen() != 1) break;
            gs.lives = gs.startLives;
            gs.score = 0;
            runCampaign();
            noteGame();
            if (gs.lives > 0) showEnding();
            gameOverScreen();
        }
    } catch (const pc::QuitRequest&) {
        // inGame is 1 from the start of runCampaign until the loop comes round, so quitting at the
        // title keeps the previous game's result.
        if (gs.inGame == 1) noteGame();
    }
    saveSettingsAtExit();
    pc::closegraph();
    pc::clrscr();
    std::printf("Thank you for playing Fuse Walk!\n");
    std::fflush(stdout);
    return status;
}
