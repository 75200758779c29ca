#include "platform/sound/squarewave.h"

#include "platform/time/pit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc {
namespace {

// A change lands this far beyond the latency the card needs, to absorb the clock's jitter.
constexpr int64_t MARGIN_US = 2000;
// A card whose lead falls this much from one call to the next has stopped (the process was
// stopped, the machine slept, the sound server started late): what it missed is dropped.
constexpr int64_t STALL_US = 100000;
// The latency is looked at over two windows of this length.
constexpr int64_t WINDOW_US = 500000;
// A latency more than this above what the card needs is lowered, but only once the speaker
// has been silent this long, so no tone or gap between tones changes its length.
constexpr int64_t SLACK_US = 10000;
constexpr int64_t QUIET_US = 1000000;

// Changes handed over a moment late (a wake-up's lateness) get room for twice that, and for
// 2.5 ms at the least: the game's waits overrun by up to a millisecond (a wait is never rounded
// down), and on a machine whose every core is busy a thread of raised priority still wakes up to
// 4 or 5 ms late now and then; room that grew as such wake-ups came would move a tone. Changes
// held up for longer (a busy page) may come later still, so the room grows in steps of 100 ms,
// and a few raises cover what the page does.
constexpr int64_t roomForLate(int64_t late) {
    const int64_t step = SquareWave::samplesOf(100000);
    late = std::max(late, SquareWave::samplesOf(2500));
    return late <= SquareWave::samplesOf(10000) ? 2 * late
                                                : (late * 3 / 2 + step - 1) / step * step;
}

// The band-limited unit step, as a windowed-sinc low-pass filter below 0.45 of the sample rate
// makes it (a Blackman window over 2 x KERNEL_HALF samples), sampled PHASES times a sample from
// -KERNEL_HALF to KERNEL_HALF. Everything of a square wave above the filter's stop band (about
// 26 kHz) is gone, so nothing folds back below 22 kHz.
constexpr int K = SquareWave::KERNEL_HALF;
constexpr int PHASES = 64;
struct StepTable {
    float s[2 * K * PHASES + 1];
    StepTable() {
        constexpr double CUTOFF = 0.45, PI = 3.14159265358979323846;
        constexpr int FINE = 16; // integration steps per table step
        auto h = [](double t) {
            const double x = 2 * CUTOFF * t;
            const double sinc = x == 0 ? 1 : std::sin(PI * x) / (PI * x);
            const double w = 0.42 + 0.5 * std::cos(PI * t / K) + 0.08 * std::cos(2 * PI * t / K);
            return 2 * CUTOFF * sinc * w;
        };
        const double dt = 1.0 / (PHASES * FINE);
        double sum = 0, prev = h(-K);
        s[0] = 0;
        for (int j = 1; j <= 2 * K * PHASES; ++j) {
            for (int f = 1; f <= FINE; ++f) {
                const double v = h(-K + ((j - 1) * FINE + f) * dt);
                sum += (prev + v) * dt / 2;
                prev = v;
            }
            s[j] = static_cast<float>(sum);
        }
        for (float& v : s) v = static_cast<float>(v / sum); // the whole step is exactly 1
    }
    // The band-limited step at t samples after the edge, less the ideal one.
    double residual(double t) const {
        const double at = (t + K) * PHASES;
        const int j = std::clamp(static_cast<int>(at), 0, 2 * K * PHASES - 1);
        const double f = at - j;
        return s[j] + (s[j + 1] - s[j]) * f - (t >= 0 ? 1 : 0);
    }
};
const StepTable& steps() {
    static const StepTable table;
    return table;
}

} // namespace

double audibleHz(uint32_t d) {
    if (d == 0) return 0;
    double hz = static_cast<double>(SPEAKER_HZ) / d;
    return hz >= 20000 ? 0 : hz;
}

