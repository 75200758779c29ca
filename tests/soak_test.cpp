// Many whole games on the headless backend, played through the keyboard by two players: a
// careful one that reads the board and walks safe squares to the key and the exit, and a
// reckless one that presses anything. After every level and every game the rules that must
// always hold are checked. FUSEWALK_SOAK_GAMES sets how many games each player plays
// (bench/soak.sh runs a long soak).
#include "autoplay.h"
#include "platform/replay/replay.h"
#include "platform/seam/backend.h"
#include "records/settings.h"
#include "shell/main.h"
#include "ui/render.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

using namespace pc;

namespace {

struct Tally {
    int games = 0, levels = 0, cleared = 0, endings = 0, runs = 0;
    long presses = 0;
};

bool lit(int x, int y) {
    return px(x, y) == 1;
}
int centreX(int col) {
    return gs.gridLeft + 18 * (col - 1) + 9;
}
int centreY(int row) {
    return gs.gridTop + 18 * (row - 1) + 9;
}
// A solid disc on the square, the player's marker or a bomb's: lit in the columns just inside
// its edges, which no digit reaches, the exit's ring leaves dark, and the hatching never
// lights on two rows in a row.
bool discOn(Square s) {
    const int x = centreX(s.second), y = centreY(s.first);
    return litIn(x - 4, y - 1, x - 4, y + 1) == 3 && litIn(x + 4, y - 1, x + 4, y + 1) == 3;
}

// What the screen shows, by the boxes and texts of each screen.
bool keyNoticePrompt() {
    return litIn(20, 40, 372, 49) > 3000 && litIn(80, 120, 300, 127) > 0;
}
bool itemNoticePrompt() {
    return litIn(DIALOG_STRIP) > 3500 && litIn(95, 110, 320, 117) > 0 && lit(20, 125) &&
           lit(300, 125);
}
bool scenePrompt() {
    return !lit(5, 4) && litIn(200, 180, 440, 187) > 0;
}
// The ending's last prompt, dark on the screen the explosion lit.
bool endingPrompt() {
    return gs.level == 21 && litIn(FKEY_BAR) == 6400 && litIn(200, 180, 440, 187) < 1900;
}
bool recordEntry() {
    return litIn(30, 30, 450, 39) > 3500 && lit(250, 68) && lit(338, 80);
}
bool gameOverPrompt() {
    return litIn(50, 50, 300, 59) > 2000 && litIn(60, 100, 290, 107) > 0;
}
// The play screen: the function keys, the timer box and the status panel, and no notice.
bool levelScreen() {
    return litIn(FKEY_BAR) > 0 && lit(540, 20) && lit(540, 80) && litIn(20, 40, 372, 49) < 3000 &&
           litIn(DIALOG_STRIP) < 3500;
}

class Player {
  public:
    enum Policy { CAREFUL, RECKLESS };
    Player(Policy policy, uint32_t seed, int games, Tally& tally)
        : policy(policy), random(seed), gamesToPlay(games), tally(tally) {}

    void start() {
        board.explored[0][0] = 1; // only a generation clears it
        tick();
    }

  private:
    Policy policy;
    std::mt19937 random;
    int gamesToPlay;
    int gamesThisRun = 0;
    Tally& tally;
    int64_t busyUntil = 0;
    int16_t lastInGame = 0;
    int32_t lastScore = 0;
    // The level being played.
    int16_t level = 0, rows = 0, cols = 0;
    Square at{1, 1}, heading{1, 1};
    bool moving = false, levelChecked = false;
    // What the careful player expects of the counters, from what it did.
    int16_t lives = 0, bombs = 0;

    void press(std::vector<Press> keys, int64_t waitMs) {
        tally.presses += static_cast<long>(keys.size());
        pressAt(headless::nowMs(), std::move(keys));
        busyUntil = headless::nowMs() + waitMs;
    }

