#include "platform/replay/replay.h"

#include "platform/files/files.h"
#include "platform/files/gamefiles.h"
#include "platform/files/savelock.h"
#include "platform/seam/backend.h"
#include "platform/seam/screen.h"
#include "platform/seam/tap.h"
#include "platform/sound/speaker.h"
#include "platform/time/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace pc::replay {
namespace {

constexpr int64_t FLUSH_EVERY_US = 1000000; // a kill loses at most this much

// Recording, into a file or into memory. Each recorder counts from where it began: the calls,
// the clock's readings and the keys' moments, so that a run from a game's start replays from a
// program's start.
struct Recorder {
    std::FILE* file = nullptr;
    std::string* memory = nullptr; // instead of the file
    std::string path, payload, failure;
    bool ticked = false;
    int64_t callIndex = 0, lastEventCall = 0;
    uint64_t blockCalls = 0; // the calls the block being gathered covers, drawing included
    uint64_t pixelsCounted = drawnPixels;
    int64_t lastTick = 0, sameRun = 0;
    int64_t lastCalendar = 0, lastEventMs = 0;
    int64_t baseMs = 0; // the game's clock, in ms, where the recording began
    int64_t lastFlushUs = 0;

    bool on() const { return file || memory; }
    // The drawing since the last call, in calls, as a replay counts it.
    uint64_t drawn() {
        const uint64_t calls = (drawnPixels - pixelsCounted) / PIXELS_PER_CALL;
        pixelsCounted += calls * PIXELS_PER_CALL;
        return calls;
    }
    void put(const Record& r) {
        if (r.kind != TICK_SAME) endRun();
        writeRecord(payload, r);
    }
    void endRun() {
        if (!sameRun) return;
        Record r;
        r.kind = TICK_SAME;
        r.count = static_cast<uint64_t>(sameRun);
        sameRun = 0;
        put(r);
    }
    // Told at once, and again when the recording ends.
    void writeFailed(int error) {
        if (!failure.empty()) return;
        failure = std::strerror(error);
        const std::string line = "cannot write the replay '" + path + "': " + failure;
        std::fprintf(stderr, "fusewalk: %s\n", line.c_str());
        backend().trouble(line.c_str());
    }
    void flush() {
        endRun();
        lastFlushUs = deviceMicros();
        blockCalls = 0;
        if (payload.empty() || !on()) return;
        const std::string block = encodeBlock(payload);
        payload.clear();
        if (memory) {
            *memory += block;
            return;
        }
        if (!failure.empty()) return;
        NoFileSizeSignal keepGoing;
        errno = 0;
        if (std::fwrite(block.data(), 1, block.size(), file) != block.size() ||
            std::fflush(file) != 0)
            writeFailed(errno ? errno : EIO);
    }
    // Once a second, when the payload is full, and before a call the block could not cover.
    void maybeFlush(bool forCall) {
        if (payload.size() > BLOCK_BYTES || deviceMicros() - lastFlushUs >= FLUSH_EVERY_US ||
            (forCall && blockCalls + 1 + (drawnPixels - pixelsCounted) / PIXELS_PER_CALL >
                            replay::blockCalls(payload.size())))
            flush();
    }
    // A key or a quit at call atCall, with the calls counted from the last of either, and the
    // moment it came in ms from the last of either.
    Record event(Kind kind, int64_t atCall) {
        Record r;
        r.kind = kind;
        r.count = static_cast<uint64_t>(atCall - lastEventCall);
        lastEventCall = atCall;
        const int64_t ms = gameMicros() / 1000 - baseMs;
        r.ms = static_cast<uint64_t>(std::max<int64_t>(ms - lastEventMs, 0));
        lastEventMs = std::max(ms, lastEventMs);
        return r;
    }
    // The last block as a replay will meet it if the run ended `calls` calls from now: what is
    // gathered, a quit then, and the end.
    std::string ending(int64_t calls) const {
        Recorder copy = *this;
        copy.endRun();
        copy.put(copy.event(QUIT, callIndex + calls));
        Record end;
        end.kind = END;
        copy.put(end);
        return encodeBlock(copy.payload);
    }
};

// Replaying: the file read a block at a time, one record looked at ahead.
struct Player {
    std::FILE* file = nullptr;
    Reader reader{nullptr};
    Header header;
    std::string block;
    size_t blockOffset = 0, at = 0;
    uint64_t allowance = 0; // the calls the blocks read so far may cover
    uint64_t pixelsAtStart = drawnPixels;
    // What the game has done so far, in calls: its calls and its drawing.
    uint64_t work() const {
        return static_cast<uint64_t>(callIndex) + (drawnPixels - pixelsAtStart) / PIXELS_PER_CALL;
    }
    Record next;
    bool hasNext = false, ended = false;
    int64_t callIndex = 0, lastEventCall = 0;
    int64_t lastTick = 0, sameLeft = 0;
    int64_t lastCalendar = 0, lastEventMs = 0;
    bool broken = false;
    std::string why;

