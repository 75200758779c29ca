#include "platform/files/savelock.h"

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

SaveLock::SaveLock(const char* path) {
#ifdef __EMSCRIPTEN__
    (void)path; // one page, one copy: the browser's storage has no other writer to wait for
#else
    if (tap().replaying()) return;
    const char* slash = std::strrchr(path, '/');
    const std::string dir = slash ? std::string(path, static_cast<size_t>(slash - path) + 1) : ".";
    fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    for (int tries = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno != EWOULDBLOCK || tries == 300) { // three seconds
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
