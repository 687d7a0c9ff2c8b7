// The frame timer's step from a fake clock.
#include "core/frametimer.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_now;
int g_begins, g_ends;
uint32_t FakeNow() { return g_now; }
void FakeBegin() { ++g_begins; }
void FakeEnd() { ++g_ends; }
const FRAME_CLOCK kFake = {FakeNow, FakeBegin, FakeEnd};

// Runs `frames` frames spaced `ms` apart.
void Frames(CFRAME_TIMER& t, int frames, uint32_t ms)
{
    for (int i = 0; i < frames; ++i) {
        g_now += ms;
        t.Update();
    }
}

TEST(FrameTimer, StepFromMeasuredPeriods)
{
    struct Case {
        uint32_t start;
        int frames;
        uint32_t msPerFrame;
        float step;
    };
    const Case cases[] = {
        {0, 61, 17, 1.02f},            // about 60 per second: measured after 59 frames, 1003 ms
        {0, 31, 34, 2.04f},            // 30 per second: a 60-frame fade still lasts a second
        {0, 11, 100, 4.0f},            // 10 per second: capped at 4, animations slow down
        {0, 1, 5000, 4.0f},            // one frame of 5 s (a blocking dialog): 4, never 300
        {0xFFFFFC00u, 2, 600, 4.0f},   // 1200 ms across the clock's wrap in 2 frames: 36, capped
        {0xFFFFFE00u, 101, 10, 0.6f},  // 1010 ms across the wrap in 101 frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        g_now = c.start;
        CFRAME_TIMER t(60.0f, 15.0f, &kFake);
        EXPECT_EQ(t.GetStep(), 1.0f);
        Frames(t, c.frames, c.msPerFrame);
        EXPECT_NEAR(t.GetStep(), c.step, 1e-5);
        EXPECT_NEAR(t.GetDelta(), c.step, 1e-5);
    }
}

TEST(FrameTimer, StepHoldsBetweenMeasurementsAndResetStartsOver)
{
    g_now = 1000;
    CFRAME_TIMER t(60.0f, 15.0f, &kFake);
    Frames(t, 20, 50);  // exactly 1000 ms: not yet more than a second
    EXPECT_EQ(t.GetStep(), 1.0f);
    Frames(t, 1, 20);  // 1020 ms over 21 frames
    EXPECT_FLOAT_EQ(t.GetStep(), 1020.0f * 60.0f / 1000.0f / 21.0f);
    const float held = t.GetStep();
    Frames(t, 58, 17);  // 986 ms: the next period is not over, the step holds
    EXPECT_EQ(t.GetStep(), held);

    t.Reset();  // a long load or a movie is not counted
    EXPECT_EQ(t.GetStep(), 1.0f);
    g_now += 10000;
    Frames(t, 1, 0);
    EXPECT_EQ(t.GetStep(), 4.0f);
    t.Reset();
    Frames(t, 60, 17);  // the period starts at the reset: 1020 ms over 60 frames
    EXPECT_FLOAT_EQ(t.GetStep(), 1.02f);
}

TEST(FrameTimer, SpeedAndFixedStep)
{
    g_now = 0;
    CFRAME_TIMER t(60.0f, 15.0f, &kFake);
    Frames(t, 11, 100);  // step 4
    t.SetSpeed(0.5f);
    EXPECT_EQ(t.GetDelta(), 2.0f);
    t.SetFixedStep(1);  // every frame is one target frame, however slow the machine
    EXPECT_EQ(t.GetDelta(), 0.5f);
    Frames(t, 11, 500);
    EXPECT_EQ(t.GetDelta(), 0.5f);
    t.SetFixedStep(0);
    EXPECT_EQ(t.GetDelta(), 2.0f);
}

TEST(FrameTimer, HoldsTheClockResolutionForItsLifetime)
{
    g_begins = g_ends = 0;
    {
        CFRAME_TIMER t(60.0f, 15.0f, &kFake);
        EXPECT_EQ(g_begins, 1);
        EXPECT_EQ(g_ends, 0);
    }
    EXPECT_EQ(g_ends, 1);
}

}  // namespace
