// The end of every game: the score, or the name of a new record holder.
#pragma once

void gameOverScreen();
