/*
 * Ends a game on screen: the player sees the score or, having beaten the stored record, types a
 * name for it. Both paths work on the shared gs, whose recordScore decides between them. The new
 * score and name must be in gs before saveSettings runs, since it writes the file from there.
 */
#include "gameover.h"

#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "platform/input/keyboard.h"
#include "platform/time/timer.h"
#include "settings.h"
#include "state/gamestate.h"
#include "ui/frame.h"

#include <cstring>

using namespace pc;

namespace {

void showGameOver() {
    drawDialogBox(50, 50, 300, 125, "Game Over", 140);
    char text[16];
    ltoa(gs.score, text, 10);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(65, 75, "Your score was:");
    outtextxy(205, 75, text);
    delay(200);
    // Keys still queued from play are dropped after the pause, so they cannot close the box
    // unread.
    flushKeys();
    outtextxy(60, 100, "- Press any key to continue -");
    getch();
}

void enterRecordName() {
    gs.recordName[0] = '\0';
    gs.recordScore = gs.score;
    drawDialogBox(30, 30, 450, 100, "Record Score!", 120);
    outtextxy(40, 50, "Congratulations! You have set a new record score!");
    outtextxy(40, 70, "Please enter your name:");
    rectangle(250, 68, 338, 80);
    flushKeys();
    // x stays at 255 + 8 * count: after three letters it is 279, and erasing one clears 271 to
    // 279.
    int count = 0, x = 255;
    for (;;) {
        int b = getch();
        if (b == 0) {
            getch(); // an extended key means nothing here
        } else if (b == 8 || b == 27) {
            if (count > 0) {
                setfillstyle(SOLID_FILL, 0);
                bar(x - 8, 70, x, 79);
                x -= 8;
                gs.recordName[--count] = '\0';
            }
        } else if (b == 13) {
            return;
        } else if (count < RECORD_NAME_MAX) {
            char one[2] = {static_cast<char>(b), '\0'};
            outtextxy(x, 70, one);
            gs.recordName[count++] = one[0];
            gs.recordName[count] = '\0';
            x += 8;
        }
    }
}

} // namespace

void gameOverScreen() {
    clearPlayArea();
    setfillstyle(SOLID_FILL, 1);
    if (gs.score == 0) return;
    // Equalling the record is not enough; a tie goes to the plain score box.
    if (gs.recordScore < gs.score) {
        enterRecordName();
        saveSettings(); // a record is kept at once, whatever ends the session after it
    } else
        showGameOver();
}
