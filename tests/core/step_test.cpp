// Value animators and step sequences.
#include "core/step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct CurveCase {
    uint8_t curve;
    float mid;  // f(0.5)
};

// f(0.5) of every curve, worked out by hand.
const CurveCase kCurves[] = {
    {STEP_LINEAR, 0.5f},    {STEP_SINE_OUT, 0.70710678f}, {STEP_SINE_IN, 0.29289322f},
    {STEP_QUAD_OUT, 0.75f}, {STEP_SMOOTH, 0.5f},          {STEP_SMOOTHER, 0.5f},
};

TEST(Step, CurvesAtStartMiddleAndEndInFrames)
{
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        STEP_DATA rec = {};
        CSTEP s(&rec);
        s.Set(100, 300, 30, c.curve, 0);
        EXPECT_FLOAT_EQ(s.GetDataF(), 100.0f);
        EXPECT_FLOAT_EQ(s.GetRate(), 0.0f);

        EXPECT_EQ(s.FrameMove(15.0f, 0), 1);
        EXPECT_NEAR(s.GetDataF(), 100.0f + 200.0f * c.mid, 1e-3);
        EXPECT_NEAR(s.GetRate(), c.mid, 1e-6);

        EXPECT_EQ(s.FrameMove(15.0f, 0), 1);
        EXPECT_TRUE(rec.flags & STEP_FINISHED);
        EXPECT_NEAR(s.GetDataF(), 300.0f, 1e-3);
        EXPECT_EQ(s.FrameMove(1.0f, 0), 0);
    }
}

TEST(Step, CurvesAtStartMiddleAndEndInMilliseconds)
{
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        STEP_DATA rec = {};
        CSTEP s(&rec);
        s.SetUnit(STEP_UNIT_MS);
        // Start just before the clock wraps: the unsigned difference still counts right.
        const uint32_t t0 = 0xFFFFFF00u;
        s.Set(0, 1000, 400, c.curve, t0);
        EXPECT_EQ(s.FrameMove(99.0f, t0), 1);  // the frame count is ignored in this unit
        EXPECT_FLOAT_EQ(s.GetDataF(), 0.0f);
        EXPECT_EQ(s.FrameMove(0.0f, t0 + 200), 1);
        EXPECT_NEAR(s.GetDataF(), 1000.0f * c.mid, 1e-2);
        EXPECT_EQ(rec.flags, 0);
        EXPECT_EQ(s.FrameMove(0.0f, t0 + 400), 1);
        EXPECT_TRUE(rec.flags & STEP_FINISHED);
        EXPECT_NEAR(s.GetDataF(), 1000.0f, 1e-2);
        EXPECT_EQ(s.FrameMove(0.0f, t0 + 500), 0);
    }
}

TEST(Step, CurveEndsInSinglePrecision)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    s.Set(0, 1, 10, STEP_SINE_OUT, 0);
    s.FrameMove(10.0f, 0);
    s.GetDataF();
    EXPECT_EQ(s.GetRate(), 1.0f);  // sin 90 degrees is exactly 1 in float

    s.Set(0, 1, 10, STEP_SINE_IN, 0);
    s.FrameMove(10.0f, 0);
    s.GetDataF();
    EXPECT_GT(s.GetRate(), 1.0f);  // sin 360 degrees in float is a hair above 0
    EXPECT_LT(s.GetRate(), 1.000001f);
}

TEST(Step, LinearRampOfFifteenFrames)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    s.Set(0, 255, 15, STEP_LINEAR, 0);
    for (int call = 1; call <= 14; ++call) {
        ASSERT_EQ(s.FrameMove(1.0f, 0), 1) << call;
        EXPECT_EQ(s.GetDataI(), 17 * call) << call;
        EXPECT_FALSE(rec.flags & STEP_FINISHED) << call;
    }
    EXPECT_EQ(s.FrameMove(1.0f, 0), 1);
    EXPECT_EQ(s.GetDataI(), 255);
    EXPECT_EQ(rec.flags, STEP_FINISHED);
    EXPECT_EQ(s.FrameMove(1.0f, 0), 0);
    EXPECT_EQ(s.GetDataI(), 255);
}

TEST(Step, ElapsedClampsToDurationOnUnevenFrames)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    s.Set(0, 15, 15, STEP_LINEAR, 0);
    s.FrameMove(14.7f, 0);
    EXPECT_FALSE(rec.flags & STEP_FINISHED);
    EXPECT_EQ(s.GetDataI(), 14);
    s.FrameMove(1.0f, 0);
    EXPECT_EQ(rec.elapsed, 15.0f);
    EXPECT_EQ(rec.flags, STEP_FINISHED);
}

