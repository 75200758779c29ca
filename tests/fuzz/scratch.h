// A directory of the fuzzing worker's own in the temporary folder ($TMPDIR), removed with all it
// holds when the worker exits, so that a fuzzing round leaves the folder as it found it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const char* scratchDir() {
    // Plain bytes, not a string: the exit handler runs after the statics are destroyed.
    static char dir[4096];
    if (!dir[0]) {
        const std::string base = std::filesystem::temp_directory_path().string();
        std::snprintf(dir, sizeof dir, "%s/fusewalk-fuzz-XXXXXX", base.c_str());
        if (!mkdtemp(dir)) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
    }
    return dir;
}
