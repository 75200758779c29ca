// One game: the levels from the starting level up to 20.
#pragma once
#include <cstdint>

constexpr int16_t LAST_LEVEL = 20;

// Returns the lives the player quit with from the pause dialog (which leaves none), or -1 when
// the game was not quit.
int16_t runCampaign();
