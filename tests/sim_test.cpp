// fusewalk-sim as a player of scripts: its commands, its errors and its exit statuses.
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/replay/link.h"
#include "platform/replay/replay.h"
#include "script.h"
#include "state/gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

struct SimRun {
    int status;
    std::string out, err;
};

class Sim : public ::testing::Test {
  protected:
    fs::path dir;
    std::string sim = FUSEWALK_SIM;
    void SetUp() override { dir = fs::current_path(); } // each test's own (tests/main.cpp)

    std::string file(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the sim in the test's directory; prefix goes before it in the shell (a limit, or
    // another user). Its output and errors pass through pipes, which no file limit touches. A run
    // that does not end in a minute is stopped and says so.
    SimRun run(const std::string& script, const std::string& args = "script.txt",
               const std::string& prefix = "") const {
        std::ofstream(dir / "script.txt") << script;
        std::string cmd = "cd '" + dir.string() + "' && (set -o pipefail; { " + prefix +
                          " timeout -k 5 60 '" + sim + "' " + args +
                          " </dev/null; } 2>&1 >&3 | cat >err.txt) 3>&1 | cat >out.txt; "
                          "exit ${PIPESTATUS[0]}";
        std::ofstream(dir / "run.sh") << cmd;
        int rc = std::system(("bash '" + (dir / "run.sh").string() + "'").c_str());
        fs::remove(dir / "run.sh");
        const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        std::string err = file("err.txt");
        if (status == 124) err += "fusewalk-sim " + args + " did not end within 60 s\n";
        return {status, file("out.txt"), err};
    }
};

TEST_F(Sim, EndsLikeAQuitWhenTheScriptEnds) {
    SimRun r = run("wait 100\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Thank you for playing Fuse Walk!\n");
    EXPECT_EQ(file("fusewalk.dat").size(), 35u);
}

TEST_F(Sim, BadScriptsNameTheirLine) {
    struct Case {
        std::string script, message;
    } cases[] = {
        {"wait 10\n\n# fine\njump 3\n", "script.txt:4: unknown command 'jump'"},
        {"wait 10\nclock 5\n", "script.txt:2: clock must come before the first wait"},
        {"press Up Sideways\n", "script.txt:1: unknown key 'Sideways'"},
        {"press 256\n", "script.txt:1: bad key byte '256'"},
        {"wait soon\n", "script.txt:1: wait needs a number of milliseconds"},
        {"wait 600000000000\nwait 600000000000\n",
         "script.txt:2: the script runs past 1000000000000 ms"},
        {"clock 9223372036854775807\n", "script.txt:1: clock needs a number of seconds"},
        {"shot picture.gif\n", "script.txt:1: shot needs a .png or .pbm file"},
        {"wait 5\nshot no/such/dir/a.png\nwait 5\n",
         "script.txt:2: cannot write no/such/dir/a.png"},
    };
    for (const Case& c : cases) {
        SimRun r = run(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(run("", "").status, 2) << "no script given";
    EXPECT_EQ(run("", "missing.txt").status, 2);
    // Read one after another in one process, as the fuzzer reads them: each afresh.
    std::ofstream(dir / "ends.txt") << "end\ndump end.txt\n";
    for (int i = 0; i < 2; ++i) {
        std::string error;
        EXPECT_TRUE(loadScript((dir / "ends.txt").c_str(), error, true)) << i << ": " << error;
    }
    pc::headless::install();
}

TEST_F(Sim, DumpShowsStateClockAndBoard) {
    SimRun r = run("clock 1700000000\nwait 50\npress Enter\nwait 1000\npress Right\nwait 100\n"
                   "dump state.txt\ndump -\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string d = file("state.txt");
    EXPECT_EQ(r.out, d + "Thank you for playing Fuse Walk!\n");
    std::istringstream in(d);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 20u + 1 + 2 * 10);
    const char* names[] = {"inGame",      "cellSize",   "gridLeft",   "gridTop",    "keyUp",
                           "keyDown",     "keyLeft",    "keyRight",   "keyBomb",    "soundOn",
                           "recordScore", "recordName", "smartBombs", "startLevel", "level",
                           "lives",       "startLives", "score",      "timerStart", "keyFound"};
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(lines[i].substr(0, lines[i].find('=')), names[i]);
    EXPECT_EQ(lines[0], "inGame=1");
    EXPECT_EQ(lines[17], "score=2") << "the start square and one step";
    EXPECT_EQ(lines[20], "clock=1150");
    EXPECT_EQ(lines[21], "contents");
    EXPECT_EQ(lines[28][9], '5') << "the exit of a 7 x 10 board";
    EXPECT_EQ(lines[31], "explored");
    EXPECT_EQ(lines[32].substr(0, 3), "110");
    for (int i = 22; i < 31; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)].size(), 28u);

    // The same calendar second gives the same board, another one another board.
    std::string again =
        (run("clock 1700000000\nwait 50\npress Enter\nwait 1000\ndump -\n"), file("out.txt"));
    std::string other =
        (run("clock 1700000077\nwait 50\npress Enter\nwait 1000\ndump -\n"), file("out.txt"));
    auto board = [](const std::string& s) { return s.substr(s.find("contents"), 9 * 29 + 9); };
    EXPECT_EQ(board(again), board(d));
    EXPECT_NE(board(other), board(d));
}

TEST_F(Sim, ShotsInBothFormats) {
    SimRun r = run("wait 100\nshot a.pbm\nshot b.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string pbm = file("a.pbm");
    ASSERT_EQ(pbm.size(), 11u + 80 * 200);
    EXPECT_EQ(pbm.substr(0, 11), "P4\n640 200\n");
    // PBM's 1 bits are black, so the lit title bar packs to 0 and the dark play area to 1.
    EXPECT_EQ(static_cast<unsigned char>(pbm[11]), 0x00) << "top-left pixels are lit (white)";
    EXPECT_EQ(static_cast<unsigned char>(pbm[11 + 80 * 100]), 0xFF) << "the play area is dark";
    std::string png = file("b.png");
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
}

TEST_F(Sim, SoundLogRecordsTheTimerBeeps) {
    // Space starts a game at the end of the title's first step; the log begins in the level.
    SimRun r = run("wait 10\npress Space\nwait 700\nsoundlog beeps.txt\nwait 3000\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(file("beeps.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 8u);
    // A 100 Hz beep of three ticks at the start of every unit of nine ticks.
    for (size_t i = 0; i < 8; i += 2) {
        EXPECT_NE(lines[i].find(" 100"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i + 1].find(" off"), std::string::npos) << lines[i + 1];
        long on = std::stol(lines[i]), off = std::stol(lines[i + 1]);
        EXPECT_NEAR(off - on, 3 * 54.9, 3);
        if (i >= 2) {
            EXPECT_NEAR(on - std::stol(lines[i - 2]), 9 * 54.9, 4);
        }
    }
}

// What the file system can do to the settings file. Whatever it is, the program runs to its
// normal end: a save that cannot be made leaves the old file as it was and says so once on
// standard error, however often it is tried (here at F3 and at the end); a file that cannot be
// read, or is not a file at all, leaves the defaults and never makes the program wait; what a
// killed save left behind is cleared away, and nothing of a save still running elsewhere.
TEST_F(Sim, SettingsFileFaults) {
    const std::string saved = "Keeper\r\n999\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2";
    const std::string defaults = "Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1";
    const std::string f3 = "Keeper\r\n999\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n2"; // saved
    // Root may write anywhere: a directory is read-only only to another user, who runs a copy
    // of the sim, as the build tree may lie where only root can look (/root).
    const std::string other =
        getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    const fs::path copy = dir.string() + "-sim";
    fs::copy_file(FUSEWALK_SIM, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    sim = copy.string();
    const std::string cannot = "fusewalk: cannot save " + dir.string() + "/fusewalk.dat: ";
    const std::string dead = "fusewalk.dat.2147483000.3.tmp";
    // Another process that holds a lock for a while, once it has it; a save in another PID
    // namespace holds its temporary file so, whatever its number is here.
    const auto holding = [](const std::string& what, int seconds) {
        return "(flock -x " + what + " -c 'touch held; sleep " + std::to_string(seconds) +
               "' &) && for i in $(seq 500); do test -e held && break; sleep 0.01; done";
    };
    const std::string strangers[] = {"'fusewalk.dat. 999999.0.tmp'", "fusewalk.dat.+999999.-1.tmp",
                                     "fusewalk.dat.4294934528.0.tmp", "fusewalk.dat.007.0.tmp"};
    struct Case {
        const char* name;
        std::string setup;     // shell commands in the directory, which holds `saved`
        std::string prefix;    // before the sim
        std::string fileAfter; // the start of fusewalk.dat at the end; "dir" for a directory
        std::string told;      // on standard error
        std::vector<std::string> kept{}; // temporary files that stay
        std::string check = "true";      // and what must hold of the directory at the end
    } cases[] = {
        {"saving into a read-only directory", "chmod 555 .", other, saved,
         cannot + "Permission denied\n"},
        {"saving onto a full file system", "true", "ulimit -f 0;", saved,
         cannot + "File too large\n"},
        {"saving over a directory", "rm fusewalk.dat && mkdir fusewalk.dat", "", "dir",
         cannot + "Is a directory\n"},
        {"loading an unreadable file", "chmod 000 fusewalk.dat", other, defaults, ""},
        {"loading an empty file", ": >fusewalk.dat", "", "\r\n0\r\n72\r\n80", ""},
        {"loading megabytes", "head -c 3000000 /dev/zero | tr '\\0' 7 >fusewalk.dat", "",
         "7777777777\r\n", ""},
        {"loading binary", "head -c 5000 /dev/urandom >fusewalk.dat", "", "", ""},
        {"loading a pipe", "rm fusewalk.dat && mkfifo fusewalk.dat", "", defaults, ""},
        {"what killed saves left",
         "echo x >" + dead + " && : >fusewalk.dat.tmp",
         "",
         f3,
         "",
         {"fusewalk.dat.tmp"}},
        {"a save still going on, in any PID namespace", holding(dead, 3), "", f3, "", {dead}},
        {"names the game never writes",
         "for f in " + strangers[0] + " " + strangers[1] + " " + strangers[2] + " " + strangers[3] +
             "; do echo z >\"$f\"; done",
         "",
         f3,
         "",
         {"fusewalk.dat. 999999.0.tmp", "fusewalk.dat.+999999.-1.tmp", "fusewalk.dat.007.0.tmp",
          "fusewalk.dat.4294934528.0.tmp"}},
        {"another copy saving a while", holding(".", 1), "", f3, ""},
        {"settings kept through a link",
         "mkdir dots && mv fusewalk.dat dots && "
         "ln -s dots/fusewalk.dat fusewalk.dat",
         "",
         f3,
         "",
         {},
         "test -L fusewalk.dat && ! ls dots | grep -q tmp"},
        {"settings kept through a link to a file not made yet",
         "mkdir dots && rm fusewalk.dat && ln -s dots/next fusewalk.dat && ln -s ../missing "
         "dots/next",
         "",
         defaults,
         "",
         {},
         "test -L fusewalk.dat && test -L dots/next && test -f missing"},
    };
    for (const Case& c : cases) {
        for (const auto& f : fs::directory_iterator(dir)) fs::remove_all(f.path());
        fs::permissions(dir, fs::perms::all);
        std::ofstream(dir / "fusewalk.dat", std::ios::binary) << saved;
        ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + c.setup).c_str()), 0) << c.name;
        SimRun r = run("wait 100\npress F3\nwait 600\n", "script.txt", c.prefix);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "Thank you for playing Fuse Walk!\n") << c.name;
        EXPECT_EQ(r.err, c.told) << c.name;
        fs::permissions(dir, fs::perms::all);
        if (c.fileAfter == "dir")
            EXPECT_TRUE(fs::is_directory(dir / "fusewalk.dat")) << c.name;
        else
            EXPECT_EQ(file("fusewalk.dat").substr(0, c.fileAfter.size()), c.fileAfter) << c.name;
        std::vector<std::string> left;
        for (const auto& f : fs::directory_iterator(dir))
            if (f.path().extension() == ".tmp") left.push_back(f.path().filename().string());
        std::sort(left.begin(), left.end());
        std::vector<std::string> kept = c.kept;
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(left, kept) << c.name;
        EXPECT_EQ(std::system(("cd '" + dir.string() + "' && " + c.check).c_str()), 0) << c.name;
    }
    fs::remove(copy);
}

