#include "graphics/particle.h"

#include <cmath>
#include <cstring>

#include "graphics/g2d.h"
#include "graphics/random.h"
#include "platform/util/satcast.h"

namespace {

// Values of a set may come from a save file: truncation toward zero saturated to 32 bits, NaN
// giving 0, so no float-to-integer conversion is out of range.
int32_t Trunc(float v) { return Sat_FloatToInt<int32_t>(v); }

int32_t Clamp32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The low 16 bits, as the stored coordinates keep them.
int16_t Low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu)); }

// A new random number's remainder by n (sign of the number, as C's %). A range of 0 still
// draws its number, so the sequence of draws does not depend on the ranges, and gives 0.
int32_t RandMod(int32_t n)
{
    const int32_t r = G2D_Random();
    return n == 0 ? 0 : r % n;
}

const double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

CPARTICLE_EMITTER* g_Emitters[PARTICLE_EMITTER_COUNT] = {nullptr, nullptr, nullptr, nullptr};

CPARTICLE_EMITTER::CPARTICLE_EMITTER(CG2D* renderer, PARTICLE_SET* particleSet)
    : g2d(renderer), set(particleSet), attached(false)
{
    if (!set) return;
    std::memset(set, 0, sizeof(*set));
    AttachSteps();
}

void CPARTICLE_EMITTER::AttachSteps()
{
    for (int k = 0; k < PARTICLE_STEP_NUM; ++k) steps[k].Attach(&set->steps[k]);
    attached = true;
}

int32_t CPARTICLE_EMITTER::LiveCount()
{
    const int32_t n = steps[PARTICLE_STEP_COUNT_LIVE].GetDataI();
    if (n < 0) return 0;
    return n > PARTICLE_MAX ? PARTICLE_MAX : n;
}

void CPARTICLE_EMITTER::Start(uint32_t target, uint32_t sheet, uint32_t op, const PARTICLE_PARAMS* params,
                              const int32_t values[PARTICLE_STEP_NUM])
{
    if (!attached || !params) return;
    set->params = *params;
    for (int k = 0; k < PARTICLE_STEP_NUM; ++k) {
        const int32_t v = values ? values[k] : 0;
        steps[k].Set(v, v, 0, STEP_LINEAR, 0);
    }
    set->target = target;
    set->sheet = sheet;
    set->drawCellWidth = static_cast<uint16_t>(params->cellWidth);
    set->drawCellHeight = static_cast<uint16_t>(params->cellHeight);
    set->op = op;
    const int32_t n = LiveCount();
    for (int32_t i = 0; i < PARTICLE_MAX; ++i) {
        if (i < n) Spawn(i);
        else std::memset(&set->particles[i], 0, sizeof(PARTICLE));
    }
}

void CPARTICLE_EMITTER::Spawn(int32_t i)
{
    if (!attached || i < 0 || i >= PARTICLE_MAX) return;
    const PARTICLE_PARAMS& pp = set->params;
    PARTICLE& p = set->particles[i];

    // Start somewhere in the spawn area, its height spread by up to one cell around it.
    const int64_t x = static_cast<int64_t>(pp.spawnX) + RandMod(pp.spawnW);
    int64_t y = static_cast<int64_t>(pp.spawnY) + RandMod(pp.spawnH);
    y = y - pp.cellHeight / 2 + RandMod(pp.cellHeight);

    int64_t tx;
    if (pp.relativeTarget) {
        const int32_t drift = steps[PARTICLE_STEP_DRIFT].GetDataI();
        int64_t r = 0;
        if (drift > 0) {
            r = G2D_Random() % drift;
        } else if (drift < 0) {
            const int64_t mag = -static_cast<int64_t>(drift);
            r = -(G2D_Random() % mag);
        }
        tx = x + r;
    } else {
        tx = static_cast<int64_t>(pp.targetX) + RandMod(pp.targetW);
    }
    const int64_t ty = static_cast<int64_t>(pp.targetY) + RandMod(pp.targetH);

    p.delay = static_cast<float>(RandMod(steps[PARTICLE_STEP_LIFE].GetDataI()));
    p.age = 0.0f;
    p.phase = static_cast<float>(RandMod(360));

    const int32_t depth = RandMod(PARTICLE_DEPTH_RANGE);
    const int32_t targetDepth = depth + RandMod(1024) - 512;

    const int32_t r = G2D_Random();
    p.column = static_cast<uint16_t>(pp.framesPerRow != 0 ? r % pp.framesPerRow : 0);
    p.row = static_cast<uint16_t>(pp.frameRows != 0 ? r % pp.frameRows : 0);
    p.frameTimer = 0.0f;

    p.state = PARTICLE_WAITING;
    p.x = Low16(x);
    p.y = Low16(y);
    p.depth = Low16(depth);
    p.dx = Low16(static_cast<int64_t>(Low16(tx)) - p.x);
    p.dy = Low16(static_cast<int64_t>(Low16(ty)) - p.y);
    p.ddepth = Low16(static_cast<int64_t>(Low16(targetDepth)) - p.depth);
}

bool CPARTICLE_EMITTER::Live(PARTICLE& p, float dt, float speed, float life)
{
    p.frameTimer += dt;
    if (Trunc(p.frameTimer) > set->params.frameTime) {
        p.frameTimer = 0.0f;
        // A row at or past the row count (fewer rows than before, or a damaged save) starts
        // over at 0 like the last row does.
        const int32_t next = static_cast<int32_t>(p.row) + 1;
        p.row = static_cast<uint16_t>(next >= set->params.frameRows ? 0 : next);
    }
    p.age += speed * dt;
    return p.age > life;
}

