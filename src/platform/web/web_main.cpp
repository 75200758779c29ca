// The game in a browser: the settings file in the browser's storage, the entry with the web
// backend behind it, and the farewell on the page. The page asks for each run in turn: one the
// player plays, each game of it kept as a run of its own as `--record-last` keeps them on the
// desktop, or one to watch.
#include "board/board.h"
#include "platform/files/files.h"
#include "platform/replay/replay.h"
#include "platform/seam/backend.h"
#include "platform/seam/screen.h"
#include "records/settings.h"
#include "shell/main.h"
#include "state/gamestate.h"
#include "web_backend.h"

#include <emscripten.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* WATCHED = "/runs/watch.fwr"; // the run to watch, put there by the page

// What the page wants next: 0 a run to play, 1 one to watch, 2 not yet, -1 nothing more (the
// player left, and the page says goodbye).
constexpr int PLAY = 0, WATCH = 1, NOT_YET = 2;
EM_JS(int, takeNextRun, (), {
    var next = Module.nextRun;
    if (next == 0 || next == 1) Module.nextRun = -1;
    return typeof next == "number" ? next : 2;
});
EM_JS(void, runEnded, (int watched, int status, const char* report, int byPlayer), {
    if (Module.onRunEnded) Module.onRunEnded(watched, status, UTF8ToString(report), !!byPlayer);
});
// The level the page asked to watch a run from (0: its start).
EM_JS(int, watchFromLevel, (), { return Module.watchFrom | 0; });
// A game's run, as it ends: the page keeps it as the last run.
EM_JS(void, gameKept, (const char* data, int size), {
    if (Module.onGameKept) Module.onGameKept(HEAPU8.slice(data, data + size));
});
void keepGame(const std::string& run) {
    gameKept(run.data(), static_cast<int>(run.size()));
}
EM_JS(void, showFarewell, (), {
    if (Module.onFarewell) Module.onFarewell();
});

} // namespace

int main() {
    if (chdir(pc::web::DATA_DIR) != 0) return 1;
    mkdir("/runs", 0777);
    pc::web::install();
    int status = 0;
    for (;;) {
        int next;
        while ((next = takeNextRun()) == NOT_YET) emscripten_sleep(20);
        if (next != PLAY && next != WATCH) break;
        gs = GameState{};
        board = Board{};
        pc::resetQuit();
        std::string error;
        if (next == PLAY) {
            pc::replay::recordGames(keepGame);
        } else if (!pc::replay::startReplay(WATCHED, error)) {
            runEnded(next, 2, error.c_str(), 0);
            continue; // the page has said why
        } else if (watchFromLevel() > 0) {
            pc::replay::watchFrom(watchFromLevel());
        }
        status = gameMain();
        // Watched from a level it had passed: the run again from its start, run ahead to there.
        while (next == WATCH && pc::replay::restartTo() > 0) {
            const int level = pc::replay::restartTo();
            std::string report;
            pc::replay::finish(report);
            if (!pc::replay::startReplay(WATCHED, error)) break;
            pc::replay::watchFrom(level);
            gs = GameState{};
            board = Board{};
            pc::resetQuit();
            status = gameMain();
        }
        const bool byPlayer = pc::replay::endedByPlayer();
        std::string report;
        const int finished = pc::replay::finish(report);
        runEnded(next, finished, report.c_str(), byPlayer ? 1 : 0);
    }
    showFarewell();
    return status;
}

extern "C" {

// The page is going away, which a desktop game sees as its window closing: the settings are
// saved, and the page keeps them at once (Backend::fileSaved).
EMSCRIPTEN_KEEPALIVE void web_pagehide() {
    saveSettings();
}

// The page asks for the run under way to end, as a quit from outside ends it, so that another
// can begin: a run to watch.
EMSCRIPTEN_KEEPALIVE void web_end_run() {
    pc::requestQuit();
}

// Whether a game is under way: what the page asks before it ends the run.
EMSCRIPTEN_KEEPALIVE int web_in_game() {
    return gs.inGame == 1;
}

// The 640 x 200 picture, one byte a pixel: what a run ended on.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_picture() {
    return &pc::framebuffer[0][0];
}

// The game under way as a whole run so far (the page keeps it as it goes away).
EMSCRIPTEN_KEEPALIVE const char* web_snapshot(int* size) {
    static std::string kept;
    kept = pc::replay::gameSoFar();
    *size = static_cast<int>(kept.size());
    return kept.data();
}

// The page's two stores and its other tabs' files, merged by the game's own reading: kept in
// the first buffer (keptSize bytes, or -1 for none), the newer in the second. The merge goes
// to the first; its size, or -1 where the newer is not a file the game writes.
char settingsIo[2][pc::MAX_SETTINGS_BYTES];
EMSCRIPTEN_KEEPALIVE char* web_settings_io(int which) {
    return settingsIo[which & 1];
}
EMSCRIPTEN_KEEPALIVE int web_settings_merge(int keptSize, int newerSize) {
    constexpr int most = static_cast<int>(pc::MAX_SETTINGS_BYTES);
    if (keptSize > most || newerSize < 0 || newerSize > most) return -1;
    char text[SETTINGS_TEXT_MAX];
    size_t size = 0;
    if (!mergedSettings(settingsIo[0], keptSize < 0 ? 0 : static_cast<size_t>(keptSize),
                        keptSize >= 0, settingsIo[1], static_cast<size_t>(newerSize), text, size))
        return -1;
    std::memcpy(settingsIo[0], text, size);
    return static_cast<int>(size);
}
// Another tab saved the merge in the first buffer: a better record in it is this tab's too.
EMSCRIPTEN_KEEPALIVE void web_record_heard(int size) {
    if (size > 0 && size <= static_cast<int>(SETTINGS_TEXT_MAX))
        recordHeard(settingsIo[0], static_cast<size_t>(size));
}

} // extern "C"
