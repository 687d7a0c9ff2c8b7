// Screen effects: background colour, script fade, trail, screen filter, the screen-transform
// slots, the loading indicator and the reset of the game's graphics.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/effects.h"
#include "graphics/layer_frame.h"
#include "graphics/picture_load.h"
#include "tests/graphics/layer_test_util.h"

using namespace layertest;

namespace {

uint32_t g_FakeNow = 0;
uint32_t FakeClock() { return g_FakeNow; }

class EffectsTest : public LayerScreen {
protected:
    void SetUp() override
    {
        LayerScreen::SetUp();
        g_FakeNow = 5000;
        Effects_SetClock(FakeClock);
    }
    static int Red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
};

TEST_F(EffectsTest, BackColourFillsOnlyWhenSet)
{
    g.FillSurface(0, 9, 9, 9, 9);
    Gx_ClearToBackColor(0);
    EXPECT_EQ(Pixel(0, 3, 3), Px(9, 9, 9, 9));
    const int32_t c[4] = {0x110, 0x20, 0x30, 0x40};  // each taken as a byte
    std::memcpy(g_GameData.backColor, c, sizeof(c));
    Gx_ClearToBackColor(0);
    EXPECT_EQ(Pixel(0, 63, 47), Px(0x10, 0x20, 0x30, 0x40));
}

TEST_F(EffectsTest, FadeLevels)
{
    g.FillSurface(0, 200, 200, 200, 255);
    Fade_SetColor(0, 0, 0);
    EXPECT_EQ(Pixel(SURF_FADE, 0, 0), Px(0, 0, 0, 255));

    struct Case {
        int32_t from, to;  // the request
        int frames;        // frames run
        int redAfter;      // red of a 200-grey frame after the draw
    } cases[] = {
        {0, 0, 0, 200},      // 0 draws nothing
        {50, 50, 0, 100},    // level 128
        {100, 100, 0, 0},    // pure fade colour
        {0, 100, 30, 0},     // runs to its end
        {250, 250, 0, 0},    // above the table: 100
        {-40, -40, 0, 200},  // below the table: 0
    };
    for (const Case& c : cases) {
        g.FillSurface(0, 200, 200, 200, 255);
        Fade_Start(c.from, c.to, c.frames, STEP_LINEAR);
        for (int i = 0; i < c.frames + 1; ++i) Fade_FrameMove();
        Fade_Draw(0);
        EXPECT_NEAR(Red(Pixel(0, 10, 10)), c.redAfter, 1) << c.from << " to " << c.to;
    }

    // A damaged record above 100 draws the pure colour, not past it.
    g.FillSurface(0, 200, 200, 200, 255);
    g_GameData.fadeStep.start = 900.0f;
    g_GameData.fadeStep.delta = 0.0f;
    Fade_Draw(0);
    EXPECT_EQ(Red(Pixel(0, 10, 10)), 0);

    Fade_Reset();
    EXPECT_EQ(g_FadeStep.GetDataI(), 0);
}

TEST_F(EffectsTest, TrailKeepsThePreviousFrame)
{
    g.FillSurface(0, 200, 0, 0, 255);
    Trail_Set(1, 128);
    EXPECT_EQ(Pixel(SURF_TRAIL, 5, 5), Px(200, 0, 0, 255));  // turned on: copy of the frame
    g.FillSurface(0, 0, 0, 0, 255);
    Trail_Draw();
    EXPECT_NEAR(Red(Pixel(0, 5, 5)), 100, 1);
    EXPECT_EQ(Pixel(SURF_TRAIL, 5, 5), Pixel(0, 5, 5));

    Trail_Set(1, 5000);
    EXPECT_EQ(g_GameData.trailLevel, 256u);
    g_GameData.trailLevel = 0x80000000u;  // a damaged record
    g.FillSurface(SURF_TRAIL, 200, 0, 0, 255);
    g.FillSurface(0, 0, 0, 0, 255);
    Trail_Draw();
    EXPECT_EQ(Red(Pixel(0, 5, 5)), 0);

    Trail_Set(0, 128);
    g.FillSurface(0, 7, 7, 7, 255);
    Trail_Draw();
    EXPECT_EQ(Pixel(0, 5, 5), Px(7, 7, 7, 255));
}

TEST_F(EffectsTest, FilterRunsOnlyWithAnOperation)
{
    g.FillSurface(0, 10, 20, 30, 255);
    g_GameData.filterOp = G2D_OP_CLIP;  // the clip bit alone: off
    g_FilterSteps[0].Set(0, 40, 10, STEP_LINEAR, 0);
    Filter_FrameMove();
    EXPECT_EQ(Filter_GetParam(0), 0);
    Filter_Apply(0);
    EXPECT_EQ(Pixel(0, 0, 0), Px(10, 20, 30, 255));

    g_GameData.filterOp = G2D_OP_NEGATE;
    for (int i = 0; i < 10; ++i) Filter_FrameMove();
    EXPECT_EQ(Filter_GetParam(0), 40);
    Filter_Apply(0);
    EXPECT_EQ(Pixel(0, 63, 47) & 0xFFFFFF, Px(245, 235, 225) & 0xFFFFFF);

    Filter_Reset();
    EXPECT_EQ(g_GameData.filterOp, 0u);
    EXPECT_EQ(Filter_GetParam(0), 0);
    EXPECT_EQ(Filter_GetParam(7), 0);
}

TEST_F(EffectsTest, ScreenTransformSlotsAreStoredAndAnimated)
{
    float v[5];
    ScreenSRT_GetCurrent(v);
    EXPECT_EQ((std::vector<float>(v, v + 5)), (std::vector<float>{100, 100, 0, 32, 24}));

    // Slot 2, rotation over 1000 ms in the millisecond unit: follows the clock, not the frames.
    g_ScreenSrt[2][2].SetUnit(STEP_UNIT_MS);
    g_ScreenSrt[2][2].Set(0, 90, 1000, STEP_LINEAR, g_FakeNow);
    g_ScreenSrt[2][0].Set(100, 200, 10, STEP_LINEAR, 0);
    g_GameData.screenTransformSlot = 2;
    g_FakeNow += 500;
    ScreenSRT_FrameMove(5.0f);
    ScreenSRT_GetCurrent(v);
    EXPECT_FLOAT_EQ(v[2], 45.0f);
    EXPECT_FLOAT_EQ(v[0], 150.0f);

    // The records are the game data's: a copy of the record restores the running state.
    GAME_DATA saved;
    std::memcpy(&saved, &g_GameData, sizeof(saved));
    ScreenSRT_Reset();
    ScreenSRT_GetCurrent(v);
    EXPECT_FLOAT_EQ(v[0], 100.0f);
    std::memcpy(g_GameData.screenTransform, saved.screenTransform, sizeof(saved.screenTransform));
    g_GameData.screenTransformSlot = 2;
    ScreenSRT_GetCurrent(v);
    EXPECT_FLOAT_EQ(v[2], 45.0f);

    g_GameData.screenTransformSlot = 9;  // outside the slots: slot 0
    ScreenSRT_GetCurrent(v);
    EXPECT_FLOAT_EQ(v[0], 100.0f);
}

class LoadingTest : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        g.CreateSurface(SURF_SYSTEM_IMAGE, 8, 4);
        g.FillSurface(SURF_SYSTEM_IMAGE, 255, 255, 255, 255);
        g.FillSurface(0, 40, 40, 40, 255);
    }
    // The icon's top-left pixel on the 64 x 48 screen: (64 - 8 - 32, 48 - 4 - 24).
    int IconRed() { return Red(Pixel(0, 24, 20)); }
    // Runs frames of 1/60 s each; the red of the icon's pixel after each.
    std::vector<int> Run(int frames)
    {
        std::vector<int> reds;
        const uint32_t start = g_FakeNow;
        for (int i = 0; i < frames; ++i) {
            g_FakeNow = start + static_cast<uint32_t>((i + 1) * 1000 / 60);
            Loading_Update();
            Loading_Draw();
            reds.push_back(IconRed());
        }
        return reds;
    }
};

