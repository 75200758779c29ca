/*
 * Draws single squares, the grid and whole boards, then reads the screen back pixel by pixel to
 * check them. A square's interior becomes a string of pixel values, compared with a reference
 * drawn by plain graphics calls or tested against the hatch pattern. Both drawings share one
 * screen and the references clear it, so a result has to be read before its reference is made.
 */
#include "helpers.h"
#include "platform/sound/speaker.h"
#include "play/actions.h"
#include "ui/frame.h"
#include "ui/render.h"

#include <string>

using namespace pc;

namespace {

// The 17 x 17 interior of a square as text, for comparing drawings.
std::string interior(int16_t row, int16_t col) {
    std::string s;
    // Squares repeat every 18 pixels and the + 1 steps over the grid line: with the grid at (120,
    // 37), square (1, 1) starts at (121, 38) and ends at (137, 54).
    int x0 = gs.gridLeft + (col - 1) * 18 + 1, y0 = gs.gridTop + (row - 1) * 18 + 1;
    for (int y = y0; y < y0 + 17; ++y)
        for (int x = x0; x < x0 + 17; ++x) s += static_cast<char>('0' + px(x, y));
    return s;
}

// What a disc with a glyph in colour 0 looks like at square (1, 1) of a game's grid.
std::string discWith(const char* glyph, int discFill) {
    cleardevice();
    setfillstyle(1, discFill);
    // The coordinates are fixed: (129, 46) is the centre of square (1, 1) only while the grid's
    // origin is (120, 37), so a test that changes the origin must restore it before comparing.
    fillellipse(129, 46, 5, 5);
    // On a filled disc the glyph is cut out in colour 0; on a hollow one it has to be drawn in
    // colour 1 to be seen.
    setcolor(discFill ? 0 : 1);
    if (*glyph) outtextxy(126, 43, glyph);
    setcolor(1);
    return interior(1, 1);
}

// Whether the interior shows the close-dot pattern, anchored to the screen.
bool hatched(int16_t row, int16_t col) {
    static const int ROWS[8] = {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0};
    int x0 = gs.gridLeft + (col - 1) * 18 + 1, y0 = gs.gridTop + (row - 1) * 18 + 1;
    for (int y = y0; y < y0 + 17; ++y)
        for (int x = x0; x < x0 + 17; ++x)
            if (px(x, y) != ((ROWS[y % 8] >> (7 - x % 8)) & 1)) return false;
    return true;
}

class Render : public ::testing::Test {
  protected:
    void SetUp() override { freshLevel(); }
};

} // namespace

TEST_F(Render, SquareGeometry) {
    drawGridLines(1, 7, 10);
    // Both end pixels count, hence 10 * 18 + 1 = 181 here and 7 * 18 + 1 = 127 below.
    EXPECT_EQ(litIn(120, 37, 300, 37), 181) << "top line to 120 + 10 * 18";
    EXPECT_EQ(litIn(120, 37, 120, 163), 127) << "left line to 37 + 7 * 18";
    EXPECT_EQ(px(301, 37) + px(120, 164), 0);
    // Filling the square first shows that hatching also clears the pixels between its dots.
    setfillstyle(1, 1);
    bar(121, 38, 137, 54);
    drawHiddenCell(1, 1);
    EXPECT_TRUE(hatched(1, 1));
    // Close dots anchored to the screen: rows 88, 00, 22, 00.
    EXPECT_EQ(px(128, 40), 1); // 128 % 8 = 0, 40 % 8 = 0
    EXPECT_EQ(px(130, 42), 1);
    EXPECT_EQ(px(129, 40) + px(128, 41) + px(128, 42), 0);
    EXPECT_EQ(px(120, 46) & px(138, 46) & px(129, 37) & px(129, 55), 1) << "grid lines kept";
    drawBlankCell(1, 1);
    EXPECT_EQ(litIn(121, 38, 137, 54), 0);
}

TEST_F(Render, LevelTwentyGridFitsThePlayArea) {
    gs.gridLeft = 10;
    gs.gridTop = 17;
    drawGridLines(20, 9, 28);
    // The far corner is 10 + 28 * 18 = 514 across and 17 + 9 * 18 = 179 down.
    EXPECT_EQ(px(514, 179), 1);
    EXPECT_EQ(px(515, 179) + px(514, 180), 0);
}

TEST_F(Render, TitleGridOriginAndSilence) {
    // A tone has to be running, or the silence checked below would prove nothing.
    sound(300);
    drawGridLines(0, 9, 12);
    EXPECT_EQ(gs.gridLeft, 15);
    EXPECT_EQ(gs.gridTop, 15);
    EXPECT_EQ(speakerDivisor(), 0u);
    EXPECT_EQ(px(15, 15) & px(15 + 12 * 18, 15 + 9 * 18), 1);
}

