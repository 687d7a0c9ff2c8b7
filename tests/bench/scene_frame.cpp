// One frame of the demo scene composed at 1280 x 720: the layer moves, the background copy, three
// alpha-drawn characters and the alpha-drawn window layer into surface 0. Reported in
// milliseconds per frame and as a fraction of a 60 Hz frame, beside a reference measured in the
// same run: memcpy of one frame's bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/env.h"
#include "graphics/effects.h"
#include "graphics/g2d.h"
#include "platform/workmem.h"
#include "savedata/gamedata.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/demo_scene.h"

namespace {

const int kW = 1280, kH = 720;
const double kFrameMs = 1000.0 / 60.0;

struct SceneBench {
    CG2D g{kW, kH, 32};
    bool ok = false;

    SceneBench()
    {
        const std::string dir =
            (std::filesystem::temp_directory_path() / "engine_scene_bench").string();
        std::filesystem::create_directories(dir);
        CDAT_WRITER w;
        for (int i = 0; i < DEMO_GRAPHIC_COUNT; ++i)
            w.Add(DemoPic_Bmp(DemoPic_Make(i, kW, kH)), DAT_STORE_LZSS);
        if (!w.WriteTo(dir + "/graphic.dat")) return;
        std::snprintf(g_Env.rootPath, sizeof(g_Env.rootPath), "%s/", dir.c_str());
        if (g_WorkMemory.Alloc(16) != 0) return;
        Layer_SetRenderer(&g);
        for (uint32_t s = 0; s <= 3; ++s) {
            g.CreateSurface(s, kW, kH);
            g.FillSurface(s, 0, 0, 0, 0);
        }
        std::memset(g_GameData.backColor, 0xFF, sizeof(g_GameData.backColor));
        if (Layers_Create() != 0) return;
        Effects_Init();
        if (DemoScene_Load(kW, kH) != 0) return;
        for (int i = 0; i <= DEMO_SCENE_FADE_FRAMES; ++i) DemoScene_Frame();  // past the fade
        ok = true;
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
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["ms_per_frame"] = ms;
    state.counters["of_60Hz_frame"] = ms / kFrameMs;
}

void BM_SceneFrame(benchmark::State& state)
{
    static SceneBench scene;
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
