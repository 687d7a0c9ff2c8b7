// Scaled copies: nearest and bilinear golden pixels, identities, the radial filters' weights,
// the stretch dispatcher's choice of filter, and the fast forms against their reference walks.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "graphics/g2d.h"
#include "graphics/ops_cpu.h"
#include "graphics/ops_alpha_avx2.h"
#include "graphics/ops_scale.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

uint32_t Grey(uint32_t v) { return Px(v, v, v, v); }

TEST(G2dOpsScale, NearestSamplesByTwelveBitSteps)
{
    CG2D g(32, 32, 32);
    MakeCoord(g, 2, 10, 7);
    // 2 x 2 to 4 x 4 repeats each source pixel in a 2 x 2 block.
    Make(g, 1, 4, 4, 0);
    g.Blt(1, 2, 0, 0, 3, 2, 2, 2, G2D_OP_STRETCH, 4, 4, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(g, 1, x, y), Coord(3 + x / 2, 2 + y / 2)) << x << "," << y;
    // 10 x 7 to 4 x 3: step x = 40960 / 4 = 10240, step y = 28672 / 3 = 9557; column c takes
    // (c x 10240) >> 12 = 0, 2, 5, 7 and row r takes 0, 2, 4.
    Make(g, 1, 6, 5, kUntouched);
    g.Blt(1, 2, 1, 1, 0, 0, 10, 7, G2D_OP_STRETCH, 4, 3, 0, 0);
    const int cols[] = {0, 2, 5, 7}, rows[] = {0, 2, 4};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(g, 1, 1 + x, 1 + y), Coord(cols[x], rows[y])) << x << "," << y;
    EXPECT_EQ(Get(g, 1, 0, 0), kUntouched);
    EXPECT_EQ(Get(g, 1, 5, 1), kUntouched);
    EXPECT_EQ(Get(g, 1, 1, 4), kUntouched);
}

TEST(G2dOpsScale, BilinearMainAreaAndTails)
{
    CG2D g(32, 32, 32);
    // 2 x 2 (0, 200 / 100, 40) to 4 x 4: the rectangle reaches both edges, so two tail
    // columns (vertical interpolation only), two tail rows (8-bit horizontal) and a nearest
    // corner. Worked out by hand from the scheme.
    MakeFrom(g, 2, 2, 2, {Grey(0), Grey(200), Grey(100), Grey(40)});
    Make(g, 1, 4, 4, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 2, 2, G2D_OP_STRETCH_BILINEAR, 4, 4, 0, 0);
    const uint32_t want[16] = {0, 100, 200, 200, 50, 85, 120, 120, 100, 70, 40, 40, 100, 70, 40, 40};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g.GetSurfaceBits(1)[i], Grey(want[i])) << i;
    // Without an edge in reach there are no tails: the last column interpolates with the
    // pixel beyond the rectangle.
    MakeFrom(g, 2, 3, 1, {Grey(0), Grey(200), Grey(100)});
    Make(g, 1, 4, 1, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 2, 1, G2D_OP_STRETCH_BILINEAR, 4, 1, 0, 0);
    // Row tail (height 1 at the bottom edge): 8-bit fractions 0, 128, 0, 128.
    EXPECT_EQ(g.GetSurfaceBits(1)[3], Grey((200 * 128 + 100 * 128) >> 8));
    EXPECT_EQ(g.GetSurfaceBits(1)[1], Grey(100));
}

