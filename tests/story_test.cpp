// The story scenes, the ending, and a whole game from the title to the farewell.
#include "autoplay.h"
#include "board/board.h"
#include "platform/input/keyboard.h"
#include "screens/screens.h"
#include "shell/main.h"
#include "ui/frame.h"

#include <cstring>
#include <fstream>
#include <iterator>

using namespace pc;

namespace {

// The story tests share a fresh run per test and a filter over the headless sound log.
class Story : public ::testing::Test {
  protected:
    void SetUp() override { freshRun(); }
    // Log entries with a frequency of 0 are left out, so the size of the result counts tones
    // alone.
    static std::vector<std::pair<int64_t, int>> tonesFrom(int64_t fromMs) {
        std::vector<std::pair<int64_t, int>> t;
        for (const auto& c : headless::soundLog())
            if (c.hz && c.ms >= fromMs) t.emplace_back(c.ms, c.hz);
        return t;
    }
};

// A copy, one byte a pixel, so that a scene's last picture can still be compared after later
// scenes have drawn over the framebuffer.
std::vector<uint8_t> screen() {
    return {&framebuffer[0][0], &framebuffer[0][0] + 640 * 200};
}

} // namespace

TEST_F(Story, AnInterludePlaysItsSceneThenWaitsForAFreshKey) {
    std::vector<uint8_t> last[4];
    for (int16_t stage : {1, 2, 3, 7}) {
        // The fixture sets up once per test, so each pass resets the run itself; the times below
        // count from zero again.
        SetUp();
        headless::at(1000, [] {
            EXPECT_GT(litIn(10, 10, 300, 17), 0) << "the heading";
            EXPECT_EQ(litIn(0, 30, 639, 199), 0) << "nothing else yet";
        });
        headless::at(2100, [] { EXPECT_GT(litIn(50, 40, 400, 47), 0) << "the report"; });
        headless::at(5900, [stage] {
            // Stage 1's answer starts at row 70, the others' at row 80. This check and the next
            // bracket its arrival at 6000 ms from 100 ms either side.
            EXPECT_EQ(litIn(50, stage == 1 ? 70 : 80, 600, 199), 0) << "no answer yet";
        });
        headless::at(6100, [stage] {
            EXPECT_GT(litIn(50, stage == 1 ? 70 : 80, 400, stage == 1 ? 77 : 87), 0)
                << "the answer";
        });
        headless::at(9950, [] { EXPECT_EQ(litIn(200, 180, 440, 189), 0) << "no prompt yet"; });
        headless::at(10050, [] {
            EXPECT_GT(litIn(200, 180, 440, 189), 0) << "the prompt";
            EXPECT_EQ(litIn(600, 0, 639, 199), 0) << "every line fits";
        });
        pressAt(3000, {'a', F1}); // during the scene: discarded
        pressAt(10500, {'k'});
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1); // as a level leaves it, the widest
        ASSERT_FALSE(runsDry([stage] { showInterlude(stage); })) << stage;
        // Returning at 10500 rather than at the prompt's 10000 shows that the keys of 3000 ms were
        // thrown away and not kept for the prompt.
        EXPECT_NEAR(headless::nowMs(), 10500, 2);
        EXPECT_FALSE(keyPressed());
        // Stages 1 to 3 fill slots 0 to 2, and stage 7 fills slot 3 to be compared with stage 3's.
        last[stage == 7 ? 3 : stage - 1] = screen();
    }
    EXPECT_NE(last[0], last[1]);
    EXPECT_NE(last[1], last[2]);
    EXPECT_EQ(last[3], last[2]) << "any other stage shows the third scene";
}

