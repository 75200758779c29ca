#include "platform/seam/keybuffer.h"

#include "platform/seam/activity.h"
#include "platform/seam/tap.h"

namespace pc {
namespace {

// One entry per key, as on a PC: an extended key is one entry handed out in two bytes.
Key keys[KEY_BUFFER_KEYS];
int keyHead = 0;
int keyCount = 0;
bool scanCodeNext = false; // the 0 of the extended key at the head has been handed out
uint32_t pushed = 0;
bool pauseWanted = false;

} // namespace

bool pushKey(Key key) {
    return tap().keyPushed(key) && bufferKey(key);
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

int takeKeyByte() {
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

void clearKeyBuffer() {
    keyHead = keyCount = 0;
    scanCodeNext = false;
}

void requestPause(bool wanted) {
    pauseWanted = wanted;
}
bool takePauseRequest() {
    const bool wanted = pauseWanted;
    pauseWanted = false;
    return wanted;
}

} // namespace pc
