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

// Dialog box and message log over the game.
int Dlg_GetJustClosed();
int32_t Dlg_GetResult();
void Dlg_ClearJustClosed();
int MsgLog_GetJustClosed();
void MsgLog_ClearJustClosed();

// Help bar (screens/helpbar.cpp).
void HelpBar_SetPos(int32_t x, int32_t y);
void HelpBar_Draw();
void HelpBar_Update(float frames);

// Save and option screens: their mode and the settings the game reads.
void SaveData_SetMode(int32_t mode);
int SaveData_IsEnabled();       // first word of the save screen's block
int SaveData_QuickButtons();    // the quick save and load buttons are shown
int SaveData_KeepsSounds();     // the script sounds play on in the save screen
int Option_IsEnabled();         // first word of the option screen's block
int Option_KeepsSounds();