// Whole games scripted in tests/sim, checked through their dumps, shots and the settings file.
class SimGame : public Sim {
  protected:
    const GameState fresh; // what a run starts with
    SimRun play(const std::string& name) const {
        std::ifstream in(std::string(FUSEWALK_TEST_DIR) + "/sim/" + name);
        std::ostringstream s;
        s << in.rdbuf();
        SimRun r = run(s.str());
        std::ofstream(dir / "stdout.txt", std::ios::binary) << r.out;
        return r;
    }
    std::string value(const std::string& dump, const std::string& name) const {
        std::string d = file(dump);
        size_t at = d.find("\n" + name + "=");
        if (d.compare(0, name.size() + 1, name + "=") == 0)
            at = 0;
        else if (at == std::string::npos)
            return "?";
        else
            ++at;
        size_t start = at + name.size() + 1;
        return d.substr(start, d.find('\n', start) - start);
    }
};

TEST_F(SimGame, ClearsALevel) {
    SimRun r = play("clear_level.sim");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value("at-key.txt", "keyFound"), "1");
    EXPECT_EQ(value("at-key.txt", "score"), "4");
    EXPECT_EQ(value("cleared.txt", "level"), "2");
    EXPECT_EQ(value("cleared.txt", "lives"), std::to_string(fresh.lives));
    int score = std::stoi(value("cleared.txt", "score"));
    EXPECT_GT(score, 16 + 140) << "16 squares and the time bonus";
    EXPECT_EQ(value("cleared.txt", "keyFound"), "0") << "level 2 has begun";
}

