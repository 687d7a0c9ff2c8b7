// One frame of the demo scene composed at 1280 x 720: the layer moves, the background copy, three
// alpha-drawn characters and the alpha-drawn window layer into surface 0; a second figure adds
// one line of 40 double-byte glyphs, drawn once from an atlas into a message-line surface and
// alpha-drawn onto the window every frame as the message window does. Reported in milliseconds
// per frame and as a fraction of a 60 Hz frame, beside a reference measured in the same run:
// memcpy of one frame's bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/system_links.h"
#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/test_atlas.h"
#include "tools/lib/demo_scene.h"

namespace {

const int kW = 1280, kH = 720;
const double kFrameMs = 1000.0 / 60.0;

struct SceneBench {
    CG2D g{kW, kH, 32};
    bool ok = false;
    bool text = false;
    int32_t textX = 0, textY = 0;

    SceneBench()
    {
        const std::string dir = (std::filesystem::temp_directory_path() / "engine_scene_bench").string();
        std::filesystem::create_directories(dir);
        CDAT_WRITER w;
        for (int i = 0; i < DEMO_GRAPHIC_COUNT; ++i) w.Add(DemoPic_Bmp(DemoPic_Make(i, kW, kH)), DAT_STORE_LZSS);
        if (!w.WriteTo(dir + "/graphic.dat")) return;
        std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s/", dir.c_str());
        if (g_WorkMemory.Alloc(16) != 0) return;
        Layer_SetRenderer(&g);
        for (uint32_t s = 0; s <= 3; ++s) {
            g.CreateSurface(s, kW, kH);
            g.FillSurface(s, 0, 0, 0, 0);
        }
        System_LinkModules();  // the effects' records in the game data
        std::memset(g_GameData.backColor, 0xFF, sizeof(g_GameData.backColor));
        if (Layers_Create() != 0) return;
        Effects_Init();
        if (DemoScene_Load(kW, kH) != 0) return;
        for (int i = 0; i <= DEMO_SCENE_FADE_FRAMES; ++i) DemoScene_Frame();  // past the fade
        ok = true;

        // The line of text: 40 kanji from the atlas with a shadow into surface 100.
        CFONT_CACHE cache(&g, FONT_WORK_SIDE);
        const std::vector<uint8_t> atlas = TestAtlas_Rings();
        g.CreateSurface(SURF_MSG_LINE, kW, 64);
        g.FillSurface(SURF_MSG_LINE, 255, 255, 255, 0);
        if (cache.LoadFontMemory(0, atlas.data(), atlas.size()) != 0) return;
        cache.SetDC(nullptr, 0);
        std::string line;
        for (int i = 0; i < 40; ++i) {
            const int code = 0x889F + i * 3;
            line += static_cast<char>(code >> 8);
            line += static_cast<char>(code & 0xFF);
        }
        TEXT_STYLE st{};
        st.effects = TEXT_FX_SHADOW;
        st.dx = st.dy = 1;
        st.color = 0xFFFFFF;
        st.outlineColor = 0x202020;
        if (cache.DrawText(SURF_MSG_LINE, 0, 0, line.c_str(), &st) < 40 * 20) return;
        int32_t x, y;
        g_Layers[DEMO_LAYER_WINDOW]->GetPos(&x, &y);
        textX = x + 32;
        textY = y + 40;
        text = true;
    }
    ~SceneBench()
    {
        Layers_Destroy();
        Layer_SetRenderer(nullptr);
        g_WorkMemory.Free();
    }
};

// Wall time per iteration of the loop just run, as plain counters.
void Report(benchmark::State& state, std::chrono::steady_clock::time_point t0)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["ms_per_frame"] = ms;
    state.counters["of_60Hz_frame"] = ms / kFrameMs;
}

// One scene for both figures: the layers and the renderer binding are global.
SceneBench& Scene()
{
    static SceneBench scene;
    return scene;
}

void BM_SceneFrame(benchmark::State& state)
{
    SceneBench& scene = Scene();
    if (!scene.ok) {
        state.SkipWithError("the scene did not load");
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DemoScene_Frame();
        benchmark::DoNotOptimize(scene.g.GetSurfaceBits(0)[kW * kH / 2]);
    }
    Report(state, t0);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

void BM_SceneFrameWithText(benchmark::State& state)
{
    SceneBench& scene = Scene();
    if (!scene.ok || !scene.text) {
        state.SkipWithError("the scene or its text did not load");
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DemoScene_Frame();
        scene.g.Blt(SURF_BACKBUFFER, SURF_MSG_LINE, scene.textX, scene.textY, 0, 0, kW, 64, G2D_OP_ALPHA | G2D_OP_CLIP,
                    0, 0, 0, 0);
        benchmark::DoNotOptimize(scene.g.GetSurfaceBits(0)[kW * kH / 2]);
    }
    Report(state, t0);
}
BENCHMARK(BM_SceneFrameWithText)->Unit(benchmark::kMillisecond);

// Reference: copying one frame's bytes.
void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 0x12345678u), b(a.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Report(state, t0);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
