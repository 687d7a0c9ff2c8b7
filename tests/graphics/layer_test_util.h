// Helpers shared by the layer, picture-loader and effect tests: a small screen with the layers
// bound to it, and BMP images made in memory.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/system_links.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "graphics/image.h"
#include "graphics/layer.h"
#include "graphics/surf.h"
#include "savedata/gamedata.h"

namespace layertest {

inline uint32_t Px(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A BMP file image of w x h in the given writer format, pixels from f(x, y).
inline std::vector<uint8_t> Bmp(int w, int h, uint32_t format, const std::function<uint32_t(int, int)>& f)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = f(x, y);
    std::vector<uint8_t> out(CBMP_CODEC::GetWriteSize(w, h, format));
    IMAGE_SAVE_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.container = IMAGE_SAVE_BMP;
    p.pixelFormat = format;
    p.toMemory = 1;
    p.memory = out.data();
    p.memorySize = static_cast<uint32_t>(out.size());
    CIMAGE img;
    EXPECT_EQ(img.Save(px.data(), w, h, &p), 0);
    out.resize(p.written);
    return out;
}

inline std::vector<uint8_t> Bmp24(int w, int h, uint32_t rgb)
{
    return Bmp(w, h, IMAGE_FMT_RGB888, [rgb](int, int) { return rgb | 0xFF000000u; });
}

// A renderer with a small screen, the 66 layers and the effects bound to it (over the game
// data's records); surfaces 0 to 3 made screen-sized.
class LayerScreen : public ::testing::Test {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;

    LayerScreen() : g(kW, kH, 32) {}

    void SetUp() override
    {
        System_LinkModules();  // the effects' records in the game data, as the program binds them
        std::memset(&g_GameData, 0, sizeof(g_GameData));
        for (int i = 0; i < 4; ++i) g_GameData.backColor[i] = -1;
        Layer_SetRenderer(&g);
        ASSERT_EQ(Layers_Create(), 0);
        for (uint32_t s = 0; s <= 3; ++s) {
            g.CreateSurface(s, kW, kH);
            g.FillSurface(s, 0, 0, 0, 0);
        }
        Effects_Init();
    }

    void TearDown() override
    {
        Layers_Destroy();
        Layer_SetRenderer(nullptr);
        Effects_SetClock(nullptr);
    }

    uint32_t Pixel(uint32_t id, int x, int y)
    {
        int32_t w = 0, h = 0;
        g.GetSurfaceSize(id, &w, &h);
        return g.GetSurfaceBits(id)[y * w + x];
    }

    std::vector<uint32_t> All(uint32_t id)
    {
        int32_t w = 0, h = 0;
        g.GetSurfaceSize(id, &w, &h);
        const uint32_t* p = g.GetSurfaceBits(id);
        return std::vector<uint32_t>(p, p + w * h);
    }

    // Gives layer n a picture of w x h filled with one pixel (32 bits: alpha draw).
    void Picture(int n, int w, int h, uint32_t fill, int bpp = 24)
    {
        const uint32_t id = SURF_LAYER + static_cast<uint32_t>(n);
        g.CreateSurface(id, w, h);
        uint32_t* p = g.GetSurfaceBits(id);
        for (int i = 0; i < w * h; ++i) p[i] = fill;
        g_Layers[n]->Setup(0, static_cast<int32_t>(id), "graphic.dat", 100 + n, 0, 0, w, h, bpp, kW, kH);
    }

    CG2D g;
};

}  // namespace layertest