    void tick() {
        if (quitRequested()) return;
        if (headless::nowMs() > 6 * 3600 * 1000) {
            ADD_FAILURE() << "a run still going after six hours of play";
            requestQuit();
            return;
        }
        observe();
        // FUSEWALK_SOAK_STUMBLE=N: the careful player turns reckless from level N on, for a
        // game lost there (bench/ measures its link).
        static const char* stumble = std::getenv("FUSEWALK_SOAK_STUMBLE");
        const bool carefulNow =
            policy == CAREFUL && (!stumble || gs.inGame != 1 || gs.level < std::atoi(stumble));
        if (headless::nowMs() >= busyUntil) carefulNow ? careful() : reckless();
        headless::at(headless::nowMs() + 20, [this] { tick(); });
    }

    // The rules checked whatever the player does.
    void observe() {
        if (gs.inGame == 1 && lastInGame == 0) {
            ++tally.games;
            ++gamesThisRun;
            lastScore = 0;
            lives = gs.lives;
            bombs = gs.smartBombs;
        }
        lastInGame = gs.inGame;
        if (gs.inGame == 1) {
            EXPECT_GE(gs.score, lastScore) << "the score fell within a game";
            lastScore = gs.score;
        }
        if (gs.inGame == 1 && board.explored[0][0] == 0) newBoard();
        if (gs.inGame == 1 && gs.level == level && !levelChecked && rows && allExplored())
            checkRevealedBoard();
        if (gs.level == 21 && level == 20) {
            ++tally.endings;
            level = 21;
        }
    }

    void newBoard() {
        board.explored[0][0] = 1;
        ++tally.levels;
        const bool retry = gs.level == level;
        if (level && gs.level == level + 1) ++tally.cleared;
        level = gs.level;
        // Exits of bigger boards may be left outside this one; its own comes first.
        rows = cols = 0;
        for (int r = 1; r <= BOARD_ROWS && !rows; ++r)
            for (int c = 1; c <= BOARD_COLS && !rows; ++c)
                if (board.contents[r][c] == CELL_EXIT) {
                    rows = static_cast<int16_t>(r);
                    cols = static_cast<int16_t>(c);
                }
        int keys = 0, exits = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                keys += board.contents[r][c] == CELL_KEY;
                exits += board.contents[r][c] == CELL_EXIT;
            }
        EXPECT_EQ(keys, 1) << "level " << level;
        EXPECT_EQ(exits, 1) << "level " << level;
        EXPECT_EQ(board.contents[1][1], CELL_EMPTY) << "the start square, level " << level;
        // Everything outside the level's rectangle is a bomb from now on: a read there would
        // change what is drawn, a write there would change it.
        for (int r = 0; r <= BOARD_ROWS; ++r)
            for (int c = 0; c <= BOARD_COLS; ++c)
                if (r < 1 || r > rows || c < 1 || c > cols) {
                    board.contents[r][c] = CELL_BOMB;
                    board.explored[r][c] = r == 0 && c == 0 ? 1 : 7;
                }
        if (policy == CAREFUL) {
            if (retry) --lives;
            EXPECT_EQ(gs.lives, lives) << "lives, level " << level;
            EXPECT_EQ(gs.smartBombs, bombs) << "smart bombs, level " << level;
        }
        at = heading = {1, 1};
        moving = levelChecked = false;
        busyUntil = headless::nowMs() + 200; // keys pressed as the level starts are flushed
    }

    // The marker, where no bomb is: the only solid disc on a square without one.
    bool findMarker() {
        int found = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (board.contents[r][c] != CELL_BOMB && discOn({r, c})) {
                    at = {r, c};
                    ++found;
                }
        return found == 1;
    }

    // A broken rule ends the run at once, with one message rather than a flood.
    void fail(const std::string& what) {
        ADD_FAILURE() << what << ", level " << level;
        requestQuit();
    }

    bool allExplored() const {
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (board.explored[r][c] != 1) return false;
        return true;
    }

