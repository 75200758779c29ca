// Key settings, help and the cheat dialog.
#include "helpers.h"
#include "platform/draw/fonts.h"
#include "platform/input/keyboard.h"
#include "play/playloop.h"
#include "screens/screens.h"
#include "ui/frame.h"

using namespace pc;

namespace {

// Puts each test on a fresh run with the menu bar drawn. Several tests call SetUp again between
// cases or calls, so that a setting changed by one is not taken for the result of the next.
class Screens : public ::testing::Test {
  protected:
    void SetUp() override {
        freshRun();
        drawMenuBar();
    }
    // Runs f with the keys given, one every 50 ms; true if it returned before they ran out.
    template <class F> bool with(const std::vector<Press>& keys, F f) {
        // Key number i, counted from 0, goes down at 50 * (i + 1) ms: the first at 50, the second
        // at 100. That leaves the midpoints 25, 75, 125 and so on free, and the tests look at the
        // screen there, between two keys.
        for (size_t i = 0; i < keys.size(); ++i)
            pressAt(50 * static_cast<int64_t>(i + 1), {keys[i]});
        return !runsDry(f);
    }
};

// The strip is 461 x 10 = 4610 pixels, as litIn counts both edges. Over 4400 lit means a nearly
// solid strip, with some 200 pixels to spare for the title cut out of it.
bool helpWindowShown() {
    return litIn(80, 20, 540, 29) > 4400 && px(543, 183) == 1;
}
// The highlighted menu entry, 0 for none.
int highlighted() {
    // The entries are 15 rows apart. Only the row just below each top is read, 95 pixels wide, so
    // more than 90 lit means a solid bar and not the letters of an entry.
    const int tops[4] = {93, 108, 123, 138};
    for (int i = 0; i < 4; ++i)
        if (litIn(96, tops[i] + 1, 190, tops[i] + 1) > 90) return i + 1;
    return 0;
}

} // namespace

// A refused key must leave the prompt where it is, so each case mixes refused keys with five good
// ones and compares all five bindings. One key wrongly accepted shifts those after it. The
// characters ; to D are refused because their codes, 59 to 68, are also the second bytes of F1 to
// F10.
TEST_F(Screens, KeySettingsRefuseWhatCannotBeAssigned) {
    struct Case {
        const char* name;
        std::vector<Press> keys; // until five are accepted
        // The stored code is one number, so an arrow is kept as its second byte: Up is 72, which
        // is also 'H'. In the arrows case UP takes 72 and 'H' is then refused as taken; 'P' (80)
        // becomes Down, and the DOWN after it is refused in turn.
        int16_t up, down, left, right, bomb;
    } cases[] = {
        {"letters", {'w', 's', 'a', 'd', 'b'}, 'w', 's', 'a', 'd', 'b'},
        {"function keys refused",
         {F1, F2, F3, F10, extendedKey(scanF(5)), 'w', 's', 'a', 'd', 'b'},
         'w',
         's',
         'a',
         'd',
         'b'},
        {"their characters refused",
         {';', '<', '=', '>', '?', '@', 'A', 'B', 'C', 'D', 'w', 's', 'a', 'd', 'b'},
         'w',
         's',
         'a',
         'd',
         'b'},
        {"Esc and 0 refused", {ESC, 0, 'w', 's', 'a', 'd', ESC, 'b'}, 'w', 's', 'a', 'd', 'b'},
        {"a taken key refused",
         {'w', 'w', 's', 'w', 's', 'a', 'd', 'w', 'b'},
         'w',
         's',
         'a',
         'd',
         'b'},
        {"arrows and their capitals are one key",
         {UP, 'H', 'P', DOWN, 'K', LEFT, 'M', RIGHT, 'M', 'x'},
         72,
         80,
         75,
         77,
         'x'},
        {"Enter, Space, Tab and digits", {ENTER, SPACE, TAB, '1', '2'}, 13, 32, 9, '1', '2'},
        {"old keys block nothing", {DOWN, UP, RIGHT, LEFT, SPACE}, 80, 72, 77, 75, 32},
        {"the bomb key may be an old movement key",
         {'i', 'k', 'j', 'l', UP},
         'i',
         'k',
         'j',
         'l',
         72},
    };
    for (const Case& c : cases) {
        SetUp();
        // A good key wrongly refused leaves the screen waiting for a fifth, so the keys run out
        // and the case stops here.
        ASSERT_TRUE(with(c.keys, [] { keySettingsScreen(); })) << c.name;
        EXPECT_EQ((std::vector<int>{gs.keyUp, gs.keyDown, gs.keyLeft, gs.keyRight, gs.keyBomb}),
                  (std::vector<int>{c.up, c.down, c.left, c.right, c.bomb}))
            << c.name;
        EXPECT_EQ(keyPressed(), 0) << c.name << ": returns straight after the fifth key";
    }
}

