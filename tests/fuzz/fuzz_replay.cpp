// Any bytes as a replay file: the reader accepts them up to their last whole block or names
// what is wrong and where, never a crash; and what it accepts is played, the whole program on
// the headless device, to the end of the recording, within a bounded wall time: what a block
// may ask of the game is bounded by what a second of a run needs, so no input runs long.
#include "board/board.h"
#include "platform/headless/headless.h"
#include "platform/replay/replay.h"
#include "platform/seam/backend.h"
#include "scratch.h"
#include "shell/main.h"
#include "state/gamestate.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout); // a farewell a run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pc::replay::Parsed parsed;
    std::string error;
    if (!pc::replay::parseFile(bytes, parsed, error)) {
        if (error.find("(at offset ") == std::string::npos) {
            std::fprintf(stderr, "fuzz_replay: an error without its offset: '%s'\n", error.c_str());
            std::abort();
        }
    } else if (parsed.wholeBytes > size || parsed.records.size() > size) {
        std::abort();
    }
    static const std::string path = std::string(scratchDir()) + "/run.fwr";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    pc::headless::install();
    gs = GameState{};
    board = Board{};
    const auto start = std::chrono::steady_clock::now();
    if (pc::replay::startReplay(path.c_str(), error)) {
        gameMain();
        std::string report;
        pc::replay::finish(report);
    }
    // Far above what the bound allows an input of the fuzzer's sizes, even under ASan.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 2 + size / 10000.0) {
        std::fprintf(stderr, "fuzz_replay: %zu bytes took %.1f s to replay\n", size, seconds);
        std::abort();
    }
    return 0;
}
