// Particle emitters: up to 256 small sprites cut from a sheet picture that appear at random
// places, wait, drift toward a random target while they sway and cycle through frames, may fade
// out, and are born again at the end of their lives (snow, petals, sparks). All state of an
// emitter lives in its PARTICLE_SET, which the game keeps inside the game data, so a running
// effect is saved and restored with the game. Pure code: no Windows header.
//
// A set may come back from a damaged save file: every count, index, frame number and sheet
// measure in it is checked or clamped where it is used, so no value in it can make the emitter
// read or write outside the set, the sheet or the target surface.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/step.h"
#include "graphics/particle_record.h"

class CG2D;

class CPARTICLE_EMITTER {
public:
    // Clears the set and attaches the five step handles to its step records.
    CPARTICLE_EMITTER(CG2D* g2d, PARTICLE_SET* set);
    CPARTICLE_EMITTER(const CPARTICLE_EMITTER&) = delete;
    CPARTICLE_EMITTER& operator=(const CPARTICLE_EMITTER&) = delete;

    // values: the start values of the five parameters, set at once.
    void Start(uint32_t target, uint32_t sheet, uint32_t op, const PARTICLE_PARAMS* params,
               const int32_t values[PARTICLE_STEP_NUM]);
    // dt: time step in frames.
    void FrameMove(float dt);
    // target: a surface, or -1 for the one given at start.
    void Draw(int32_t target);
    // Animates parameter k from `from` to `to` over `frames`; 1 when k is not 0 to 4.
    int SetParam(int32_t k, int32_t from, int32_t to, uint32_t frames, uint8_t curve);
    // Empties the whole set: particles, parameters and steps.
    void Clear();
    // Empties the set and lets go of the step records.
    void Release();
    // Gives particle i a new life (waiting for its delay); nothing for i outside 0 to 255.
    void Spawn(int32_t i);

    PARTICLE_SET* GetSet() const { return set; }

private:
    void AttachSteps();
    // The live count of step 0 as an integer, clamped to 0..256.
    int32_t LiveCount();
    // Frame timer and row of a living particle; true when its life is over.
    bool Live(PARTICLE& p, float dt, float speed, float life);

    CG2D* g2d;
    PARTICLE_SET* set;
    CSTEP steps[PARTICLE_STEP_NUM];
    bool attached;
};

// Emitters 0 to 3 of the graphics front; null while absent.
extern CPARTICLE_EMITTER* g_Emitters[PARTICLE_EMITTER_COUNT];

// Front part of the emitters. G2D_Create makes emitters 0 to count - 1 over consecutive sets
// (count clamped to 0..4; none without sets or renderer); G2D_Destroy releases and deletes them.
void Particle_CreateEmitters(CG2D* g2d, PARTICLE_SET* sets, int32_t count);
void Particle_DestroyEmitters();
void Particle_ClearGlobals();

// Front functions of the emitters; each does nothing unless the engine kind is ENGINE_G2D and
// then returns what is noted. An emitter number outside 0 to 3, or one not made, gives 1.
void G2D_StartEffect(int32_t emitter, uint32_t target, uint32_t sheet, uint32_t op, const PARTICLE_PARAMS* params,
                     const int32_t values[PARTICLE_STEP_NUM]);
// Off: 1.
int G2D_EffectFrameMove(int32_t emitter, float dt);
// Off: the engine kind.
uint32_t G2D_DrawEffect(int32_t emitter, int32_t target);
uint32_t G2D_ClearEffect(int32_t emitter);
uint32_t G2D_SetEffectStep(int32_t emitter, int32_t step, int32_t from, int32_t to, uint32_t frames, uint8_t curve);
