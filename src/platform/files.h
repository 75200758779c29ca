// Files the game keeps.
#pragma once
#include <cstddef>
#include <cstdio>

namespace pc {

// Writes data to a new file beside path and renames it over path once it is complete and on
// disk, so a failure at any point leaves the old file as it was. Returns false on failure.
bool replaceFile(const char* path, const char* data, size_t size);

// Makes a new file named by pattern (one %03d) with the first free number from 1 to 999, never
// overwriting one; its name goes into name. nullptr when none can be made.
std::FILE* createNumberedFile(const char* pattern, char* name, size_t size);

// Reads up to capacity bytes of the ordinary file at path into data. Returns false, with size
// 0, when there is no such file or it cannot be read; a directory or a pipe by that name is
// never waited on.
bool readFile(const char* path, char* data, size_t capacity, size_t& size);

} // namespace pc
