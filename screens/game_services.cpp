// The game mode's ties to the other subsystems, as the running program has them.
#include "core/device_display.h"
#include "core/frametimer.h"
#include "core/system_os.h"
#include "graphics/effects.h"
#include "graphics/front.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "graphics/surf.h"
#include "graphics/g2d.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "savedata/gamedata.h"
#include "savedata/systemdata.h"
#include "screens/game.h"
#include "screens/links.h"
#include "screens/game_screens.h"
#include "screens/msglog.h"
#include "screens/game_window.h"
#include "script/cmd_system.h"
#include "core/env.h"
#include "core/modemanager.h"
#include "platform/util/file.h"
#include "screens/replay.h"
#include "script/msg.h"
#include "script/script.h"
#include "script/timer.h"
#include "sound/sound.h"

namespace {

// Returns 1 when there is no script object, as the jump and call wrappers below do, so a caller
// sees the same value from all three.
int ScriptRun(float frames, int skip) { return g_Script ? g_Script->Run(frames, skip) : 1; }

void SetResultReg(uint32_t value)
{
    if (g_Script) g_Script->SetTaskReg(g_Script->GetMainTask(), SCRIPT_RESULT_REG, value);
}

// getTime is a function pointer and may still be null; the clock then reads 0 and time differences
// come out as 0.
uint32_t Milliseconds() { return g_SystemOs.getTime ? g_SystemOs.getTime() : 0; }
void PauseGameSounds() { Sound_PauseGame(0); }
void ResumeGameSounds() { Sound_ResumeGame(0); }
void Timers(int32_t control) { ScriptTimer_SetStateAll(control); }
int MovieActive() { return g_Movie && g_Movie->IsActive() ? 1 : 0; }
int MoviePoll() { return g_Movie ? g_Movie->Poll() : 0; }
// Without a timer a frame counts as 1.0, so animations keep moving; 0 would hold them still.
float FrameDelta() { return g_FrameTimer ? g_FrameTimer->GetDelta() : 1.0f; }

int32_t HitTest()
{
    // -1 means no row; 0 would name a real button row.
    if (!g_Input) return -1;
    int32_t x = 0, y = 0;
    g_Input->GetMousePos(&x, &y);
    return g_ButtonSet.HitTest(x, y);
}

void FrameMove(float frames)
{
    // Only the ScreenSRT step and the choice pulse receive the frame delta; the other steps get no
    // time from this call.
    ScreenSRT_FrameMove(frames);
    Layer_FrameMove(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_FrameMove();
    Game_UpdateMessage();
    g_ChoicePulseSeq.FrameMove(frames);
    Game_UpdateScriptButtonRects();
    Speed_Update();
    Fade_FrameMove();
}

void DrawGame(int32_t hovered, int withMenu)
{
    // The order is the stacking order. The filter works on what the back buffer holds by then, so
    // only the layers are filtered; the menu comes after the fade and stays visible over it.
    Layer_DrawFrame(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_Apply(SURF_BACKBUFFER);
    Game_DrawMessage(hovered);
    Trail_Draw();
    Fade_Draw(SURF_BACKBUFFER);
    if (withMenu) Game_DrawMenu(hovered);
}

void DrawScene()
{
    Layer_DrawFrame(LAYER_TYPE_SCENE);
    Filter_Apply(SURF_BACKBUFFER);
    Fade_Draw(SURF_BACKBUFFER);
}

void DrawFade(int32_t level)
{
    // The level runs from 0 to 256, so an overshoot such as 300 is cut to 256. One level goes to
    // red, green and blue alike.
    if (level < 0) level = 0;
    if (level > 256) level = 256;
    G2D_Blit(SURF_BACKBUFFER, SURF_MODE_FADE, 0, 0, 0, 0, g_ScreenW, g_ScreenH, G2D_OP_BLEND_RGB, level, level, level,
             0);
}

int KeyHeld(int32_t bit) { return g_Input ? g_Input->IsHeld(INPUT_KEYBOARD, bit) : 0; }
int KeyPressed(int32_t bit) { return g_Input ? g_Input->IsPressed(INPUT_KEYBOARD, bit) : 0; }
int KeyClicked(int32_t bit) { return g_Input ? g_Input->IsClicked(INPUT_KEYBOARD, bit) : 0; }
int ScriptJump(int32_t pc) { return g_Script ? g_Script->JumpMainTask(pc) : 1; }
int ScriptCall(int32_t pc) { return g_Script ? g_Script->CallMainSub(pc) : 1; }

void SetMainPaused(int on)
{
    if (g_Script) g_Script->SetTaskPaused(g_Script->GetMainTask(), on);
}

void SetTaskPaused(int32_t tid, int on)
{
    if (!g_Script) return;
    // The id is cut to 16 bits before the search, so 65537 looks for task 1. A negative slot means
    // no such task, and nothing is paused.
    const int slot = g_Script->FindTaskByTid(static_cast<uint16_t>(tid));
    if (slot >= 0) g_Script->SetTaskPaused(slot, on);
}

int SoundPlaying(int32_t channel) { return Sound_IsPlaying(channel) ? 1 : 0; }
void SoundRelease(int32_t channel) { Sound_Release(channel); }
void EventSound(int32_t channel, int32_t entry) { MsgEvent_PlaySound(channel, entry); }

// The entries are matched to GAME_SERVICES by position. Neighbours with the same signature, such
// as PauseGameSounds and ResumeGameSounds, could be swapped without a compile error.
const GAME_SERVICES kDefaults = {
    Screen_RunScript,
    ScriptRun,
    SetResultReg,
    Screen_Unload,
    SystemData_Save,
    SystemData_Load,
    GameData_Load,
    Milliseconds,
    PauseGameSounds,
    ResumeGameSounds,
    Timers,
    MovieActive,
    MoviePoll,
    Screen_StopMovie,
    FrameDelta,
    HitTest,
    Replay_GetStateWords,
    Dlg_GetJustClosed,
    Dlg_GetResult,
    Dlg_ClearJustClosed,
    MsgLog_GetJustClosed,
    MsgLog_ClearJustClosed,
    FrameMove,
    DrawGame,
    DrawScene,
    DrawFade,
    GameData_CheckSlot,
    KeyHeld,
    KeyPressed,
    KeyClicked,
    ScriptJump,
    ScriptCall,
    SetMainPaused,
    SetTaskPaused,
    SoundPlaying,
    SoundRelease,
    EventSound,
    GameData_Save,
    Screen_CaptureThumbnail,
    File_IsMissing,
    MsgLog_Open,
};

}  // namespace

// A writable copy: entries can be replaced here while kDefaults stays whole for
// Game_ResetServices.
GAME_SERVICES g_GameServices = kDefaults;

void Game_ResetServices() { g_GameServices = kDefaults; }
