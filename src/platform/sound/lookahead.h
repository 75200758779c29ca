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
    // How it keeps the card: the wave mixed `near` samples ahead of what plays, at steps at most
    // `stepUs` apart, and just as a change or the end of a guessed tone comes within `near` of
    // what plays; the guess written up to `ahead` samples beyond what plays once it is down to
    // `refill`.
    struct Keeping {
        int64_t near, stepUs, ahead, refill;
    };
    explicit Lookahead(const Keeping& k) : keeping(k) {}

    // What to write to the card: samples from stream position `from` on, over whatever it
    // holds there.
    struct Write {
        int64_t from = 0;
        std::vector<int16_t> samples;
    };
    struct Step {
        std::vector<Write> writes;
        int64_t nextUs; // how soon the next step is due
    };

    // The card starts afresh, the wave's next sample at stream position `position` (a card
    // that was stopped and dropped what it held), and plays from there at the first step.
    void restart(const SquareWave& wave, int64_t position, int64_t nowUs);
    // A step at nowUs, where the card's timing says it plays stream position `told` (negative
    // until it has told): the wave mixed up to near ahead of what plays, the card written
    // again from the first sample that differs from what it holds, and the guess topped up.
    Step step(SquareWave& wave, int64_t told, int64_t nowUs);
    // Where the card has been written up to, and where the wave has been mixed up to.
    int64_t end() const { return mixedTo + static_cast<int64_t>(ahead.size()); }
    int64_t mixed() const { return mixedTo; }

  private:
    void advance(Step& s, SquareWave& wave, int64_t playing, bool tell, int64_t nowUs);
    void guess(Write& w, int64_t upTo);
    int64_t dueUs(const SquareWave& wave, int64_t playing) const;

    Keeping keeping;
    int64_t mixedTo = 0;        // the stream position of the wave's next sample
    std::vector<int16_t> ahead; // what the card holds from mixedTo on, as guessed
    SquareWave guesser;         // the wave as it would go on from end() if nothing changed
    int64_t guesserUs = 0;      // the moment the guesser's next request stands for
    bool guessQuiet = false;    // the guess has gone quiet, however the guesser goes on
    int64_t quietAt = 0;        // from there
    int steps = 0;
    int64_t startedAt = 0, startedUs = -1;   // where the card started, and its first step
    int64_t lastPlayed = 0, lastStepUs = -1; // what played at the last step, and when
};

} // namespace pc
