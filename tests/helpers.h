// Shared set-up for the suites: a fresh headless run, keys, pixels and the speaker log.
#pragma once
#include "board/board.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "shell/gamestate.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Power-on state: headless backend at time 0, graphics defaults, every global as at start.
inline void freshRun() {
    pc::headless::install();
    int driver = 0, mode = 0;
    pc::initgraph(&driver, &mode, "");
    gs = GameState{};
    board = Board{};
}

// A fresh run on a game's first board: level 1, an empty 7 x 10 grid at (120, 37) with its
// exit in the corner.
inline void freshLevel() {
    freshRun();
    gs.level = 1;
    gs.gridLeft = 120;
    gs.gridTop = 37;
    for (auto& row : board.contents)
        for (auto& cell : row) cell = CELL_EMPTY;
    board.contents[7][10] = CELL_EXIT;
}

// Plain bytes into the keyboard buffer now.
inline void press(std::initializer_list<int> bytes) {
    for (int b : bytes) pc::pushKey(b);
}
inline void pressExtended(int scan) {
    pc::pushExtendedKey(scan);
}

// Keys that arrive at a virtual time.
inline void pressAt(int64_t ms, std::vector<int> bytes) {
    pc::headless::at(ms, [bytes] {
        for (int b : bytes) b >= 256 ? pc::pushExtendedKey(b - 256) : pc::pushKey(b);
    });
}
constexpr int EXT = 256; // pressAt({EXT + 72}) is the Up arrow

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

// The speaker log as "MS HZ" / "MS off" lines, the sim's format.
inline std::vector<std::string> soundLines() {
    std::vector<std::string> out;
    for (const auto& c : pc::headless::soundLog())
        out.push_back(std::to_string(c.ms) + (c.hz ? " " + std::to_string(c.hz) : " off"));
    return out;
}

// The bonus item a seed gives, written out from the rules with a generator of the tests' own.
inline int16_t expectedItemKind(uint16_t seed, int level) {
    uint32_t s = seed;
    auto draw = [&] {
        s = s * 22695477u + 1u;
        return static_cast<int>((s >> 16) & 0x7FFF);
    };
    if (draw() % 30 == 0 && level < 15) return 1; // map
    if (draw() % 15 == 0) return 2;               // life
    if (draw() % 10 == 0) return 3;               // time
    return 4;                                     // smart bomb
}

// A calendar second whose item draw gives the kind.
inline int64_t secondGivingItem(int16_t kind, int level) {
    int64_t s = 0;
    while (expectedItemKind(static_cast<uint16_t>(s), level) != kind) ++s;
    return s;
}