TEST(Step, RecordLayoutIsLittleEndianAsStored)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    s.SetUnit(STEP_UNIT_MS);
    s.Set(1, 3, 0x01020304u, STEP_SMOOTH, 0xA0B0C0D0u);
    s.Pause(1);
    uint8_t b[28];
    std::memcpy(b, &rec, sizeof b);
    const float one = 1.0f, two = 2.0f;
    EXPECT_EQ(std::memcmp(b + 0, &one, 4), 0);
    EXPECT_EQ(std::memcmp(b + 4, &two, 4), 0);
    const uint8_t tail[] = {0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0, STEP_SMOOTH, STEP_UNIT_MS, 0x02, 0x00};
    EXPECT_EQ(std::memcmp(b + 8, tail, sizeof tail), 0);
}

TEST(Step, SetAndMoveToWithoutDurationJumpToTheEnd)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    EXPECT_EQ(s.GetDataF(), 0.0f);  // never set: start + delta = 0
    s.SetUnit(STEP_UNIT_MS);
    s.Set(5, 77, 0, STEP_SMOOTHER, 1234);
    EXPECT_EQ(s.GetDataI(), 77);
    EXPECT_EQ(rec.flags, STEP_FINISHED);
    EXPECT_EQ(rec.duration, 1u);
    EXPECT_EQ(rec.curve, STEP_LINEAR);
    EXPECT_EQ(rec.unit, STEP_UNIT_MS);  // the unit stays
    EXPECT_EQ(s.FrameMove(1.0f, 0), 0);

    s.Set(0, 100, 10, STEP_LINEAR, 0);
    s.FrameMove(5.0f, 0);
    s.Pause(1);
    s.MoveTo(-8, 0, STEP_LINEAR, 0);
    EXPECT_EQ(s.GetDataI(), -8);
    EXPECT_EQ(rec.flags, STEP_FINISHED);
}

TEST(Step, MoveToRedirectsFromTheCurrentValue)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    s.Set(0, 100, 10, STEP_LINEAR, 0);
    s.FrameMove(4.0f, 0);
    s.MoveTo(0, 8, STEP_LINEAR, 0);  // under way: from 40, no jump
    EXPECT_FLOAT_EQ(s.GetDataF(), 40.0f);
    s.FrameMove(4.0f, 0);
    EXPECT_FLOAT_EQ(s.GetDataF(), 20.0f);

    s.Finish();
    EXPECT_EQ(s.GetDataI(), 0);
    s.MoveTo(50, 10, STEP_LINEAR, 0);  // finished: starts from its end value
    EXPECT_EQ(s.GetDataI(), 0);
    EXPECT_EQ(s.GetEndI(), 50);
    EXPECT_EQ(s.FrameMove(5.0f, 0), 1);
    EXPECT_EQ(s.GetDataI(), 25);

    s.Pause(1);
    EXPECT_EQ(s.FrameMove(5.0f, 0), 1);
    EXPECT_EQ(s.GetDataI(), 25);
    s.MoveTo(125, 10, STEP_LINEAR, 0);  // paused: the pause is cleared
    EXPECT_EQ(rec.flags, 0);
    s.FrameMove(5.0f, 0);
    EXPECT_EQ(s.GetDataI(), 75);
}

TEST(Step, PauseAndFinish)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    s.Set(0, 100, 10, STEP_LINEAR, 0);
    s.FrameMove(3.0f, 0);
    s.Pause(1);
    EXPECT_EQ(s.FrameMove(3.0f, 0), 1);
    EXPECT_EQ(s.GetDataI(), 30);
    s.Pause(0);
    s.FrameMove(3.0f, 0);
    EXPECT_EQ(s.GetDataI(), 60);

    // In milliseconds the clock runs on during a pause: the step catches up at once.
    s.SetUnit(STEP_UNIT_MS);
    s.Set(0, 100, 1000, STEP_LINEAR, 10000);
    s.FrameMove(0.0f, 10100);
    s.Pause(1);
    s.FrameMove(0.0f, 10700);
    EXPECT_EQ(s.GetDataI(), 10);
    s.Pause(0);
    s.FrameMove(0.0f, 10700);
    EXPECT_EQ(s.GetDataI(), 70);

    s.Pause(1);
    s.Finish();
    EXPECT_EQ(rec.flags, STEP_FINISHED);
    EXPECT_EQ(s.GetDataI(), 100);
    EXPECT_EQ(s.FrameMove(0.0f, 10800), 0);
}

TEST(Step, DamagedRecordsStaySafe)
{
    STEP_DATA rec = {};
    CSTEP s(&rec);
    s.Set(0, 100, 10, STEP_LINEAR, 0);
    rec.curve = 9;
    EXPECT_EQ(s.GetDataF(), 0.0f);
    EXPECT_EQ(s.GetRate(), 0.0f);

    s.Set(0, 100, 10, STEP_LINEAR, 0);
    rec.unit = 7;
    EXPECT_EQ(s.FrameMove(5.0f, 0), 1);
    EXPECT_EQ(rec.elapsed, 0.0f);  // unchanged

    // Values far outside the integer range, and not-a-number, convert without overflow.
    s.SetUnit(STEP_UNIT_FRAMES);
    rec.elapsed = 3e38f;
    EXPECT_EQ(s.FrameMove(1.0f, 0), 1);
    EXPECT_EQ(rec.flags, STEP_FINISHED);
    rec.start = -3e38f;
    rec.delta = 0.0f;
    EXPECT_EQ(s.GetDataI(), INT32_MIN);
    EXPECT_EQ(s.GetEndI(), INT32_MIN);
    rec.start = std::nanf("");
    EXPECT_EQ(s.GetDataI(), 0);
    rec.flags = 0;
    rec.elapsed = std::nanf("");
    s.FrameMove(1.0f, 0);
}

