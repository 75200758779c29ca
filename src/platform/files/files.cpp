#include "platform/files/files.h"

#include "platform/seam/backend.h"
#include "platform/seam/tap.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace pc {

#ifdef _WIN32
// Windows has no file size signal, no symbolic links the game follows, no flock and no O_CLOEXEC:
// a file the game has open cannot be removed by another process, which keeps a save's
// temporary file from another copy's cleanup, and a copy that saves is a live process.
NoFileSizeSignal::NoFileSizeSignal() {}
NoFileSizeSignal::~NoFileSizeSignal() {}

namespace {

constexpr int LOCK_EX = 0, LOCK_NB = 0;
int flock(int, int) {
    return 0;
}
int fsync(int fd) {
    return _commit(fd);
}
// The file's identity: its volume and index.
bool identity(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
}
bool identityOf(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool ok = identity(h, info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok;
}
bool same(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}
// Whether the copy whose process number a temporary file carries is running.
bool running(unsigned long pid) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!p) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
    CloseHandle(p);
    return alive;
}

} // namespace

bool sameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    return identityOf(a, x) && identityOf(b, y) && same(x, y);
}
bool sameFile(int fd, const char* path) {
    BY_HANDLE_FILE_INFORMATION x, y;
    return identity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), x) && identityOf(path, y) &&
           same(x, y);
}
bool renameOver(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // Refused while another program holds the file (a virus scanner, an indexer, an editor, a
    // copy of the game reading it): it is let go soon, and the save is made again.
    const DWORD why = GetLastError();
    errno =
        why == ERROR_ACCESS_DENIED || why == ERROR_SHARING_VIOLATION || why == ERROR_LOCK_VIOLATION
            ? EBUSY
            : EIO;
    return false;
}
#else
NoFileSizeSignal::NoFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
}
NoFileSizeSignal::~NoFileSizeSignal() {
    sigaction(SIGXFSZ, &old, nullptr);
}

