// The PC speaker as a square wave at 48 kHz, driven the way the PC's timer channel drives it,
// band-limited so that high tones do not fold back into audible tones below them.
#pragma once
#include <cstdint>

namespace pc {

// The frequency a timer divisor sounds at, 0 when nothing can be heard.
double audibleHz(uint32_t divisor);

class SquareWave {
  public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int16_t AMPLITUDE = 4000; // a full-scale square wave is harsh
    // The samples in `us` microseconds, rounded down.
    static constexpr int64_t samplesOf(int64_t us) { return us * SAMPLE_RATE / 1000000; }

    // A change of the timer divisor (0: silence) asked for at moment us of the game's clock,
    // handed over at arrivedUs of the wall clock. Returns false when the queue is full and the
    // change is dropped.
    bool change(int64_t us, uint32_t divisor, int64_t arrivedUs);
    bool change(int64_t us, uint32_t divisor) { return change(us, divisor, us); }
    // The next samples, as the sound card asks for them at wall-clock time nowUs.
    void mix(int16_t* out, int samples, int64_t nowUs);
    // Whoever hands the changes over has been held up this long (a busy page): later changes
    // may come as late, and the latency makes room for them.
    void noteLate(int64_t us);
    // 0 to 100 percent of the game's own loudness.
    void setVolume(int percent);
    // A card that keeps queueSamples queued may stop asking: nothing waits, nothing sounds, and
    // every sample it still holds is silence. A sound server then has nothing to wake us for.
    bool mayPause(int64_t queueSamples) const;
    // Nothing waits and nothing sounds: what comes next is silence until the next change.
    bool idle() const;
    // The card has stopped and dropped its queue; it asks again, for a whole queue, after the
    // next change. After a short silence the latency stays as it was, so the next tone is
    // heard as far after its moment as the last one; after a second or more it is set afresh.
    void paused() { resuming = true; }
    // What the card still holds, in samples, as it tells it just before a request (a sound
    // server's latency). Once a card that paused runs again, the latency is set back by it, so
    // the next tone is heard exactly as far after its moment as the last one, however the
    // server spreads its first requests. Told before each request; untold, the wave goes by
    // when the card asks alone.
    void cardHolds(int64_t samples) { held = samples; }
    // How far after its moment a change sounds, in samples, as the wave has it now.
    int64_t latencySamples() const { return offset; }
    // How many samples from the next one mixed the next change is through in what the wave
    // makes (it lands, and its edges come KERNEL_HALF samples later), as the latency stands
    // now; -1 when none waits or is on its way through.
    int64_t nextChangeIn() const;

    // The band-limited step's half-length: the output runs this many samples behind.
    static constexpr int KERNEL_HALF = 16;

  private:
    struct Change {
        int64_t us;
        uint32_t divisor;
        int64_t lateSamples; // how long after its moment it was handed over
    };
    void track(int64_t nowUs, int64_t leadAfter, int samples);
    void edge(double height, double fraction);

    static constexpr int QUEUE = 256;
    Change changes[QUEUE] = {};
    int head = 0, count = 0, seen = 0;
    uint32_t playing = 0; // the divisor sounding
    int64_t phase = 0;    // position in the current half period, in PIT ticks x SAMPLE_RATE
    bool high = true;
    double level = 0; // the ideal square's value now
    double scale = 1; // the volume
    int64_t generated = 0;
    int64_t lastSound = 0;         // the last sample that was not silence
    int64_t landed = -KERNEL_HALF; // the sample at which the last change landed
    bool resuming = false;
    bool sounded = false; // a tone started since the latency was last set afresh
    // The latency: a change lands at its moment's sample plus offset. It moves only when it
    // must, or by a sample at a time (see track), so every tone keeps its length.
    int64_t offset = 0;
    bool started = false, starting = false;
    int64_t lastLeadAfter = 0;
    int64_t held = -1;      // what the card says it holds, -1 when it does not say
    int64_t heardAfter = 0; // how far after its moment a change is heard, by what the card holds
    bool keeping = false;   // heardAfter is measured, and the latency follows the card to keep it
    bool settling = false;  // paused and started again, but not yet running
    int64_t bucketStartUs = 0, leadMax[2] = {}, lateMax[2] = {};
    int64_t quietSinceUs = 0; // the speaker silent with nothing queued since then
    // The band-limited edges: the ideal square delayed by KERNEL_HALF samples, and the
    // corrections that turn its steps into band-limited ones.
    double delayLine[KERNEL_HALF] = {};
    double corrections[2 * KERNEL_HALF] = {};
    int at = 0;
    int ringing = 0; // samples until the corrections have died away
};

} // namespace pc
