/*
 * Turns a text script into actions on the headless backend's virtual clock. One pass over the
 * lines keeps a running time that only waits advance, and most other commands become closures
 * scheduled at that time; the starting clock is set during the pass itself. After the end command,
 * closures go to a list instead, which the caller runs once the game has returned. Mistakes in the
 * script are reported to the caller before the game starts, while a file that can't be written
 * later stops the process.
 */
#include "script.h"

#include "board/board.h"
#include "image.h"
#include "platform/headless/headless.h"
#include "platform/seam/backend.h"
#include "platform/seam/scancodes.h"
#include "state/gamestate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace {

std::string scriptName;

// Far beyond any game, and far from overflowing the clock's arithmetic.
constexpr long long MAX_MS = 1000000000000LL;
constexpr long long MAX_SECONDS = 1000000000000LL;

// For actions that run inside the game, where no caller is waiting for an error. Standard output
// is flushed first, so a dump already printed comes before the message.
[[noreturn]] void runFailure(int line, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "fusewalk-sim: %s:%d: %s\n", scriptName.c_str(), line, message.c_str());
    std::exit(2);
}

using pc::Key;

// Works on its own copy of the name, so case doesn't matter. On false, key is left as it was.
bool namedKey(std::string name, Key& key) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* name;
        Key key;
    } NAMES[] = {
        {"up", pc::extendedKey(pc::SCAN_UP)},
        {"down", pc::extendedKey(pc::SCAN_DOWN)},
        {"left", pc::extendedKey(pc::SCAN_LEFT)},
        {"right", pc::extendedKey(pc::SCAN_RIGHT)},
        {"home", pc::extendedKey(pc::SCAN_HOME)},
        {"end", pc::extendedKey(pc::SCAN_END)},
        {"pgup", pc::extendedKey(pc::SCAN_PGUP)},
        {"pgdn", pc::extendedKey(pc::SCAN_PGDN)},
        {"ins", pc::extendedKey(pc::SCAN_INS)},
        {"del", pc::extendedKey(pc::SCAN_DEL)},
        {"shifttab", pc::extendedKey(pc::SCAN_SHIFT_TAB)},
        {"esc", pc::plainKey(pc::KEY_ESC)},
        {"enter", pc::plainKey(pc::KEY_ENTER)},
        {"tab", pc::plainKey(pc::KEY_TAB)},
        {"backspace", pc::plainKey(pc::KEY_BACKSPACE)},
        {"space", pc::plainKey(pc::KEY_SPACE)},
    };
    for (const auto& n : NAMES)
        if (name == n.name) {
            key = n.key;
            return true;
        }
    // The length admits f1 to f10. Comparing the number's text with the input rejects spellings
    // atoi would accept: "f01" reads as 1, but "1" is not "01".
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 10 && std::to_string(n) == name.substr(1)) {
            key = pc::extendedKey(pc::scanF(n));
            return true;
        }
    }
    // The table is indexed from 'a', so "altq" takes entry 16. The range check on the last letter
    // keeps the index within 0 to 25.
    if (name.size() == 4 && name.compare(0, 3, "alt") == 0 && name[3] >= 'a' && name[3] <= 'z') {
        key = pc::extendedKey(pc::LETTER_SCAN[name[3] - 'a']);
        return true;
    }
    return false;
}

// The keys of a press command: names, quoted strings and raw bytes.
bool parseKeys(const std::string& text, std::vector<Key>& keys, std::string& error) {
    size_t i = 0;
    while (true) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i == text.size()) break;
        if (text[i] == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                error = "unterminated string";
                return false;
            }
            // Characters between the quotes are taken as they are, case included, and there is no
            // escape: a quote itself has to be given as the byte 34. An empty string adds no key,
            // so a press of "" alone fails the check at the end.
            for (size_t k = i + 1; k < end; ++k)
                keys.push_back(pc::plainKey(static_cast<uint8_t>(text[k])));
            i = end + 1;
            continue;
        }
        // A word runs to the next white space, so a quote right after it belongs to the word:
        // up"a" is an unknown key, not two items.
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        std::string word = text.substr(i, end - i);
        i = end;
        Key key{};
        // A leading digit decides that this is a raw byte, as no key name starts with one. 13 is
        // Enter; 256 and 1x are refused.
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            char* stop = nullptr;
            long v = std::strtol(word.c_str(), &stop, 10);
            if (*stop || v < 0 || v > 255) {
                error = "bad key byte '" + word + "'";
                return false;
            }
            key = pc::plainKey(static_cast<uint8_t>(v));
        } else if (!namedKey(word, key)) {
            error = "unknown key '" + word + "'";
            return false;
        }
        keys.push_back(key);
    }
    if (keys.empty()) {
        error = "press needs at least one key";
        return false;
    }
    return true;
}

