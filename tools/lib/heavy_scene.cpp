/*
 * Builds a full-HD test scene from generated pictures and composes it frame by frame. The
 * constructor writes the pictures to an archive, brings up the renderer and the layers, loads the
 * archive back into those layers, starts the particles and pre-renders the text lines. Each frame
 * then moves the layers, draws them and copies the text lines on top. The graphics state is
 * global, so the destructor tears down what every other user of those globals would see, and two
 * scenes cannot exist side by side.
 */
#include "tools/lib/heavy_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/system_links.h"
#include "core/config.h"
#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "graphics/particle.h"
#include "graphics/picture_load.h"
#include "graphics/surf.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/demo_pictures.h"
#include "tools/lib/test_atlas.h"
#include "tools/lib/test_picture.h"

namespace {

#ifdef _WIN32
const char* const kSeparator = "\\";
#else
const char* const kSeparator = "/";
#endif

const int kW = HEAVY_SCENE_W, kH = HEAVY_SCENE_H;
const uint32_t kMask = HEAVY_SCENE_MASK;

// graphic.dat entries of the scene.
enum : int32_t {
    // These numbers are also the indices of the picture vector, whose order becomes the order in
    // the archive.
    FID_BACKGROUND = 0,
    FID_FADE_FROM = 1,
    FID_FADE_TO = 2,
    FID_CHARACTER = 3,  // 3 to 6: four figures, each shown twice
    FID_INSET = 7,
    FID_WINDOW = 8,
    FID_SHEET = 9,
    FID_COUNT = 10,
};

const int32_t L_BACKGROUND = HEAVY_LAYER_BACKGROUND, L_FADE = HEAVY_LAYER_FADE, L_CHARACTER = HEAVY_LAYER_CHARACTER,
              L_INSET = HEAVY_LAYER_INSET, L_SHEET = HEAVY_LAYER_SHEET, L_WINDOW = HEAVY_LAYER_WINDOW,
              kCharacters = HEAVY_CHARACTERS, kLines = HEAVY_LINES;

// Alpha is set so that the picture is stored as 32-bit and its transparency survives the trip
// through the archive.
DEMO_PICTURE Picture(int32_t w, int32_t h, TEST_PICTURE_KIND kind, uint32_t seed)
{
    DEMO_PICTURE p;
    p.width = w;
    p.height = h;
    p.alpha = true;
    p.pixels = TestPicture_Make(w, h, kind, seed);
    return p;
}

// A full-screen picture faded to or from: opaque, with a soft clear frame around it.
DEMO_PICTURE Overlay(uint32_t seed)
{
    DEMO_PICTURE p = Picture(kW, kH, TEST_PICTURE_FIGURE, seed);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            // Distance to the nearest screen edge. Alpha rises by 4 per pixel: 0 at the border, 40
            // at 10 pixels, 252 at 63, then 255 from 64 inwards.
            const int32_t edge = std::min(std::min(x, kW - 1 - x), std::min(y, kH - 1 - y));
            const uint32_t a = edge >= 64 ? 255u : static_cast<uint32_t>(edge * 4);
            uint32_t& px = p.pixels[static_cast<size_t>(y) * kW + static_cast<size_t>(x)];
            // The tint bit is red for an odd seed and blue for an even one, so the two faded
            // pictures stay distinguishable.
            px = (a << 24) | (px & 0x00FFFFFFu) | (seed & 1 ? 0x400000u : 0x000040u);
        }
    return p;
}

// Four cells of a soft round flake, 16 x 16 each, stacked.
DEMO_PICTURE Sheet()
{
    DEMO_PICTURE p;
    p.width = 16;
    p.height = 64;
    p.alpha = true;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // The centre lies between pixels 7 and 8 of each cell, and the radius grows from 3 in
            // the first cell to 6 in the last. Squared distances are compared, so no root is
            // needed: in cell 0 a pixel is opaque below 9, half clear below 25 and empty beyond.
            const float dx = x - 7.5f, dy = (y % 16) - 7.5f, r = 3.0f + (y / 16);
            const float d = dx * dx + dy * dy;
            const uint32_t a = d < r * r ? 255u : d < (r + 2) * (r + 2) ? 120u : 0u;
            p.pixels.push_back(a << 24 | 0xF0F0FFu);
        }
    return p;
}

}  // namespace

