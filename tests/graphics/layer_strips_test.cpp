// The layer draw in bands of rows against the same draw blit by blit over the whole target:
// random layer sets with every operation the bands cut and some they do not, pictures and
// clip rectangles past every side, targets that other layers read, cross-fades, scaled draws,
// overlays and particles, at band heights with odd remainders, give the same bytes in every
// surface; so does the heavy 1920 x 1080 scene of the benchmark.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "core/config.h"
#include "graphics/front.h"
#include "graphics/layer_frame.h"
#include "graphics/particle.h"
#include "graphics/picture_load.h"
#include "graphics/random.h"
#include "tests/graphics/image_test_util.h"
#include "tests/graphics/layer_test_util.h"
#include "tools/lib/heavy_scene.h"
#include "tools/lib/test_picture.h"

namespace {

class StripRows {
public:
    explicit StripRows(int32_t rows) : saved(Layer_GetStripRows()) { Layer_SetStripRows(rows); }
    ~StripRows() { Layer_SetStripRows(saved); }

private:
    int32_t saved;
};

// Every surface's pixels by number.
using Snapshot = std::map<uint32_t, std::vector<uint32_t>>;

// The operations of a random layer: those the bands cut, with parameters in their ranges, and
// a few they do not (drawn whole between the bands).
struct OpCase {
    int32_t op;
    int32_t p0lo, p0hi, p1lo, p1hi, p2lo, p2hi, p3lo, p3hi;
};
const OpCase kOps[] = {
    {G2D_OP_COPY, 0, 0, 0, 0, 0, 0, 0, 0},
    {G2D_OP_BLEND_RGB, 0, 256, 0, 256, 0, 256, 0, 1},
    {G2D_OP_AVERAGE, 0, 1, 0, 0, 0, 0, 0, 0},
    {G2D_OP_ADD_SCALED, -256, 256, -256, 256, -256, 256, 0, 0},
    {G2D_OP_ADD_SAT, 0, 0, 0, 0, 0, 0, 0, 0},
    {G2D_OP_SUB_SCALED, -256, 256, -256, 256, -256, 256, 0, 0},
    {G2D_OP_SUB_SAT, 0, 0, 0, 0, 0, 0, 0, 0},
    {G2D_OP_FILL_RECT, 0, 255, 0, 255, 0, 255, 0, 255},
    {G2D_OP_ALPHA, -255, 255, 0, 1, 0, 0, 0, 0},
    {G2D_OP_ALPHA, 0, 0, 0, 0, 0, 0, 0, 0},
    {G2D_OP_ALPHA_ADD, -256, 256, -256, 256, -256, 256, 0, 0},
    {G2D_OP_ALPHA_SUB, -256, 256, -256, 256, -256, 256, 0, 0},
    {G2D_OP_ALPHA_TEST_COPY, -255, 255, 0, 0, 0, 0, 0, 0},
    {G2D_OP_ALPHA_NEGATE, -255, 255, 0, 1, 0, 0, 0, 0},
    {G2D_OP_TINT, 0, 255, 0, 255, 0, 255, 0, 256},
    {G2D_OP_ALPHA_STRETCH, 1, 300, 1, 260, -255, 255, 0, 19},
    {G2D_OP_ALPHA_STRETCH, 1, 300, 1, 260, 0, 0, 16, 16},
    {G2D_OP_CROSS_FADE, 0, 255, 0, 0, 0, 0, 0, 0},
    // Not cut: they read around their pixel, carry state, or draw off their rows.
    {G2D_OP_BLUR3X3, 0, 0, 0, 0, 0, 0, 0, 0},
    {G2D_OP_WAVE, 0, 1, 0, 12, 0, 360, 0, 0},
    {G2D_OP_STRETCH, 1, 300, 1, 260, 0, 0, 0, 19},
    {G2D_OP_ALPHA_ROTATE, 0, 36000, 0, 100, 0, 100, -255, 255},
};

class LayerStrips : public ::testing::Test {
protected:
    static constexpr int kScreenW = 157, kScreenH = 119;