    // Nothing outside the rectangle was written, and the board draws the same with and
    // without the bombs put there: nothing outside it was read. The picture is put back.
    void checkRevealedBoard() {
        levelChecked = true;
        for (int r = 0; r <= BOARD_ROWS; ++r)
            for (int c = 0; c <= BOARD_COLS; ++c)
                if (r < 1 || r > rows || c < 1 || c > cols) {
                    EXPECT_EQ(board.contents[r][c], CELL_BOMB) << "written outside the board";
                    EXPECT_EQ(board.explored[r][c], r == 0 && c == 0 ? 1 : 7)
                        << "written outside the board";
                }
        const std::vector<uint8_t> screen(&framebuffer[0][0], &framebuffer[0][0] + 640 * 200);
        const Board poisoned = board;
        drawAllCells(rows, cols);
        const std::vector<uint8_t> withBombs(&framebuffer[0][0], &framebuffer[0][0] + 640 * 200);
        for (int r = 0; r <= BOARD_ROWS; ++r)
            for (int c = 0; c <= BOARD_COLS; ++c)
                if (r < 1 || r > rows || c < 1 || c > cols) board.contents[r][c] = CELL_EMPTY;
        drawAllCells(rows, cols);
        EXPECT_TRUE(std::equal(withBombs.begin(), withBombs.end(), &framebuffer[0][0]))
            << "a square outside the board was read, level " << level;
        board = poisoned;
        std::copy(screen.begin(), screen.end(), &framebuffer[0][0]);
    }

    void careful() {
        if (gs.inGame == 0) {
            // Two games a run, so that many quits leave their settings file.
            if (tally.games < gamesToPlay && gamesThisRun < 2)
                press({ENTER}, 700);
            else
                press({F10}, 1000000);
            return;
        }
        if (keyNoticePrompt()) return press({ENTER}, 300);
        if (itemNoticePrompt()) return itemFound();
        if (scenePrompt() || endingPrompt()) return press({'k'}, 1000);
        if (recordEntry()) return press({'B', 'o', 't', ENTER}, 500);
        if (gameOverPrompt()) return press({'k'}, 500);
        if (gs.level >= 1 && gs.level <= 20 && gs.level == level && levelScreen()) walk();
    }

    // The notice's message stands at its own x for each kind.
    void itemFound() {
        int first = 21; // inside the box's outline
        while (first < 412 && litIn(first, 95, first, 102) == 0) ++first;
        if (first >= 88 && first < 91) {
            // a timer booster: nothing to count
        } else if (first >= 91 && first < 95) {
            ++lives;
        } else if (first >= 100 && first < 104) {
            ++bombs;
        }
        press({ENTER}, 300);
    }

    void walk() {
        if (moving) {
            // A step is done when the marker stands on its square (a tick is plenty).
            moving = false;
            if (discOn(heading)) {
                at = heading;
            } else if (!findMarker()) {
                fail("a step to (" + std::to_string(heading.first) + ", " +
                     std::to_string(heading.second) + ") went astray");
                return;
            }
        }
        if (at == Square{rows, cols} && gs.keyFound) return;
        Square target{rows, cols};
        if (!gs.keyFound)
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= cols; ++c)
                    if (board.contents[r][c] == CELL_KEY) target = {r, c};
        auto safe = [](int r, int c) { return board.contents[r][c] != CELL_BOMB; };
        std::vector<Square> path = shortestWalk(at, target, rows, cols, safe);
        if (path.empty() && gs.smartBombs > 0) {
            // Boxed in: walk up to the first unexplored bomb in the way and blow it up.
            auto blastable = [](int r, int c) {
                return board.contents[r][c] != CELL_BOMB || board.explored[r][c] == 0;
            };
            std::vector<Square> through = shortestWalk(at, target, rows, cols, blastable);
            if (!through.empty() &&
                board.contents[through[0].first][through[0].second] == CELL_BOMB) {
                bombs = static_cast<int16_t>(bombs - 1);
                return press({SPACE}, 8 * 250 + 100);
            }
            for (const Square& s : through) {
                if (board.contents[s.first][s.second] == CELL_BOMB) break;
                path.push_back(s);
            }
        }
        if (path.empty()) return; // no way on: the timer will end the level
        heading = path[0];
        moving = true;
        press({arrowTowards(at, heading)}, 20);
    }

    void reckless() {
        static const Press KEYS[] = {UP,    DOWN,      LEFT, RIGHT, UP,  DOWN, LEFT, RIGHT,
                                     SPACE, ESC,       F1,   F2,    F3,  F4,   F10,  ENTER,
                                     TAB,   SHIFT_TAB, HOME, PGUP,  '!', 'a',  'q',  'z',
                                     'm',   'v',       'h',  'p',   'x', '=',  ';',  BACKSPACE};
        std::uniform_int_distribution<size_t> pick(0, std::size(KEYS) - 1);
        std::uniform_int_distribution<int> pause(20, 600);
        Press key = KEYS[pick(random)];
        // Leaving from the title ends the run: once a few games are played, and at once when
        // all of them are.
        if (gs.inGame == 0 && lit(15, 15) && !lit(80, 20)) { // the title itself, not its help
            const bool done = tally.games >= gamesToPlay;
            if (done || (key.key == F10 && gamesThisRun >= 3)) key = F10;
            if (!done && gamesThisRun < 3 && (key.key == F10 || key.key == ESC)) key = ENTER;
        }
        press({key}, pause(random));
    }
};

