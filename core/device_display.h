// The display-mode switch of the running game and the game-speed steps.
#pragma once
#include <cstdint>

#include "core/step.h"

// Game-speed factors, indexed by g_Env.speedIndex (4 from start-up on: 1.0).
extern const float g_SpeedTable[8];
// Bound at boot to the speed record inside the game data; its value is the speed in percent.
extern CSTEP g_SpeedStep;

float Speed_GetFactor();
// Jumps the speed step to 100 % and sets the frame timer's speed from it.
void Speed_Reset();
// Once per frame in the game and title mains: advances the speed step by the frame delta and
// sets the frame timer's speed from its value.
void Speed_Update();

// Receivers of the new letterbox geometry after a switch: the presenter's (rebuilds the back
// buffer: resize flag, size, margins; 0 done) and the button sets' (offset and scale for the
// hit test), set by the start-up's wiring (app/system_links.cpp). Unset receivers are skipped.
struct DEVICE_DISPLAY_HOOKS {
    int (*resizePresenter)(int resize, int32_t width, int32_t height, int32_t marginX, int32_t marginY);
    void (*setButtonGeometry)(int32_t offsetX, int32_t offsetY, float scaleX, float scaleY);
};
extern DEVICE_DISPLAY_HOOKS g_DeviceDisplayHooks;

// Switches to DISPLAY_MODE 0 (window), 1 (full screen) or 2 (borderless) and hands the new
// offset and scale to the environment record, the presenter and the button sets.
// 0 done; 1 for a mode outside 0 to 2 or when the display manager cannot switch.
int Device_SetDisplayMode(uint32_t mode);