TEST_F(SimGame, LosesALifeAndReplaysTheLevel) {
    SimRun r = play("lose_life.sim");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value("retry.txt", "level"), "1");
    EXPECT_EQ(value("retry.txt", "lives"), std::to_string(fresh.lives - 1));
    EXPECT_EQ(value("retry.txt", "score"), "4") << "3 squares, then the new attempt's start";
    std::string d = file("retry.txt");
    EXPECT_EQ(d.substr(d.find("explored\n") + 9, 11), "10000000000") << "a fresh board";
}

TEST_F(SimGame, TimerRunsOut) {
    SimRun r = play("timeout.sim");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value("timed-out.txt", "lives"), std::to_string(fresh.lives - 1));
    std::string log = file("beeps.txt");
    EXPECT_NE(log.find(" 380\n"), std::string::npos) << "the last unit's beep";
}

TEST_F(SimGame, PauseQuitAndANewRecord) {
    SimRun r = play("pause_record.sim");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value("resumed.txt", "lives"), std::to_string(fresh.lives)) << "F10 resumes";
    EXPECT_EQ(r.out, "Thank you for playing Fuse Walk!\n");
    EXPECT_EQ(file("fusewalk.dat"), "Ann\r\n2\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1");
}

TEST_F(SimGame, SmartBombsCarryOverToTheNextGame) {
    SimRun r = play("two_games.sim");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value("between.txt", "inGame"), "0");
    EXPECT_EQ(value("between.txt", "recordScore"), "1");
    EXPECT_EQ(value("between.txt", "recordName"), "") << "Enter at once: an empty name";
    EXPECT_EQ(value("second.txt", "smartBombs"), std::to_string(fresh.smartBombs - 1));
    EXPECT_EQ(value("second.txt", "lives"), std::to_string(fresh.lives));
    EXPECT_EQ(value("second.txt", "score"), "1");
    // The F4 box between the games holds "Level" and the number: dark pixels in it.
    std::string pbm = file("between.pbm");
    ASSERT_EQ(pbm.size(), 11u + 80 * 200);
    int labelBits = 0;
    for (int y = 191; y <= 199; ++y)
        for (int x = 213; x <= 268; ++x)
            labelBits += (pbm[11 + static_cast<size_t>(y) * 80 + static_cast<size_t>(x / 8)] >>
                          (7 - x % 8)) &
                         1;
    EXPECT_GT(labelBits, 20);
}

