// The page's check of a run before it is shown: the recording replayed headless, as
// fusewalk-sim --replay does it, in a Web Worker so that the page never waits on it; and a
// link's text read by the same reader as the window's and the sim's.
#include "platform/headless/headless.h"
#include "platform/replay/linktext.h"
#include "platform/replay/replay.h"
#include "shell/main.h"
#include "shell/summary.h"
#include "state/gamestate.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20) {
            out += ' ';
            continue;
        }
        out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string packed;

} // namespace

extern "C" {

// The recording's bytes in, what the run is out, as summaryJson writes it.
EMSCRIPTEN_KEEPALIVE const char* verify(const uint8_t* data, int size) {
    static std::string answer;
    const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    pc::headless::install();
    pc::headless::unwatched();
    gs = GameState{};
    std::string error;
    if (!pc::replay::startReplayBytes(bytes, error)) {
        answer = summaryJson({false, error});
        return answer.c_str();
    }
    GameResult game;
    gameMain(&game);
    std::string report;
    const int finished = pc::replay::finish(report);
    answer = summaryJson(summarize(game, finished, report));
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE uint8_t* verifyBuffer(int size) {
    static std::string buffer;
    buffer.assign(static_cast<size_t>(size), '\0');
    return reinterpret_cast<uint8_t*>(buffer.data());
}

// A link's text (in the buffer, as UTF-8) in; out, as JSON, what is wrong with it, or its
// label and what the label says; its packed recording is then at linkPacked.
EMSCRIPTEN_KEEPALIVE const char* readLinkText(const uint8_t* data, int size) {
    static std::string answer;
    pc::replay::LinkParts parts;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    if (!pc::replay::readLink(text, parts, error)) {
        packed.clear();
        answer = "{\"ok\":false,\"error\":" + quoted(error) + "}";
        return answer.c_str();
    }
    packed = parts.packed;
    answer = "{\"ok\":true,\"label\":" + quoted(parts.label) +
             ",\"words\":" + quoted(labelWords(parts.label)) +
             ",\"size\":" + std::to_string(packed.size()) + "}";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* linkPacked() {
    return reinterpret_cast<const uint8_t*>(packed.data());
}

} // extern "C"