    size_t nextAt = 0;
    // Where the record looked at lies in the file, or the end of what was read.
    size_t offset() const {
        if (hasNext) return blockOffset + nextAt;
        return at < block.size() ? blockOffset + at : reader.wholeBytes();
    }
    // The record the game's next question must fit, if the file has one. The reader has
    // checked every record of a block as it read it.
    bool more() {
        if (hasNext) return true;
        while (!broken && !ended && at >= block.size()) {
            std::string error;
            at = 0;
            if (!reader.nextBlock(block, blockOffset, error)) {
                block.clear();
                ended = true;
                if (!error.empty()) fail(error, false);
            } else {
                allowance += blockCalls(block.size());
            }
        }
        if (broken || at >= block.size()) return false;
        nextAt = at;
        std::string error;
        if (!readRecord(block, at, next, error, reader.version())) {
            fail(error);
            return false;
        }
        hasNext = true;
        return true;
    }
    // The next record's kind; END as well when there is none (more() tells the two apart).
    Kind peek() { return more() ? next.kind : END; }
    Record take() {
        more();
        hasNext = false;
        return next;
    }
    // The game wants more than the recording holds.
    void runOut() {
        if (broken) return;
        std::string text = "the recording ends at offset " + std::to_string(reader.wholeBytes()) +
                           " before the game did";
        if (!reader.note().empty()) text += "; " + reader.note();
        fail(text, false);
    }
    void fail(const std::string& what, bool withOffset = true) {
        if (broken) return;
        broken = true;
        why = withOffset ? what + " (at offset " + std::to_string(offset()) + ")" : what;
        requestQuit(); // the run cannot go on
    }
    void mismatch(const char* question) {
        const char* has = "an unknown record";
        switch (sameLeft ? TICK_SAME : peek()) {
        case TICK_SAME:
        case TICK_NEW:
            has = "a clock reading";
            break;
        case KEY:
            has = "a key";
            break;
        case CALENDAR:
            has = "calendar seconds";
            break;
        case QUIT:
            has = "a quit";
            break;
        case END:
            has = "the end of the run";
            break;
        }
        fail(std::string("the game ") + question + " where the recording has " + has);
    }
};

enum Mode { OFF, RECORDING, REPLAYING };
Mode mode = OFF;
Recorder rec;  // the whole run, into the file asked for
Recorder game; // the game under way, in memory, where each game is kept as a run of its own
void (*keepGame)(const std::string& run) = nullptr;
std::string gameBytes;
Player play;
// The clock as the game last read it: where a game's run begins to count.
int64_t liveTick = 0;
// Watching: the speed chosen, a pause, a level run ahead to, the level under way, a level to
// start again for, and whether the player ended it.
struct Watch {
    int speed = 1;
    bool paused = false;
    int ahead = 0, level = 0, restart = 0;
    bool ended = false;
};
Watch watch;
void applyWatch() {
    setPace(watch.ahead ? FAST_PACE : watch.paused ? 0 : watch.speed);
    refreshSpeaker();
    backend().watching(watch.speed, watch.paused);
}

// What the platform's calls tell the recording or ask of the replay.
struct ReplayTap : Tap {
    void call() override;
    void idle() override;
    int64_t ticks(int64_t live) override;
    int64_t calendar(int64_t live) override;
    bool keyPushed(Key key) override;
    void quitAsked() override;
    void waitingForKey() override;
    bool replaying() const override { return mode == REPLAYING; }
    bool recordedSettings(const char*& data, size_t& size) const override;
};
ReplayTap replayTap;

// Every recorder under way, the run's and the game's.
template <class F> void eachRecorder(F f) {
    if (rec.on()) f(rec);
    if (game.on()) f(game);
}

// The header every recording of this run writes: the settings file's bytes now.
Header headerNow(const char* settingsFile) {
    Header h;
    h.gameVersion = FUSEWALK_VERSION;
    static char data[MAX_SETTINGS_BYTES];
    size_t size = 0;
    h.hasSettings = readFile(settingsFile, data, sizeof data, size);
    h.settings.assign(data, size);
    return h;
}

} // namespace

