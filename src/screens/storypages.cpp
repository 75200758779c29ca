// The story's three pages beside the title's walk: the record, the war, the board, the items.
#include "platform/console.h"
#include "platform/graphics.h"
#include "screens.h"
#include "state/gamestate.h"

using namespace pc;

namespace {

struct Line {
    int y;
    const char* text;
};
constexpr Line PAGE1[9] = {
    {40, " The year is 2094. Earth is at war with a cruel"},
    {50, "empire from beyond the stars, and the war is"},
    {60, "all but lost."},
    {80, " You are one of the last elite agents we have."},
    {90, "Your orders: slip behind the enemy's lines, reach"},
    {100, "the high command of the empire and destroy it"},
    {110, "before it destroys us."},
    {130, " Be warned: the enemy knows that someone will"},
    {140, "come, and it has prepared well."},
};
constexpr Line PAGE2[11] = {
    {40, " Between you and the high command lie 20"},
    {50, "top-security regions, each one sown with"},
    {60, "hidden bombs. Every region is sealed by an exit"},
    {70, "gate in its far corner, and the gate opens only"},
    {80, "with the key that lies hidden somewhere in that"},
    {90, "region."},
    {110, " Your suit carries an automatic scanner. On every"},
    {120, "square you stand on, it checks the 8 squares"},
    {130, "around you for bombs and shows how many it"},
    {140, "found. Any number above zero means that danger"},
    {150, "is close."},
};
constexpr Line PAGE3[12] = {
    {40, " You also carry a few smart bombs. Each one"},
    {50, "destroys everything in the unexplored squares"},
    {60, "around you, but the supply is small, so use them"},
    {70, "only when you must."},
    {90, " Our aircraft drop more bombs and supplies into"},
    {100, "the regions. Radio silence must be kept, so no"},
    {110, "one can tell you where they fell: you will have"},
    {120, "to find them yourself."},
    {140, " The bombs of every region are wired to a timer,"},
    {150, "and your arrival starts it. Reach the exit before"},
    {160, "the timer reaches zero, or the region goes up"},
    {170, "with you in it."},
};

template <int N> void writeLines(const Line (&lines)[N]) {
    for (const Line& l : lines) outtextxy(300, l.y, l.text);
}

} // namespace

void showStoryPage1() {
    rectangle(300, 13, 620, 23);
    outtextxy(305, 15, "Record score: ");
    setfillstyle(SOLID_FILL, 1);
    bar(303, 23, 623, 26);
    bar(620, 16, 623, 26);
    char name[NAME_MAX + 1] = {};
    for (int i = 0; i < NAME_MAX && gs.recordName[i] && gs.recordName[i] != '\n'; ++i)
        name[i] = gs.recordName[i];
    outtextxy(420, 15, name);
    line(540, 13, 540, 23);
    char score[16];
    outtextxy(550, 15, ltoa(gs.recordScore, score, 10));
    writeLines(PAGE1);
}

void showStoryPage2() {
    setfillstyle(SOLID_FILL, 0);
    bar(300, 30, 600, 150);
    writeLines(PAGE2);
}

void showStoryPage3() {
    setfillstyle(SOLID_FILL, 0);
    bar(300, 30, 600, 160);
    writeLines(PAGE3);
}
