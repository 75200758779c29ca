// Shared set-up for the suites: a fresh headless run, keys, pixels and the speaker log.
#pragma once
#include "board/board.h"
#include "platform/draw/console.h"
#include "platform/draw/graphics.h"
#include "platform/headless/headless.h"
#include "platform/input/keyboard.h"
#include "platform/seam/backend.h"
#include "platform/seam/scancodes.h"
#include "platform/sound/speaker.h"
#include "platform/time/timer.h"
#include "state/gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

// Names parameterised cases by their name field, as letters, digits and underscores, so that
// test names stay the same from build to build.
struct CaseName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        std::string n = info.param.name;
        for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    }
};

// Power-on state: headless backend at time 0, graphics defaults, every global as at start.
inline void freshRun() {
    pc::headless::install();
    int driver = 0, mode = 0;
    pc::initgraph(&driver, &mode, "");
    gs = GameState{};
    board = Board{};
}

// A game's first board: level 1, an empty 7 x 10 grid at (120, 37) with its exit in the
// corner; freshLevel puts it on a fresh run.
inline void firstBoard() {
    gs.level = 1;
    gs.gridLeft = 120;
    gs.gridTop = 37;
    for (auto& row : board.contents)
        for (auto& cell : row) cell = CELL_EMPTY;
    board.contents[7][10] = CELL_EXIT;
}
inline void freshLevel() {
    freshRun();
    firstBoard();
}

// The keys tests press by name; a character stands for itself.
constexpr pc::Key UP = pc::extendedKey(pc::SCAN_UP), DOWN = pc::extendedKey(pc::SCAN_DOWN),
                  LEFT = pc::extendedKey(pc::SCAN_LEFT), RIGHT = pc::extendedKey(pc::SCAN_RIGHT),
                  HOME = pc::extendedKey(pc::SCAN_HOME), END = pc::extendedKey(pc::SCAN_END),
                  PGUP = pc::extendedKey(pc::SCAN_PGUP), PGDN = pc::extendedKey(pc::SCAN_PGDN),
                  SHIFT_TAB = pc::extendedKey(pc::SCAN_SHIFT_TAB),
                  F1 = pc::extendedKey(pc::SCAN_F1), F2 = pc::extendedKey(pc::SCAN_F2),
                  F3 = pc::extendedKey(pc::SCAN_F3), F4 = pc::extendedKey(pc::SCAN_F4),
                  F10 = pc::extendedKey(pc::SCAN_F10), ESC = pc::plainKey(pc::KEY_ESC),
                  ENTER = pc::plainKey(pc::KEY_ENTER), TAB = pc::plainKey(pc::KEY_TAB),
                  SPACE = pc::plainKey(pc::KEY_SPACE), BACKSPACE = pc::plainKey(pc::KEY_BACKSPACE);
struct Press {
    pc::Key key;
    Press(pc::Key k) : key(k) {}
    Press(int c) : key(pc::plainKey(static_cast<uint8_t>(c))) {}
};

// Keys into the keyboard buffer now.
inline void press(std::initializer_list<Press> keys) {
    for (const Press& k : keys) pc::pushKey(k.key);
}
// Keys that arrive at a virtual time.
inline void pressAt(int64_t ms, std::vector<Press> keys) {
    pc::headless::at(ms, [keys] {
        for (const Press& k : keys) pc::pushKey(k.key);
    });
}

// What the player sees: the picture as presented, which must hold every change by the time
// the game waits for a key or delays.
inline bool screenShown() {
    return std::equal(&pc::framebuffer[0][0], &pc::framebuffer[0][0] + 640 * 200,
                      &pc::headless::shown[0][0]);
}

inline int px(int x, int y) {
    return pc::getpixel(x, y);
}

// Runs f until it returns or the script of keys runs dry while it waits.
template <class F> bool runsDry(F f) {
    try {
        f();
    } catch (const pc::QuitRequest&) {
        pc::resetQuit();
        return true;
    }
    return false;
}

// Count lit pixels in a rectangle, corners included.
inline int litIn(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += px(x, y);
    return n;
}

// The screen's parts, by name, for litIn.
struct Area {
    int x1, y1, x2, y2;
};
inline int litIn(const Area& a) {
    return litIn(a.x1, a.y1, a.x2, a.y2);
}
constexpr Area FKEY_BAR{0, 190, 639, 199};     // the function-key bar
constexpr Area TIMER_DIGITS{541, 21, 629, 59}; // inside the timer box
constexpr Area DIALOG_STRIP{20, 80, 412, 89};  // the title strip of a play-area dialog
constexpr Area PLAY_AREA{0, 9, 535, 189};

// The speaker log as "MS HZ" / "MS off" lines, the sim's format.
inline std::vector<std::string> soundLines() {
    std::vector<std::string> out;
    for (const auto& c : pc::headless::soundLog())
        out.push_back(std::to_string(c.ms) + (c.hz ? " " + std::to_string(c.hz) : " off"));
    return out;
}

// Calendar seconds whose item draw gives each kind below level 15 (see Items tests).
constexpr int64_t SECOND_OF_MAP = 0, SECOND_OF_LIFE = 28, SECOND_OF_TIME = 4, SECOND_OF_BOMB = 1;
