#include "files.h"

#include "replay.h"

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

// A file size limit would end the program with SIGXFSZ in the middle of the write; ignored, the
// write fails and the old file stays.
struct NoFileSizeSignal {
    struct sigaction old {};
    NoFileSizeSignal() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old);
    }
    ~NoFileSizeSignal() { sigaction(SIGXFSZ, &old, nullptr); }
};

} // namespace

bool replaceFile(const char* path, const char* data, size_t size) {
    if (replay::replaying()) return true; // a replayed run leaves the disk alone
    NoFileSizeSignal keepGoing;
    char temp[4096];
    int fd = -1;
    // A unique name, created exclusively; 0666 less the umask, as for any file the player makes.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        int n = std::snprintf(temp, sizeof temp, "%s.%ld.%d.tmp", path, static_cast<long>(getpid()),
                              attempt);
        if (n < 0 || static_cast<size_t>(n) >= sizeof temp) return false;
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        ssize_t w = write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += static_cast<size_t>(w);
    }
#ifndef __EMSCRIPTEN__
    // In a browser the storage is synced as a whole (the web backend's syncFiles), and an
    // fsync would wait for that, which a page that is going away cannot.
    ok = ok && fsync(fd) == 0;
#endif
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp, path) == 0;
    if (!ok) unlink(temp);
    return ok;
}

std::FILE* createNumberedFile(const char* pattern, char* name, size_t size) {
    for (int n = 1; n <= 999; ++n) {
        std::snprintf(name, size, pattern, n);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fdopen(fd, "wb");
        if (errno != EEXIST) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

bool readFile(const char* path, char* data, size_t capacity, size_t& size) {
    size = 0;
    // A replayed run reads the settings file it was recorded with, the only file it reads.
    const char* recorded = nullptr;
    size_t recordedSize = 0;
    if (replay::replaying()) {
        if (!replay::settingsBytes(recorded, recordedSize)) return false;
        size = std::min(recordedSize, capacity);
        std::memcpy(data, recorded, size);
        return true;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
