/*
 * Blends, fades, filters and clears the whole screen by blitting between numbered surfaces with
 * the renderer the layers use. The animated values live in step records reached through
 * g_EffectRecords, and the CSTEP handles must be attached to those records before a reset, start
 * or move has any effect. In a frame the FrameMove functions advance the values, and the Draw and
 * Apply functions then read them and blit. The loading indicator keeps its own record and clock
 * times, and its drawing relies on the time taken by its last update. Without a renderer the
 * drawing functions return and draw nothing.
 */
#include "graphics/effects.h"

#include <algorithm>

#include "core/device_display.h"
#include "core/frametimer.h"
#include "graphics/g2d.h"
#include "graphics/picture_load.h"
#include "graphics/surf.h"

namespace {

// The records the effects use until the start-up binds the game data's.
struct OWN_RECORDS {
    // Static storage starts at zero, so with these records the background is 0, 0, 0, 0 and not
    // the -1 that turns clearing off.
    int32_t backColor[4];
    uint32_t screenTransformSlot;
    STEP_DATA screenTransform[SCREEN_SRT_SLOTS * SCREEN_SRT_VALUES];
    uint32_t trailOn, trailLevel;
    uint16_t fadeReset[2];
    STEP_DATA fadeStep;
    uint32_t filterOp;
    STEP_DATA filterSteps[4];
    uint32_t particleKinds[PARTICLE_EMITTER_COUNT];
    uint32_t particleLayers[PARTICLE_EMITTER_COUNT];
};
OWN_RECORDS s_Own;

}  // namespace

// Code that dereferences these fields follows a changed pointer at once; the CSTEP handles follow
// only when Effects_Bind attaches them again.
EFFECT_RECORDS g_EffectRecords = {s_Own.backColor,       &s_Own.screenTransformSlot,
                                  s_Own.screenTransform, &s_Own.trailOn,
                                  &s_Own.trailLevel,     s_Own.fadeReset,
                                  &s_Own.fadeStep,       &s_Own.filterOp,
                                  s_Own.filterSteps,     s_Own.particleKinds,
                                  s_Own.particleLayers};

CSTEP g_FadeStep;
CSTEP g_FilterSteps[4];
CSTEP g_ScreenSrt[SCREEN_SRT_SLOTS][SCREEN_SRT_VALUES];

namespace {

// Never null: Effects_SetClock puts the renderer's clock in place of a null, so callers use it
// without a test.
uint32_t (*s_Clock)() = G2D_GetMilliseconds;

// The blink record sits here and not in the game data, so a load cannot change a running
// indicator.
struct LOADING_STATE {
    STEP_DATA record;
    CSTEP blink;
    uint32_t startMs;
    uint32_t lastMs;
    int32_t direction;
    int32_t x, y, w, h;
    int32_t shown;  // Loading_Begin found the icon
};
LOADING_STATE g_Loading;

// Without a frame timer each call counts as one whole frame, so animations still move.
float FrameDelta() { return g_FrameTimer ? g_FrameTimer->GetDelta() : 1.0f; }

// On false the outputs are left untouched, which is why callers set them to 0 first.
bool ScreenSize(CG2D* g, int32_t* w, int32_t* h)
{
    if (!g) return false;
    g->GetScreenSize(w, h);
    return true;
}

// Start and end are both v and the length is 0 frames, so the step holds v with nothing to
// animate.
void Now(CSTEP& s, int32_t v) { s.Set(v, v, 0, STEP_LINEAR, 0); }

}  // namespace

void Effects_SetClock(uint32_t (*now)()) { s_Clock = now ? now : G2D_GetMilliseconds; }

void Effects_Bind()
{
    g_FadeStep.Attach(g_EffectRecords.fadeStep);
    for (int i = 0; i < 4; ++i) g_FilterSteps[i].Attach(&g_EffectRecords.filterSteps[i]);
    g_Loading.blink.Attach(&g_Loading.record);
    ScreenSRT_Init();
}

