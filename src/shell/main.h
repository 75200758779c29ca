// The program entry: the whole game from loading the settings to the farewell line, on
// whichever device is current. Returns the exit status.
#pragma once

int gameMain();
