// What the game mode calls in the screens that run with it or over it: the message window,
// choices and system menu, the dialog box, the message log, the help bar, the replay state and
// the settings of the save and option screens. Until those screens exist, the bodies in
// game_standins.cpp stand in for them and do nothing (each is marked there).
#pragma once
#include <cstdint>

// The select sound (sound/sound.h).
void Se_Select();

// Message window, choices, script buttons and system menu.
int Game_OnInput(int32_t hovered);            // 1 when the input was handled
void Game_ShowMenuHelp(int32_t hovered);
int32_t Game_FilterHover(int32_t hovered);    // the hovered row after the script buttons' pixel test
void Game_UpdateMessage();
void Game_UpdateScriptButtonRects();
void Game_DrawMessage(int32_t hovered);
void Game_DrawMenu(int32_t hovered);
void Game_UpdateMenuSlide(float frames);
void Game_StartMenuRest();                    // the sliding menu's panel at rest off screen
void Game_LayoutChoices();
void Game_SetMenuButtonState(int32_t index, uint32_t state);

// Dialog box over the game.
int Dlg_GetJustClosed();
int32_t Dlg_GetResult();
void Dlg_ClearJustClosed();

// Help bar (screens/helpbar.cpp).
void HelpBar_SetPos(int32_t x, int32_t y);
void HelpBar_Draw();
void HelpBar_Update(float frames);

// Replay: the replayed scene (-1 none), its script entry and the mode to return to (-1 none).
void Replay_GetStateWords(int32_t* scene, int32_t* entry, int32_t* returnMode);

// The save screen's mode and settings.
#include "screens/savescreen.h"
