// Plain versions of the front-end screens until their full forms are built: enough to start,
// play and leave a game.
#include "platform/console.h"
#include "platform/graphics.h"
#include "records/gameover.h"
#include "screens.h"
#include "shell/gamestate.h"
#include "ui/frame.h"

using namespace pc;

int16_t titleScreen() {
    gs.level = 0;
    flushKeys();
    drawMenuBar();
    outtextxy(250, 90, "Press any key to play");
    for (;;) {
        int key = readKey();
        if (key == 61)
            toggleSound();
        else if (key == 62)
            cycleStartLevel();
        else
            return key == 68 || key == 27 ? 0 : 1;
    }
}

void helpScreen() {}
void keySettingsScreen() {}
void showInterlude(int16_t) {}
void showEnding() {
    gameOverScreen();
}