// 26 s of dialogue, the tones with sound on, the explosion, 4 s, the thank-you line, 1.5 s,
// the cheat codes, 5 s, and the prompt.
TEST_F(Story, TheEndingTakesItsTimeWithSoundOnOrOff) {
    for (int16_t sound : {0, 1}) {
        SetUp();
        gs.soundOn = sound;
        // With sound on, ten tones 500 ms apart come first and put the explosion off from 26000 to
        // 31000 ms.
        const int64_t boom = 26000 + (sound ? 5000 : 0);
        pressAt(boom + 200, {'x'}); // neither shortens the explosion nor passes the prompt
        headless::at(boom + 764 + 4100, [] {
            // The box is 512 by 16 pixels, ends included: fewer lit than all of them means letters
            // are drawn, more than half means the ground is light.
            EXPECT_LT(litIn(70, 30, 581, 45), 512 * 16) << "dark letters";
            EXPECT_GT(litIn(70, 30, 581, 45), 512 * 16 / 2) << "on a light screen";
            EXPECT_EQ(litIn(0, 50, 639, 199), 640 * 150) << "and nothing else yet";
        });
        headless::at(boom + 764 + 5700, [] {
            // The sum is zero when all three sample points are dark.
            EXPECT_EQ(px(110, 70) + px(520, 145) + px(300, 105), 0) << "the cheat-code box";
            EXPECT_LT(litIn(120, 110, 520, 117), 400 * 8) << "its lines";
        });
        // The prompt is due at 4 + 1.5 + 5 = 10.5 s. Just before it all 241 by 8 pixels are lit;
        // just after, its letters have darkened some.
        headless::at(boom + 764 + 10400, [] { EXPECT_EQ(litIn(200, 180, 440, 187), 241 * 8); });
        headless::at(boom + 764 + 10600, [] { EXPECT_LT(litIn(200, 180, 440, 187), 241 * 8); });
        pressAt(boom + 764 + 11000, {'k'});
        ASSERT_FALSE(runsDry([] { showEnding(); }));
        EXPECT_NEAR(headless::nowMs(), boom + 764 + 11000, 2);

        auto t = tonesFrom(0);
        ASSERT_EQ(t.size(), (sound ? 10u : 0u) + (sound ? 72u : 0u));
        for (int i = 0; sound && i < 10; ++i) {
            // Tone 3, for example, is due at 27500 ms with 260 Hz. With sound off the loop does
            // not run, as the list is empty.
            EXPECT_NEAR(t[static_cast<size_t>(i)].first, 26000 + 500 * i, 2);
            EXPECT_EQ(t[static_cast<size_t>(i)].second, 200 + 20 * i);
        }
        EXPECT_GT(litIn(0, 190, 88, 199), 0) << "the frame is back for the game-over screen";
        EXPECT_EQ(gs.level, 0);
    }
}

// A whole run on the headless backend: the title, a game started at level 20, the scene
// before it, the level walked by a player that reads the board, the bonus, the ending, the
// record entry, the second game-over box, the title again, and the farewell.
class WholeGame : public ::testing::Test {
  protected:
    // The last landmark reached. watch() moves it forward one step at a time, so each screen is
    // looked for only after the one before it.
    enum Stage { TITLE, LEVEL, ENDING, RECORD, GAME_OVER, QUIT } stage = TITLE;
    std::vector<std::string> seen;
    int64_t stageMs = 0;

    void SetUp() override { freshRun(); }

    // The shortest walk around bombs, and around items, whose notices would take the keys.
    static std::vector<Press> walk(Square from, Square to) {
        // Stays empty when no route is found, which watch() checks before it presses anything.
        std::vector<Press> keys;
        for (const Square& s : shortestWalk(from, to, 9, 28, [](int r, int c) {
                 return board.contents[r][c] != CELL_BOMB && board.contents[r][c] != CELL_ITEM;
             })) {
            keys.push_back(arrowTowards(from, s));
            // Each arrow is taken from the square the previous one reached, so the start has to
            // move along.
            from = s;
        }
        return keys;
    }
    static void pressSteps(int64_t at, const std::vector<Press>& keys) {
        for (size_t i = 0; i < keys.size(); ++i)
            pressAt(at + 10 * static_cast<int64_t>(i), {keys[i]});
    }

