// The page's check of a run before it is shown: the recording replayed headless, as
// fusewalk-sim --replay does it, in a Web Worker so that the page never waits on it.
#include "platform/headless/headless.h"
#include "platform/replay/replay.h"
#include "shell/main.h"
#include "shell/summary.h"
#include "state/gamestate.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

extern "C" {

// The recording's bytes in, what the run is out, as summaryJson writes it.
EMSCRIPTEN_KEEPALIVE const char* verify(const uint8_t* data, int size) {
    static std::string answer;
    const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    pc::headless::install();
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

} // extern "C"
