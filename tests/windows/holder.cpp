// For the Wine test: holds a file open for a while as a virus scanner or an indexer does, with
// no sharing of its deletion, so that no other program can rename over it meanwhile; FILE.held
// tells that it does.
//   holder.exe FILE MS
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE h = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    const std::string held = std::string(argv[1]) + ".held";
    CloseHandle(CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    CloseHandle(h);
    return 0;
}
