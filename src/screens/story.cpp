/*
 * Plays the story between levels and at the end of the game, as timed text on a cleared screen. An
 * interlude picks one scene from a table and shows a report, then its answer; the ending is
 * written out step by step, since its pauses and effects differ from line to line. Both finish by
 * waiting for a fresh key. The ending then restores the normal game screen and hands over to
 * gameOverScreen, so the score or new record comes after the story.
 */
#include "platform/draw/graphics.h"
#include "platform/input/keyboard.h"
#include "platform/sound/speaker.h"
#include "platform/time/timer.h"
#include "records/gameover.h"
#include "screens.h"
#include "state/gamestate.h"
#include "ui/effects.h"
#include "ui/frame.h"

using namespace pc;

namespace {

constexpr const char* HEADING = "Meanwhile, at the high command of the empire...";
constexpr const char* PROMPT = "- Press any key to continue -";

// One row of text at an absolute y; say supplies the common left edge.
struct Line {
    int y;
    const char* text;
};
// A speech: "- " for the subordinate, "+ " for the commander, two spaces to go on.
struct Speech {
    Line lines[4];
};
// One exchange, shown in two steps with a pause between. The y positions of the answer must lie
// below those of the report, which stays on screen.
struct Scene {
    Speech report, answer;
};

const Scene SCENES[3] = {
    {{{{40, "- Commander! Someone has broken through our outer"}, {50, "  perimeter defences!"}}},
     {{{70, "+ Ha! Let it come. One human against the might of"},
       {80, "  the empire? Our defences will grind it to dust"},
       {90, "  long before it gets anywhere near us."}}}},
    {{{{40, "- Commander, the intruder is through 15 of our"},
       {50, "  security regions, and our spies say it's doing it"},
       {60, "  with a palmtop that runs on two AA batteries!"}}},
     {{{80, "+ Two batteries? Then this is serious. Set up a SUPER"},
       {90, "  Defense Area around the high command at once, with"},
       {100, "  everything we've got left. Nobody, and I mean"},
       {110, "  nobody, gets that far."}}}},
    {{{{40, "- Commander, the intruder has beaten just about every"},
       {50, "  trap we've got. Only the SUPER Defense Area is left."},
       {60, "  What do we do now?"}}},
     {{{80, "+ Do? Nothing! Nobody has ever crossed the SUPER"},
       {90, "  Defense Area, and nobody ever will. Let the intruder"},
       {100, "  walk in: it'll be the last walk it ever takes, and"},
       {110, "  then this war is ours."}}}},
};

// A speech shorter than four lines leaves null texts at its end, which are skipped.
void say(const Speech& s) {
    for (const Line& l : s.lines)
        if (l.text) outtextxy(50, l.y, l.text);
}

// Keys pressed while the scene played are dropped; only a fresh one goes on.
void promptAndWait() {
    flushKeys();
    outtextxy(200, 180, PROMPT);
    getch();
}

} // namespace

// Stages 1 and 2 choose the first two scenes and any other value the third, so the index stays
// inside the table. The pauses add up to 10 seconds before a key is accepted.
void showInterlude(int16_t stage) {
    const Scene& scene = SCENES[stage == 1 ? 0 : stage == 2 ? 1 : 2];
    cleardevice();
    outtextxy(10, 10, HEADING);
    delay(2000);
    say(scene.report);
    delay(4000);
    say(scene.answer);
    delay(4000);
    promptAndWait();
}

void showEnding() {
    cleardevice();
    outtextxy(10, 10, HEADING);
    delay(2000);
    outtextxy(50, 40, "- Commander! The intruder is inside the building!");
    delay(2000);
    outtextxy(50, 60, "+ Impossible! Nobody gets through the SUPER Defense");
    outtextxy(50, 70, "  Area. Nobody!");
    delay(3000);
    outtextxy(50, 90, "- Sir, the sensors say a bomb has been planted");
    outtextxy(50, 100, "  somewhere inside the complex!");
    delay(3000);
    outtextxy(50, 120, "+ How long until it goes off?");
    delay(2000);
    outtextxy(50, 140, "- I'm checking, sir... checking...");
    delay(5000);
    // The second half starts on an empty screen, as its lines reuse the same rows from y = 40
    // down.
    cleardevice();
    outtextxy(50, 40, "- 200 time units left until detonation, sir!");
    delay(1500);
    outtextxy(50, 60, "+ 200?! I've had longer coffee breaks!");
    delay(1500);
    outtextxy(50, 80, "- 100... 95...");
    delay(2000);
    outtextxy(50, 100, "+ After all these years... the whole empire brought");
    outtextxy(50, 110, "  down by one intruder with a scanner. It's over.");
    outtextxy(50, 120, "  We've lost everything.");
    delay(4000);
    // Ten rising tones, 200 to 380 in steps of 20, each sounding for 300 ms with 200 ms of silence
    // after it. With the sound off the whole loop is skipped, so the explosion comes 5 seconds
    // sooner.
    if (gs.soundOn == 1) {
        for (int tone = 200; tone < 381; tone += 20) {
            sound(tone);
            delay(300);
            nosound();
            delay(200);
        }
    }
    bigExplosion(PLAYS_TO_END);
    delay(4000);
    // Dark letters on the screen the explosion has lit: colour 0 stays until drawMenuBar.
    setcolor(0);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(70, 30, "Thank you for playing Fuse Walk!");
    delay(1500);
    // Back to the normal text size, which the cheat list and the screens after it are laid out
    // for.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    rectangle(110, 70, 520, 145);
    line(110, 105, 520, 105);
    outtextxy(120, 80, "Cheat codes - Press the '!' key in the main help");
    outtextxy(120, 90, "screen, and then use the following codes:");
    // The codes and what they do are repeated here as plain text, so a change to the constants in
    // the cheat dialog has to be made here as well.
    outtextxy(120, 110, " dusk: Allows you to alter the timer's start time");
    outtextxy(120, 120, "floor: Allows you to pick more starting levels");
    outtextxy(120, 130, " qzmv: Start with more Smart Bombs");
    delay(5000);
    promptAndWait();
    // The bar and the panel are drawn again because the story cleared the whole screen, while
    // gameOverScreen itself only clears the play area.
    drawMenuBar();
    drawStatusPanel();
    gameOverScreen();
}
