#include "platform/files/gamefiles.h"

#include "platform/files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {
namespace {

// The last separator of a path's directories, or null.
const char* lastSlash(const char* path) {
    const char* slash = std::strrchr(path, '/');
#ifdef _WIN32
    const char* back = std::strrchr(path, '\\');
    if (back && (!slash || back > slash)) slash = back;
#endif
    return slash;
}
// Whether two names name the same file by their letters, as the system compares them: Windows
// as if all were capitals (FUSEWALK.DAT is fusewalk.dat there).
bool sameName(const char* a, const char* b) {
#ifdef _WIN32
    return _stricmp(a, b) == 0;
#else
    return std::strcmp(a, b) == 0;
#endif
}
// The full path of a file, which need not exist yet; to be freed.
char* fullPath(const char* path) {
#ifdef _WIN32
    return _fullpath(nullptr, path, 0);
#else
    return realpath(path, nullptr);
#endif
}

} // namespace

bool isGameFile(const char* path, const char* settingsFile) {
    if (sameFile(path, settingsFile)) return true;
    // By name: in this directory, whatever the path says on the way.
    const char* slash = lastSlash(path);
    const char* name = slash ? slash + 1 : path;
    if (slash) {
        const std::string dir(path, static_cast<size_t>(slash - path) + 1);
        if (!sameFile(dir.c_str(), ".")) return false;
    }
    return sameName(name, settingsFile) || isTemporaryOf(name, settingsFile) ||
           isScreenshotName(name);
}

int openOwnFile(const char* path, const char* settingsFile, bool& gameFile) {
    gameFile = isGameFile(path, settingsFile);
    if (gameFile) return -1;
    bool made = true;
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | OPEN_BINARY, 0666);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | OPEN_BINARY);
    }
    if (fd < 0 && errno == ENOENT) { // a link to nowhere yet: the open makes its target
        made = true;
        fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | OPEN_BINARY, 0666);
    }
    if (fd < 0) return -1;
    char* real = fullPath(path);
    struct stat opened;
    gameFile = sameFile(fd, settingsFile) || (real && isGameFile(real, settingsFile));
    if (gameFile) {
        close(fd); // first: Windows removes no file that is open
        if (made && real) unlink(real);
        std::free(real);
        return -1;
    }
    std::free(real);
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Three digits where the pattern has its number, and the rest as the pattern has it.
bool isScreenshotName(const char* name) {
    const size_t at =
        static_cast<size_t>(std::strchr(SCREENSHOT_PATTERN, '%') - SCREENSHOT_PATTERN);
    if (std::strlen(name) < at + 3) return false;
    int number = 0;
    for (size_t i = at; i < at + 3; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + (name[i] - '0');
    }
    char made[64];
    std::snprintf(made, sizeof made, SCREENSHOT_PATTERN, number);
    return sameName(made, name);
}

std::FILE* createNumberedFile(const char* pattern, char* name, size_t size) {
    for (int n = 1; n <= 999; ++n) {
        std::snprintf(name, size, pattern, n);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | OPEN_BINARY, 0666);
        if (fd >= 0) return fdopen(fd, "wb");
        if (errno != EEXIST) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

} // namespace pc
