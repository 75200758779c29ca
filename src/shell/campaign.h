// One game: the levels from the starting level up to 20.
#pragma once

void runCampaign();