// The empty text needs its own test, since strtoll would stop at its terminator and it would pass
// as 0. Negative numbers get through, and overflowing ones come back clamped to the type's limits,
// so callers must check the range.
bool parseNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* stop = nullptr;
    value = std::strtoll(text.c_str(), &stop, 10);
    return *stop == '\0';
}

// The carriage return is included because the script is read in binary, where CRLF lines keep it.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Kept outside the soundlog action because the sound callback goes on using it after that action
// has returned.
std::FILE* soundFile = nullptr;
bool atEnd = false;
std::vector<std::function<void()>> endActions;

} // namespace

std::string dumpState() {
    std::ostringstream out;
    out << "inGame=" << gs.inGame << "\ncellSize=" << gs.cellSize << "\ngridLeft=" << gs.gridLeft
        << "\ngridTop=" << gs.gridTop << "\nkeyUp=" << gs.keyUp << "\nkeyDown=" << gs.keyDown
        << "\nkeyLeft=" << gs.keyLeft << "\nkeyRight=" << gs.keyRight << "\nkeyBomb=" << gs.keyBomb
        << "\nsoundOn=" << gs.soundOn << "\nrecordScore=" << gs.recordScore
        << "\nrecordName=" << gs.recordName << "\nsmartBombs=" << gs.smartBombs
        << "\nstartLevel=" << gs.startLevel << "\nlevel=" << gs.level << "\nlives=" << gs.lives
        << "\nstartLives=" << gs.startLives << "\nscore=" << gs.score
        << "\ntimerStart=" << gs.timerStart << "\nkeyFound=" << gs.keyFound
        << "\nclock=" << pc::headless::nowMs() << "\n";
    // Index 0 is skipped: the board's squares start at 1 in both directions. A cell prints as one
    // digit to keep the columns aligned, so 12 shows as 2, and adding 10 keeps negatives in range:
    // -3 shows as 7.
    auto grid = [&](const char* title, const int16_t(&cells)[BOARD_ROWS + 1][BOARD_COLS + 1]) {
        out << title << "\n";
        for (int r = 1; r <= BOARD_ROWS; ++r) {
            for (int c = 1; c <= BOARD_COLS; ++c)
                out << static_cast<char>('0' + (cells[r][c] % 10 + 10) % 10);
            out << "\n";
        }
    };
    grid("contents", board.contents);
    grid("explored", board.explored);
    return out.str();
}

void runEndOfRun() {
    for (auto& action : endActions) action();
}