TEST_F(Screens, KeySettingsShowThePromptAndTheBullet) {
    // 30 ms is before the first key at 50, so this sees the screen as it opens; the look at 80
    // falls between the first key and the second.
    headless::at(30, [] {
        EXPECT_EQ(gs.keyUp + gs.keyDown + gs.keyLeft + gs.keyRight, 0) << "cleared first";
        // The old bomb key does not count as taken meanwhile: the table above assigns Space, 32,
        // to Down while this still holds 32.
        EXPECT_EQ(gs.keyBomb, 32) << "kept until its own prompt";
        EXPECT_EQ(litIn(FKEY_BAR), 0) << "no function keys";
        EXPECT_GT(litIn(445, 40, 590, 49), 1000) << "the panel's strip";
        EXPECT_GT(litIn(20, 80, 402, 89), 3000) << "the prompt box's strip";
        EXPECT_EQ(px(475, 63), 1) << "the bullet at Up";
        EXPECT_GT(litIn(60, 100, 300, 108), 0) << "the prompt";
    });
    headless::at(80, [] {
        EXPECT_EQ(gs.keyUp, 'w');
        EXPECT_EQ(px(475, 63), 0) << "the bullet moves on";
        EXPECT_EQ(px(475, 78), 1);
    });
    ASSERT_TRUE(with({'w', 's', 'a', 'd', 'b'}, [] { keySettingsScreen(); }));
    // The bullet moves 15 rows a prompt, from 63 at Up, so the fifth prompt has it at 63 + 4 * 15
    // = 123.
    EXPECT_EQ(px(475, 123), 1) << "the last bullet stays for the caller to redraw";
}

TEST_F(Screens, HelpMenuWrapsBothWays) {
    std::vector<int> seen;
    auto look = [&seen] { seen.push_back(highlighted()); };
    // Ten looks, from 25 to 475 ms: one before the first key and one after each of the first nine.
    // The tenth key, Esc at 500, closes the menu.
    for (int64_t t = 25; t < 500; t += 50) headless::at(t, look);
    ASSERT_TRUE(
        with({DOWN, DOWN, DOWN, TAB, UP, SHIFT_TAB, 'P', 'H', 'x', ESC}, [] { helpScreen(); }));
    // DOWN three times goes 1, 2, 3, 4; TAB wraps to 1 and UP wraps back to 4. SHIFT_TAB gives 3,
    // 'P' and 'H' act as Down and Up, whose codes they share, and 'x' moves nothing.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 1, 4, 3, 4, 3, 3}));
    EXPECT_TRUE(helpWindowShown()) << "left on the screen for the caller";
}

// What the help window shows after each key: M for the menu, or the page (numbered in the
// order the pages appeared) with + when its prompt offers more and . when it is the last.
std::string helpScreensSeen(const std::vector<Press>& keys) {
    std::string seen;
    std::vector<std::vector<int>> titles;
    // Starts at 1, so the first look is at 75 ms, after the first key. There is none after the
    // last key, which should close the help. The looks hold references to seen and titles, so they
    // have to run before this function returns.
    for (size_t i = 1; i < keys.size(); ++i)
        headless::at(50 * static_cast<int64_t>(i) + 25, [&seen, &titles] {
            if (litIn(90, 165, 130, 172) > 0) {
                seen += 'M';
                return;
            }
            // A page is recognised by its title without reading it: the number of lit pixels in
            // each of the 390 columns from 90 to 479. Two titles with equal counts in all columns
            // would pass for one page.
            std::vector<int> title;
            for (int x = 90; x < 480; ++x) title.push_back(litIn(x, 40, x, 48));
            auto it = std::find(titles.begin(), titles.end(), title);
            // A title not met before is appended, and insert returns its new position, which stays
            // valid even if the vector has moved. The list is local, so numbering starts again at
            // 1 for each call.
            if (it == titles.end()) it = titles.insert(titles.end(), title);
            // One character a page, so the numbering holds for up to nine pages.
            seen += static_cast<char>('1' + (it - titles.begin()));
            seen += litIn(140, 160, 190, 167) > 0 ? '+' : '.';
        });
    for (size_t i = 0; i < keys.size(); ++i) pressAt(50 * static_cast<int64_t>(i + 1), {keys[i]});
    // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(runsDry([] { helpScreen(); }));
    return seen;
}

