/*
 * Draws bars, lines, ellipses and text on the headless backend and reads the picture back pixel by
 * pixel. Since getpixel gives 0 or 1 here, the sums from litIn are counts of lit pixels, which the
 * tests compare with sizes worked out by hand. Each case starts from freshRun, because fill style,
 * colour, text style and position are shared state that calls change for whatever is drawn next.
 * Within a test the order of the setting calls therefore matters as much as the drawing.
 */
#include "helpers.h"
#include "platform/draw/fonts.h"

#include <cstring>

using namespace pc;

class Graphics : public ::testing::Test {
  protected:
    void SetUp() override { freshRun(); }
};

TEST_F(Graphics, DefaultsAfterInitgraph) {
    EXPECT_EQ(registerbgidriver(&CGA_driver), 0);
    EXPECT_EQ(litIn(0, 0, 639, 199), 0);
    bar(10, 10, 12, 12); // fill style 1 in colour 1
    EXPECT_EQ(litIn(10, 10, 12, 12), 9);
    line(0, 50, 5, 50); // drawing colour 1
    EXPECT_EQ(litIn(0, 50, 5, 50), 6);
    outtextxy(100, 100, "I"); // font 0, size 1: 8 x 8
    EXPECT_GT(litIn(100, 100, 107, 107), 0);
    EXPECT_EQ(litIn(108, 100, 120, 120) + litIn(100, 108, 107, 120), 0);
}

struct Shape {
    const char* name;
    void (*draw)();
    int x1, y1, x2, y2; // the lit pixels' bounding box
    int lit;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name rather than
    // the raw bytes of the struct.
    friend void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }
};

class Shapes : public ::testing::TestWithParam<Shape> {};

// This suite does not derive from Graphics, so the reset is made here. The whole-screen count is
// compared first; finding the same count inside the box then proves that nothing was lit outside
// it. The box may be looser than the shape.
TEST_P(Shapes, LightExactlyTheirPixels) {
    freshRun();
    const Shape& s = GetParam();
    s.draw();
    int total = litIn(0, 0, 639, 199);
    EXPECT_EQ(total, s.lit);
    EXPECT_EQ(litIn(s.x1, s.y1, s.x2, s.y2), total) << "pixels outside the expected box";
}

// Corners are inclusive: 10 to 19 by 20 to 24 is 10 x 5 = 50 pixels. The outline has two sides of
// 91 and two of 41 less their shared corners, hence 39. The far ellipse is cut at row 0, 300 rows
// below its centre, where its half-width is 100 * sqrt(1 - 0.75 * 0.75), about 66, giving columns
// 254 to 386.
INSTANTIATE_TEST_SUITE_P(
    Table, Shapes,
    ::testing::Values(
        Shape{"bar corners inclusive", [] { bar(10, 20, 19, 24); }, 10, 20, 19, 24, 50},
        Shape{"bar corners swapped", [] { bar(19, 24, 10, 20); }, 10, 20, 19, 24, 50},
        Shape{"bar clipped at the edges", [] { bar(630, 195, 640, 200); }, 630, 195, 639, 199, 50},
        Shape{"bar wholly off screen", [] { bar(700, 10, 800, 20); }, 0, 0, 0, 0, 0},
        Shape{"rectangle outline", [] { rectangle(540, 20, 630, 60); }, 540, 20, 630, 60,
              2 * 91 + 2 * 39},
        Shape{"line both ends drawn", [] { line(5, 5, 5, 5); }, 5, 5, 5, 5, 1},
        Shape{"diagonal line", [] { line(0, 0, 9, 9); }, 0, 0, 9, 9, 10},
        Shape{"shallow line", [] { line(0, 0, 20, 3); }, 0, 0, 20, 3, 21},
        Shape{"line clipped", [] { line(-5, 100, 4, 100); }, 0, 100, 4, 100, 5},
        Shape{"explosion ellipse clipped", [] { fillellipse(320, 100, 365, 289); }, 0, 0, 639, 199,
              640 * 200},
        Shape{"ellipse centred far above the screen", [] { fillellipse(320, -300, 100, 400); }, 254,
              0, 386, 199, 9243},
        // Fills skip what a row already holds in their colour: a gap cut in a lit row, by a
        // fill or a pixel, is lit again by the next fill over it.
        Shape{"a row lit again over a cleared gap",
              [] {
                  bar(0, 10, 639, 10);
                  // An empty fill paints colour 0, so the next bar cuts a gap of 101 pixels into
                  // the lit row.
                  setfillstyle(EMPTY_FILL, 1);
                  bar(100, 10, 200, 10);
                  // The second gap is a single pixel made by a line, so both ways of clearing have
                  // to be noticed by the last bar.
                  setcolor(0);
                  line(400, 10, 400, 10);
                  setfillstyle(SOLID_FILL, 1);
                  bar(0, 10, 639, 10);
              },
              0, 10, 639, 10, 640},
        Shape{"a gap that stays",
              [] {
                  bar(0, 10, 639, 10);
                  setfillstyle(EMPTY_FILL, 1);
                  bar(100, 10, 200, 10);
                  setfillstyle(SOLID_FILL, 1);
                  // These two bars stop right at the gap's edges, 99 and 201, so refilling pixels
                  // already lit must not close the 101 dark ones between them.
                  bar(0, 10, 99, 10);
                  bar(201, 10, 639, 10);
              },
              0, 10, 639, 10, 640 - 101}),
    CaseName());

