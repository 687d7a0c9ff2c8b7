// A particle set from a save file: arbitrary bytes over a running emitter's set (an exactly sized
// allocation), then frame moves with rebirths, draws onto the stored target and another, step
// changes and a clear. Every blit must cut its cell from inside the sheet, whichever surface
// the set names as its sheet.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "graphics/g2d.h"
#include "graphics/particle.h"
#include "graphics/random.h"

namespace {

constexpr uint32_t kSheet = 300;
constexpr int32_t kSheetW = 24, kSheetH = 12;

// Stands for the alpha draw: checks what reaches the kernel and writes the rectangle it got.
void Check(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!src) __builtin_trap();
    if (bp->sx < 0 || bp->sy < 0 || bp->sx + bp->w > src->width || bp->sy + bp->h > src->height) __builtin_trap();
    G2D_BLTPARAM r = *bp;
    if (!G2D_FitToSurfaces(dst, src, &r)) return;
    for (int32_t y = 0; y < r.h; ++y)
        for (int32_t x = 0; x < r.w; ++x)
            dst->pixels[(r.dy + y) * dst->width + r.dx + x] = src->pixels[(r.sy + y) * src->width + r.sx + x];
}

CG2D* Renderer()
{
    static CG2D* g = [] {
        CG2D* r = new CG2D(64, 48, 32);
        r->CreateSurface(0, 64, 48);
        r->CreateSurface(5, 7, 5);
        r->CreateSurface(kSheet, kSheetW, kSheetH);
        for (int32_t op = 0; op < G2D_OP_COUNT; ++op) r->SetKernel(op, Check);
        return r;
    }();
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CG2D* g = Renderer();
    std::unique_ptr<PARTICLE_SET> set(new PARTICLE_SET);
    CPARTICLE_EMITTER e(g, set.get());
    std::memcpy(set.get(), data, size < sizeof(PARTICLE_SET) ? size : sizeof(PARTICLE_SET));
    // Bytes past the set steer the run: the generator's seed and a time step.
    uint32_t seed = 1;
    float dt = 1.0f;
    if (size >= sizeof(PARTICLE_SET) + 4) std::memcpy(&seed, data + sizeof(PARTICLE_SET), 4);
    if (size >= sizeof(PARTICLE_SET) + 8) std::memcpy(&dt, data + sizeof(PARTICLE_SET) + 4, 4);
    if (!(dt >= 0.0f && dt <= 1000.0f)) dt = 1.0f;
    G2D_SeedRandom(seed);

    for (int f = 0; f < 8; ++f) {
        e.FrameMove(dt);
        e.Draw(-1);
    }
    e.Draw(5);
    e.SetParam(PARTICLE_STEP_COUNT_LIVE, 300, -5, 3, STEP_SMOOTH);
    for (int f = 0; f < 4; ++f) {
        e.FrameMove(dt);
        e.Draw(-1);
    }
    e.Clear();
    e.FrameMove(dt);
    e.Draw(-1);
    return 0;
}