// The bilinear scheme written out plainly, one target pixel at a time.
uint32_t PlainBilinear(const std::vector<uint32_t>& src, int SW, int SH, int sx, int sy, int w, int h, int tw, int th,
                       int i, int j)
{
    const uint32_t xs = static_cast<uint32_t>(w * 4096) / static_cast<uint32_t>(tw);
    const uint32_t ys = static_cast<uint32_t>(h * 4096) / static_cast<uint32_t>(th);
    const int tc = sx + w >= SW ? static_cast<int>(static_cast<float>(tw) / static_cast<float>(w)) : 0;
    const int tr = sy + h >= SH ? static_cast<int>(static_cast<float>(th) / static_cast<float>(h)) : 0;
    const uint32_t xa = static_cast<uint32_t>(i) * xs, ya = static_cast<uint32_t>(j) * ys;
    const int x = static_cast<int>(xa >> 12), y = static_cast<int>(ya >> 12);
    auto P = [&](int a, int b, int sh) {
        return static_cast<int>((src[static_cast<size_t>((sy + b) * SW + sx + a)] >> sh) & 0xFF);
    };
    const int fx = static_cast<int>((xa >> 8) & 15), fy = static_cast<int>((ya >> 8) & 15),
              f8 = static_cast<int>((xa >> 4) & 255);
    uint32_t out = 0;
    for (int sh = 0; sh <= 24; sh += 8) {
        int v;
        if (j < th - tr && i < tw - tc) {
            v = ((16 - fx) * (16 - fy) * P(x, y, sh) + fx * (16 - fy) * P(x + 1, y, sh) +
                 (16 - fx) * fy * P(x, y + 1, sh) + fx * fy * P(x + 1, y + 1, sh)) >>
                8;
        } else if (j < th - tr) {
            const int t = P(x, y, sh), b = P(x, y + 1, sh);
            const int prod = (b - t) * 16 * fy;
            v = t + (prod >= 0 ? prod / 256 : -((-prod + 255) / 256));
        } else if (i < tw - tc) {
            v = (P(x, y, sh) * (256 - f8) + P(x + 1, y, sh) * f8) >> 8;
        } else {
            v = P(x, y, sh);
        }
        out |= static_cast<uint32_t>(v) << sh;
    }
    return out;
}

TEST(G2dOpsScale, BilinearMatchesThePlainSchemeOverRandomInputs)
{
    std::mt19937 rng(77);
    CG2D g(64, 64, 32);
    for (int round = 0; round < 60; ++round) {
        const int SW = 1 + static_cast<int>(rng() % 20), SH = 1 + static_cast<int>(rng() % 20);
        const int sx = static_cast<int>(rng() % SW), sy = static_cast<int>(rng() % SH);
        const int w = 1 + static_cast<int>(rng() % (SW - sx)), h = 1 + static_cast<int>(rng() % (SH - sy));
        const int tw = 1 + static_cast<int>(rng() % 40), th = 1 + static_cast<int>(rng() % 40);
        MakeRandom(g, 2, SW, SH, rng);
        const std::vector<uint32_t> src = All(g, 2);
        Make(g, 1, tw, th, 0);
        g.Blt(1, 2, 0, 0, sx, sy, w, h, G2D_OP_STRETCH_BILINEAR, tw, th, 0, 0);
        for (int j = 0; j < th; ++j)
            for (int i = 0; i < tw; ++i)
                ASSERT_EQ(Get(g, 1, i, j), PlainBilinear(src, SW, SH, sx, sy, w, h, tw, th, i, j))
                    << SW << "x" << SH << " (" << sx << "," << sy << " " << w << "x" << h << ") -> " << tw << "x" << th
                    << " at " << i << "," << j;
    }
}

TEST(G2dOpsScale, SameSizeNearestAndBilinearAreCopies)
{
    CG2D g(64, 64, 32);
    std::mt19937 rng(3);
    MakeRandom(g, 2, 23, 17, rng);
    const int32_t filters[] = {0, G2D_SCALE_BILINEAR};
    for (int32_t f : filters) {
        // The whole surface, and a rectangle inside it.
        Make(g, 1, 23, 17, 0);
        g.Blt(1, 2, 0, 0, 0, 0, 23, 17, G2D_OP_STRETCH, 23, 17, 0, f);
        EXPECT_EQ(All(g, 1), All(g, 2)) << "filter " << f;
        Make(g, 1, 23, 17, 0);
        Make(g, 3, 23, 17, 0);
        g.Blt(1, 2, 4, 3, 2, 5, 9, 6, G2D_OP_STRETCH, 9, 6, 0, f);
        g.Blt(3, 2, 4, 3, 2, 5, 9, 6, G2D_OP_COPY, 0, 0, 0, 0);
        EXPECT_EQ(All(g, 1), All(g, 3)) << "filter " << f;
    }
}

TEST(G2dOpsScale, RadialWeights)
{
    // Bicubic: 4096 at the sample, 0 at distance 1 and 2, -436 on the diagonal, 0 beyond 2.
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_BICUBIC, 0.0), 4096);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_BICUBIC, 1.0), 0);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_BICUBIC, 2.0), 0);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_BICUBIC, std::sqrt(2.0)), -436);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_BICUBIC, 0.5), 2432);  // (1.25/8 - 2.25/4 + 1) x 4096
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_BICUBIC, 2.01), 0);
    // Lanczos: 4096 at 0, nothing past the window, about 0 at whole distances.
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_LANCZOS2, 0.0), 4096);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_LANCZOS3, 0.0), 4096);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_LANCZOS2, 1.0), 0);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_LANCZOS2, 2.5), 0);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_LANCZOS3, 3.5), 0);
    // sinc(0.5) sinc(0.25) = 0.63662 x 0.90032 -> 2347; with window 3, sinc(1/6) = 0.95493 -> 2490.
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_LANCZOS2, 0.5), 2347);
    EXPECT_EQ(G2D_RadialWeight(G2D_RADIAL_LANCZOS3, 0.5), 2490);
    // Negative lobe between 1 and 2.
    EXPECT_LT(G2D_RadialWeight(G2D_RADIAL_LANCZOS2, 1.5), 0);
}

