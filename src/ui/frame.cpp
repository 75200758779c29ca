/*
 * Draws the parts of the screen around the board and the dialog boxes. Colour 1 is the resting
 * draw colour: text on filled strips switches to 0 and back. drawMenuBar clears the whole screen,
 * so it must come before the timer box, the panel and the board. The smaller updates blank their
 * own area first, then write the present value from gs or from their argument.
 */
#include "frame.h"

#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "platform/sound/speaker.h"
#include "state/gamestate.h"

using namespace pc;

namespace {

struct FunctionBox {
    int left, right;
};
// F1 to F10: 58 pixels wide, 2-pixel gaps and 8 after F4 and F8.
constexpr FunctionBox FUNCTION_BOXES[10] = {{31, 88},   {91, 148},      {151, 208}, {211, 268},
                                            {277, 334}, {337, 394},     {397, 454}, {457, 514},
                                            {523, 580}, {583, SCREEN_W}};

// Text on a strip filled with colour 1 shows only in colour 0. Colour 1 is restored because the
// other drawing here sets no colour of its own.
void writeInColour0(int x, int y, const char* text) {
    setcolor(0);
    outtextxy(x, y, text);
    setcolor(1);
}

// The F3 label names what the key would do.
void soundLabel() {
    if (gs.soundOn == 0)
        writeInColour0(160, 191, "Sound");
    else
        writeInColour0(165, 191, "Mute");
}

void writeNumber(int x, int y, long value) {
    char text[16];
    ltoa(value, text, 10);
    outtextxy(x, y, text);
}

} // namespace

void drawDialogBox(int x1, int y1, int x2, int y2, const char* title, int titleX) {
    rectangle(x1, y1, x2, y2);
    setfillstyle(SOLID_FILL, 1);
    // The shadow is two strips 3 pixels thick, shifted 3 pixels down and right, so a box needs
    // that much room beyond x2 and y2.
    bar(x2 + 1, y1 + 3, x2 + 3, y2 + 3);
    bar(x1 + 3, y2 + 1, x2 + 3, y2 + 3);
    if (title) {
        bar(x1, y1, x2, y1 + 9);
        writeInColour0(titleX, y1 + 1, title);
    }
}

void drawMenuBar() {
    char levelText[8];
    itoa(gs.startLevel, levelText, 10);
    cleardevice();
    nosound();
    setfillstyle(SOLID_FILL, 1);
    bar(0, 0, SCREEN_W, 8);
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
    writeInColour0(270, 0, "Fuse Walk");
    for (const FunctionBox& b : FUNCTION_BOXES) bar(b.left, 190, b.right, SCREEN_H);
    writeInColour0(45, 191, "Help");
    writeInColour0(105, 191, "Keys");
    soundLabel();
    // During a game the F4 box stays without a label.
    if (gs.inGame != 1) {
        writeInColour0(213, 191, "Level");
        writeInColour0(260, 191, levelText);
    }
    writeInColour0(596, 191, "Quit");
}

void toggleSound() {
    flipSoundOn();
    // The two labels differ in length and start (160 and 165), so the old one must be wiped first.
    // The bar stays within the F3 box, 151 to 208.
    setfillstyle(SOLID_FILL, 1);
    bar(152, 190, 208, SCREEN_H);
    soundLabel();
}

void cycleStartLevel() {
    stepStartLevel();
    char text[8];
    itoa(gs.startLevel, text, 10);
    setfillstyle(SOLID_FILL, 1);
    // Wipes only the digit; the word "Level" from x = 213 stays.
    bar(260, 191, 268, SCREEN_H);
    writeInColour0(260, 191, text);
}

void clearPlayArea() {
    nosound();
    setfillstyle(SOLID_FILL, 0);
    // Stops short of the title bar (0 to 8), the function keys (from 190) and the boxes at x =
    // 540, which all survive.
    bar(0, 9, 535, 189);
}

void clearMenuBar() {
    setfillstyle(SOLID_FILL, 0);
    bar(0, 190, SCREEN_W, SCREEN_H);
    setfillstyle(SOLID_FILL, 1);
}

void clearBelowTitleBar() {
    setfillstyle(SOLID_FILL, 0);
    bar(5, 10, SCREEN_W, 185);
    clearMenuBar();
}

void drawStatusPanel() {
    drawDialogBox(540, 80, 630, 160);
    setfillstyle(SOLID_FILL, 0);
    // One pixel inside the outline on each side, so old figures go and the box stays.
    bar(541, 81, 629, 159);
    outtextxy(550, 90, "Level:");
    writeNumber(610, 90, gs.level);
    outtextxy(550, 100, "Lives:");
    writeNumber(610, 100, gs.lives);
    outtextxy(550, 110, "Bombs:");
    setfillstyle(SOLID_FILL, 0);
    bar(605, 110, 620, 120);
    writeNumber(610, 110, gs.smartBombs);
    line(540, 125, 630, 125);
    outtextxy(550, 135, "Score:");
    drawScore();
}

void drawScore() {
    setfillstyle(SOLID_FILL, 0);
    bar(550, 145, 625, 155);
    writeNumber(550, 145, gs.score);
}

void drawTimerFrame() {
    drawDialogBox(540, 20, 630, 60);
}

void drawTimerValue(int16_t value) {
    char text[8];
    itoa(value, text, 10);
    setfillstyle(SOLID_FILL, 0);
    bar(541, 21, 629, 59);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
    moveto(550, 30);
    outtext(text);
    // Back to size 1, or the next text drawn would come out three times as large.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
}
