// Any bytes as a replay file: the reader accepts them up to their last whole block or names
// what is wrong and where, and the records it accepts read one by one; never a crash.
#include "platform/replay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pc::replay::Parsed parsed;
    std::string error;
    if (!pc::replay::parseFile(bytes, parsed, error)) {
        if (error.find("(at offset ") == std::string::npos) {
            std::fprintf(stderr, "fuzz_replay: an error without its offset: '%s'\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    if (parsed.wholeBytes > size || parsed.records.size() > size) std::abort();
    pc::replay::countRecords(parsed.records, error);
    return 0;
}
