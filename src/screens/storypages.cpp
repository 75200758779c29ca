// The story's three pages beside the title's walk: the record, the war, the board, the items.
#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "screens.h"
#include "state/gamestate.h"

using namespace pc;

namespace {

// One row of a page: rows stand 10 pixels apart, paragraphs 20, and a leading space indents a
// paragraph's first row.
struct Line {
    int y;
    const char* text;
};
// The table sizes are written out: a row too many fails to compile, but one too few leaves an
// entry with null text, which writeLines would still pass on.
constexpr Line PAGE1[9] = {
    {40, " The year is 2094. Earth is at war with a cruel"},
    {50, "empire from beyond the stars, and, frankly, we"},
    {60, "are losing."},
    {80, " You're one of the last elite agents we've got."},
    {90, "Your orders: slip behind the enemy's lines, find"},
    {100, "the empire's high command and blow it sky-high"},
    {110, "before it does the same to us."},
    {130, " Be warned: the enemy knows someone is coming,"},
    {140, "and it has been busy getting ready."},
};
// The 20 is plain text, to be kept in step with LAST_LEVEL by hand.
constexpr Line PAGE2[11] = {
    {40, " Between you and the high command lie 20"},
    {50, "top-security regions, each one sown with hidden"},
    {60, "bombs. Every region is sealed by an exit gate in"},
    {70, "its far corner, and the gate opens only with the"},
    {80, "key hidden somewhere in that region. No key, no"},
    {90, "exit. We did warn you."},
    {110, " Your suit carries an automatic scanner. On every"},
    {120, "square you stand on, it checks the squares around"},
    {130, "you for bombs and shows how many it found. Any"},
    {140, "number above zero means that danger is close."},
    {150, "Zero means relax. A little."},
};
constexpr Line PAGE3[12] = {
    {40, " You also carry a few smart bombs. Space (or your"},
    {50, "own key) sets one off, and it blows up whatever"},
    {60, "lies in the unexplored squares around you, bar the"},
    {70, "key. Supplies are short: save them for a tight spot."},
    {90, " Our aircraft drop more smart bombs and supplies"},
    {100, "into the regions. Radio silence must be kept, so"},
    {110, "nobody can tell you where they landed: you'll have"},
    {120, "to find them yourself."},
    {140, " The bombs of every region are wired to a timer,"},
    {150, "and your arrival starts it. Reach the exit before"},
    {160, "the timer reaches zero, or the region goes up with"},
    {170, "you in it. No pressure."},
};

template <int N> void writeLines(const Line (&lines)[N]) {
    for (const Line& l : lines) outtextxy(300, l.y, l.text);
}

} // namespace

// Clears nothing, so the area has to be blank already. The two bars are the box's shadow, and the
// line at x 540 parts name from score.
void showStoryPage1() {
    rectangle(300, 13, 620, 23);
    outtextxy(305, 15, "Record score: ");
    setfillstyle(SOLID_FILL, 1);
    bar(303, 23, 623, 26);
    bar(620, 16, 623, 26);
    line(540, 13, 540, 23);
    showRecord();
    writeLines(PAGE1);
}

void showRecord() {
    // Zero-filled and one longer than the ten characters copied, so even a full name is
    // terminated; a newline ends it early.
    char name[RECORD_NAME_MAX + 1] = {};
    for (int i = 0; i < RECORD_NAME_MAX && gs.recordName[i] && gs.recordName[i] != '\n'; ++i)
        name[i] = gs.recordName[i];
    outtextxy(420, 15, name);
    char score[16];
    outtextxy(550, 15, ltoa(gs.recordScore, score, 10));
}

// Text is drawn over what stands there, so both fields are blanked first. The bars stop short of
// the frame and of the divider at x 540.
void showRecordAgain() {
    setfillstyle(SOLID_FILL, 0);
    bar(420, 14, 539, 22);
    bar(541, 14, 619, 22);
    showRecord();
}

void showStoryPage2() {
    setfillstyle(SOLID_FILL, 0);
    // Starts below the record box, which stays, and reaches past page 1's last row at 140.
    bar(300, 30, 600, 150);
    writeLines(PAGE2);
}

void showStoryPage3() {
    setfillstyle(SOLID_FILL, 0);
    // Ten lower than page 2's bar, because that page's last row starts at 150.
    bar(300, 30, 600, 160);
    writeLines(PAGE3);
}
