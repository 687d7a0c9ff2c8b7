// The emitters through the graphics front: made and released with the renderer over the game
// data's sets, the engine-kind gate, the layer loops that move and draw the particle slots, and
// a game saved and restored mid-effect continuing identically.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "screens/config_data.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/layer_frame.h"
#include "graphics/particle.h"
#include "graphics/random.h"
#include "savedata/gamedata.h"
#include "tests/graphics/layer_test_util.h"

namespace {

class EngineKind {
public:
    explicit EngineKind(uint32_t kind) : saved(g_CfgSystem.engineKind) { g_CfgSystem.engineKind = kind; }
    ~EngineKind() { g_CfgSystem.engineKind = saved; }

private:
    uint32_t saved;
};

PARTICLE_PARAMS SnowParams(int32_t screenW, int32_t screenH)
{
    PARTICLE_PARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.cellWidth = 4;
    p.cellHeight = 4;
    p.framesPerRow = 1;
    p.frameRows = 2;
    p.frameTime = 3;
    p.spawnW = screenW;
    p.spawnH = 1;
    p.targetY = screenH - 8;
    p.targetW = screenW;
    p.targetH = 8;
    p.fadeMode = 1;
    return p;
}

bool SetIsZero(const PARTICLE_SET& s)
{
    const std::vector<uint8_t> zero(sizeof(PARTICLE_SET), 0);
    return std::memcmp(&s, zero.data(), zero.size()) == 0;
}

TEST(ParticleFront, CreateMakesFourEmittersOverTheSetsAndDestroyReleasesThem)
{
    EngineKind kind(ENGINE_G2D);
    G2D_SetPresenterFactory(G2D_MakeNullPresenter);
    std::memset(g_GameData.particleSets, 0x5A, sizeof(g_GameData.particleSets));
    ASSERT_EQ(G2D_Create(nullptr, 0, 64, 48, 32, g_GameData.particleSets, 4), 0);
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(g_Emitters[k], nullptr) << k;
        EXPECT_EQ(g_Emitters[k]->GetSet(), &g_GameData.particleSets[k]);
        EXPECT_TRUE(SetIsZero(g_GameData.particleSets[k])) << k;
    }
    const int32_t values[5] = {8, 1, 30, 0, 0};
    PARTICLE_PARAMS params = SnowParams(64, 48);
    G2D_StartEffect(2, 0, 0, G2D_OP_ALPHA, &params, values);
    EXPECT_EQ(g_GameData.particleSets[2].particles[7].state, static_cast<uint32_t>(PARTICLE_WAITING));

    G2D_Destroy();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g_Emitters[k], nullptr);
    EXPECT_TRUE(SetIsZero(g_GameData.particleSets[2]));
    G2D_Destroy();

    // Fewer sets than emitters: only those are made.
    ASSERT_EQ(G2D_Create(nullptr, 0, 64, 48, 32, g_GameData.particleSets, 2), 0);
    EXPECT_NE(g_Emitters[1], nullptr);
    EXPECT_EQ(g_Emitters[2], nullptr);
    EXPECT_EQ(G2D_EffectFrameMove(2, 1.0f), 1);
    G2D_Destroy();
    G2D_SetPresenterFactory(nullptr);
}

TEST(ParticleFront, FunctionsAreGatedAndRefuseUnknownEmitters)
{
    CG2D g(32, 32, 32);
    std::unique_ptr<PARTICLE_SET[]> sets(new PARTICLE_SET[4]);
    Particle_CreateEmitters(&g, sets.get(), 4);
    const int32_t values[5] = {8, 1, 30, 0, 0};
    PARTICLE_PARAMS params = SnowParams(32, 32);
    {
        EngineKind kind(1);
        G2D_StartEffect(0, 0, 0, G2D_OP_ALPHA, &params, values);
        EXPECT_TRUE(SetIsZero(sets[0]));
        EXPECT_EQ(G2D_EffectFrameMove(0, 1.0f), 1);
        EXPECT_EQ(G2D_DrawEffect(0, -1), 1u);
        EXPECT_EQ(G2D_ClearEffect(0), 1u);
        EXPECT_EQ(G2D_SetEffectStep(0, 0, 1, 2, 3, STEP_LINEAR), 1u);
        EXPECT_TRUE(SetIsZero(sets[0]));
    }
    EngineKind kind(ENGINE_G2D);
    for (int32_t bad : {-1, 4, 1000}) {
        G2D_StartEffect(bad, 0, 0, G2D_OP_ALPHA, &params, values);
        EXPECT_EQ(G2D_EffectFrameMove(bad, 1.0f), 1);
        EXPECT_EQ(G2D_DrawEffect(bad, -1), 1u);
        EXPECT_EQ(G2D_ClearEffect(bad), 1u);
        EXPECT_EQ(G2D_SetEffectStep(bad, 0, 1, 2, 3, STEP_LINEAR), 1u);
    }
    G2D_StartEffect(3, 0, 0, G2D_OP_ALPHA, &params, values);
    EXPECT_EQ(G2D_SetEffectStep(3, 2, 30, 60, 10, STEP_LINEAR), 0u);
    EXPECT_EQ(G2D_SetEffectStep(3, 5, 30, 60, 10, STEP_LINEAR), 1u);
    EXPECT_EQ(G2D_EffectFrameMove(3, 1.0f), 0);
    EXPECT_EQ(sets[3].steps[2].elapsed, 1.0f);
    EXPECT_EQ(G2D_ClearEffect(3), 0u);
    EXPECT_TRUE(SetIsZero(sets[3]));
    Particle_DestroyEmitters();
}