void Effects_Init()
{
    // The bind comes first because the resets skip handles that have no record.
    Effects_Bind();
    ScreenSRT_Reset();
    Fade_Reset();
    Filter_Reset();
}

void Gx_ClearToBackColor(uint32_t surface)
{
    CG2D* g = Layer_GetRenderer();
    const int32_t* c = g_EffectRecords.backColor;
    // Only the first component is tested for -1. The four values are then cut to their low bytes,
    // so 256 would fill as 0.
    if (!g || static_cast<uint32_t>(c[0]) == 0xFFFFFFFFu) return;
    g->FillSurface(surface, static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                   static_cast<uint8_t>(c[3]));
}

void Gx_ResetAll()
{
    // The layers are released whether or not there is a renderer; only the clip rectangle needs
    // one. The trail switch and the background colour keep their values.
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) Layer_Release(i);
    CG2D* g = Layer_GetRenderer();
    int32_t sw = 0, sh = 0;
    if (ScreenSize(g, &sw, &sh)) g->SetClipRect(0, 0, sw, sh);
    ScreenSRT_Reset();
    Speed_Reset();
    Fade_Reset();
    Filter_Reset();
}

// --- trail -----------------------------------------------------------------------------------

void Trail_Set(int32_t on, int32_t level)
{
    *g_EffectRecords.trailOn = on ? 1u : 0u;
    *g_EffectRecords.trailLevel = static_cast<uint32_t>(
        std::min<int32_t>(TRAIL_LEVEL_MAX, std::max<int32_t>(0, level)));
    CG2D* g = Layer_GetRenderer();
    int32_t sw = 0, sh = 0;
    // Seeds the trail surface with the present picture, so the first Trail_Draw does not mix in
    // whatever an earlier trail left there.
    if (on && ScreenSize(g, &sw, &sh)) g->Blt(SURF_TRAIL, SURF_BACKBUFFER, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
}

void Trail_Draw()
{
    CG2D* g = Layer_GetRenderer();
    int32_t sw = 0, sh = 0;
    if (!*g_EffectRecords.trailOn || !ScreenSize(g, &sw, &sh)) return;
    // The level comes from the game data, which a save file may have damaged.
    const int32_t level = static_cast<int32_t>(
        std::min<uint32_t>(*g_EffectRecords.trailLevel, static_cast<uint32_t>(TRAIL_LEVEL_MAX)));
    // The order matters: the trail surface still holds the last mixed frame here, and the copy
    // below then stores the new mix. Each picture therefore lingers through repeated blending and
    // fades out over several frames.
    g->Blt(SURF_BACKBUFFER, SURF_TRAIL, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, level, level, level, 0);
    g->Blt(SURF_TRAIL, SURF_BACKBUFFER, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
}

// --- script fade -----------------------------------------------------------------------------

void Fade_Reset()
{
    g_EffectRecords.fadeReset[0] = 0;
    g_EffectRecords.fadeReset[1] = 0;
    // The two words above are reached by pointer and can be cleared before the bind; the step
    // needs its handle attached.
    if (g_FadeStep.GetRecord()) Now(g_FadeStep, 0);
}

void Fade_SetColor(uint8_t r, uint8_t g, uint8_t b)
{
    // The colour is kept as pixels in SURF_FADE, so one call serves every later Fade_Draw until
    // the surface is filled again.
    if (CG2D* g2d = Layer_GetRenderer()) g2d->FillSurface(SURF_FADE, r, g, b, 255);
}

void Fade_Start(int32_t from, int32_t to, uint32_t frames, uint8_t curve)
{
    if (!g_FadeStep.GetRecord()) return;
    from = std::min<int32_t>(FADE_MAX, std::max<int32_t>(0, from));
    to = std::min<int32_t>(FADE_MAX, std::max<int32_t>(0, to));
    g_FadeStep.Set(from, to, frames, curve, 0);
}

void Fade_FrameMove()
{
    if (g_FadeStep.GetRecord()) g_FadeStep.FrameMove(FrameDelta(), 0);
}

void Fade_Draw(uint32_t target)
{
    CG2D* g = Layer_GetRenderer();
    int32_t sw = 0, sh = 0;
    if (!g_FadeStep.GetRecord() || !ScreenSize(g, &sw, &sh)) return;
    // Clamped again although Fade_Start clamps, because a loaded record can hold a value that
    // never went through it.
    const int32_t v = std::min<int32_t>(FADE_MAX, std::max<int32_t>(0, g_FadeStep.GetDataI()));
    if (v == 0) return;
    // Turns percent into a blend level that falls as the fade grows: 25 gives 256 - 64 = 192, and
    // 100 gives 0. The division truncates, so 1 gives 254.
    const int32_t level = 256 - v * 256 / 100;
    g->Blt(target, SURF_FADE, 0, 0, 0, 0, sw, sh, G2D_OP_BLEND_RGB, level, level, level, 0);
}

// --- screen filter ---------------------------------------------------------------------------

namespace {
// The clip bit only modifies an operation, so a value with nothing but that bit set counts as off.
bool FilterOn() { return (*g_EffectRecords.filterOp & ~static_cast<uint32_t>(G2D_OP_CLIP)) != 0; }
}  // namespace

void Filter_Reset()
{
    *g_EffectRecords.filterOp = 0;
    for (CSTEP& s : g_FilterSteps)
        if (s.GetRecord()) Now(s, 0);
}

void Filter_FrameMove()
{
    // While the filter is off its parameters stand still; they do not run on unseen.
    if (!FilterOn()) return;
    const float dt = FrameDelta();
    for (CSTEP& s : g_FilterSteps)
        if (s.GetRecord()) s.FrameMove(dt, 0);
}

int32_t Filter_GetParam(int32_t i)
{
    if (i < 0 || i > 3 || !g_FilterSteps[i].GetRecord()) return 0;
    return g_FilterSteps[i].GetDataI();
}

void Filter_Apply(uint32_t target)
{
    CG2D* g = Layer_GetRenderer();
    int32_t sw = 0, sh = 0;
    if (!FilterOn() || !ScreenSize(g, &sw, &sh)) return;
    // The filtered picture goes to a work surface and is copied back, so the operation never reads
    // pixels it has already written.
    g->Blt(SURF_FILTER_WORK, target, 0, 0, 0, 0, sw, sh, static_cast<int32_t>(*g_EffectRecords.filterOp),
           Filter_GetParam(0), Filter_GetParam(1), Filter_GetParam(2), Filter_GetParam(3));
    g->Blt(target, SURF_FILTER_WORK, 0, 0, 0, 0, sw, sh, G2D_OP_COPY, 0, 0, 0, 0);
}

// --- screen transform ------------------------------------------------------------------------

void ScreenSRT_Init()
{
    // The records are one flat array, slot after slot: value 3 of slot 2 is record 2 * 5 + 3 = 13.
    for (int s = 0; s < SCREEN_SRT_SLOTS; ++s)
        for (int k = 0; k < SCREEN_SRT_VALUES; ++k)
            g_ScreenSrt[s][k].Attach(&g_EffectRecords.screenTransform[s * SCREEN_SRT_VALUES + k]);
}

void ScreenSRT_Reset()
{
    // The first handle speaks for all of them, since ScreenSRT_Init attaches the whole table in
    // one go.
    if (!g_ScreenSrt[0][0].GetRecord()) return;
    int32_t sw = 0, sh = 0;
    // Without a renderer the size stays 0 and so the centre becomes 0, 0; a 1280 x 720 screen
    // gives 640, 360.
    ScreenSize(Layer_GetRenderer(), &sw, &sh);
    for (auto& slot : g_ScreenSrt) {
        Now(slot[0], 100);
        Now(slot[1], 100);
        Now(slot[2], 0);
        Now(slot[3], sw / 2);
        Now(slot[4], sh / 2);
    }
    *g_EffectRecords.screenTransformSlot = 0;
}

void ScreenSRT_FrameMove(float frames)
{
    if (!g_ScreenSrt[0][0].GetRecord()) return;
    // The clock is read once so that all slots move by the same time.
    const uint32_t now = s_Clock();
    for (auto& slot : g_ScreenSrt)
        for (CSTEP& s : slot) s.FrameMove(frames, now);
}

void ScreenSRT_GetCurrent(float out[5])
{
    if (!g_ScreenSrt[0][0].GetRecord()) {
        const float identity[5] = {100.0f, 100.0f, 0.0f, 0.0f, 0.0f};
        std::copy(identity, identity + 5, out);
        return;
    }
    // The slot number comes from the game data; one outside the four slots reads slot 0.
    uint32_t slot = *g_EffectRecords.screenTransformSlot;
    if (slot >= SCREEN_SRT_SLOTS) slot = 0;
    for (int k = 0; k < SCREEN_SRT_VALUES; ++k) out[k] = g_ScreenSrt[slot][k].GetDataF();
}

void ScreenSRT_GetCurrent(SCREEN_SRT* out)
{
    float v[5];
    ScreenSRT_GetCurrent(v);
    *out = SCREEN_SRT{v[0], v[1], v[2], v[3], v[4]};
}

// --- loading indicator -----------------------------------------------------------------------

void Loading_Begin()
{
    LOADING_STATE& L = g_Loading;
    // Lets the indicator work even when it begins before Effects_Bind has run.
    if (!L.blink.GetRecord()) L.blink.Attach(&L.record);
    // Cleared first, so that any early return below leaves the indicator hidden.
    L.shown = 0;
    L.direction = 0;
    L.startMs = L.lastMs = s_Clock();
    L.blink.Set(0, -255, 60, STEP_LINEAR, 0);
    CG2D* g = Layer_GetRenderer();
    int32_t sw = 0, sh = 0;
    if (!ScreenSize(g, &sw, &sh) || g->GetSurfaceSize(SURF_SYSTEM_IMAGE, &L.w, &L.h) != 0) return;
    // Bottom right corner, 32 pixels from the right edge and 24 from the bottom: a 64 x 64 icon on
    // 1280 x 720 lands at 1184, 632.
    L.x = sw - L.w - 32;
    L.y = sh - L.h - 24;
    if (g->CreateSurface(SURF_LOADING_BACK, L.w, L.h) != 0) return;
    // Keeps the picture under the icon, which Loading_Draw puts back before each blend.
    g->Blt(SURF_LOADING_BACK, SURF_BACKBUFFER, 0, 0, L.x, L.y, L.w, L.h, G2D_OP_COPY, 0, 0, 0, 0);
    L.shown = 1;
}

void Loading_Update()
{
    LOADING_STATE& L = g_Loading;
    if (!L.blink.GetRecord()) return;
    L.lastMs = s_Clock();
    // Nothing blinks or shows in the first second, so a short load has no flash of the icon. The
    // unsigned difference stays right when the clock wraps.
    if (L.lastMs - L.startMs < 1000) return;
    L.blink.FrameMove(FrameDelta(), 0);
    if (L.record.flags & STEP_FINISHED) {
        // Each finished run starts the opposite one, 0 to -255 and back, 60 frames each way.
        L.direction ^= 1;
        if (L.direction) L.blink.Set(-255, 0, 60, STEP_LINEAR, 0);
        else L.blink.Set(0, -255, 60, STEP_LINEAR, 0);
    }
}

void Loading_Draw()
{
    LOADING_STATE& L = g_Loading;
    CG2D* g = Layer_GetRenderer();
    if (!g || !L.shown || L.lastMs - L.startMs < 1000) return;
    // Without restoring the background first, the translucent icon would pile up on its own
    // earlier drawings.
    g->Blt(SURF_BACKBUFFER, SURF_LOADING_BACK, L.x, L.y, 0, 0, L.w, L.h, G2D_OP_COPY, 0, 0, 0, 0);
    g->Blt(SURF_BACKBUFFER, SURF_SYSTEM_IMAGE, L.x, L.y, 0, 0, L.w, L.h, G2D_OP_ALPHA, L.blink.GetDataI(), 0, 0, 0);
}
