// Files the game keeps.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdio>

namespace pc {

// While it lives, a file size limit makes a write fail rather than end the program with
// SIGXFSZ in the middle of it.
struct NoFileSizeSignal {
    NoFileSizeSignal();
    ~NoFileSizeSignal();
    struct sigaction old {};
};

// Writes data to a new file beside path (path.PID.N.tmp) and renames it over path once it is
// complete and on disk, so a failure at any point leaves the old file as it was. A failure is
// told on standard error, once until a save succeeds again, and returns false.
bool replaceFile(const char* path, const char* data, size_t size);
// Removes what saves of path killed before their rename left behind: path.PID.N.tmp of a PID
// that no longer runs.
void removeStaleTemporaries(const char* path);
// While it lives, no other copy of the game saves path (the lock is the directory's; a copy
// that cannot get it within a few seconds saves without it).
class SaveLock {
  public:
    explicit SaveLock(const char* path);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    int fd = -1;
};

// Screenshots: the first free of fusewalk-001.png to fusewalk-999.png.
constexpr const char* SCREENSHOT_PATTERN = "fusewalk-%03d.png";
// Whether path is one of the game's own files: the settings file, a save's temporary file or a
// screenshot, by name in the current directory or as the same file by another name.
bool isGameFile(const char* path, const char* settingsFile);

// Makes a new file named by pattern (one %03d) with the first free number from 1 to 999, never
// overwriting one; its name goes into name. nullptr when none can be made.
std::FILE* createNumberedFile(const char* pattern, char* name, size_t size);

// Reads up to capacity bytes of the ordinary file at path into data. Returns false, with size
// 0, when there is no such file or it cannot be read; a directory or a pipe by that name is
// never waited on.
bool readFile(const char* path, char* data, size_t capacity, size_t& size);

} // namespace pc
