// The game on a desktop: the command line, the data directory, then the entry with the SDL
// backend behind it.
#include "options.h"
#include "platform/files/files.h"
#include "platform/replay/link.h"
#include "platform/replay/replay.h"
#include "records/settings.h"
#include "sdl_backend.h"
#include "shell/main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#ifdef _WIN32
// SDL's own entry calls this main on Windows.
#include <SDL.h>
#include <windows.h>
#endif

namespace {

int wrong(const std::string& why) {
    std::fprintf(stderr, "fusewalk: %s\nTry 'fusewalk --help' for more information.\n",
                 why.c_str());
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

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // A window program has no console of its own: started from a Command Prompt, what it
    // prints (--help, a wrong option, the farewell) goes to that one, unless it is redirected.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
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
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return wrong("cannot make the directory '" + dir + "': " + ec.message());
    }
    // A replay's path is taken before moving to the data directory, a recording's after.
    if (!options.replay.empty() && !pc::replay::startReplayOfAny(options.replay, error))
        return wrong((pc::replay::isLink(options.replay) ? "a link" : options.replay) + ": " +
                     error);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        return wrong("cannot use the directory '" + dir + "': " + std::strerror(errno));
    if (options.recordLast) {
        pc::renameOver("last.fwr", "last-1.fwr");
        options.record = "last.fwr";
    }
    if (!options.record.empty() &&
        !pc::replay::startRecording(options.record.c_str(), SETTINGS_FILE, error)) {
        std::fprintf(stderr, "fusewalk: %s\n", error.c_str());
        return 2;
    }
    pc::sdl::install(options);
    const int status = gameMain();
    // A replay the player ends early is no fault; one that went astray is.
    const bool broken = pc::replay::broken();
    std::string report;
    const int finished = pc::replay::finish(report);
    if ((options.replay.empty() || broken) && finished) {
        std::fprintf(stderr, "fusewalk: %s\n", report.c_str());
        return finished;
    }
    return status;
}