bool startRecording(const char* path, const char* settingsFile, std::string& error) {
    const auto refuse = [&]() {
        error = std::string("will not record over '") + path + "', one of the game's own files";
        return false;
    };
    if (play.file && sameFile(fileno(play.file), path)) return refuse();
    const Header h = headerNow(settingsFile);
    rec = Recorder{};
    rec.path = path;
    const std::string header = encodeHeader(h);
    NoFileSizeSignal keepGoing;
    errno = 0;
    bool gameFile = false;
    const int fd = openOwnFile(path, settingsFile, gameFile);
    if (gameFile) return refuse();
    rec.file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (fd >= 0 && !rec.file) close(fd);
    if (!rec.file || std::fwrite(header.data(), 1, header.size(), rec.file) != header.size() ||
        std::fflush(rec.file) != 0) {
        error = std::string("cannot write the replay '") + path +
                "': " + std::strerror(errno ? errno : EIO);
        if (rec.file) std::fclose(rec.file);
        rec.file = nullptr;
        return false;
    }
    mode = RECORDING; // the device is not there yet: its clock is read from the first call on
    setTap(&replayTap);
    return true;
}

void recordGames(void (*keep)(const std::string& run)) {
    keepGame = keep;
    if (mode == OFF) mode = RECORDING;
    setTap(&replayTap);
}

bool keepRun(const char* path, const char* older, const std::string& run) {
    SaveLock lock(path, 1000);
    renameOver(path, older); // none there yet: nothing to move
    return replaceFile(path, run.data(), run.size());
}

void gameStarts(std::string_view settings, std::string_view carried) {
    if (mode != RECORDING || !keepGame) return;
    Header h;
    h.gameVersion = FUSEWALK_VERSION;
    h.hasSettings = true;
    h.settings = settings;
    h.carried = carried;
    gameBytes = encodeHeader(h);
    game = Recorder{};
    game.memory = &gameBytes;
    game.lastTick = liveTick;
    game.baseMs = gameMicros() / 1000;
    game.lastFlushUs = deviceMicros();
}

void gameOver() {
    if (!game.on()) return;
    // The run ends as the title comes back: a quit at the next call.
    gameBytes += game.ending(1);
    game = Recorder{};
    keepGame(gameBytes);
    gameBytes.clear();
}

std::string gameSoFar() {
    return game.on() ? gameBytes + game.ending(0) : "";
}

const std::string* carriedState() {
    return mode == REPLAYING && !play.header.carried.empty() ? &play.header.carried : nullptr;
}

namespace {

// Takes over file: a refusal closes it here, otherwise finish does. play must be fresh, which both
// callers see to. The mode and the tap are set last, so a refused file changes neither.
bool startReplayOf(std::FILE* file, std::string& error) {
    play.file = file;
    play.reader = Reader(play.file);
    if (!play.reader.readHeader(play.header, error)) {
        std::fclose(play.file);
        play.file = nullptr;
        return false;
    }
    if (play.header.gameVersion != FUSEWALK_VERSION) {
        error = "a replay of Fuse Walk " + play.header.gameVersion + ", not " + FUSEWALK_VERSION +
                " (at offset 6)";
        std::fclose(play.file);
        play.file = nullptr;
        return false;
    }
    mode = REPLAYING;
    setTap(&replayTap);
    return true;
}

} // namespace

bool startReplay(const char* path, std::string& error) {
    play = Player{};
    watch = Watch{};
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    return startReplayOf(file, error);
}

bool startReplayBytes(const std::string& bytes, std::string& error) {
    play = Player{};
    watch = Watch{};
    static std::string kept; // what the stream reads, for as long as the replay lasts
    kept = bytes.empty() ? std::string(1, '\0') : bytes;
    std::FILE* file = memoryFile(kept);
    if (!file || bytes.empty()) {
        if (file) std::fclose(file);
        error = "not a Fuse Walk replay (at offset 0)";
        return false;
    }
    return startReplayOf(file, error);
}

int64_t replayedMs() {
    // Clock readings and keys each carry the time forward, so the later of the two is how far the
    // run has got.
    return std::max(tickStartUs(play.lastTick) / 1000, play.lastEventMs);
}

