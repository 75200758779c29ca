#include "platform/files/savelock.h"

#include "platform/files/files.h"
#include "platform/seam/tap.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace pc {

SaveLock::SaveLock(const char* path, int patienceMs) {
#ifdef __EMSCRIPTEN__
    // One page, one copy: the page keeps other tabs' saves in step (index.html).
    (void)path;
    (void)patienceMs;
#else
    if (tap().replaying()) return;
    char target[4096];
    const std::string dest = throughLink(path, target);
    const size_t slash = dest.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : dest.substr(0, slash + 1);
    fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return; // a directory that cannot be locked is saved into as it is
    for (int waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += 10) {
        if (errno != EWOULDBLOCK || waited >= patienceMs) {
            kept = errno == EWOULDBLOCK;
            close(fd);
            fd = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#endif
}

SaveLock::~SaveLock() {
    if (fd >= 0) close(fd); // and with it the lock
}

} // namespace pc
