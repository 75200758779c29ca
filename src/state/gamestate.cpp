#include "gamestate.h"

GameState gs;