// Each from an ordinary clock and from one that wraps to 0 half a second into the load.
const uint32_t kLoadStarts[] = {5000u, 0xFFFFFE00u};

TEST_F(LoadingTest, ShortLoadNeverShowsTheIcon)
{
    for (uint32_t start : kLoadStarts) {
        SCOPED_TRACE(start);
        g_FakeNow = start;
        Loading_Begin();
        for (int red : Run(53)) EXPECT_EQ(red, 40);  // about 900 ms
    }
}

TEST_F(LoadingTest, LongLoadShowsTheIconFromTheFirstSecondFadingOutAndIn)
{
    for (uint32_t start : kLoadStarts) {
        SCOPED_TRACE(start);
        g.FillSurface(0, 40, 40, 40, 255);
        g_FakeNow = start;
        Loading_Begin();
        const std::vector<int> reds = Run(180);  // 3 s
        size_t first = 0;
        while (first < reds.size() && reds[first] == 40) ++first;
        ASSERT_EQ(first, 59u);                 // the frame at 1000 ms
        EXPECT_GE(reds[first], 250);           // fully shown at the start
        EXPECT_EQ(reds[first + 59], 40);       // faded out after 60 frames
        EXPECT_GT(reds[first + 90], 100);      // coming back
        EXPECT_EQ(reds[first + 119], 255);     // back after 60 more frames
        EXPECT_EQ(Red(Pixel(0, 23, 20)), 40);  // nothing drawn beside the icon
    }
}

TEST_F(EffectsTest, ResetAllEmptiesTheLayersAndTheEffects)
{
    Picture(0, 8, 8, Px(1, 2, 3));
    Picture(63, 8, 8, Px(1, 2, 3));
    Fade_Start(70, 70, 0, STEP_LINEAR);
    g_GameData.filterOp = G2D_OP_NEGATE;
    g.SetClipRect(1, 1, 2, 2);
    g_ScreenSrt[1][0].Set(5, 5, 0, STEP_LINEAR, 0);
    Gx_ResetAll();
    EXPECT_EQ(g_Layers[0]->GetSurface(), -1);
    EXPECT_EQ(g.FindSurface(300), nullptr);
    EXPECT_EQ(g.FindSurface(363), nullptr);
    EXPECT_EQ(g_FadeStep.GetDataI(), 0);
    EXPECT_EQ(g_GameData.filterOp, 0u);
    EXPECT_EQ(g_ScreenSrt[1][0].GetDataI(), 100);
    int32_t x, y, w, h;
    g.GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{0, 0, 64, 48}));
}

}  // namespace