// The settings file a quit leaves: nine lines with CR LF between them, that load back.
void checkSettingsFile() {
    std::ifstream in(SETTINGS_FILE, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int lineEnds = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) lineEnds += text[i] == '\r' && text[i + 1] == '\n';
    EXPECT_EQ(lineEnds, 8) << text;
    EXPECT_NE(text.substr(text.size() - 2), "\r\n") << "no line end after the last field";
    const GameState before = gs;
    gs = GameState{};
    loadSettings();
    EXPECT_STREQ(gs.recordName, before.recordName);
    EXPECT_EQ(gs.recordScore, before.recordScore);
    EXPECT_EQ(gs.keyUp, before.keyUp);
    EXPECT_EQ(gs.keyBomb, before.keyBomb);
    EXPECT_EQ(gs.soundOn, before.soundOn);
    EXPECT_EQ(gs.startLevel, std::min<int16_t>(std::max<int16_t>(before.startLevel, 1), 5));
}

Tally soak(Player::Policy policy, int games, uint32_t seed) {
    Tally tally;
    while (tally.games < games && tally.runs < 4 * games + 4) {
        freshRun();
        headless::setCalendar(1000000000 + 7919 * static_cast<int64_t>(seed) +
                              86400 * static_cast<int64_t>(tally.runs));
        Player player(policy, seed * 1000 + static_cast<uint32_t>(tally.runs), games, tally);
        player.start();
        // FUSEWALK_SOAK_KEEP=DIR keeps each game there as the run a player shares (bench/
        // measures them): careful-N-G.fwr, the Gth game of the Nth run.
        static const char* keep = std::getenv("FUSEWALK_SOAK_KEEP");
        static std::string named;
        static int game = 0;
        std::string error;
        if (keep) {
            named = std::string(keep) + "/" + (policy == Player::CAREFUL ? "careful" : "reckless") +
                    "-" + std::to_string(tally.runs) + "-";
            game = 0;
            replay::recordGames([](const std::string& run) {
                std::ofstream(named + std::to_string(++game) + ".fwr", std::ios::binary) << run;
            });
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(gameMain(), 0);
        if (keep) {
            EXPECT_EQ(replay::finish(error), 0) << error;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Thank you for playing Fuse Walk!\n");
        headless::clearPending();
        checkSettingsFile();
        ++tally.runs;
    }
    return tally;
}

int gamesEach() {
    const char* n = std::getenv("FUSEWALK_SOAK_GAMES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 6;
}

void report(const char* who, const Tally& t) {
    std::printf("soak, %s player: %d games in %d runs, %d levels (%d cleared), %d endings, "
                "%ld key presses\n",
                who, t.games, t.runs, t.levels, t.cleared, t.endings, t.presses);
}

} // namespace

TEST(Soak, CarefulGamesKeepEveryRuleAndReachTheEnding) {
    Tally t = soak(Player::CAREFUL, gamesEach(), 1);
    report("careful", t);
    EXPECT_GE(t.games, gamesEach());
    EXPECT_GT(t.endings, 0) << "no careful game cleared level 20";
}

TEST(Soak, RecklessGamesKeepEveryRule) {
    Tally t = soak(Player::RECKLESS, gamesEach(), 2);
    report("reckless", t);
    EXPECT_GE(t.games, gamesEach());
}
