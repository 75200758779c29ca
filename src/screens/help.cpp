#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/scancodes.h"
#include "platform/speaker.h"
#include "screens.h"
#include "ui/frame.h"

#include <cstdio>

using namespace pc;

namespace {

// The project's domain, set in CMakeLists.txt.
constexpr const char* CONTACT_DOMAIN = FUSEWALK_DOMAIN;

constexpr int16_t TOPICS = 4;
constexpr int MAX_LINES = 9;

struct Topic {
    const char* menu;
    int left, top, right, bottom; // the highlight, with the text 2 pixels below its top
    int underlineEnd;
};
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
struct Page {
    int16_t topic;
    const char* title;
    Line lines[MAX_LINES];
};

// Contact lines made from the domain when the page is shown.
char mailLine[80];
char webLine[80];

const Page PAGES[] = {
    {1,
     "General Introduction: How to play the game (1/3)",
     {{55, "Your task in each region is to walk across the grid"},
      {65, "of squares to the exit without stepping on a bomb."},
      {75, "You move one square at a time with the arrow keys."},
      {85, "The exit gate stays locked until you have found the"},
      {95, "key, which lies hidden under one of the squares, so"},
      {105, "the key must be found before you can leave."},
      {120, "The exit is always the bottom-right square. Once"},
      {130, "you hold the key it turns solid white, to show that"},
      {140, "it is open and safe to use."}}},
    {1,
     "General Introduction: How to play the game (2/3)",
     {{55, "The timer starts by itself as each region begins"},
      {65, "and counts down while you move. If it reaches zero"},
      {75, "before you are out, you lose a life."},
      {90, "Some regions hold bonus items, dropped from the air"},
      {100, "by your colleagues. You find them just as you find"},
      {110, "the key: by stepping onto the square where they"},
      {120, "lie. Nothing shows where they are."}}},
    {1,
     "General Introduction: How to play the game (3/3)",
     {{55, "Wherever you stand, the scanner counts the bombs in"},
      {65, "the eight squares around you: a 2, for instance,"},
      {75, "means that two of those eight squares hide a bomb"},
      {85, "and six are safe. The squares you have explored can"},
      {95, "be ruled out, as a bomb never appears in them later."},
      {110, "Put the numbers of neighbouring squares together"},
      {120, "and you can often tell exactly where the bombs lie."},
      {130, "Keep your wits about you, agent."},
      {140, "Good luck, and have fun!"}}},
    {2,
     "Hints & Tips (1/2)",
     {{55, "1. The scanner counts all eight squares around you,"},
      {65, "   the four diagonal ones included."},
      {80, "2. It often pays to find a safe way to the exit"},
      {90, "   first, and to search for the key once the way"},
      {100, "   out is known."},
      {115, "3. Sometimes no safe step is left and a smart bomb"},
      {125, "   cannot be avoided. Your supply is small, so do"},
      {135, "   not waste them."}}},
    {2,
     "Hints & Tips (2/2)",
     {{55, "4. With time to spare, explore and look for bonus"},
      {65, "   items. Extra smart bombs are the ones you will"},
      {75, "   find most often."},
      {90, "5. The time left when you leave a region is paid"},
      {100, "   in points: the sooner you reach the exit, the"},
      {110, "   higher your score."},
      {125, "6. Try to reach at least level 10: that is where"},
      {135, "   the story really begins."}}},
    {3,
     "About Fuse Walk (1/2)",
     {{55, "Fuse Walk, version " FUSEWALK_VERSION_SHORT "."},
      {65, "An action puzzle game of hidden bombs, scanners and"},
      {75, "keys, in the style of the games of the DOS era, for"},
      {85, "the desktops of today."},
      {100, "Fuse Walk is free software, released under the MIT"},
      {110, "licence by The Fuse Walk developers. You may use,"},
      {120, "copy, change and share it freely; the LICENSE file"},
      {130, "that comes with the game gives the exact terms."},
      {140, "Thank you for playing!"}}},
    {3,
     "About Fuse Walk (2/2)",
     {{55, "The record score is kept in the file fusewalk.dat."},
      {65, "Delete that file to clear the record. The same file"},
      {75, "also keeps your key settings, sound and starting"},
      {85, "level, which you will then have to set again."}}},
    {4,
     "Contacting the Author",
     {{55, "We would be glad to hear what you think of the game:"},
      {65, "comments, ideas and bug reports are all welcome."},
      {80, mailLine},
      {95, "News and updates of Fuse Walk are published on its"},
      {105, "home page:"},
      {120, webLine}}},
};

void drawWindow() {
    clearBelowTitleBar();
    drawDialogBox(80, 20, 540, 180, "Help", 285);
    outtextxy(90, 40, "Welcome to the help screens of Fuse Walk!");
    outtextxy(90, 50, "Choose a topic with the arrow keys or the Tab key,");
    outtextxy(90, 60, "then press Enter or the space bar to read it.");
    outtextxy(90, 70, "Press Esc to leave the help and go back.");
    outtextxy(90, 165, "Game version: " FUSEWALK_VERSION_SHORT);
}

void drawMenu(int16_t selected) {
    for (const Topic& t : MENU) rectangle(t.left, t.top, t.right, t.bottom);
    for (int16_t i = 0; i < TOPICS; ++i) {
        const Topic& t = MENU[i];
        if (i + 1 == selected) {
            setfillstyle(SOLID_FILL, 1);
            bar(t.left, t.top, t.right, t.bottom);
            setcolor(0);
        }
        outtextxy(100, t.top + 2, t.menu);
        setcolor(1);
    }
}

bool isLastPage(const Page& p) {
    return &p == &PAGES[sizeof PAGES / sizeof PAGES[0] - 1] || (&p + 1)->topic != p.topic;
}

} // namespace

void clearHelpPanel() {
    setfillstyle(SOLID_FILL, 0);
    bar(81, 30, 539, 179);
}

void showHelpTopic(int16_t topic) {
    std::snprintf(mailLine, sizeof mailLine, "Write to us at mail@%s.", CONTACT_DOMAIN);
    std::snprintf(webLine, sizeof webLine, "https://%s/", CONTACT_DOMAIN);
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
        if (readKey() == KEY_ESC) return;
    }
}

void helpScreen() {
    nosound();
    int16_t selected = 1;
    for (;;) {
        int key = 0;
        drawWindow();
        while (key != KEY_ESC && key != KEY_ENTER && key != KEY_SPACE && key != KEY_BANG) {
            drawMenu(selected);
            key = readKey();
            if (key == SCAN_DOWN || key == KEY_TAB)
                selected = selected == TOPICS ? 1 : selected + 1;
            if (key == SCAN_UP || key == SCAN_SHIFT_TAB)
                selected = selected == 1 ? TOPICS : selected - 1;
            setfillstyle(SOLID_FILL, 0);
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
