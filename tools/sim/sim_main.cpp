// fusewalk-sim: the whole program on the headless backend, driven by a script, or replaying a
// recorded run on virtual time.
//   fusewalk-sim SCRIPT
//   fusewalk-sim --record FILE SCRIPT
//   fusewalk-sim --replay FILE [SCRIPT]
#include "platform/headless/headless.h"
#include "platform/replay/replay.h"
#include "records/settings.h"
#include "script.h"
#include "shell/main.h"
#include "state/gamestate.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool record = argc == 4 && !std::strcmp(argv[1], "--record");
    const bool replay = (argc == 3 || argc == 4) && !std::strcmp(argv[1], "--replay");
    if (argc != 2 && !record && !replay) {
        std::fprintf(stderr, "usage: fusewalk-sim SCRIPT\n"
                             "       fusewalk-sim --record FILE SCRIPT\n"
                             "       fusewalk-sim --replay FILE [SCRIPT]\n");
        return 2;
    }
    pc::headless::install();
    std::string error;
    const char* script = record ? argv[3] : replay ? (argc == 4 ? argv[3] : nullptr) : argv[1];
    if (script && !loadScript(script, error, replay)) {
        std::fprintf(stderr, "fusewalk-sim: %s:%s\n", script, error.c_str());
        return 2;
    }
    if (record && !pc::replay::startRecording(argv[2], SETTINGS_FILE, error)) {
        std::fprintf(stderr, "fusewalk-sim: %s\n", error.c_str());
        return 2;
    }
    if (replay && !pc::replay::startReplay(argv[2], error)) {
        std::fprintf(stderr, "fusewalk-sim: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    const int status = gameMain();
    runEndOfRun();
    std::string report;
    const int finished = pc::replay::finish(report);
    if (!report.empty())
        std::fprintf(stderr, "fusewalk-sim: %s%s%s\n", replay ? argv[2] : "", replay ? ": " : "",
                     report.c_str());
    return finished ? finished : status;
}