bool SquareWave::change(int64_t us, uint32_t divisor, int64_t arrivedUs) {
    if (count == QUEUE) return false;
    changes[(head + count) % QUEUE] = {us, divisor,
                                       samplesOf(std::max<int64_t>(arrivedUs - us, 0))};
    ++count;
    return true;
}

void SquareWave::noteLate(int64_t us) {
    lateMax[0] = std::max(lateMax[0], samplesOf(std::max<int64_t>(us, 0)));
}

void SquareWave::setVolume(int percent) {
    scale = std::clamp(percent, 0, 100) / 100.0;
}

// The latency stays as it is unless a change would land in what was already played (at once),
// the card has stopped (at once, dropping what it missed), or it has long had too little or
// too much room while nothing sounded.
void SquareWave::track(int64_t nowUs, int64_t leadAfter, int samples) {
    int64_t late = 0;
    for (; seen < count; ++seen) late = std::max(late, changes[(head + seen) % QUEUE].lateSamples);
    if (nowUs - bucketStartUs >= WINDOW_US) {
        leadMax[1] = leadMax[0];
        lateMax[1] = lateMax[0];
        leadMax[0] = leadAfter;
        lateMax[0] = 0;
        bucketStartUs = nowUs;
    }
    // A card's first request after it started is written before it plays (a server may take
    // a while to begin): how far ahead it asks is measured from the next one on.
    if (starting) leadMax[0] = leadMax[1] = leadAfter;
    starting = false;
    leadMax[0] = std::max(leadMax[0], leadAfter);
    lateMax[0] = std::max(lateMax[0], late);
    int64_t leadMost = std::max(leadMax[0], leadMax[1]);
    int64_t lateMost = std::max(lateMax[0], lateMax[1]);
    // The latency a change needs at the least, with room for the latest wake-ups.
    const auto need = [&] { return leadMost + roomForLate(lateMost) + samplesOf(MARGIN_US); };
    const bool stalled = started && !resuming && leadAfter < lastLeadAfter - samplesOf(STALL_US);
    // A tone under way as the card stopped was cut there: the rest of it is not played
    // afterwards, to run on into whatever comes next.
    if (stalled) playing = 0;
    if (!started || resuming || stalled) {
        leadMax[0] = leadMax[1] = leadMost = leadAfter;
        lateMax[1] = lateMax[0];
        lateMost = lateMax[0];
        // A card that paused through a short silence keeps its latency, so the gap between
        // tones keeps its length; after a long one the latency is set afresh, as it is lowered
        // after a silence on a card that runs.
        const bool keep = started && resuming && sounded && nowUs - quietSinceUs < QUIET_US;
        offset = keep ? leadAfter + offset - lastLeadAfter : need();
        sounded = sounded && keep;
        settling = keep;
        keeping = keeping && keep;
        started = starting = true;
        resuming = false;
    } else if (held >= 0) {
        // The card runs: what it holds says exactly how far after its moment a change is heard,
        // where the moment it asks says so only roughly (a server asks at its own pace, and a
        // busy thread answers late). At its first request after a start the latency goes back
        // to where it stood by that measure. Between starts it moves by a sample a request,
        // which no ear can tell: down while it has more room than a change needs (a start
        // leaves some), and after the card's clock, which runs a little fast or slow against
        // ours (a tenth of a millisecond a second is usual) and would otherwise carry it away,
        // or use up the room and raise it all at once in the middle of a level.
        const int64_t after = offset - leadAfter + held + samples;
        if (settling) {
            offset += heardAfter - after;
        } else if (keeping) {
            if (offset > need()) --heardAfter;
            offset = std::max(offset + std::clamp<int64_t>(heardAfter - after, -1, 1),
                              std::min(offset, need()));
        } else {
            heardAfter = after;
        }
        keeping = true;
        settling = false;
    }
    held = -1;
    lastLeadAfter = leadAfter;
    if (count > 0 || audibleHz(playing) > 0) quietSinceUs = nowUs;
    // What a change needs at the least moves the latency at once; the room beyond it waits for
    // a silence, as lowering does, so that a tone or gap is never moved for room alone. Until
    // a tone has started since it was set, it is exactly what a change needs: a server's first
    // requests come at a pace of their own, and moving it moves nothing heard.
    const bool quiet = nowUs - quietSinceUs >= QUIET_US;
    if (leadMost + lateMost > offset || (!sounded && offset != need()) ||
        (quiet && (need() > offset || offset - need() > samplesOf(SLACK_US)))) {
        offset = need();
        // A tone the card comes late for (it began to play late) still starts whole, at once.
        if (!sounded && count > 0)
            offset = std::max(offset, generated - samplesOf(changes[head].us));
        keeping = false; // how far after its moment a change is heard is measured afresh
        sounded = sounded && !quiet;
    }
}

