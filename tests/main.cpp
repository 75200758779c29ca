// The suites' entry: every test must also have reached every key and check it scheduled.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The game saves its settings file whenever one of them changes: every test runs in a
// directory of its own, so none writes beside another or into the build tree.
class EachTestInItsOwnDirectory : public ::testing::EmptyTestEventListener {
    fs::path old, dir;
    void OnTestStart(const ::testing::TestInfo& info) override {
        old = fs::current_path();
        std::string name = std::string(info.test_suite_name()) + "-" + info.name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir =
            fs::temp_directory_path() / ("fusewalk-test-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        fs::current_path(old);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// A check scheduled at a virtual time that never came would otherwise pass in silence.
class ScheduledActionsRan : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        EXPECT_EQ(pc::headless::pendingActions(), 0u)
            << "keys or checks were scheduled for times the code under test never reached";
        pc::headless::install();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestInItsOwnDirectory);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScheduledActionsRan);
    return RUN_ALL_TESTS();
}
