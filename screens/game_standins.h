// What the game mode calls in the screens that run with it or over it: the dialog box, the
// message log, the help bar, the replay state and the settings of the save and option screens. Until those screens exist, the bodies in
// game_standins.cpp stand in for them and do nothing (each is marked there).
#pragma once
#include <cstdint>

// The select sound (sound/sound.h).
void Se_Select();

// Dialog box and message log over the game.
int Dlg_GetJustClosed();
int32_t Dlg_GetResult();
void Dlg_ClearJustClosed();
int MsgLog_GetJustClosed();
// Opens the message log over the game (mode 10) when it has something to show.
void MsgLog_Open();
void MsgLog_ClearJustClosed();

// Help bar (screens/helpbar.cpp).
void HelpBar_SetPos(int32_t x, int32_t y);
void HelpBar_Draw();
void HelpBar_Update(float frames);

// Replay: the replayed scene (-1 none), its script entry and the mode to return to (-1 none).
void Replay_GetStateWords(int32_t* scene, int32_t* entry, int32_t* returnMode);

// Save and option screens: their mode and the settings the game reads.
void SaveData_SetMode(int32_t mode);
int SaveData_IsEnabled();       // first word of the save screen's block
int SaveData_QuickButtons();    // the quick save and load buttons are shown
int SaveData_KeepsSounds();     // the script sounds play on in the save screen
int Option_IsEnabled();         // first word of the option screen's block
int Option_KeepsSounds();