int64_t SquareWave::nextChangeIn() const {
    if (generated < landed + KERNEL_HALF) return landed + KERNEL_HALF - generated;
    if (count == 0) return -1;
    return std::max<int64_t>(samplesOf(changes[head].us) + offset - generated, 0) + KERNEL_HALF;
}

bool SquareWave::idle() const {
    return count == 0 && audibleHz(playing) == 0 && ringing == 0;
}

bool SquareWave::mayPause(int64_t queueSamples) const {
    return idle() && generated - lastSound >= queueSamples;
}

// A step of the ideal square `fraction` of a sample before the current one, made band-limited
// in the samples around it.
void SquareWave::edge(double height, double fraction) {
    const StepTable& table = steps();
    for (int k = 0; k < 2 * K; ++k)
        corrections[(at + k) % (2 * K)] += height * table.residual(k - K + fraction);
    ringing = 2 * K;
}

// The output flips every half of the divisor, counted exactly in integers, and keeps its phase
// across changes; each edge lands at its exact moment between samples, band-limited. Each
// change lands at the sample of the moment it was asked for plus the latency.
void SquareWave::mix(int16_t* out, int samples, int64_t nowUs) {
    track(nowUs, generated + samples - samplesOf(nowUs), samples);
    if (count == 0 && level == 0 && ringing == 0 && audibleHz(playing) == 0) {
        std::memset(out, 0, static_cast<size_t>(samples) * sizeof *out); // a silent speaker
        generated += samples;
        return;
    }
    for (int i = 0; i < samples; ++i, ++generated) {
        while (count > 0 && samplesOf(changes[head].us) + offset <= generated) {
            playing = changes[head].divisor;
            landed = generated;
            head = (head + 1) % QUEUE;
            --count;
            seen = std::max(seen - 1, 0);
        }
        const double hz = audibleHz(playing);
        double now = 0;
        if (hz > 0 && hz < SAMPLE_RATE / 2.0) {
            now = high ? AMPLITUDE : -AMPLITUDE;
            if (level == 0) edge(now, 0), sounded = true; // a tone starts
            phase += SPEAKER_HZ;
            for (;;) {
                int64_t half =
                    static_cast<int64_t>(high ? (playing + 1) / 2 : playing / 2) * SAMPLE_RATE;
                if (phase < half) break;
                phase -= half;
                high = !high;
                edge(-2 * now, static_cast<double>(phase) / SPEAKER_HZ);
                now = -now;
            }
        } else if (level != 0) {
            edge(-level, 0); // a tone stops
        }
        level = now;
        const int c = at % (2 * K), d = at % K;
        const double y = (delayLine[d] + corrections[c]) * scale;
        corrections[c] = 0;
        delayLine[d] = level;
        at = (at + 1) % (2 * K);
        if (ringing > 0) --ringing;
        if (y != 0) lastSound = generated;
        out[i] = static_cast<int16_t>(std::lround(std::clamp(y, -32767.0, 32767.0)));
    }
}

} // namespace pc