void CPARTICLE_EMITTER::FrameMove(float dt)
{
    if (!attached) return;
    for (int k = 0; k < PARTICLE_STEP_NUM; ++k) steps[k].FrameMove(dt, 0);
    const int32_t n = LiveCount();
    const float speed = steps[PARTICLE_STEP_SPEED].GetDataF();
    const float life = steps[PARTICLE_STEP_LIFE].GetDataF();

    for (int32_t i = 0; i < PARTICLE_MAX; ++i) {
        PARTICLE& p = set->particles[i];
        if (i < n) {
            if (p.state == PARTICLE_WAITING) {
                p.age += dt;
                if (p.age > p.delay) {
                    p.state = PARTICLE_ALIVE;
                    p.age = 0.0f;
                }
            } else if (p.state == PARTICLE_ALIVE) {
                if (Live(p, dt, speed, life)) Spawn(i);
            } else {
                // Free, or a state no emitter writes: a new life.
                Spawn(i);
            }
        } else {
            // Past the live count: nothing new starts; the living finish their lives.
            if (p.state == PARTICLE_ALIVE) {
                if (Live(p, dt, speed, life)) p.state = PARTICLE_FREE;
            } else {
                p.state = PARTICLE_FREE;
            }
        }
    }
}

void CPARTICLE_EMITTER::Draw(int32_t target)
{
    if (!attached || !g2d) return;
    const uint32_t dst = target == -1 ? set->target : static_cast<uint32_t>(target);
    int32_t tw = 0, th = 0, sw = 0, sh = 0;
    if (g2d->GetSurfaceSize(dst, &tw, &th) != 0) return;
    if (g2d->GetSurfaceSize(set->sheet, &sw, &sh) != 0) return;
    // A cell of no size, or one larger than the sheet, cuts nothing.
    const int32_t cw = set->drawCellWidth, ch = set->drawCellHeight;
    if (cw < 1 || ch < 1 || cw > sw || ch > sh) return;
    const int32_t op = static_cast<int32_t>(set->op & ~static_cast<uint32_t>(G2D_OP_CLIP));
    if (op < 0 || op >= G2D_OP_COUNT) return;

    const float life = steps[PARTICLE_STEP_LIFE].GetDataF();
    const float sway = steps[PARTICLE_STEP_SWAY].GetDataF();
    const int64_t swaySign = steps[PARTICLE_STEP_DRIFT].GetDataI() < 0 ? -1 : 1;
    const bool fade = set->params.fadeMode == 1;

    g2d->PushClipRect();
    g2d->SetClipRect(0, 0, tw, th);
    for (int32_t i = 0; i < PARTICLE_MAX; ++i) {
        const PARTICLE& p = set->particles[i];
        if (p.state != PARTICLE_ALIVE) continue;
        // A life of 0 or less has no course to run: the particle shows at its start.
        const float t = life > 0.0f ? p.age / life : 0.0f;

        const int64_t depth = static_cast<int64_t>(p.depth) + Trunc(static_cast<float>(p.ddepth) * t);
        if (depth < 0 || depth >= PARTICLE_DEPTH_RANGE) continue;

        int64_t px = static_cast<int64_t>(p.x) + Trunc(static_cast<float>(p.dx) * t);
        const int64_t py = static_cast<int64_t>(p.y) + Trunc(static_cast<float>(p.dy) * t);
        if (sway != 0.0f) {
            const double angle = (static_cast<double>(py) + static_cast<double>(p.phase)) * kDegToRad;
            px += static_cast<int64_t>(Trunc(static_cast<float>(std::cos(angle)) * sway)) * swaySign;
        }
        const int32_t alpha = fade ? Trunc(-255.0f * t) : 0;

        // The frame's cell must lie inside the sheet; one outside it is not drawn.
        const int64_t sx = static_cast<int64_t>(p.column) * cw;
        const int64_t sy = static_cast<int64_t>(p.row) * ch;
        if (sx + cw > sw || sy + ch > sh) continue;

        g2d->Blt(dst, set->sheet, Clamp32(px), Clamp32(py), static_cast<int32_t>(sx), static_cast<int32_t>(sy), cw, ch,
                 op | G2D_OP_CLIP, alpha, 0, 0, 0);
    }
    g2d->PopClipRect();
}

int CPARTICLE_EMITTER::SetParam(int32_t k, int32_t from, int32_t to, uint32_t frames, uint8_t curve)
{
    if (!attached || k < 0 || k >= PARTICLE_STEP_NUM) return 1;
    steps[k].Set(from, to, frames, curve, 0);
    return 0;
}

void CPARTICLE_EMITTER::Clear()
{
    if (!attached) return;
    // The step records are zeroed with the rest; their unit 0 is frames, as the handles want.
    std::memset(set, 0, sizeof(*set));
}

void CPARTICLE_EMITTER::Release()
{
    if (!attached) return;
    std::memset(set, 0, sizeof(*set));
    for (int k = 0; k < PARTICLE_STEP_NUM; ++k) steps[k] = CSTEP();
    attached = false;
    set = nullptr;
}
