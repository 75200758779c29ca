/*
 * Resamples the picture in two passes through weight tables that resize builds for one output
 * size. prepare sums lit pixels across each source row into the rows cache, and emit sums those
 * down the columns and looks the result up in a 257-entry palette. The order is resize, prepare,
 * emit; scale does the last two in one call. Because rows persists between calls, a later update
 * can redo just the source rows that changed.
 */
#include "platform/draw/scaler.h"

#include <cmath>

#include <algorithm>
#include <cstddef>

namespace pc {

uint8_t coverageLevel(uint8_t channel, int i) {
    // Decodes with gamma 2.2, scales by the coverage and encodes again. Channel 255 at i = 128
    // gives 186, not 128.
    const double linear = std::pow(channel / 255.0, 2.2) * i / 256.0;
    return static_cast<uint8_t>(std::lround(255.0 * std::pow(linear, 1 / 2.2)));
}

void buildPalette(Rgb lit, int redShift, int greenShift, int blueShift, uint32_t opaque,
                  uint32_t (&palette)[257]) {
    for (int i = 0; i <= 256; ++i)
        palette[i] = opaque | static_cast<uint32_t>(coverageLevel(lit.r, i)) << redShift |
                     static_cast<uint32_t>(coverageLevel(lit.g, i)) << greenShift |
                     static_cast<uint32_t>(coverageLevel(lit.b, i)) << blueShift;
}

// Output pixel o covers source [o * srcN / outN, (o + 1) * srcN / outN); in units of 1/outN
// source pixels that is [o * srcN, (o + 1) * srcN), so the overlaps are exact integers.
void Scaler::build(int outN, int srcN, std::vector<Tap>& taps, std::vector<Span>& spans) {
    taps.clear();
    spans.assign(static_cast<std::size_t>(outN), {0, 0});
    for (int o = 0; o < outN; ++o) {
        int64_t start = static_cast<int64_t>(o) * srcN, end = start + srcN;
        Span& span = spans[static_cast<std::size_t>(o)];
        span.first = static_cast<int>(taps.size());
        int given = 0;
        // At 960 wide, output pixel 1 covers 640 to 1280 in these units: 320 from source pixel 0
        // and 320 from pixel 1, so each weighs 128.
        for (int64_t s = start / outN; s * outN < end && s < srcN; ++s) {
            int64_t lo = s * outN > start ? s * outN : start;
            int64_t hi = (s + 1) * outN < end ? (s + 1) * outN : end;
            int w = static_cast<int>((hi - lo) * 256 / srcN);
            taps.push_back({static_cast<int16_t>(s), static_cast<uint16_t>(w)});
            given += w;
        }
        // Division rounds the weights down, so the last tap takes the remainder to make the sum
        // exactly 256. At 480 high, output row 2 gets 102 and 153, and the 153 becomes 154.
        taps.back().weight = static_cast<uint16_t>(taps.back().weight + 256 - given);
        span.count = static_cast<int>(taps.size()) - span.first;
    }
}

void Scaler::resize(int width, int height) {
    outW = width;
    outH = height;
    build(width, 640, xTaps, xSpans);
    build(height, 200, yTaps, ySpans);
    rows.assign(static_cast<std::size_t>(200) * static_cast<std::size_t>(width), 0);
}

Scaler::Rect Scaler::scale(const uint8_t (&source)[200][640], uint32_t* out, int pitchPixels,
                           const uint32_t* palette, int sx1, int sy1, int sx2, int sy2) const {
    // Here out is pixel (0, 0) of the whole output, whereas emit expects the first pixel it is to
    // write; hence the offset.
    const Rect r = prepare(source, sx1, sy1, sx2, sy2);
    emit(out + static_cast<std::ptrdiff_t>(r.y) * pitchPixels + r.x, pitchPixels, palette, r, r.y,
         r.y + r.h - 1);
    return r;
}

Scaler::Rect Scaler::prepare(const uint8_t (&source)[200][640], int sx1, int sy1, int sx2,
                             int sy2) const {
    // Output pixels whose coverage reaches into the source rectangle.
    const int ox1 = sx1 * outW / 640, ox2 = std::min(outW - 1, ((sx2 + 1) * outW + 639) / 640);
    // The start is rounded down and the end up, then held to the last row, so no partly covered
    // output row is missed.
    const int oy1 = sy1 * outH / 200, oy2 = std::min(outH - 1, ((sy2 + 1) * outH + 199) / 200);
    for (int y = sy1; y <= sy2; ++y) {
        uint16_t* row = &rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(outW)];
        for (int x = ox1; x <= ox2; ++x) {
            const Span& s = xSpans[static_cast<std::size_t>(x)];
            unsigned sum = 0;
            for (int t = s.first; t < s.first + s.count; ++t)
                if (source[y][xTaps[static_cast<std::size_t>(t)].src])
                    sum += xTaps[static_cast<std::size_t>(t)].weight;
            row[x] = static_cast<uint16_t>(sum);
        }
    }
    return {ox1, oy1, ox2 - ox1 + 1, oy2 - oy1 + 1};
}

void Scaler::emit(uint32_t* out, int pitchPixels, const uint32_t* palette, const Rect& r, int y0,
                  int y1) const {
    for (int y = y0; y <= y1; ++y) {
        uint32_t* dst = out + static_cast<std::ptrdiff_t>(y - y0) * pitchPixels;
        const Span& s = ySpans[static_cast<std::size_t>(y)];
        for (int x = r.x; x < r.x + r.w; ++x) {
            unsigned sum = 0;
            for (int t = s.first; t < s.first + s.count; ++t) {
                const Tap& tap = yTaps[static_cast<std::size_t>(t)];
                sum += tap.weight *
                       rows[static_cast<std::size_t>(tap.src) * static_cast<std::size_t>(outW) +
                            static_cast<std::size_t>(x)];
            }
            // Both passes weigh to 256, so a fully lit pixel sums to 65536 and rounds to entry
            // 256, the last one.
            dst[x - r.x] = palette[(sum + 128) >> 8];
        }
    }
}

} // namespace pc