// Runs a sequence one frame per call and records (result, value) after each call.
std::vector<std::pair<int, int>> RunFrames(CSTEP_SEQ& seq, int calls)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < calls; ++i) {
        int r = seq.FrameMove(1.0f);
        out.emplace_back(r, seq.GetDataI());
    }
    return out;
}

TEST(StepSeq, OnceHoldsEachKeysEndForOneCallAndReportsTheEndLate)
{
    static const STEP_KEY keys[] = {{0, 256, 15, STEP_LINEAR}, {256, 0, 15, STEP_LINEAR}};
    CSTEP_SEQ seq;
    seq.Start(keys, 2, SEQ_ONCE);
    EXPECT_EQ(seq.IsRunning(), 1);
    auto r = RunFrames(seq, 33);
    for (int call = 1; call <= 31; ++call) EXPECT_EQ(r[call - 1].first, 0) << call;
    EXPECT_EQ(r[14].second, 256);  // call 15: first key at its end
    EXPECT_EQ(r[15].second, 256);  // call 16: held; the second key starts at 256
    EXPECT_LT(r[16].second, 256);  // call 17: the second key runs
    EXPECT_EQ(r[30].second, 0);    // call 31: the second key at its end
    EXPECT_EQ(r[31].first, 1);     // call 32: the end is reported once
    EXPECT_EQ(r[32].first, 0);
    EXPECT_EQ(seq.IsRunning(), 0);
    EXPECT_EQ(seq.GetDataI(), 0);
}

TEST(StepSeq, LoopAndHoldAcrossKeys)
{
    // The middle key of duration 0 takes effect at once when it is reached.
    static const STEP_KEY keys[] = {{0, 10, 2, STEP_LINEAR}, {50, 50, 0, STEP_LINEAR}, {20, 30, 2, STEP_LINEAR}};

    CSTEP_SEQ loop;
    loop.Start(keys, 3, SEQ_LOOP);
    auto r = RunFrames(loop, 10);
    // Each key starts at elapsed 0 on the call after the previous one reached its end.
    const int loopValues[] = {5, 10, 20, 25, 30, 0, 5, 10, 20, 25};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r[i].first, 0) << i;
        EXPECT_EQ(r[i].second, loopValues[i]) << i;
    }
    EXPECT_EQ(loop.IsRunning(), 1);

    CSTEP_SEQ hold;
    hold.Start(keys, 3, SEQ_HOLD);
    r = RunFrames(hold, 8);
    const int holdValues[] = {5, 10, 20, 25, 30, 30, 30, 30};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r[i].first, 0) << i;
        EXPECT_EQ(r[i].second, holdValues[i]) << i;
    }
    EXPECT_EQ(hold.IsRunning(), 1);  // holding counts as running
    hold.Stop();
    EXPECT_EQ(hold.IsRunning(), 0);
    EXPECT_EQ(hold.GetDataI(), 30);  // the value stays where it was
    EXPECT_EQ(hold.FrameMove(1.0f), 0);
}

TEST(StepSeq, KeysWithoutDurationNeverSpin)
{
    static const STEP_KEY zeros[] = {{0, 7, 0, STEP_LINEAR}, {0, 9, 0, STEP_LINEAR}};
    for (uint32_t mode : {SEQ_ONCE, SEQ_LOOP, SEQ_HOLD}) {
        CSTEP_SEQ seq;
        seq.Start(zeros, 2, mode);
        EXPECT_EQ(seq.IsRunning(), 0) << mode;
        EXPECT_EQ(seq.GetDataI(), 9) << mode;
        EXPECT_EQ(seq.FrameMove(1.0f), 0) << mode;
    }
    // A leading instant key, then a running one.
    static const STEP_KEY lead[] = {{0, 7, 0, STEP_LINEAR}, {100, 200, 4, STEP_LINEAR}};
    CSTEP_SEQ seq;
    seq.Start(lead, 2, SEQ_ONCE);
    EXPECT_EQ(seq.IsRunning(), 1);
    EXPECT_EQ(seq.GetDataI(), 100);
    // An empty list leaves the sequence idle.
    seq.Start(nullptr, 0, SEQ_LOOP);
    EXPECT_EQ(seq.IsRunning(), 0);
    EXPECT_EQ(seq.FrameMove(1.0f), 0);
}

}  // namespace
