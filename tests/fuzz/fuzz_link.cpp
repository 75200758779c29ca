// Any text as a link to a run: the reader gives back a recording no larger than a link may
// hold, or a reason, never a crash; and any bytes made into a link read back the same.
#include "platform/replay/link.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok, const char* what, const std::string& detail = "") {
    if (ok) return;
    std::fprintf(stderr, "fuzz_link: %s %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string recording, error;
    if (pc::replay::fromLink(text, recording, error))
        check(recording.size() <= pc::replay::MAX_LINK_RUN_BYTES, "a recording over the bound");
    else
        check(!error.empty(), "a refusal without its reason");

    std::string back;
    error.clear();
    check(pc::replay::fromLink(pc::replay::linkOf(text), back, error),
          "its own link refused:", error);
    check(back == text, "its own link read back otherwise");
    return 0;
}
