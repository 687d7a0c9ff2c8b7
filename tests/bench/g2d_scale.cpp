// Speed of the scaled copies (nearest, bilinear, bicubic, Lanczos-3; 2x up and 0.5x down),
// the 3 x 3 blur, the rotation and the comb wipe, each into a 1280 x 720 destination, in
// megapixels of the destination per second, beside memcpy of the destination's bytes measured
// in the same run. The fast radial path is also set beside its reference walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "graphics/g2d.h"
#include "graphics/ops_scale.h"

namespace {

const int kW = 1280, kH = 720;
const double kPixels = static_cast<double>(kW) * kH;

// Surface 0: the 1280 x 720 destination; 1: a picture of the same size; 2: the comb's second
// picture; 3: a 640 x 360 source (for 2x up); 4: a 2560 x 1440 source (for 0.5x down).
struct Scene {
    CG2D g{kW, kH, 32};
    Scene()
    {
        std::mt19937 rng(42);
        const int sizes[5][2] = {{kW, kH}, {kW, kH}, {kW, kH}, {kW / 2, kH / 2}, {kW * 2, kH * 2}};
        for (uint32_t id = 0; id < 5; ++id) {
            const int w = sizes[id][0], h = sizes[id][1];
            g.CreateSurface(id, w, h);
            uint32_t* p = g.GetSurfaceBits(id);
            // Gradients with noise: a picture rather than pure noise.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    p[static_cast<size_t>(y) * w + x] = (static_cast<uint32_t>(rng()) & 0x1F1F1F1Fu) +
                                                        ((static_cast<uint32_t>(x * 200 / w)) << 16) +
                                                        ((static_cast<uint32_t>(y * 200 / h)) << 8) + 0xC0000000u;
        }
    }
};

struct Job {
    const char* name;
    uint32_t src;
    int32_t op, w, h, p0, p1, p2, p3;
};

const Job kJobs[] = {
    {"nearest 2x up", 3, G2D_OP_STRETCH, kW / 2, kH / 2, kW, kH, 0, 0},
    {"nearest 0.5x down", 4, G2D_OP_STRETCH, kW * 2, kH * 2, kW, kH, 0, 0},
    {"bilinear 2x up", 3, G2D_OP_STRETCH, kW / 2, kH / 2, kW, kH, 0, G2D_SCALE_BILINEAR},
    {"bilinear 0.5x down", 4, G2D_OP_STRETCH, kW * 2, kH * 2, kW, kH, 0, G2D_SCALE_BILINEAR},
    {"bicubic 2x up", 3, G2D_OP_STRETCH, kW / 2, kH / 2, kW, kH, 0, G2D_SCALE_BICUBIC},
    {"bicubic 0.5x down", 4, G2D_OP_STRETCH, kW * 2, kH * 2, kW, kH, 0, G2D_SCALE_BICUBIC},
    {"lanczos-3 2x up", 3, G2D_OP_STRETCH, kW / 2, kH / 2, kW, kH, 0, G2D_SCALE_LANCZOS3},
    {"lanczos-3 0.5x down", 4, G2D_OP_STRETCH, kW * 2, kH * 2, kW, kH, 0, G2D_SCALE_LANCZOS3},
    {"blur 3x3", 1, G2D_OP_BLUR3X3, kW, kH, 0, 0, 0, 0},
    {"rotate 30 degrees", 1, G2D_OP_ROTATE, 1, 1, 3000, kW / 2, kH / 2, 0},
    {"comb wipe rows", 1, G2D_OP_COMB, kW, kH, 2, 0, kH / 4, 0},
};

void Run(Scene& s, const Job& j) { s.g.Blt(0, j.src, 0, 0, 0, 0, j.w, j.h, j.op, j.p0, j.p1, j.p2, j.p3); }

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(static_cast<size_t>(kW) * kH, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Job(benchmark::State& state, int index)
{
    static Scene* scene = new Scene();
    for (auto _ : state) {
        Run(*scene, kJobs[index]);
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

// Ratios from paired runs: the operation and memcpy take turns and the fastest run of each
// counts, which is steadier on a machine shared with other work.
double Fastest(const std::function<void()>& fn, int trials)
{
    double best = 1e30;
    for (int t = 0; t < trials; ++t) {
        const auto a = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
    }
    return best;
}

void PrintRatios()
{
    Scene scene;
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(static_cast<size_t>(kW) * kH, 2);
    auto memcpyRef = [&] {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    };
    std::printf("\nInto a %dx%d destination, paired runs (Mpixel/s of the destination; memcpy = 1):\n", kW, kH);
    for (const Job& j : kJobs) {
        double bestOp = 1e30, bestRef = 1e30;
        for (int round = 0; round < 5; ++round) {
            bestOp = std::min(bestOp, Fastest([&] { Run(scene, j); }, 2));
            bestRef = std::min(bestRef, Fastest(memcpyRef, 5));
        }
        std::printf("  %-22s %9.1f Mpixel/s   %8.4f of memcpy (%.0f Mpixel/s)\n", j.name, kPixels / bestOp / 1e6,
                    bestRef / bestOp, kPixels / bestRef / 1e6);
    }
    // The fast radial path against the reference walk that defines it, on a smaller target
    // (the reference evaluates the weight function for every neighbour of every pixel).
    std::printf("\nRadial filters, fast path against the reference walk (320x180 -> 640x360):\n");
    CG2D g(640, 360, 32);
    g.CreateSurface(1, 320, 180);
    g.CreateSurface(0, 640, 360);
    std::mt19937 rng(5);
    uint32_t* p = g.GetSurfaceBits(1);
    for (int i = 0; i < 320 * 180; ++i) p[i] = static_cast<uint32_t>(rng());
    const G2D_BLTPARAM bp = {0, 0, 0, 0, 320, 180, G2D_OP_STRETCH_BICUBIC, 640, 360, 0, 0};
    const char* names[] = {"bicubic", "lanczos-2", "lanczos-3"};
    for (int f = 0; f < 3; ++f) {
        G2D_SURFACE* d = g.FindSurface(0);
        G2D_SURFACE* s = g.FindSurface(1);
        const double fast = Fastest([&] { G2D_StretchRadialFast(d, s, &bp, f); }, 3);
        const double ref = Fastest([&] { G2D_StretchRadialRef(d, s, &bp, f); }, 1);
        std::printf("  %-10s fast %8.1f Mpixel/s, reference %6.2f Mpixel/s: %.1fx\n", names[f], 640 * 360 / fast / 1e6,
                    640 * 360 / ref / 1e6, ref / fast);
    }
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK_CAPTURE(BM_Job, nearest_up, 0);
BENCHMARK_CAPTURE(BM_Job, nearest_down, 1);
BENCHMARK_CAPTURE(BM_Job, bilinear_up, 2);
BENCHMARK_CAPTURE(BM_Job, bilinear_down, 3);
BENCHMARK_CAPTURE(BM_Job, bicubic_up, 4);
BENCHMARK_CAPTURE(BM_Job, bicubic_down, 5);
BENCHMARK_CAPTURE(BM_Job, lanczos3_up, 6);
BENCHMARK_CAPTURE(BM_Job, lanczos3_down, 7);
BENCHMARK_CAPTURE(BM_Job, blur3x3, 8);
BENCHMARK_CAPTURE(BM_Job, rotate, 9);
BENCHMARK_CAPTURE(BM_Job, comb, 10);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