// Sprites drawn by the effect, in the order drawn: position and alpha offset of each blit.
std::vector<int32_t> g_trace;
// Source surface of every alpha draw, layers' pictures and particle sheets alike.
std::vector<uint32_t> g_sources;
void TraceKernel(CG2D*, G2D_SURFACE*, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    g_sources.push_back(src ? src->id : 0xFFFFFFFFu);
    if (!src || src->id != 650) return;
    g_trace.push_back(bp->dx);
    g_trace.push_back(bp->dy);
    g_trace.push_back(bp->sy);
    g_trace.push_back(bp->p0);
}

class ParticleSlots : public layertest::LayerScreen {
protected:
    void SetUp() override
    {
        layertest::LayerScreen::SetUp();
        g.CreateSurface(kSheet, 4, 8);
        g.SetKernel(G2D_OP_ALPHA, TraceKernel);
        g_trace.clear();
        g_sources.clear();
        Particle_CreateEmitters(&g, g_GameData.particleSets, 4);
    }
    void TearDown() override
    {
        Particle_DestroyEmitters();
        layertest::LayerScreen::TearDown();
    }
    void StartSnow(int32_t slot, uint32_t layer)
    {
        g_GameData.particleKinds[slot] = 1;
        g_GameData.particleLayers[slot] = layer;
        const int32_t values[5] = {256, 3, 60, 64, 6};
        PARTICLE_PARAMS params = SnowParams(kW, kH);
        G2D_StartEffect(slot, 0, kSheet, G2D_OP_ALPHA, &params, values);
    }
    // One game frame as the modes that show the game run it.
    void Frame()
    {
        Layer_FrameMove(3);
        Layer_DrawAll(3, -1);
    }

    static constexpr uint32_t kSheet = 650;
    EngineKind kind{ENGINE_G2D};
};

TEST_F(ParticleSlots, LayerLoopsMoveAndDrawRunningSlotsAfterTheirLayer)
{
    StartSnow(1, 7);
    for (int f = 0; f < 30; ++f) Frame();
    EXPECT_FALSE(g_trace.empty());

    // Between layer 7 and layer 8, and drawn also while layer 7 shows nothing.
    for (int n : {6, 8}) Picture(n, 4, 4, 0x80FFFFFFu, 32);
    g_sources.clear();
    Frame();
    ASSERT_GE(g_sources.size(), 3u);
    EXPECT_EQ(g_sources.front(), SURF_LAYER + 6);
    EXPECT_EQ(g_sources.back(), SURF_LAYER + 8);
    for (size_t i = 1; i + 1 < g_sources.size(); ++i) EXPECT_EQ(g_sources[i], kSheet) << i;

    // Off (kind 0) the slot is neither moved nor drawn.
    g_GameData.particleKinds[1] = 0;
    std::vector<uint8_t> before(sizeof(PARTICLE_SET));
    std::memcpy(before.data(), &g_GameData.particleSets[1], before.size());
    g_trace.clear();
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_TRUE(g_trace.empty());
    EXPECT_EQ(std::memcmp(before.data(), &g_GameData.particleSets[1], before.size()), 0);

    // Attached to a layer that is never visited (outside 0 to 63): moved, not drawn.
    g_GameData.particleKinds[1] = 2;
    g_GameData.particleLayers[1] = 64;
    Frame();
    EXPECT_TRUE(g_trace.empty());
    EXPECT_NE(std::memcmp(before.data(), &g_GameData.particleSets[1], before.size()), 0);
}

TEST_F(ParticleSlots, SavedGameContinuesIdentically)
{
    G2D_SeedRandom(2024);
    StartSnow(0, 3);
    StartSnow(2, 40);
    G2D_SetEffectStep(0, PARTICLE_STEP_COUNT_LIVE, 256, 40, 90, STEP_SINE_OUT);
    for (int f = 0; f < 45; ++f) Frame();

    // Save: the game data record as it stands, and the generator's next seed.
    std::unique_ptr<GAME_DATA> saved(new GAME_DATA);
    std::memcpy(saved.get(), &g_GameData, sizeof(GAME_DATA));
    G2D_SeedRandom(777);
    g_trace.clear();
    for (int f = 0; f < 60; ++f) Frame();
    const std::vector<int32_t> first = g_trace;
    std::unique_ptr<GAME_DATA> after(new GAME_DATA);
    std::memcpy(after.get(), &g_GameData, sizeof(GAME_DATA));
    ASSERT_FALSE(first.empty());

    // A new run: the emitters are made again (clearing their sets), then the game is loaded.
    Particle_DestroyEmitters();
    Particle_CreateEmitters(&g, g_GameData.particleSets, 4);
    std::memcpy(&g_GameData, saved.get(), sizeof(GAME_DATA));
    G2D_SeedRandom(777);
    g_trace.clear();
    for (int f = 0; f < 60; ++f) Frame();
    EXPECT_EQ(g_trace, first);
    EXPECT_EQ(std::memcmp(&g_GameData.particleSets, &after->particleSets, sizeof(g_GameData.particleSets)), 0);
}

}  // namespace
