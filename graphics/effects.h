// Screen-wide effects whose state lies in the game data: background colour, trail, script fade,
// screen filter and the four screen-transform slots (stored and animated; no drawing reads
// them); and the loading indicator drawn while a mode's loading job runs. Pure code: no Windows
// header. Effects draw with the renderer the layers use (Layer_SetRenderer).
#pragma once
#include <cstdint>

#include "core/step.h"
#include "graphics/layer.h"

enum : int32_t {
    SCREEN_SRT_SLOTS = 4,
    SCREEN_SRT_VALUES = 5,  // scale x, scale y (percent), rotation, centre x, centre y
    FADE_MAX = 100,         // the script fade runs in percent
    TRAIL_LEVEL_MAX = 256,
};

// Handles onto the records in the game data, so that a game load restores running animations.
extern CSTEP g_FadeStep;
extern CSTEP g_FilterSteps[4];
extern CSTEP g_ScreenSrt[SCREEN_SRT_SLOTS][SCREEN_SRT_VALUES];

// Binds the fade, filter and loading handles and the screen-transform slots to their records
// (boot).
void Effects_Bind();
// Effects_Bind, then resets the screen transform, the fade and the filter.
void Effects_Init();
// The millisecond clock of the loading indicator and the screen transform; null restores the
// renderer's clock. For tests.
void Effects_SetClock(uint32_t (*now)());

void Gx_ClearToBackColor(uint32_t surface);
// Frees all 64 script layers' pictures and resets them, the clip rectangle, the screen
// transform, the game speed, the fade and the filter.
void Gx_ResetAll();

void Trail_Set(int32_t on, int32_t level);
void Trail_Draw();

void Fade_Reset();
void Fade_SetColor(uint8_t r, uint8_t g, uint8_t b);
void Fade_Start(int32_t from, int32_t to, uint32_t frames, uint8_t curve);
void Fade_FrameMove();
void Fade_Draw(uint32_t target);

void Filter_Reset();
void Filter_FrameMove();
int32_t Filter_GetParam(int32_t i);
void Filter_Apply(uint32_t target);

void ScreenSRT_Init();
void ScreenSRT_Reset();
void ScreenSRT_FrameMove(float frames);
void ScreenSRT_GetCurrent(float out[5]);
void ScreenSRT_GetCurrent(SCREEN_SRT* out);

void Loading_Begin();
void Loading_Update();
void Loading_Draw();
