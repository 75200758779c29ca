#include "platform/draw/graphics.h"
#include "platform/input/keyboard.h"
#include "platform/seam/scancodes.h"
#include "records/settings.h"
#include "screens.h"
#include "state/gamestate.h"
#include "ui/frame.h"

using namespace pc;

namespace {

struct Prompt {
    const char* label;
    int y; // of the label; the bullet's centre is 3 below
    const char* text;
    int16_t GameState::*key;
};
constexpr Prompt PROMPTS[5] = {
    {"Up", 60, "Please press a key for UP...", &GameState::keyUp},
    {"Down", 75, "Please press a key for DOWN...", &GameState::keyDown},
    {"Left", 90, "Please press a key for LEFT...", &GameState::keyLeft},
    {"Right", 105, "Please press a key for RIGHT...", &GameState::keyRight},
    {"Smart Bomb", 120, "Please press a key for SMART BOMB...", &GameState::keyBomb},
};

} // namespace

// The function keys have their own meanings and Esc leaves things; the smart-bomb key is
// never compared, so it blocks nothing.
int16_t isAssignableKey(int16_t code) {
    if (code == 0 || (code >= SCAN_F1 && code <= SCAN_F10)) return 0;
    if (code == gs.keyUp || code == gs.keyDown) return 0;
    if (code == gs.keyLeft || code == gs.keyRight) return 0;
    if (code == KEY_ESC) return 0;
    return 1;
}

void keySettingsScreen() {
    cleardevice();
    drawMenuBar();
    clearMenuBar();
    drawDialogBox(445, 40, 590, 140, "Current key", 470);
    for (const Prompt& p : PROMPTS) outtextxy(490, p.y, p.label);
    drawDialogBox(20, 80, 402, 115, "Key settings", 160);
    // Refused keys get no word at the prompt: the rule stands here instead.
    outtextxy(20, 130, "Not allowed: F1 to F10, Esc and keys already given,");
    outtextxy(20, 140, "and ; < = > ? @ and capital A to D, which share their");
    outtextxy(20, 150, "codes with F1 to F10 (mind Caps Lock).");

    const KeysInUse keys(KeyUse::ALL); // any key may be the one chosen
    // The old movement keys go first, so that none of them blocks a new choice.
    gs.keyUp = gs.keyDown = gs.keyLeft = gs.keyRight = 0;
    for (const Prompt& p : PROMPTS) {
        if (&p != PROMPTS) {
            setfillstyle(SOLID_FILL, 0);
            bar(21, 90, 401, 114);
            bar(470, 60, 480, 125);
        }
        setfillstyle(SOLID_FILL, 1);
        fillellipse(475, p.y + 3, 3, 3);
        outtextxy(60, 100, p.text);
        int16_t code;
        do code = static_cast<int16_t>(readKey());
        while (!isAssignableKey(code));
        gs.*p.key = code;
    }
    saveSettings();
}
