#include "settings.h"

#include "platform/files/files.h"
#include "platform/files/savelock.h"
#include "platform/seam/later.h"
#include "platform/seam/scancodes.h"
#include "platform/seam/tap.h"
#include "state/gamestate.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int END = -1;
char fileData[pc::MAX_SETTINGS_BYTES];

// The file as a DOS text file reads: CR bytes vanish and Ctrl-Z ends it.
struct TextReader {
    const char* data;
    size_t size;
    size_t at = 0;

    int peek(size_t k = 0) {
        size_t i = at;
        for (;; ++i) {
            if (i >= size || data[i] == pc::KEY_CTRL_Z) return END;
            if (data[i] == '\r') continue;
            if (k-- == 0) return static_cast<unsigned char>(data[i]);
        }
    }
    int get() {
        int c = peek();
        if (c != END) {
            while (data[at] == '\r') ++at;
            ++at;
        }
        return c;
    }
};

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

int digitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

enum class Read { OK, BAD, ENDED };

// A signed decimal, octal (leading 0) or hexadecimal (0x) number, gathered in 32 bits.
Read readNumber(TextReader& in, uint32_t& value) {
    while (isBlank(in.peek())) in.get();
    if (in.peek() == END) return Read::ENDED;
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') negative = in.get() == '-';
    if (digitValue(in.peek()) > 9) return Read::BAD;
    int base = 10;
    if (in.peek() == '0') {
        in.get();
        base = 8;
        if ((in.peek() == 'x' || in.peek() == 'X') && digitValue(in.peek(1)) < 16) {
            in.get();
            base = 16;
        }
    }
    uint32_t v = 0;
    while (digitValue(in.peek()) < base) v = v * static_cast<uint32_t>(base) + digitValue(in.get());
    value = negative ? 0u - v : v;
    return Read::OK;
}

// The file's values over those in s; what the file lacks stays as it was.
void readSettings(GameState& s, size_t size) {
    TextReader in{fileData, size};
    int n = 0;
    for (int c; n < RECORD_NAME_MAX && (c = in.get()) != END;) {
        if (c == '\n') break;
        s.recordName[n++] = static_cast<char>(c);
    }
    s.recordName[n] = '\0';

    uint32_t v = 0;
    Read r = readNumber(in, v);
    if (r == Read::OK) s.recordScore = static_cast<int32_t>(v);
    if (r == Read::BAD) s.recordScore = 0;
    int16_t* fields[] = {&s.keyUp,   &s.keyDown, &s.keyLeft,   &s.keyRight,
                         &s.keyBomb, &s.soundOn, &s.startLevel};
    for (int16_t* field : fields) {
        if (r != Read::OK || (r = readNumber(in, v)) != Read::OK) break;
        *field = static_cast<int16_t>(v & 0xFFFF);
    }
}

} // namespace

size_t settingsText(const GameState& s, char (&text)[SETTINGS_TEXT_MAX]) {
    size_t n = 0;
    // Up to the first line feed, at most 10; a Ctrl-Z would end the file when it is read back.
    for (int i = 0; i < RECORD_NAME_MAX && s.recordName[i] && s.recordName[i] != '\n'; ++i)
        if (s.recordName[i] != pc::KEY_CTRL_Z) text[n++] = s.recordName[i];
    const int more = std::snprintf(text + n, sizeof text - n,
                                   "\r\n%ld\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d",
                                   static_cast<long>(s.recordScore), s.keyUp, s.keyDown, s.keyLeft,
                                   s.keyRight, s.keyBomb, s.soundOn, s.startLevel);
    return n + static_cast<size_t>(std::max(more, 0));
}

GameState settingsIn(const char* data, size_t size) {
    GameState s;
    size = std::min(size, sizeof fileData);
    std::memcpy(fileData, data, size);
    readSettings(s, size);
    return s;
}

void loadSettings() {
    pc::removeStaleTemporaries(SETTINGS_FILE);
    size_t size = 0;
    // Read as a save writes it, in turn with another copy's saves.
    pc::SaveLock lock(SETTINGS_FILE, 1000);
    if (pc::readFile(SETTINGS_FILE, fileData, sizeof fileData, size)) readSettings(gs, size);
    // There is no level 0 or below; the F4 key offers 1 to 5.
    if (gs.startLevel > 5) gs.startLevel = 5;
    if (gs.startLevel < 1) gs.startLevel = 1;
}

