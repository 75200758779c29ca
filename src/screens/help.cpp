/*
 * Runs the help window: a menu of topics, each opening one or more pages of fixed text. The menu
 * loop redraws the items after each key and leaves on Esc, on a choice, or on the key that opens
 * the cheat dialog. A choice goes by topic number to the pager, which walks the page table and
 * shows the matching entries one at a time. Topic numbers start at 1 and tie the two tables
 * together, so their order matters. Drawing colour and fill style are shared state, which the
 * drawing steps set and put back as they go.
 */
#include "platform/draw/graphics.h"
#include "platform/input/keyboard.h"
#include "platform/seam/scancodes.h"
#include "platform/sound/speaker.h"
#include "screens.h"
#include "ui/frame.h"

using namespace pc;

namespace {

constexpr int16_t TOPICS = 4;
// The longest pages fill all nine; a page with more lines would not compile until this grows.
constexpr int MAX_LINES = 9;

struct Topic {
    const char* menu;
    int left, top, right, bottom; // the highlight, with the text 2 pixels below its top
    // Right end of the rule drawn from x = 90 under the page titles of this topic.
    int underlineEnd;
};
// Topic n is entry n - 1, so reordering these means renumbering the topics in PAGES.
constexpr Topic MENU[TOPICS] = {
    {"General Introduction: How to play the game", 95, 93, 440, 104, 470},
    {"Hints & Tips", 95, 108, 200, 119, 230},
    {"About Fuse Walk", 95, 123, 225, 134, 254},
    {"Contacting the author", 95, 138, 270, 149, 256},
};

struct Line {
    int y;
    const char* text;
};
// Entries of lines left out of an initializer are zeroed, and the pager skips them by their null
// text.
struct Page {
    int16_t topic;
    const char* title;
    Line lines[MAX_LINES];
};

// Pages of one topic must stay adjacent and in reading order, as isLastPage looks only at the next
// entry. The counts in the titles are plain text and need changing by hand when a page is added.
const Page PAGES[] = {
    {1,
     "General Introduction: How to play the game (1/3)",
     {{55, "Your job in each region: cross the grid of squares"},
      {65, "to the exit without stepping on a bomb. The arrow"},
      {75, "keys move you one square at a time, Space (or the"},
      {85, "key you set with F2) fires a smart bomb, and Esc or"},
      {95, "F10 pauses. The exit gate is locked, of course: its"},
      {105, "key lies hidden under a square; find it first."},
      {120, "The exit is always the bottom-right square. Once"},
      {130, "you hold the key, the ring on the exit fills in:"},
      {140, "the gate is open and it's safe to walk out."}}},
    {1,
     "General Introduction: How to play the game (2/3)",
     {{55, "The timer starts by itself as each region begins"},
      {65, "and counts down whatever you do, standing still"},
      {75, "included. Let it reach zero and you lose a life."},
      {90, "Some regions hold bonus items, dropped from the air"},
      {100, "by your colleagues. You find them just as you find"},
      {110, "the key: by stepping onto the square where they"},
      {120, "lie. Nothing marks the spot. Radio silence, agent."}}},
    {1,
     "General Introduction: How to play the game (3/3)",
     {{55, "Wherever you stand, the scanner counts the bombs in"},
      {65, "the squares around you (eight of them, fewer at an"},
      {75, "edge): a 2 means that two of them hide a bomb. The"},
      {85, "squares you have explored can be ruled out, as a"},
      {95, "bomb never turns up in one of them later."},
      {110, "Put the numbers of neighbouring squares together"},
      {120, "and you can often tell exactly where the bombs are."},
      {130, "Keep your wits about you, agent."},
      {140, "Good luck, and have fun!"}}},
    {2,
     "Hints & Tips (1/2)",
     {{55, "1. The scanner counts all the squares around you,"},
      {65, "   the diagonal ones included."},
      {80, "2. It often pays to find a safe way to the exit"},
      {90, "   first, and to go looking for the key once you"},
      {100, "   know the way out."},
      {115, "3. Boxed in with no safe step left? Space (or the"},
      {125, "   key you set with F2) fires a smart bomb. You only"},
      {135, "   carry a few, so don't waste them."}}},
    {2,
     "Hints & Tips (2/2)",
     {{55, "4. Time to spare? Explore a little and look for"},
      {65, "   bonus items. Extra smart bombs turn up most"},
      {75, "   often; a map, a life or more time now and then."},
      {90, "5. The time left when you leave a region is paid"},
      {100, "   out in points: the sooner you're out, the"},
      {110, "   fatter your score."},
      {125, "6. Try to reach level 10 at least: that's where"},
      {135, "   the story really gets going."}}},
    {3,
     "About Fuse Walk (1/2)",
     {{55, "Fuse Walk, version " FUSEWALK_VERSION_SHORT "."},
      {65, "An action puzzle of hidden bombs, scanners and"},
      {75, "keys, in the style of the DOS era's games, made for"},
      {85, "the desktops and browsers of today."},
      {100, "Fuse Walk is free software, released under the MIT"},
      {110, "licence by the Fuse Walk developers. Use it, copy"},
      {120, "it, change it and share it as you like: the licence"},
      {130, "that comes with the game has the exact terms."},
      {140, "No squares were harmed in the making of this game."}}},
    {3,
     "About Fuse Walk (2/2)",
     {{55, "Your record is kept in the file fusewalk.dat. Delete"},
      {65, "it to wipe the slate clean, but the same file keeps"},
      {75, "your keys, sound and starting level too, so you'll"},
      {85, "have to set those again."}}},
    {4,
     "Contacting the Author",
     {{55, "The author would love to hear what you make of the"},
      {65, "game: praise, ideas and bug reports all welcome."},
      {80, "Write to mail@" FUSEWALK_DOMAIN "."},
      {95, "New versions, for the desktop and the browser, and"},
      {105, "this game's own page to play it in, are at:"},
      {120, "https://" FUSEWALK_DOMAIN "/"}}},
};

void drawWindow() {
    clearBelowTitleBar();
    drawDialogBox(80, 20, 540, 180, "Help", 285);
    outtextxy(90, 40, "Stuck, agent? Welcome to Fuse Walk's help screens.");
    outtextxy(90, 50, "Choose a topic with the arrow keys or the Tab key,");
    outtextxy(90, 60, "then press Enter or the space bar to read it.");
    outtextxy(90, 70, "Press Esc to leave the help and go back.");
    outtextxy(90, 165, "Game version: " FUSEWALK_VERSION_SHORT);
}

// Here selected counts from 1, while i counts from 0. Only the chosen item gets a filled bar; an
// earlier highlight is not erased here but by helpScreen, between two calls.
void drawMenu(int16_t selected) {
    for (const Topic& t : MENU) rectangle(t.left, t.top, t.right, t.bottom);
    for (int16_t i = 0; i < TOPICS; ++i) {
        const Topic& t = MENU[i];
        if (i + 1 == selected) {
            setfillstyle(SOLID_FILL, 1);
            bar(t.left, t.top, t.right, t.bottom);
            // Colour 0 makes the text stand out on the bar filled with 1; it goes back to 1 below,
            // before the next item.
            setcolor(0);
        }
        outtextxy(100, t.top + 2, t.menu);
        setcolor(1);
    }
}

bool isLastPage(const Page& p) {
    // The test for the table's final entry must come first: it keeps the look at the next page
    // from reading past the end.
    return &p == &PAGES[sizeof PAGES / sizeof PAGES[0] - 1] || (&p + 1)->topic != p.topic;
}

} // namespace

