#include "platform/time/clock.h"

#include "platform/seam/activity.h"
#include "platform/seam/backend.h"
#include "platform/seam/keybuffer.h"
#include "platform/seam/later.h"
#include "platform/seam/tap.h"
#include "platform/time/pit.h"

#include <algorithm>

namespace pc {
namespace {

constexpr int64_t US_PER_TICK_NUM = 65536LL * 1000000; // a tick is this / PIT_HZ microseconds
constexpr int64_t PRESENT_INTERVAL_US = 16667;         // about one display refresh
// Polls in a row in which nothing happened before the loop counts as settled: every loop of
// the game repeats within two polls, and the first polls after a change still act on it.
constexpr int SETTLED_POLLS = 4;
constexpr int64_t LATER_EVERY_US = 200000; // how often work left for later is tried again

int64_t lagUs = 0;
// The game's moment at the last wake-up, and at the start of the last new tick it read; and
// how long after the later of them what the game does still counts as done then: its work takes
// microseconds, but a busy machine may take the processor from it for a few milliseconds in
// between, which a tone must not hear.
int64_t wokeUs = 0, tickSeenUs = 0;
// Where tick 0 begins on the game's clock: on a real clock, at the first reading, so the first
// step timed by ticks is as long as every later one (a virtual clock starts at 0 and ticks
// from there).
int64_t epochUs = 0;
bool ticksBegun = false;
constexpr int64_t STEP_GRACE_US = 5000;
// The device's clock as the game counts it: from a base, at the pace a replay is watched at
// (1 for play), standing still where the device's own clock goes back.
int64_t rawBase = 0, pacedBase = 0, lastRaw = 0, lastPaced = 0;
int pace = 1;
// Where the pace last changed, for the moments handed to the device (deviceMomentOf).
int64_t paceRawBase = 0, pacePacedBase = 0;

// The device's moment at which its clock, as the game counts it, reaches us; never earlier.
int64_t rawAt(int64_t us) {
    if (pace == 0) return WAIT_FOREVER;
    if (pace == FAST_PACE) return rawBase;
    return rawBase + (us - pacedBase + pace - 1) / pace;
}
int quietPolls = 0;
// The first look in a new tick leaves a due present for the next: the game first does what the
// tick brings, whose speaker change is due at once, and a present (at times the whole window)
// would hand it over late.
int64_t polledTick = -1;
uint32_t activitySeen = 0;
bool keyReadSincePresent = false;
int64_t lastPresentUs = -PRESENT_INTERVAL_US;
int64_t lastLaterUs = 0;

// Work left for later, when it is due; and the device's moment by which it next is.
void runLaterIfDue() {
    if (nothingLater() || deviceMicros() - lastLaterUs < LATER_EVERY_US) return;
    lastLaterUs = deviceMicros();
    runLater();
}
int64_t laterDueUs(int64_t until) {
    return nothingLater() ? until : std::min(until, rawAt(lastLaterUs + LATER_EVERY_US));
}

// Sleeps until the game's clock reaches target. After a late wake-up the game still stands at
// target and its clock trails the device's by the lateness. A new key ends the sleep early
// unless the caller waits it out (delay).
void sleepUntil(int64_t target, bool wakeForKey) {
    if (target <= gameMicros()) return;
    if (pace == FAST_PACE) {
        lastPaced = std::max(lastPaced, target + lagUs);
        return;
    }
    Backend& b = backend();
    const uint32_t keys = keysPushed();
    for (;;) {
        int64_t now = deviceMicros();
        if (now >= target) {
            lagUs = now - target > b.longestLagUs() ? 0 : now - target;
            wokeUs = now - lagUs;
            return;
        }
        b.waitUntil(laterDueUs(rawAt(target)));
        tap().idle();
        checkQuit();
        if (deviceMicros() < target) presentIfDue(false); // at the moment the game goes first
        runLaterIfDue();
        if (wakeForKey && keysPushed() != keys) {
            lagUs = 0; // the key came at this moment, and the game sees it now
            wokeUs = deviceMicros();
            return;
        }
    }
}

} // namespace

// floor(us * PIT_HZ / 65536e6) and its inverse, split so that the products never overflow.
int64_t ticksAt(int64_t us) {
    us -= epochUs;
    return us / US_PER_TICK_NUM * PIT_HZ + us % US_PER_TICK_NUM * PIT_HZ / US_PER_TICK_NUM;
}
int64_t tickStartUs(int64_t ticks) {
    int64_t q = ticks / PIT_HZ, r = ticks % PIT_HZ;
    return epochUs + q * US_PER_TICK_NUM + (r * US_PER_TICK_NUM + PIT_HZ - 1) / PIT_HZ;
}

int64_t ticksNow() {
    if (!ticksBegun) {
        ticksBegun = true;
        if (backend().sleepsWhenIdle()) epochUs = tickSeenUs = gameMicros();
    }
    return ticksAt(gameMicros());
}

// A device clock that goes back (it should not, but a faked or broken one may) stands still
// for the game instead: nothing the game counts on ever runs backwards.
int64_t deviceMicros() {
    const int64_t raw = backend().micros();
    if (raw < lastRaw) {
        rawBase = raw;
        pacedBase = lastPaced;
    }
    lastRaw = raw;
    if (pace != FAST_PACE) lastPaced = std::max(lastPaced, pacedBase + (raw - rawBase) * pace);
    return lastPaced;
}

void setPace(int speed) {
    deviceMicros();
    rawBase = paceRawBase = lastRaw;
    pacedBase = pacePacedBase = lastPaced;
    pace = speed;
}
int currentPace() {
    return pace;
}
int64_t deviceMomentOf(int64_t us) {
    return pace <= 0 ? lastRaw : paceRawBase + (us - pacePacedBase) / pace;
}

int64_t gameMicros() {
    return deviceMicros() - lagUs;
}

int64_t stepMicros() {
    const int64_t now = gameMicros();
    if (!backend().sleepsWhenIdle()) return now; // a virtual clock moves only as the game works
    const int64_t began = std::max(wokeUs, tickSeenUs);
    return now - began <= STEP_GRACE_US ? began : now;
}

void noteTickSeen(int64_t ticks) {
    tickSeenUs = tickStartUs(ticks);
}

void noteKeyRead() {
    keyReadSincePresent = true;
    noteActivity();
}

// Whether a loop's polls have found nothing new for a while: any activity since the last poll
// starts the count again.
bool settled() {
    if (activityCount() != activitySeen) {
        activitySeen = activityCount();
        quietPolls = 0;
    }
    return ++quietPolls > SETTLED_POLLS;
}

void resetClock() {
    lagUs = wokeUs = tickSeenUs = epochUs = 0;
    ticksBegun = false;
    rawBase = pacedBase = lastRaw = lastPaced = paceRawBase = pacePacedBase = 0;
    pace = 1;
    quietPolls = 0;
    polledTick = -1;
    activitySeen = activityCount();
    keyReadSincePresent = false;
    lastPresentUs = -PRESENT_INTERVAL_US;
    lastLaterUs = 0;
}

// At most once a refresh, but at once when the change answers a key.
void presentIfDue(bool force) {
    if (!framebufferDirty || pace == FAST_PACE) return;
    Backend& b = backend();
    int64_t now = deviceMicros();
    if (!force && !keyReadSincePresent && now - lastPresentUs < PRESENT_INTERVAL_US) return;
    Region r = dirtyRegion;
    framebufferDirty = false;
    keyReadSincePresent = false;
    lastPresentUs = now;
    b.present(r);
}

// A loop that polls with nothing happening sees the same values again and again; sleeping in
// it until the next tick (or input, or a due present) skips only those repeats.
void poll() {
    tap().call();
    checkQuit();
    Backend& b = backend();
    b.pollInput();
    checkQuit();
    // A replay keeps the recorded pace by waiting for each new tick and key; its polls in
    // between come as fast as the recording had them, however fast that was.
    const bool sleeps = b.sleepsWhenIdle() && !tap().replaying();
    const bool quiet = sleeps && settled();
    const int64_t tick = ticksAt(gameMicros());
    // A present can take milliseconds (a whole large window, 3 to 7), and a speaker change the
    // game makes within a grace after a tick is counted from the tick's start: on a clock that
    // sleeps, the game first acts on a new tick until its loop settles, and a present waits.
    if (tick == polledTick &&
        (!sleeps || quiet || gameMicros() - tickStartUs(tick) > STEP_GRACE_US))
        presentIfDue(false);
    polledTick = tick;
    runLaterIfDue();
    if (!quiet) return;
    const int64_t nextTick = tickStartUs(ticksAt(gameMicros()) + 1);
    int64_t until = nextTick;
    // A present due just before the next tick waits for it, and for what it brings.
    if (framebufferDirty) until = std::min(until, lastPresentUs + PRESENT_INTERVAL_US - lagUs);
    if (until > nextTick - STEP_GRACE_US) until = nextTick;
    sleepUntil(until, true);
    quietPolls = 0; // the loop has yet to see what the wait brought, and presents once it has
}

void waitForKey() {
    presentIfDue(true);
    tap().call();
    tap().waitingForKey();
    while (keyBufferEmpty()) {
        checkQuit();
        backend().waitUntil(laterDueUs(WAIT_FOREVER));
        tap().idle();
        checkQuit();
        presentIfDue(true);
        runLaterIfDue();
    }
    lagUs = 0;
}

void waitForMoment(int64_t us) {
    presentIfDue(true);
    sleepUntil(us, false);
}

} // namespace pc
