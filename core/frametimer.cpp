/*
 * Averages the real frame rate over each period into one step that is held until the next, so a
 * single slow frame does not jolt the delta.
 */
#include "core/frametimer.h"

CFRAME_TIMER* g_FrameTimer = nullptr;

CFRAME_TIMER::CFRAME_TIMER(float target, float minimum, const FRAME_CLOCK* c)
    : framesInPeriod(0),
      periodStartMs(0),
      targetFps(target),
      step(1.0f),
      maxStep(target / minimum),
      speed(1.0f),
      fixedStep(0),
      clock(c)
{
    clock->BeginPeriod();
    periodStartMs = clock->Now();
}

CFRAME_TIMER::~CFRAME_TIMER() { clock->EndPeriod(); }

void CFRAME_TIMER::Reset()
{
    periodStartMs = clock->Now();
    framesInPeriod = 0;
    step = 1.0f;
}

void CFRAME_TIMER::Update()
{
    ++framesInPeriod;
    const uint32_t now = clock->Now();
    const uint32_t e = now - periodStartMs;  // unsigned: survives the clock's wrap
    if (e > 1000) {
        // At a target of 60, 30 frames in 1001 ms give 1001 * 60 / 1000 / 30 = 2.002.
        step = static_cast<float>(e) * targetFps / 1000.0f / static_cast<float>(framesInPeriod);
        if (step > maxStep) step = maxStep;
        periodStartMs = now;
        framesInPeriod = 0;
    }
}
