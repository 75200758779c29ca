#include "platform/time/timer.h"

#include "platform/seam/activity.h"
#include "platform/seam/backend.h"
#include "platform/seam/tap.h"
#include "platform/time/clock.h"

namespace pc {
namespace {

int64_t lastTicks = 0;

} // namespace

int32_t biosTicks() {
    poll();
    int64_t t = tap().ticks(ticksNow());
    if (t != lastTicks) {
        lastTicks = t;
        noteActivity();
        noteTickSeen(t);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(t));
}

// Counted on the game's clock, which after a late wake-up still stands where the previous
// delay ended, so a run of short delays keeps its total however late each wake-up is.
void delay(int ms) {
    tap().call();
    checkQuit();
    noteActivity();
    waitForMoment(stepMicros() + static_cast<int64_t>(ms < 0 ? 0 : ms) * 1000);
}

int64_t calendarSeconds() {
    tap().call();
    return tap().calendar(backend().calendarSeconds());
}

void resetTimer() {
    lastTicks = 0;
}

} // namespace pc
