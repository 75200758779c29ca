/*
 * Checks the console layer the game is built on: random numbers, the key buffer, virtual time,
 * clock ticks, the speaker and number formatting. Time is simulated, so a poll costs one
 * millisecond, a delay costs its length and a blocking read jumps to the next scheduled key. The
 * exact times expected here rest on those costs.
 */
#include "helpers.h"
#include "platform/draw/console.h"
#include "platform/input/keyboard.h"
#include "platform/seam/backend.h"
#include "platform/sound/speaker.h"
#include "platform/time/random.h"
#include "platform/time/timer.h"

using namespace pc;

class Console : public ::testing::Test {
  protected:
    void SetUp() override { freshRun(); }
};

TEST_F(Console, GeneratorFollowsItsVector) {
    pc::srand(1);
    const int expected[] = {346, 130, 10982, 1090, 11656, 7117};
    for (int e : expected) EXPECT_EQ(pc::rand(), e);
    pc::srand(12345);
    int first = pc::rand();
    pc::srand(12345);
    EXPECT_EQ(pc::rand(), first) << "the same seed gives the same sequence";
    for (int i = 0; i < 100000; ++i) {
        int r = pc::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

// An extended key is a zero byte and then its scan code. Up's code, 72, is also the ASCII code of
// 'H', and 200 read as a signed byte is 200 - 256 = -56.
TEST_F(Console, ExtendedKeysArriveAsTwoBytesAndReadKeyFoldsThem) {
    press({UP});
    press({'H', 'a'});
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 72);
    EXPECT_EQ(readKey(), 72) << "capital H and the Up arrow are the same key";
    EXPECT_EQ(readKey(), 'a');
    press({200});
    EXPECT_EQ(readKey(), -56) << "bytes from 128 read as negative";
}

// Fourteen plain keys and F1 make fifteen keys but sixteen bytes, which shows that the limit
// counts keys.
TEST_F(Console, BufferHoldsFifteenKeysAnExtendedKeyCountingOne) {
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(pushKey(plainKey(static_cast<uint8_t>('a' + i))));
    EXPECT_TRUE(pushKey(F1));
    EXPECT_FALSE(pushKey(plainKey('z'))) << "a sixteenth key is dropped";
    for (int i = 0; i < 14; ++i) EXPECT_EQ(getch(), 'a' + i);
    EXPECT_EQ(getch(), 0);
    EXPECT_TRUE(keyPressed()) << "the scan code still waits";
    EXPECT_EQ(getch(), 59);
}

TEST_F(Console, FlushDiscardsBothBytesAndReturnsAtOnceWhenEmpty) {
    flushKeys();
    EXPECT_EQ(headless::nowMs(), 1) << "one keyPressed call";
    press({DOWN});
    press({'x'});
    flushKeys();
    EXPECT_FALSE(keyPressed());
}

TEST_F(Console, VirtualTimeMovesWithPollsAndDelays) {
    keyPressed();
    biosTicks();
    EXPECT_EQ(headless::nowMs(), 2);
    delay(1000);
    EXPECT_EQ(headless::nowMs(), 1002);
    pressAt(5000, {'k'});
    EXPECT_EQ(getch(), 'k');
    EXPECT_EQ(headless::nowMs(), 5000) << "getch waits for the key's time";
    EXPECT_TRUE(runsDry([] { getch(); })) << "no key can come: the run ends";
}

TEST_F(Console, TicksRunAtThePcClockRate) {
    struct Case {
        // A tick lasts about 54.9 ms, so the first falls between 54 and 55. The long cases expose
        // a slightly wrong rate: 18.2 ticks a second would give only 65520 in an hour.
        int64_t ms;
        int32_t ticks;
    } cases[] = {{0, 0}, {54, 0}, {55, 1}, {1000, 18}, {3600000, 65543}, {86400000, 1573042}};
    for (const Case& c : cases) {
        freshRun();
        delay(static_cast<int>(c.ms - 1)); // biosTicks itself takes the last millisecond
        EXPECT_EQ(biosTicks(), c.ticks) << c.ms << " ms";
    }
}

TEST_F(Console, SpeakerFollowsTheTimerRules) {
    sound(100); // divisor 11931: 100.007 Hz
    delay(10);
    // 1193181 / 18 is 66287, more than a 16-bit divisor can hold.
    sound(18); // too low to set: the tone goes on
    sound(0);
    delay(10);
    sound(1000);
    delay(10);
    // As an unsigned 16-bit value -50 is 65536 - 50; the log shows such a tone as silence.
    sound(-50); // 65486 Hz, far above hearing
    delay(10);
    sound(1000);
    sound(1000); // no change, no line
    delay(10);
    nosound();
    nosound();
    std::vector<std::string> expected = {"0 100", "20 1000", "30 off", "40 1000", "50 off"};
    EXPECT_EQ(soundLines(), expected);
    EXPECT_EQ(speakerDivisor(), 0u);
    sound(3000);
    EXPECT_EQ(speakerDivisor(), 1193181u / 3000);
}

TEST_F(Console, NumbersFormatInDecimal) {
    char text[16];
    EXPECT_STREQ(itoa(-32, text, 10), "-32");
    EXPECT_STREQ(itoa(0, text, 10), "0");
    EXPECT_STREQ(itoa(32767, text, 10), "32767");
    EXPECT_STREQ(itoa(65535, text, 10), "-1") << "a 16-bit value";
    // Written as a subtraction because 2147483648 does not fit a 32-bit long before the minus is
    // applied.
    EXPECT_STREQ(ltoa(-2147483647L - 1, text, 10), "-2147483648");
    EXPECT_STREQ(ltoa(1234567, text, 10), "1234567");
}
