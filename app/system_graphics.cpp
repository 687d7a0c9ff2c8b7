/*
 * Ties the 2D renderer to the program's start-up, frame and shutdown, and makes the picture kept
 * with a save. The renderer has to be created before the fixed surfaces, which are made through
 * it. The thumbnail goes from the back-buffer surface to a BMP image in memory, through a second
 * renderer that scales it, and back into a surface of the first.
 */
#include "app/system_graphics.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "screens/config_data.h"
#include "core/env.h"
#include "app/system.h"
#include "core/util/debug.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/image.h"
#include "graphics/surf.h"
#include "savedata/gamedata.h"
#include "screens/helpbar.h"

int System_InitGraphics()
{
    PARTICLE_SET* sets = reinterpret_cast<PARTICLE_SET*>(g_GameData.particleSets);
    if (G2D_Create(g_hWnd, 0, g_ScreenW, g_ScreenH, 32, sets, 4) != 0) {
        Env_SetMessage("[error]\n　画面の初期化に失敗しました。\n　メモリが不足している可能性があります。");
        return 1;
    }
    return 0;
}

int System_InitFixedSurfaces()
{
    static const uint32_t kScreenSized[] = {SURF_FILTER_WORK, SURF_TRAIL, SURF_FADE, SURF_MODE_FADE, SURF_DIALOG_DIM};
    for (uint32_t id : kScreenSized) G2D_CreateSurface(id, g_ScreenW, g_ScreenH, 0);
    G2D_Fill(SURF_DIALOG_DIM, 0, 0, 0, 255);
    G2D_CreateSurface(SURF_THUMBNAIL, 160, 90, 0);
    G2D_Fill(SURF_THUMBNAIL, 0, 0, 0, 255);
    // Each ruby surface has half the width and height of its message line: on a 1280 wide screen,
    // 640 x 32 beside 1280 x 64.
    for (uint32_t k = 0; k < SURF_MSG_LINE_COUNT; ++k) {
        G2D_CreateSurface(SURF_MSG_LINE + k, g_ScreenW, 64, 0);
        G2D_CreateSurface(SURF_RUBY_LINE + k, g_ScreenW / 2, 32, 0);
    }
    HelpBar_Create();
    return 0;
}

int System_ReleaseGraphics()
{
    G2D_Destroy();
    return 0;
}

void System_PresentFrame() { G2D_Present(g_hWnd, g_ScreenW, g_ScreenH); }

namespace {

// Writes surface id of renderer r as a 32-bit BMP into buffer; 0 on success.
int SaveToMemory(CG2D* r, uint32_t id, std::vector<uint8_t>& buffer)
{
    // The buffer must already have its final length, because that length is passed as the room
    // available. A null renderer counts as a failure.
    IMAGE_SAVE_PARAM request;
    std::memset(&request, 0, sizeof(request));
    request.memory = buffer.data();
    request.memorySize = static_cast<uint32_t>(buffer.size());
    request.container = IMAGE_SAVE_BMP;
    request.pixelFormat = IMAGE_FMT_ARGB8888;
    request.toMemory = 1;
    return r ? r->SaveSurface(id, nullptr, 32, &request) : 1;
}

}  // namespace

int System_CaptureThumbnail()
{
    // Both sizes keep a usual screen shape: 160 x 90 is 16:9 like 1280 x 720, and 96 x 72 is 4:3
    // like 800 x 600.
    const int32_t tw = g_ScreenH > 600 ? 160 : 96;
    const int32_t th = g_ScreenH > 600 ? 90 : 72;
    int failed = 1;
    if (g_G2D && g_ScreenW > 0 && g_ScreenH > 0) {
        // The screen's picture, then the scaled one, each as a BMP file image in memory.
        std::vector<uint8_t> screen(static_cast<size_t>(g_ScreenW) * static_cast<size_t>(g_ScreenH) * 4 + 54);
        // Four bytes a pixel plus 54 for the two BMP headers: 57654 bytes for 160 x 90, 27702 for
        // 96 x 72.
        std::vector<uint8_t> small(static_cast<size_t>(tw) * th * 4 + 54);
        if (SaveToMemory(g_G2D, SURF_BACKBUFFER, screen) == 0) {
            // The scaler has its own surfaces, so its ids 0 (target) and 1 (source) do not touch
            // the front's surfaces of the same numbers.
            CG2D* scaler = new CG2D(g_ScreenW, g_ScreenH, 32);
            if (scaler->CreateSurface(0, tw, th) == 0 &&
                scaler->LoadSurface(1, nullptr, screen.data(), static_cast<uint32_t>(screen.size()), 0, 0, 0) == 0) {
                scaler->Blt(0, 1, 0, 0, 0, 0, g_ScreenW, g_ScreenH, G2D_OP_STRETCH, tw, th, 0, G2D_SCALE_BILINEAR);
                failed = SaveToMemory(scaler, 0, small);
            }
            delete scaler;
            if (!failed)
                failed = G2D_LoadSurface(SURF_THUMBNAIL, nullptr, small.data(), static_cast<uint32_t>(small.size()), 0,
                                         0, 0, 0);
        }
    }
    Debug_Printf(failed ? "    gx: tn generate - failed.\n" : "    gx: tn generate - complete.\n");
    return failed;
}
