#include "platform/files/files.h"

#include "platform/seam/tap.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pc {

NoFileSizeSignal::NoFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
}
NoFileSizeSignal::~NoFileSizeSignal() {
    sigaction(SIGXFSZ, &old, nullptr);
}

namespace {

// The error of the last failed save, so that a run of failures is told once.
int lastSaveError = 0;

bool failed(const char* path, int error) {
    if (error != lastSaveError) {
        char dir[4096];
        const bool here = path[0] != '/' && getcwd(dir, sizeof dir);
        std::fprintf(stderr, "fusewalk: cannot save %s%s%s: %s\n", here ? dir : "", here ? "/" : "",
                     path, std::strerror(error));
    }
    lastSaveError = error;
    return false;
}

} // namespace

// The PID in a name of the form path.PID.N.tmp, or 0.
long temporaryOwner(const char* name, const char* path) {
    const size_t n = std::strlen(path);
    if (std::strncmp(name, path, n) != 0 || name[n] != '.') return 0;
    char* end = nullptr;
    const long pid = std::strtol(name + n + 1, &end, 10);
    if (pid <= 0 || *end != '.') return 0;
    char* tail = nullptr;
    std::strtol(end + 1, &tail, 10);
    return tail != end + 1 && std::strcmp(tail, ".tmp") == 0 ? pid : 0;
}

bool replaceFile(const char* path, const char* data, size_t size) {
    if (tap().replaying()) return true; // a replayed run leaves the disk alone
    NoFileSizeSignal keepGoing;
    char temp[4096];
    int fd = -1;
    // A unique name, created exclusively; 0666 less the umask, as for any file the player makes.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        int n = std::snprintf(temp, sizeof temp, "%s.%ld.%d.tmp", path, static_cast<long>(getpid()),
                              attempt);
        if (n < 0 || static_cast<size_t>(n) >= sizeof temp) return failed(path, ENAMETOOLONG);
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failed(path, errno);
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
    // In a browser the storage is synced as a whole (the web backend's syncFiles), and an
    // fsync would wait for that, which a page that is going away cannot.
    if (!error && fsync(fd) != 0) error = errno;
#endif
    if (close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp, path) != 0) error = errno;
    if (error) {
        unlink(temp);
        return failed(path, error);
    }
    lastSaveError = 0;
    return true;
}

void removeStaleTemporaries(const char* path) {
    if (tap().replaying()) return;
    DIR* dir = opendir(".");
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const long pid = temporaryOwner(e->d_name, path);
        if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlink(e->d_name);
    }
    closedir(dir);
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
