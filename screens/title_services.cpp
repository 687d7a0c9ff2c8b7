// The title's ties to the other subsystems, as the running program has them.
#include "core/device_display.h"
#include "graphics/effects.h"
#include "graphics/front.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "graphics/random.h"
#include "graphics/surf.h"
#include "screens/game.h"
#include "screens/links.h"
#include "screens/title.h"
#include "script/script.h"
#include "sound/channel.h"
#include "sound/sound.h"

// The save and load screen's purpose (0 save, 1 load), kept by that screen.
void SaveData_SetMode(int32_t mode);

namespace {

int ScriptRun(float frames, int skip) { return g_Script ? g_Script->Run(frames, skip) : 1; }
void JumpMainTask(int32_t label)
{
    if (g_Script) g_Script->JumpMainTask(label);
}
void ReleaseGameSounds() { Sound_ReleaseKind(SOUND_KIND_GAME); }
int AlphaIsZero(uint32_t surface, int32_t x, int32_t y) { return G2D_AlphaTest(surface, x, y, 1, 0); }
void SetLayerVisible(int32_t layer, int on)
{
    if (layer >= 0 && layer < LAYER_COUNT && g_Layers[layer]) g_Layers[layer]->SetVisible(on);
}

// The effects of the script's frame, as the game mode moves them (the title shows no message).
void ScriptFrameMove(float frames)
{
    ScreenSRT_FrameMove(frames);
    Layer_FrameMove(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_FrameMove();
    Speed_Update();
    Fade_FrameMove();
}

void ScriptDraw()
{
    Layer_DrawFrame(LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW);
    Filter_Apply(SURF_BACKBUFFER);
    Trail_Draw();
    Fade_Draw(SURF_BACKBUFFER);
}

const TITLE_SERVICES kDefaults = {
    Screen_RunScript,  ScriptRun,  JumpMainTask,     Screen_Unload,     Screen_ConfirmQuit,
    ReleaseGameSounds, Se_Start,   G2D_Random,       AlphaIsZero,       SetLayerVisible,
    ScriptFrameMove,   ScriptDraw, SaveData_SetMode, Game_SetStartMode,
};

}  // namespace

TITLE_SERVICES g_TitleServices = kDefaults;

void Title_ResetServices() { g_TitleServices = kDefaults; }
