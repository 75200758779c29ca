/*
 * Hands buffered keys to the game byte by byte, checking for a quit before each read and waiting
 * only when the buffer is empty.
 */
#include "platform/input/keyboard.h"

#include "platform/seam/backend.h"
#include "platform/time/clock.h"

namespace pc {

int getch() {
    checkQuit();
    if (keyBufferEmpty()) waitForKey();
    noteKeyRead();
    return takeKeyByte();
}

int readKey() {
    int b = getch();
    if (b == 0) b = getch();
    return static_cast<int8_t>(b);
}

int keyPressed() {
    poll();
    return !keyBufferEmpty();
}

void flushKeys() {
    while (keyPressed()) getch();
}

} // namespace pc