// Each early return leaves ok false, yet the object counts as constructed, so the destructor also
// runs after a partial set-up.
HeavyScene::HeavyScene(const std::string& dir, int warmFrames)
{
    // The error code only keeps a failure from throwing; a directory that could not be made shows
    // up when the archive is written.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    CDAT_WRITER w;
    std::vector<DEMO_PICTURE> pics(FID_COUNT);
    pics[FID_BACKGROUND] = DemoPic_Make(DEMO_FID_BACKGROUND, kW, kH);
    pics[FID_FADE_FROM] = Overlay(1);
    pics[FID_FADE_TO] = Overlay(2);
    for (int i = 0; i < 4; ++i)
        pics[FID_CHARACTER + i] = Picture(560 + 40 * i, 900 + 30 * i, TEST_PICTURE_FIGURE, 10 + i);
    pics[FID_INSET] = Picture(480, 270, TEST_PICTURE_FIGURE, 20);
    pics[FID_WINDOW] = DemoPic_Make(DEMO_FID_WINDOW, kW, kH);
    pics[FID_SHEET] = Sheet();
    for (const DEMO_PICTURE& p : pics) w.Add(DemoPic_Bmp(p), DAT_STORE_ZLIB);
    if (!w.WriteTo(dir + kSeparator + "graphic.dat")) return;
    // The root path ends in a separator because the loads below give the bare file name.
    std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s%s", dir.c_str(), kSeparator);

    // The links as the start-up fills them: the effects and particles reach their records
    // in the game data through them.
    System_LinkModules();
    // The front as the game's start-up makes it: renderer, surface 0, font cache, emitters.
    g_CfgSystem.engineKind = ENGINE_G2D;
    if (g_WorkMemory.Alloc(32) != 0) return;
    if (G2D_Create(nullptr, 0, kW, kH, 32, g_GameData.particleSets, PARTICLE_EMITTER_COUNT) != 0) return;
    Layer_SetRenderer(g_G2D);
    // These work surfaces start cleared, so the first frame does not depend on earlier contents.
    for (uint32_t s = SURF_FILTER_WORK; s <= SURF_FADE; ++s) {
        g_G2D->CreateSurface(s, kW, kH);
        g_G2D->FillSurface(s, 0, 0, 0, 0);
    }
    std::memset(g_GameData.backColor, 0, sizeof(g_GameData.backColor));
    if (Layers_Create() != 0) return;
    Effects_Init();

    const char* dat = "graphic.dat";
    if (gLoad(0, L_BACKGROUND, dat, FID_BACKGROUND, 0, 1, 0) != 0) return;
    // The cross-fade: its work picture, then the two pictures, which are not drawn themselves.
    if (gLoad(0, L_FADE, dat, FID_FADE_FROM, 0, 1, 0) != 0) return;
    // The count of 2 fills two consecutive layers from two consecutive entries: the picture faded
    // from goes to layer 2, the one faded to goes to layer 3.
    if (gLoad(0, L_FADE + 1, dat, FID_FADE_FROM, 0, 2, 0) != 0) return;
    g_Layers[L_FADE + 1]->SetVisible(0);
    g_Layers[L_FADE + 2]->SetVisible(0);
    g_Layers[L_FADE]->SetBlend(G2D_OP_CROSS_FADE | G2D_OP_CLIP, 0, 0, 0, 0);
    g_Layers[L_FADE]->SetBlendParam(0, 0, 255, 100000, STEP_LINEAR);
    // Eight characters across the screen, each of the four figures twice.
    for (int i = 0; i < kCharacters; ++i) {
        const int32_t layer = L_CHARACTER + i;
        if (gLoad(0, layer, dat, FID_CHARACTER + i % 4, 0, 1, 0) != 0) return;
        int32_t x, y, cw, ch;
        g_Layers[layer]->GetSrcRect(&x, &y, &cw, &ch);
        // Steps of 260 are narrower than the figures (560 to 680), so neighbours overlap. The
        // first starts at -200 and the last at 1620, both crossing a screen edge, and odd ones sit
        // 40 pixels lower with their feet cut off.
        g_Layers[layer]->MovePos(-200 + i * 260, kH - ch + (i % 2) * 40, 0, STEP_LINEAR);
    }
    // The scaled layer: the 480 x 270 picture drawn at 960 x 540, bilinear.
    if (gLoad(0, L_INSET, dat, FID_INSET, 0, 1, 0) != 0) return;
    g_Layers[L_INSET]->MovePos(kW / 2 - 480, 120, 0, STEP_LINEAR);
    g_Layers[L_INSET]->SetBlend(G2D_OP_ALPHA_STRETCH | G2D_OP_CLIP, 960, 540, 0, G2D_SCALE_BILINEAR);
    // 256 flakes over the scene, drawn after the scaled layer, as the script's particle
    // command starts them.
    if (gLoad(0, L_SHEET, dat, FID_SHEET, 0, 1, 0) != 0) return;
    // This layer only supplies the surface with the flake cells; it is hidden so that the sheet
    // itself is not drawn.
    g_Layers[L_SHEET]->SetVisible(0);
    PARTICLE_PARAMS p;
    // Fields not set below, such as the spawn origin, must be zero.
    std::memset(&p, 0, sizeof(p));
    p.cellWidth = 16;
    p.cellHeight = 16;
    // One cell across and four down match the 16 x 64 sheet.
    p.framesPerRow = 1;
    p.frameRows = 4;
    p.frameTime = 6;
    p.spawnW = kW;
    p.spawnH = 1;
    p.targetY = kH - 96;
    p.targetW = kW;
    p.targetH = 96;
    p.fadeMode = 1;
    const int32_t values[PARTICLE_STEP_NUM] = {PARTICLE_MAX, 3, 60, 64, 64};
    g_GameData.particleKinds[0] = 1;
    g_GameData.particleLayers[0] = L_INSET;
    // Takes the surface and blend mode from the sheet's layer, so that layer has to be loaded
    // first.
    G2D_StartEffect(0, SURF_BACKBUFFER, static_cast<uint32_t>(g_Layers[L_SHEET]->GetSurface()),
                    g_Layers[L_SHEET]->GetBlendMode(), &p, values);
    // The message window and its three lines of 40 glyphs with a shadow.
    if (gLoad(0, L_WINDOW, dat, FID_WINDOW, 0, 1, 0) != 0) return;
    CG2DL& window = *g_Layers[L_WINDOW];
    int32_t x, y, ww, wh;
    window.GetSrcRect(&x, &y, &ww, &wh);
    window.SetLayerType(LAYER_BITS_WINDOW);
    window.MovePos((kW - ww) / 2, kH - wh - 24, 0, STEP_LINEAR);
    // The text starts 48 pixels right of and 40 below the window's corner; Text() reuses lineX as
    // the right margin too.
    lineX = (kW - ww) / 2 + 48;
    lineY = kH - wh - 24 + 40;
    CFONT_CACHE* cache = g_FontCache[0];
    const std::vector<uint8_t> atlas = TestAtlas_Rings();
    if (!cache || cache->LoadFontMemory(0, atlas.data(), atlas.size()) != 0) return;
    cache->SetDC(nullptr, 0);
    for (int line = 0; line < kLines; ++line) {
        const uint32_t surface = SURF_MSG_LINE + static_cast<uint32_t>(line);
        g_G2D->CreateSurface(surface, kW, 32);
        g_G2D->FillSurface(surface, 255, 255, 255, 0);
        std::string text;
        for (int i = 0; i < 40; ++i) {
            const int code = 0x889F + (i + line * 40) * 3;
            text += static_cast<char>(code >> 8);
            text += static_cast<char>(code & 0xFF);
        }
        TEXT_STYLE st{};
        st.effects = TEXT_FX_SHADOW;
        st.dx = st.dy = 1;
        st.color = 0xFFFFFF;
        st.outlineColor = 0x202020;
        // A result below 800, which is 20 for each of the 40 glyphs, is taken as text that failed
        // to draw.
        if (cache->DrawText(surface, 0, 0, text.c_str(), &st) < 40 * 20) return;
    }
    for (int i = 0; i < warmFrames; ++i) Frame();  // the particles born, the steps running
    ok = true;
}

HeavyScene::~HeavyScene()
{
    // Reverse order of the set-up: the layers go while their renderer still exists, and the work
    // memory goes last.
    Layers_Destroy();
    Layer_SetRenderer(nullptr);
    G2D_Destroy();
    g_WorkMemory.Free();
}

void HeavyScene::Text()
{
    // The copies below are clipped, so the clip is reset to the full screen in case layer drawing
    // narrowed it.
    g_G2D->SetClipRect(0, 0, kW, kH);
    for (int line = 0; line < kLines; ++line)
        g_G2D->Blt(SURF_BACKBUFFER, SURF_MSG_LINE + static_cast<uint32_t>(line), lineX, lineY + line * 40, 0, 0,
                   kW - 2 * lineX, 32, G2D_OP_ALPHA | G2D_OP_CLIP, 0, 0, 0, 0);
}

// Text comes last because the window layer would otherwise cover it.
void HeavyScene::Frame()
{
    Layer_FrameMove(kMask);
    Layer_DrawFrame(kMask);
    Text();
}