    void SetUp() override
    {
        std::memset(&g_GameData, 0, sizeof(g_GameData));
        for (int i = 0; i < 4; ++i) g_GameData.backColor[i] = -1;
        Layer_SetRenderer(&big);
        ASSERT_EQ(Layers_Create(), 0);
        Particle_CreateEmitters(&big, g_GameData.particleSets, 4);
        saved = g_CfgSystem.engineKind;
        g_CfgSystem.engineKind = ENGINE_G2D;
    }

    void TearDown() override
    {
        g_CfgSystem.engineKind = saved;
        Particle_DestroyEmitters();
        Layers_Destroy();
        Layer_SetRenderer(nullptr);
    }

    int R(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    uint32_t MakeSurface(uint32_t id, int w, int h)
    {
        big.CreateSurface(id, w, h);
        const TEST_PICTURE_KIND kinds[] = {TEST_PICTURE_BANDS, TEST_PICTURE_RANDOM_ALPHA, TEST_PICTURE_FIGURE};
        const std::vector<uint32_t> px = TestPicture_Make(w, h, kinds[R(0, 2)], static_cast<uint32_t>(rng()));
        std::memcpy(big.GetSurfaceBits(id), px.data(), px.size() * 4);
        ids.push_back(id);
        return id;
    }

    // Layer n shows a picture of its own with random placement, clip, source rectangle and
    // operation; some draw onto another layer's picture, which a later layer shows.
    void RandomLayer(int n)
    {
        const uint32_t id = SURF_LAYER + static_cast<uint32_t>(n);
        const int w = R(1, 200), h = R(1, 160);
        MakeSurface(id, w, h);
        CG2DL& L = *g_Layers[n];
        L.Setup(0, static_cast<int32_t>(id), "graphic.dat", n, 0, 0, w, h, 32, kScreenW, kScreenH);
        L.MovePos(R(-120, kScreenW + 10), R(-120, kScreenH + 10), 0, STEP_LINEAR);
        if (R(0, 2) == 0) L.SetSrcRect(R(-5, w / 2), R(-5, h / 2), R(1, w + 5), R(1, h + 5));
        if (R(0, 1) == 0) L.SetClip(R(-20, 100), R(-20, 90), R(0, 200), R(0, 160), 0, STEP_LINEAR);
        const OpCase& c = kOps[R(0, static_cast<int>(sizeof(kOps) / sizeof(kOps[0])) - 1)];
        L.SetBlend(static_cast<uint32_t>(c.op) | (R(0, 5) ? G2D_OP_CLIP : 0), R(c.p0lo, c.p0hi), R(c.p1lo, c.p1hi),
                   R(c.p2lo, c.p2hi), R(c.p3lo, c.p3hi));
        if (c.op == G2D_OP_CROSS_FADE) {
            // The two pictures after the work picture, at least as large as it.
            MakeSurface(id + 1, w + R(0, 30), h + R(0, 30));
            MakeSurface(id + 2, w + R(0, 30), h + R(0, 30));
        }
        if (n > 0 && R(0, 6) == 0) L.SetTarget(static_cast<int32_t>(SURF_LAYER) + R(0, n - 1));
        if (R(0, 8) == 0) {
            MakeSurface(299, R(1, 100), R(1, 60));
            LAYER_STATE* st = L.GetState();
            st->overlaySurface = 299;
            st->overlayX = static_cast<int16_t>(R(-30, 30));
            st->overlayY = static_cast<int16_t>(R(-30, 30));
        }
        if (R(0, 9) == 0) L.SetVisible(0);
    }

    // Sprites of 5 x 5 cells over the screen, attached to layer n.
    void Particles(int slot, int n)
    {
        const uint32_t sheet = MakeSurface(650 + static_cast<uint32_t>(slot), 5, 20);
        PARTICLE_PARAMS p;
        std::memset(&p, 0, sizeof(p));
        p.cellWidth = 5;
        p.cellHeight = 5;
        p.framesPerRow = 1;
        p.frameRows = 4;
        p.frameTime = 2;
        p.spawnX = -10;
        p.spawnW = kScreenW + 20;
        p.spawnY = -10;
        p.spawnH = kScreenH + 20;
        p.targetW = kScreenW;
        p.targetH = kScreenH;
        p.fadeMode = 1;
        const int32_t values[PARTICLE_STEP_NUM] = {R(1, PARTICLE_MAX), 3, 20, 0, R(0, 6)};
        g_GameData.particleKinds[slot] = 1;
        g_GameData.particleLayers[slot] = static_cast<uint32_t>(n);
        G2D_StartEffect(slot, 0, sheet, G2D_OP_ALPHA, &p, values);
        for (int i = 0; i < 40; ++i) G2D_EffectFrameMove(slot, 1.0f);
    }

    Snapshot Take()
    {
        Snapshot s;
        for (uint32_t id : ids) {
            int32_t w = 0, h = 0;
            if (big.GetSurfaceSize(id, &w, &h) != 0) continue;
            const uint32_t* p = big.GetSurfaceBits(id);
            s[id].assign(p, p + static_cast<size_t>(w) * h);
        }
        return s;
    }

    void Restore(const Snapshot& s)
    {
        for (const auto& e : s) std::memcpy(big.GetSurfaceBits(e.first), e.second.data(), e.second.size() * 4);
    }

    // Draws the layers once per band height from the same start; every surface and the clip
    // rectangle left set must match the whole draw.
    void ExpectBandsDrawTheSame(uint32_t mask, int32_t target, const char* what)
    {
        const Snapshot start = Take();
        Snapshot whole;
        int32_t clip[4];
        {
            StripRows rows(0);
            Layer_DrawAll(mask, target);
            whole = Take();
            big.GetClipRect(&clip[0], &clip[1], &clip[2], &clip[3]);
        }
        for (int32_t bandRows : {1, 7, 16, 32, 118, 119, 4000}) {
            Restore(start);
            StripRows rows(bandRows);
            Layer_DrawAll(mask, target);
            const Snapshot banded = Take();
            for (const auto& e : whole)
                ASSERT_EQ(banded.at(e.first), e.second) << what << ": surface " << e.first << ", bands of " << bandRows;
            int32_t c[4];
            big.GetClipRect(&c[0], &c[1], &c[2], &c[3]);
            EXPECT_EQ(std::vector<int32_t>(c, c + 4), std::vector<int32_t>(clip, clip + 4)) << what;
        }
    }

    CG2D big{kScreenW, kScreenH, 32};
    std::mt19937 rng{20261219};
    std::vector<uint32_t> ids;
    uint32_t saved = 0;
};

TEST_F(LayerStrips, RandomLayerSetsDrawTheSameBytesInBands)
{
    for (int trial = 0; trial < 40; ++trial) {
        for (int n = 0; n < LAYER_SCRIPT_COUNT; ++n) Layer_Release(n);
        for (uint32_t id : ids) big.DeleteSurface(id);
        ids.clear();
        std::memset(g_GameData.particleKinds, 0, sizeof(g_GameData.particleKinds));
        for (uint32_t s = 0; s <= 3; ++s) MakeSurface(s, kScreenW, kScreenH);
        const int count = R(1, 14);
        // Every third layer slot, so that cross-fade pictures (n + 1, n + 2) are free.
        for (int i = 0; i < count; ++i) RandomLayer(i * 3);
        if (R(0, 1)) Particles(0, 3 * R(0, count - 1));
        if (R(0, 2) == 0) Particles(1, 3 * R(0, count - 1));
        const uint32_t mask = R(0, 3) ? LAYER_TYPE_SCENE : LAYER_TYPE_SCENE | LAYER_TYPE_WINDOW;
        if (R(0, 4) == 0) g_Layers[3 * R(0, count - 1)]->SetLayerType(LAYER_BITS_WINDOW);
        const int32_t target = R(0, 5) == 0 ? 2 : -1;
        char what[64];
        std::snprintf(what, sizeof(what), "trial %d", trial);
        ExpectBandsDrawTheSame(mask, target, what);
        if (HasFatalFailure()) return;
    }
}

// The blits of the bands still follow every other call that reaches pixels: a fill between
// two layer draws of one band sees the first and not the second.
TEST_F(LayerStrips, KeptBlitsRunBeforeAnyOtherPixelCall)
{
    for (uint32_t s = 0; s <= 1; ++s) MakeSurface(s, kScreenW, kScreenH);
    MakeSurface(700, 8, 8);
    big.FillSurface(700, 10, 20, 30, 255);
    big.FillSurface(0, 0, 0, 0, 0);
    big.BeginStrips(16);
    big.SetClipRect(0, 0, kScreenW, kScreenH);
    big.Blt(0, 700, 3, 3, 0, 0, 8, 8, G2D_OP_COPY | G2D_OP_CLIP, 0, 0, 0, 0);
    // Reading the pixels runs the kept copy first.
    EXPECT_EQ(big.GetSurfaceBits(0)[3 * kScreenW + 3], layertest::Px(10, 20, 30));
    big.Blt(0, 700, 20, 100, 0, 0, 8, 8, G2D_OP_COPY | G2D_OP_CLIP, 0, 0, 0, 0);
    // A blit that reads the kept blits' target runs them first, then itself whole.
    big.Blt(1, 0, 0, 0, 0, 0, kScreenW, kScreenH, G2D_OP_COPY, 0, 0, 0, 0);
    big.EndStrips();
    EXPECT_EQ(Take().at(1), Take().at(0));
    EXPECT_EQ(big.GetSurfaceBits(1)[100 * kScreenW + 20], layertest::Px(10, 20, 30));
}

// A fill kept in the bands is dropped when a later kept copy onto the same target writes every
// pixel it wrote: the bytes are those of the whole draw, and only the copy is left kept. Any
// doubt (a pixel left uncovered, a blend, a read of the target, another target, a clip) keeps it.
TEST_F(LayerStrips, AFillThatAKeptCopyCoversIsDropped)
{
    const int W = kScreenW, H = kScreenH;
    enum Kind { FILL_SURFACE, BLT, CLIP };
    struct Step {
        Kind kind;
        uint32_t dst, src;
        int32_t x, y, w, h, op;
    };
    const int32_t kFill = G2D_OP_FILL_RECT, kCopy = G2D_OP_COPY, kClip = G2D_OP_CLIP;
    const Step fill0 = {FILL_SURFACE, 0, 0, 0, 0, 0, 0, 0};
    const Step rect = {BLT, 0, 0, 10, 10, 50, 40, kFill};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        size_t kept;  // blits still kept before the strips end
    } cases[] = {
        {"clear, then a full-screen copy", {fill0, {BLT, 0, 710, 0, 0, W, H, kCopy}}, 1},
        {"clear, then a copy past every side", {fill0, {BLT, 0, 710, -3, -4, W + 10, H + 10, kCopy}}, 1},
        {"clear, alpha draws, then a full-screen copy",
         {fill0, {BLT, 0, 711, 5, 5, 8, 8, G2D_OP_ALPHA}, {BLT, 0, 710, 0, 0, W, H, kCopy}},
         2},
        {"a fill, then a copy of exactly its rectangle", {rect, {BLT, 0, 710, 10, 10, 50, 40, kCopy}}, 1},
        {"a copy short on the left", {rect, {BLT, 0, 710, 11, 10, 49, 40, kCopy}}, 2},
        {"a copy short on the right", {rect, {BLT, 0, 710, 10, 10, 49, 40, kCopy}}, 2},
        {"a copy short at the top", {rect, {BLT, 0, 710, 10, 11, 50, 39, kCopy}}, 2},
        {"a copy short at the bottom", {rect, {BLT, 0, 710, 10, 10, 50, 39, kCopy}}, 2},
        {"a copy one pixel smaller on each side", {rect, {BLT, 0, 710, 11, 11, 48, 38, kCopy}}, 2},
        {"a copy from a source smaller than its rectangle", {fill0, {BLT, 0, 711, 0, 0, W, H, kCopy}}, 2},
        {"an alpha draw instead of a copy", {fill0, {BLT, 0, 710, 0, 0, W, H, G2D_OP_ALPHA}}, 2},
        {"a colour blend instead of a copy", {fill0, {BLT, 0, 710, 0, 0, W, H, G2D_OP_BLEND_RGB}}, 2},
        {"the target read between", {fill0, {BLT, 1, 0, 0, 0, W, H, kCopy}, {BLT, 0, 710, 0, 0, W, H, kCopy}}, 1},
        {"the target read by an alpha draw onto another surface",
         {fill0, {BLT, 1, 0, 0, 0, W, H, G2D_OP_ALPHA}, {BLT, 0, 710, 0, 0, W, H, kCopy}},
         1},
        {"a fill of another target", {{FILL_SURFACE, 2, 0, 0, 0, 0, 0, 0}, {BLT, 0, 710, 0, 0, W, H, kCopy}}, 1},
        {"a copy onto another target", {fill0, {BLT, 2, 710, 0, 0, W, H, kCopy}}, 1},
        {"a copy of the target onto itself", {fill0, {BLT, 0, 0, 1, 1, W, H, kCopy}}, 0},
        {"a clip rectangle narrower than the fill",
         {fill0, {CLIP, 0, 0, 1, 0, W - 1, H, 0}, {BLT, 0, 710, 0, 0, W, H, kCopy | kClip}},
         2},
        {"a clipped fill inside a clipped copy",
         {{CLIP, 0, 0, 20, 20, 60, 50, 0},
          {BLT, 0, 0, 0, 0, W, H, kFill | kClip},
          {BLT, 0, 710, 0, 0, W, H, kCopy | kClip}},
         1},
    };
    for (uint32_t s = 0; s <= 2; ++s) MakeSurface(s, W, H);
    MakeSurface(710, W + 10, H + 10);
    MakeSurface(711, 8, 8);
    const Snapshot start = Take();
    auto run = [&](const Case& c, bool bands) {
        Restore(start);
        big.SetClipRect(0, 0, W, H);
        if (bands) big.BeginStrips(16);
        for (const Step& st : c.steps) {
            if (st.kind == FILL_SURFACE) big.FillSurface(st.dst, 40, 50, 60, 200);
            else if (st.kind == CLIP) big.SetClipRect(st.x, st.y, st.w, st.h);
            else big.Blt(st.dst, st.src, st.x, st.y, 0, 0, st.w, st.h, st.op, 90, 100, 110, 120);
        }
        if (bands) EXPECT_EQ(big.KeptBlitCount(), c.kept) << c.what;
        if (bands) big.EndStrips();
        return Take();
    };
    for (const Case& c : cases) {
        const Snapshot whole = run(c, false);
        const Snapshot banded = run(c, true);
        for (const auto& e : whole) EXPECT_EQ(banded.at(e.first), e.second) << c.what << ": surface " << e.first;
    }
}

TEST(HeavyFrameStrips, TheHeavySceneDrawsTheSameBytesInBands)
{
    G2D_SetPresenterFactory(G2D_MakeNullPresenter);
    std::unique_ptr<HeavyScene> scene(new HeavyScene(image_test::ScratchPath("heavy_scene"), 20));
    ASSERT_TRUE(scene->ok);
    const int32_t saved = Layer_GetStripRows();
    std::vector<std::vector<uint32_t>> frames;
    for (int32_t rows : {0, 32, 17}) {
        Layer_SetStripRows(rows);
        // The same frame each time: no time passes. The clear under the background is
        // dropped in the bands and drawn in the whole frame.
        Layer_DrawFrame(HEAVY_SCENE_MASK);
        scene->Text();
        const uint32_t* p = g_G2D->GetSurfaceBits(SURF_BACKBUFFER);
        frames.emplace_back(p, p + static_cast<size_t>(HEAVY_SCENE_W) * HEAVY_SCENE_H);
    }
    Layer_SetStripRows(saved);
    scene.reset();
    G2D_SetPresenterFactory(nullptr);
    EXPECT_TRUE(frames[1] == frames[0]);
    EXPECT_TRUE(frames[2] == frames[0]);
}

}  // namespace
