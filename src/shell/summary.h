// What a replayed run is, told in a line for a person and as JSON for tools: its last game's
// score, the level it reached and how it ended (won, lost, quit, or the run ended during it),
// the lives and smart bombs left, whether the run set the record, its length, and whether the
// replay consumed the recording exactly. And the short label a link carries of the same.
#pragma once
#include "main.h"

#include <cstdint>
#include <string>

struct RunSummary {
    bool verified = false;
    std::string report; // the replay's own one line: why it is not verified, or how many bytes
    bool played = false;
    int32_t score = 0;
    int level = 0, firstLevel = 0;
    bool won = false, quit = false, stopped = false;
    int lives = 0, smartBombs = 0;
    bool record = false;
    int64_t ms = 0;
};

// After a replay has played and finished: the run's last game, and what replay::finish
// returned and said.
RunSummary summarize(const GameResult& game, int finished, const std::string& report);
std::string summaryLine(const RunSummary& s);
std::string summaryJson(const RunSummary& s);

// A link's label: the version, the level reached (W for all 20 cleared), the score and the
// length, as 1.0-L3-485-4m35. A label is only ever a claim: what the run verifies as counts.
std::string labelOf(const RunSummary& s);
// The claim of a label in words ("level 3, score 485, 4:35 long"), "" for one that says nothing
// this version can read.
std::string labelWords(const std::string& label);
