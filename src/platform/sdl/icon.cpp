#include "icon.h"

#include <algorithm>
#include <cmath>

namespace pc::sdl {
namespace {

constexpr double GRID_FROM = 0.12, GRID_TO = 0.88, CELL = (GRID_TO - GRID_FROM) / 3;

double cellCentre(int i) {
    return GRID_FROM + CELL * (i + 0.5);
}

// What covers the point (x, y) of the unit square: 0 outside, 1 the dark tile, 2 a lit pixel,
// 3 an unexplored square's hatching where it is too small to draw its dots.
int shade(double x, double y, double line, bool dots) {
    // The tile: a square with rounded corners.
    const double r = 0.14;
    const double cx = std::clamp(x, r, 1 - r), cy = std::clamp(y, r, 1 - r);
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) return 0;
    if (x < GRID_FROM - line / 2 || x > GRID_TO + line / 2 || y < GRID_FROM - line / 2 ||
        y > GRID_TO + line / 2)
        return 1;
    // Grid lines.
    for (int i = 0; i <= 3; ++i) {
        const double at = GRID_FROM + CELL * i;
        if (std::fabs(x - at) <= line / 2 || std::fabs(y - at) <= line / 2) return 2;
    }
    const int col = std::min(2, static_cast<int>((x - GRID_FROM) / CELL));
    const int row = std::min(2, static_cast<int>((y - GRID_FROM) / CELL));
    const double dx = x - cellCentre(col), dy = y - cellCentre(row);
    const double d = std::sqrt(dx * dx + dy * dy);
    if (row == 0 && col == 0) return d <= CELL * 0.32 ? 2 : 1;                    // the player
    if (row == 2 && col == 2) return d <= CELL * 0.32 && d >= CELL * 0.2 ? 2 : 1; // the exit
    // The close-dot hatching of unexplored squares: dots on a staggered lattice.
    if (!dots) return 3;
    const double step = CELL / 3.5;
    const double u = (x - GRID_FROM) / step, v = (y - GRID_FROM) / step;
    const double shift = static_cast<int>(std::floor(v)) % 2 ? 0.5 : 0;
    const double du = u + shift - std::floor(u + shift) - 0.5, dv = v - std::floor(v) - 0.5;
    return du * du + dv * dv <= 0.035 ? 2 : 1;
}

// The small sizes (16 and 32 pixels, as the Start menu, a title bar and Explorer's lists show
// them) drawn pixel by pixel, as the game draws its own squares, rather than scaled down into
// grey: the grid one pixel wide, the player a dot, the exit a ring, the other squares dotted.
// 0 outside, 1 the dark tile, 2 a lit pixel.
int pixelShade(int x, int y, int size) {
    const int last = size - 1;
    // The tile, its corners cut.
    const int cx = std::clamp(x, 1, last - 1), cy = std::clamp(y, 1, last - 1);
    if (x != cx && y != cy) return 0;
    const int cell = size == 16 ? 4 : 8, from = size == 16 ? 2 : 4;
    const int u = x - from, v = y - from;
    if (u < 0 || v < 0 || u > 3 * cell || v > 3 * cell) return 1;
    if (u % cell == 0 || v % cell == 0) return 2; // the grid
    const int col = u / cell, row = v / cell, du = u % cell - cell / 2, dv = v % cell - cell / 2;
    const int d2 = du * du + dv * dv;
    if (row == 0 && col == 0) return d2 <= (size == 16 ? 1 : 4) ? 2 : 1; // the player
    if (row == 2 && col == 2)
        return (size == 16 ? d2 >= 1 : d2 >= 4 && d2 <= 8) ? 2 : 1; // the exit
    return size == 16 ? (du == 0 && dv == 0 ? 2 : 1)
                      : ((u + 2 * (v / 2 % 2)) % 4 == 2 && v % 2 == 0 ? 2 : 1);
}

} // namespace

std::vector<uint8_t> drawIcon(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    if (size == 16 || size == 32) {
        for (int py = 0; py < size; ++py)
            for (int px = 0; px < size; ++px) {
                const int s = pixelShade(px, py, size);
                uint8_t* p = &rgba[(static_cast<size_t>(py) * size + px) * 4];
                p[0] = p[1] = p[2] = s == 2 ? 255 : 16;
                p[3] = s ? 255 : 0;
            }
        return rgba;
    }
    const double line = std::max(1.0 / size, 0.022);
    constexpr int SUB = 4; // samples a pixel side, for smooth edges
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int covered = 0, lit = 0;
            for (int sy = 0; sy < SUB; ++sy)
                for (int sx = 0; sx < SUB; ++sx) {
                    const int s = shade((px + (sx + 0.5) / SUB) / size,
                                        (py + (sy + 0.5) / SUB) / size, line, size >= 48);
                    covered += s > 0;
                    lit += s == 2 ? 4 : s == 3 ? 1 : 0; // the hatching at a quarter
                }
            lit /= 4;
            uint8_t* p = &rgba[(static_cast<size_t>(py) * size + px) * 4];
            const uint8_t v = covered ? static_cast<uint8_t>(16 + 239 * lit / covered) : 0;
            p[0] = p[1] = p[2] = v;
            p[3] = static_cast<uint8_t>(255 * covered / (SUB * SUB));
        }
    return rgba;
}

} // namespace pc::sdl
