/*
 * Keeps one bounding rectangle around all marked changes, meaningful only while the dirty flag is
 * set.
 */
#include "platform/seam/screen.h"

#include "platform/seam/activity.h"

#include <algorithm>

namespace pc {

uint8_t framebuffer[SCREEN_H][SCREEN_W];
bool framebufferDirty = true;
uint64_t drawnPixels = 0;
Region dirtyRegion = {0, 0, SCREEN_W - 1, SCREEN_H - 1};

void markDirty(int x1, int y1, int x2, int y2) {
    noteActivity();
    // With the flag clear the old rectangle is stale, so it is replaced, not widened.
    if (!framebufferDirty) {
        dirtyRegion = {x1, y1, x2, y2};
        framebufferDirty = true;
        return;
    }
    // Marks spanning x 0 to 9 and 20 to 29 join as 0 to 29, gap included.
    dirtyRegion = {std::min(dirtyRegion.x1, x1), std::min(dirtyRegion.y1, y1),
                   std::max(dirtyRegion.x2, x2), std::max(dirtyRegion.y2, y2)};
}

void invalidateScreen() {
    dirtyRegion = {0, 0, SCREEN_W - 1, SCREEN_H - 1};
    framebufferDirty = true;
}

} // namespace pc