bool sameFile(const char* a, const char* b) {
    struct stat x, y;
    return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
bool sameFile(int fd, const char* path) {
    struct stat x, y;
    return fstat(fd, &x) == 0 && stat(path, &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}
bool renameOver(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}
#endif

namespace {

// The error of the last failed save, so that a run of failures is told once.
int lastSaveError = 0;

bool failed(const char* path, int error) {
    if (error != lastSaveError) {
        char dir[4096], line[4400];
        const bool here = path[0] != '/' && path[0] != '\\' && !(path[0] && path[1] == ':') &&
                          getcwd(dir, sizeof dir);
        std::snprintf(
            line, sizeof line, "cannot save %s%s%s: %s", here ? dir : "", here ? "/" : "", path,
            error == EBUSY ? "another program holds it; trying again" : std::strerror(error));
        std::fprintf(stderr, "fusewalk: %s\n", line);
        backend().trouble(line);
    }
    lastSaveError = error;
    return false;
}

} // namespace

// Digits only, no sign, no blank, no leading zero, and no more than top: what %d or %ld of a
// number from 0 to top writes. Moves past them.
bool takeNumber(const char*& at, unsigned long long top) {
    const char* start = at;
    unsigned long long v = 0;
    while (*at >= '0' && *at <= '9') {
        v = v * 10 + static_cast<unsigned>(*at++ - '0');
        if (v > top) return false;
    }
    return at > start && (at - start == 1 || *start != '0');
}

bool isTemporaryOf(const char* name, const char* path) {
    const size_t n = std::strlen(path);
#ifdef _WIN32
    // Names as Windows compares them.
    const auto differ = [](const char* a, const char* b, size_t k) { return _strnicmp(a, b, k); };
#else
    const auto differ = [](const char* a, const char* b, size_t k) {
        return std::strncmp(a, b, k);
    };
#endif
    if (differ(name, path, n) != 0 || name[n] != '.') return false;
    const char* at = name + n + 1;
    if (*at == '0' || !takeNumber(at, 0x7FFFFFFF) || *at++ != '.') return false;
    return takeNumber(at, TEMPORARY_ATTEMPTS - 1) && std::strlen(at) == 4 &&
           differ(at, ".tmp", 4) == 0;
}

const char* throughLink(const char* path, char (&target)[4096]) {
#ifdef _WIN32
    (void)target;
    return path;
#else
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* resolved = realpath(path, nullptr);
    if (resolved) {
        const bool fits = std::strlen(resolved) < sizeof target;
        if (fits) std::strcpy(target, resolved);
        std::free(resolved);
        return fits ? target : path;
    }
    // A link to a file not made yet: followed link by link (as many as the system would), so
    // the first save makes the file it points at.
    std::string at = path;
    for (int hops = 0; hops < 40 && lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
        char link[4096];
        const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
        if (n <= 0) return path;
        link[n] = 0;
        const size_t slash = at.rfind('/');
        at = link[0] == '/' || slash == std::string::npos ? link : at.substr(0, slash + 1) + link;
    }
    if (lstat(at.c_str(), &st) == 0 || errno != ENOENT || at.size() >= sizeof target) return path;
    std::strcpy(target, at.c_str());
    return target;
#endif
}

namespace {

// Whether the file at path holds exactly what a save saw of it (nothing readable, when it saw
// none: a directory, a pipe or a file it may not read is replaced, or refused, as it stands).
bool holds(const char* path, const FileSeen& seen) {
    std::string now(seen.size + 1, '\0');
    size_t size = 0;
    const bool there = readFile(path, now.data(), now.size(), size);
    if (!there) return !seen.exists;
    return seen.exists && size == seen.size && std::memcmp(now.data(), seen.data, size) == 0;
}

// Puts the finished temporary file in dest's place, but only over the file the save saw;
// false with errno REPLACED_MEANWHILE where another copy replaced it meanwhile. On Linux the check
// is made after the swap, by what the swap displaced, so a rename held up however long (a copy
// stopped or stalled in the middle of it) never puts an old merge over a newer file.
bool putInPlace(const char* temp, const char* dest, const FileSeen* seen) {
    if (!seen) return renameOver(temp, dest);
#ifdef __linux__
    if (!seen->exists) {
        if (renameat2(AT_FDCWD, temp, AT_FDCWD, dest, RENAME_NOREPLACE) == 0) return true;
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return false;
    } else if (renameat2(AT_FDCWD, temp, AT_FDCWD, dest, RENAME_EXCHANGE) == 0) {
        if (holds(temp, *seen)) {
            unlink(temp);
            return true;
        }
        // Another copy's newer file goes back where it was, and this save merges again.
        renameat2(AT_FDCWD, temp, AT_FDCWD, dest, RENAME_EXCHANGE);
        errno = REPLACED_MEANWHILE;
        return false;
    } else if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
#endif
    // Where a file system cannot swap two files: checked just before the rename.
    if (!holds(dest, *seen)) {
        errno = REPLACED_MEANWHILE;
        return false;
    }
    return renameOver(temp, dest);
}

} // namespace

void (*beforeReplacing)(const char* path) = nullptr;

// A save holds an exclusive lock on its temporary file until the file is renamed into place,
// so that another copy, in whatever PID namespace or on whatever machine, can tell a save
// still going on from what a killed one left.
bool replaceFile(const char* path, const char* data, size_t size, const FileSeen* seen) {
    if (tap().replaying()) return true; // a replayed run leaves the disk alone
    NoFileSizeSignal keepGoing;
    char target[4096], temp[4096];
    const char* dest = throughLink(path, target);
    int fd = -1;
    // A unique name, created exclusively; 0666 less the umask, as for any file the player makes.
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS && fd < 0; ++attempt) {
        int n = std::snprintf(temp, sizeof temp, "%s.%ld.%d.tmp", dest, static_cast<long>(getpid()),
                              attempt);
        if (n < 0 || static_cast<size_t>(n) >= sizeof temp) return failed(path, ENAMETOOLONG);
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | OPEN_BINARY, 0666);
        if (fd < 0 && errno != EEXIST) return failed(path, errno);
        if (fd < 0) continue;
        // Another copy clearing away what killed saves left may have taken it first.
        struct stat st;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return failed(path, EEXIST);
    int error = 0;
    for (size_t done = 0; !error && done < size;) {
        ssize_t w = write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
            error = w < 0 ? errno : ENOSPC;
        else
            done += static_cast<size_t>(w);
    }
#ifndef __EMSCRIPTEN__
    // In a browser the storage is kept by the page (Backend::fileSaved), and an fsync would
    // wait for it, which a page that is going away cannot.
    if (!error && fsync(fd) != 0) error = errno;
#endif
#ifdef _WIN32
    // Windows renames no file that is open.
    if (close(fd) != 0 && !error) error = errno;
    fd = -1;
#endif
    if (!error && beforeReplacing) beforeReplacing(dest);
    if (!error && !putInPlace(temp, dest, seen)) error = errno;
    if (error) unlink(temp);
    if (fd >= 0 && close(fd) != 0 && !error) error = errno; // and with it the lock
    if (error == REPLACED_MEANWHILE) {
        errno = REPLACED_MEANWHILE; // not a failure: the caller merges with the newer file
        return false;
    }
    if (error) return failed(path, error);
    if (lastSaveError) backend().trouble("");
    lastSaveError = 0;
    backend().fileSaved(dest);
    return true;
}

void removeStaleTemporaries(const char* path) {
    if (tap().replaying()) return;
    char target[4096];
    const std::string dest = throughLink(path, target);
    const size_t slash = dest.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : dest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dest : dest.substr(slash + 1);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (!isTemporaryOf(e->d_name, name.c_str())) continue;
        const std::string temp = (slash == std::string::npos ? "" : dir) + e->d_name;
#ifdef _WIN32
        // Only what a copy that is no longer running left; Windows removes no file still open.
        if (!running(std::strtoul(e->d_name + name.size() + 1, nullptr, 10))) unlink(temp.c_str());
#else
        // Only a file nobody holds locked, and still the one of that name once it is ours.
        const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            lstat(temp.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            unlink(temp.c_str());
        close(fd);
#endif
    }
    closedir(d);
}

bool readFile(const char* path, char* data, size_t capacity, size_t& size) {
    size = 0;
    // A replayed run reads the settings file it was recorded with, the only file it reads.
    const char* recorded = nullptr;
    size_t recordedSize = 0;
    if (tap().replaying()) {
        if (!tap().recordedSettings(recorded, recordedSize)) return false;
        size = std::min(recordedSize, capacity);
        std::memcpy(data, recorded, size);
        return true;
    }
#ifdef _WIN32
    // Read as another copy may replace it meanwhile: sharing its deletion, which a rename over
    // it needs.
    HANDLE h =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    int fd = h == INVALID_HANDLE_VALUE
                 ? -1
                 : _open_osfhandle(reinterpret_cast<intptr_t>(h), O_RDONLY | O_BINARY);
    if (fd < 0 && h != INVALID_HANDLE_VALUE) CloseHandle(h);
#else
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | OPEN_BINARY);
#endif
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok && size < capacity) {
        ssize_t r = read(fd, data + size, capacity - size);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        size += static_cast<size_t>(r);
    }
    close(fd);
    if (!ok) size = 0;
    return ok;
}

} // namespace pc