TEST_F(Render, PlayerMarkerExploresAndScoresOnlyInAGame) {
    board.contents[1][2] = CELL_BOMB;
    drawPlayer(1, 1, 7, 10);
    EXPECT_EQ(board.explored[1][1], 1);
    EXPECT_EQ(gs.score, 1);
    const std::string withOne = interior(1, 1);
    drawPlayer(1, 1, 7, 10);
    EXPECT_EQ(gs.score, 1) << "a second visit scores nothing";
    EXPECT_EQ(withOne, discWith("1", 1));

    freshRun();
    gs.gridLeft = 120;
    gs.gridTop = 37;
    // Level 0 is what turns off both the score and the bomb count in the marker.
    gs.level = 0;
    board.contents[1][2] = CELL_BOMB;
    drawPlayer(1, 1, 7, 10);
    EXPECT_EQ(board.explored[1][1], 1);
    EXPECT_EQ(gs.score, 0);
    const std::string onTitle = interior(1, 1); // before discWith clears the screen
    EXPECT_EQ(onTitle, discWith("", 1)) << "a plain disc on the title screen";
}

TEST_F(Render, CellsFollowTheDecisionTable) {
    // Row 1: bomb at (1, 1); the probes sit next to it.
    board.contents[1][1] = CELL_BOMB;
    struct Case {
        int16_t row, col, contents, explored;
        std::string expected; // "hidden", "blank" or a glyph on a disc ("B") or alone ("1")
    } cases[] = {
        {1, 2, CELL_BOMB, 0, "hidden"}, {1, 2, CELL_KEY, 1, "1"},
        {1, 2, CELL_ITEM, 1, "1"},      {1, 2, CELL_EMPTY, 1, "1"},
        {1, 1, CELL_BOMB, 1, "disc B"}, {3, 3, CELL_KEY, 1, "blank"},
        {3, 3, CELL_ITEM, 1, "blank"},  {1, 2, CELL_EXIT, 1, "exit"},
    };
    for (const Case& c : cases) {
        cleardevice();
        board.contents[c.row][c.col] = c.contents;
        board.explored[c.row][c.col] = c.explored;
        drawCell(c.row, c.col, 7, 10);
        std::string got = interior(c.row, c.col);
        // Puts the square back for the next case; the bomb at (1, 1) must stay, since the probes
        // at (1, 2) count it.
        board.contents[c.row][c.col] = c.row == 1 && c.col == 1 ? CELL_BOMB : CELL_EMPTY;
        board.explored[c.row][c.col] = 0;
        std::string want;
        if (c.expected == "hidden") {
            EXPECT_TRUE(hatched(c.row, c.col));
            continue;
        } else if (c.expected == "blank") {
            want = std::string(17 * 17, '0');
        } else if (c.expected == "disc B") {
            want = discWith("B", 1);
        } else if (c.expected == "exit") {
            cleardevice();
            drawExit(c.row, c.col);
            want = interior(c.row, c.col);
        } else {
            cleardevice();
            outtextxy(126, 43, c.expected.c_str());
            // The string holds no position, so a digit drawn in (1, 1) can be compared with one
            // drawn in (1, 2).
            want = interior(1, 1);
        }
        EXPECT_EQ(got, want) << c.row << "," << c.col << " contents " << c.contents;
    }
}

TEST_F(Render, ExitIsARingUntilTheKeyIsFound) {
    // Each drawing is read before discWith clears the screen for its own.
    gs.keyFound = 0;
    drawExit(1, 1);
    EXPECT_EQ(px(124, 46) & px(134, 46), 1);
    const std::string closed = interior(1, 1);
    EXPECT_EQ(closed, discWith("X", 0));
    gs.keyFound = 1;
    cleardevice();
    drawExit(1, 1);
    const std::string open = interior(1, 1);
    EXPECT_EQ(open, discWith("X", 1));
    // A line of zero length sets one pixel in the current colour, which reveals the colour
    // drawExit left behind.
    line(0, 0, 0, 0);
    EXPECT_EQ(px(0, 0), 1) << "colour 1 again";
}

TEST_F(Render, BoardRedrawHatchesAllButTheExitAndDrawsThePanel) {
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 10; ++c) board.contents[r][c] = CELL_EMPTY;
    board.contents[7][10] = CELL_EXIT;
    redrawBoard(1, 7, 10, 1, 1);
    for (int16_t r = 1; r <= 7; ++r)
        for (int16_t c = 1; c <= 10; ++c)
            EXPECT_EQ(hatched(r, c), !(r == 1 && c == 1) && !(r == 7 && c == 10)) << r << "," << c;
    EXPECT_EQ(px(540, 80), 1) << "status panel";
    EXPECT_EQ(gs.score, 0) << "drawing scores nothing";
    EXPECT_EQ(board.explored[1][1], 0) << "nor explores: the marker is only drawn";
    // Revealed, an explored exit never shows a number, and a bomb is a disc with B.
    board.contents[6][9] = CELL_BOMB;
    revealBoard(7, 10);
    std::string exitNow = interior(7, 10);
    gs.keyFound = 0;
    drawExit(7, 10);
    EXPECT_EQ(interior(7, 10), exitNow);
}
