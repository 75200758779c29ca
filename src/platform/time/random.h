// The game's own random numbers, apart from the C library's: call them pc::srand and pc::rand.
#pragma once

namespace pc {

void srand(unsigned seed);
int rand(); // 0 to 32767
void resetRandom();

} // namespace pc
