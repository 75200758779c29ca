/*
 * One unsigned counter: after 4294967295 the next call brings it to 0.
 */
#include "platform/seam/activity.h"

namespace pc {
namespace {

uint32_t count = 0;

} // namespace

void noteActivity() {
    ++count;
}
uint32_t activityCount() {
    return count;
}

} // namespace pc
