// Text drawing speed: a string of 40 double-byte glyphs from a 24-pixel atlas with no effect,
// with a shadow and with an outline, in microseconds per string, beside a memcpy of the
// pixels the 40 glyph cells cover, measured in the same run; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "tools/lib/font_atlas_writer.h"

namespace {

// Times one fixed string drawn through CFONT_CACHE in three styles, against a row-wise copy of the
// same cell area. Atlas() builds a synthetic font file in memory once, and DrawWith() loads it
// into a new cache for each benchmark run before the timed loop starts. RatioReporter stores the
// times by benchmark name, and main() looks them up by the same names to print each style's cost
// relative to the copy.
constexpr int kCell = 24;
constexpr int kGlyphs = 40;

// Ranges 0 to 3 with a ring in every cell, with soft edges like rendered glyphs.
const std::vector<uint8_t>& Atlas()
{
    static const std::vector<uint8_t> file = [] {
        const uint32_t mask = 0x0F;
        FONT_ATLAS_IMAGE img = FontAtlas_MakeImage(mask, kCell, kCell, FontAtlas_GlyphCount(mask));
        const size_t glyphs = FontAtlas_GlyphCount(mask);
        for (size_t g = 0; g < glyphs; ++g) {
            const size_t cell = FontAtlas_CellOffset(img, static_cast<uint32_t>(g));
            // The radius cycles through 6 to 10 pixels, so neighbouring glyphs differ in shape.
            const double r = 6.0 + static_cast<double>(g % 5);
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x) {
                    // Distance from the ring's centre line; 11.5 is the middle of pixel positions
                    // 0 to 23.
                    const double d = std::fabs(std::hypot(x - 11.5, y - 11.5) - r);
                    // Full coverage within 1.5 pixels of the line, then a linear fall to zero at
                    // 2.5. With r = 6 and y = 11, x = 18 gives d = 0.52 and 255, x = 19 gives d =
                    // 1.52 and 250, and x = 20 gives 0.
                    const double v = d < 1.5 ? 255.0 : d < 2.5 ? 255.0 * (2.5 - d) : 0.0;
                    // Rows advance by the width of the whole atlas image, not by kCell, since the
                    // cell is a window within it.
                    img.coverage[cell + static_cast<size_t>(y) * img.width + static_cast<size_t>(x)] =
                        static_cast<uint8_t>(v);
                }
        }
        return FontAtlas_Write(img);
    }();
    return file;
}

// 40 kanji of range 3, in code page 932.
std::string Text()
{
    std::string s;
    for (int i = 0; i < kGlyphs; ++i) {
        const int code = 0x889F + i * 3;
        s += static_cast<char>(code >> 8);
        s += static_cast<char>(code & 0xFF);
    }
    return s;
}

void DrawWith(benchmark::State& state, uint32_t effects)
{
    CG2D g2d(1280, 64, 32);
    g2d.CreateSurface(1, 1280, 64);
    g2d.FillSurface(1, 0, 0, 0, 0);
    // Declared after g2d, whose address it takes, so it is destroyed first.
    CFONT_CACHE cache(&g2d, FONT_WORK_SIDE);
    const std::vector<uint8_t>& atlas = Atlas();
    if (cache.LoadFontMemory(0, atlas.data(), atlas.size()) != 0) {
        state.SkipWithError("atlas refused");
        return;
    }
    cache.SetDC(nullptr, 0);
    const std::string text = Text();
    for (auto _ : state) {
        TEXT_STYLE st{};
        st.effects = effects;
        // The shadow uses an offset of 1, the other styles 2; the plain style gets 2 as well, with
        // no effect bit set.
        st.dx = st.dy = effects == TEXT_FX_SHADOW ? 1 : 2;
        st.color = 0xFFFFFF;
        st.outlineColor = 0x202020;
        // The surface is cleared once before the loop, so later iterations draw over the text
        // already there.
        benchmark::DoNotOptimize(cache.DrawText(1, 4, 4, text.c_str(), &st));
        benchmark::ClobberMemory();
    }
}

void BM_DrawPlain(benchmark::State& state) { DrawWith(state, 0); }
void BM_DrawShadow(benchmark::State& state) { DrawWith(state, TEXT_FX_SHADOW); }
void BM_DrawOutline(benchmark::State& state) { DrawWith(state, TEXT_FX_OUTLINE); }
BENCHMARK(BM_DrawPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawShadow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawOutline)->Unit(benchmark::kMicrosecond);

// The reference: the 40 cells' pixels (24 rows of 40 x 24 pixels) copied row by row.
void BM_MemcpyCells(benchmark::State& state)
{
    const int w = kGlyphs * kCell;
    std::vector<uint32_t> src(static_cast<size_t>(w) * kCell, 0x80FFFFFFu), dst(static_cast<size_t>(1280) * 64);
    for (auto _ : state) {
        // Each row copies 960 pixels, or 3840 bytes, to position (4, 4) of a 1280-pixel-wide
        // buffer, matching the text's origin and the surface's width. The first row starts at
        // index 4 * 1280 + 4 = 5124.
        for (int y = 0; y < kCell; ++y)
            std::memcpy(&dst[static_cast<size_t>(y + 4) * 1280 + 4], &src[static_cast<size_t>(y) * w], w * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyCells)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // If a name is reported again, as with repetitions, the later time replaces the earlier
        // one.
        for (const Run& r : runs)
            if (r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto m = reporter.times.find("BM_MemcpyCells");
    // Without a positive reference time no ratio can be formed, so nothing is printed.
    if (m != reporter.times.end() && m->second > 0) {
        for (const char* name : {"BM_DrawPlain", "BM_DrawShadow", "BM_DrawOutline"}) {
            auto d = reporter.times.find(name);
            // A style left out by a command-line filter is passed over, and the others are still
            // printed.
            if (d == reporter.times.end()) continue;
            std::printf(
                "%s: %.2f us per string of %d glyphs at %d px, %.1f times the memcpy of the cells "
                "(%.2f us)\n",
                name, d->second, kGlyphs, kCell, d->second / m->second, m->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
