// The frame timer: measures how many frames of 1/60 second pass per drawn frame, over periods of
// just over a second, and multiplies that step by the game-speed factor. The clock is injected,
// so the arithmetic runs without the OS.
#pragma once
#include <cstdint>

// The millisecond clock and its resolution hold. The system clock is timeGetTime with a 1 ms
// period held from the timer's construction to its destruction.
struct FRAME_CLOCK {
    uint32_t (*Now)(void);
    void (*BeginPeriod)(void);
    void (*EndPeriod)(void);
};

const FRAME_CLOCK* FrameClock_System();

class CFRAME_TIMER {
public:
    CFRAME_TIMER(float targetFps, float minimumFps, const FRAME_CLOCK* clock = FrameClock_System());
    ~CFRAME_TIMER();
    CFRAME_TIMER(const CFRAME_TIMER&) = delete;
    CFRAME_TIMER& operator=(const CFRAME_TIMER&) = delete;

    void Reset();
    void Update();
    float GetDelta() const { return (fixedStep ? 1.0f : step) * speed; }
    void SetSpeed(float value) { speed = value; }
    void SetFixedStep(uint32_t flag) { fixedStep = flag; }

    float GetStep() const { return step; }
    float GetSpeed() const { return speed; }

private:
    uint32_t framesInPeriod;
    uint32_t periodStartMs;
    float targetFps;
    float step;
    float maxStep;
    float speed;
    uint32_t fixedStep;
    const FRAME_CLOCK* clock;
};

// Created by the device initialisation, deleted at shutdown.
extern CFRAME_TIMER* g_FrameTimer;
