// Any bytes as fusewalk.dat: loading never crashes, leaves a name of at most 10 bytes without
// Ctrl-Z and a starting level of 1 to 5, and what is then saved loads back the same.
#include "platform/headless/headless.h"
#include "records/settings.h"
#include "scratch.h"
#include "state/gamestate.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_settings: %s\n", what);
    std::abort();
}

// The names are compared as strings, so bytes left behind the terminator may differ without
// counting as a change.
bool sameSettings(const GameState& a, const GameState& b) {
    return !std::strcmp(a.recordName, b.recordName) && a.recordScore == b.recordScore &&
           a.keyUp == b.keyUp && a.keyDown == b.keyDown && a.keyLeft == b.keyLeft &&
           a.keyRight == b.keyRight && a.keyBomb == b.keyBomb && a.soundOn == b.soundOn &&
           a.startLevel == b.startLevel;
}

} // namespace

// A save waits for the disk (fsync) before it counts as done; what is fuzzed here is the file's
// bytes, so this worker's saves do not wait, or the disk would be the whole of its work.
extern "C" int fsync(int) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool inPlace = chdir(scratchDir()) == 0;
    check(inPlace, "no directory to work in");
    pc::headless::install();
    std::FILE* f = std::fopen(SETTINGS_FILE, "wb");
    check(f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0, "cannot write");

    gs = GameState{};
    loadSettings();
    check(std::memchr(gs.recordName, 0, RECORD_NAME_MAX + 1) != nullptr, "a name of more than 10");
    check(!std::strchr(gs.recordName, 26), "Ctrl-Z in the name");
    check(gs.startLevel >= 1 && gs.startLevel <= 5, "a starting level out of 1 to 5");

    const GameState loaded = gs;
    saveSettings();
    gs = GameState{};
    loadSettings();
    check(sameSettings(gs, loaded), "saved and loaded again, the values differ");
    return 0;
}
