#include "keyboard.h"

#include "backend.h"
#include "clock.h"
#include "replay.h"

namespace pc {
namespace {

// One entry per key, as on a PC: an extended key is one entry that getch hands out in two bytes.
Key keys[KEY_BUFFER_KEYS];
int keyHead = 0;
int keyCount = 0;
bool scanCodeNext = false; // the 0 of the extended key at the head has been handed out
uint32_t pushed = 0;
bool pauseWanted = false;

} // namespace

void requestPause(bool wanted) {
    pauseWanted = wanted;
}
bool takePauseRequest() {
    const bool wanted = pauseWanted;
    pauseWanted = false;
    return wanted;
}

bool pushKey(Key key) {
    replay::keyPushed(key); // recorded, or while replaying the player's key that ends it
    return !replay::replaying() && bufferKey(key);
}

bool bufferKey(Key key) {
    if (keyCount == KEY_BUFFER_KEYS) return false;
    keys[(keyHead + keyCount) % KEY_BUFFER_KEYS] = key;
    ++keyCount;
    ++pushed;
    noteActivity();
    return true;
}
uint32_t keysPushed() {
    return pushed;
}
bool keyBufferEmpty() {
    return keyCount == 0;
}
void clearKeyBuffer() {
    keyHead = keyCount = 0;
    scanCodeNext = false;
}

int getch() {
    checkQuit();
    if (keyCount == 0) waitForKey();
    noteKeyRead();
    const Key& k = keys[keyHead];
    if (k.extended && !scanCodeNext) {
        scanCodeNext = true;
        return 0;
    }
    scanCodeNext = false;
    keyHead = (keyHead + 1) % KEY_BUFFER_KEYS;
    --keyCount;
    return k.code;
}

int readKey() {
    int b = getch();
    if (b == 0) b = getch();
    return static_cast<int8_t>(b);
}

int keyPressed() {
    poll();
    return keyCount > 0;
}

void flushKeys() {
    while (keyPressed()) getch();
}

} // namespace pc
