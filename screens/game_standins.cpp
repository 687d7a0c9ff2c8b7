// Stand-ins for the screens around the game mode. Each body is marked STAND-IN and is replaced
// by the screen that owns the function.
#include "screens/game_standins.h"

#include <cstring>

#include "core/config.h"
#include "core/system_os.h"
#include "core/util/debug.h"
#include "screens/game.h"

namespace {
uint32_t FirstWord(const void* block)
{
    uint32_t v = 0;
    std::memcpy(&v, block, sizeof v);
    return v;
}
}  // namespace

// STAND-IN: message log. Until the log exists it has nothing to show, so it never opens.
void MsgLog_Open() { Debug_Printf("msglog: cancel (no log).\n"); }
int MsgLog_GetJustClosed() { return 0; }
void MsgLog_ClearJustClosed() {}

// STAND-IN: replay state (no scene is replayed).
void Replay_GetStateWords(int32_t* scene, int32_t* entry, int32_t* returnMode)
{
    *scene = -1;
    *entry = 0;
    *returnMode = -1;
}

// STAND-IN: save and option screens. The first words of their blocks are read as they stand;
// the other settings keep their off value until the screens type their blocks.
void SaveData_SetMode(int32_t) {}
int SaveData_IsEnabled() { return FirstWord(&g_Config.saveData) != 0; }
int SaveData_QuickButtons() { return 0; }
int SaveData_KeepsSounds() { return 0; }
int Option_IsEnabled() { return FirstWord(&g_Config.option) != 0; }
int Option_KeepsSounds() { return 0; }
