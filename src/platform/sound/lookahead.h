// The wave for a card that holds far more than a key may wait for, and lets what it has not yet
// mixed be written over (a sound server asked for samples seldom): the wave is mixed only a
// little ahead of what the card plays, and the card is kept filled beyond that with what the
// wave would make if nothing changed. Where the wave then makes something else, from a change,
// the card is written again from there.
#pragma once
#include "platform/sound/squarewave.h"

#include <cstdint>
#include <vector>

namespace pc {

class Lookahead {
  public:
    // The wave is mixed up to nearSamples ahead of what the card plays, at steps about
    // stepSamples apart.
    Lookahead(int64_t nearSamples, int64_t stepSamples) : near(nearSamples), step(stepSamples) {}

    // What to write to the card: samples from stream position `from` on, over whatever it
    // holds there. Empty when there is nothing to write.
    struct Write {
        int64_t from = 0;
        std::vector<int16_t> samples;
    };

    // The card starts afresh, the wave's next sample at stream position `position` (a card
    // that was stopped and dropped what it held).
    void restart(const SquareWave& wave, int64_t position, int64_t nowUs);
    // The card plays stream position `playing` at nowUs: the wave is mixed up to near ahead of
    // it, and the card written again from the first sample that differs from what it holds.
    Write advance(SquareWave& wave, int64_t playing, int64_t nowUs);
    // The card asks to hold everything up to stream position `upTo`.
    Write fill(int64_t upTo);
    // Where the card has been written up to, and where the wave has been mixed up to.
    int64_t end() const { return mixedTo + static_cast<int64_t>(ahead.size()); }
    int64_t mixed() const { return mixedTo; }

  private:
    void guess(Write& w, int64_t upTo);

    int64_t near, step;
    int64_t mixedTo = 0;        // the stream position of the wave's next sample
    std::vector<int16_t> ahead; // what the card holds from mixedTo on, as guessed
    SquareWave guesser;         // the wave as it would go on from end() if nothing changed
    int64_t guesserUs = 0;      // the moment the guesser's next request stands for
    int steps = 0;
};

} // namespace pc
