// What a replayed run is, for a person and for tools, and the label its link carries: kept runs
// of each ending (a win, a loss, a quit, a run that ended in the middle of a game; with a
// record and without; a run of the first format among them).
#include "helpers.h"
#include "platform/replay/replay.h"
#include "shell/main.h"
#include "shell/summary.h"

#include <fstream>
#include <sstream>

namespace {

RunSummary replayKept(const std::string& name) {
    std::ifstream in(std::string(FUSEWALK_TEST_DIR "/runs/") + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    freshRun();
    std::string error;
    EXPECT_TRUE(pc::replay::startReplayBytes(bytes.str(), error)) << name << ": " << error;
    GameResult game;
    testing::internal::CaptureStdout();
    gameMain(&game);
    testing::internal::GetCapturedStdout();
    std::string report;
    const int finished = pc::replay::finish(report);
    return summarize(game, finished, report);
}

TEST(Summary, EachEndingIsToldAsItWas) {
    struct Case {
        const char* name;
        std::string line, label;
    } cases[] = {
        {"won-format-1.fwr",
         "verified, 8:41 long: score 32057, all 20 levels cleared, 3 lives and 8 smart bombs "
         "left, a new record",
         "1.0-W-32057-8m41"},
        {"lost.fwr",
         "verified, 5:05 long: score 26, every life lost on level 1, 0 smart bombs left, a new "
         "record",
         "1.0-L1-26-5m05"},
        {"quit-record.fwr",
         "verified, 0:03 long: score 2, quit on level 1 with 3 lives and 3 smart bombs left, a "
         "new record",
         "1.0-L1-2-0m03"},
        {"stopped.fwr",
         "verified, 0:07 long: score 4, the run ended on level 1 with 2 lives and 3 smart bombs "
         "left",
         "1.0-L1-4-0m07"},
        {"two-games.fwr",
         "verified, 0:04 long: score 1, quit on level 1 with 3 lives and 2 smart bombs left",
         "1.0-L1-1-0m04"},
    };
    for (const Case& c : cases) {
        const RunSummary s = replayKept(c.name);
        EXPECT_EQ(summaryLine(s), c.line) << c.name;
        EXPECT_EQ(labelOf(s), c.label) << c.name;
    }
    EXPECT_EQ(summaryJson(replayKept("quit-record.fwr")),
              "{\"verified\":true,\"report\":\"the run consumed the recording exactly: 349 "
              "bytes\",\"played\":true,\"score\":2,\"level\":1,\"firstLevel\":1,\"won\":false,"
              "\"quit\":true,"
              "\"stopped\":false,\"lives\":3,\"smartBombs\":3,\"record\":true,\"ms\":3400,"
              "\"label\":\"1.0-L1-2-0m03\"}");
}

TEST(Summary, ALabelSaysWhatItClaims) {
    struct Case {
        std::string label, words;
    } cases[] = {
        {"1.0-L3-485-4m35", "Fuse Walk 1.0, level 3, score 485, 4:35 long"},
        {"1.0-W-32057-8m41", "Fuse Walk 1.0, all 20 levels cleared, score 32057, 8:41 long"},
        {"1.0-L0-0-0m20", "Fuse Walk 1.0, no game played, score 0, 0:20 long"},
        {"1.0-L21-5-0m01", ""},  // no such level
        {"1.0-L3-485-4m75", ""}, // no such second
        {"1.0-L3-485", ""},
        {"<script>", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(labelWords(c.label), c.words) << c.label;
}

} // namespace
