// Screen-wide effects whose state lies in the game data: background colour, trail, script fade,
// screen filter and the four screen-transform slots (stored and animated; no drawing reads
// them); and the loading indicator drawn while a mode's loading job runs. Pure code: no Windows
// header. Effects draw with the renderer the layers use (Layer_SetRenderer).
#pragma once
#include <cstdint>

#include "core/step.h"
#include "graphics/layer.h"
#include "graphics/particle_record.h"

enum : int32_t {
    SCREEN_SRT_SLOTS = 4,
    SCREEN_SRT_VALUES = 5,  // scale x, scale y (percent), rotation, centre x, centre y
    FADE_MAX = 100,         // the script fade runs in percent
    TRAIL_LEVEL_MAX = 256,
};

// Where the effects and the particle slots keep their saved state: fields of the game data, so
// that a save carries them and a load restores running animations. The start-up points every
// field into the game data (System_LinkModules); until then they point at records of the
// effects' own.
struct EFFECT_RECORDS {
    int32_t* backColor;             // [4] r, g, b, a; -1 none
    uint32_t* screenTransformSlot;  // the current slot
    STEP_DATA* screenTransform;     // [SCREEN_SRT_SLOTS * SCREEN_SRT_VALUES]
    uint32_t* trailOn;
    uint32_t* trailLevel;
    uint16_t* fadeReset;  // [2], cleared by the fade reset
    STEP_DATA* fadeStep;
    uint32_t* filterOp;        // 0 off
    STEP_DATA* filterSteps;    // [4]
    uint32_t* particleKinds;   // [PARTICLE_EMITTER_COUNT]: 1 to 3 runs
    uint32_t* particleLayers;  // [PARTICLE_EMITTER_COUNT]: the layer each slot is drawn after
};
extern EFFECT_RECORDS g_EffectRecords;

// Handles onto the records of g_EffectRecords (bound by Effects_Bind).
extern CSTEP g_FadeStep;
extern CSTEP g_FilterSteps[4];
extern CSTEP g_ScreenSrt[SCREEN_SRT_SLOTS][SCREEN_SRT_VALUES];

// Binds the fade, filter and loading handles and the screen-transform slots to their records
// (boot, after the start-up's links).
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
