// The game mode's player-facing half: the input handler of its phases, the message window (its
// segments, frames, ruby and the wait icon), the choices and script buttons on rows 13 to 76,
// the choice time limit, auto and skip, and the system menu with its four styles, its slide,
// help texts, button states, quick save and quick load and the hand-overs to other screens.
#pragma once
#include <cstdint>

#include "core/step.h"

extern uint32_t g_MenuOpen;  // 1 from the start of the opening slide to the end of the closing one
extern int32_t g_MenuStage;  // 1 opening, -1 closing, 0 at rest
extern CSTEP_SEQ g_MenuSlideSeq;
extern CSTEP_SEQ g_ChoicePulseSeq;

// Input of phases 0 to 3 with the hovered row; 1 when it was consumed (no help this frame).
int Game_OnInput(int32_t row);
// The main phase's clicks, keys and script-button hovers outside the system menu.
void Game_OnClick(int32_t row);
void Game_ShowMenuHelp(int32_t row);

// Script buttons (rows 13 + j for j not below the item count).
int32_t Game_FilterHover(int32_t row);
void Game_UpdateScriptButtonHover(int32_t row);
// event 0 click, 1 hover enter, 2 hover leave.
void Game_RunScriptButtonEvent(int32_t button, int32_t event);
void Game_UpdateScriptButtonRects();

// The rows of the shown message's items and of the script buttons; 1 when there are items.
int Game_LayoutChoices();
// Segment texts into surfaces 100 + i, their ruby into 200 + i.
void Game_RenderMessageLines();
void Game_UpdateMessage();
void Game_DrawMessage(int32_t row, int32_t firstItemRow = 13);

void Game_ToggleAuto();
void Game_ToggleSkip();
void Game_OpenMenu();
void Game_CloseMenu();
void Game_CloseMenuByButton();
void Game_UpdateMenuSlide(float frames);
void Game_DrawMenu(int32_t row);
// kind 0 the game's fade (key), 1 the menu slide (key 0 hold, 1 in, 2 out), 2 the choice pulse.
void Game_StartAnim(int32_t kind, int32_t key);
// The sliding menu's panel at rest off screen.
void Game_StartMenuRest();

void Game_GotoSave();
void Game_GotoLoad();
void Game_GotoOption();
void Game_GotoTitle();
void Game_QuickSave();
void Game_QuickLoad();

// The game's voice channel (0 to 15 of the script's channels), -1 none.
int32_t Game_VoiceChannel();
