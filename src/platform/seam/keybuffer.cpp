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
KeyUse keyUse = KeyUse::NAMED;
int16_t bound[5] = {};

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

KeyUse useKeys(KeyUse use) {
    const KeyUse before = keyUse;
    keyUse = use;
    return before;
}

void bindKeys(std::initializer_list<int16_t> codes) {
    int i = 0;
    for (int16_t code : codes)
        if (i < 5) bound[i++] = code;
    while (i < 5) bound[i++] = 0;
}

bool keyInUse(Key key) {
    if (keyUse == KeyUse::ALL) return true;
    if (key == plainKey(KEY_TAB) || key == extendedKey(SCAN_SHIFT_TAB)) {
        if (keyUse == KeyUse::MENU) return true;
        if (keyUse != KeyUse::LEVEL) return false;
        for (int16_t code : bound)
            if (code == key.code) return true;
        return false;
    }
    if (!key.extended) return true;
    // Of the extended keys, the arrows' block and the function keys the game names; the other
    // function keys and the Alt chords are the keyboard's owner's.
    return (key.code >= SCAN_F1 && key.code <= SCAN_F4) || key.code == SCAN_F10 ||
           (key.code >= SCAN_HOME && key.code <= SCAN_DEL);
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
