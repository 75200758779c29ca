#include "say.h"

#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#endif

namespace pc::sdl {

#ifdef _WIN32
namespace {

bool console = true; // a console or a redirection takes what is printed

} // namespace
#endif

void findConsole() {
#ifdef _WIN32
    // A window program has no console of its own: started from a Command Prompt (or its
    // launcher, fusewalk.com), what it prints goes to that one, unless it is redirected.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN) return;
    console = AttachConsole(ATTACH_PARENT_PROCESS);
    if (console) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

void tellStart(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
#ifdef _WIN32
    if (console) return;
    std::wstring wide(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    MessageBoxW(nullptr, wide.c_str(), L"Fuse Walk", MB_OK | MB_ICONERROR);
#endif
}

} // namespace pc::sdl
