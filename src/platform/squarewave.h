// The PC speaker as a square wave at 48 kHz, driven the way the PC's timer channel drives it.
#pragma once
#include <cstdint>

namespace pc {

class SquareWave {
  public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int16_t AMPLITUDE = 4000; // a full-scale square wave is harsh

    // A change of the timer divisor (0: silence) asked for at a time on the wall clock.
    // Returns false when the queue is full and the change is dropped.
    bool change(int64_t us, uint32_t divisor);
    // The next samples, as the sound card asks for them at wall-clock time nowUs.
    void mix(int16_t* out, int samples, int64_t nowUs);

  private:
    struct Change {
        int64_t us;
        uint32_t divisor;
    };
    static constexpr int QUEUE = 256;
    Change changes[QUEUE] = {};
    int head = 0, count = 0;
    uint32_t playing = 0; // the divisor sounding
    int64_t phase = 0;    // position in the current half period, in PIT ticks x SAMPLE_RATE
    bool high = true;
    int64_t generated = 0; // samples handed out so far
    double peakLead = 0;   // how far generation runs ahead of the wall clock, in samples
};

} // namespace pc
