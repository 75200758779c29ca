// A link as chats and mail hand it on (tests/links.txt): read by the one reader the window,
// fusewalk-sim and the page share, and by fusewalk-sim itself from a file that holds it.
#include "links.h"
#include "platform/replay/link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string RUN = FUSEWALK_TEST_DIR "/runs/quit-record.fwr";
const std::string LABEL = "1.0-L1-2-0m03";

TEST(Links, EveryWayALinkArrivesIsReadTheSame) {
    const std::string run = bytesOf(RUN);
    ASSERT_FALSE(run.empty());
    const std::string link = pc::replay::linkOf(run, LABEL);
    const std::vector<LinkRow> rows = linkRows(FUSEWALK_TEST_DIR "/links.txt", link);
    ASSERT_GE(rows.size(), 30u);
    for (const LinkRow& row : rows) {
        std::string recording, error, label;
        const bool read = pc::replay::fromLink(row.arrival, recording, error, &label);
        if (row.outcome == "ok") {
            EXPECT_TRUE(read) << row.name << ": " << error;
            EXPECT_EQ(recording, run) << row.name;
            EXPECT_EQ(label, row.name == "no label" ? "" : LABEL) << row.name;
        } else {
            EXPECT_FALSE(read) << row.name;
            EXPECT_EQ(error, row.outcome) << row.name;
        }
        // fusewalk-sim, given a file that holds the link as it arrived.
        std::ofstream("arrival.txt", std::ios::binary) << row.arrival;
        const int rc = std::system("timeout -k 5 60 '" FUSEWALK_SIM
                                   "' --replay arrival.txt >/dev/null 2>err.txt");
        const std::string err = bytesOf("err.txt");
        if (row.outcome == "ok") {
            EXPECT_EQ(WEXITSTATUS(rc), 0) << row.name << ": " << err;
            EXPECT_NE(err.find("verified, 0:03 long"), std::string::npos)
                << row.name << ": " << err;
        } else {
            // A file that holds no link at all is read as a recording.
            const std::string said = pc::replay::isLink(row.arrival)
                                         ? row.outcome
                                         : "not a Fuse Walk replay (at offset 0)";
            EXPECT_EQ(WEXITSTATUS(rc), 2) << row.name;
            EXPECT_EQ(err, "fusewalk-sim: arrival.txt: " + said + "\n") << row.name;
        }
    }
}

} // namespace