const std::string* startingSettings() {
    return play.header.hasSettings ? &play.header.settings : nullptr;
}

bool recording() {
    return mode == RECORDING;
}
bool replaying() {
    return mode == REPLAYING;
}
bool broken() {
    return mode == REPLAYING && play.broken;
}

void ReplayTap::call() {
    if (mode == RECORDING) {
        eachRecorder([](Recorder& r) {
            ++r.callIndex;
            r.maybeFlush(true);
            r.blockCalls += 1 + r.drawn();
        });
        return;
    }
    if (mode != REPLAYING || play.broken) return;
    if (++play.callIndex == 1) applyWatch();
    // The keys and quits that came at this call, each at the moment it came.
    while (play.sameLeft == 0 && (play.peek() == KEY || play.peek() == QUIT)) {
        if (play.lastEventCall + static_cast<int64_t>(play.next.count) != play.callIndex) break;
        const Record r = play.take();
        play.lastEventCall = play.callIndex;
        play.lastEventMs += static_cast<int64_t>(r.ms);
        if (play.lastEventMs > static_cast<int64_t>(MAX_MS)) {
            play.fail("a key later than any run could have had");
            return;
        }
        waitForMoment(play.lastEventMs * 1000);
        if (r.kind == QUIT)
            requestQuit();
        else
            bufferKey({r.code, r.extended});
    }
    if (play.work() > play.allowance + FIRST_CALLS)
        play.fail("the game is asked for more work than a second of any run makes (at offset " +
                      std::to_string(play.blockOffset - 2) + ")",
                  false);
}

void ReplayTap::idle() {
    if (mode == RECORDING) eachRecorder([](Recorder& r) { r.maybeFlush(false); });
}

int64_t ReplayTap::ticks(int64_t live) {
    if (mode == RECORDING) {
        liveTick = live;
        eachRecorder([live](Recorder& rec) {
            if (live == rec.lastTick && rec.ticked) {
                ++rec.sameRun;
                if (rec.sameRun == static_cast<int64_t>(MAX_SAME_READINGS)) rec.endRun();
            } else {
                rec.ticked = true;
                Record r;
                r.kind = TICK_NEW;
                r.delta = live - rec.lastTick;
                rec.put(r);
                rec.lastTick = live;
            }
        });
        return live;
    }
    if (mode != REPLAYING || play.broken) return mode == REPLAYING ? play.lastTick : live;
    if (play.sameLeft > 0) {
        --play.sameLeft;
    } else if (play.peek() == TICK_SAME) {
        play.sameLeft = static_cast<int64_t>(play.take().count) - 1;
    } else if (play.peek() == TICK_NEW) {
        const int64_t tick = play.lastTick + play.take().delta;
        if (tick < -MAX_TICKS || tick > MAX_TICKS) {
            play.fail("a clock reading no run could have made");
        } else {
            play.lastTick = tick;
            waitForMoment(tickStartUs(play.lastTick));
        }
    } else if (play.more()) {
        play.mismatch("read the clock");
    } else {
        play.runOut();
    }
    return play.lastTick;
}

int64_t ReplayTap::calendar(int64_t live) {
    if (mode == RECORDING) {
        eachRecorder([live](Recorder& rec) {
            Record r;
            r.kind = CALENDAR;
            r.delta = live - rec.lastCalendar;
            rec.put(r);
            rec.lastCalendar = live;
        });
        return live;
    }
    if (mode != REPLAYING || play.broken) return mode == REPLAYING ? play.lastCalendar : live;
    if (play.sameLeft == 0 && play.peek() == CALENDAR) {
        const int64_t seconds = play.lastCalendar + play.take().delta;
        if (seconds < -MAX_CALENDAR || seconds > MAX_CALENDAR)
            play.fail("calendar seconds no run could have read");
        else
            play.lastCalendar = seconds;
    } else if (play.more()) {
        play.mismatch("read the calendar");
    } else {
        play.runOut();
    }
    return play.lastCalendar;
}