// Where made and kept first differ: the line of a text file, the byte of a picture.
std::string firstDifference(const std::string& made, const std::string& kept) {
    if (made == kept) return "";
    size_t at = 0;
    while (at < made.size() && at < kept.size() && made[at] == kept[at]) ++at;
    if (kept.find('\0') != std::string::npos || kept.rfind("P4", 0) == 0 ||
        kept.rfind("\x89PNG", 0) == 0)
        return "from byte " + std::to_string(at);
    const size_t start = made.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
    const auto lineAt = [from](const std::string& s) {
        return from >= s.size() ? std::string("(nothing)")
                                : s.substr(from, s.find('\n', from) - from);
    };
    return "line " + std::to_string(std::count(made.begin(), made.begin() + from, '\n') + 1) +
           ": '" + lineAt(made) + "' where the golden copy has '" + lineAt(kept) + "'";
}

// Every script's output, byte for byte as kept in tests/sim/golden: the dumps, sound logs,
// screens, settings file and standard output. After a change meant to alter the game, run
// tests/sim/regen.sh and review the difference.
TEST_F(SimGame, EveryScriptGivesItsGoldenOutput) {
    const fs::path scripts = fs::path(FUSEWALK_TEST_DIR) / "sim";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(scripts)) {
        if (entry.path().extension() != ".sim") continue;
        const std::string name = entry.path().stem().string();
        for (const auto& old : fs::directory_iterator(dir)) fs::remove_all(old.path());
        SimRun r = play(entry.path().filename().string());
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        fs::remove(dir / "script.txt");
        fs::remove(dir / "out.txt");
        fs::remove(dir / "err.txt");
        const fs::path golden = scripts / "golden" / name;
        std::vector<std::string> made, kept;
        for (const auto& f : fs::directory_iterator(dir)) made.push_back(f.path().filename());
        for (const auto& f : fs::directory_iterator(golden)) kept.push_back(f.path().filename());
        std::sort(made.begin(), made.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(made, kept) << name << ": the files written";
        for (const std::string& f : kept) {
            std::ifstream in(golden / f, std::ios::binary);
            std::ostringstream want;
            want << in.rdbuf();
            EXPECT_EQ(firstDifference(file(f), want.str()), "")
                << name << "/" << f << " differs from its golden copy";
        }
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

// Recorded and replayed: the same run, to the byte of its final state and picture.
class Replays : public Sim {
  protected:
    std::string golden(const std::string& name) const {
        std::ifstream in(std::string(FUSEWALK_TEST_DIR) + "/sim/" + name);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The final dump without its clock: virtual time runs differently in a replay.
    std::string state(const std::string& dump) const {
        std::string d = file(dump);
        size_t at = d.find("clock=");
        return at == std::string::npos ? d : d.erase(at, d.find('\n', at) + 1 - at);
    }
    // Records a golden script into run.fwr and returns the file, read back and parsed.
    std::string record(const std::string& script, pc::replay::Parsed& parsed) {
        std::ofstream(dir / "play.sim") << golden(script);
        SimRun rec = run("", "--record run.fwr play.sim");
        EXPECT_EQ(rec.status, 0) << rec.err;
        std::string error;
        EXPECT_TRUE(pc::replay::parseFile(file("run.fwr"), parsed, error)) << error;
        return file("run.fwr");
    }
    void write(const std::string& name, const std::string& data) const {
        std::ofstream(dir / name, std::ios::binary) << data;
    }
};

TEST_F(Replays, ARecordedRunReplaysExactly) {
    for (const char* script : {"clear_level.sim", "lose_life.sim", "pause_record.sim"}) {
        for (const auto& f : fs::directory_iterator(dir)) fs::remove_all(f.path());
        std::ofstream(dir / "play.sim")
            << golden(script) << "end\ndump recorded.txt\nshot recorded.pbm\n";
        SimRun rec = run("", "--record run.fwr play.sim");
        ASSERT_EQ(rec.status, 0) << script << ": " << rec.err;
        const std::string saved = file("fusewalk.dat");
        fs::remove(dir / "fusewalk.dat");
        std::ofstream(dir / "look.sim") << "end\ndump replayed.txt\nshot replayed.pbm\n";
        SimRun r = run("", "--replay run.fwr look.sim");
        EXPECT_EQ(r.status, 0) << script << ": " << r.err;
        EXPECT_NE(r.err.find("the run consumed the recording exactly"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, rec.out) << script;
        EXPECT_EQ(state("replayed.txt"), state("recorded.txt")) << script;
        EXPECT_TRUE(file("replayed.pbm") == file("recorded.pbm")) << script << ": the final screen";
        EXPECT_FALSE(fs::exists(dir / "fusewalk.dat")) << script << ": a replay writes no file";
        EXPECT_FALSE(saved.empty());
    }
}

// A settings file longer than the game reads: the replay sees exactly the bytes the run read,
// here a record score whose digit lies just past them.
TEST_F(Replays, ASettingsFileBeyondWhatIsReadReplaysAsRead) {
    const std::string head = "Ann\r\n";
    write("fusewalk.dat", head + std::string(pc::MAX_SETTINGS_BYTES - head.size(), ' ') + "7\r\n");
    std::ofstream(dir / "play.sim") << "wait 500\nend\ndump recorded.txt\n";
    SimRun rec = run("", "--record run.fwr play.sim");
    ASSERT_EQ(rec.status, 0) << rec.err;
    std::ofstream(dir / "look.sim") << "end\ndump replayed.txt\n";
    SimRun r = run("", "--replay run.fwr look.sim");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(state("replayed.txt"), state("recorded.txt"));
}

// Recordings kept from earlier versions of the code replay exactly: the format and every
// answer the platform gives stay as they were.
TEST_F(Replays, KeptRecordingsStillReplayExactly) {
    for (const char* kept : {"real-session.fwr", "pause-record.fwr"}) {
        SimRun r =
            run("", std::string("--replay ") + FUSEWALK_TEST_DIR + "/fuzz/corpus/replay/" + kept);
        EXPECT_EQ(r.status, 0) << kept << ": " << r.err;
        EXPECT_NE(r.err.find("the run consumed the recording exactly"), std::string::npos)
            << kept << ": " << r.err;
    }
}

// A file cut at any block's end still replays up to there, and says where it stops.
TEST_F(Replays, ACutRecordingReadsToItsLastWholeBlock) {
    pc::replay::Parsed parsed;
    const std::string whole = record("pause_record.sim", parsed);
    std::string error;
    ASSERT_GE(parsed.blocks, 3);
    std::vector<size_t> ends;
    for (size_t i = 1; i < parsed.blockStarts.size(); ++i)
        ends.push_back(parsed.blockStarts[i].second - 2);
    ends.push_back(whole.size());
    for (size_t cut : ends) {
        write("cut.fwr", whole.substr(0, cut));
        pc::replay::Parsed p;
        ASSERT_TRUE(pc::replay::parseFile(whole.substr(0, cut), p, error)) << cut;
        EXPECT_EQ(p.wholeBytes, cut);
        SimRun r = run("", "--replay cut.fwr");
        if (cut == whole.size()) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_EQ(r.status, 2) << cut;
            EXPECT_NE(r.err.find("the recording ends at offset " + std::to_string(cut) +
                                 " before the game did"),
                      std::string::npos)
                << r.err;
        }
    }
    // Cut inside a block: the whole blocks before it still count.
    write("cut.fwr", whole.substr(0, ends[0] + 3));
    SimRun r = run("", "--replay cut.fwr");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the last 3 bytes (from offset " + std::to_string(ends[0]) +
                         ") are not a whole block"),
              std::string::npos)
        << r.err;
}

// Records as the file has them, through the format's own writer.
std::string records(std::initializer_list<pc::replay::Record> list) {
    std::string out;
    for (const pc::replay::Record& r : list) pc::replay::writeRecord(out, r);
    return out;
}
pc::replay::Record make(pc::replay::Kind kind, uint64_t count = 0, int64_t delta = 0,
                        uint64_t ms = 0) {
    pc::replay::Record r;
    r.kind = kind;
    r.count = count;
    r.delta = delta;
    r.ms = ms;
    return r;
}

TEST_F(Replays, BadFilesGetOneLineWithTheOffset) {
    using namespace pc::replay;
    Parsed parsed;
    const std::string whole = record("lose_life.sim", parsed);
    ASSERT_FALSE(parsed.blockStarts.empty());
    const size_t firstBlock = parsed.blockStarts[0].second - 2;
    std::string corrupt = whole, version = whole;
    corrupt[firstBlock + 3] = static_cast<char>(corrupt[firstBlock + 3] ^ 0x40);
    version[4] = 9;
    const std::string header = whole.substr(0, firstBlock);
    // Another game's header, its checksum right.
    Header other = parsed.header;
    other.gameVersion = "1.9.0";
    const std::string game = encodeHeader(other) + whole.substr(firstBlock);
    // Blocks with their checksums right, holding what no run could have made.
    auto crafted = [&](const std::string& payload) { return header + encodeBlock(payload); };
    const std::string at = "(at offset " + std::to_string(firstBlock + 2) + ")";
    const std::string second = "(at offset " + std::to_string(firstBlock + 4) + ")";
    Record key = make(KEY, 5, 0, 1ULL << 41);
    const std::string block = "(at offset " + std::to_string(firstBlock) + ")";
    std::string tenBlocks = header;
    for (int i = 0; i < 10; ++i) tenBlocks += encodeBlock(records({make(TICK_SAME, 1ULL << 27)}));
    // The run up to its last block, in a level, then blocks each with as many readings as it
    // covers calls: a level looks for a key between two readings, so each block falls short.
    const std::string full =
        encodeBlock(records({make(TICK_SAME, blockCalls(records({make(TICK_SAME, 300)}).size()))}));
    std::string manyFullBlocks = whole.substr(0, parsed.blockStarts.back().second - 2);
    for (uint64_t i = 0; i < 2 * FIRST_CALLS / blockCalls(3); ++i) manyFullBlocks += full;
    // The recording with its END record five calls later.
    const size_t lastRecords = parsed.blockStarts.back().first;
    const std::string last = parsed.records.substr(lastRecords);
    size_t endStart = 0;
    Record r;
    for (size_t p = 0; p < last.size();) {
        endStart = p;
        std::string error;
        ASSERT_TRUE(readRecord(last, p, r, error)) << error;
    }
    ASSERT_EQ(r.kind, END);
    // END counts its calls from the last key or quit, which count theirs from the one before.
    const uint64_t endCount = r.count;
    uint64_t endCall = endCount;
    for (size_t p = 0; p < lastRecords + endStart;) {
        std::string error;
        ASSERT_TRUE(readRecord(parsed.records, p, r, error)) << error;
        if (r.kind == KEY || r.kind == QUIT) endCall += r.count;
    }
    std::string moved = last.substr(0, endStart);
    writeRecord(moved, make(END, endCount + 5));
    const size_t lastBlock = parsed.blockStarts.back().second - 2;
    const std::string endsLater = whole.substr(0, lastBlock) + encodeBlock(moved);
    const size_t endAt = lastBlock + 2 + endStart;
    // Links are a stranger's too: what they hold is read as a file is, within bounds of its own
    // (what chats do to a link is tests/links.txt's).
    const std::string page = "https://example.org/fw/";
    const std::string goodLink = linkOf(whole, "", page);
    std::string tooLong = std::string(2 << 20, '\0');
    struct Case {
        const char* name;
        std::string data, message;
        std::string link = ""; // replayed in place of the data's file
        bool anyBlock = false; // the message ends in the offset of one of the blocks
    } cases[] = {
        {"foreign", "GIF89a...", "not a Fuse Walk replay (at offset 0)"},
        {"a link that unpacks too far", "",

         "the link holds more than any run a link may hold (over 1024 KiB)",
         linkOf(tooLong, "", page)},
        {"a link longer than any run's", "",

         "the link is longer than any run's (over 2097152 characters)",
         page + "#run=" + std::string(3 << 20, 'A')},
        {"a link of a damaged run", "",
         "a damaged block (at offset " + std::to_string(firstBlock) + ")",
         linkOf(corrupt, "", page)},
        {"empty", "", "not a Fuse Walk replay (at offset 0)"},
        {"cut in its header", whole.substr(0, 9), "the header is cut short (at offset 9)"},
        {"another format version", version, "a replay of another format version (at offset 4)"},
        {"another game version", game,
         "a replay of Fuse Walk 1.9.0, not " FUSEWALK_VERSION " (at offset 6)"},
        {"a damaged block", corrupt,
         "a damaged block (at offset " + std::to_string(firstBlock) + ")"},
        {"the same reading 2^53 times", crafted(records({make(TICK_SAME, 1ULL << 53)})),
         "a record no run could have made " + at},
        {"the same reading 2^31 times", crafted(records({make(TICK_SAME, 1ULL << 31)})),
         "a record no run could have made " + at},
        {"a clock reading 2^62 ticks on", crafted(records({make(TICK_NEW, 0, 1LL << 62)})),
         "a record no run could have made " + at},
        {"a key 2^41 ms on", crafted(records({key})), "a record no run could have made " + at},
        {"an unknown record", crafted(std::string("\x09\x01", 2)), "an unknown record " + at},
        {"a record after the end", crafted(records({make(END, 3), make(TICK_NEW, 0, 1)})),
         "a record after the end of the run " + second},
        // A block stands for about a second of a run: what it asks of the game is bounded by
        // what a second needs, so that no file of a few bytes keeps a replay busy.
        {"2^27 same readings in one block", crafted(records({make(TICK_SAME, 1ULL << 27)})),
         "a block with more clock readings than a second of any run makes " + block},
        {"ten blocks of 2^27 same readings", tenBlocks,
         "a block with more clock readings than a second of any run makes " + block},
        // Cumulatively, past what a replay may do before its blocks pay: the block is the one
        // being played then.
        {"more calls than the blocks cover", manyFullBlocks,
         "the game is asked for more work than a second of any run makes (at offset ", "", true},
        {"a run that ends at another call", endsLater,
         "the recorded run ended at call " + std::to_string(endCall + 5) + ", this one at " +
             std::to_string(endCall) + " (at offset " + std::to_string(endAt) + ")"},
    };
    for (const Case& c : cases) {
        write("bad.fwr", c.link.empty() ? c.data : c.link);
        SimRun r = run("", "--replay bad.fwr");
        EXPECT_EQ(r.status, 2) << c.name;
        if (c.anyBlock)
            EXPECT_EQ(r.err.rfind("fusewalk-sim: bad.fwr: " + c.message, 0), 0u) << r.err;
        else
            EXPECT_EQ(r.err, "fusewalk-sim: bad.fwr: " + c.message + "\n") << c.name;
    }
    // And a link of a good run plays it, as its file does, and so does its fragment alone.
    write("good.txt", goodLink.substr(goodLink.find('#') + 1));
    SimRun good = run("", "--replay \"$(cat good.txt)\"");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.err.find("the run consumed the recording exactly"), std::string::npos)
        << good.err;
    // Endless zeros are refused from their first bytes, not read into memory first.
    SimRun zeros = run("", "--replay /dev/zero");
    EXPECT_EQ(zeros.status, 2);
    EXPECT_EQ(zeros.err, "fusewalk-sim: /dev/zero: not a Fuse Walk replay (at offset 0)\n");
}

// A link only of a run that verifies: anything else is refused with its reason.
TEST_F(Replays, OnlyARunThatVerifiesGetsALink) {
    std::ofstream(dir / "notes.txt") << "a shopping list\n";
    fs::create_directory(dir / "folder");
    struct Case {
        const char* what;
        std::string reason;
    } cases[] = {
        {"notes.txt", "not a Fuse Walk replay (at offset 0)"},
        {"/usr/bin/ls", "not a Fuse Walk replay (at offset 0)"},
        {"folder", "cannot be read: Is a directory"},
        {"missing.fwr", "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SimRun r = run("", std::string("--link ") + c.what);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, std::string("fusewalk-sim: ") + c.what +
                             ": no link of it: it is not a run that verifies: " + c.reason + "\n")
            << c.what;
    }
    SimRun good = run("", "--link " FUSEWALK_TEST_DIR "/runs/quit-record.fwr https://example.org/");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out.rfind("https://example.org/#run=1.0-L1-2-0m03.e", 0), 0u) << good.out;
}

