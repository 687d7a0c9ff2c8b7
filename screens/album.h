// The album's record of the pictures the player has seen; kept in the system flags, so the
// gallery fills across all saved games.
#pragma once
#include <cstdint>

// Marks the album picture shown from graphic.dat entry `fid` as seen; -1 does nothing.
void Album_SetCgFlag(int32_t fid);
