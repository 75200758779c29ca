#include "helpers.h"
#include "platform/files/files.h"
#include "records/settings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

class Settings : public ::testing::Test {
  protected:
    void SetUp() override { freshRun(); }
    static void write(const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the code under test
        // finds all the bytes when it opens the file.
        std::ofstream(SETTINGS_FILE, std::ios::binary) << bytes;
    }
    // A missing file comes back as an empty string, just as an empty file does.
    static std::string read() {
        std::ifstream in(SETTINGS_FILE, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// No line end follows the last value: 8 bytes for the name's line, 3 for the score, 4 for each of
// five keys, 3 for the sound and 1 for the level make 35.
const std::string DEFAULT_FILE = "Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1";

TEST_F(Settings, DefaultsWriteTheThirtyFiveByteFile) {
    loadSettings(); // no file: nothing changes
    saveSettings();
    EXPECT_EQ(read(), DEFAULT_FILE);
    EXPECT_EQ(read().size(), 35u);
    EXPECT_EQ(fs::status(SETTINGS_FILE).permissions() & fs::perms::owner_read,
              fs::perms::owner_read);
    // Counts whatever is in the directory, so a test must not create other files in it before this
    // check.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST_F(Settings, ValuesRoundTrip) {
    std::strcpy(gs.recordName, "TenLetters");
    gs.recordScore = -123456;
    gs.keyUp = -32;
    gs.keyBomb = 13;
    gs.soundOn = 0;
    gs.startLevel = 4;
    saveSettings();
    EXPECT_EQ(read(), "TenLetters\r\n-123456\r\n-32\r\n80\r\n75\r\n77\r\n13\r\n0\r\n4");
    // Back to the defaults, so that the values checked below can only have come from the file.
    gs = GameState{};
    loadSettings();
    EXPECT_STREQ(gs.recordName, "TenLetters");
    EXPECT_EQ(gs.recordScore, -123456);
    EXPECT_EQ(gs.keyUp, -32);
    EXPECT_EQ(gs.keyBomb, 13);
    EXPECT_EQ(gs.soundOn, 0);
    EXPECT_EQ(gs.startLevel, 4);
}

// One row of the table: the file's bytes, then what gs must hold. Of the five keys only the first
// and the last are compared.
struct Load {
    const char* name;
    std::string file;
    std::string recordName;
    int32_t recordScore;
    int16_t keyUp, keyBomb, soundOn, startLevel;
    // GoogleTest finds this by argument lookup and prints the row's name in place of the raw bytes
    // of the struct.
    friend void PrintTo(const Load& c, std::ostream* os) { *os << c.name; }
};

class Loading : public Settings, public ::testing::WithParamInterface<Load> {};

TEST_P(Loading, GivesTheValues) {
    const Load& c = GetParam();
    write(c.file);
    loadSettings();
    EXPECT_EQ(std::string(gs.recordName), c.recordName);
    EXPECT_EQ(gs.recordScore, c.recordScore);
    EXPECT_EQ(gs.keyUp, c.keyUp);
    EXPECT_EQ(gs.keyBomb, c.keyBomb);
    EXPECT_EQ(gs.soundOn, c.soundOn);
    EXPECT_EQ(gs.startLevel, c.startLevel);
}

// Reading stops at the first value that is not a number, and what follows keeps its default. A
// twelve-letter name fills ten places, so "KL" is met as the score: it becomes 0, and the 99 and
// the keys are never used. In "08" the 0 announces octal and 8 is no octal digit, so the score is
// 0 and the up key 8. The score wraps at 32 bits, 4294967297 giving 1, and a key at 16, 65608
// giving 72.
INSTANTIATE_TEST_SUITE_P(
    Table, Loading,
    ::testing::Values(
        Load{"own file", DEFAULT_FILE, "Nobody", 0, 72, 32, 1, 1},
        Load{"lf line ends and a final one", "Ann\n500\n1\n2\n3\n4\n5\n0\n3\n", "Ann", 500, 1, 5, 0,
             3},
        Load{"start level 9 becomes 5", "A\r\n1\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n9", "A", 1,
             72, 32, 1, 5},
        Load{"start level 0 becomes 1", "A\r\n1\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n0", "A", 1,
             72, 32, 1, 1},
        Load{"negative start level becomes 1", "A\n1\n72\n80\n75\n77\n32\n1\n-3", "A", 1, 72, 32, 1,
             1},
        Load{"empty file", "", "", 0, 72, 32, 1, 1},
        Load{"ten-letter name then its line end", "ABCDEFGHIJ\r\n77\r\n1", "ABCDEFGHIJ", 77, 1, 32,
             1, 1},
        Load{"twelve-letter name", "ABCDEFGHIJKL\r\n99\r\n1\r\n2", "ABCDEFGHIJ", 0, 72, 32, 1, 1},
        Load{"name ends the file", "Bob", "Bob", 0, 72, 32, 1, 1},
        Load{"score unreadable becomes 0", "Bob\r\nlots\r\n1", "Bob", 0, 72, 32, 1, 1},
        Load{"key unreadable stops there", "Bob\n10\n1\n2\n3\n4\nx\n0\n2", "Bob", 10, 1, 32, 1, 1},
        Load{"ctrl-z ends the file", "Bob\n10\n1\x1a\n2\n3\n4\n5\n0\n2", "Bob", 10, 1, 32, 1, 1},
        Load{"ctrl-z in the name",
             "Bo\x1a"
             "b\n10\n1",
             "Bo", 0, 72, 32, 1, 1},
        Load{"cr dropped anywhere", "B\rob\r\n1\r0\n5", "Bob", 10, 5, 32, 1, 1},
        Load{"blanks and signs", "X\n \t+42\n\v\f-7\n80\n75\n77\n+32", "X", 42, -7, 32, 1, 1},
        Load{"octal and hexadecimal", "X\n010\n0x48\n80\n75\n77\n0X20\n01\n05", "X", 8, 72, 32, 1,
             5},
        Load{"08 reads as 0 then 8", "X\n08\n1", "X", 0, 8, 32, 1, 1},
        Load{"32-bit wrap", "X\n4294967297\n65608", "X", 1, 72, 32, 1, 1},
        Load{"negative score", "X\n-5\n72", "X", -5, 72, 32, 1, 1}),
    CaseName());

TEST_F(Settings, NameIsSavedUpToALineFeedAndWithoutCtrlZ) {
    // The literal is split because a hex escape takes every hex digit after it, c and d included.
    // Written as it stands, the Ctrl-Z would end the file at the next load, and the line feed
    // would put "ef" where the score belongs.
    std::strcpy(gs.recordName, "Ab\x1a"
                               "cd\nef");
    saveSettings();
    EXPECT_EQ(read().substr(0, 6), "Abcd\r\n");
    EXPECT_STREQ(gs.recordName, "Ab\x1a"
                                "cd\nef")
        << "the name in memory stays as typed";
    gs = GameState{};
    loadSettings();
    EXPECT_STREQ(gs.recordName, "Abcd");
    EXPECT_EQ(gs.startLevel, 1);
    EXPECT_EQ(gs.keyBomb, 32);
}

TEST_F(Settings, AFileThatCannotBeReadLeavesTheDefaults) {
    // Unlike an empty file, which loads as an empty name, an unreadable one must leave "Nobody" in
    // place.
    fs::create_directory(SETTINGS_FILE);
    loadSettings();
    EXPECT_STREQ(gs.recordName, "Nobody");
    EXPECT_EQ(gs.keyUp, 72);
    saveSettings(); // cannot replace a directory: nothing saved, nothing left behind
    EXPECT_TRUE(fs::is_directory(SETTINGS_FILE));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(Settings, LoadingNeverWritesPastTheName) {
    write(std::string(5000, 'Z'));
    // This value is not in the settings file, so a change to it could only come from a write
    // outside the name.
    gs.smartBombs = 3;
    loadSettings();
    EXPECT_STREQ(gs.recordName, "ZZZZZZZZZZ");
    EXPECT_EQ(gs.smartBombs, 3);
}

// A save that cannot be completed (here: the disk refuses more than a few bytes) leaves the
// old file byte for byte and no half-written file beside it.
TEST_F(Settings, FailedSaveKeepsTheOldFile) {
    const std::string before = "Keeper\r\n999\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2";
    write(before);
    gs.recordScore = 5;
    rlimit saved{}, small{8, 8}; // the signal it raises must not end the program
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit drops to 8 bytes. A lowered hard limit could not be raised again without
    // privileges, and the old limit has to come back below.
    small.rlim_max = saved.rlim_max;
    setrlimit(RLIMIT_FSIZE, &small);
    saveSettings();
    // The limit holds for the whole process, so it is lifted before the checks, whose messages may
    // go to a file too.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(read(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    EXPECT_EQ(gs.recordScore, 5) << "memory is unchanged";
}

// Two copies of the game on one directory: another copy saved a better record after this one
// read the file, or while this one's save was held up in its rename (the other gave up waiting
// for it). The file keeps the better record and takes this copy's settings; a worse one on disk
// gives way to this copy's.
std::string otherCopy;
TEST_F(Settings, ASaveKeepsTheBetterRecordOfAnotherCopy) {
    struct Case {
        const char* name;
        std::string other;
        std::string after;
        bool duringRename = false, noFileBefore = false;
    } cases[] = {
        {"a better record, saved during this one's rename",
         "Other\r\n500\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n3",
         "Other\r\n500\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n4", true},
        {"a file made during this one's rename, where there was none", "Other\r\n500",
         "Other\r\n500\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n4", true, true},
        {"a better record", "Other\r\n500\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n3",
         "Other\r\n500\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n4"},
        {"the same score", "Other\r\n300\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n3",
         "Other\r\n300\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n4"},
        {"a worse record", "Other\r\n100\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n3",
         "Mine\r\n300\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n4"},
        {"a name and no score", "Other", "Mine\r\n300\r\n1\r\n2\r\n3\r\n4\r\n5\r\n0\r\n4"},
    };
    for (const Case& c : cases) {
        freshRun();
        write("Mine\r\n300\r\n1\r\n2\r\n3\r\n4\r\n5\r\n1\r\n1");
        loadSettings();
        gs.soundOn = 0;
        gs.startLevel = 4;
        if (!c.duringRename) {
            write(c.other);
        } else {
            if (c.noFileBefore) fs::remove(SETTINGS_FILE);
            otherCopy = c.other;
            pc::beforeReplacing = [](const char*) {
                if (!otherCopy.empty()) write(otherCopy);
                otherCopy.clear();
            };
        }
        saveSettings();
        pc::beforeReplacing = nullptr;
        EXPECT_EQ(read(), c.after) << c.name;
        EXPECT_STREQ(gs.recordName, "Mine") << c.name << ": the run goes on with its own";
    }
}

// Another copy holds the directory's lock a while: a save during play never waits for it (the
// window would freeze) and is made once that copy is done, as the game goes on polling; the
// last save as the game ends waits for it.
TEST_F(Settings, ASaveNeverWaitsForAnotherCopy) {
    const auto holdFor = [](const char* seconds) {
        // The old marker is removed first, or a second call would take it for the new lock. The
        // shell returns once the background process has the lock and has made the marker, looking
        // for it every 10 ms.
        const std::string hold = std::string("rm -f held && (flock -x . -c 'touch held; sleep ") +
                                 seconds +
                                 "' &) && for i in $(seq 500); do test -e held && break; "
                                 "sleep 0.01; done";
        ASSERT_EQ(std::system(hold.c_str()), 0);
    };
    using Clock = std::chrono::steady_clock;
    write(DEFAULT_FILE);
    holdFor("0.5");
    gs.soundOn = 0;
    const auto start = Clock::now();
    saveSettings();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100)) << "the save waited";
    EXPECT_EQ(read(), DEFAULT_FILE);
    // Polling for keys is what makes the postponed save happen. The ten seconds turn a save that
    // never comes into a failed check below instead of an endless loop.
    while (read() == DEFAULT_FILE && Clock::now() - start < std::chrono::seconds(10))
        pc::keyPressed();
    EXPECT_EQ(read(), "Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1");

    holdFor("0.3");
    gs.startLevel = 3;
    // The file is read straight after this call with no polling between, so the save must be
    // complete when it returns.
    saveSettingsAtExit();
    EXPECT_EQ(read(), "Nobody\r\n0\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n3");
}

// The page's other tabs and stores: a file is taken only as the game itself writes one, and two
// are merged by the game's own reading, so the page and the game agree on the better record
// of any file, hand-edited or forged.
TEST_F(Settings, OtherTabsFilesAreReadAsTheGameReadsThem) {
    const std::string ann = "Ann\r\n300\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2";
    const struct {
        const char* name;
        std::string file;
        bool taken;
    } files[] = {
        {"as the game writes it", ann, true},
        {"the defaults", DEFAULT_FILE, true},
        {"empty", "", false},
        {"a record and nothing else", "Eve\r\n2147483647", false},
        {"a name longer than the game keeps",
         "ABCDEFGHIJ99999\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n1", false},
        {"the sound neither on nor off", "Ann\r\n300\r\n72\r\n80\r\n75\r\n77\r\n32\r\n7\r\n2",
         false},
        {"a starting level F4 never gives", "Ann\r\n300\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n9",
         false},
        {"Esc as a key", "Ann\r\n300\r\n27\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2", false},
        {"a negative record", "Ann\r\n-5\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2", false},
        {"hexadecimal", "Ann\r\n0x12C\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2", false},
        {"a line feed without its return", "Ann\n300\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2",
         false},
    };
    for (const auto& f : files)
        EXPECT_EQ(asTheGameWrites(f.file.data(), f.file.size()), f.taken) << f.name;

    const struct {
        const char* name;
        std::string kept;
        bool hasKept;
        std::string newer, after; // "" after: newer not taken
    } merges[] = {
        {"nothing kept", "", false, ann, ann},
        {"a better record kept, with the newer's settings",
         "Bob\r\n500\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1", true, ann,
         "Bob\r\n500\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2"},
        {"a tie keeps the one kept", "Bob\r\n300", true, ann,
         "Bob\r\n300\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2"},
        // The game reads the first ten bytes as the name and the rest of the line as the
        // score: 99999, however small the second line's number.
        {"a kept file with a long first line", "ABCDEFGHIJ99999\r\n5\r\n72", true, ann,
         "ABCDEFGHIJ\r\n99999\r\n72\r\n80\r\n75\r\n77\r\n32\r\n1\r\n2"},
        {"a forged newer file", ann, true, "{}", ""},
    };
    for (const auto& m : merges) {
        char text[SETTINGS_TEXT_MAX];
        size_t size = 0;
        const bool taken = mergedSettings(m.kept.data(), m.kept.size(), m.hasKept, m.newer.data(),
                                          m.newer.size(), text, size);
        EXPECT_EQ(taken, !m.after.empty()) << m.name;
        EXPECT_EQ(taken ? std::string(text, size) : "", m.after) << m.name;
    }
}
