// Typed text as the PC keyboard would give it.
#pragma once

namespace pc {

// Printable ASCII as it is, other characters as their code page 437 byte, if any.
// Returns how many bytes were written to out (at most size).
int textToBytes(const char* utf8, unsigned char* out, int size);

} // namespace pc
