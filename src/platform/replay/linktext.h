// A run as a link, as text: the address of a page that plays it, then "#run=", a short label of
// what the run is (for a person to read before it opens; never trusted), a full stop, and the
// recording deflated (zlib) in URL-safe base64 without padding:
//   https://fusewalk.example.org/#run=1.0-L3-485-4m35.eNrt...
// What follows "#" never reaches a server, so any static host serves the page to whoever opens
// the link. One reader serves the window, fusewalk-sim and the page (through its worker), and
// takes a link as chats and mail hand it on: folded, padded, escaped, with a full stop or a
// bracket after it. Packing and unpacking the recording is link.h's.
#pragma once
#include <cstddef>
#include <string>

namespace pc::replay {

// The page's placeholder address, until the project has one of its own.
constexpr const char* DEFAULT_PAGE = "https://" FUSEWALK_DOMAIN "/";
// The most a link may unpack to: a run of some four hours.
constexpr size_t MAX_LINK_RUN_BYTES = 1 << 20;
// The most of a link read at all.
constexpr size_t MAX_LINK_CHARS = 2 << 20;
// The longest link offered to share: chats and mail keep links this long, and a run longer
// is shared as its file.
constexpr size_t SHARE_LINK_CHARS = 32000;

// The link of a packed recording with its label.
std::string linkText(const std::string& packed, const std::string& label,
                     const std::string& page = DEFAULT_PAGE);
// Whether text is a link or its fragment ("#run=..." or "run=..."), rather than a file's name.
bool isLink(const std::string& text);

struct LinkParts {
    std::string label;  // as the link has it, "" when it has none
    std::string packed; // the deflated recording
};
// What a link holds; false with a sentence that says what is wrong with it.
bool readLink(const std::string& text, LinkParts& parts, std::string& error);

} // namespace pc::replay
