// A recorded run as a link: the address of a page that plays it, then "#run=" and the recording,
// deflated (zlib) and in URL-safe base64 without padding. What follows "#" never reaches a
// server, so any static host serves the page to whoever opens the link.
#pragma once
#include <cstddef>
#include <string>

namespace pc::replay {

// The page's placeholder address, until the project has one of its own.
constexpr const char* DEFAULT_PAGE = "https://" FUSEWALK_DOMAIN "/";
// The most a link may unpack to: a run of some four hours.
constexpr size_t MAX_LINK_RUN_BYTES = 1 << 20;
// And the most of a link read at all.
constexpr size_t MAX_LINK_CHARS = 2 << 20;

std::string linkOf(const std::string& recording, const std::string& page = DEFAULT_PAGE);
// Whether text is a link or its fragment ("#run=..." or "run=..."), rather than a file's name.
bool isLink(const std::string& text);
// The recording a link holds; false with a one-line reason.
bool fromLink(const std::string& text, std::string& recording, std::string& error);
// Starts the replay of a recording's file, of a link or its fragment where no file has that
// name, or of a file that holds a link (one too long for a command line). False with a reason.
bool startReplayOfAny(const std::string& what, std::string& error);

} // namespace pc::replay
