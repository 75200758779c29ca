// A recorded run as a link (linktext.h has the link's text): the recording deflated with zlib,
// and unpacked again no further than a run a link may hold. Not in the browser build, whose
// page packs and unpacks with the browser's own streams.
#pragma once
#include "platform/replay/linktext.h"

#include <string>

namespace pc::replay {

std::string linkOf(const std::string& recording, const std::string& label = "",
                   const std::string& page = DEFAULT_PAGE);
// The recording a link holds, and its label; false with a sentence that says what is wrong.
bool fromLink(const std::string& text, std::string& recording, std::string& error,
              std::string* label = nullptr);
// The recording's bytes of a file, a link or its fragment, or a file that holds a link, no more
// than a link may hold; false with a reason.
bool readRunBytes(const std::string& what, std::string& bytes, std::string& error,
                  std::string* label = nullptr);
// Starts the replay of a recording's file, of a link or its fragment where no file has that
// name, or of a file that holds a link (one too long for a command line). False with a reason;
// a link's label, where it has one, is left in label.
bool startReplayOfAny(const std::string& what, std::string& error, std::string* label = nullptr);

} // namespace pc::replay
