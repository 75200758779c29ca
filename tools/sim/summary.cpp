/*
 * Turns the state a finished replay leaves in globals into a RunSummary, then renders that as a
 * sentence or a JSON object. summarize reads lastGame, gs and the replay module, so it has to run
 * before another run resets them. The two formatters read only the struct they are given.
 */
#include "summary.h"

#include "platform/replay/replay.h"
#include "records/settings.h"
#include "shell/main.h"
#include "state/gamestate.h"

#include <cstdio>

RunSummary summarize(int finished, const std::string& report) {
    RunSummary s;
    s.verified = finished == 0;
    s.report = report;
    s.played = lastGame.played;
    s.score = lastGame.score;
    // Level 21 means level 20 was cleared, so it gives won with level 20; ending on level 20
    // itself is not a win.
    s.won = lastGame.level > 20;
    s.level = s.won ? 20 : lastGame.level;
    s.lives = lastGame.lives;
    s.smartBombs = lastGame.smartBombs;
    // A null start means no settings to compare with, so the record to beat is a default
    // GameState's. Equalling the old record does not count.
    const std::string* start = pc::replay::startingSettings();
    const GameState before = start ? settingsIn(start->data(), start->size()) : GameState{};
    s.record = gs.recordScore > before.recordScore;
    s.ms = pc::replay::replayedMs();
    return s;
}

std::string summaryLine(const RunSummary& s) {
    char length[32];
    // Part seconds are dropped: 125900 ms gives 125 s, printed as "2:05".
    const int64_t seconds = s.ms / 1000;
    std::snprintf(length, sizeof length, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    std::string line = s.verified ? "verified" : "not verified";
    line += std::string(", ") + length + " long";
    if (!s.played) return line + ", no game played";
    line += ": score " + std::to_string(s.score) + ", " +
            (s.won ? std::string("all 20 levels cleared") : "level " + std::to_string(s.level)) +
            ", " + std::to_string(s.lives) + (s.lives == 1 ? " life" : " lives") + " and " +
            std::to_string(s.smartBombs) + (s.smartBombs == 1 ? " smart bomb" : " smart bombs") +
            " left" + (s.record ? ", a new record" : "");
    return line;
}

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

// Unlike the sentence, this writes all the fields even when no game was played.
std::string summaryJson(const RunSummary& s) {
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    return std::string("{\"verified\":") + flag(s.verified) + ",\"report\":" + quoted(s.report) +
           ",\"played\":" + flag(s.played) + ",\"score\":" + std::to_string(s.score) +
           ",\"level\":" + std::to_string(s.level) + ",\"won\":" + flag(s.won) +
           ",\"lives\":" + std::to_string(s.lives) +
           ",\"smartBombs\":" + std::to_string(s.smartBombs) + ",\"record\":" + flag(s.record) +
           ",\"ms\":" + std::to_string(s.ms) + "}";
}
