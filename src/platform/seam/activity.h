// What the rules of time hear of: something the game can notice happened (a drawing, a tone, a
// key), so the polls that follow are not a settled loop yet.
#pragma once
#include <cstdint>

namespace pc {

void noteActivity();
uint32_t activityCount(); // how many times noteActivity was called, wrapping

} // namespace pc
