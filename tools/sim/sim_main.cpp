// fusewalk-sim: the whole program on the headless backend, driven by a script, or replaying a
// recorded run on virtual time, or telling the link of a recording.
#include "platform/headless/headless.h"
#include "platform/replay/link.h"
#include "platform/replay/replay.h"
#include "records/settings.h"
#include "script.h"
#include "shell/main.h"
#include "summary.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

namespace {

constexpr const char* USAGE =
    "usage: fusewalk-sim SCRIPT\n"
    "       fusewalk-sim --record FILE SCRIPT\n"
    "       fusewalk-sim --replay FILE|LINK [SCRIPT] [--json]\n"
    "       fusewalk-sim --link FILE [PAGE]\n"
    "Plays the whole game without a window, on virtual time, driven by SCRIPT (its commands are\n"
    "in HACKING.md: clock, wait, press, shot, dump, soundlog, and end in a replay's script);\n"
    "records the run; replays a recording or a link and checks it, with a line of what the run\n"
    "was (--json: that as JSON on standard output); or prints the link of a recording.\n";

// False means only that the file could not be opened; an empty file gives true with empty bytes.
bool readWhole(const char* path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

int wrong(const char* why) {
    std::fprintf(stderr, "fusewalk-sim: %s\n%s", why, USAGE);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes on every system: no "\r" before each "\n".
    _setmode(_fileno(stdout), O_BINARY);
    _setmode(_fileno(stderr), O_BINARY);
#endif
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // Handled before the backend is set up, since making a link plays nothing.
    if (argc >= 3 && !std::strcmp(argv[1], "--link") && argc <= 4) {
        std::string recording;
        if (!readWhole(argv[2], recording)) {
            std::fprintf(stderr, "fusewalk-sim: cannot read '%s': %s\n", argv[2],
                         std::strerror(errno));
            return 2;
        }
        std::printf(
            "%s\n",
            pc::replay::linkOf(recording, argc == 4 ? argv[3] : pc::replay::DEFAULT_PAGE).c_str());
        return 0;
    }
    // Recognised only as the last argument and then left out of the count, so "--replay FILE
    // --json" has args 3 and no script, just as without it.
    const bool json = argc >= 3 && !std::strcmp(argv[argc - 1], "--json");
    const int args = json ? argc - 1 : argc;
    const bool record = args == 4 && !std::strcmp(argv[1], "--record");
    const bool replay = (args == 3 || args == 4) && !std::strcmp(argv[1], "--replay");
    if (args != 2 && !record && !replay) return wrong("wrong arguments");
    if ((json && !replay) || (args == 2 && argv[1][0] == '-'))
        return wrong((std::string("unknown option ") + argv[1]).c_str());
    // Must come before the script is loaded, because loading schedules actions on this backend.
    pc::headless::install();
    std::string error;
    // Null only for a replay without a script, which then runs with nothing to look at it.
    const char* script = record ? argv[3] : replay ? (args == 4 ? argv[3] : nullptr) : argv[1];
    if (script && !loadScript(script, error, replay)) {
        std::fprintf(stderr, "fusewalk-sim: %s:%s\n", script, error.c_str());
        return 2;
    }
    // Started after the script has been accepted, so a bad script never begins a recording.
    if (record && !pc::replay::startRecording(argv[2], SETTINGS_FILE, error)) {
        std::fprintf(stderr, "fusewalk-sim: %s\n", error.c_str());
        return 2;
    }
    struct stat st;
    // Names the source in messages. A link is called just that instead of being printed in full,
    // but an existing file of the same name is taken as a file.
    const std::string name = !replay                                                  ? ""
                             : stat(argv[2], &st) != 0 && pc::replay::isLink(argv[2]) ? "a link"
                                                                                      : argv[2];
    if (replay && !pc::replay::startReplayOfAny(argv[2], error)) {
        if (json) std::printf("%s\n", summaryJson({false, error}).c_str());
        std::fprintf(stderr, "fusewalk-sim: %s: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    // For tools, the JSON alone on standard output.
    std::fflush(stdout);
    // Keeps a second descriptor for the real standard output, then points descriptor 1 at the null
    // device. Whatever the run prints there, including a script's "dump -", is dropped.
    const int out = json ? dup(1) : -1;
    if (json) {
#ifdef _WIN32
        const int null = open("NUL", O_WRONLY);
#else
        const int null = open("/dev/null", O_WRONLY);
#endif
        dup2(null, 1);
        close(null);
    }
    const int status = gameMain();
    // Has to follow the game's return, as these actions look at the state it ended with, and comes
    // before standard output is restored so their printing is dropped too.
    runEndOfRun();
    std::string report;
    const int finished = pc::replay::finish(report);
    if (json) {
        // The flush must precede the switch back: text still buffered from the run would otherwise
        // land in front of the JSON.
        std::fflush(stdout);
        dup2(out, 1);
        close(out);
    }
    if (!report.empty())
        std::fprintf(stderr, "fusewalk-sim: %s%s%s\n", replay ? name.c_str() : "",
                     replay ? ": " : "", report.c_str());
    if (replay) {
        const RunSummary s = summarize(finished, report);
        // The readable summary is printed only when finish gave 0; the JSON below is printed
        // either way, with the result and report inside.
        if (!finished)
            std::fprintf(stderr, "fusewalk-sim: %s: %s\n", name.c_str(), summaryLine(s).c_str());
        if (json) std::printf("%s\n", summaryJson(s).c_str());
    }
    // A non-zero result from finish wins over the game's own status, so a failed replay or
    // recording shows in the exit code even if the game ended normally.
    return finished ? finished : status;
}
