// The display-mode switch of the running game and the game-speed steps.
#include "core/device_display.h"

#include <gtest/gtest.h>

#include "core/env.h"
#include "core/frametimer.h"
#include "platform/display.h"

namespace {

// A screen of 1920 x 1200 without display modes; the window's client area follows its placement.
class ScreenOs : public CDISPLAY_OS {
public:
    DISPLAY_RECT rect = {0, 0, 1280, 720};
    // The client area is the whole placement, with no borders or title bar taken off.
    void GetClientSize(DISPLAY_WINDOW, int32_t* w, int32_t* h) override
    {
        *w = rect.right - rect.left;
        *h = rect.bottom - rect.top;
    }
    void GetScreenSize(int32_t* w, int32_t* h) override { *w = 1920, *h = 1200; }
    int EnumMode(uint32_t, DISPLAY_SETTINGS*) override { return 0; }
    int GetCurrentMode(DISPLAY_SETTINGS* m) override
    {
        *m = {1920, 1200, 32, 60};
        return 0;
    }
    int ChangeMode(const DISPLAY_SETTINGS&) override { return 1; }
    int RestoreMode() override { return 0; }
    void Wait(uint32_t) override {}
    void SetImeOpen(DISPLAY_WINDOW, int) override {}
    void SetStyle(DISPLAY_WINDOW, uint32_t) override {}
    void GetWindowRect(DISPLAY_WINDOW, DISPLAY_RECT* r) override { *r = rect; }
    void PlaceWindow(DISPLAY_WINDOW, int32_t x, int32_t y, int32_t w, int32_t h, DISPLAY_ORDER) override
    {
        // Position and size become edges, so GetClientSize gives back exactly the w and h that
        // were placed.
        rect = {x, y, x + w, y + h};
    }
    void InvalidateAll() override {}
    void SavePlacements(DISPLAY_SWITCH_STATE*) override {}
    void RestorePlacements(DISPLAY_SWITCH_STATE*) override {}
};

struct Received {
    int presenterCalls, buttonCalls;
    int resize;
    int32_t w, h, mx, my, bx, by;
    float sx, sy;
    uint32_t changingSeen;
} g_got;

int Presenter(int resize, int32_t w, int32_t h, int32_t mx, int32_t my)
{
    ++g_got.presenterCalls;
    g_got.resize = resize;
    g_got.w = w, g_got.h = h, g_got.mx = mx, g_got.my = my;
    // The flag is sampled inside the callback because it is back to 0 once Device_SetDisplayMode
    // returns.
    g_got.changingSeen = g_Env.displayChanging;
    return 0;
}

void Buttons(int32_t ox, int32_t oy, float sx, float sy)
{
    ++g_got.buttonCalls;
    g_got.bx = ox, g_got.by = oy, g_got.sx = sx, g_got.sy = sy;
}

class DeviceDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        g_got = {};
        // The tests expect offsets of 0 or 60 after a switch, so a remaining -7 shows that nothing
        // was written.
        g_Env.gdiOffsetX = g_Env.gdiOffsetY = -7;
        g_Env.gdiScaleX = g_Env.gdiScaleY = 1.0f;
        g_Display.SetOs(&os);
        // The fake screen must be set before this call. The handle is a dummy value, which
        // ScreenOs ignores in each of its methods.
        g_Display.Init(reinterpret_cast<DISPLAY_WINDOW>(0x10), 1280, 720, DISPLAY_MODE_WINDOW);
        g_DeviceDisplayHooks = {Presenter, Buttons};
    }
    void TearDown() override
    {
        g_DeviceDisplayHooks = {nullptr, nullptr};
        // `os` is a member of the fixture and dies with it, so the global display manager must let
        // go of it here.
        g_Display.SetOs(nullptr);
    }
    ScreenOs os;
};

