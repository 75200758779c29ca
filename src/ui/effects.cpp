/*
 * Draws the explosions and the find notices, pacing them with delays and sounding them only while
 * gs.soundOn is 1. Each one silences the speaker before it returns or waits for a key. The notices
 * wipe the play area, so the board has to be drawn again after them.
 */
#include "effects.h"

#include "board/items.h"
#include "frame.h"
#include "platform/draw/graphics.h"
#include "platform/input/keyboard.h"
#include "platform/sound/speaker.h"
#include "platform/time/timer.h"
#include "render.h"
#include "state/gamestate.h"

using namespace pc;

namespace {

// A tone is heard only with sound on; its time passes either way.
void tone(int hz, int ms) {
    if (gs.soundOn == 1) sound(hz);
    delay(ms);
}

} // namespace

// Grows an ellipse from the centre in 72 steps, xr going from 10 to 365. The pause shrinks with
// it, from 20 ms to 20 - 365 / 19 = 1 ms; a limit above 380 would bring it to zero.
void bigExplosion(int16_t playToEnd) {
    setfillstyle(SOLID_FILL, 1);
    int xr = 10, yr = 5, pitch = 100;
    bool running = true;
    while (xr < 370 && running) {
        fillellipse(320, 100, xr, yr);
        yr += 4;
        --pitch;
        if (gs.soundOn == 1) sound(pitch);
        delay(20 - xr / 19);
        if (keyPressed() && playToEnd == 0) running = false;
        xr += 5;
    }
    if (keyPressed()) getch(); // an extended key leaves its scan code for the caller
    nosound();
}

void cellExplosion(int16_t row, int16_t col) {
    setfillstyle(SOLID_FILL, 1);
    int frequency = 100;
    for (int i = 1; i <= 5; ++i) {
        fillellipse(cellCentreX(col), cellCentreY(row), i, i);
        frequency -= 50;
        if (gs.soundOn == 1) sound(frequency);
        delay(50);
    }
    // The largest disc has radius 5, inside an 18-pixel square, so blanking the interior removes
    // it all.
    drawBlankCell(row, col);
    nosound();
    flushKeys();
}

void showItemFound(int16_t kind) {
    clearPlayArea();
    drawDialogBox(20, 80, 412, 125, "Item found!", 160);
    switch (kind) {
    case ITEM_MAP:
        outtextxy(105, 95, "You have found an area map!");
        break;
    case ITEM_LIFE:
        outtextxy(91, 95, "You have found a life booster!");
        break;
    case ITEM_TIME:
        outtextxy(88, 95, "You have found a timer booster!");
        break;
    default:
        outtextxy(100, 95, "You have found a smart bomb!");
        break;
    }
    tone(100, 200);
    tone(400, 200);
    tone(600, 400);
    nosound();
    // Drops keys typed during the 800 ms of tones; otherwise getch could take one and close the
    // notice unread.
    flushKeys();
    outtextxy(95, 110, "- Press any key to continue -");
    getch();
}

void showKeyFound() {
    clearPlayArea();
    drawDialogBox(20, 40, 372, 135, "Key found!", 160);
    // The key lies on its side: ring on the right, bit on the left, teeth up.
    setfillstyle(SOLID_FILL, 1);
    fillellipse(240, 85, 17, 15);
    // A smaller ellipse in colour 0 hollows out the first, leaving a ring 3 pixels thick.
    setfillstyle(SOLID_FILL, 0);
    fillellipse(240, 85, 14, 12);
    setfillstyle(SOLID_FILL, 1);
    bar(150, 83, 225, 87);
    bar(150, 80, 170, 84);
    bar(150, 77, 153, 80);
    bar(158, 77, 162, 80);
    bar(167, 77, 170, 80);
    for (int jingle = 0; jingle < 2; ++jingle) {
        if (jingle) delay(20);
        tone(300, 100);
        tone(700, 200);
        nosound();
    }
    outtextxy(80, 120, "- Press any key to continue -");
    flushKeys();
    getch();
}