// A recording goes nowhere the game keeps its own files, and one that cannot be written says
// so at once and again at the end.
TEST_F(Replays, RecordingsKeepToTheirOwnFiles) {
    const std::string saved = "Keeper\r\n999\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2";
    for (const char* path : {"fusewalk.dat", "./fusewalk.dat", "sub/../fusewalk.dat", "link.dat",
                             "hard.dat", "fusewalk-007.png", "fusewalk.dat.123.0.tmp"}) {
        for (const auto& f : fs::directory_iterator(dir)) fs::remove_all(f.path());
        std::ofstream(dir / "fusewalk.dat", std::ios::binary) << saved;
        fs::create_directory(dir / "sub");
        fs::create_symlink("fusewalk.dat", dir / "link.dat");
        fs::create_hard_link(dir / "fusewalk.dat", dir / "hard.dat");
        std::ofstream(dir / "play.sim") << "wait 100\n";
        SimRun r = run("", std::string("--record ") + path + " play.sim");
        EXPECT_EQ(r.status, 2) << path;
        EXPECT_EQ(r.err, std::string("fusewalk-sim: will not record over '") + path +
                             "', one of the game's own files\n")
            << path;
        EXPECT_EQ(file("fusewalk.dat"), saved) << path;
    }
    // A link to one of the game's files that is not there yet: judged by what it opens.
    for (const char* target : {"fusewalk.dat", "fusewalk-012.png"}) {
        for (const auto& f : fs::directory_iterator(dir)) fs::remove_all(f.path());
        fs::create_symlink(target, dir / "dangling.fwr");
        std::ofstream(dir / "play.sim") << "wait 100\n";
        SimRun r = run("", "--record dangling.fwr play.sim");
        EXPECT_EQ(r.status, 2) << target;
        EXPECT_EQ(r.err, "fusewalk-sim: will not record over 'dangling.fwr', one of the game's "
                         "own files\n")
            << target;
        EXPECT_FALSE(fs::exists(dir / target)) << target << ": made and left behind";
    }
    std::ofstream(dir / "play.sim") << "wait 3000\n";
    SimRun full = run("", "--record /dev/full play.sim");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err,
              "fusewalk-sim: cannot write the replay '/dev/full': No space left on device\n")
        << "the header is written at once";
    std::ofstream(dir / "play.sim") << "wait 60000\n"; // a minute's recording is over 1 KB
    std::ofstream(dir / "small.sh") << "ulimit -f 1; exec \"$@\"";
    SimRun small = run("", "--record run.fwr play.sim", "bash small.sh");
    EXPECT_EQ(small.status, 2);
    EXPECT_EQ(small.err, "fusewalk: cannot write the replay 'run.fwr': File too large\n"
                         "fusewalk-sim: the replay 'run.fwr' could not be written in full: File "
                         "too large\n");
    EXPECT_EQ(small.out, "Thank you for playing Fuse Walk!\n");
}

