// Each game a run of its own, as a shared run holds it: from the game's start, not the hour on
// the title before it, carrying in what the games before left, and replayed to the same end.
#include "helpers.h"
#include "platform/replay/replay.h"
#include "records/settings.h"
#include "shell/main.h"

#include <vector>

namespace {

struct Kept {
    std::string run;
    GameState end; // the game as its run ended
};
std::vector<Kept> kept;
void keep(const std::string& run) {
    kept.push_back({run, gs});
}

TEST(GameRuns, EachGameIsARunOfItsOwnFromItsStart) {
    freshRun();
    kept.clear();
    pc::replay::recordGames(keep);
    constexpr int64_t HOUR = 3600 * 1000;
    // An hour on the title; a game with a smart bomb fired, quit from the pause dialog, its
    // record entered; the next
    // game from level 2 (F4 on the title), quit at once; then the run ends from outside.
    pressAt(HOUR, {ENTER});
    pressAt(HOUR + 4000, {RIGHT});
    pressAt(HOUR + 5000, {SPACE});
    pressAt(HOUR + 9000, {F10});
    pressAt(HOUR + 10000, {ESC});
    pressAt(HOUR + 13000, {'A', 'n', 'n', ENTER});
    pressAt(HOUR + 17000, {F4});
    pressAt(HOUR + 19000, {ENTER});
    pressAt(HOUR + 23000, {F10});
    pressAt(HOUR + 24000, {ESC});
    pc::headless::endAt(HOUR + 35000);
    testing::internal::CaptureStdout();
    ASSERT_EQ(gameMain(), 0);
    std::string report;
    EXPECT_EQ(pc::replay::finish(report), 0) << report;
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(kept.size(), 2u);

    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE("game " + std::to_string(i + 1));
        EXPECT_LT(kept[i].run.size(), 1000u) << "the hour on the title is not in it";
        pc::headless::install();
        gs = GameState{};
        board = Board{};
        std::string error;
        ASSERT_TRUE(pc::replay::startReplayBytes(kept[i].run, error)) << error;
        GameResult game;
        testing::internal::CaptureStdout();
        gameMain(&game);
        testing::internal::GetCapturedStdout();
        EXPECT_LT(pc::replay::replayedMs(), 20000) << "it begins at the game";
        EXPECT_EQ(pc::replay::finish(report), 0) << report;
        EXPECT_NE(report.find("consumed the recording exactly"), std::string::npos) << report;
        EXPECT_TRUE(game.played && game.quit);
        EXPECT_EQ(gs.score, kept[i].end.score);
        EXPECT_EQ(gs.smartBombs, kept[i].end.smartBombs);
        EXPECT_EQ(gs.recordScore, kept[i].end.recordScore);
        EXPECT_STREQ(gs.recordName, kept[i].end.recordName);
    }
    // The second game started where F4 left the starting level, with the record the first set
    // and the smart bombs it left.
    EXPECT_EQ(kept[1].end.startLevel, 2);
    EXPECT_EQ(kept[1].end.smartBombs, GameState{}.smartBombs - 1);
    EXPECT_STREQ(kept[1].end.recordName, "Ann");
}

} // namespace