namespace {

// The better of two records into out: on a tie the other, as a record is only taken by beating
// it.
void takeBetterRecord(GameState& out, const GameState& other) {
    if (other.recordScore < out.recordScore) return;
    out.recordScore = other.recordScore;
    std::memcpy(out.recordName, other.recordName, sizeof out.recordName);
}

GameState heard;
bool hasHeard = false;

} // namespace

bool asTheGameWrites(const char* data, size_t size) {
    if (size >= SETTINGS_TEXT_MAX) return false;
    const GameState s = settingsIn(data, size);
    // What the key settings screen, F3 and F4 can make, and a score a game can reach.
    for (int16_t key : {s.keyUp, s.keyDown, s.keyLeft, s.keyRight, s.keyBomb})
        if (key <= 0 || key > 255 || key == pc::KEY_ESC ||
            (key >= pc::SCAN_F1 && key <= pc::SCAN_F10))
            return false;
    if (s.soundOn < 0 || s.soundOn > 1 || s.startLevel < 1 || s.startLevel > 5 || s.recordScore < 0)
        return false;
    char text[SETTINGS_TEXT_MAX];
    return settingsText(s, text) == size && std::memcmp(text, data, size) == 0;
}

bool mergedSettings(const char* kept, size_t keptSize, bool hasKept, const char* newer,
                    size_t newerSize, char (&text)[SETTINGS_TEXT_MAX], size_t& size) {
    if (!asTheGameWrites(newer, newerSize)) return false;
    GameState out = settingsIn(newer, newerSize);
    if (hasKept) takeBetterRecord(out, settingsIn(kept, keptSize));
    size = settingsText(out, text);
    return true;
}

void recordHeard(const char* data, size_t size) {
    const GameState other = settingsIn(data, size);
    if (other.recordScore <= (hasHeard ? heard.recordScore : gs.recordScore)) return;
    heard = other;
    hasHeard = true;
}

bool takeHeardRecord() {
    if (!hasHeard || pc::tap().replaying()) return false;
    hasHeard = false;
    if (heard.recordScore <= gs.recordScore) return false;
    takeBetterRecord(gs, heard);
    return true;
}

namespace {

// Another copy of the game may have saved a better record since this one read the file: the
// file keeps the better of the two (the higher score; on a tie the one already there, as a
// record is only taken by beating it), and takes this copy's settings. This copy's own record
// stays as it is until it starts again, so a run goes on as it would alone. While another copy
// is saving, this one saves later rather than wait; false then.
constexpr int MERGE_ROUNDS = 5;

bool save(int patienceMs) {
    pc::SaveLock lock(SETTINGS_FILE, patienceMs);
    if (lock.busy() && patienceMs == 0) return false;
    if (lock.busy())
        std::fprintf(stderr,
                     "fusewalk: another copy of the game has been saving %s for %d s: saving "
                     "without waiting longer\n",
                     SETTINGS_FILE, patienceMs / 1000);
    // The file is replaced only over what was read and merged, so a copy that waited too long,
    // or stalled in the middle of its own save, never puts an older record over a newer one:
    // it merges again with the file as it now is.
    for (int round = 0; round < MERGE_ROUNDS; ++round) {
        GameState out = gs;
        size_t size = 0;
        pc::FileSeen seen;
        seen.exists = pc::readFile(SETTINGS_FILE, fileData, sizeof fileData, size);
        seen.data = fileData;
        seen.size = size;
        // A record the file does not hold in full counts as none.
        if (seen.exists) {
            GameState disk;
            readSettings(disk, size);
            takeBetterRecord(out, disk);
        }
        // A save is done once the file is replaced: one refused (another program holds the
        // file for a moment, as a virus scanner does) is made again later.
        char text[SETTINGS_TEXT_MAX];
        // A file too long to be the game's own is replaced whatever it held.
        const bool whole = size < sizeof fileData;
        if (pc::replaceFile(SETTINGS_FILE, text, settingsText(out, text), whole ? &seen : nullptr))
            return true;
        if (errno != pc::REPLACED_MEANWHILE) return false;
    }
    errno = EBUSY; // the file keeps changing under this copy: made again later
    return false;
}

bool saveNow() {
    return save(0);
}

} // namespace

void saveSettings() {
    if (!saveNow()) pc::doLater(saveNow);
}

// A save refused as the game leaves, for another program holding the file, is tried again for
// a few seconds.
constexpr int EXIT_TRIES = 25, EXIT_TRY_EVERY_MS = 200;

void saveSettingsAtExit() {
    for (int i = 0; !save(i == 0 ? 10000 : 1000) && errno == EBUSY && i + 1 < EXIT_TRIES; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(EXIT_TRY_EVERY_MS));
}
