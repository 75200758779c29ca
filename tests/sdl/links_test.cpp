// The window reads a link as fusewalk-sim and the page do (tests/links.txt): before any window
// opens, so without a display a link it takes ends on there being none, and one it refuses
// ends on its reason.
#include "links.h"
#include "platform/replay/link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

TEST(WindowLinks, EveryWayALinkArrivesIsReadAsTheSimReadsIt) {
    std::ifstream in(FUSEWALK_TEST_DIR "/runs/quit-record.fwr", std::ios::binary);
    std::ostringstream run;
    run << in.rdbuf();
    const std::vector<LinkRow> rows =
        linkRows(FUSEWALK_TEST_DIR "/links.txt", pc::replay::linkOf(run.str(), "1.0-L1-2-0m03"));
    ASSERT_GE(rows.size(), 30u);
    const std::string dir = "/tmp/fusewalk-links-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    for (const LinkRow& row : rows) {
        std::ofstream(dir + "/arrival.txt", std::ios::binary) << row.arrival;
        const int rc =
            std::system(("cd " + dir +
                         " && env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 5 30 '" FUSEWALK_GAME
                         "' --replay \"$(cat arrival.txt)\" >/dev/null 2>err.txt")
                            .c_str());
        std::ifstream e(dir + "/err.txt");
        std::ostringstream err;
        err << e.rdbuf();
        if (row.outcome == "ok") {
            EXPECT_EQ(WEXITSTATUS(rc), 1) << row.name << ": " << err.str();
            EXPECT_NE(err.str().find("no display"), std::string::npos)
                << row.name << ": " << err.str();
        } else if (pc::replay::isLink(row.arrival)) {
            EXPECT_EQ(WEXITSTATUS(rc), 2) << row.name;
            EXPECT_EQ(err.str(), "fusewalk: a link: " + row.outcome +
                                     "\nTry 'fusewalk --help' for more information.\n")
                << row.name;
        }
    }
    ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}