TEST(G2dOpsScale, BicubicAtExactPositions)
{
    CG2D g(32, 32, 32);
    // Same size: every target pixel sits on its source pixel. Inside, the pixel weighs 4096,
    // the four diagonals -436 each, everything else 0: (4096 c - 436 x sum of diagonals) /
    // 2352, truncated and clamped.
    std::vector<uint32_t> px(25, Grey(7));
    px[12] = Grey(100);
    px[6] = px[8] = px[16] = px[18] = Grey(210);
    MakeFrom(g, 2, 5, 5, px);
    Make(g, 1, 5, 5, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 5, 5, G2D_OP_STRETCH_BICUBIC, 5, 5, 0, 0);
    EXPECT_EQ(Get(g, 1, 2, 2), Grey((4096 * 100 - 436 * 840) / 2352));
    // A bright pixel with dark diagonals goes past 255 and clamps: (4096 x 210 - 436 x 121) / 2352.
    EXPECT_EQ(Get(g, 1, 1, 1), Grey(255));
    // A flat area keeps its value under all three radial filters, at any scale.
    Make(g, 2, 9, 7, Px(40, 90, 160, 255));
    const int32_t ops[] = {G2D_OP_STRETCH_BICUBIC, G2D_OP_STRETCH_LANCZOS2, G2D_OP_STRETCH_LANCZOS3};
    for (int32_t op : ops) {
        Make(g, 1, 20, 20, 0);
        g.Blt(1, 2, 0, 0, 0, 0, 9, 7, op, 20, 13, 0, 0);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(Get(g, 1, x, y), Px(40, 90, 160, 255)) << op << " " << x << "," << y;
    }
}

TEST(G2dOpsScale, StretchChoosesTheFilterByItsBits)
{
    CG2D g(64, 64, 32);
    std::mt19937 rng(8);
    MakeRandom(g, 2, 13, 11, rng);
    struct Case {
        int32_t bits, op;
    };
    // The first matching bit wins, in the order 16, 32, 64, 128.
    const Case cases[] = {
        {0x10, G2D_OP_STRETCH_BILINEAR}, {0x30, G2D_OP_STRETCH_BILINEAR}, {0x20, G2D_OP_STRETCH_BICUBIC},
        {0x60, G2D_OP_STRETCH_BICUBIC},  {0xC0, G2D_OP_STRETCH_LANCZOS2}, {0x80, G2D_OP_STRETCH_LANCZOS3},
    };
    for (const Case& c : cases) {
        Make(g, 1, 30, 30, 0);
        Make(g, 3, 30, 30, 0);
        g.Blt(1, 2, 1, 2, 0, 0, 13, 11, G2D_OP_STRETCH, 27, 19, 0, c.bits);
        g.Blt(3, 2, 1, 2, 0, 0, 13, 11, c.op, 27, 19, 0, 0);
        EXPECT_EQ(All(g, 1), All(g, 3)) << "bits " << c.bits;
    }
    // A target of width or height 0 draws nothing.
    for (int32_t op : {G2D_OP_STRETCH, G2D_OP_STRETCH_BILINEAR, G2D_OP_STRETCH_BICUBIC, G2D_OP_STRETCH_LANCZOS3}) {
        Make(g, 1, 30, 30, kUntouched);
        g.Blt(1, 2, 0, 0, 0, 0, 13, 11, op, 0, 19, 0, 0x20);
        g.Blt(1, 2, 0, 0, 0, 0, 13, 11, op, 19, 0, 0, 0x20);
        EXPECT_EQ(All(g, 1), std::vector<uint32_t>(900, kUntouched)) << op;
    }
}

