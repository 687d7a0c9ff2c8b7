// Stand-ins for the screens around the game mode. Each body is marked STAND-IN and is replaced
// by the screen that owns the function.
#include "screens/game_standins.h"

#include <cstring>

#include "core/config.h"
#include "core/system_os.h"
#include "screens/game.h"

namespace {
uint32_t FirstWord(const void* block)
{
    uint32_t v = 0;
    std::memcpy(&v, block, sizeof v);
    return v;
}
}  // namespace

// STAND-IN: message window, choices and system menu.
// The key guard after an activation is kept; the rest of the input table is to come.
int Game_OnInput(int32_t) { return Game_InputGuarded(g_SystemOs.getTime ? g_SystemOs.getTime() : 0); }
void Game_ShowMenuHelp(int32_t) {}
int32_t Game_FilterHover(int32_t hovered) { return hovered; }
void Game_UpdateMessage() {}
void Game_UpdateScriptButtonRects() {}
void Game_DrawMessage(int32_t) {}
void Game_DrawMenu(int32_t) {}
void Game_UpdateMenuSlide(float) {}
void Game_StartMenuRest() {}
void Game_LayoutChoices() {}
void Game_SetMenuButtonState(int32_t, uint32_t) {}

// STAND-IN: message log.
int MsgLog_GetJustClosed() { return 0; }
void MsgLog_ClearJustClosed() {}

// STAND-IN: save and option screens. The first words of their blocks are read as they stand;
// the other settings keep their off value until the screens type their blocks.
void SaveData_SetMode(int32_t) {}
int SaveData_IsEnabled() { return FirstWord(&g_Config.saveData) != 0; }
int SaveData_QuickButtons() { return 0; }
int SaveData_KeepsSounds() { return 0; }
int Option_IsEnabled() { return FirstWord(&g_Config.option) != 0; }
int Option_KeepsSounds() { return 0; }
