// The text console and number formatting, as the DOS libraries gave them.
#pragma once

namespace pc {

char* itoa(int value, char* text, int radix);
char* ltoa(long value, char* text, int radix);
void clrscr();

} // namespace pc
