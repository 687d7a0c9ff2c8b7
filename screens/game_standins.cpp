// Stand-ins for the screens around the game mode. Each body is marked STAND-IN and is replaced
// by the screen that owns the function.
#include "screens/game_standins.h"

#include "core/system_os.h"
#include "screens/game.h"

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

// STAND-IN: replay state (no scene is replayed).
void Replay_GetStateWords(int32_t* scene, int32_t* entry, int32_t* returnMode)
{
    *scene = -1;
    *entry = 0;
    *returnMode = -1;
}

