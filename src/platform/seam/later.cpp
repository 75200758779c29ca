/*
 * Keeps up to four distinct tasks, in no lasting order, and retries each until it returns true.
 */
#include "platform/seam/later.h"

namespace pc {
namespace {

constexpr int MOST_TASKS = 4;
LaterTask tasks[MOST_TASKS];
int count = 0;

} // namespace

void doLater(LaterTask task) {
    for (int i = 0; i < count; ++i)
        if (tasks[i] == task) return;
    if (count < MOST_TASKS) tasks[count++] = task;
}

void runLater() {
    for (int i = 0; i < count;) {
        if (tasks[i]()) {
            // The last task fills the gap and i stays, so the moved one still runs in this pass.
            tasks[i] = tasks[--count];
        } else {
            ++i;
        }
    }
}

bool nothingLater() {
    return count == 0;
}

void clearLater() {
    count = 0;
}

} // namespace pc