TEST(ReplayFormat, HeadersAndRecordsRoundTrip) {
    struct Case {
        const char* name;
        pc::replay::Header header;
    } cases[] = {
        {"no settings file", {FUSEWALK_VERSION, false, "", ""}},
        {"the default file",
         {FUSEWALK_VERSION, true, "Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1", ""}},
        {"an empty file", {FUSEWALK_VERSION, true, "", ""}},
        {"binary bytes", {FUSEWALK_VERSION, true, std::string("\0\x1a\xff\r\n", 5), ""}},
        {"a game's start",
         {FUSEWALK_VERSION, true, "Ann\r\n5", std::string("\3\0\5\0\x96\0\x0a\0", 8)}},
    };
    for (const Case& c : cases) {
        pc::replay::Parsed p;
        std::string error;
        ASSERT_TRUE(pc::replay::parseFile(pc::replay::encodeHeader(c.header), p, error)) << c.name;
        EXPECT_EQ(p.header.gameVersion, c.header.gameVersion) << c.name;
        EXPECT_EQ(p.header.hasSettings, c.header.hasSettings) << c.name;
        EXPECT_EQ(p.header.settings, c.header.settings) << c.name;
        EXPECT_EQ(p.header.carried, c.header.carried) << c.name;
        EXPECT_EQ(p.blocks, 0) << c.name;
    }
    // Records: each kind with small and large numbers reads back as so many records.
    using namespace pc::replay;
    Record key = make(KEY, 5, 0, 0);
    key.code = 0x48;
    key.extended = true;
    const std::string all = records({make(TICK_NEW, 0, 1), make(TICK_SAME, 16383), key,
                                     make(CALENDAR, 0, 64), make(QUIT), make(END, 3)});
    std::string error;
    EXPECT_EQ(pc::replay::countRecords(all, error), 6) << error;
    EXPECT_EQ(pc::replay::countRecords(std::string(1, '\x09'), error), -1);
    EXPECT_EQ(error, "an unknown record at record offset 0");
    EXPECT_EQ(pc::replay::countRecords(std::string("\x02\x80", 2), error), -1);
}
