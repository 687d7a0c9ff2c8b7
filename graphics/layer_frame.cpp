#include "graphics/layer_frame.h"

#include "core/frametimer.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/particle.h"
#include "graphics/surf.h"

GRAPHICS_LINKS g_GraphicsLinks;

namespace {

int32_t g_StripRows = LAYER_STRIP_ROWS;

bool InMask(const CG2DL* layer, uint32_t mask) { return (static_cast<uint32_t>(layer->GetType()) & mask) != 0; }

bool ParticleSlotRuns(int slot)
{
    const uint32_t kind = g_EffectRecords.particleKinds[slot];
    return kind >= 1 && kind <= 3;
}

// Advancing and drawing the emitter of slot `slot`.
void ParticleFrameMove(int slot, float dt) { G2D_EffectFrameMove(slot, dt); }
void ParticleDraw(int slot, int32_t targetOverride) { G2D_DrawEffect(slot, targetOverride); }

}  // namespace

void Layer_ApplyCell(int32_t layer, int32_t cell)
{
    if (layer < 0 || layer >= LAYER_COUNT || !g_Layers[layer]) return;
    CG2DL* L = g_Layers[layer];
    CG2D* g = Layer_GetRenderer();
    LAYER_ANIM anim;
    L->GetAnim(&anim);
    int32_t w = 0, h = 0;
    // No cells (a damaged state) or a picture lower than its cell count: nothing to show.
    if (!g || L->IsEmpty() || anim.cells == 0 || g->GetSurfaceSize(static_cast<uint32_t>(L->GetSurface()), &w, &h) != 0)
        return;
    const int32_t ch = h / anim.cells;
    if (ch < 1) return;
    // The script keeps r0 inside the cells; a cell outside them shows the nearest one.
    if (cell < 0) cell = 0;
    if (cell >= anim.cells) cell = anim.cells - 1;
    L->SetSrcRect(0, cell * ch, w, ch);
}

void Layer_FrameMove(uint32_t typeMask)
{
    const float dt = g_FrameTimer ? g_FrameTimer->GetDelta() : 1.0f;
    for (int slot = 0; slot < 4; ++slot)
        if (ParticleSlotRuns(slot)) ParticleFrameMove(slot, dt);

    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        CG2DL* L = g_Layers[i];
        if (!L || !InMask(L, typeMask)) continue;
        LAYER_ANIM anim;
        L->GetAnim(&anim);
        uint32_t cell = 0;
        // A task that no longer runs leaves the cell shown as it was.
        if (anim.taskId != -1 && anim.active == 1 && g_GraphicsLinks.taskRegister &&
            g_GraphicsLinks.taskRegister(static_cast<uint32_t>(anim.taskId), 0, &cell) == 0)
            Layer_ApplyCell(i, static_cast<int32_t>(cell));
        L->FrameMove(dt);
    }
}

void Layer_SetStripRows(int32_t rows) { g_StripRows = rows; }
int32_t Layer_GetStripRows() { return g_StripRows; }

void Layer_DrawAll(uint32_t typeMask, int32_t targetOverride)
{
    CG2D* g = Layer_GetRenderer();
    // The frame is drawn in bands that stay in the processor's cache while every layer draws
    // into them, instead of a pass over the whole target per layer.
    if (g) g->BeginStrips(g_StripRows);
    int32_t sw = 0, sh = 0;
    if (g) g->GetScreenSize(&sw, &sh);
    const SCREEN_SRT identity = {100.0f, 100.0f, 0.0f, static_cast<float>(sw / 2), static_cast<float>(sh / 2)};
    SCREEN_SRT current;
    ScreenSRT_GetCurrent(&current);
    for (int32_t i = 0; i < LAYER_SCRIPT_COUNT; ++i) {
        CG2DL* L = g_Layers[i];
        if (!L || !InMask(L, typeMask)) continue;
        L->Draw(targetOverride, (L->GetFlags() & LAYER_FLAG_FOLLOW_SCREEN) ? &current : &identity, 0, 0);
        for (int slot = 0; slot < 4; ++slot)
            if (ParticleSlotRuns(slot) && g_EffectRecords.particleLayers[slot] == static_cast<uint32_t>(i))
                ParticleDraw(slot, targetOverride);
    }
    if (g) g->EndStrips();
}

void Layer_DrawFrame(uint32_t typeMask)
{
    CG2D* g = Layer_GetRenderer();
    // The clear is kept with the layers' blits, so a layer that copies a picture over the
    // whole frame (the usual background) saves it.
    if (g) g->BeginStrips(g_StripRows);
    Gx_ClearToBackColor(SURF_BACKBUFFER);
    Layer_DrawAll(typeMask, -1);
    if (g) g->EndStrips();
}
