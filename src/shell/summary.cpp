/*
 * Condenses a replayed run into a RunSummary and words it as a sentence, as JSON or as a short
 * label. summarize combines the last game's result with the global state and the replay's own
 * data, so it has to run after the replay and before either changes. The writers then work from
 * the summary alone. labelWords goes the other way, from a label's text back to words, and has to
 * follow any change to labelOf's format.
 */
#include "summary.h"

#include "campaign.h"
#include "platform/replay/replay.h"
#include "records/settings.h"
#include "state/gamestate.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Part seconds are dropped and minutes never roll over into hours: 275000 ms gives "4:35", 3660000
// ms gives "61:00".
std::string length(int64_t ms) {
    char text[32];
    const int64_t seconds = ms / 1000;
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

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

RunSummary summarize(const GameResult& game, int finished, const std::string& report) {
    RunSummary s;
    s.verified = finished == 0;
    s.report = report;
    s.played = game.played;
    s.score = game.score;
    // Clearing the last level still steps the level on, so a won game ends at 21 and is reported
    // as 20.
    s.won = game.level > LAST_LEVEL;
    s.level = s.won ? LAST_LEVEL : game.level;
    s.firstLevel = game.firstLevel;
    s.quit = game.quit;
    s.stopped = game.stopped;
    s.lives = game.lives;
    s.smartBombs = game.smartBombs;
    const std::string* start = pc::replay::startingSettings();
    // Without starting settings the comparison is with the defaults, whose record is 0. Equalling
    // the old record does not count as setting one.
    const GameState before = start ? settingsIn(start->data(), start->size()) : GameState{};
    s.record = gs.recordScore > before.recordScore;
    s.ms = pc::replay::replayedMs();
    return s;
}

std::string summaryLine(const RunSummary& s) {
    std::string line = s.verified ? "verified" : "not verified";
    line += ", " + length(s.ms) + " long";
    if (!s.played) return line + ", no game played";
    line += ": score " + std::to_string(s.score) + ", ";
    const std::string left = counted(s.lives, "life", "lives") + " and " +
                             counted(s.smartBombs, "smart bomb", "smart bombs") + " left";
    // The order matters: a won game is told as won whatever the other flags say. The last case
    // leaves out the lives, since none remain.
    if (s.won)
        line += "all " + std::to_string(LAST_LEVEL) + " levels cleared, " + left;
    else if (s.quit)
        line += "quit on level " + std::to_string(s.level) + " with " + left;
    else if (s.stopped)
        line += "the run ended on level " + std::to_string(s.level) + " with " + left;
    else
        line += "every life lost on level " + std::to_string(s.level) + ", " +
                counted(s.smartBombs, "smart bomb", "smart bombs") + " left";
    return line + (s.record ? ", a new record" : "");
}

// Only the report and the label are strings and go through quoted; the rest are numbers and bare
// true or false.
std::string summaryJson(const RunSummary& s) {
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    return std::string("{\"verified\":") + flag(s.verified) + ",\"report\":" + quoted(s.report) +
           ",\"played\":" + flag(s.played) + ",\"score\":" + std::to_string(s.score) +
           ",\"level\":" + std::to_string(s.level) +
           ",\"firstLevel\":" + std::to_string(s.firstLevel) + ",\"won\":" + flag(s.won) +
           ",\"quit\":" + flag(s.quit) + ",\"stopped\":" + flag(s.stopped) +
           ",\"lives\":" + std::to_string(s.lives) +
           ",\"smartBombs\":" + std::to_string(s.smartBombs) + ",\"record\":" + flag(s.record) +
           ",\"ms\":" + std::to_string(s.ms) + ",\"label\":" + quoted(labelOf(s)) + "}";
}

std::string labelOf(const RunSummary& s) {
    const int64_t seconds = s.ms / 1000;
    char reached[8], label[64];
    if (s.won)
        std::snprintf(reached, sizeof reached, "W");
    else
        std::snprintf(reached, sizeof reached, "L%d", s.played ? s.level : 0);
    std::snprintf(label, sizeof label, "%s-%s-%ld-%lldm%02lld", FUSEWALK_VERSION_SHORT, reached,
                  static_cast<long>(s.score), static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return label;
}

std::string labelWords(const std::string& label) {
    // VERSION-L<level> or VERSION-W, then -SCORE-<minutes>m<seconds>
    char version[16] = {}, what[8] = {};
    long score = 0, minutes = 0, seconds = 0;
    int used = 0;
    // The widths 15 and 7 leave room for the terminators. %n is not counted among the five
    // conversions; comparing it with the size refuses a label with anything after the seconds.
    if (label.size() > 64 ||
        std::sscanf(label.c_str(), "%15[0-9.]-%7[LW0-9]-%ld-%ldm%ld%n", version, what, &score,
                    &minutes, &seconds, &used) != 5 ||
        used != static_cast<int>(label.size()) || score < 0 || minutes < 0 || seconds < 0 ||
        seconds > 59)
        return "";
    const std::string w = what;
    std::string reached;
    if (w == "W") {
        reached = "all " + std::to_string(LAST_LEVEL) + " levels cleared";
    } else if (w.size() > 1 && w[0] == 'L' && w.find_first_not_of("0123456789", 1) == w.npos) {
        const long level = std::strtol(w.c_str() + 1, nullptr, 10);
        if (level > LAST_LEVEL) return "";
        reached = level == 0 ? "no game played" : "level " + std::to_string(level);
    } else {
        return "";
    }
    // length takes milliseconds, so 4m35 goes in as 275000.
    return "Fuse Walk " + std::string(version) + ", " + reached + ", score " +
           std::to_string(score) + ", " + length((minutes * 60 + seconds) * 1000) + " long";
}
