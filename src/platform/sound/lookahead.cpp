#include "platform/sound/lookahead.h"

#include <algorithm>

namespace pc {
namespace {

// No card is asked to hold more than this at once, whatever it asks for.
constexpr int64_t MOST_AHEAD = SquareWave::SAMPLE_RATE;
// The wave is told what the card holds at every fourth step.
constexpr int TELL_EVERY = 4;
// A tone is guessed to go on only this far beyond the wave, so that a game that stops (or
// whose timer does) leaves no tone droning on through all the card holds.
constexpr int64_t TONE_GUESSED = SquareWave::SAMPLE_RATE * 60 / 1000;

} // namespace

void Lookahead::restart(const SquareWave& wave, int64_t position, int64_t nowUs) {
    mixedTo = position;
    ahead.clear();
    guesser = wave;
    guesserUs = nowUs;
}

Lookahead::Write Lookahead::advance(SquareWave& wave, int64_t playing, int64_t nowUs) {
    Write w;
    // A card that ran on far beyond the wave (the game was stopped) is caught up with at once:
    // the wave sees a card that stopped, and what it missed is not made up.
    if (playing + near - mixedTo > 4 * near) mixedTo = playing, ahead.clear();
    const int64_t n = std::min(playing + near - mixedTo, MOST_AHEAD);
    if (n <= 0) return w;
    std::vector<int16_t> made(static_cast<size_t>(n));
    // The wave follows the card's clock by a sample each time it is told what the card holds,
    // and a sound server's timing wanders by a millisecond or so between its updates: told at
    // every step, a hundred times a second, it moved the gap between two beeps by as much.
    if (++steps % TELL_EVERY == 0) wave.cardHolds(mixedTo - playing);
    wave.mix(made.data(), static_cast<int>(n), nowUs);
    const size_t guessed = std::min(ahead.size(), made.size());
    const size_t same = static_cast<size_t>(
        std::mismatch(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(guessed),
                      ahead.begin())
            .first -
        made.begin());
    const int64_t oldEnd = end();
    if (same == made.size()) { // as guessed
        ahead.erase(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(n));
        mixedTo += n;
        return w;
    }
    w.from = mixedTo + static_cast<int64_t>(same);
    w.samples.assign(made.begin() + static_cast<std::ptrdiff_t>(same), made.end());
    mixedTo += n;
    ahead.clear();
    guesser = wave;
    guesserUs = nowUs;
    guess(w, oldEnd);
    return w;
}

Lookahead::Write Lookahead::fill(int64_t upTo) {
    Write w;
    w.from = end();
    guess(w, std::min(upTo, mixedTo + MOST_AHEAD));
    return w;
}

// The guesser is asked as the card would ask the wave: a step at a time, a step's time apart.
void Lookahead::guess(Write& w, int64_t upTo) {
    std::vector<int16_t> chunk(static_cast<size_t>(step));
    while (end() < upTo) {
        const int64_t k = std::min(step, upTo - end());
        guesserUs += k * 1000000 / SquareWave::SAMPLE_RATE;
        guesser.cardHolds(near - k);
        guesser.mix(chunk.data(), static_cast<int>(k), guesserUs);
        const int64_t quietFrom = std::clamp<int64_t>(mixedTo + TONE_GUESSED - end(), 0, k);
        std::fill(chunk.begin() + quietFrom, chunk.begin() + k, int16_t{0});
        ahead.insert(ahead.end(), chunk.begin(), chunk.begin() + k);
        w.samples.insert(w.samples.end(), chunk.begin(), chunk.begin() + k);
    }
}

} // namespace pc
