/*
 * Checks the screen furniture around the board: menu bar, function key labels, status panel, timer
 * box and dialog boxes. The tests draw on a fresh headless screen and count lit pixels in
 * rectangles whose bounds are inclusive. A count equal to the area means solid, zero means blank,
 * and anything between means that text or a pattern is there. Some tests also check the drawing
 * state left selected, because later drawing depends on it.
 */
#include "helpers.h"
#include "platform/sound/speaker.h"
#include "play/actions.h"
#include "ui/frame.h"

using namespace pc;

class Frame : public ::testing::Test {
  protected:
    void SetUp() override { freshRun(); }
};

TEST_F(Frame, MenuBarDrawsTitleAndTenBoxesInGroups) {
    // Something lit and a running tone come first, so that the clearing and the silence can be
    // seen.
    setfillstyle(1, 1);
    bar(100, 100, 200, 150); // cleared by the menu bar
    sound(440);
    drawMenuBar();
    EXPECT_EQ(speakerDivisor(), 0u) << "the menu bar silences the speaker";
    EXPECT_EQ(litIn(100, 100, 200, 150), 0);
    // Title bar solid but for the dark title text from x 270.
    EXPECT_EQ(litIn(0, 0, 269, 8), 270 * 9);
    EXPECT_GT(litIn(270, 0, 330, 8), 0);
    // Fewer lit pixels than the area's 61 x 9 means dark letters on the lit bar; the label checks
    // below work the same way.
    EXPECT_LT(litIn(270, 0, 330, 8), 61 * 9);
    EXPECT_EQ(litIn(340, 0, 639, 8), 300 * 9);
    EXPECT_EQ(litIn(0, 9, 639, 189), 0);
    // Boxes with their gaps: 2 pixels, and 8 after F4 and F8.
    for (int gapX : {29, 30, 89, 90, 149, 150, 209, 210, 269, 276, 335, 336, 515, 522, 581, 582})
        EXPECT_EQ(litIn(gapX, 190, gapX, 199), 0) << "gap at x " << gapX;
    for (int fullX : {31, 88, 91, 148, 211, 268, 277, 334, 400, 514, 523, 580, 583, 639})
        EXPECT_EQ(litIn(fullX, 190, fullX, 190), 1) << "box edge at x " << fullX;
    EXPECT_EQ(litIn(277, 190, 334, 199), 58 * 10) << "F5 has no label";
    EXPECT_LT(litIn(45, 191, 75, 199), 31 * 9) << "Help";
    EXPECT_LT(litIn(596, 191, 626, 199), 31 * 9) << "Quit";
}

TEST_F(Frame, FunctionLabelsFollowTheState) {
    struct Case {
        int16_t soundOn, inGame;
        bool soundLabel, levelLabel;
    } cases[] = {
        {1, 0, false, true}, {0, 0, true, true}, {1, 1, false, false}, {0, 1, true, false}};
    for (const Case& c : cases) {
        freshRun();
        gs.soundOn = c.soundOn;
        gs.inGame = c.inGame;
        drawMenuBar();
        // "Sound" starts at 160, "Mute" at 165.
        EXPECT_EQ(litIn(160, 191, 164, 199) < 5 * 9, c.soundLabel);
        EXPECT_LT(litIn(165, 191, 185, 199), 21 * 9);
        EXPECT_EQ(litIn(213, 191, 268, 199) < 56 * 9, c.levelLabel);
    }
}

TEST_F(Frame, ToggleSoundTwiceRestoresStateAndLabel) {
    drawMenuBar();
    // The whole F3 box is kept pixel by pixel, since a count could match with a different label.
    std::vector<int> before;
    for (int x = 151; x <= 208; ++x)
        for (int y = 190; y <= 199; ++y) before.push_back(px(x, y));
    toggleSound();
    EXPECT_EQ(gs.soundOn, 0);
    EXPECT_LT(litIn(160, 191, 164, 199), 5 * 9) << "now it offers Sound";
    toggleSound();
    EXPECT_EQ(gs.soundOn, 1);
    std::vector<int> after;
    for (int x = 151; x <= 208; ++x)
        for (int y = 190; y <= 199; ++y) after.push_back(px(x, y));
    EXPECT_EQ(before, after);
}

TEST_F(Frame, StartLevelCycles) {
    struct Case {
        int16_t from, to;
    } cases[] = {{1, 2}, {4, 5}, {5, 1}, {10, 1}};
    for (const Case& c : cases) {
        freshRun();
        gs.startLevel = c.from;
        drawMenuBar();
        cycleStartLevel();
        EXPECT_EQ(gs.startLevel, c.to);
        freshRun();
        gs.startLevel = c.to;
        drawMenuBar();
        // A menu bar freshly drawn for the new level serves as the reference. Redrawing over the
        // old digit must match it exactly, so no remains of that digit may show.
        std::vector<int> expected, got;
        for (int x = 260; x <= 268; ++x)
            for (int y = 191; y <= 199; ++y) expected.push_back(px(x, y));
        freshRun();
        gs.startLevel = c.from;
        drawMenuBar();
        cycleStartLevel();
        for (int x = 260; x <= 268; ++x)
            for (int y = 191; y <= 199; ++y) got.push_back(px(x, y));
        EXPECT_EQ(got, expected) << "the number in the F4 box is rewritten";
    }
}

