// fusewalk.com, the game from a Command Prompt. fusewalk.exe is a window program, which a
// Command Prompt neither waits for nor takes the status of; asked for "fusewalk", a Command
// Prompt runs fusewalk.com first (.COM comes before .EXE in PATHEXT). This starts fusewalk.exe
// beside it with the same arguments, in the same console, waits for it and ends with its status,
// so that --help, --version, a wrong option and the farewell print before the next prompt and
// ERRORLEVEL is the game's.
#include <windows.h>

#include <string>

int main() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 2;
    std::wstring game(self, n);
    game.replace(game.size() - 4, 4, L".exe");
    // The arguments as they were given: the command line less the program's own name.
    const wchar_t* rest = GetCommandLineW();
    if (*rest == L'"') {
        for (++rest; *rest && *rest != L'"'; ++rest) {
        }
        if (*rest) ++rest;
    } else {
        while (*rest && *rest != L' ' && *rest != L'\t') ++rest;
    }
    std::wstring line = L"\"" + game + L"\"" + rest;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(game.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &process)) {
        const char why[] = "fusewalk: cannot start fusewalk.exe beside fusewalk.com\r\n";
        DWORD written = 0;
        WriteFile(start.hStdError, why, sizeof why - 1, &written, nullptr);
        return 2;
    }
    // Ctrl+C is the game's: it leaves as from the title, and this waits for it to.
    SetConsoleCtrlHandler(nullptr, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
