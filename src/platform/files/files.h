// Reading a file, and replacing one so that no failure loses it.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>

namespace pc {

// Files are opened as bytes: Windows would otherwise write "\n" as "\r\n".
#ifdef _WIN32
constexpr int OPEN_BINARY = O_BINARY;
// What POSIX's open flags are on Windows: a handle no child inherits, and no other.
constexpr int O_CLOEXEC = O_NOINHERIT, O_NONBLOCK = 0, O_NOFOLLOW = 0;
#else
constexpr int OPEN_BINARY = 0;
#endif

// While it lives, a file size limit makes a write fail rather than end the program with
// SIGXFSZ in the middle of it.
struct NoFileSizeSignal {
    NoFileSizeSignal();
    ~NoFileSizeSignal();
#ifndef _WIN32
    struct sigaction old {};
#endif
};

// Writes data to a new file beside path (path.PID.N.tmp, locked while it is written) and
// renames it over path once it is complete and on disk, so a failure at any point leaves the old
// file as it was. A path that is a symbolic link is saved through it, beside its target. A
// failure is told on standard error and to the device, once until a save succeeds again, and
// returns false, errno EBUSY where another program held the file for a moment (Windows).
// With seen, the file is replaced only if it still holds what the caller read of it; false,
// errno REPLACED_MEANWHILE and nothing told where another copy has replaced it since.
#ifdef ESTALE
constexpr int REPLACED_MEANWHILE = ESTALE;
#else
constexpr int REPLACED_MEANWHILE = 116; // Windows has no ESTALE: Linux's number
#endif
struct FileSeen {
    bool exists = false;
    const char* data = nullptr;
    size_t size = 0;
};
bool replaceFile(const char* path, const char* data, size_t size, const FileSeen* seen = nullptr);
// For tests: called as a save's finished temporary is about to take the file's place, where a
// copy stalled in its rename would be.
extern void (*beforeReplacing)(const char* path);
// Removes what saves of path killed before their rename left behind: path.PID.N.tmp that no
// save holds locked.
void removeStaleTemporaries(const char* path);
// Whether name is exactly what replaceFile names a temporary file of path.
constexpr int TEMPORARY_ATTEMPTS = 100;
bool isTemporaryOf(const char* name, const char* path);
// The file a path names through a symbolic link, in target; the path itself otherwise.
const char* throughLink(const char* path, char (&target)[4096]);
// The most of the settings file the game reads, which is also what a replay's header keeps of
// it (far more than the game's own file, which is under 60 bytes).
constexpr size_t MAX_SETTINGS_BYTES = 65535;

// Whether two paths, or an open file and a path, name the same file, by the file system's own
// identity of it (device and inode; on Windows the volume and the file's index).
bool sameFile(const char* a, const char* b);
bool sameFile(int fd, const char* path);
// Renames from to to, replacing a file there (Windows's rename refuses to, POSIX's does not).
bool renameOver(const char* from, const char* to);

// Reads up to capacity bytes of the ordinary file at path into data. Returns false, with size
// 0, when there is no such file or it cannot be read; a directory or a pipe by that name is
// never waited on.
bool readFile(const char* path, char* data, size_t capacity, size_t& size);

} // namespace pc
