#include "platform/files/savelock.h"

#include "platform/files/files.h"
#include "platform/seam/tap.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace pc {

SaveLock::SaveLock(const char* path, int patienceMs) {
#ifdef __EMSCRIPTEN__
    // One page, one copy: the page keeps other tabs' saves in step (index.html).
    (void)path;
    (void)patienceMs;
#elif defined(_WIN32)
    // A mutex named after the directory's full path, which every copy on the machine shares.
    if (tap().replaying()) return;
    char full[MAX_PATH];
    if (!_fullpath(full, path, sizeof full)) return;
    char* slash = std::strrchr(full, '\\');
    if (slash) *slash = 0;
    std::string name = "Local\\fusewalk-save-";
    for (const char* c = full; *c; ++c)
        name += *c == '\\' ? '/' : static_cast<char>(std::tolower(*c));
    if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
    mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (!mutex) return;
    const DWORD got = WaitForSingleObject(mutex, static_cast<DWORD>(patienceMs));
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
        kept = got == WAIT_TIMEOUT;
        CloseHandle(mutex);
        mutex = nullptr;
    }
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
#ifdef _WIN32
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
#endif
    if (fd >= 0) close(fd); // and with it the lock
}

} // namespace pc