TEST_F(Frame, ClearingBlanksOnlyItsRegion) {
    drawMenuBar();
    setfillstyle(1, 1);
    bar(0, 9, 639, 189);
    sound(200);
    clearPlayArea();
    EXPECT_EQ(speakerDivisor(), 0u);
    EXPECT_EQ(litIn(PLAY_AREA), 0);
    // The 104 columns from 536 on, 181 rows high, lie outside the play area and must stay lit.
    EXPECT_EQ(litIn(536, 9, 639, 189), 104 * 181);
    EXPECT_GT(litIn(FKEY_BAR), 0);
    clearMenuBar();
    EXPECT_EQ(litIn(FKEY_BAR), 0);
    // No fill style is set before this bar, so it shows the one left behind.
    bar(0, 20, 0, 20); // clearMenuBar leaves solid colour 1 selected
    EXPECT_EQ(px(0, 20), 1);
}

TEST_F(Frame, StatusPanelAndScore) {
    gs.level = 7;
    gs.lives = 2;
    gs.smartBombs = 4;
    gs.score = 40000;
    drawStatusPanel();
    EXPECT_EQ(px(540, 80) & px(630, 80) & px(540, 160) & px(630, 160), 1);
    // The panel spans 540 to 630 by 80 to 160, and its shadow is the same rectangle moved 3 right
    // and 3 down, seen only where it sticks out.
    EXPECT_EQ(litIn(631, 83, 633, 163), 3 * 81) << "shadow at the right";
    EXPECT_EQ(litIn(543, 161, 633, 163), 91 * 3) << "shadow below";
    EXPECT_EQ(px(631, 82) + px(542, 161), 0) << "the shadow starts 3 pixels in";
    EXPECT_EQ(litIn(540, 125, 630, 125), 91) << "the rule";
    for (int y : {90, 100, 110, 135, 145}) EXPECT_GT(litIn(550, y, 600, y + 7), 0) << y;
    for (int y : {90, 100, 110}) EXPECT_GT(litIn(610, y, 617, y + 7), 0) << y;
    // 40000 + 30000 would wrap to 4464 in 16 bits.
    addScore(30000);
    EXPECT_EQ(gs.score, 70000) << "the score is 32 bits wide";
    addScore(-70);
    EXPECT_EQ(gs.score, 69930);
    int lit = litIn(550, 145, 625, 155);
    drawScore();
    EXPECT_EQ(gs.score, 69930);
    EXPECT_EQ(litIn(550, 145, 625, 155), lit) << "drawScore only redraws";
}

TEST_F(Frame, TimerBoxAndLargeDigits) {
    drawTimerFrame();
    EXPECT_EQ(px(540, 20) & px(630, 60), 1);
    // The strip below stops at 630 so that the corner it shares with the right-hand strip is not
    // counted twice: 123 + 264 pixels.
    EXPECT_EQ(litIn(631, 23, 633, 63) + litIn(543, 61, 630, 63), 3 * 41 + 88 * 3);
    EXPECT_EQ(litIn(TIMER_DIGITS), 0) << "the frame leaves the inside alone";
    drawTimerValue(150);
    // Three digits fill 550 to 621, 24 pixels each. A single digit therefore ends at 573, and
    // anything lit from 574 on would be left over from 150.
    EXPECT_GT(litIn(550, 30, 621, 53), 0);
    EXPECT_EQ(litIn(541, 21, 549, 59) + litIn(622, 21, 629, 59), 0);
    drawTimerValue(7);
    EXPECT_EQ(litIn(574, 21, 629, 59), 0) << "the old digits are gone";
    outtextxy(0, 100, "W"); // font 0 at size 1 is left selected
    EXPECT_EQ(litIn(0, 108, 30, 130), 0);
    EXPECT_GT(litIn(0, 100, 7, 107), 0);
}

TEST_F(Frame, DialogBoxStyle) {
    drawDialogBox(20, 80, 412, 115, "Game paused", 160);
    // The box is an outline from (20, 80) to (412, 115) with a solid title strip in its top ten
    // rows; the shadow again lies 3 pixels right and down.
    EXPECT_EQ(px(20, 115) & px(412, 115), 1) << "outline";
    EXPECT_EQ(litIn(21, 90, 411, 114), 0) << "the interior is left as it was";
    EXPECT_EQ(px(413, 82) + px(22, 116), 0);
    EXPECT_EQ(px(413, 83) & px(415, 118) & px(23, 116) & px(415, 116), 1);
    EXPECT_GT(litIn(DIALOG_STRIP), 0);
    EXPECT_LT(litIn(160, 81, 240, 89), 81 * 9) << "title text in colour 0";
    // The strip is solid up to x 159 because the title starts at 160, the last argument.
    EXPECT_EQ(litIn(20, 80, 159, 89), 140 * 10);
    line(0, 0, 3, 0); // the colour is 1 again
    EXPECT_EQ(litIn(0, 0, 3, 0), 4);
}
