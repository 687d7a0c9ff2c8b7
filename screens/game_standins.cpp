// Stand-ins for the screens around the game mode. Each body is marked STAND-IN and is replaced
// by the screen that owns the function.
#include "screens/game_standins.h"

#include "core/system_os.h"
#include "screens/game.h"


// STAND-IN: replay state (no scene is replayed).
void Replay_GetStateWords(int32_t* scene, int32_t* entry, int32_t* returnMode)
{
    *scene = -1;
    *entry = 0;
    *returnMode = -1;
}