TEST_F(Graphics, EllipseHasExactRadiiAndIsSymmetric) {
    fillellipse(100, 100, 5, 5);
    EXPECT_EQ(px(95, 100), 1);
    EXPECT_EQ(px(105, 100), 1);
    EXPECT_EQ(px(100, 95), 1);
    EXPECT_EQ(px(100, 105), 1);
    EXPECT_EQ(px(94, 100) + px(106, 100) + px(100, 94) + px(100, 106), 0);
    // The range goes one past the radius, so the dark surroundings are compared for symmetry too.
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            int v = px(100 + dx, 100 + dy);
            EXPECT_EQ(v, px(100 - dx, 100 + dy));
            EXPECT_EQ(v, px(100 + dx, 100 - dy));
            EXPECT_EQ(v, px(100 + dy, 100 + dx)) << "a circle is symmetric about its diagonal";
        }
    // The first circle has to go, or the whole-screen count below would include it.
    cleardevice();
    fillellipse(300, 50, 17, 15);
    EXPECT_EQ(litIn(283, 35, 317, 65), litIn(0, 0, 639, 199));
    // The values are single bits, so the AND is 1 when all four extremes, 300 ± 17 and 50 ± 15,
    // are lit.
    EXPECT_EQ(px(283, 50) & px(317, 50) & px(300, 35) & px(300, 65), 1);
}

TEST_F(Graphics, EllipseOutlineTakesDrawingColourAndInsideTheFill) {
    // The fill becomes colour 0 while the drawing colour stays 1, which tells the outline's colour
    // apart from the interior's.
    setfillstyle(1, 0);
    fillellipse(129, 46, 5, 5); // the closed exit: a ring
    EXPECT_EQ(px(124, 46), 1);
    EXPECT_EQ(px(134, 46), 1);
    EXPECT_EQ(px(129, 41), 1);
    EXPECT_EQ(px(129, 46), 0);
    EXPECT_EQ(px(127, 46), 0);
    // The ring is closed: every row and column through it crosses the outline twice.
    for (int y = 42; y <= 50; ++y)
        EXPECT_EQ(litIn(120, y, 129, y) >= 1 && litIn(129, y, 138, y) >= 1, true);
    setfillstyle(1, 1);
    fillellipse(129, 46, 5, 5);
    EXPECT_EQ(px(129, 46), 1);
}

TEST_F(Graphics, ClosedotPatternIsAnchoredToTheScreen) {
    setfillstyle(11, 1);
    bar(0, 0, 15, 7);
    bar(101, 43, 117, 59); // an interior that starts off the pattern's grid
    // rows 88, 00, 22, 00: bit 7 leftmost
    EXPECT_EQ(px(0, 0), 1);
    EXPECT_EQ(px(4, 0), 1);
    EXPECT_EQ(px(1, 0), 0);
    EXPECT_EQ(litIn(0, 1, 15, 1), 0);
    EXPECT_EQ(px(2, 2), 1);
    EXPECT_EQ(px(6, 2), 1);
    EXPECT_EQ(px(0, 2), 0);
    // The bar at the origin serves as the reference tile. Pixel (101, 43) must match (5, 3), not
    // (0, 0) as it would if the pattern began at the bar's own corner.
    for (int y = 43; y <= 59; ++y)
        for (int x = 101; x <= 117; ++x) EXPECT_EQ(px(x, y), px(x % 8, y % 8)) << x << "," << y;
    // Clear bits paint colour 0 over what was there.
    setfillstyle(1, 1);
    bar(200, 0, 207, 7);
    setfillstyle(11, 1);
    bar(200, 0, 207, 7);
    // Four of the eight rows hold two set bits each, so 8 of the 64 pixels lit beforehand remain.
    EXPECT_EQ(litIn(200, 0, 207, 7), 8);
}

