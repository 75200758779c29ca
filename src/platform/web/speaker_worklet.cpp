// The speaker for the browser's audio thread: the same square wave, built on its own as a small
// WebAssembly module that speaker-worklet.js runs in an AudioWorklet, off the page's thread.
#include "platform/sound/squarewave.h"

#include <cstdint>

namespace {

pc::SquareWave wave;
int16_t samples[1024];
float out[1024];

} // namespace

extern "C" {

__attribute__((used)) void wave_change(double us, int divisor, double arrivedUs) {
    wave.change(static_cast<int64_t>(us), static_cast<uint32_t>(divisor),
                static_cast<int64_t>(arrivedUs));
}

__attribute__((used)) void wave_late(double us) {
    wave.noteLate(static_cast<int64_t>(us));
}

__attribute__((used)) void wave_volume(int percent) {
    wave.setVolume(percent);
}

// The next n samples (at most 1024) as floats, asked for at moment nowUs of the page's clock.
__attribute__((used)) float* wave_mix(int n, double nowUs) {
    n = n < 0 ? 0 : n > 1024 ? 1024 : n;
    wave.mix(samples, n, static_cast<int64_t>(nowUs));
    for (int i = 0; i < n; ++i) out[i] = samples[i] / 32768.0f;
    return out;
}

} // extern "C"
