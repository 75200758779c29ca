// Files the game keeps.
#pragma once
#include <cstddef>

namespace pc {

// Writes data to a new file beside path and renames it over path once it is complete and on
// disk, so a failure at any point leaves the old file as it was. Returns false on failure.
bool replaceFile(const char* path, const char* data, size_t size);

} // namespace pc