TEST_F(Graphics, TextIsTransparentAndOuttextAdvances) {
    setfillstyle(1, 1);
    bar(0, 0, 100, 20);
    setcolor(0);
    outtextxy(10, 5, "A");
    // The text is drawn dark on a lit bar, so the glyph shows as pixels missing from its 8 x 8
    // cell.
    EXPECT_GT(64 - litIn(10, 5, 17, 12), 0);
    EXPECT_EQ(litIn(18, 5, 30, 12), 13 * 8) << "background around the glyph untouched";
    setcolor(1);
    moveto(200, 100);
    outtext("AB");
    outtext("C");
    // C lands after 16 pixels of "AB", at x 216.
    EXPECT_GT(litIn(216, 100, 223, 107), 0);
    EXPECT_EQ(litIn(224, 100, 240, 107), 0);
}

TEST_F(Graphics, LargeTextScalesTheEightByEightFont) {
    settextstyle(0, 0, 3);
    moveto(550, 30);
    outtext("150");
    // Three characters of 8 x 3 = 24 pixels take 72 columns, 550 to 621, and rows 30 to 53.
    EXPECT_GT(litIn(550, 30, 621, 53), 0);
    EXPECT_EQ(litIn(622, 30, 639, 60) + litIn(550, 54, 639, 60), 0);
    // Every lit pixel comes in 3 x 3 blocks aligned to the text origin.
    for (int y = 30; y < 54; y += 3)
        for (int x = 550; x < 622; x += 3) EXPECT_EQ(litIn(x, y, x + 2, y + 2) % 9, 0);
}

TEST_F(Graphics, SmallFontFitsItsBars) {
    for (int c = 32; c < 127; ++c) {
        const SmallGlyph* g = smallGlyph(static_cast<unsigned char>(c));
        ASSERT_NE(g, nullptr) << c;
        EXPECT_LE(g->width, 5) << static_cast<char>(c);
        EXPECT_LT(g->width + 1, 8) << "narrower than the 8-pixel layout";
    }
    setfillstyle(1, 1);
    bar(0, 0, 640, 8);
    settextstyle(2, 0, 1);
    setcolor(0);
    outtextxy(270, 0, "Fuse Walk");
    // The bar covers rows 0 to 8, nine in all, so any shortfall from 640 * 9 is the text.
    EXPECT_GT(640 * 9 - litIn(0, 0, 639, 8), 0);
    EXPECT_EQ(litIn(0, 9, 639, 199), 0);
    EXPECT_LT(textwidth("Fuse Walk"), 9 * 8);
    setcolor(1);
    outtextxy(0, 100, "gjpqy"); // descenders stay within nine rows
    EXPECT_EQ(litIn(0, 109, 100, 120), 0);
    // Rows 107 and 108 are the last two of the nine, so lit pixels here show that the descenders
    // are really drawn and not cut off.
    EXPECT_GT(litIn(0, 107, 100, 108), 0);
}

TEST_F(Graphics, EightByEightFontCoversPrintableAsciiDistinctly) {
    // Starts after the space, whose glyph would fail the check for lit pixels. The inner loop
    // begins at a + 1, so each pair is compared once.
    for (int a = 33; a < 127; ++a) {
        const uint8_t* ga = font8x8(static_cast<unsigned char>(a));
        int lit = 0;
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b) lit += (ga[r] >> b) & 1;
        EXPECT_GT(lit, 0) << static_cast<char>(a);
        for (int b = a + 1; b < 127; ++b)
            EXPECT_NE(std::memcmp(ga, font8x8(static_cast<unsigned char>(b)), 8), 0)
                << static_cast<char>(a) << " and " << static_cast<char>(b) << " look the same";
    }
    EXPECT_EQ(font8x8(0xDA)[7], 0x10) << "box drawing: the corner reaches the bottom edge";
    EXPECT_EQ(font8x8(0xC4)[3], 0xFF) << "and a horizontal line both side edges";
}
