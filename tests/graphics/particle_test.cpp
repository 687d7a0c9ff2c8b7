// Particle emitter: births from a seeded generator, the waiting and living course of a particle
// over frames, frame cycling, the live count going down, the draw (position, drift, sway, fade,
// depth, clip to the target and the clip rectangle kept) and damaged sets from save files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "graphics/g2d.h"
#include "graphics/particle.h"
#include "graphics/random.h"
#include "tests/graphics/g2d_fixture.h"

namespace {

// The documented generator, kept apart from the program's to predict its draws.
struct RefRandom {
    // The state must start from the same seed as G2D_SeedRandom for the two sequences to agree.
    // Each call of Next moves it on by one, so the predictions hold only while the calls keep the
    // emitter's order.
    uint32_t state;
    int Next()
    {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, which is the modulus this generator
        // counts on.
        state = state * 214013u + 2531011u;
        // The mask keeps 15 bits, so the result lies in 0 to 32767 and is never negative; the
        // remainders taken from it below therefore start at 0.
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// What reaches the kernel of the alpha draw, after the dispatcher's clip.
struct BlitRecord {
    // Surface ids; src is 0xFFFFFFFF when the draw has no source surface.
    uint32_t dst, src;
    int32_t dx, dy, sx, sy, w, h, p0;
    // The clip rectangle in force at the moment of the draw, which a test could not read
    // afterwards because Draw puts the caller's rectangle back.
    int32_t clipX, clipY, clipW, clipH;
};
// Global because the kernel is a plain function and has nowhere else to put its records. SetUp
// empties it, and tests that draw several times clear it themselves.
std::vector<BlitRecord> g_blits;

// Stands in for the alpha kernel and writes no pixels. A draw that is culled or clipped away adds
// no record, so the size of g_blits tells how many particles were really drawn.
void Probe(CG2D* g, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    BlitRecord r = {dst->id, src ? src->id : 0xFFFFFFFFu, bp->dx, bp->dy, bp->sx, bp->sy, bp->w, bp->h, bp->p0, 0, 0, 0,
                    0};
    g->GetClipRect(&r.clipX, &r.clipY, &r.clipW, &r.clipH);
    g_blits.push_back(r);
}

constexpr uint32_t kSheet = 300;
constexpr int kScreenW = 64, kScreenH = 48;
// This makes the sheet 24 x 12 pixels, so column 3 would start exactly at its right edge.
constexpr int kCellW = 8, kCellH = 6;  // the sheet is 3 columns x 2 rows of cells

// Births fall at x 10 to 109, and targets at x 30 to 69 and y 200 to 209. The ranges are far
// enough apart that swapping two of them would show in the results.
PARTICLE_PARAMS Params()
{
    PARTICLE_PARAMS p;
    // Fields not set below, relativeTarget among them, stay 0, and the bytes are defined
    // throughout, which the memcmp against the set's copy needs.
    std::memset(&p, 0, sizeof(p));
    p.cellWidth = kCellW;
    p.cellHeight = kCellH;
    p.framesPerRow = 3;
    p.frameRows = 2;
    p.frameTime = 4;
    p.spawnX = 10;
    p.spawnY = 20;
    p.spawnW = 100;
    p.spawnH = 5;
    p.targetX = 30;
    p.targetY = 200;
    p.targetW = 40;
    p.targetH = 10;
    p.fadeMode = 1;
    return p;
}

// Shared by the tests below: a small renderer whose alpha draws are only recorded, one particle
// set, and one emitter working on that set.
class Particles : public ::testing::Test {
protected:
    Particles() : g(kScreenW, kScreenH, 32), set(new PARTICLE_SET) {}

    void SetUp() override
    {
        g.CreateSurface(0, kScreenW, kScreenH);
        g.CreateSurface(kSheet, 3 * kCellW, 2 * kCellH);
        // Only G2D_OP_ALPHA is replaced, so a draw with another operation leaves no record in
        // g_blits.
        g.SetKernel(G2D_OP_ALPHA, Probe);
        g_blits.clear();
        // The set is filled with junk so that the constructor's clearing shows.
        std::memset(set.get(), 0xA5, sizeof(PARTICLE_SET));
        emitter.reset(new CPARTICLE_EMITTER(&g, set.get()));
    }

    // The values are the starts of the five steps in order: live count, speed, life, drift and
    // sway. The callers must give five of them, since only a bare pointer is passed on and no
    // length.
    void Start(const PARTICLE_PARAMS& params, std::initializer_list<int32_t> values)
    {
        std::vector<int32_t> v(values);
        emitter->Start(0, kSheet, G2D_OP_ALPHA, &params, v.data());
    }

    // One particle placed by hand as particle 0, with every other one free.
    PARTICLE& Only(uint32_t state)
    {
        // Leaves the other particles as they are, so the tests first call Start with a live count
        // of 0, which spawns none.
        PARTICLE& p = set->particles[0];
        // Zeroing gives age 0, no delay, no movement and depth 0, so a test sets only the fields
        // it is about.
        std::memset(&p, 0, sizeof(p));
        p.state = state;
        return p;
    }

    // Members are destroyed in reverse order, so the emitter goes first, while the set and the
    // renderer it was given still exist. Keep this order.
    CG2D g;
    std::unique_ptr<PARTICLE_SET> set;
    std::unique_ptr<CPARTICLE_EMITTER> emitter;
};

TEST_F(Particles, ConstructionClearsTheSetAndStartSpawnsTheLiveCountFromTheGenerator)
{
    const std::vector<uint8_t> zero(sizeof(PARTICLE_SET), 0);
    // SetUp filled the set with 0xA5, so a single byte the constructor missed would make this
    // comparison fail.
    EXPECT_EQ(std::memcmp(set.get(), zero.data(), zero.size()), 0);

    PARTICLE_PARAMS params = Params();
    // The same seed as the reference generator below; no other draw may come between this line and
    // Start.
    G2D_SeedRandom(12345);
    Start(params, {3, 1, 60, 0, 0});

    EXPECT_EQ(std::memcmp(&set->params, &params, sizeof(params)), 0);
    EXPECT_EQ(set->target, 0u);
    EXPECT_EQ(set->sheet, kSheet);
    EXPECT_EQ(set->drawCellWidth, kCellW);
    EXPECT_EQ(set->drawCellHeight, kCellH);
    EXPECT_EQ(set->op, static_cast<uint32_t>(G2D_OP_ALPHA));

    // Each birth draws, in order: x, y, the spread over the cell height, target x, target y,
    // delay, sway phase, depth, target depth, frame.
    RefRandom r = {12345};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PARTICLE& p = set->particles[i];
        const int x = 10 + r.Next() % 100;
        // Kept as two statements so that the two draws happen in a fixed order. The first gives 20
        // to 24 and the second shifts it by -3 to +2, so a birth lies at y 17 to 26.
        int y = 20 + r.Next() % 5;
        y = y - kCellH / 2 + r.Next() % kCellH;
        const int tx = 30 + r.Next() % 40;
        const int ty = 200 + r.Next() % 10;
        // The delay is drawn below the life of 60, which spreads the births out instead of
        // starting the particles together.
        const int delay = r.Next() % 60;
        const int phase = r.Next() % 360;
        const int depth = r.Next() % 4096;
        // The target depth lies 512 below to 511 above the start depth. The set stores the
        // difference, not the target itself.
        const int tdepth = depth + r.Next() % 1024 - 512;
        // One draw serves both column and row: 5, for example, gives column 2 and row 1. Two draws
        // here would shift the prediction for the next particle.
        const int f = r.Next();
        EXPECT_EQ(p.state, static_cast<uint32_t>(PARTICLE_WAITING));
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
        EXPECT_EQ(p.dx, tx - x);
        EXPECT_EQ(p.dy, ty - y);
        EXPECT_EQ(p.depth, depth);
        EXPECT_EQ(p.ddepth, tdepth - depth);
        EXPECT_EQ(p.delay, static_cast<float>(delay));
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.phase, static_cast<float>(phase));
        EXPECT_EQ(p.column, f % 3);
        EXPECT_EQ(p.row, f % 2);
        EXPECT_EQ(p.frameTimer, 0.0f);
    }
    for (int i = 3; i < PARTICLE_MAX; ++i) ASSERT_EQ(set->particles[i].state, static_cast<uint32_t>(PARTICLE_FREE));
    // Nothing more was drawn from the generator.
    EXPECT_EQ(G2D_Random(), r.Next());
}

TEST_F(Particles, RelativeTargetsFollowTheDriftSign)
{
    // With relativeTarget set, dx is drawn from the drift instead of the target's x range: drift
    // 16 gives 0 to 15, and -16 gives the same range mirrored.
    PARTICLE_PARAMS params = Params();
    params.relativeTarget = 1;
    const struct {
        int32_t drift;
        int lo, hi;  // dx lies in [lo, hi]
    } cases[] = {{16, 0, 15}, {-16, -15, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drift);
        // The bounds are expected to be reached exactly, which relies on this seed and on a full
        // set of births. Another seed may need the expectations checked again.
        G2D_SeedRandom(777);
        Start(params, {PARTICLE_MAX, 1, 60, c.drift, 0});
        // Both start beyond any dx these cases allow, so the first particle replaces them.
        int lowest = 1000, highest = -1000;
        for (const PARTICLE& p : set->particles) {
            lowest = std::min<int>(lowest, p.dx);
            highest = std::max<int>(highest, p.dx);
            ASSERT_GE(p.x, 10);
            ASSERT_LT(p.x, 110);
            // Only x is relative; y still ends in the target area, 200 to 209.
            ASSERT_GE(p.y + p.dy, 200);
            ASSERT_LT(p.y + p.dy, 210);
        }
        EXPECT_EQ(lowest, c.lo);
        EXPECT_EQ(highest, c.hi);
    }
}

TEST_F(Particles, WaitThenLiveWithFrameCyclingThenRebirth)
{
    PARTICLE_PARAMS params = Params();
    params.frameRows = 4;
    params.frameTime = 5;
    // Starting with a count of 0 leaves the slots free for the particle placed by hand. The count
    // is then raised to 1, so that particle 0 is born again at the end of its life rather than
    // freed.
    Start(params, {0, 1, 10, 0, 0});
    emitter->SetParam(PARTICLE_STEP_COUNT_LIVE, 1, 1, 0, STEP_LINEAR);
    PARTICLE& p = Only(PARTICLE_WAITING);
    p.delay = 2.0f;

    // After each frame at dt 1: state, age, frame row, frame timer.
    const struct {
        uint32_t state;
        float age;
        int row;
        float timer;
    } frames[] = {
        {PARTICLE_WAITING, 1, 0, 0}, {PARTICLE_WAITING, 2, 0, 0},  // waits while age <= delay
        {PARTICLE_ALIVE, 0, 0, 0},                                 // age 3 > 2: alive from age 0
        {PARTICLE_ALIVE, 1, 0, 1},   {PARTICLE_ALIVE, 2, 0, 2},
        {PARTICLE_ALIVE, 3, 0, 3},   {PARTICLE_ALIVE, 4, 0, 4},
        {PARTICLE_ALIVE, 5, 0, 5},   {PARTICLE_ALIVE, 6, 1, 0},  // timer 6 > frame time 5: next row
        {PARTICLE_ALIVE, 7, 1, 1},   {PARTICLE_ALIVE, 8, 1, 2},
        {PARTICLE_ALIVE, 9, 1, 3},   {PARTICLE_ALIVE, 10, 1, 4},  // age 10 is not past the life of 10
    };
    // The entry at index f is the state after frame f + 1. Exact float comparison is fine here
    // because the values are small whole numbers.
    for (size_t f = 0; f < sizeof(frames) / sizeof(frames[0]); ++f) {
        SCOPED_TRACE(f + 1);
        emitter->FrameMove(1.0f);
        EXPECT_EQ(p.state, frames[f].state);
        EXPECT_EQ(p.age, frames[f].age);
        EXPECT_EQ(p.row, frames[f].row);
        EXPECT_EQ(p.frameTimer, frames[f].timer);
    }
    // Age 11: born again, waiting, somewhere in the spawn area.
    emitter->FrameMove(1.0f);
    // The generator is not seeded in this test, so the rebirth is checked by ranges only: x 10 to
    // 109 and a delay below the life of 10.
    EXPECT_EQ(p.state, static_cast<uint32_t>(PARTICLE_WAITING));
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_GE(p.x, 10);
    EXPECT_LT(p.x, 110);
    EXPECT_LT(p.delay, 10.0f);
}

TEST_F(Particles, AgeingFollowsSpeedAndTimeStep)
{
    const struct {
        int32_t speed;
        float dt;
        // The age grows by speed times dt, and the particle is born again once it exceeds 10.
        // Speed 2 reaches 10 in frame 5 and 12 in frame 6, hence 6; a step of 0.5 passes 10 only
        // in frame 21.
        int framesToRebirth;
    } cases[] = {{1, 1.0f, 11}, {2, 1.0f, 6}, {1, 0.5f, 21}, {3, 2.0f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.dt);
        Start(Params(), {0, c.speed, 10, 0, 0});
        emitter->SetParam(PARTICLE_STEP_COUNT_LIVE, 1, 1, 0, STEP_LINEAR);
        PARTICLE& p = Only(PARTICLE_ALIVE);
        int n = 0;
        // The cap makes a particle that never ages fail the test instead of hanging it.
        while (p.state == PARTICLE_ALIVE && n < 100) {
            emitter->FrameMove(c.dt);
            ++n;
        }
        EXPECT_EQ(n, c.framesToRebirth);
    }
}

TEST_F(Particles, RowsCycleEverySixFramesWithFrameTimeFive)
{
    PARTICLE_PARAMS params = Params();
    params.frameRows = 4;
    params.frameTime = 5;
    // A life of 1000 keeps the particle from being born again during the 30 frames, which would
    // draw a new row and column.
    Start(params, {0, 1, 1000, 0, 0});
    emitter->SetParam(PARTICLE_STEP_COUNT_LIVE, 1, 1, 0, STEP_LINEAR);
    PARTICLE& p = Only(PARTICLE_ALIVE);
    p.column = 2;
    std::vector<int> rows;
    for (int f = 1; f <= 30; ++f) {
        emitter->FrameMove(1.0f);
        rows.push_back(p.row);
    }
    // The timer passes 5 in its sixth frame and goes back to 0, so the row changes in frames 6,
    // 12, 18 and 24, wrapping from row 3 to row 0 at 24.
    for (int f = 1; f <= 30; ++f) EXPECT_EQ(rows[static_cast<size_t>(f - 1)], (f / 6) % 4) << f;
    EXPECT_EQ(p.column, 2);
}

TEST_F(Particles, LoweringTheLiveCountLetsTheSurplusFinishItsLives)
{
    G2D_SeedRandom(4242);
    Start(Params(), {100, 1, 20, 0, 0});
    // Enough frames for a mix of states. A particle with delay 2 comes alive in frame 3 and is
    // born again in frame 24, while one with a long delay is still in its first life.
    for (int f = 0; f < 25; ++f) emitter->FrameMove(1.0f);
    for (int i = 0; i < 100; ++i) ASSERT_NE(set->particles[i].state, static_cast<uint32_t>(PARTICLE_FREE)) << i;

    // Surplus particles that will still be within their life of 20 after one more frame; the next
    // FrameMove must not end them.
    std::vector<int> aliveSurplus;
    for (int i = 10; i < 100; ++i)
        if (set->particles[i].state == PARTICLE_ALIVE && set->particles[i].age + 1.0f <= 20.0f)
            aliveSurplus.push_back(i);
    ASSERT_FALSE(aliveSurplus.empty());

    emitter->SetParam(PARTICLE_STEP_COUNT_LIVE, 10, 10, 0, STEP_LINEAR);
    emitter->FrameMove(1.0f);
    // A surplus particle that is waiting is freed at once, and one whose life ends is freed
    // instead of being born again.
    for (int i = 10; i < 100; ++i) EXPECT_NE(set->particles[i].state, static_cast<uint32_t>(PARTICLE_WAITING)) << i;
    for (int i : aliveSurplus) EXPECT_EQ(set->particles[i].state, static_cast<uint32_t>(PARTICLE_ALIVE)) << i;

    // Even a particle at age 0 passes the life of 20 in 21 frames, so no surplus can be left.
    for (int f = 0; f < 21; ++f) emitter->FrameMove(1.0f);
    for (int i = 0; i < PARTICLE_MAX; ++i) EXPECT_EQ(set->particles[i].state != PARTICLE_FREE, i < 10) << i;

    // A count of 0 keeps nothing at all.
    Start(Params(), {0, 1, 20, 0, 0});
    for (int f = 0; f < 5; ++f) emitter->FrameMove(1.0f);
    for (const PARTICLE& p : set->particles) ASSERT_EQ(p.state, static_cast<uint32_t>(PARTICLE_FREE));
}

TEST_F(Particles, StepsAnimateTheParameters)
{
    Start(Params(), {0, 1, 20, 0, 0});
    EXPECT_EQ(emitter->SetParam(PARTICLE_STEP_COUNT_LIVE, 0, 40, 4, STEP_LINEAR), 0);
    // There are five parameters, 0 to 4; an index on either side is refused with 1.
    EXPECT_EQ(emitter->SetParam(5, 0, 1, 1, STEP_LINEAR), 1);
    EXPECT_EQ(emitter->SetParam(-1, 0, 1, 1, STEP_LINEAR), 1);
    // A linear step from 0 to 40 over 4 frames adds 10 a frame and then holds. The first entry is
    // 10, not 0, because FrameMove advances the step before it fills up the live count.
    const int expectLive[] = {10, 20, 30, 40, 40};
    for (int f = 0; f < 5; ++f) {
        emitter->FrameMove(1.0f);
        int live = 0;
        for (const PARTICLE& p : set->particles) live += p.state != PARTICLE_FREE;
        EXPECT_EQ(live, expectLive[f]) << f;
    }
}

TEST_F(Particles, DrawPlacesFadesSwaysAndCullsEachLivingParticle)
{
    PARTICLE_PARAMS params = Params();
    const struct {
        const char* name;
        uint32_t state;
        // The position is the start plus the difference times age over life: x 10 with dx 40 at
        // half life gives 30. Depth moves the same way, so 4000 with 200 gives 4100 and is culled,
        // as is 10 with -100, which gives -40.
        int16_t x, y, dx, dy, depth, ddepth;
        // The age counts against a life of 100. In the sway cases the phases 340, 160 and 70 give
        // cosines of 1, -1 and 0, so the angle there is 20 degrees ahead of the phase.
        float age, phase;
        uint16_t column, row;
        // The sway moves x by up to this many pixels, and a negative drift turns its direction:
        // sway 5 at cosine 1 gives x 15, or x 5 with drift -3.
        int32_t fade, sway, drift;
        bool drawn;
        // The expected blit after clipping. A cell at x -3 loses 3 of its 8 columns, so sx goes
        // from 8 to 11 and w is 5. With fading, p0 is -255 times age over life, cut toward 0: -127
        // at half life, -63 at a quarter. Cases that draw nothing leave these fields 0.
        int32_t bx, by, sx, sy, w, h, p0;
    } cases[] = {
        {"at birth", PARTICLE_ALIVE, 10, 20, 40, 20, 100, 0, 0, 0, 1, 1, 0, 0, 0, true, 10, 20, 8, 6, 8, 6, 0},
        {"half life, fading",
         PARTICLE_ALIVE,
         10,
         20,
         40,
         20,
         100,
         0,
         50,
         0,
         0,
         0,
         1,
         0,
         0,
         true,
         30,
         30,
         0,
         0,
         8,
         6,
         -127},
        {"products truncate toward 0",
         PARTICLE_ALIVE,
         10,
         20,
         10,
         -10,
         100,
         0,
         25,
         0,
         2,
         0,
         1,
         0,
         0,
         true,
         12,
         18,
         16,
         0,
         8,
         6,
         -63},
        {"waiting", PARTICLE_WAITING, 10, 20, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"deeper than 4095", PARTICLE_ALIVE, 10, 20, 0, 0, 4000, 200, 50, 0, 0, 0, 0, 0, 0, false},
        {"depth below 0", PARTICLE_ALIVE, 10, 20, 0, 0, 10, -100, 50, 0, 0, 0, 0, 0, 0, false},
        {"sway at cos 1", PARTICLE_ALIVE, 10, 20, 0, 0, 100, 0, 0, 340, 0, 0, 0, 5, 0, true, 15, 20, 0, 0, 8, 6, 0},
        {"sway flipped by drift",
         PARTICLE_ALIVE,
         10,
         20,
         0,
         0,
         100,
         0,
         0,
         340,
         0,
         0,
         0,
         5,
         -3,
         true,
         5,
         20,
         0,
         0,
         8,
         6,
         0},
        {"sway at cos -1", PARTICLE_ALIVE, 10, 20, 0, 0, 100, 0, 0, 160, 0, 0, 0, 5, 0, true, 5, 20, 0, 0, 8, 6, 0},
        {"sway at cos 0", PARTICLE_ALIVE, 10, 20, 0, 0, 100, 0, 0, 70, 0, 0, 0, 5, 0, true, 10, 20, 0, 0, 8, 6, 0},
        {"cut at the target's corner",
         PARTICLE_ALIVE,
         -3,
         45,
         0,
         0,
         100,
         0,
         0,
         0,
         1,
         1,
         0,
         0,
         0,
         true,
         0,
         45,
         11,
         6,
         5,
         3,
         0},
        {"off the target", PARTICLE_ALIVE, 70, 20, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"frame outside the sheet", PARTICLE_ALIVE, 10, 20, 0, 0, 100, 0, 0, 0, 3, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Start, because Start copies the parameters into the set.
        params.fadeMode = c.fade;
        Start(params, {0, 1, 100, c.drift, c.sway});
        PARTICLE& p = Only(c.state);
        p.x = c.x;
        p.y = c.y;
        p.dx = c.dx;
        p.dy = c.dy;
        p.depth = c.depth;
        p.ddepth = c.ddepth;
        p.age = c.age;
        p.phase = c.phase;
        p.column = c.column;
        p.row = c.row;
        // An arbitrary rectangle that most of the drawn cells lie outside, so both ignoring it
        // while drawing and restoring it afterwards can be observed.
        g.SetClipRect(5, 6, 7, 8);
        g_blits.clear();
        // -1 draws on the target given to Start, surface 0.
        emitter->Draw(-1);
        int32_t cx, cy, cw, ch;
        g.GetClipRect(&cx, &cy, &cw, &ch);
        EXPECT_EQ(cx, 5);
        EXPECT_EQ(cy, 6);
        EXPECT_EQ(cw, 7);
        EXPECT_EQ(ch, 8);
        // This must stop the test on a mismatch, since the first record is read below.
        ASSERT_EQ(g_blits.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const BlitRecord& b = g_blits[0];
        EXPECT_EQ(b.dst, 0u);
        EXPECT_EQ(b.src, kSheet);
        EXPECT_EQ(b.dx, c.bx);
        EXPECT_EQ(b.dy, c.by);
        EXPECT_EQ(b.sx, c.sx);
        EXPECT_EQ(b.sy, c.sy);
        EXPECT_EQ(b.w, c.w);
        EXPECT_EQ(b.h, c.h);
        EXPECT_EQ(b.p0, c.p0);
        // Drawn inside the whole target, whatever the clip rectangle was.
        EXPECT_EQ(b.clipX, 0);
        EXPECT_EQ(b.clipY, 0);
        EXPECT_EQ(b.clipW, kScreenW);
        EXPECT_EQ(b.clipH, kScreenH);
    }
}

TEST_F(Particles, DrawOnAnotherTargetIsClippedToThatSurface)
{
    // A cell of 8 x 6 at (8, 7) sticks out of this 12 x 10 surface and keeps 4 x 3 pixels,
    // although it would fit whole on the 64 x 48 screen.
    g.CreateSurface(7, 12, 10);
    Start(Params(), {0, 1, 100, 0, 0});
    PARTICLE& p = Only(PARTICLE_ALIVE);
    p.x = 8;
    p.y = 7;
    p.depth = 5;
    emitter->Draw(7);
    ASSERT_EQ(g_blits.size(), 1u);
    EXPECT_EQ(g_blits[0].dst, 7u);
    EXPECT_EQ(g_blits[0].w, 4);
    EXPECT_EQ(g_blits[0].h, 3);
    EXPECT_EQ(g_blits[0].clipW, 12);
    EXPECT_EQ(g_blits[0].clipH, 10);
    // A target that does not exist draws nothing.
    g_blits.clear();
    emitter->Draw(8);
    EXPECT_TRUE(g_blits.empty());
}

TEST_F(Particles, CopiedCellLandsInsideTheTargetOnly)
{
    using namespace g2dtest;
    // A separate renderer without the probe, so the copy really writes pixels that can be
    // compared.
    CG2D r(8, 8, 32);
    Make(r, 0, 8, 8, 0);
    // Sheet of two 4 x 4 cells side by side; pixel value = 1000 + x + 10 y.
    r.CreateSurface(kSheet, 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) r.GetSurfaceBits(kSheet)[y * 8 + x] = static_cast<uint32_t>(1000 + x + 10 * y);
    // Takes over the fixture's set, clearing it; the fixture's own emitter must stay idle in this
    // test.
    CPARTICLE_EMITTER e(&r, set.get());
    PARTICLE_PARAMS params = Params();
    params.cellWidth = params.cellHeight = 4;
    params.fadeMode = 0;
    const int32_t values[5] = {0, 1, 100, 0, 0};
    e.Start(0, kSheet, G2D_OP_COPY, &params, values);
    PARTICLE& p = Only(PARTICLE_ALIVE);
    p.x = -2;
    p.y = 5;
    p.column = 1;
    p.depth = 1;
    e.Draw(-1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The cell starts at sheet column 4 and two of its columns are cut off on the left, so
            // target (0, 5) shows sheet pixel (6, 0), value 1006, and (1, 7) shows (7, 2), value
            // 1027. Pixels elsewhere must remain 0.
            const uint32_t want = (x < 2 && y >= 5) ? static_cast<uint32_t>(1000 + (4 + x + 2) + 10 * (y - 5)) : 0u;
            EXPECT_EQ(Get(r, 0, x, y), want) << x << "," << y;
        }
}

// A set that comes back damaged from a save: nothing may be read or written outside the set
// (an allocation of exactly its size), the sheet or the target.
TEST_F(Particles, DamagedSetsAreClampedOrRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        // Applied to a set that is already running, as a loaded save would replace one.
        std::function<void(PARTICLE_SET&)> damage;
    } cases[] = {
        {"huge live count", [](PARTICLE_SET& s) { s.steps[0].start = 1e9f; }},
        {"negative live count", [](PARTICLE_SET& s) { s.steps[0].start = -5.0f; }},
        {"live count NaN", [nan](PARTICLE_SET& s) { s.steps[0].start = nan; }},
        {"no frames",
         [](PARTICLE_SET& s) {
             s.params.framesPerRow = 0;
             s.params.frameRows = 0;
         }},
        {"negative frames",
         [](PARTICLE_SET& s) {
             s.params.framesPerRow = -3;
             s.params.frameRows = -2;
         }},
        {"more frames than the sheet holds",
         [](PARTICLE_SET& s) {
             s.params.framesPerRow = 60000;
             s.params.frameRows = 60000;
         }},
        {"zero ranges and cell",
         [](PARTICLE_SET& s) {
             s.params.spawnW = s.params.spawnH = s.params.targetW = s.params.targetH = 0;
             s.params.cellHeight = 0;
         }},
        {"extreme ranges",
         [](PARTICLE_SET& s) {
             // Adding an offset to INT32_MAX does not fit in 32 bits, and INT32_MIN has no
             // positive counterpart, so plain signed arithmetic on these would overflow.
             s.params.spawnX = INT32_MAX;
             s.params.spawnW = INT32_MIN;
             s.params.cellHeight = INT32_MIN;
             s.params.targetW = -1;
         }},
        {"cells larger than the sheet",
         [](PARTICLE_SET& s) {
             s.drawCellWidth = 65535;
             s.drawCellHeight = 65535;
         }},
        {"zero cells", [](PARTICLE_SET& s) { s.drawCellWidth = 0; }},
        {"frame numbers far out",
         [](PARTICLE_SET& s) {
             for (PARTICLE& p : s.particles) p.column = p.row = 65535;
         }},
        {"bad operation", [](PARTICLE_SET& s) { s.op = 1000; }},
        {"all bits operation", [](PARTICLE_SET& s) { s.op = 0xFFFFFFFFu; }},
        {"missing sheet", [](PARTICLE_SET& s) { s.sheet = 12345; }},
        {"unknown states",
         [](PARTICLE_SET& s) {
             for (PARTICLE& p : s.particles) p.state = 7;
         }},
        {"ages and timers not finite",
         [nan, inf](PARTICLE_SET& s) {
             for (int i = 0; i < PARTICLE_MAX; ++i) {
                 // The remainders by 2 and by 3 pair the two bad ages with the two bad timers in
                 // all four ways. Comparisons with NaN are false, so a test such as age above life
                 // does not catch it.
                 s.particles[i].age = i % 2 ? nan : inf;
                 s.particles[i].frameTimer = i % 3 ? -inf : nan;
                 s.particles[i].delay = nan;
             }
         }},
        {"life 0", [](PARTICLE_SET& s) { s.steps[2].start = 0.0f; }},
        {"negative life", [](PARTICLE_SET& s) { s.steps[2].start = -30.0f; }},
        {"tiny life, huge ages",
         [](PARTICLE_SET& s) {
             // The quotient of age and life would be about 1e60, more than a float can hold.
             s.steps[2].start = 1e-30f;
             for (PARTICLE& p : s.particles) p.age = 1e30f;
         }},
        {"life NaN", [nan](PARTICLE_SET& s) { s.steps[2].start = nan; }},
        {"sway and drift extreme",
         [inf](PARTICLE_SET& s) {
             s.steps[4].start = inf;
             // Outside the range of int32_t, where converting a float to an integer is undefined.
             // The relative target makes births use this drift.
             s.steps[3].start = -3e9f;
             s.params.relativeTarget = 1;
         }},
        {"bad step curve and unit",
         [](PARTICLE_SET& s) {
             for (STEP_DATA& d : s.steps) {
                 d.curve = 99;
                 d.unit = 9;
                 d.flags = 0;
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        G2D_SeedRandom(99);
        // A full set is born anew for each case, and Start rewrites the parameters, sheet, cell
        // size and operation, so damage from the case before does not carry over.
        Start(Params(), {PARTICLE_MAX, 1, 30, 8, 4});
        // Longer than the life of 30, so the damage meets waiting as well as living particles.
        for (int f = 0; f < 40; ++f) emitter->FrameMove(1.0f);
        c.damage(*set);
        // Drops earlier records so that only draws made from the damaged set are judged.
        g_blits.clear();
        for (int f = 0; f < 40; ++f) {
            emitter->FrameMove(1.0f);
            emitter->Draw(-1);
        }
        // The probe receives the rectangles without touching memory, so a bad one shows up here as
        // numbers. A case whose draws are refused altogether leaves nothing to check and passes.
        for (const BlitRecord& b : g_blits) {
            ASSERT_EQ(b.src, kSheet);
            ASSERT_GE(b.sx, 0);
            ASSERT_GE(b.sy, 0);
            ASSERT_LE(b.sx + b.w, 3 * kCellW);
            ASSERT_LE(b.sy + b.h, 2 * kCellH);
            ASSERT_GE(b.dx, 0);
            ASSERT_GE(b.dy, 0);
            ASSERT_LE(b.dx + b.w, kScreenW);
            ASSERT_LE(b.dy + b.h, kScreenH);
        }
        // Covers the unknown state 7 too: FrameMove has to bring it back to one of the known
        // states.
        for (const PARTICLE& p : set->particles) ASSERT_LE(p.state, static_cast<uint32_t>(PARTICLE_ALIVE));
    }
    // A start with nothing usable in its parameters spawns without dividing by 0.
    PARTICLE_PARAMS zero;
    std::memset(&zero, 0, sizeof(zero));
    Start(zero, {PARTICLE_MAX, 1, 0, 0, 0});
    for (int f = 0; f < 3; ++f) emitter->FrameMove(1.0f);
    emitter->Draw(-1);
    // With a life of 0 the particles are born again over and over, but the live count is
    // PARTICLE_MAX, so none may become free.
    for (const PARTICLE& p : set->particles) EXPECT_NE(p.state, static_cast<uint32_t>(PARTICLE_FREE));
}

TEST_F(Particles, ClearAndReleaseEmptyTheSet)
{
    const std::vector<uint8_t> zero(sizeof(PARTICLE_SET), 0);
    Start(Params(), {50, 1, 30, 0, 0});
    emitter->FrameMove(1.0f);
    // The comparison below covers the whole set, so Clear has to empty the parameters and steps as
    // well as the particles.
    emitter->Clear();
    EXPECT_EQ(std::memcmp(set.get(), zero.data(), zero.size()), 0);
    // Still attached: a new start works.
    Start(Params(), {5, 1, 30, 0, 0});
    EXPECT_EQ(set->particles[4].state, static_cast<uint32_t>(PARTICLE_WAITING));
    emitter->Release();
    EXPECT_EQ(std::memcmp(set.get(), zero.data(), zero.size()), 0);
    // Released: nothing more touches the set.
    Start(Params(), {5, 1, 30, 0, 0});
    emitter->FrameMove(1.0f);
    emitter->Spawn(0);
    // Index 0 is valid, so the 1 comes from the emitter having no set any more.
    EXPECT_EQ(emitter->SetParam(0, 1, 2, 3, STEP_LINEAR), 1);
    EXPECT_EQ(std::memcmp(set.get(), zero.data(), zero.size()), 0);
}

}  // namespace
