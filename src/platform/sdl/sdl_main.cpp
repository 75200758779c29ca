// The game on a desktop: the command line, the data directory, then the entry with the SDL
// backend behind it.
#include "board/board.h"
#include "options.h"
#include "platform/files/files.h"
#include "platform/replay/link.h"
#include "platform/replay/replay.h"
#include "platform/seam/backend.h"
#include "records/settings.h"
#include "say.h"
#include "sdl_backend.h"
#include "shell/main.h"
#include "shell/summary.h"
#include "state/gamestate.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
// SDL's own entry calls this main on Windows.
#include <SDL.h>
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
constexpr const char* SEPARATORS = "\\/";
#else
constexpr const char* SEPARATORS = "/";
#endif

int wrong(const std::string& why) {
    pc::sdl::tellStart("fusewalk: " + why + "\nTry 'fusewalk --help' for more information.");
    return 2;
}

#ifdef _WIN32
// The folder the game was started from.
std::string gameFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return "";
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/"));
}
// Whether a file may be made there (a folder under Program Files may not, for most players).
bool mayWrite(const std::string& dir) {
    if (dir.empty()) return false;
    const std::string probe = dir + "\\fusewalk.probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return errno == EEXIST;
    close(fd);
    unlink(probe.c_str());
    return true;
}
#endif

// What a replay is called in what the game says of it.
std::string replayName(const std::string& what) {
    return pc::replay::isLink(what) ? "a link" : what;
}

// --record-last: each game as a run of its own, the last as last.fwr, the one before as
// last-1.fwr.
void keepLast(const std::string& run) {
    pc::replay::keepRun("last.fwr", "last-1.fwr", run);
}

// A folder and those above it, made where missing (names in UTF-8 everywhere: on Windows the
// manifest makes it every narrow call's code page).
bool makeDirectories(const std::string& dir) {
    for (size_t at = 0; at != std::string::npos;) {
        at = dir.find_first_of(SEPARATORS, at + 1);
        const std::string part = dir.substr(0, at);
        if (part.empty() || part.back() == ':') continue; // a drive, or the root
#ifdef _WIN32
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
            return false;
        }
#else
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
#endif
    }
    return true;
}

// A path given relative to the current directory, made whole before the game moves to its data
// directory.
std::string absolute(const std::string& path) {
    char cwd[4096];
    const bool whole = path.find_first_of(SEPARATORS) == 0 || (path.size() > 1 && path[1] == ':');
    if (whole || !getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + SEPARATORS[0] + path;
}

#ifdef _WIN32
// A game unpacked into a folder it may not write (Program Files) keeps its files in the user's
// application data; a record it kept beside it before comes along the first time.
void carryRecord(const std::string& gameDir, const std::string& dataDir) {
    if (gameDir.empty() || dataDir == gameDir) return;
    const std::string from = gameDir + "\\" + SETTINGS_FILE, to = dataDir + "\\" + SETTINGS_FILE;
    if (GetFileAttributesA(to.c_str()) == INVALID_FILE_ATTRIBUTES)
        CopyFileA(from.c_str(), to.c_str(), TRUE);
}
#endif

} // namespace

int main(int argc, char** argv) {
    pc::sdl::findConsole();
    pc::sdl::Options options;
    std::string error;
    if (!pc::sdl::parseOptions(argc, argv, options, error)) return wrong(error);
    if (options.help) {
        std::fputs(pc::sdl::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("fusewalk %s\n", FUSEWALK_VERSION);
        return 0;
    }
    std::string dir = options.dataDir;
#ifdef _WIN32
    if (options.userDataDir || dir.empty()) {
        const std::string game = options.userDataDir ? "" : gameFolder();
        dir = pc::sdl::windowsDataDir(game, mayWrite(game), std::getenv("APPDATA"));
        if (options.userDataDir && dir.empty()) return wrong("--user-data-dir: APPDATA is not set");
#else
    if (options.userDataDir) {
        dir = pc::sdl::userDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (dir.empty()) return wrong("--user-data-dir: neither XDG_DATA_HOME nor HOME is set");
#endif
        if (!makeDirectories(dir))
            return wrong("cannot make the directory '" + dir + "': " + std::strerror(errno));
#ifdef _WIN32
        carryRecord(gameFolder(), dir);
#endif
    }
    // Paths given are the current directory's; only --record-last's files are the data
    // directory's.
    if (!options.record.empty()) options.record = absolute(options.record);
    std::string label;
    if (!options.replay.empty() && !pc::replay::startReplayOfAny(options.replay, error, &label))
        return wrong(replayName(options.replay) + ": " + error);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        return wrong("cannot use the directory '" + dir + "': " + std::strerror(errno));
    if (options.recordLast) pc::replay::recordGames(keepLast);
    if (!options.record.empty() &&
        !pc::replay::startRecording(options.record.c_str(), SETTINGS_FILE, error)) {
        pc::sdl::tellStart("fusewalk: " + error);
        return 2;
    }
    pc::sdl::install(options);
    GameResult game;
    int status = gameMain(&game);
    // Watched from a level it had passed: the run again from its start, run ahead to there.
    while (!options.replay.empty() && pc::replay::restartTo() > 0) {
        const int level = pc::replay::restartTo();
        std::string report;
        pc::replay::finish(report);
        if (!pc::replay::startReplayOfAny(options.replay, error)) break;
        pc::replay::watchFrom(level);
        gs = GameState{};
        board = Board{};
        pc::resetQuit();
        status = gameMain(&game);
    }
    // A replay the player ends early is no fault; one that went astray is.
    const bool broken = pc::replay::broken(), byPlayer = pc::replay::endedByPlayer();
    std::string report;
    const int finished = pc::replay::finish(report);
    if (!options.replay.empty()) {
        const RunSummary s = summarize(game, finished, report);
        const std::string name = replayName(options.replay);
        if (!label.empty() && s.verified && label != labelOf(s))
            std::fprintf(stderr, "fusewalk: %s: its label says %s, but the run is %s\n",
                         name.c_str(), label.c_str(), labelOf(s).c_str());
        std::fprintf(stderr, "fusewalk: %s: %s%s\n", name.c_str(), byPlayer ? "ended early: " : "",
                     (broken ? report : summaryLine(s)).c_str());
        pc::sdl::holdPicture(broken ? "it went astray: " + report : summaryLine(s));
        return broken ? finished : status;
    }
    if (finished) {
        std::fprintf(stderr, "fusewalk: %s\n", report.c_str());
        return finished;
    }
    return status;
}
