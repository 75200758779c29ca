// The game on a desktop: the command line, the data directory, then the entry with the SDL
// backend behind it.
#include "options.h"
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

namespace {

int wrong(const std::string& why) {
    std::fprintf(stderr, "fusewalk: %s\nTry 'fusewalk --help' for more information.\n",
                 why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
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
    if (options.userDataDir) {
        dir = pc::sdl::userDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (dir.empty()) return wrong("--user-data-dir: neither XDG_DATA_HOME nor HOME is set");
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
        std::rename("last.fwr", "last-1.fwr");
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
