// What a replayed run is, told in a line for a person and as JSON for tools: its last game's
// score, the level it reached, the lives and smart bombs left, whether the run set the record,
// its length, and whether the replay consumed the recording exactly.
#pragma once
#include <cstdint>
#include <string>

struct RunSummary {
    bool verified = false;
    std::string report; // the replay's own one line: why it is not verified, or how many bytes
    bool played = false;
    int32_t score = 0;
    int level = 0;
    bool won = false;
    int lives = 0, smartBombs = 0;
    bool record = false;
    int64_t ms = 0;
};

// After a replay has played and finished: finished is what replay::finish returned.
RunSummary summarize(int finished, const std::string& report);
std::string summaryLine(const RunSummary& s);
std::string summaryJson(const RunSummary& s);
