/*
 * Brings the drawing side of the system up and down: the presenter on the main window, the hook
 * through which a display change resizes it, and the fixed surfaces that screens share.
 * System_InitGraphics must succeed before the surfaces are made. Full-screen surfaces and line
 * widths follow g_ScreenW and g_ScreenH. The release drops the hook before it destroys the
 * presenter.
 */
#include "core/system_graphics.h"

#include "core/config.h"
#include "core/device_display.h"
#include "core/env.h"
#include "core/system.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "savedata/gamedata.h"
#include "screens/helpbar.h"

namespace {

int ResizePresenter(int resize, int32_t width, int32_t height, int32_t marginX, int32_t marginY)
{
    return G2D_ResizeDisplay(resize, width, height, marginX, marginY) != 0 ? 1 : 0;
}

}  // namespace

int System_InitGraphics()
{
    PARTICLE_SET* sets = reinterpret_cast<PARTICLE_SET*>(g_GameData.particleSets);
    if (G2D_Create(g_hWnd, 0, g_ScreenW, g_ScreenH, 32, sets, 4) != 0) {
        Env_SetMessage("[error]\n　画面の初期化に失敗しました。\n　メモリが不足している可能性があります。");
        return 1;
    }
    // Set only after G2D_Create succeeded, so a failed start leaves the hook untouched.
    g_DeviceDisplayHooks.resizePresenter = ResizePresenter;
    return 0;
}

int System_InitFixedSurfaces()
{
    static const uint32_t kScreenSized[] = {SURF_FILTER_WORK, SURF_TRAIL, SURF_FADE, SURF_MODE_FADE, SURF_DIALOG_DIM};
    for (uint32_t id : kScreenSized) G2D_CreateSurface(id, g_ScreenW, g_ScreenH, 0);
    G2D_Fill(SURF_DIALOG_DIM, 0, 0, 0, 255);
    G2D_CreateSurface(SURF_THUMBNAIL, 160, 90, 0);
    G2D_Fill(SURF_THUMBNAIL, 0, 0, 0, 255);
    for (uint32_t k = 0; k < SURF_MSG_LINE_COUNT; ++k) {
        G2D_CreateSurface(SURF_MSG_LINE + k, g_ScreenW, 64, 0);
        G2D_CreateSurface(SURF_RUBY_LINE + k, g_ScreenW / 2, 32, 0);
    }
    HelpBar_Create();
    return 0;
}

int System_ReleaseGraphics()
{
    // Cleared only while it still holds this module's function.
    if (g_DeviceDisplayHooks.resizePresenter == ResizePresenter) g_DeviceDisplayHooks.resizePresenter = nullptr;
    G2D_Destroy();
    return 0;
}

void System_PresentFrame() { G2D_Present(g_hWnd, g_ScreenW, g_ScreenH); }