TEST_F(Screens, HelpTopicsPageByPage) {
    // ENTER shows page 1 with more to come, two keys lead to page 2 and the last page 3, and the
    // third returns to the menu: "1+", "2+", "3.", "M". The final ESC leaves the help and is not
    // looked at.
    EXPECT_EQ(helpScreensSeen({ENTER, 'a', 'a', 'a', ESC}), "1+2+3.M") << "topic 1 to its end";
    SetUp();
    EXPECT_EQ(helpScreensSeen({ENTER, 'a', ESC, ESC}), "1+2+M") << "Esc on a middle page";
    SetUp();
    EXPECT_EQ(helpScreensSeen({DOWN, ENTER, 'a', ESC, ESC}), "M1+2.M")
        << "Esc on the last page closes it like any key";
    SetUp();
    // UP from the first entry wraps to topic 4, and SPACE opens it as ENTER does.
    EXPECT_EQ(helpScreensSeen({UP, SPACE, ESC, ESC}), "M1.M") << "topic 4 has a single page";
    SetUp();
    EXPECT_EQ(helpScreensSeen({DOWN, DOWN, ENTER, ESC, ESC}), "MM1+M") << "topic 3";
}

// Every page's lines fit inside the window in both fonts help is drawn in: the small font of
// the title screen and the 8 x 8 font of the play screen.
TEST_F(Screens, HelpPagesStayInsideTheWindow) {
    for (int font : {SMALL_FONT, DEFAULT_FONT})
        for (int16_t topic = 1; topic <= 4; ++topic) {
            // The menu bar that SetUp drew must not be on the screen here, since the looks below
            // expect nothing lit on either side of the text.
            freshRun();
            settextstyle(font, HORIZ_DIR, 1);
            for (int i = 1; i <= 3; ++i) {
                // Look i comes 25 ms before key i, so it sees page i: 25 for the first page, 75
                // for the second, 125 for the third.
                headless::at(50 * i - 25, [topic, font] {
                    // showHelpTopic is called without the menu around it, so even the window's
                    // edge columns, 80 and 540, have to be dark.
                    EXPECT_EQ(litIn(540, 0, 639, 199) + litIn(0, 0, 80, 199), 0)
                        << "topic " << topic << " in font " << font;
                    EXPECT_EQ(litIn(81, 169, 539, 199), 0) << "below the prompt";
                });
                pressAt(50 * i, {'a'});
            }
            runsDry([topic] { showHelpTopic(topic); });
            headless::clearPending(); // topics shorter than three pages
        }
}

// The contact page's lines where the page has them: an invitation (y 55, 65), the mail address
// (80), two lines of the home page (95, 105) and its address (120), and nothing between.
TEST_F(Screens, TheContactPageKeepsItsLayout) {
    freshRun();
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
    headless::at(25, [] {
        for (int top : {55, 65, 80, 95, 105, 120})
            EXPECT_GT(litIn(90, top, 530, top + 7), 20) << "a line at y " << top;
        // Each gap is five rows between lines of eight: the line at 65 ends at row 72, rows 74 to
        // 78 must be dark, and the next begins at 80.
        for (int gap : {74, 89, 114, 129})
            EXPECT_EQ(litIn(90, gap, 530, gap + 4), 0) << "nothing at y " << gap;
    });
    pressAt(50, {'a'});
    runsDry([] { showHelpTopic(4); });
}