// The shapes every fast scaled copy is held against its reference walk on: both directions,
// odd ratios, scales just off 1, rectangles inside the source and at its edges, targets
// clipped by the destination, and tiny and thin sources.
struct Shape {
    int sw, sh, sx, sy, w, h, tw, th, dx, dy, dw, dh;
};
const Shape kShapes[] = {
    {16, 12, 0, 0, 16, 12, 32, 24, 0, 0, 32, 24},        // 2x up
    {16, 12, 0, 0, 16, 12, 8, 6, 0, 0, 8, 6},            // 0.5x down
    {17, 13, 0, 0, 17, 13, 23, 29, 0, 0, 23, 29},        // odd ratios
    {33, 21, 0, 0, 33, 21, 11, 5, 0, 0, 11, 5},          // odd shrink
    {40, 30, 0, 0, 40, 30, 41, 29, 0, 0, 41, 29},        // just above and just below 1
    {41, 29, 0, 0, 41, 29, 40, 30, 0, 0, 40, 30},        // the other way round
    {20, 20, 3, 5, 9, 7, 31, 11, 2, 1, 40, 15},          // a rectangle inside the source
    {20, 20, 11, 13, 9, 7, 14, 17, 0, 0, 14, 17},        // a rectangle that ends at the edges
    {20, 20, 11, 0, 9, 20, 5, 9, 0, 0, 5, 9},            // shrunk against the right edge only
    {10, 10, 0, 0, 10, 10, 25, 25, -7, -3, 20, 20},      // target clipped left and top
    {10, 10, 0, 0, 10, 10, 25, 25, 6, 9, 20, 20},        // target clipped right and bottom
    {1, 1, 0, 0, 1, 1, 5, 3, 0, 0, 5, 3},                // one source pixel
    {1, 9, 0, 0, 1, 9, 7, 4, 0, 0, 7, 4},                // one column
    {30, 2, 0, 0, 30, 2, 7, 9, 0, 0, 7, 9},              // thin source
    {2, 30, 0, 0, 2, 30, 9, 1, 0, 0, 9, 1},              // one target row
    {160, 90, 0, 0, 160, 90, 321, 179, 0, 0, 321, 179},  // large, odd target
    {250, 140, 0, 0, 250, 140, 125, 70, 0, 0, 125, 70},  // large, 0.5x
};

using ScaleFn = void (*)(G2D_SURFACE*, G2D_SURFACE*, const G2D_BLTPARAM*);

struct FastForm {
    const char* name;
    int32_t op;
    ScaleFn form;  // null: the kernel of op, through the dispatcher
    ScaleFn ref;
    bool avx2;  // runs only where the processor has AVX2
};

template <int F>
void RadialRef(G2D_SURFACE* d, G2D_SURFACE* s, const G2D_BLTPARAM* bp)
{
    G2D_StretchRadialRef(d, s, bp, F);
}
template <int F>
void RadialTable(G2D_SURFACE* d, G2D_SURFACE* s, const G2D_BLTPARAM* bp)
{
    G2D_StretchRadialTable(d, s, bp, F);
}
template <int F, bool Wide>
void RadialPath(G2D_SURFACE* d, G2D_SURFACE* s, const G2D_BLTPARAM* bp)
{
    G2D_StretchRadialFastPath(d, s, bp, F, Wide);
}

// The bilinear fast form with its rows in one form (SSE2, or AVX2 where it runs).
template <bool Wide>
void BilinearPath(G2D_SURFACE* d, G2D_SURFACE* s, const G2D_BLTPARAM* bp)
{
    const G2D_ALPHA_PATH was = G2D_GetAlphaPath();
    G2D_SetAlphaPath(Wide ? G2D_ALPHA_PATH_AVX2 : G2D_ALPHA_PATH_SSE2);
    G2D_StretchBilinearFast(d, s, bp);
    G2D_SetAlphaPath(was);
}

