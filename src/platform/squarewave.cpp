#include "squarewave.h"

#include "backend.h"

#include <cstring>

namespace pc {

bool SquareWave::change(int64_t us, uint32_t divisor) {
    if (count == QUEUE) return false;
    changes[(head + count) % QUEUE] = {us, divisor};
    ++count;
    return true;
}

// The output flips every half of the divisor, counted exactly in integers, and keeps its phase
// across changes. Each change lands at the sample of the moment it was asked for plus a
// constant latency: the generator's greatest recent lead over the wall clock (it follows a
// rise at once and a fall slowly, so bursts of callbacks and a drifting sound card clock never
// make a change late), plus a margin of two buffers.
void SquareWave::mix(int16_t* out, int samples, int64_t nowUs) {
    const double nowSample = static_cast<double>(nowUs) * SAMPLE_RATE / 1e6;
    const double lead = static_cast<double>(generated) - nowSample;
    peakLead = generated == 0 || lead > peakLead ? lead : peakLead + (lead - peakLead) / 256;
    const double offset = peakLead + 2.0 * samples;
    if (count == 0 && audibleHz(playing) == 0) {
        std::memset(out, 0, static_cast<size_t>(samples) * sizeof *out); // a silent speaker
        generated += samples;
        return;
    }
    for (int i = 0; i < samples; ++i, ++generated) {
        while (count > 0 && static_cast<double>(changes[head].us) * SAMPLE_RATE / 1e6 + offset <=
                                static_cast<double>(generated)) {
            playing = changes[head].divisor;
            head = (head + 1) % QUEUE;
            --count;
        }
        double hz = audibleHz(playing);
        if (hz <= 0 || hz >= SAMPLE_RATE / 2.0) {
            out[i] = 0;
            continue;
        }
        phase += SPEAKER_HZ;
        for (;;) {
            int64_t half =
                static_cast<int64_t>(high ? (playing + 1) / 2 : playing / 2) * SAMPLE_RATE;
            if (phase < half) break;
            phase -= half;
            high = !high;
        }
        out[i] = high ? AMPLITUDE : static_cast<int16_t>(-AMPLITUDE);
    }
}

} // namespace pc
