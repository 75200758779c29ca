/*
 * Turns the command line into an Options value, and works out the window size and the data
 * directory from facts the caller hands in. Nothing here prints, reads the environment or touches
 * the disk: failures come back as text in error, and directories as strings, empty when there is
 * none to name. parseOptions walks the arguments once, letting takeValue step over a value given
 * as its own argument, then checks the combinations that cannot go together. The other functions
 * keep no state and can be called in any order.
 */
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pc::sdl {

// The ranges, defaults and colour names are written out by hand, so a change to MAX_SCALE,
// MONITORS or the defaults in Options has to be made here too.
const char* usageText() {
    return "Usage: fusewalk [OPTION]... [RUN]\n"
           "Walk a grid of hidden bombs, find the key and reach the exit: an action puzzle\n"
           "game in the style of the DOS era. A RUN (a recorded run's file, or a link) given\n"
           "alone is shown as --replay shows it.\n"
           "\n"
           "  --fullscreen          start full screen\n"
           "  --window              start in a window (the default)\n"
           "  --scale N             make the window N times 640 x 480 (1 to 8)\n"
           "  --palette COLOUR      the colour of lit pixels: white (the default), amber\n"
           "                        or green\n"
#ifdef _WIN32
           "  --data-dir DIR        keep fusewalk.dat, and screenshots, in DIR (the default\n"
           "                        is the game's folder where it may be written, else\n"
           "                        %APPDATA%\\Fuse Walk)\n"
           "  --user-data-dir       keep them in %APPDATA%\\Fuse Walk, made when needed\n"
#else
           "  --data-dir DIR        keep fusewalk.dat, and screenshots, in DIR (the default\n"
           "                        is the current directory)\n"
           "  --user-data-dir       keep them in $XDG_DATA_HOME/fusewalk, or\n"
           "                        ~/.local/share/fusewalk, made when needed\n"
#endif
           "  --mute                open no sound device; the sound setting stays as it is\n"
           "  --volume N            the speaker's loudness, 0 to 100 (the default, 100)\n"
           "  --record FILE         write a replay of the whole session to FILE (relative to\n"
           "                        the current directory)\n"
           "  --record-last         keep each game as a run of its own, from its start to its\n"
           "                        end: the last as last.fwr in the data directory, the one\n"
           "                        before as last-1.fwr (not with --record)\n"
           "  --replay FILE|LINK    show a recorded run, or the run a link holds, at its own\n"
           "                        pace, then what it was: Space pauses, 1 2 4 8 and + -\n"
           "                        set the speed, F1 to F10 (Shift: 11 to 20) watch from\n"
           "                        that level, any other key ends it\n"
           "  -h, --help            show this help and leave\n"
           "  --version             show the version and leave\n"
           "\n"
           "Keys: arrows move, Space fires a smart bomb, F1 help, F2 key settings, F3 sound,\n"
           "F4 starting level, Esc or F10 pause or leave, Alt+Enter or F11 full screen,\n"
           "Print Screen or F12 saves a screenshot.\n";
}

namespace {

// An option's value, from "--name=value" or from the next argument.
bool takeValue(const char* name, const char* inlineValue, int argc, const char* const* argv, int& i,
               std::string& value, std::string& error) {
    // An inline value may be empty, as in "--record=": it still counts as given, so callers that
    // need text test for that themselves.
    if (inlineValue) {
        value = inlineValue;
        return true;
    }
    if (i + 1 >= argc) {
        error = std::string("option '--") + name + "' needs a value";
        return false;
    }
    // Moving the caller's index on keeps the value from being read as an option next. It is taken
    // whatever it looks like: "--record --mute" records to a file named "--mute".
    value = argv[++i];
    return true;
}

} // namespace

// Writes into o as it goes, so after a false return o may hold the options read before the wrong
// one. Where an option is repeated, the last one wins.
bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "-h")) {
            o.help = true;
            continue;
        }
        // A run given alone, as Explorer gives one dropped on the game or opened from its file:
        // the same as --replay.
        if (arg[0] != '-' && o.replay.empty()) {
            // Once a replay is set, a further bare argument skips this branch and is refused as
            // unexpected just below.
            o.replay = arg;
            continue;
        }
        // Refuses "-", other short options and a bare "--". The prefix is compared first, so
        // arg[2] is read only when two dashes come before it.
        if (std::strncmp(arg, "--", 2) != 0 || !arg[2]) {
            error = std::string("unexpected argument '") + arg + "'";
            return false;
        }
        std::string name = arg + 2;
        const char* inlineValue = nullptr;
        // Only the first "=" splits: "--record=a=b.fwr" gives the name "record" and the value
        // "a=b.fwr".
        if (const char* eq = std::strchr(arg + 2, '=')) {
            name.assign(arg + 2, eq);
            inlineValue = eq + 1;
        }
        // An option without a value must be named here as well as in the chain below, or
        // "--name=value" would pass with its value ignored.
        const bool flag = name == "help" || name == "version" || name == "fullscreen" ||
                          name == "window" || name == "user-data-dir" || name == "mute" ||
                          name == "record-last";
        if (flag && inlineValue) {
            error = "option '--" + name + "' takes no value";
            return false;
        }
        std::string value;
        if (name == "help") {
            o.help = true;
        } else if (name == "version") {
            o.version = true;
        } else if (name == "fullscreen" || name == "window") {
            o.fullscreen = name == "fullscreen";
        } else if (name == "user-data-dir") {
            o.userDataDir = true;
            // This and --data-dir each undo the other, so the later one on the line decides.
            o.dataDir.clear();
        } else if (name == "mute") {
            o.mute = true;
        } else if (name == "record-last") {
            o.recordLast = true;
        } else if (name == "record" || name == "replay") {
            if (!takeValue(name.c_str(), inlineValue, argc, argv, i, value, error)) return false;
            // An empty record or replay means "not asked for" in Options, so an empty name would
            // be dropped without a word.
            if (value.empty()) {
                error = "--" + name + " needs a file";
                return false;
            }
            (name == "record" ? o.record : o.replay) = value;
        } else if (name == "scale" || name == "volume") {
            const bool scale = name == "scale";
            if (!takeValue(name.c_str(), inlineValue, argc, argv, i, value, error)) return false;
            const long low = scale ? 1 : 0, top = scale ? MAX_SCALE : 100;
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            // "3x" leaves end on the "x" and is refused. An empty value would otherwise read as 0,
            // a valid volume. A number too big for long comes back as the nearest limit, which the
            // range test refuses, so the cast to int below loses nothing.
            if (value.empty() || *end || n < low || n > top) {
                error = "--" + name + " needs a whole number from " + std::to_string(low) + " to " +
                        std::to_string(top) + ", not '" + value + "'";
                return false;
            }
            (scale ? o.scale : o.volume) = static_cast<int>(n);
        } else if (name == "palette") {
            if (!takeValue("palette", inlineValue, argc, argv, i, value, error)) return false;
            // The match is exact, capitals included; the end pointer means no monitor has that
            // name.
            const Monitor* m = std::find_if(MONITORS, MONITORS + MONITOR_COUNT,
                                            [&value](const Monitor& m) { return value == m.name; });
            if (m == MONITORS + MONITOR_COUNT) {
                error = "--palette needs white, amber or green, not '" + value + "'";
                return false;
            }
            o.colour = m->lit;
        } else if (name == "data-dir") {
            if (!takeValue("data-dir", inlineValue, argc, argv, i, value, error)) return false;
            if (value.empty()) {
                error = "--data-dir needs a directory";
                return false;
            }
            o.dataDir = value;
            o.userDataDir = false;
        } else {
            error = "unrecognized option '" + std::string(arg) + "'";
            return false;
        }
    }
    // Tested after the loop so that the order of options does not matter; a run given alone counts
    // here too.
    if (!o.replay.empty() && (!o.record.empty() || o.recordLast)) {
        error = "--replay shows a run; it cannot record one too";
        return false;
    }
    if (!o.record.empty() && o.recordLast) {
        error = "--record FILE and --record-last cannot go together: choose one";
        return false;
    }
    return true;
}