// The letters before the first non-letter are compared as a whole when the entry ends: "qzmv"
// still works with ' ' and 'x' after it, while "qzmvv" does not. The two editors take the keys
// after their code, and a further UP after HOME still leaves the timer at 200.
TEST_F(Screens, CheatCodesAsTyped) {
    // What a code leaves alone stays as a run starts.
    const GameState f;
    struct Case {
        const char* name;
        std::vector<Press> keys;
        int smartBombs, lives, startLives, timerStart, startLevel;
    } cases[] = {
        {"Esc first", {ESC}, f.smartBombs, f.lives, f.startLives, f.timerStart, f.startLevel},
        {"Enter first", {ENTER}, f.smartBombs, f.lives, f.startLives, f.timerStart, f.startLevel},
        {"qzmv then Enter",
         {'q', 'z', 'm', 'v', ENTER},
         8,
         f.lives,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"qzmv then Esc acts the same",
         {'q', 'z', 'm', 'v', ESC},
         8,
         f.lives,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"a non-letter ends the text",
         {'q', 'z', 'm', 'v', ' ', 'x', ENTER},
         8,
         f.lives,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"an arrow ends it too",
         {'q', 'z', 'm', 'v', DOWN, 'q', ENTER},
         8,
         f.lives,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"capitals are not kept",
         {'Q', 'Z', 'M', 'V', ENTER},
         f.smartBombs,
         f.lives,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"a letter too many",
         {'q', 'z', 'm', 'v', 'v', ENTER},
         f.smartBombs,
         f.lives,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"five lives for new games",
         {'e', 'x', 't', 'r', 'a', ENTER},
         f.smartBombs,
         f.lives,
         5,
         f.timerStart,
         f.startLevel},
        {"four lives now",
         {'h', 'p', ESC},
         f.smartBombs,
         4,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"two more smart bombs",
         {'b', 'l', 'a', 's', 't', ENTER},
         f.smartBombs + 2,
         f.lives,
         f.startLives,
         f.timerStart,
         f.startLevel},
        {"the timer editor to its top",
         {'d', 'u', 's', 'k', ENTER, UP, HOME, UP, ENTER},
         f.smartBombs,
         f.lives,
         f.startLives,
         200,
         f.startLevel},
        {"the timer editor to its bottom",
         {'d', 'u', 's', 'k', ENTER, PGDN, DOWN, LEFT, RIGHT, ESC},
         f.smartBombs,
         f.lives,
         f.startLives,
         26,
         f.startLevel},
        {"the level editor",
         {'f', 'l', 'o', 'o', 'r', ENTER, UP, RIGHT, 'x', ENTER},
         f.smartBombs,
         f.lives,
         f.startLives,
         f.timerStart,
         3},
        {"the level editor's bounds",
         {'f', 'l', 'o', 'o', 'r', ESC, PGUP, UP, DOWN, END, LEFT, ENTER},
         f.smartBombs,
         f.lives,
         f.startLives,
         f.timerStart,
         1},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(with(c.keys, [] { cheatDialog(); })) << c.name;
        EXPECT_EQ(keyPressed(), 0) << c.name << ": every key was taken";
        // All five values are compared in each case, so a code that also changes a setting other
        // than its own fails.
        EXPECT_EQ(
            (std::vector<int>{gs.smartBombs, gs.lives, gs.startLives, gs.timerStart,
                              gs.startLevel}),
            (std::vector<int>{c.smartBombs, c.lives, c.startLives, c.timerStart, c.startLevel}))
            << c.name;
    }
}

