#include "platform/sound/speaker.h"

#include "platform/seam/activity.h"
#include "platform/seam/backend.h"
#include "platform/time/clock.h"
#include "platform/time/pit.h"

namespace pc {
namespace {

uint32_t divisor = 0;

void setSpeaker(uint32_t d) {
    if (d == divisor) return;
    divisor = d;
    noteActivity();
    refreshSpeaker();
}

} // namespace

// The speaker takes the argument as the timer's 16-bit input; 18 Hz and below cannot be set.
void sound(int hz) {
    uint16_t f = static_cast<uint16_t>(hz);
    if (f <= 18) return;
    setSpeaker(SPEAKER_HZ / f);
}

void nosound() {
    setSpeaker(0);
}

// A replay watched faster or paused is silent: a tone at its own pitch would not fit it.
void refreshSpeaker() {
    backend().speaker(currentPace() == 1 ? divisor : 0, deviceMomentOf(stepMicros()));
}

uint32_t speakerDivisor() {
    return divisor;
}

void resetSpeaker() {
    divisor = 0;
}

} // namespace pc
