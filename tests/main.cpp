// The suites' entry: every test must also have reached every key and check it scheduled.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

namespace {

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScheduledActionsRan);
    return RUN_ALL_TESTS();
}
