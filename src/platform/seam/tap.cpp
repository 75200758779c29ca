/*
 * current is never null: passThrough stands in, so tap() needs no check.
 */
#include "platform/seam/tap.h"

namespace pc {
namespace {

Tap passThrough;
Tap* current = &passThrough;

} // namespace

void setTap(Tap* t) {
    current = t ? t : &passThrough;
}
Tap& tap() {
    return *current;
}

} // namespace pc
