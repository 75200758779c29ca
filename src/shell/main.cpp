#include "main.h"

#include "campaign.h"
#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "platform/replay/replay.h"
#include "platform/seam/backend.h"
#include "records/gameover.h"
#include "records/settings.h"
#include "screens/screens.h"
#include "state/gamestate.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// What a game carries over from the games before it beyond the settings file: the smart bombs
// left, and the cheat dialog's lives, timer and starting level; four 16-bit numbers, low byte
// first, as a game's run keeps them.
constexpr size_t CARRIED_BYTES = 8;
int16_t* carriedFields[4] = {&gs.smartBombs, &gs.startLives, &gs.timerStart, &gs.startLevel};
// Within what a game can come to; a run that claims more is played from there (and will not
// verify).
constexpr int16_t CARRIED_LOW[4] = {0, 1, 25, 1}, CARRIED_HIGH[4] = {INT16_MAX, 5, 200, 10};

void startGameRun() {
    char settings[SETTINGS_TEXT_MAX], carried[CARRIED_BYTES];
    for (int i = 0; i < 4; ++i) {
        carried[2 * i] = static_cast<char>(*carriedFields[i] & 0xFF);
        carried[2 * i + 1] = static_cast<char>((*carriedFields[i] >> 8) & 0xFF);
    }
    pc::replay::gameStarts(std::string_view(settings, settingsText(gs, settings)),
                           std::string_view(carried, CARRIED_BYTES));
}

// A game's run replayed: what it carried in, and then the game at once. False for any other.
bool takeCarried() {
    const std::string* carried = pc::replay::carriedState();
    if (!carried) return false;
    for (int i = 0; i < 4 && carried->size() == CARRIED_BYTES; ++i) {
        const auto low = static_cast<uint8_t>((*carried)[2 * i]);
        const auto high = static_cast<uint8_t>((*carried)[2 * i + 1]);
        const auto v = static_cast<int16_t>(low | high << 8);
        *carriedFields[i] = std::clamp(v, CARRIED_LOW[i], CARRIED_HIGH[i]);
    }
    return true;
}

} // namespace

int gameMain(GameResult* last) {
    GameResult result;
    const int status = pc::registerbgidriver(&pc::CGA_driver);
    int driver = 0, mode = 0;
    pc::initgraph(&driver, &mode, "");
    loadSettings();
    bool atGame = takeCarried();
    int16_t quitWith = -1, firstLevel = 0;
    const auto note = [&] {
        result = GameResult{};
        result.played = true;
        result.score = gs.score;
        result.level = gs.level;
        result.lives = quitWith >= 0 ? quitWith : gs.lives;
        result.smartBombs = gs.smartBombs;
        result.firstLevel = firstLevel;
        result.quit = quitWith >= 0;
    };
    // Closing the window or a signal ends the run from any screen as quitting the title does.
    try {
        for (;;) {
            gs.inGame = 0;
            if (!atGame && titleScreen() != 1) break;
            atGame = false;
            startGameRun();
            firstLevel = gs.startLevel;
            gs.lives = gs.startLives;
            gs.score = 0;
            quitWith = runCampaign();
            note();
            if (gs.lives > 0) showEnding();
            gameOverScreen();
            pc::replay::gameOver();
        }
    } catch (const pc::QuitRequest&) {
        if (gs.inGame == 1) {
            note();
            result.stopped = !result.quit && gs.level <= LAST_LEVEL && gs.lives > 0;
        }
    }
    saveSettingsAtExit();
    pc::closegraph();
    pc::clrscr();
    std::printf("Thank you for playing Fuse Walk!\n");
    std::fflush(stdout);
    if (last) *last = result;
    return status;
}
