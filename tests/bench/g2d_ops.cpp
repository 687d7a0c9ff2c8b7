// Speed of the per-frame pixel operations at 1280 x 720, in megapixels per second, beside two
// references measured in the same run: memcpy of the same bytes (for the copy) and pixman's
// OVER of an a8r8g8b8 source onto an x8r8g8b8 destination (for the alpha draw).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "graphics/g2d.h"

#if ENGINE_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

const int kW = 1280, kH = 720;
const double kPixels = static_cast<double>(kW) * kH;

// Best seconds per iteration of each benchmark, kept for the ratios printed at the end.
std::map<std::string, double> g_best;

void Record(const std::string& name, double seconds, int64_t iterations)
{
    if (iterations <= 0) return;
    const double per = seconds / static_cast<double>(iterations);
    auto it = g_best.find(name);
    if (it == g_best.end() || per < it->second) g_best[name] = per;
}

// A source like the game's pictures: opaque areas, transparent areas and soft edges, and one
// with alpha at random everywhere.
void FillSource(uint32_t* p, bool randomAlpha)
{
    std::mt19937 rng(42);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c = static_cast<uint32_t>(rng()) & 0x00FFFFFFu;
            uint32_t a;
            if (randomAlpha) {
                a = static_cast<uint32_t>(rng()) & 0xFF;
            } else {
                const int band = (x / 40 + y / 30) % 4;
                a = band == 0 ? 0 : band == 1 ? 255 : band == 2 ? 255 : static_cast<uint32_t>((x * 7) & 0xFF);
            }
            p[static_cast<size_t>(y) * kW + x] = (a << 24) | c;
        }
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
void Timed(benchmark::State& state, const std::string& name, Fn fn)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        fn();
        benchmark::ClobberMemory();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Record(name, secs, state.iterations());
    state.counters["pixels/s"] = benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(static_cast<size_t>(kW) * kH, 2);
    Timed(state, "memcpy", [&] { std::memcpy(b.data(), a.data(), a.size() * 4); benchmark::DoNotOptimize(b.data()); });
}

void BM_Op(benchmark::State& state, const char* name, int32_t op, int32_t p0, int32_t p1, int32_t p2, int32_t p3,
           bool randomAlpha)
{
    Scene scene(randomAlpha);
    Timed(state, name, [&] { scene.g.Blt(0, 1, 0, 0, 0, 0, kW, kH, op, p0, p1, p2, p3); });
}

#if ENGINE_HAVE_PIXMAN
void BM_PixmanOver(benchmark::State& state, const char* name, bool randomAlpha)
{
    std::vector<uint32_t> src(static_cast<size_t>(kW) * kH), dst(static_cast<size_t>(kW) * kH);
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
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dst.data(), kW * 4);
    Timed(state, name, [&] { pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH); });
    pixman_image_unref(s);
    pixman_image_unref(d);
}
#endif

void PrintRatio(const char* what, const char* name, const char* ref)
{
    auto a = g_best.find(name), b = g_best.find(ref);
    if (a == g_best.end() || b == g_best.end()) return;
    std::printf("  %-38s %8.1f MPix/s   %5.2fx %s\n", what, kPixels / a->second / 1e6, b->second / a->second, ref);
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK_CAPTURE(BM_Op, copy, "copy", G2D_OP_COPY, 0, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, alpha_random, "alpha (random alpha)", G2D_OP_ALPHA, 0, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, alpha_picture, "alpha (picture)", G2D_OP_ALPHA, 0, 0, 0, 0, false);
BENCHMARK_CAPTURE(BM_Op, alpha_offset, "alpha (offset 1)", G2D_OP_ALPHA, 1, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, blend_rgb, "blend_rgb", G2D_OP_BLEND_RGB, 128, 128, 128, 0, true);
BENCHMARK_CAPTURE(BM_Op, add_sat, "add_sat", G2D_OP_ADD_SAT, 0, 0, 0, 0, true);
BENCHMARK_CAPTURE(BM_Op, tint, "tint", G2D_OP_TINT, 40, 80, 120, 128, true);
#if ENGINE_HAVE_PIXMAN
BENCHMARK_CAPTURE(BM_PixmanOver, random, "pixman over (random alpha)", true);
BENCHMARK_CAPTURE(BM_PixmanOver, picture, "pixman over (picture)", false);
#endif

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRatios at %dx%d (higher is faster than the reference):\n", kW, kH);
    PrintRatio("G2D_OP_COPY vs memcpy", "copy", "memcpy");
    PrintRatio("G2D_OP_ALPHA vs pixman OVER", "alpha (random alpha)", "pixman over (random alpha)");
    PrintRatio("G2D_OP_ALPHA vs pixman OVER", "alpha (picture)", "pixman over (picture)");
    PrintRatio("G2D_OP_BLEND_RGB vs memcpy", "blend_rgb", "memcpy");
    PrintRatio("G2D_OP_ADD_SAT vs memcpy", "add_sat", "memcpy");
    PrintRatio("G2D_OP_TINT vs memcpy", "tint", "memcpy");
    PrintRatio("G2D_OP_ALPHA vs memcpy", "alpha (random alpha)", "memcpy");
    return 0;
}
