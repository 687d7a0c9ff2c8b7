/*
 * Scales game time and switches the display mode while the program runs. Both speed functions end
 * in the frame timer's SetSpeed, so code that reads the timer's delta speeds up or slows down by
 * that factor. The mode switch runs between a raised and a lowered displayChanging flag and, for
 * the G2D engine, publishes the new screen geometry first to the environment record and then to
 * the hooks.
 */
#include "core/device_display.h"

#include "core/config.h"
#include "core/env.h"
#include "core/frametimer.h"
#include "core/util/debug.h"
#include "platform/display.h"

const float g_SpeedTable[8] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 4.0f, 8.0f};
CSTEP g_SpeedStep;
DEVICE_DISPLAY_HOOKS g_DeviceDisplayHooks = {nullptr, nullptr};

float Speed_GetFactor()
{
    const int32_t i = g_Env.speedIndex;
    if (i < 0 || i >= 8) return 1.0f;  // the index is fixed at 4; anything else is no speed change
    return g_SpeedTable[i];
}

void Speed_Reset()
{
    // A duration of 0 makes Set jump, so the step is finished at once and a running ramp is
    // dropped.
    if (g_SpeedStep.GetRecord()) g_SpeedStep.Set(100, 100, 0, STEP_LINEAR, 0);
    if (g_FrameTimer) g_FrameTimer->SetSpeed(Speed_GetFactor());
}

void Speed_Update()
{
    if (!g_SpeedStep.GetRecord() || !g_FrameTimer) return;
    g_SpeedStep.FrameMove(g_FrameTimer->GetDelta(), 0);
    // The step holds percent: 50 with a factor of 1.0 gives a speed of 0.5.
    g_FrameTimer->SetSpeed(g_SpeedStep.GetDataF() * 0.01f * Speed_GetFactor());
}

int Device_SetDisplayMode(uint32_t mode)
{
    g_Env.displayChanging = 1;  // activation changes during the switch pause and resume nothing
    switch (mode) {
    case DISPLAY_MODE_WINDOW: Debug_Printf("    device: display - display mode = window.\n"); break;
    case DISPLAY_MODE_FULLSCREEN: Debug_Printf("    device: display - display mode = fullscreen.\n"); break;
    case DISPLAY_MODE_SCALING: Debug_Printf("    device: display - display mode = scaling.\n"); break;
    default: g_Env.displayChanging = 0; return 1;
    }
    if (g_Display.SetMode(mode, 0, 0, 0, 1, 1) != 0) {
        // A failed switch must lower the flag too, or later activation changes would still count
        // as part of it.
        g_Env.displayChanging = 0;
        return 1;
    }
    if (Config_GetEngineKind() == ENGINE_G2D) {
        int32_t ox = 0, oy = 0, w = 0, h = 0;
        float sx = 1.0f, sy = 1.0f;
        g_Display.GetOffset(&ox, &oy);
        g_Display.GetScale(&sx, &sy);
        g_Display.GetDisplaySize(&w, &h);
        g_Env.gdiOffsetX = ox;
        g_Env.gdiOffsetY = oy;
        g_Env.gdiScaleX = sx;
        g_Env.gdiScaleY = sy;
        Debug_Printf("    device: GDI - rect = (%d, %d, %d, %d).\n", ox, oy, w, h);
        if (g_DeviceDisplayHooks.resizePresenter) g_DeviceDisplayHooks.resizePresenter(1, w, h, ox, oy);
        if (g_DeviceDisplayHooks.setButtonGeometry) g_DeviceDisplayHooks.setButtonGeometry(ox, oy, sx, sy);
    }
    g_Env.displayChanging = 0;
    return 0;
}
