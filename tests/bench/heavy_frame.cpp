// A heavy frame at 1920 x 1080 (tools/lib/heavy_scene: a background; a full-screen cross-fade
// between two pictures; eight alpha-drawn characters; one layer scaled bilinearly; 256
// particles; a message window with three lines of text), composed as the game composes it.
// Reported in milliseconds per frame and as a fraction of a 60 Hz frame (16.67 ms), beside a
// reference measured in the same run: memcpy of one frame's bytes. Paired and fastest-of, in this
// thread's processor time on one core: the frame drawn blit by blit over the whole frame and
// drawn in bands of rows that stay in the cache (Layer_SetStripRows), taking turns in every
// round, with each band height's speed against the whole frame's, and the frame in bands with
// its clear drawn before them (not saved under the background); a breakdown by part follows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/effects.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/layer.h"
#include "graphics/layer_frame.h"
#include "graphics/ops_alpha_avx2.h"
#include "graphics/particle.h"
#include "graphics/surf.h"
#include "tools/lib/heavy_scene.h"

namespace {

const int kW = HEAVY_SCENE_W, kH = HEAVY_SCENE_H;
const double kFrameMs = 1000.0 / 60.0;
const uint32_t kMask = HEAVY_SCENE_MASK;
const int32_t L_BACKGROUND = HEAVY_LAYER_BACKGROUND, L_FADE = HEAVY_LAYER_FADE, L_CHARACTER = HEAVY_LAYER_CHARACTER,
              L_INSET = HEAVY_LAYER_INSET, L_WINDOW = HEAVY_LAYER_WINDOW, kCharacters = HEAVY_CHARACTERS;

HeavyScene& Scene()
{
    static HeavyScene scene((std::filesystem::temp_directory_path() / "engine_heavy_frame").string(), 30);
    return scene;
}

void BM_HeavyFrame(benchmark::State& state)
{
    HeavyScene& scene = Scene();
    if (!scene.ok) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(g_G2D->GetSurfaceBits(SURF_BACKBUFFER)[kW * kH / 2]);
    }
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMillisecond);

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 0x12345678u), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

// The processor time of this thread: on a machine shared with other work the wall time also
// counts the waits for a core.
double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& fn)
{
    const double a = ThreadSeconds();
    fn();
    return ThreadSeconds() - a;
}

// One figure beside its memcpy, without the line's end.
void PrintRow(const char* what, double best, double ref)
{
    std::printf("  %-38s %7.3f ms  %5.1f%% of a 60 Hz frame  %6.1fx memcpy of the frame (%.3f ms)", what, best * 1e3,
                100.0 * best * 1e3 / kFrameMs, best / ref, ref * 1e3);
}

// Fastest of paired rounds: the operation and its reference take turns, one call each.
void Paired(const char* what, const std::function<void()>& op, const std::function<void()>& ref)
{
    double bestOp = 1e30, bestRef = 1e30;
    for (int round = 0; round < 60; ++round) {
        bestOp = std::min(bestOp, Seconds(op));
        bestRef = std::min(bestRef, Seconds(ref));
    }
    PrintRow(what, bestOp, bestRef);
    std::printf("\n");
}

void PrintFigures()
{
    HeavyScene& scene = Scene();
    if (!scene.ok) {
        std::printf("the heavy scene did not load\n");
        return;
    }
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 0x12345678u), b(a.size());
    auto memcpyRef = [&] {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    };
    std::printf(
        "\nHeavy frame at %dx%d, one core (thread time), paired with memcpy of the frame, fastest of 60 "
        "(the frame's bands: %d rows):\n",
        kW, kH, Layer_GetStripRows());
    const G2D_ALPHA_PATH chosen = G2D_GetAlphaPath();
    const int32_t stripRows = Layer_GetStripRows();
    for (G2D_ALPHA_PATH path : {G2D_ALPHA_PATH_SSE2, G2D_ALPHA_PATH_AVX2}) {
        if (G2D_SetAlphaPath(path) != path) continue;
        const char* rowsName = path == G2D_ALPHA_PATH_AVX2 ? "AVX2" : "SSE2";
        // The whole frame and the band heights take turns with memcpy in every round, so that
        // a change of the machine's load falls on all of them alike.
        const int32_t heights[] = {0, 32, 64, 128, 270};
        const int kHeights = static_cast<int>(sizeof(heights) / sizeof(heights[0]));
        std::vector<double> best(kHeights, 1e30);
        double bestRef = 1e30, bestApart = 1e30;
        // The frame with its clear drawn before the bands open, so the clear is not saved.
        auto apart = [&] {
            Layer_FrameMove(kMask);
            Gx_ClearToBackColor(SURF_BACKBUFFER);
            Layer_DrawAll(kMask, -1);
            scene.Text();
        };
        for (int round = 0; round < 60; ++round) {
            for (int c = 0; c < kHeights; ++c) {
                Layer_SetStripRows(heights[c]);
                best[c] = std::min(best[c], Seconds([&] { scene.Frame(); }));
                bestRef = std::min(bestRef, Seconds(memcpyRef));
            }
            Layer_SetStripRows(stripRows);
            bestApart = std::min(bestApart, Seconds(apart));
        }
        for (int c = 0; c < kHeights; ++c) {
            char what[64];
            if (heights[c] == 0) std::snprintf(what, sizeof(what), "whole frame (%s alpha rows)", rowsName);
            else std::snprintf(what, sizeof(what), "strips of %d rows (%s alpha rows)", heights[c], rowsName);
            PrintRow(what, best[c], bestRef);
            if (c > 0) std::printf("  %.2fx the whole frame's speed", best[0] / best[c]);
            std::printf("\n");
        }
        char what[64];
        std::snprintf(what, sizeof(what), "clear apart, %d rows (%s)", stripRows, rowsName);
        PrintRow(what, bestApart, bestRef);
        std::printf("\n");
    }
    G2D_SetAlphaPath(chosen);
    Layer_SetStripRows(stripRows);
    // The parts, each drawn alone onto the frame as the whole frame draws it.
    auto layer = [](int32_t i) { return [i] { g_Layers[i]->Draw(-1, nullptr, 0, 0); }; };
    auto layers = [](int32_t first, int32_t count) {
        return [first, count] {
            for (int32_t i = first; i < first + count; ++i) g_Layers[i]->Draw(-1, nullptr, 0, 0);
        };
    };
    struct Part {
        const char* what;
        std::function<void()> fn;
    } parts[] = {
        {"  layer moves and particle moves", [] { Layer_FrameMove(kMask); }},
        {"  clear to the back colour", [] { Gx_ClearToBackColor(SURF_BACKBUFFER); }},
        {"  background (copy)", layer(L_BACKGROUND)},
        {"  full-screen cross-fade", layer(L_FADE)},
        {"  eight characters (alpha)", layers(L_CHARACTER, kCharacters)},
        {"  scaled layer (bilinear, alpha)", layer(L_INSET)},
        {"  256 particles", [] { G2D_DrawEffect(0, -1); }},
        {"  message window", layer(L_WINDOW)},
        {"  three lines of text", [&] { scene.Text(); }},
    };
    for (const Part& p : parts) Paired(p.what, p.fn, memcpyRef);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintFigures();
    benchmark::Shutdown();
    return 0;
}
