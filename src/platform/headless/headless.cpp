/*
 * Plays the machine for the game from one static backend object, which install() resets and makes
 * current and the free functions read and change. Polls and waits move its clock forward, and on
 * the way run the actions queued by at(), so these run inside the game's own platform calls. Sound
 * changes and presents are stamped or counted as they come, for the caller to look at afterwards.
 */
#include "headless.h"

#include "platform/draw/graphics.h"
#include "platform/seam/backend.h"
#include "platform/sound/squarewave.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace pc::headless {

uint8_t shown[200][640];

namespace {

struct Scheduled {
    int64_t ms;
    std::function<void()> action;
};

// A machine on which every poll takes a millisecond and every wait ends on time.
class HeadlessBackend final : public Backend {
  public:
    int64_t now = 0;
    int64_t calendarAtZero = 1000000000;
    bool hasEnd = false;
    int64_t end = 0;
    std::vector<Scheduled> pending; // in time order, equal times in the order given
    std::vector<SoundChange> log;
    int loggedHz = 0;
    int presentCount = 0;
    bool watched = true;
    std::function<void(const SoundChange&)> hook;

    // With now at 10, a target of 20 and actions at 12 and 15, they run at 12 and 15 and the clock
    // ends at 20. An action may queue another: one for 18 still runs in this same call.
    void advanceTo(int64_t target) {
        while (!pending.empty() && pending.front().ms <= target) {
            Scheduled s = std::move(pending.front());
            // Taken out before it runs, since the action may itself change pending.
            pending.erase(pending.begin());
            // An action queued for a time already past runs late; the clock never goes back for
            // it.
            if (s.ms > now) now = s.ms;
            s.action();
        }
        if (target > now) now = target;
        if (hasEnd && pending.empty() && now >= end) requestQuit();
    }

    void open() override {}
    void close() override {}
    void pollInput() override { advanceTo(now + 1); }
    void waitUntil(int64_t us) override {
        if (us != WAIT_FOREVER) {
            // Rounded up, so that micros() has reached us on return: 1001 becomes 2 ms, 2000 stays
            // 2.
            advanceTo((us + 999) / 1000);
        } else if (!pending.empty()) {
            advanceTo(pending.front().ms);
        } else {
            // Nothing can ever arrive: the run is over.
            if (hasEnd && end > now) now = end;
            requestQuit();
        }
    }
    void present(const Region& r) override {
        // Both corners of the region are inclusive.
        for (int y = r.y1; watched && y <= r.y2; ++y)
            std::memcpy(&shown[y][r.x1], &framebuffer[y][r.x1],
                        static_cast<size_t>(r.x2 - r.x1 + 1));
        ++presentCount;
    }
    int64_t micros() override { return now * 1000; }
    int64_t calendarSeconds() override { return calendarAtZero + now / 1000; }
    void speaker(uint32_t divisor, int64_t) override {
        int hz = static_cast<int>(std::lround(audibleHz(divisor)));
        // Divisors that round to the same frequency make one entry, and silence at the start makes
        // none.
        if (hz == loggedHz) return;
        loggedHz = hz;
        log.push_back({now, hz});
        if (hook) hook(log.back());
    }
    bool sleepsWhenIdle() const override { return false; }
};

HeadlessBackend instance;

} // namespace

void install() {
    instance.now = 0;
    instance.calendarAtZero = 1000000000;
    instance.hasEnd = false;
    instance.pending.clear();
    instance.log.clear();
    instance.loggedHz = 0;
    instance.presentCount = 0;
    instance.watched = true;
    instance.hook = nullptr;
    std::memset(shown, 0, sizeof shown);
    setBackend(&instance);
    resetQuit();
    resetPlatformState();
}

void unwatched() {
    instance.watched = false;
}

int64_t nowMs() {
    return instance.now;
}
void setCalendar(int64_t secondsAtZero) {
    instance.calendarAtZero = secondsAtZero;
}

void at(int64_t ms, std::function<void()> action) {
    auto it = instance.pending.begin();
    while (it != instance.pending.end() && it->ms <= ms) ++it;
    // Goes in after those of equal time, which keeps the order that advanceTo relies on.
    instance.pending.insert(it, {ms, std::move(action)});
}
size_t pendingActions() {
    return instance.pending.size();
}
void clearPending() {
    instance.pending.clear();
}

void endAt(int64_t ms) {
    instance.hasEnd = true;
    instance.end = ms;
}

const std::vector<SoundChange>& soundLog() {
    return instance.log;
}
void onSoundChange(std::function<void(const SoundChange&)> hook) {
    instance.hook = std::move(hook);
}

int presents() {
    return instance.presentCount;
}

} // namespace pc::headless
