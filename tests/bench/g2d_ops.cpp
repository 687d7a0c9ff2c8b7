// Speed of the per-frame pixel operations at 1280 x 720, in megapixels per second, beside two
// references measured in the same run: memcpy of the same bytes (for the copy) and pixman's
// OVER of an a8r8g8b8 source onto an x8r8g8b8 destination (for the alpha draw).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/g2d.h"
#include "graphics/ops_alpha_avx2.h"
#include "tools/lib/test_picture.h"

#if ENGINE_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

const int kW = 1280, kH = 720;
const double kPixels = static_cast<double>(kW) * kH;

// A source like the game's pictures (opaque areas, clear areas and soft edges), and one with
// alpha at random everywhere.
void FillSource(uint32_t* p, bool randomAlpha)
{
    TestPicture_Fill(p, kW, kH, randomAlpha ? TEST_PICTURE_RANDOM_ALPHA : TEST_PICTURE_BANDS, 42);
}

struct Scene {
    CG2D g{kW, kH, 32};
    Scene(bool randomAlpha)
    {
        g.CreateSurface(0, kW, kH);
        g.CreateSurface(1, kW, kH);
        FillSource(g.GetSurfaceBits(1), randomAlpha);
        std::mt19937 rng(7);
        uint32_t* d = g.GetSurfaceBits(0);
        for (int i = 0; i < kW * kH; ++i) d[i] = static_cast<uint32_t>(rng());
    }
};

template <typename Fn>
void Timed(benchmark::State& state, Fn fn)
{
    for (auto _ : state) {
        fn();
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(static_cast<size_t>(kW) * kH, 2);
    Timed(state, [&] {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    });
}

void BM_Op(benchmark::State& state, int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3, bool randomAlpha)
{
    Scene scene(randomAlpha);
    Timed(state, [&] { scene.g.Blt(0, 1, 0, 0, 0, 0, kW, kH, op, p0, p1, p2, p3); });
}

#if ENGINE_HAVE_PIXMAN
// pixman's OVER of an a8r8g8b8 source onto an x8r8g8b8 destination, from the same pictures.
struct PixmanScene {
    std::vector<uint32_t> src, dst;
    pixman_image_t* s = nullptr;
    pixman_image_t* d = nullptr;
    explicit PixmanScene(bool randomAlpha) : src(static_cast<size_t>(kW) * kH), dst(static_cast<size_t>(kW) * kH)
    {
        FillSource(src.data(), randomAlpha);
        // pixman's a8r8g8b8 is premultiplied: a colour channel may not exceed its alpha.
        for (uint32_t& p : src) {
            const uint32_t a = p >> 24;
            uint32_t out = a << 24;
            for (int sh = 0; sh <= 16; sh += 8) out |= ((((p >> sh) & 0xFF) * a) / 255) << sh;
            p = out;
        }
        std::mt19937 rng(7);
        for (uint32_t& p : dst) p = static_cast<uint32_t>(rng());
        s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
        d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dst.data(), kW * 4);
    }
    ~PixmanScene()
    {
        pixman_image_unref(s);
        pixman_image_unref(d);
    }
    void Over() { pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH); }
};

void BM_PixmanOver(benchmark::State& state, bool randomAlpha)
{
    PixmanScene px(randomAlpha);
    Timed(state, [&] { px.Over(); });
}
#endif

// Ratios from paired runs: the operation and its reference take turns, one frame each, and the
// fastest frame of each counts. On a machine shared with other work this is steadier than two
// separate runs.
double Fastest(const std::function<void()>& fn, int trials)
{
    double best = 1e30;
    for (int t = 0; t < trials; ++t) {
        const auto a = std::chrono::steady_clock::now();
        fn();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        best = std::min(best, secs);
    }
    return best;
}

void Paired(const char* what, const std::function<void()>& op, const std::function<void()>& ref, const char* refName)
{
    double bestOp = 1e30, bestRef = 1e30;
    for (int round = 0; round < 40; ++round) {
        bestOp = std::min(bestOp, Fastest(op, 5));
        bestRef = std::min(bestRef, Fastest(ref, 5));
    }
    std::printf("  %-30s %8.1f Mpixel/s   %5.2fx %s (%.1f Mpixel/s)\n", what, kPixels / bestOp / 1e6, bestRef / bestOp,
                refName, kPixels / bestRef / 1e6);
}

void PrintRatios()
{
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(static_cast<size_t>(kW) * kH, 2);
    auto memcpyRef = [&] {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    };
    std::printf("\nRatios at %dx%d, paired runs (higher is faster than the reference):\n", kW, kH);
    for (bool randomAlpha : {true, false}) {
        Scene scene(randomAlpha);
        auto op = [&](int32_t k, int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
            return [&scene, k, p0, p1, p2, p3] { scene.g.Blt(0, 1, 0, 0, 0, 0, kW, kH, k, p0, p1, p2, p3); };
        };
        if (randomAlpha) {
            Paired("G2D_OP_COPY", op(G2D_OP_COPY, 0, 0, 0, 0), memcpyRef, "memcpy");
            Paired("G2D_OP_BLEND_RGB", op(G2D_OP_BLEND_RGB, 128, 128, 128, 0), memcpyRef, "memcpy");
            Paired("G2D_OP_ADD_SAT", op(G2D_OP_ADD_SAT, 0, 0, 0, 0), memcpyRef, "memcpy");
            Paired("G2D_OP_TINT", op(G2D_OP_TINT, 40, 80, 120, 128), memcpyRef, "memcpy");
        }
        // Each form of the alpha row that this processor runs, the one the renderer chose last.
        const G2D_ALPHA_PATH chosen = G2D_GetAlphaPath();
        for (G2D_ALPHA_PATH path : {G2D_ALPHA_PATH_SSE2, G2D_ALPHA_PATH_AVX2}) {
            if (G2D_SetAlphaPath(path) != path) continue;
            std::string what = randomAlpha ? "G2D_OP_ALPHA (random alpha" : "G2D_OP_ALPHA (picture";
            what += path == G2D_ALPHA_PATH_AVX2 ? ", AVX2)" : ", SSE2)";
#if ENGINE_HAVE_PIXMAN
            PixmanScene px(randomAlpha);
            Paired(
                what.c_str(), op(G2D_OP_ALPHA, 0, 0, 0, 0), [&] { px.Over(); }, "pixman OVER");
#else
            Paired(what.c_str(), op(G2D_OP_ALPHA, 0, 0, 0, 0), memcpyRef, "memcpy");
#endif
        }
        G2D_SetAlphaPath(chosen);
    }
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK_CAPTURE(BM_Op, copy, G2D_OP_COPY, 0, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, alpha_random, G2D_OP_ALPHA, 0, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, alpha_picture, G2D_OP_ALPHA, 0, 0, 0, 0, false);
BENCHMARK_CAPTURE(BM_Op, alpha_offset, G2D_OP_ALPHA, 1, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, blend_rgb, G2D_OP_BLEND_RGB, 128, 128, 128, 0, true);
BENCHMARK_CAPTURE(BM_Op, add_sat, G2D_OP_ADD_SAT, 0, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, tint, G2D_OP_TINT, 40, 80, 120, 128, true);
#if ENGINE_HAVE_PIXMAN
BENCHMARK_CAPTURE(BM_PixmanOver, random, true);
BENCHMARK_CAPTURE(BM_PixmanOver, picture, false);
#endif

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
