// Speed of the scaled copies (nearest, bilinear, bicubic, Lanczos-3; 2x up and 0.5x down),
// the 3 x 3 blur, the rotation and the comb wipe, each into a 1280 x 720 destination, in
// megapixels of the destination per second, beside memcpy of the destination's bytes measured
// in the same run. The bilinear copies are set beside pixman's bilinear SRC composite of the
// same pictures with the same scale, the fast radial path beside the table form it replaced
// and beside the reference walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "graphics/g2d.h"
#include "graphics/ops_cpu.h"
#include "graphics/ops_scale.h"

#if ENGINE_HAVE_PIXMAN
#include <pixman.h>
#endif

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

#if ENGINE_HAVE_PIXMAN
// pixman's bilinear SRC composite of one of the scene's sources into a 1280 x 720 picture of
// its own, with the scale of the job as the transform (destination to source) and the edges
// padded, as the engine's tails repeat the last pixel.
struct PixmanScale {
    std::vector<uint32_t> out;
    pixman_image_t* s = nullptr;
    pixman_image_t* d = nullptr;
    PixmanScale(uint32_t* src, int sw, int sh) : out(static_cast<size_t>(kW) * kH)
    {
        s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src, sw * 4);
        d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, out.data(), kW * 4);
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(sw) / kW),
                                    pixman_double_to_fixed(static_cast<double>(sh) / kH));
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    }
    ~PixmanScale()
    {
        pixman_image_unref(s);
        pixman_image_unref(d);
    }
    void Run() { pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH); }
};

void BM_PixmanBilinear(benchmark::State& state, int index)
{
    static Scene* scene = new Scene();
    const Job& j = kJobs[index];
    PixmanScale px(scene->g.GetSurfaceBits(j.src), j.w, j.h);
    for (auto _ : state) {
        px.Run();
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}
#endif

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
#if ENGINE_HAVE_PIXMAN
    std::printf("\nBilinear against pixman's bilinear SRC composite, same pictures and scale, paired runs:\n");
    for (const Job& j : kJobs) {
        if (j.p3 != G2D_SCALE_BILINEAR) continue;
        PixmanScale px(scene.g.GetSurfaceBits(j.src), j.w, j.h);
        double bestOp = 1e30, bestRef = 1e30;
        for (int round = 0; round < 7; ++round) {
            bestOp = std::min(bestOp, Fastest([&] { Run(scene, j); }, 2));
            bestRef = std::min(bestRef, Fastest([&] { px.Run(); }, 2));
        }
        std::printf("  %-22s %9.1f Mpixel/s   pixman %9.1f Mpixel/s   %6.2fx pixman\n", j.name, kPixels / bestOp / 1e6,
                    kPixels / bestRef / 1e6, bestRef / bestOp);
    }
#endif
    // The fast radial form, on each of its paths, against the table form it replaced, at the
    // jobs' sizes.
    const bool wide = G2D_CpuHasAvx2();
    std::printf("\nRadial filters, fast form against the earlier table form, paired runs (AVX2 path %s):\n",
                wide ? "on" : "not available");
    const char* radialNames[] = {"bicubic", "lanczos-2", "lanczos-3"};
    for (int f = 0; f < 3; ++f)
        for (int dir = 0; dir < 2; ++dir) {
            const uint32_t srcId = dir == 0 ? 3 : 4;
            const int sw = dir == 0 ? kW / 2 : kW * 2, sh = dir == 0 ? kH / 2 : kH * 2;
            const G2D_BLTPARAM bp = {0, 0, 0, 0, sw, sh, G2D_OP_STRETCH_BICUBIC, kW, kH, 0, 0};
            G2D_SURFACE* d = scene.g.FindSurface(0);
            G2D_SURFACE* sp = scene.g.FindSurface(srcId);
            double bestWide = 1e30, bestSse = 1e30, bestTable = 1e30;
            for (int round = 0; round < 3; ++round) {
                if (wide)
                    bestWide = std::min(bestWide, Fastest([&] { G2D_StretchRadialFastPath(d, sp, &bp, f, true); }, 2));
                bestSse = std::min(bestSse, Fastest([&] { G2D_StretchRadialFastPath(d, sp, &bp, f, false); }, 2));
                bestTable = std::min(bestTable, Fastest([&] { G2D_StretchRadialTable(d, sp, &bp, f); }, 2));
            }
            std::printf("  %-10s %-9s table form %6.1f Mpixel/s; SSE2 path %6.1f Mpixel/s %5.2fx", radialNames[f],
                        dir == 0 ? "2x up" : "0.5x down", kPixels / bestTable / 1e6, kPixels / bestSse / 1e6,
                        bestTable / bestSse);
            if (wide) std::printf("; AVX2 path %6.1f Mpixel/s %5.2fx", kPixels / bestWide / 1e6, bestTable / bestWide);
            std::printf("\n");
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
    for (int f = 0; f < 3; ++f) {
        G2D_SURFACE* d = g.FindSurface(0);
        G2D_SURFACE* s = g.FindSurface(1);
        const double fast = Fastest([&] { G2D_StretchRadialFast(d, s, &bp, f); }, 3);
        const double ref = Fastest([&] { G2D_StretchRadialRef(d, s, &bp, f); }, 1);
        std::printf("  %-10s fast %8.1f Mpixel/s, reference %6.2f Mpixel/s: %.1fx\n", radialNames[f],
                    640 * 360 / fast / 1e6, 640 * 360 / ref / 1e6, ref / fast);
    }
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK_CAPTURE(BM_Job, nearest_up, 0);
BENCHMARK_CAPTURE(BM_Job, nearest_down, 1);
BENCHMARK_CAPTURE(BM_Job, bilinear_up, 2);
BENCHMARK_CAPTURE(BM_Job, bilinear_down, 3);
#if ENGINE_HAVE_PIXMAN
BENCHMARK_CAPTURE(BM_PixmanBilinear, pixman_bilinear_up, 2);
BENCHMARK_CAPTURE(BM_PixmanBilinear, pixman_bilinear_down, 3);
#endif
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