TEST_F(DeviceDisplay, HandsTheGeometryToEnvironmentPresenterAndButtons)
{
    ASSERT_EQ(Device_SetDisplayMode(DISPLAY_MODE_SCALING), 0);
    EXPECT_EQ(g_Env.gdiOffsetX, 0);
    // The width allows a scale of 1920 / 1280 = 1.5 and the height 1200 / 720 = 1.67. The smaller
    // one keeps the picture whole: 720 x 1.5 = 1080 lines, leaving (1200 - 1080) / 2 = 60 above
    // and below.
    EXPECT_EQ(g_Env.gdiOffsetY, 60);
    EXPECT_FLOAT_EQ(g_Env.gdiScaleX, 1.5f);
    EXPECT_FLOAT_EQ(g_Env.gdiScaleY, 1.5f);
    EXPECT_EQ(g_got.presenterCalls, 1);
    EXPECT_EQ(g_got.resize, 1);
    EXPECT_EQ(g_got.w, 1920);
    EXPECT_EQ(g_got.h, 1200);
    EXPECT_EQ(g_got.mx, 0);
    EXPECT_EQ(g_got.my, 60);
    EXPECT_EQ(g_got.changingSeen, 1u);  // raised while the switch runs
    EXPECT_EQ(g_Env.displayChanging, 0u);
    EXPECT_EQ(g_got.buttonCalls, 1);
    EXPECT_EQ(g_got.by, 60);
    EXPECT_FLOAT_EQ(g_got.sx, 1.5f);

    // The mode already set: the display manager does nothing, the geometry is handed on again.
    g_Env.gdiOffsetY = 0;
    // The offset was cleared just before, so finding 60 again proves that it was rewritten and not
    // merely left over.
    ASSERT_EQ(Device_SetDisplayMode(DISPLAY_MODE_SCALING), 0);
    EXPECT_EQ(g_Env.gdiOffsetY, 60);
    EXPECT_EQ(g_got.presenterCalls, 2);
    EXPECT_EQ(g_got.w, 1920);

    ASSERT_EQ(Device_SetDisplayMode(DISPLAY_MODE_WINDOW), 0);
    EXPECT_EQ(g_Env.gdiOffsetY, 0);
    EXPECT_FLOAT_EQ(g_Env.gdiScaleX, 1.0f);
    EXPECT_EQ(g_got.w, 1280);
    EXPECT_EQ(g_got.h, 720);
}

TEST_F(DeviceDisplay, FailuresChangeNothing)
{
    // The first two values are not display modes at all, while full screen is a real mode that
    // this screen cannot provide.
    for (uint32_t mode : {3u, 0xFFFFFFFFu, static_cast<uint32_t>(DISPLAY_MODE_FULLSCREEN)}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Device_SetDisplayMode(mode), 1);  // full screen: no display mode to change to
        EXPECT_EQ(g_Env.displayChanging, 0u);
        EXPECT_EQ(g_Env.gdiOffsetX, -7);
        EXPECT_EQ(g_got.presenterCalls, 0);
        EXPECT_EQ(g_got.buttonCalls, 0);
        EXPECT_EQ(g_Display.GetMode(), DISPLAY_MODE_WINDOW);
    }
    // Without receivers the switch still works.
    g_DeviceDisplayHooks = {nullptr, nullptr};
    EXPECT_EQ(Device_SetDisplayMode(DISPLAY_MODE_SCALING), 0);
    EXPECT_EQ(g_Env.gdiOffsetY, 60);
}

uint32_t g_now;
uint32_t Now() { return g_now; }
void Nothing() {}
const FRAME_CLOCK kClock = {Now, Nothing, Nothing};

TEST(Speed, ResetAndAnimatedSpeed)
{
    STEP_DATA record = {};
    g_SpeedStep.Attach(&record);
    g_Env.speedIndex = 4;
    g_now = 0;
    // The test never calls Update on this timer, so its step stays at the initial 1 and GetDelta
    // shows the speed alone.
    CFRAME_TIMER timer(60.0f, 15.0f, &kClock);
    g_FrameTimer = &timer;

    // A speed other than 1 is set first, so that the reset has something to undo.
    timer.SetSpeed(3.0f);
    Speed_Reset();
    EXPECT_EQ(timer.GetSpeed(), 1.0f);  // exactly 100 % x 0.01 x 1.0
    EXPECT_EQ(g_SpeedStep.GetDataI(), 100);

    // 100 % to 200 % over 60 frames: the delta grows, and the step itself runs faster as it does.
    g_SpeedStep.Set(100, 200, 60, STEP_LINEAR, 0);
    int frames = 0;
    float last = timer.GetDelta();
    // The loop ends when the step changes its flags. The limit of 100 stops a step that never
    // finishes, and the check below then fails.
    while (record.flags == 0 && frames < 100) {
        Speed_Update();
        ++frames;
        EXPECT_GE(timer.GetDelta(), last);
        last = timer.GetDelta();
    }
    // At a constant speed of 1 the step would take 60 frames, and at 2 it would take 30. With the
    // speed rising from 1 to 2 along with the progress, it takes about 60 x ln 2, or 42 frames.
    EXPECT_LT(frames, 60);  // fewer than 60 drawn frames
    EXPECT_GT(frames, 30);
    EXPECT_FLOAT_EQ(timer.GetDelta(), 2.0f);
    // One more update after the end must hold the final value.
    Speed_Update();
    EXPECT_FLOAT_EQ(timer.GetDelta(), 2.0f);

    // The speed factor table: the index picks the factor.
    g_Env.speedIndex = 5;
    Speed_Reset();
    // The reset also returns the step from 200 % to 100 %, so the result is 100 x 0.01 x 2.0 = 2;
    // a step left at 200 % would give 4.
    EXPECT_EQ(timer.GetSpeed(), 2.0f);
    g_Env.speedIndex = 4;

    // The timer and the step's record are locals of this test, so both globals must drop them
    // before it returns.
    g_FrameTimer = nullptr;
    g_SpeedStep = CSTEP();
}

}  // namespace