    // Looks at the game every 20 ms of headless time and books its own next call; a failed
    // assertion or the QUIT stage ends the chain.
    void watch() {
        const int64_t now = headless::nowMs();
        switch (stage) {
        case TITLE:
            // The test sets this corner to 1 beforehand, so 0 means the board has been generated
            // and can be read.
            if (gs.inGame == 1 && board.explored[0][0] == 0) {
                // The board of level 20: to the key, then to the exit.
                seen.push_back("level " + std::to_string(gs.level));
                std::pair<int, int> key{0, 0};
                for (int r = 1; r <= 9; ++r)
                    for (int c = 1; c <= 28; ++c)
                        if (board.contents[r][c] == CELL_KEY) key = {r, c};
                std::vector<Press> toKey = walk({1, 1}, key), toExit = walk(key, {9, 28});
                ASSERT_FALSE(toKey.empty() || toExit.empty()) << "pick another second";
                pressSteps(now + 100, toKey);
                // Steps go out 10 ms apart from now + 100, so a walk of up to 190 steps is sent
                // before this key.
                pressAt(now + 2000, {ENTER}); // the key notice
                pressSteps(now + 2100, toExit);
                stage = LEVEL;
            } else if (gs.inGame == 1 && px(5, 4) == 0 && litIn(10, 10, 400, 16) > 0 &&
                       seen.empty()) {
                // Being recorded here also makes seen non-empty, which keeps later polls from
                // queueing the key again.
                seen.push_back("scene before level " + std::to_string(gs.level));
                pressAt(now + 10500, {'k'});
            }
            break;
        case LEVEL:
            if (gs.level == 21) {
                seen.push_back("ending");
                // Late enough with sound on too, where the prompt comes at 31000 + 764 + 10500 =
                // 42264 ms.
                pressAt(now + 45000, {'k'});
                stage = ENDING;
            }
            break;
        case ENDING:
            if (litIn(30, 30, 450, 39) > 3500 && litIn(50, 50, 300, 59) < 2000) {
                seen.push_back("record entry");
                pressAt(now + 100, {'A', 'c', 'e', ENTER});
                stage = RECORD;
            }
            break;
        case RECORD:
            // The same area had to be under 2000 lit pixels for the record entry, so crossing that
            // count tells the two boxes apart.
            if (litIn(50, 50, 300, 59) > 2000) {
                seen.push_back("game over");
                pressAt(now + 500, {'k'});
                stage = GAME_OVER;
            }
            break;
        case GAME_OVER:
            if (gs.inGame == 0) {
                seen.push_back("title");
                pressAt(now + 100, {F10});
                stage = QUIT;
            }
            break;
        case QUIT:
            return;
        }
        headless::at(now + 20, [this] { watch(); });
    }
};

TEST_F(WholeGame, FromTheTitleThroughLevelTwentyToTheFarewell) {
    headless::setCalendar(1000000004);
    // Straight to the last level, as the cheat dialog cannot reach it.
    headless::at(10, [] { gs.startLevel = 20; });
    pressAt(100, {ENTER});
    board.explored[0][0] = 1; // only a generation clears it
    headless::at(20, [this] { watch(); });
    testing::internal::CaptureStdout();
    const int status = gameMain();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(seen, (std::vector<std::string>{"scene before level 20", "level 20", "ending",
                                              "record entry", "game over", "title"}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Thank you for playing Fuse Walk!\n");
    EXPECT_EQ(gs.recordScore, gs.score);
    EXPECT_GT(gs.score, 20 * 100) << "the squares and a bonus of 20 a unit";
    // Binary mode keeps the carriage returns that the checks below look for.
    std::ifstream in("fusewalk.dat", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.substr(0, 5), "Ace\r\n");
    // The score is the text between the name's five bytes, line end included, and the next
    // carriage return.
    EXPECT_EQ(file.substr(5, file.find('\r', 5) - 5), std::to_string(gs.score));
}
