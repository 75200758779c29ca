// fusewalk-sim: the whole program on the headless backend, driven by a script, or replaying a
// recorded run on virtual time, or telling the link of a recording.
#include "platform/headless/headless.h"
#include "platform/replay/link.h"
#include "platform/replay/replay.h"
#include "records/settings.h"
#include "script.h"
#include "shell/main.h"
#include "shell/summary.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    "       fusewalk-sim --record-last SCRIPT\n"
    "       fusewalk-sim --replay FILE|LINK [SCRIPT] [--json]\n"
    "       fusewalk-sim --link FILE|LINK [PAGE]\n"
    "Plays the whole game without a window, on virtual time, driven by SCRIPT (its commands are\n"
    "in HACKING.md: clock, wait, press, shot, dump, soundlog, and end in a replay's script);\n"
    "records the run (--record-last: each game as a run of its own, last.fwr and last-1.fwr, as\n"
    "the window keeps them); replays a recording or a link and checks it, with a line of what\n"
    "the run was (--json: that as JSON on standard output); or checks a run and prints its link.\n";

// Returns 2, the status for every failure before play begins, so that main can return the call
// itself.
int wrong(const char* why) {
    std::fprintf(stderr, "fusewalk-sim: %s\n%s", why, USAGE);
    return 2;
}

// Standard output to nowhere while the game plays (its farewell), and back; for tools that want
// only what the sim tells of the run there.
struct Quiet {
    // The copy of the real standard output, or -1 when nothing was redirected and the destructor
    // has nothing to undo.
    int kept = -1;
    explicit Quiet(bool on) {
        if (!on) return;
        // What was printed earlier may still sit in the stdio buffer; without this flush it would
        // be written to the null device with the game's text.
        std::fflush(stdout);
        kept = dup(1);
#ifdef _WIN32
        const int null = open("NUL", O_WRONLY);
#else
        const int null = open("/dev/null", O_WRONLY);
#endif
        // Descriptor 1 itself is replaced, so all code that prints through stdout is silenced. It
        // then holds its own reference, and null can be closed.
        dup2(null, 1);
        close(null);
    }
    ~Quiet() {
        if (kept < 0) return;
        // Must come before descriptor 1 is restored, or the game's still buffered text would come
        // out on the real output.
        std::fflush(stdout);
        dup2(kept, 1);
        close(kept);
    }
};

// The run replayed to its end, as the page checks it: what it was, and the recording's bytes
// (for a link).
RunSummary replayed(const std::string& what, std::string& bytes, std::string& label, bool quiet) {
    std::string error;
    // A run that cannot be read or started comes back as an unverified summary with the error as
    // its report, so callers need only look at the summary.
    if (!pc::replay::readRunBytes(what, bytes, error, &label)) return {false, error};
    if (!pc::replay::startReplayBytes(bytes, error)) return {false, error};
    GameResult game;
    {
        Quiet q(quiet);
        gameMain(&game);
        runEndOfRun();
    }
    std::string report;
    const int finished = pc::replay::finish(report);
    return summarize(game, finished, report);
}

// What a link's label claims, beside what the run verified as.
void tellLabel(const std::string& name, const std::string& label, const RunSummary& s) {
    if (label.empty()) return;
    const std::string words = labelWords(label);
    std::fprintf(stderr, "fusewalk-sim: %s: its label says: %s\n", name.c_str(),
                 words.empty() ? ("\"" + label + "\", which this version cannot read").c_str()
                               : words.c_str());
    // Only a verified run can contradict its label. A difference is told on standard error and
    // leaves the exit status alone.
    if (s.verified && label != labelOf(s))
        std::fprintf(stderr, "fusewalk-sim: %s: the label is not what the run is (%s)\n",
                     name.c_str(), labelOf(s).c_str());
}

void keepLast(const std::string& run) {
    pc::replay::keepRun("last.fwr", "last-1.fwr", run);
}