bool ReplayTap::keyPushed(Key key) {
    if (mode == RECORDING) {
        eachRecorder([key](Recorder& rec) {
            Record r = rec.event(KEY, rec.callIndex);
            r.code = key.code;
            r.extended = key.extended;
            rec.put(r);
        });
    } else if (mode == REPLAYING) {
        const bool plain = !key.extended;
        int from = 0;
        if (plain && key.code == KEY_SPACE)
            watch.paused = !watch.paused;
        else if (plain &&
                 (key.code == '1' || key.code == '2' || key.code == '4' || key.code == '8'))
            watch.speed = key.code - '0';
        else if (plain && (key.code == '+' || key.code == '='))
            watch.speed = std::min(watch.speed * 2, FASTEST_WATCH);
        else if (plain && key.code == '-')
            watch.speed = std::max(watch.speed / 2, 1);
        else if (key.extended && key.code >= SCAN_F1 && key.code < SCAN_F1 + 10)
            from = key.code - SCAN_F1 + 1;
        else if (key.extended && key.code >= SCAN_SHIFT_F1 && key.code < SCAN_SHIFT_F1 + 10)
            from = key.code - SCAN_SHIFT_F1 + 11;
        else
            watch.ended = true, requestQuit();
        if (from > watch.level) {
            watch.ahead = from;
        } else if (from > 0) {
            watch.restart = from;
            requestQuit();
        }
        applyWatch();
        return false;
    }
    return true;
}

void ReplayTap::quitAsked() {
    if (mode == RECORDING) eachRecorder([](Recorder& r) { r.put(r.event(QUIT, r.callIndex)); });
}

void ReplayTap::waitingForKey() {
    // In a replay the run's keys come from call() alone. With the buffer empty and no quit asked
    // for, no recorded key is due at this call, so the wait is reported instead of going on
    // without end.
    if (mode != REPLAYING || play.broken || !keyBufferEmpty() || quitRequested()) return;
    if (play.more())
        play.mismatch("waits for a key");
    else
        play.runOut();
}

bool ReplayTap::recordedSettings(const char*& data, size_t& size) const {
    if (mode != REPLAYING) return false;
    // The pointer leads into play.header, so it holds until another replay is started.
    data = play.header.settings.data();
    size = play.header.settings.size();
    return play.header.hasSettings;
}

void levelStarts(int level) {
    if (mode != REPLAYING) return;
    watch.level = level;
    if (watch.ahead && level >= watch.ahead) {
        watch.ahead = 0;
        applyWatch();
    }
}

void watchFrom(int level) {
    watch.ahead = level;
}

int restartTo() {
    return watch.restart;
}

bool endedByPlayer() {
    return watch.ended;
}

int finish(std::string& message) {
    const Mode was = mode;
    mode = OFF;
    setTap(nullptr);
    if (was == REPLAYING) setPace(1);
    if (was == RECORDING) {
        // A game under way as the program ends is kept as it stands.
        if (game.on()) {
            game.put(game.event(END, game.callIndex));
            game.flush();
            game = Recorder{};
            keepGame(gameBytes);
            gameBytes.clear();
        }
        keepGame = nullptr;
        if (!rec.on()) return 0;
        Record end = rec.event(END, rec.callIndex);
        rec.put(end);
        rec.flush();
        NoFileSizeSignal keepGoing;
        errno = 0;
        if (std::fclose(rec.file) != 0) rec.writeFailed(errno ? errno : EIO);
        rec.file = nullptr;
        if (rec.failure.empty()) return 0;
        message = "the replay '" + rec.path + "' could not be written in full: " + rec.failure;
        return 2;
    }
    if (was != REPLAYING) return 0;
    const bool over = play.sameLeft == 0 && play.peek() == END && play.more();
    if (over) {
        const size_t endAt = play.offset();
        const Record end = play.take();
        const int64_t when = play.lastEventCall + static_cast<int64_t>(end.count);
        if (when == play.callIndex && !play.more() && !play.broken) {
            message = "the run consumed the recording exactly: " +
                      std::to_string(play.reader.wholeBytes()) + " bytes";
        } else if (!play.broken) {
            message = "the recorded run ended at call " + std::to_string(when) + ", this one at " +
                      std::to_string(play.callIndex) + " (at offset " + std::to_string(endAt) + ")";
            play.broken = true;
        }
    } else if (!play.broken && !play.more()) {
        play.runOut();
    } else if (!play.broken) {
        message = "the game ended where the recording goes on (at offset " +
                  std::to_string(play.offset()) + ")";
        play.broken = true;
    }
    if (play.broken && message.empty()) message = play.why;
    std::fclose(play.file);
    play.file = nullptr;
    return play.broken ? 2 : 0;
}

} // namespace pc::replay
