#include "headless.h"

#include "../backend.h"

#include <cmath>
#include <utility>

namespace pc::headless {
namespace {

struct Scheduled {
    int64_t ms;
    std::function<void()> action;
};

class HeadlessBackend final : public Backend {
  public:
    int64_t now = 0;
    int64_t calendarAtZero = 1000000000;
    bool hasEnd = false;
    int64_t end = 0;
    std::vector<Scheduled> pending; // in time order, equal times in the order given
    std::vector<SoundChange> log;
    int loggedHz = 0;
    std::function<void(const SoundChange&)> hook;

    void advanceTo(int64_t target) {
        while (!pending.empty() && pending.front().ms <= target) {
            Scheduled s = std::move(pending.front());
            pending.erase(pending.begin());
            if (s.ms > now) now = s.ms;
            s.action();
        }
        if (target > now) now = target;
        if (hasEnd && pending.empty() && now >= end) requestQuit();
    }

    void open() override {}
    void close() override {}
    void poll() override { advanceTo(now + 1); }
    void sleepMs(int ms) override { advanceTo(now + ms); }
    void waitForKey() override {
        while (keyBufferEmpty() && !quitRequested()) {
            if (pending.empty()) {
                // Nothing can ever arrive: the run is over.
                if (hasEnd && end > now) advanceTo(end);
                requestQuit();
            } else {
                advanceTo(pending.front().ms);
            }
        }
    }
    int64_t micros() override { return now * 1000; }
    int64_t calendarSeconds() override { return calendarAtZero + now / 1000; }
    void speaker(uint32_t divisor) override {
        int hz = static_cast<int>(std::lround(audibleHz(divisor)));
        if (hz == loggedHz) return;
        loggedHz = hz;
        log.push_back({now, hz});
        if (hook) hook(log.back());
    }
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
    instance.hook = nullptr;
    setBackend(&instance);
    resetQuit();
    resetPlatformState();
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
    instance.pending.insert(it, {ms, std::move(action)});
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

} // namespace pc::headless
