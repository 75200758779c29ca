// What came out of a sound card: the stretches of tone in its samples.
#pragma once
#include "platform/sound/squarewave.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

// Where a stretch of tone starts, how many samples it lasts and how often it changes sign.
// A band-limited edge passes through zero and rings a little on either side, so a sample
// counts as sound above an eighth of the amplitude, and a stretch ends only at a silence longer
// than an edge.
struct ToneStretch {
    size_t start, length, flips;
};
inline std::vector<ToneStretch> toneStretches(const std::vector<int16_t>& s) {
    constexpr int LOUD = pc::SquareWave::AMPLITUDE / 8;
    constexpr size_t GAP = 2 * pc::SquareWave::KERNEL_HALF;
    std::vector<ToneStretch> found;
    size_t last = 0; // the last loud sample of the stretch being read
    int sign = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) <= LOUD) continue;
        const int now = s[i] > 0 ? 1 : -1;
        if (found.empty() || i - last > GAP) {
            found.push_back({i, 1, 0});
        } else {
            found.back().length = i - found.back().start + 1;
            if (now != sign) ++found.back().flips;
        }
        last = i;
        sign = now;
    }
    return found;
}

// A card as a sound server's stream is: 44 ms queued, asked for 12 ms at a time, played at the
// wall clock's pace, or `rate` times it, as a card's own clock runs. Once the wave lets it, it
// stops and drops its queue (all silence), and at the next change it starts again with a whole
// queue. A server like PulseAudio keeps `aheadUs` of the queue in its own mixing buffer, which a
// stream started again is asked for only at its next request; its requests are answered up to
// `lateUs` late, as a busy thread answers them, and it tells what it holds before each.
class PausingCard {
  public:
    static constexpr int64_t QUEUE_US = 44000, REQUEST_US = 12000;
    std::vector<int16_t> heard; // from the moment it opened on
    int requests = 0, pauses = 0;

    PausingCard(pc::SquareWave& wave, int64_t openedUs, int64_t aheadUs = 0, int64_t lateUs = 0,
                double rate = 1)
        : wave(wave), openedAt(openedUs), nextRequest(openedUs), ahead(aheadUs), late(lateUs),
          rate(rate) {}
    // The wall-clock moment the card played its sample n.
    double playedUs(size_t n) const {
        return static_cast<double>(openedAt) +
               static_cast<double>(n) * 1e6 / (pc::SquareWave::SAMPLE_RATE * rate);
    }
    // The card's own thread, up to wall-clock time us.
    void runTo(int64_t us) {
        for (; !paused && nextRequest <= us; nextRequest += REQUEST_US)
            request(nextRequest, 0, late);
        playTo(us);
    }
    void change(int64_t us, uint32_t divisor, int64_t arrivedUs) {
        runTo(arrivedUs);
        wave.change(us, divisor, arrivedUs);
        if (!paused) return;
        paused = false;
        request(arrivedUs, ahead, 0);
        nextRequest = arrivedUs + REQUEST_US;
    }

  private:
    void playTo(int64_t us) {
        for (auto until = static_cast<size_t>(
                 static_cast<double>(pc::SquareWave::samplesOf(us - openedAt)) * rate);
             heard.size() < until;) {
            heard.push_back(queue.empty() ? 0 : queue.front());
            if (!queue.empty()) queue.pop_front();
        }
    }
    // A request for the queue less shortUs, answered up to lateUs late (but the first, which
    // came as the card opened, and a start's, which we make ourselves, at once).
    void request(int64_t us, int64_t shortUs, int64_t lateUs) {
        playTo(us);
        std::vector<int16_t> fresh(static_cast<size_t>(std::max<int64_t>(
            pc::SquareWave::samplesOf(QUEUE_US - shortUs) - std::ssize(queue), 0)));
        seed = seed * 1103515245 + 12345;
        const int64_t answered =
            us + (lateUs && requests ? static_cast<int64_t>(seed >> 8) % (lateUs + 1) : 0);
        ++requests;
        if (ahead) wave.cardHolds(std::ssize(queue) - pc::SquareWave::samplesOf(answered - us));
        wave.mix(fresh.data(), static_cast<int>(fresh.size()), answered);
        queue.insert(queue.end(), fresh.begin(), fresh.end());
        if (!wave.mayPause(pc::SquareWave::samplesOf(QUEUE_US + REQUEST_US))) return;
        queue.clear();
        wave.paused();
        paused = true;
        ++pauses;
    }

    pc::SquareWave& wave;
    int64_t openedAt, nextRequest, ahead, late;
    double rate;
    uint32_t seed = 1;
    std::deque<int16_t> queue;
    bool paused = false;
};
