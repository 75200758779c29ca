// The smallest device that runs the game, built by HACKING.md's recipe for a new device: it
// implements Backend and nothing else, and the whole program runs on it to its farewell.
#include "board/board.h"
#include "platform/headless/headless.h"
#include "platform/seam/backend.h"
#include "shell/main.h"
#include "state/gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// A clock that moves a millisecond a poll, no window and no sound; after two seconds, Esc.
class NullDevice final : public pc::Backend {
  public:
    int64_t now = 0;
    int presents = 0;
    bool pressed = false;

    void open() override {}
    void close() override {}
    void pollInput() override {
        now += 1000;
        if (!pressed && now >= 2000000) pressed = pc::pushKey(pc::plainKey(pc::KEY_ESC));
    }
    void waitUntil(int64_t us) override {
        now = us == pc::WAIT_FOREVER ? now : std::max(now, us);
        pollInput();
    }
    void present(const pc::Region&) override { ++presents; }
    int64_t micros() override { return now; }
    int64_t calendarSeconds() override { return 1000000000 + now / 1000000; }
    void speaker(uint32_t, int64_t) override {}
    bool sleepsWhenIdle() const override { return false; } // the clock moves only when asked
};

} // namespace

TEST(NullDevice, RunsTheWholeGameToItsFarewell) {
    NullDevice device;
    pc::setBackend(&device);
    pc::resetQuit();
    gs = GameState{};
    board = Board{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(gameMain(), 0) << "Esc on the title leaves";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Thank you for playing Fuse Walk!\n");
    EXPECT_GT(device.presents, 0);
    EXPECT_GT(device.now, 2000000);
    EXPECT_TRUE(std::ifstream("fusewalk.dat").good()) << "the settings saved";
    pc::headless::install();
}