// Stays a pixel inside the box's sides and bottom, and starts at y = 30 to leave its title strip.
// The fill style is still 0 afterwards.
void clearHelpPanel() {
    setfillstyle(SOLID_FILL, 0);
    bar(81, 30, 539, 179);
}

// Needs a topic from 1 to 4, as it indexes MENU with topic - 1. Returns after the topic's last
// page, or earlier on Esc.
void showHelpTopic(int16_t topic) {
    clearHelpPanel();
    bool first = true;
    for (const Page& p : PAGES) {
        if (p.topic != topic) continue;
        if (!first) clearHelpPanel();
        first = false;
        outtextxy(90, 40, p.title);
        line(90, 50, MENU[topic - 1].underlineEnd, 50);
        for (const Line& l : p.lines)
            if (l.text) outtextxy(90, l.y, l.text);
        if (isLastPage(p)) {
            outtextxy(200, 160, "- Press any key to quit -");
            readKey();
            return;
        }
        outtextxy(140, 160, "- Press any key for more, or Esc to quit -");
        // Esc here leaves only the topic; helpScreen then draws the menu again.
        if (readKey() == KEY_ESC) return;
    }
}

void helpScreen() {
    // Held until this function returns, so it spans the topic pages and the cheat dialog too.
    const KeysInUse keys(KeyUse::MENU);
    // A level's beep is ended by a later pass of its loop, and no pass runs while this screen
    // waits for keys, so the tone would drone on.
    nosound();
    // Set outside the loop, so the menu comes back with the topic just read still highlighted.
    int16_t selected = 1;
    for (;;) {
        int key = 0;
        // Drawn afresh each round, since a topic's pages wipe the whole panel.
        drawWindow();
        while (key != KEY_ESC && key != KEY_ENTER && key != KEY_SPACE && key != KEY_BANG) {
            drawMenu(selected);
            key = readKey();
            // Both directions wrap: down from 4 gives 1, and up from 1 gives 4.
            if (key == SCAN_DOWN || key == KEY_TAB)
                selected = selected == TOPICS ? 1 : selected + 1;
            if (key == SCAN_UP || key == SCAN_SHIFT_TAB)
                selected = selected == 1 ? TOPICS : selected - 1;
            setfillstyle(SOLID_FILL, 0);
            // Wipes an area enclosing all four items, which span 95 to 440 across and 93 to 149
            // down, so the old highlight is gone before drawMenu runs again.
            bar(95, 90, 450, 150);
            setfillstyle(SOLID_FILL, 1);
        }
        if (key == KEY_ESC) return;
        if (key == KEY_BANG)
            cheatDialog();
        else
            showHelpTopic(selected);
    }
}