// The kernels as the dispatcher runs them, and each path of the fast forms by itself, so that
// both are held to the reference whichever the processor would choose.
const FastForm kForms[] = {
    {"bilinear", G2D_OP_STRETCH_BILINEAR, nullptr, G2D_StretchBilinearRef, false},
    {"bicubic", G2D_OP_STRETCH_BICUBIC, nullptr, RadialRef<G2D_RADIAL_BICUBIC>, false},
    {"lanczos-2", G2D_OP_STRETCH_LANCZOS2, nullptr, RadialRef<G2D_RADIAL_LANCZOS2>, false},
    {"lanczos-3", G2D_OP_STRETCH_LANCZOS3, nullptr, RadialRef<G2D_RADIAL_LANCZOS3>, false},
    {"bilinear sse2", 0, BilinearPath<false>, G2D_StretchBilinearRef, false},
    {"bilinear avx2", 0, BilinearPath<true>, G2D_StretchBilinearRef, true},
    {"bicubic sse2", 0, RadialPath<G2D_RADIAL_BICUBIC, false>, RadialRef<G2D_RADIAL_BICUBIC>, false},
    {"lanczos-2 sse2", 0, RadialPath<G2D_RADIAL_LANCZOS2, false>, RadialRef<G2D_RADIAL_LANCZOS2>, false},
    {"lanczos-3 sse2", 0, RadialPath<G2D_RADIAL_LANCZOS3, false>, RadialRef<G2D_RADIAL_LANCZOS3>, false},
    {"bicubic avx2", 0, RadialPath<G2D_RADIAL_BICUBIC, true>, RadialRef<G2D_RADIAL_BICUBIC>, true},
    {"lanczos-2 avx2", 0, RadialPath<G2D_RADIAL_LANCZOS2, true>, RadialRef<G2D_RADIAL_LANCZOS2>, true},
    {"lanczos-3 avx2", 0, RadialPath<G2D_RADIAL_LANCZOS3, true>, RadialRef<G2D_RADIAL_LANCZOS3>, true},
    {"bicubic table form", 0, RadialTable<G2D_RADIAL_BICUBIC>, RadialRef<G2D_RADIAL_BICUBIC>, false},
    {"lanczos-3 table form", 0, RadialTable<G2D_RADIAL_LANCZOS3>, RadialRef<G2D_RADIAL_LANCZOS3>, false},
};

// The form's output and the reference walk's, from the same source, over kUntouched.
void ExpectSameAsReference(CG2D& g, const FastForm& f, const Shape& s, const char* what)
{
    if (f.avx2 && !G2D_CpuHasAvx2()) return;
    Make(g, 1, s.dw, s.dh, kUntouched);
    Make(g, 3, s.dw, s.dh, kUntouched);
    const G2D_BLTPARAM bp = {s.dx, s.dy, s.sx, s.sy, s.w, s.h, f.op, s.tw, s.th, 0, 0};
    if (f.form) f.form(g.FindSurface(1), g.FindSurface(2), &bp);
    else g.Blt(1, 2, s.dx, s.dy, s.sx, s.sy, s.w, s.h, f.op, s.tw, s.th, 0, 0);
    f.ref(g.FindSurface(3), g.FindSurface(2), &bp);
    EXPECT_EQ(All(g, 1), All(g, 3)) << f.name << " " << what << ": " << s.sw << "x" << s.sh << " (" << s.sx << ","
                                    << s.sy << " " << s.w << "x" << s.h << ") -> " << s.tw << "x" << s.th << " at "
                                    << s.dx << "," << s.dy;
}

TEST(G2dOpsScale, FastFormsMatchTheReferenceWalk)
{
    if (!G2D_CpuHasAvx2()) std::printf("note: no AVX2 here, the wide radial path is not run\n");
    std::mt19937 rng(2027);
    CG2D g(64, 64, 32);
    for (const Shape& s : kShapes) {
        MakeRandom(g, 2, s.sw, s.sh, rng);
        for (const FastForm& f : kForms) ExpectSameAsReference(g, f, s, "shape");
    }
    // Extremes of the channel sums: all 255 and all 0 around sharp edges.
    std::vector<uint32_t> px(12 * 9);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i / 3) % 2 ? 0xFFFFFFFFu : 0u;
    MakeFrom(g, 2, 12, 9, px);
    for (const FastForm& f : kForms) ExpectSameAsReference(g, f, {12, 9, 0, 0, 12, 9, 31, 20, 0, 0, 31, 20}, "edges");
    // Random placements and sizes.
    for (int round = 0; round < 40; ++round) {
        Shape s;
        s.sw = 1 + static_cast<int>(rng() % 30);
        s.sh = 1 + static_cast<int>(rng() % 30);
        s.sx = static_cast<int>(rng() % s.sw);
        s.sy = static_cast<int>(rng() % s.sh);
        s.w = 1 + static_cast<int>(rng() % (s.sw - s.sx));
        s.h = 1 + static_cast<int>(rng() % (s.sh - s.sy));
        s.tw = 1 + static_cast<int>(rng() % 50);
        s.th = 1 + static_cast<int>(rng() % 50);
        s.dw = 1 + static_cast<int>(rng() % 50);
        s.dh = 1 + static_cast<int>(rng() % 50);
        s.dx = static_cast<int>(rng() % 40) - 20;
        s.dy = static_cast<int>(rng() % 40) - 20;
        MakeRandom(g, 2, s.sw, s.sh, rng);
        for (const FastForm& f : kForms) ExpectSameAsReference(g, f, s, "random");
    }
}

}  // namespace
