#include "platform/sound/lookahead.h"

#include <algorithm>

namespace pc {
namespace {

// No card is asked to hold more than this at once, whatever it asks for.
constexpr int64_t MOST_AHEAD = SquareWave::SAMPLE_RATE;
// The wave is told what the card holds at every other step.
constexpr int TELL_EVERY = 2;
// A tone is guessed to go on only this far beyond the wave, so that a game that stops (or
// whose timer does) leaves no tone droning on through all the card holds; where it goes on
// beyond, the card is written again there, as for a change. It covers a whole beep of 3 ticks.
constexpr int64_t TONE_GUESSED = SquareWave::SAMPLE_RATE * 180 / 1000;

// A step never follows the last sooner: what plays moves on meanwhile.
constexpr int64_t MIN_STEP_US = 1000;

} // namespace

void Lookahead::restart(const SquareWave& wave, int64_t position, int64_t nowUs) {
    mixedTo = startedAt = position;
    startedUs = lastStepUs = -1;
    ahead.clear();
    guesser = wave;
    guesserUs = nowUs;
    guessQuiet = false;
}

Lookahead::Step Lookahead::step(SquareWave& wave, int64_t told, int64_t nowUs) {
    if (startedUs < 0) startedUs = nowUs;
    // Until the card's timing has come, it is taken to play from where it started, as it
    // started. It plays no faster than the clock and stops where its samples end, whatever a
    // timing that has not caught up since the game was stopped says.
    int64_t playing = told >= 0 ? told : startedAt + SquareWave::samplesOf(nowUs - startedUs);
    playing = std::min(playing, end());
    // (A sample and a fifth of a percent to spare: the bound is rounded down at every step, and
    // a card's clock runs a little fast; held back by them, the wave fell a millisecond a
    // second behind what played.)
    if (lastStepUs >= 0) {
        const int64_t ran = SquareWave::samplesOf(nowUs - lastStepUs);
        playing = std::min(playing, lastPlayed + ran + ran / 500 + 1);
    }
    // Only a timing believed is passed on to the wave, which keeps what it measures.
    const bool believed = told >= 0 && told == playing;
    lastPlayed = playing;
    lastStepUs = nowUs;
    Step s;
    advance(s, wave, playing, believed, nowUs);
    if (end() - playing < keeping.refill) {
        Write w;
        w.from = end();
        guess(w, std::min(playing + keeping.ahead, mixedTo + MOST_AHEAD));
        if (!w.samples.empty()) s.writes.push_back(std::move(w));
    }
    s.nextUs = dueUs(wave, playing);
    return s;
}

// The wave is mixed again at the latest a step from now, and as soon as what it makes next
// differs from the guess (a waiting change lands, or a tone sounds on where its guess went
// quiet) within `near` of what plays: each is then written `near` ahead of what plays, beyond
// what the card has taken in, whenever it comes.
int64_t Lookahead::dueUs(const SquareWave& wave, int64_t playing) const {
    const int64_t in = wave.nextChangeIn();
    int64_t differs = in < 0 ? -1 : mixedTo + in;
    if (guessQuiet && !wave.idle() && (differs < 0 || quietAt < differs)) differs = quietAt;
    if (differs < 0) return keeping.stepUs;
    const int64_t us = (differs - keeping.near - playing) * 1000000 / SquareWave::SAMPLE_RATE;
    return std::clamp<int64_t>(us, MIN_STEP_US, keeping.stepUs);
}

void Lookahead::advance(Step& s, SquareWave& wave, int64_t playing, bool tell, int64_t nowUs) {
    const int64_t near = keeping.near;
    // A card that ran on far beyond the wave (the game was stopped) is caught up with at once:
    // the wave sees a card that stopped, and what it missed is not made up.
    if (playing + near - mixedTo > 4 * near) mixedTo = playing, ahead.clear();
    const int64_t n = std::min(playing + near - mixedTo, MOST_AHEAD);
    if (n <= 0) return;
    std::vector<int16_t> made(static_cast<size_t>(n));
    // The wave follows the card's clock by a sample each time it is told what the card holds,
    // and a sound server's timing wanders by a millisecond or so between its updates: told at
    // every step, a hundred times a second, it moved the gap between two beeps by as much.
    if (++steps % TELL_EVERY == 0 && tell) wave.cardHolds(mixedTo - playing);
    wave.mix(made.data(), static_cast<int>(n), nowUs);
    const auto guessed = static_cast<std::ptrdiff_t>(std::min(ahead.size(), made.size()));
    const auto same =
        std::mismatch(made.begin(), made.begin() + guessed, ahead.begin()).first - made.begin();
    const int64_t oldEnd = end();
    if (same == static_cast<std::ptrdiff_t>(made.size())) { // as guessed
        ahead.erase(ahead.begin(), ahead.begin() + same);
        mixedTo += n;
        return;
    }
    Write w;
    w.from = mixedTo + same;
    w.samples.assign(made.begin() + same, made.end());
    mixedTo += n;
    ahead.clear();
    guesser = wave;
    guesserUs = nowUs;
    guessQuiet = false;
    guess(w, oldEnd);
    s.writes.push_back(std::move(w));
}

// The guesser is asked as the card would ask the wave: a step at a time, a step's time apart.
void Lookahead::guess(Write& w, int64_t upTo) {
    const int64_t step = SquareWave::samplesOf(keeping.stepUs);
    std::vector<int16_t> chunk(static_cast<size_t>(step));
    while (end() < upTo) {
        const int64_t k = std::min(step, upTo - end());
        guesserUs += k * 1000000 / SquareWave::SAMPLE_RATE;
        guesser.cardHolds(keeping.near - k);
        guesser.mix(chunk.data(), static_cast<int>(k), guesserUs);
        // Once the guess has gone quiet it stays so, until the wave is copied again.
        const int64_t quietFrom =
            guessQuiet ? 0 : std::clamp<int64_t>(mixedTo + TONE_GUESSED - end(), 0, k);
        if (!guessQuiet && quietFrom < k) quietAt = end() + quietFrom;
        guessQuiet = quietFrom < k;
        std::fill(chunk.begin() + quietFrom, chunk.begin() + k, int16_t{0});
        ahead.insert(ahead.end(), chunk.begin(), chunk.begin() + k);
        w.samples.insert(w.samples.end(), chunk.begin(), chunk.begin() + k);
    }
}

} // namespace pc