// Stops at the first bad line. Commands before it may already be scheduled or have set the clock,
// so after false the caller should give up the run.
bool loadScript(const char* path, std::string& error, bool forReplay) {
    scriptName = path;
    atEnd = false; // a script read before leaves nothing behind (the fuzzer reads many)
    endActions.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The leading space stands where a line number would: the caller prints the path and a
        // colon directly before this text.
        error = " cannot read the script";
        return false;
    }
    long long time = 0;
    bool waited = false;
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        std::string text = trim(raw);
        if (text.empty() || text[0] == '#') continue;
        // Without a blank this is npos, and the substr below then takes the whole line as the
        // command.
        size_t space = text.find_first_of(" \t");
        std::string command = text.substr(0, space);
        std::string arg = space == std::string::npos ? "" : trim(text.substr(space));
        auto fail = [&](const std::string& why) {
            error = std::to_string(line) + ": " + why;
            return false;
        };
        long long n = 0;
        // Once `end` is given, what follows runs when the program has ended.
        auto schedule = [&](std::function<void()> action) {
            // Tested while reading, not when the action runs, so a command's place relative to the
            // end line decides where it goes.
            if (atEnd)
                endActions.push_back(std::move(action));
            else
                pc::headless::at(time, std::move(action));
        };
        if (command == "end") {
            if (atEnd || !arg.empty()) return fail("end stands alone, once");
            atEnd = true;
            continue;
        }
        if (atEnd && command != "shot" && command != "dump")
            return fail("only shot and dump may follow end");
        if (forReplay && (command == "clock" || command == "press"))
            return fail("a replay brings its own " +
                        std::string(command == "clock" ? "clock" : "keys"));
        if (command == "clock") {
            if (waited) return fail("clock must come before the first wait");
            if (!parseNumber(arg, n) || n < 0 || n > MAX_SECONDS)
                return fail("clock needs a number of seconds from 0 to 1000000000000");
            pc::headless::setCalendar(n);
        } else if (command == "wait") {
            if (!parseNumber(arg, n) || n < 0) return fail("wait needs a number of milliseconds");
            // Written as a subtraction because time + n could overflow for a huge n; time never
            // exceeds MAX_MS, so the difference is never negative.
            if (n > MAX_MS - time) return fail("the script runs past 1000000000000 ms");
            time += n;
            // Even a wait of 0 closes the door to a later clock command.
            waited = true;
        } else if (command == "press") {
            std::vector<Key> keys;
            std::string why;
            if (!parseKeys(arg, keys, why)) return fail(why);
            // The keys are copied into the closure, since the vector is gone by the time it runs.
            // They are all pushed at the same moment; spacing them takes waits between presses.
            schedule([keys] {
                for (const Key& k : keys) pc::pushKey(k);
            });
        } else if (command == "shot") {
            size_t len = arg.size();
            // More than four characters, so a bare ".png" is refused. The comparison is
            // case-sensitive.
            bool known = (len > 4 && (arg.compare(len - 4, 4, ".png") == 0 ||
                                      arg.compare(len - 4, 4, ".pbm") == 0));
            if (!known) return fail("shot needs a .png or .pbm file");
            schedule([arg, line] {
                if (!writeScreenshot(arg.c_str())) runFailure(line, "cannot write " + arg);
            });
        } else if (command == "dump") {
            if (arg.empty()) return fail("dump needs a file, or - for standard output");
            schedule([arg, line] {
                std::string text = dumpState();
                if (arg == "-") {
                    std::fwrite(text.data(), 1, text.size(), stdout);
                    std::fflush(stdout);
                    return;
                }
                std::FILE* f = std::fopen(arg.c_str(), "wb");
                bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
                // Closes the file even after a short write, and counts a failed close as a failed
                // dump.
                if (f) ok = std::fclose(f) == 0 && ok;
                if (!ok) runFailure(line, "cannot write " + arg);
            });
        } else if (command == "soundlog") {
            if (arg.empty()) return fail("soundlog needs a file");
            schedule([arg, line] {
                // A later soundlog takes over from an earlier one, whose file is closed here;
                // standard output must stay open for others.
                if (soundFile && soundFile != stdout) std::fclose(soundFile);
                soundFile = arg == "-" ? stdout : std::fopen(arg.c_str(), "wb");
                if (!soundFile) runFailure(line, "cannot write " + arg);
                pc::headless::onSoundChange([](const pc::headless::SoundChange& c) {
                    if (c.hz)
                        std::fprintf(soundFile, "%lld %d\n", static_cast<long long>(c.ms), c.hz);
                    else
                        std::fprintf(soundFile, "%lld off\n", static_cast<long long>(c.ms));
                    // Flushed at each change so that the log is complete up to the last one even
                    // if the process stops abruptly.
                    std::fflush(soundFile);
                });
            });
        } else {
            return fail("unknown command '" + command + "'");
        }
    }
    // The run lasts as long as the waits add up to: waits of 500 and 1000 end it at 1500 ms.
    if (!forReplay) pc::headless::endAt(time);
    return true;
}
