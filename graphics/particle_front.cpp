// The emitters' part of the graphics front: making and releasing the four emitters with the
// renderer, and the functions through which scripts and the layer loops reach them.
#include <cstddef>

#include "core/config.h"
#include "graphics/particle.h"

namespace {

bool On() { return Config_GetEngineKind() == ENGINE_G2D; }

// A number out of range and an empty slot both give null, so callers need a single test.
CPARTICLE_EMITTER* Emitter(int32_t k) { return k >= 0 && k < PARTICLE_EMITTER_COUNT ? g_Emitters[k] : nullptr; }

}  // namespace

void Particle_CreateEmitters(CG2D* g2d, PARTICLE_SET* sets, int32_t count)
{
    if (!g2d || !sets) return;
    // Only the upper end needs a clamp: with a count of 0 or less the loop below makes nothing.
    if (count > PARTICLE_EMITTER_COUNT) count = PARTICLE_EMITTER_COUNT;
    // An occupied slot is skipped because the constructor zeroes its set, which would wipe a
    // running effect.
    for (int32_t k = 0; k < count; ++k)
        if (!g_Emitters[k]) g_Emitters[k] = new CPARTICLE_EMITTER(g2d, sets + k);
}

void Particle_DestroyEmitters()
{
    for (CPARTICLE_EMITTER*& e : g_Emitters) {
        if (!e) continue;
        // Release zeroes the set, which the emitter does not own, so the sets must still exist
        // here; delete alone would leave their contents.
        e->Release();
        delete e;
        e = nullptr;
    }
}

void Particle_ClearGlobals()
{
    // Only forgets the pointers: nothing is released or deleted, and the sets keep their contents.
    for (CPARTICLE_EMITTER*& e : g_Emitters) e = nullptr;
}

void G2D_StartEffect(int32_t emitter, uint32_t target, uint32_t sheet, uint32_t op, const PARTICLE_PARAMS* params,
                     const int32_t values[PARTICLE_STEP_NUM])
{
    if (!On()) return;
    if (CPARTICLE_EMITTER* e = Emitter(emitter)) e->Start(target, sheet, op, params, values);
}

int G2D_EffectFrameMove(int32_t emitter, float dt)
{
    if (!On()) return 1;
    CPARTICLE_EMITTER* e = Emitter(emitter);
    if (!e) return 1;
    e->FrameMove(dt);
    return 0;
}

uint32_t G2D_DrawEffect(int32_t emitter, int32_t target)
{
    if (!On()) return Config_GetEngineKind();
    CPARTICLE_EMITTER* e = Emitter(emitter);
    if (!e) return 1;
    // Draw reports nothing, so the 0 below means the emitter exists, even if a missing surface
    // made it draw nothing.
    e->Draw(target);
    return 0;
}

uint32_t G2D_ClearEffect(int32_t emitter)
{
    if (!On()) return Config_GetEngineKind();
    CPARTICLE_EMITTER* e = Emitter(emitter);
    if (!e) return 1;
    // Unlike Release, this keeps the step handles attached, so the emitter can be started again.
    e->Clear();
    return 0;
}

uint32_t G2D_SetEffectStep(int32_t emitter, int32_t step, int32_t from, int32_t to, uint32_t frames, uint8_t curve)
{
    if (!On()) return Config_GetEngineKind();
    CPARTICLE_EMITTER* e = Emitter(emitter);
    if (!e) return 1;
    // A step outside 0 to 4 gives 1, the same result as a missing emitter.
    return static_cast<uint32_t>(e->SetParam(step, from, to, frames, curve));
}