// The name used in messages. An existing file keeps its path even if that could pass for a link,
// and so does a mistyped path; only a real link is shortened, as its text may be very long.
std::string nameOf(const char* what) {
    struct stat st;
    return stat(what, &st) != 0 && pc::replay::isLink(what) ? "a link" : what;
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
    // A link only of a run that verifies, and only where it is short enough to travel.
    if (argc >= 3 && !std::strcmp(argv[1], "--link") && argc <= 4) {
        pc::headless::install();
        pc::headless::unwatched();
        const std::string name = nameOf(argv[2]);
        std::string bytes, label;
        // The label read from an incoming link is not used here: the new link carries labelOf(s),
        // worked out from the replay.
        const RunSummary s = replayed(argv[2], bytes, label, true);
        if (!s.verified) {
            std::fprintf(stderr,
                         "fusewalk-sim: %s: no link of it: it is not a run that verifies: %s\n",
                         name.c_str(), s.report.c_str());
            return 2;
        }
        const std::string link =
            pc::replay::linkOf(bytes, labelOf(s), argc == 4 ? argv[3] : pc::replay::DEFAULT_PAGE);
        // The length is known only once the link is built, page address included; one of exactly
        // SHARE_LINK_CHARS still passes.
        if (link.size() > pc::replay::SHARE_LINK_CHARS) {
            std::fprintf(stderr,
                         "fusewalk-sim: %s: the run is too long for a link (%zu characters, "
                         "over %zu): share its file instead\n",
                         name.c_str(), link.size(), pc::replay::SHARE_LINK_CHARS);
            return 2;
        }
        // The link alone goes to standard output and the summary to standard error, so the link
        // can be piped.
        std::printf("%s\n", link.c_str());
        std::fprintf(stderr, "fusewalk-sim: %s: %s\n", name.c_str(), summaryLine(s).c_str());
        return 0;
    }
    const bool json = argc >= 3 && !std::strcmp(argv[argc - 1], "--json");
    // Leaves a last --json out of the count, so the tests below hold with or without it: "--replay
    // run.fwr --json" has argc 4 but args 3, a replay without a script.
    const int args = json ? argc - 1 : argc;
    const bool record = args == 4 && !std::strcmp(argv[1], "--record");
    const bool recordLast = args == 3 && !std::strcmp(argv[1], "--record-last");
    const bool replay = (args == 3 || args == 4) && !std::strcmp(argv[1], "--replay");
    if (args != 2 && !record && !recordLast && !replay) return wrong("wrong arguments");
    // A lone argument starting with a dash is taken for an option, not a script, so "--replay"
    // without a file ends here.
    if ((json && !replay) || (args == 2 && argv[1][0] == '-'))
        return wrong((std::string("unknown option ") + argv[1]).c_str());
    pc::headless::install();
    if (replay && args == 3) pc::headless::unwatched(); // no script: no shot to take
    std::string error;
    const char* script = record       ? argv[3]
                         : recordLast ? argv[2]
                         : replay     ? (args == 4 ? argv[3] : nullptr)
                                      : argv[1];
    // Done before any recording starts, so a bad script ends the program first. The error begins
    // with its line number, which completes "script:LINE: message".
    if (script && !loadScript(script, error, replay)) {
        std::fprintf(stderr, "fusewalk-sim: %s:%s\n", script, error.c_str());
        return 2;
    }
    if (recordLast) pc::replay::recordGames(keepLast);
    if (record && !pc::replay::startRecording(argv[2], SETTINGS_FILE, error)) {
        std::fprintf(stderr, "fusewalk-sim: %s\n", error.c_str());
        return 2;
    }
    const std::string name = replay ? nameOf(argv[2]) : "";
    std::string label;
    if (replay && !pc::replay::startReplayOfAny(argv[2], error, &label)) {
        // Tools still get one JSON object when the replay cannot begin.
        if (json) std::printf("%s\n", summaryJson({false, error}).c_str());
        std::fprintf(stderr, "fusewalk-sim: %s: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    GameResult game;
    int status = 0;
    {
        // The block ends before the JSON is printed; inside it, the JSON would be lost too.
        Quiet quiet(json); // for tools, the JSON alone on standard output
        status = gameMain(&game);
        runEndOfRun();
    }
    std::string report;
    const int finished = pc::replay::finish(report);
    if (!report.empty())
        std::fprintf(stderr, "fusewalk-sim: %s%s%s\n", replay ? name.c_str() : "",
                     replay ? ": " : "", report.c_str());
    if (replay) {
        const RunSummary s = summarize(game, finished, report);
        tellLabel(name, label, s);
        // When finish fails, the report printed above has already told why.
        if (!finished)
            std::fprintf(stderr, "fusewalk-sim: %s: %s\n", name.c_str(), summaryLine(s).c_str());
        if (json) std::printf("%s\n", summaryJson(s).c_str());
    }
    // A failure from finish outranks the game's own status.
    return finished ? finished : status;
}