// Eleven bytes end the entry by themselves: an eleven-letter text matches nothing, and the
// byte after them is left for the caller. An extended key takes two of the eleven.
TEST_F(Screens, CheatEntryEndsAfterElevenBytes) {
    // Eleven times 'a' ends the entry at 550 ms without Enter, and 'z' at 600 has to reach the
    // getch below.
    ASSERT_TRUE(
        with({'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'z'}, [] { cheatDialog(); }));
    EXPECT_EQ(getch(), 'z');
    SetUp();
    // Four letters, two bytes for F1 and five times 'a' make 4 + 2 + 5 = 11. F1 also ends the
    // text, so "qzmv" still matches.
    ASSERT_TRUE(
        with({'q', 'z', 'm', 'v', F1, 'a', 'a', 'a', 'a', 'a', 'y'}, [] { cheatDialog(); }));
    EXPECT_EQ(gs.smartBombs, 8);
    EXPECT_EQ(getch(), 'y') << "F1 used two positions";
}

// "blast" adds its two only if both fit under 12: 10 becomes 12, but 11 stays 11 and is not topped
// up. "qzmv" sets the number to 8 whatever it was, so it can lower it.
TEST_F(Screens, SmartBombCodesAndTheirLimits) {
    struct Case {
        const char* name;
        int16_t before;
        const char* code;
        int16_t after;
    } cases[] = {
        {"two more at 10 make 12", 10, "blast", 12},
        {"none more at 11", 11, "blast", 11},
        {"eight lowers twelve", 12, "qzmv", 8},
    };
    for (const Case& c : cases) {
        SetUp();
        // Set after SetUp, which would put the starting number back.
        gs.smartBombs = c.before;
        std::vector<Press> keys;
        for (const char* p = c.code; *p; ++p) keys.push_back(*p);
        keys.push_back(ENTER);
        ASSERT_TRUE(with(keys, [] { cheatDialog(); })) << c.name;
        EXPECT_EQ(gs.smartBombs, c.after) << c.name;
    }
}

TEST_F(Screens, CheatDialogIsTypedBlindAndLeavesAnEmptyBox) {
    // At 75 ms 'x' has been typed and 'y' has not, so an echoed letter would show. The last area
    // starts at row 80 to leave out the prompt above it.
    headless::at(75, [] {
        EXPECT_GT(litIn(150, 50, 450, 59), 2500) << "the title strip";
        EXPECT_GT(litIn(160, 70, 440, 77), 0) << "the prompt";
        EXPECT_EQ(litIn(151, 80, 449, 149), 0) << "nothing echoed";
    });
    ASSERT_TRUE(with({'x', 'y', ENTER}, [] { cheatDialog(); }));
    EXPECT_EQ(litIn(151, 60, 449, 149), 0) << "the body blanked, the box left";
    // Both pixels must be lit for the & to give 1: the box's top left corner, and a point 3 pixels
    // beyond its right and bottom edges.
    EXPECT_EQ(px(150, 50) & px(453, 153), 1);
}

// "!" on the help menu, and the extended key that shares its code (Alt+F), open the dialog.
TEST_F(Screens, BangOpensTheCheatDialogFromHelp) {
    // Alt+F arrives as 0 and then its scan code 33, which is also the code of '!'.
    for (Press open : {Press('!'), Press(extendedKey(LETTER_SCAN['f' - 'a']))}) {
        SetUp();
        bool cheatShown = false;
        headless::at(75, [&cheatShown] { cheatShown = litIn(150, 50, 450, 59) > 2500; });
        // ENTER ends the dialog and ESC then leaves the help menu, so the dialog has to return to
        // the menu that opened it. The four lives below show that 'h' and 'p' reached the dialog.
        ASSERT_TRUE(with({open, 'h', 'p', ENTER, ESC}, [] { helpScreen(); }));
        EXPECT_TRUE(cheatShown);
        EXPECT_EQ(gs.lives, 4);
    }
}

// A device that shares its keyboard hands the game only the keys the screen shown reads: Tab
// where a menu moves with it or the player bound it, every key where one is being chosen, and
// never F5 or an Alt chord (Alt+D gives Space's code) elsewhere.
TEST_F(Screens, EachScreenSaysWhichKeysItReads) {
    static constexpr Key ALT_D = extendedKey(LETTER_SCAN['D' - 'A']), F5 = extendedKey(scanF(5));
    struct Case {
        const char* name;
        std::vector<Press> keys; // leaving the screen
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // on the global game state.
        void (*show)();
        // For example, "10001111" for the level keeps Tab, drops Shift+Tab, F5 and Alt+D, and
        // keeps Space, Up, F4 and F10.
        std::string inUse; // of Tab, Shift+Tab, F5, Alt+D, Space, Up, F4, F10: 1 kept, 0 not
    } cases[] = {
        {"title", {F10}, [] { titleScreen(); }, "00001111"},
        {"help menu", {ESC}, [] { helpScreen(); }, "11001111"},
        {"key settings", {'w', 's', 'a', 'd', 'b'}, [] { keySettingsScreen(); }, "11111111"},
        {"level, Tab bound",
         {ESC},
         [] {
             // Bound inside the lambda because freshRun comes before show in the loop and would
             // undo an earlier setting.
             gs.keyUp = KEY_TAB;
             firstBoard();
             playLevel(1, 7, 10);
         },
         "10001111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        std::string seen;
        // At 1000 ms the screen is up and waiting, 100 ms before the first of the keys that leave
        // it.
        headless::at(1000, [&seen] {
            for (Key k : {TAB, SHIFT_TAB, F5, ALT_D, SPACE, UP, F4, F10})
                seen += keyInUse(k) ? '1' : '0';
        });
        for (size_t i = 0; i < c.keys.size(); ++i)
            pressAt(1100 + 50 * static_cast<int64_t>(i), {c.keys[i]});
        runsDry(c.show);
        EXPECT_EQ(seen, c.inUse);
        // Tab is asked about because three of the four screens read it, so a set of keys left
        // behind by one of them would show here.
        EXPECT_FALSE(keyInUse(TAB)) << "the screen's keys outlast it";
    }
}