Size fitWindow(int scale, int usableW, int usableH, int frameW, int frameH) {
    // A scale asked for is used as it is, even where the window is larger than the usable area.
    if (scale > 0) return {640 * scale, 480 * scale};
    const int w = usableW - frameW, h = usableH - frameH;
    // Stays 0 where not even 640 x 480 fits, which leaves the choice to the 4:3 size below.
    int n = 0;
    while (n < MAX_SCALE && 640 * (n + 1) <= w && 480 * (n + 1) <= h) ++n;
    // The height is bound by the room or by three quarters of its width, then rounded down to a
    // multiple of 3 so that the 4:3 width is exact. With 1366 x 728 left inside the frame, n is 1
    // and high is 726; 1452 is not below 1440, so the window is 968 x 726. With 1920 x 1040, n is
    // 2 and high 1038; 2076 is below 2880, so it is 1280 x 960.
    const int high = std::max(240, std::min(h, w * 3 / 4) / 3 * 3);
    // A whole multiple keeps every column as wide as the next, unless a 4:3 half as large
    // again fits.
    if (n > 0 && 2 * high < 3 * 480 * n) return {640 * n, 480 * n};
    return {high * 4 / 3, high};
}

// Only builds the path; an unset and an empty appData count the same.
std::string windowsDataDir(const std::string& gameDir, bool gameDirWritable, const char* appData) {
    if (!gameDir.empty() && gameDirWritable) return gameDir;
    if (appData && *appData) return std::string(appData) + "\\Fuse Walk";
    return "";
}

std::string userDataDir(const char* xdgDataHome, const char* home) {
    // An XDG path must be absolute to count.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/fusewalk";
    // Also reached when the XDG path is relative, which is passed over rather than reported.
    if (home && *home) return std::string(home) + "/.local/share/fusewalk";
    return "";
}

} // namespace pc::sdl
