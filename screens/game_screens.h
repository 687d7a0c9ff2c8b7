// What the game mode calls in the screens that run with it or over it: the dialog box, the
// message log, the help bar, the replay state and the settings of the save screen.
#pragma once
#include <cstdint>

// The select sound (sound/sound.h).
void Se_Select();

// Dialog box over the game; the message log (screens/msglog.h).
int Dlg_GetJustClosed();
int32_t Dlg_GetResult();
void Dlg_ClearJustClosed();
#include "screens/msglog.h"

// Help bar (screens/helpbar.cpp).
void HelpBar_SetPos(int32_t x, int32_t y);
void HelpBar_Draw();
void HelpBar_Update(float frames);

// Replay: the replayed scene, its script entry and the mode to return to.
#include "screens/replay.h"

// The save screen's mode and settings.
#include "screens/savescreen.h"
