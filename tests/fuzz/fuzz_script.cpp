// Any text as a sim script: the reader accepts it or names the line it stops at, never crashes.
#include "platform/headless/headless.h"
#include "scratch.h"
#include "script.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = std::string(scratchDir()) + "/script.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
    pc::headless::install();
    std::string error;
    if (!loadScript(path.c_str(), error)) {
        size_t digits = 0;
        while (digits < error.size() && std::isdigit(static_cast<unsigned char>(error[digits])))
            ++digits;
        if (digits == 0 || error.compare(digits, 2, ": ") != 0) {
            std::fprintf(stderr, "fuzz_script: an error without its line: '%s'\n", error.c_str());
            std::abort();
        }
    }
    pc::headless::install(); // drops what the script scheduled
    return 0;
}
