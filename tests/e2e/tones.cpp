// The tones in a recording of the speaker: raw signed 16-bit mono samples at 48 kHz, as parec
// writes them. A line a tone: its start and its length in milliseconds from the first sample;
// a tone is louder than an eighth of the game's amplitude, with gaps under 2 ms joined, and one
// cut off by the recording's end is left out.
//   tones RECORDING.raw
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tones RECORDING.raw\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) return 2;
    std::vector<int16_t> s;
    int16_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, sizeof chunk[0], 4096, f)) > 0;)
        s.insert(s.end(), chunk, chunk + n);
    std::fclose(f);
    constexpr double PER_MS = 48.0;
    constexpr size_t JOIN = 96;
    size_t start = 0, last = 0;
    bool in = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) < 500) continue;
        if (in && i - last > JOIN) {
            std::printf("%.1f %.1f\n", start / PER_MS, (last + 1 - start) / PER_MS);
            in = false;
        }
        if (!in) start = i, in = true;
        last = i;
    }
    if (in && last + JOIN < s.size())
        std::printf("%.1f %.1f\n", start / PER_MS, (last + 1 - start) / PER_MS);
    return 0;
}
