/*
 * Checks how the game's command line is read, where its data directory falls and how large its
 * window opens. Most tests walk a table of rows and name the failing row, so one bad row does not
 * hide the rest. Parsing, directory choice and window size are tested by calling the functions
 * directly, with paths and screen sizes passed in as plain values. One test instead runs the built
 * game through a shell, to see the output and exit status a user gets. The last link is to the
 * documentation: the options in the usage text are compared with those in the manual page.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace pc::sdl;

namespace {

// One command line and what must come of it. The arguments leave out the program name, which the
// loop puts in front.
struct Parse {
    const char* name;
    std::vector<const char*> args;
    bool ok;
    // Compared whole, so the wording is fixed too; an accepted line must leave it empty.
    std::string error;
    // The complete result, not just the option under test: a row also fails if its arguments
    // disturb another compared field. It is not looked at when ok is false.
    Options expect;
    friend void PrintTo(const Parse& c, std::ostream* os) { *os << c.name; }
};

// Starts from default Options and lets f change what the row expects. As f is a plain function
// pointer, the lambdas passed here cannot capture anything.
Options with(void (*f)(Options&)) {
    Options o;
    f(o);
    return o;
}

} // namespace

TEST(Options, AsATable) {
    const Parse cases[] = {
        {"nothing", {}, true, "", {}},
        {"help", {"--help"}, true, "", with([](Options& o) { o.help = true; })},
        {"h", {"-h"}, true, "", with([](Options& o) { o.help = true; })},
        {"version", {"--version"}, true, "", with([](Options& o) { o.version = true; })},
        {"fullscreen", {"--fullscreen"}, true, "", with([](Options& o) { o.fullscreen = true; })},
        {"the last of fullscreen and window", {"--fullscreen", "--window"}, true, "", {}},
        {"scale", {"--scale", "3"}, true, "", with([](Options& o) { o.scale = 3; })},
        {"scale with =", {"--scale=8"}, true, "", with([](Options& o) { o.scale = 8; })},
        {"scale 0",
         {"--scale", "0"},
         false,
         "--scale needs a whole number from 1 to 8, not '0'",
         {}},
        {"scale 9", {"--scale=9"}, false, "--scale needs a whole number from 1 to 8, not '9'", {}},
        {"scale 2x",
         {"--scale", "2x"},
         false,
         "--scale needs a whole number from 1 to 8, not '2x'",
         {}},
        {"scale without its value", {"--scale"}, false, "option '--scale' needs a value", {}},
        {"volume", {"--volume", "0"}, true, "", with([](Options& o) { o.volume = 0; })},
        {"volume with =", {"--volume=35"}, true, "", with([](Options& o) { o.volume = 35; })},
        {"volume 101",
         {"--volume=101"},
         false,
         "--volume needs a whole number from 0 to 100, not '101'",
         {}},
        {"amber", {"--palette", "amber"}, true, "", with([](Options& o) {
             // This ties the name to its place in MONITORS: amber must stay at index 1 and green
             // at 2. The white row below expects plain defaults after amber, so white is the
             // default colour and the last palette wins.
             o.colour = pc::MONITORS[1].lit;
         })},
        {"green", {"--palette=green"}, true, "", with([](Options& o) {
             o.colour = pc::MONITORS[2].lit;
         })},
        {"white", {"--palette=amber", "--palette=white"}, true, "", {}},
        {"a palette that is not there",
         {"--palette", "blue"},
         false,
         "--palette needs white, amber or green, not 'blue'",
         {}},
        {"data dir", {"--data-dir", "/tmp/x"}, true, "", with([](Options& o) {
             o.dataDir = "/tmp/x";
         })},
        {"data dir empty", {"--data-dir="}, false, "--data-dir needs a directory", {}},
        {"user data dir", {"--data-dir=/a", "--user-data-dir"}, true, "", with([](Options& o) {
             // The colour and data directory are at their defaults here, so the later
             // --user-data-dir must also undo the /a given before it.
             o.userDataDir = true;
         })},
        {"mute", {"--mute"}, true, "", with([](Options& o) { o.mute = true; })},
        {"a flag with a value", {"--mute=yes"}, false, "option '--mute' takes no value", {}},
        {"unknown", {"--bogus"}, false, "unrecognized option '--bogus'", {}},
        {"a run alone, as Explorer gives a dropped file",
         {"C:\\runs\\best.fwr"},
         true,
         "",
         with([](Options& o) { o.replay = "C:\\runs\\best.fwr"; })},
        {"a second plain argument", {"a.fwr", "level5"}, false, "unexpected argument 'level5'", {}},
        {"a lone dash dash", {"--"}, false, "unexpected argument '--'", {}},
    };
    for (const Parse& c : cases) {
        // parseOptions takes what main would get, with the program name at index 0: the row
        // {"--scale", "3"} arrives as a count of 3.
        std::vector<const char*> argv = {"fusewalk"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Fresh for each row, since a value or message left from the row before would be taken for
        // this one's.
        Options o;
        std::string error;
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o, error), c.ok)
            << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // A refused line promises only its message, so whatever was parsed before the error is
        // left unchecked.
        if (!c.ok) continue;
        EXPECT_EQ(o.help, c.expect.help) << c.name;
        EXPECT_EQ(o.version, c.expect.version) << c.name;
        EXPECT_EQ(o.fullscreen, c.expect.fullscreen) << c.name;
        EXPECT_EQ(o.scale, c.expect.scale) << c.name;
        EXPECT_TRUE(o.colour == c.expect.colour) << c.name;
        EXPECT_EQ(o.dataDir, c.expect.dataDir) << c.name;
        EXPECT_EQ(o.userDataDir, c.expect.userDataDir) << c.name;
        EXPECT_EQ(o.mute, c.expect.mute) << c.name;
        EXPECT_EQ(o.volume, c.expect.volume) << c.name;
        EXPECT_EQ(o.replay, c.expect.replay) << c.name;
    }
}

TEST(Options, TheUserDataDirectory) {
    EXPECT_EQ(userDataDir("/x/data", "/home/a"), "/x/data/fusewalk");
    // A relative first directory counts as not given, the same as null, and the home directory is
    // used.
    EXPECT_EQ(userDataDir("relative", "/home/a"), "/home/a/.local/share/fusewalk");
    EXPECT_EQ(userDataDir(nullptr, "/home/a"), "/home/a/.local/share/fusewalk");
    // With neither directory known the answer is an empty string, not a path relative to the
    // current directory.
    EXPECT_EQ(userDataDir(nullptr, nullptr), "");
    // On Windows: the game's folder where it may be written, else the application data.
    EXPECT_EQ(windowsDataDir("C:\\Games\\Fuse Walk", true, "C:\\AppData"), "C:\\Games\\Fuse Walk");
    EXPECT_EQ(windowsDataDir("C:\\Program Files\\Fuse Walk", false, "C:\\AppData"),
              "C:\\AppData\\Fuse Walk");
    // An unknown game folder is treated like one that cannot be written.
    EXPECT_EQ(windowsDataDir("", false, "C:\\AppData"), "C:\\AppData\\Fuse Walk");
    EXPECT_EQ(windowsDataDir("C:\\Program Files\\Fuse Walk", false, nullptr), "");
}

// The binary itself: what it prints and its status, before any window could open.
TEST(Options, TheProgramAnswersAndLeaves) {
    // The arguments go into a shell command unquoted, so spaces separate them. The expected output
    // is only a beginning, while the expected error text must match in full.
    struct Case {
        std::string args, out, err;
        int status;
    } cases[] = {
        {"--version", "fusewalk " FUSEWALK_VERSION "\n", "", 0},
        {"--help", "Usage: fusewalk [OPTION]... [RUN]\n", "", 0},
        {"--palette=red", "",
         "fusewalk: --palette needs white, amber or green, not 'red'\nTry 'fusewalk --help' for "
         "more information.\n",
         2},
        {"--data-dir /tmp --record /tmp/fusewalk.dat", "",
         "fusewalk: will not record over '/tmp/fusewalk.dat', one of the game's own files\n", 2},
        {"--record run.fwr --record-last", "",
         "fusewalk: --record FILE and --record-last cannot go together: choose one\nTry "
         "'fusewalk --help' for more information.\n",
         2},
        {"--data-dir /no/such/dir", "",
         "fusewalk: cannot use the directory '/no/such/dir': No such file or directory\nTry "
         "'fusewalk --help' for more information.\n",
         2},
    };
    for (const Case& c : cases) {
        // No display at all: a window that tried to open would fail differently.
        const std::string errFile = "/tmp/fusewalk-options-" + std::to_string(getpid());
        // popen carries only standard output, so errors go to a file named by process id, which
        // keeps test processes running side by side apart. A game that hangs is stopped after 30
        // seconds, and timeout's own status then matches no row.
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 5 30 '" FUSEWALK_GAME "' " +
                          c.args + " 2>" + errFile;
        std::FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        // Reads to the end before pclose, so the game can write all it has. The int keeps EOF
        // distinct from a byte of 0xFF.
        for (int ch; (ch = std::fgetc(p)) != EOF;) out += static_cast<char>(ch);
        int rc = pclose(p);
        std::FILE* e = std::fopen(errFile.c_str(), "r");
        std::string err;
        for (int ch; e && (ch = std::fgetc(e)) != EOF;) err += static_cast<char>(ch);
        if (e) std::fclose(e);
        std::remove(errFile.c_str());
        EXPECT_EQ(WEXITSTATUS(rc), c.status) << c.args;
        // Only the start is compared, so the --help row checks the first line and leaves the list
        // of options free to change.
        EXPECT_EQ(out.substr(0, c.out.size()), c.out) << c.args;
        EXPECT_EQ(err, c.err) << c.args;
    }
}

// The manual page documents every option --help lists, and no other.
TEST(Options, TheManualPageHasEveryOption) {
    // Collects each distinct "--name" in a text. In "--scale=3" the end moves from 2 to 7 and
    // stops at "=", giving "--scale".
    auto options = [](const std::string& text) {
        std::set<std::string> found;
        for (size_t at = 0; (at = text.find("--", at)) != std::string::npos;) {
            size_t end = at + 2;
            while (end < text.size() &&
                   (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-'))
                ++end;
            // A bare "--" with no name after it is skipped.
            if (end > at + 2) found.insert(text.substr(at, end - at));
            at = end;
        }
        return found;
    };
    std::ifstream in(FUSEWALK_MAN_PAGE);
    std::ostringstream page;
    page << in.rdbuf();
    std::string man = page.str();
    // Manual page source may write a hyphen as "\-", so "\-\-data\-dir" has to become "--data-dir"
    // before the search can find it. Each replacement removes a backslash, so the loop ends.
    for (size_t at; (at = man.find("\\-")) != std::string::npos;) man.replace(at, 2, "-");
    const std::set<std::string> listed = options(usageText());
    // Guards the comparison below: two empty sets would be equal too.
    EXPECT_GE(listed.size(), 12u);
    EXPECT_EQ(options(man), listed);
}

// The default window on the usable area of a display, in the window manager's frame.
TEST(Options, TheWindowFitsTheScreenItOpensOn) {
    // Scale 0 means none was asked for. The frame sizes are totals to take off the usable area: in
    // the second row 1278 x 999 remains, too narrow for 1280, and the largest 4:3 in whole steps
    // is 319 x 4 by 319 x 3, or 1276 x 957.
    struct Case {
        int scale, usableW, usableH, frameW, frameH, w, h;
    } cases[] = {
        {0, 1280, 1024, 0, 64, 1280, 960},  // no frame known yet: a title bar guessed
        {0, 1280, 1024, 2, 25, 1276, 957},  // openbox's frame: 2 x 640 x 480 no longer fits
        {0, 1920, 1053, 2, 25, 1280, 960},  // a panel below: twice 640 x 480 still fits
        {0, 3840, 2160, 0, 30, 2560, 1920}, // four times would not
        {0, 800, 600, 10, 30, 640, 480},    // kept over a 4:3 a little larger
        {0, 800, 500, 0, 30, 624, 468},     // 640 x 480 does not fit: the 4:3 that does
        {0, 300, 200, 0, 0, 320, 240},      // the smallest the window may be
        {3, 1280, 1024, 2, 25, 1920, 1440}, // --scale asks for its own
    };
    // Two rows go past the screen on purpose: the 320 x 240 minimum on a 300 x 200 area, and an
    // explicit scale of 3, which gives 1920 x 1440 on 1280 x 1024.
    for (const Case& c : cases) {
        const Size s = fitWindow(c.scale, c.usableW, c.usableH, c.frameW, c.frameH);
        EXPECT_EQ(s.w, c.w) << c.usableW << " x " << c.usableH << " framed " << c.frameH;
        EXPECT_EQ(s.h, c.h) << c.usableW << " x " << c.usableH << " framed " << c.frameH;
    }
}
