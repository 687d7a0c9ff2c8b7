// Golden pixels of the colour corrections, and the rebuilding rules of their lazily built
// tables.
#include <gtest/gtest.h>

#include "graphics/g2d.h"
#include "graphics/ops_color.h"
#include "graphics/random.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

// Runs colour corrections on very small surfaces and compares the pixels with values worked out by
// hand. Golden rows each get their own CG2D, so no row inherits a table built by an earlier one.
// The posterise and tone-curve tests do the reverse: they keep one CG2D across calls, since what a
// table remembers is their subject, and their calls must stay in the order written. The noise test
// needs the generator and the test's own model of it seeded alike before each Blt.
struct PixelCase {
    const char* what;
    int32_t op, p0, p1, p2, p3;
    uint32_t d, s, expected;
};

// Several rows pin rounding and limits. Gamma 100 acts as exponent 0.5: 255 x sqrt(64 / 255) =
// 127.7 is cut to 127; -100 squares, so 128 gives 64. Fine gamma reaches the same values with 200
// and 50. Hue 400 must clamp, because wrapping to 40 would give orange instead of red. Grey takes
// its alpha switch from p0 and sepia from p3: 1 keeps the source alpha, 0 clears it.
TEST(G2dOpsColor, GoldenPixels)
{
    // 128 / 255 is 50.2 percent, a lightness of 50, so thresholds 49 and 50 lie on either side of
    // the comparison; equality counts as black.
    const uint32_t grey128 = Px(128, 128, 128, 200);
    const PixelCase cases[] = {
        {"threshold below lightness: white", G2D_OP_THRESHOLD, 49, 0, 0, 0, 0, grey128, Px(255, 255, 255, 0)},
        {"threshold at lightness: black", G2D_OP_THRESHOLD, 50, 0, 0, 0, 0, grey128, 0},
        {"negative threshold: black", G2D_OP_THRESHOLD, -1, 0, 0, 0, 0, Px(255, 255, 255, 0), 0},
        {"gamma 0 keeps the ends", G2D_OP_GAMMA, 0, 0, 0, 0, 0, Px(255, 0, 255, 9), Px(255, 0, 255, 0)},
        {"gamma brightens and darkens", G2D_OP_GAMMA, 100, -100, 0, 0, 0, Px(64, 128, 0, 9), Px(127, 64, 0, 0)},
        {"fine gamma doubles exponent", G2D_OP_GAMMA_FINE, 200, 100, 50, 1, 0, Px(64, 255, 128, 9),
         Px(127, 255, 64, 9)},
        {"fine gamma clears alpha", G2D_OP_GAMMA_FINE, 100, 100, 100, 0, 0, Px(255, 0, 0, 9), Px(255, 0, 0, 0)},
        {"contrast 64..191: 128 stays", G2D_OP_CONTRAST, 64, 191, 0, 0, 0, Px(128, 160, 0, 5), Px(128, 191, 64, 0)},
        {"contrast 0..255 is the identity", G2D_OP_CONTRAST, 0, 255, 0, 0, 0, Px(1, 128, 254, 5), Px(1, 128, 254, 0)},
        {"offset clamps each byte", G2D_OP_OFFSET, 100, -100, 0, -255, 0, Px(200, 50, 7, 255), Px(255, 0, 7, 0)},
        {"grey of green", G2D_OP_GRAY, 1, 0, 0, 0, 0, Px(0, 255, 0, 44), Px(150, 150, 150, 44)},
        {"grey of red, alpha cleared", G2D_OP_GRAY, 0, 0, 0, 0, 0, Px(255, 0, 0, 44), Px(76, 76, 76, 0)},
        {"sepia of white", G2D_OP_SEPIA, 255, 200, 150, 1, 0, Px(255, 255, 255, 3), Px(255, 200, 150, 3)},
        {"sepia of black, alpha cleared", G2D_OP_SEPIA, 255, 200, 150, 0, 0, Px(0, 0, 0, 3), 0},
        {"posterise 2 levels", G2D_OP_POSTERIZE, 2, 0, 0, 0, 0, Px(127, 128, 255, 6), Px(0, 255, 255, 6)},
        {"posterise 1 level", G2D_OP_POSTERIZE, 1, 0, 0, 0, 0, Px(127, 128, 255, 6), Px(0, 0, 0, 6)},
        {"hsl zero offsets keep red", G2D_OP_HSL, 0, 0, 0, 0, 0, Px(255, 0, 0, 6), Px(255, 0, 0, 0)},
        {"hsl hue 400 clamps to 360", G2D_OP_HSL, 400, 0, 0, 0, 0, Px(255, 0, 0, 6), Px(255, 0, 0, 0)},
        {"hsl hue 120 turns red green", G2D_OP_HSL, 120, 0, 0, 0, 0, Px(255, 0, 0, 6), Px(0, 255, 0, 0)},
        {"hsl no saturation", G2D_OP_HSL, 0, -100, 0, 0, 0, Px(255, 0, 0, 6), Px(127, 127, 127, 0)},
        {"hsl full lightness", G2D_OP_HSL, 0, 0, 50, 0, 0, Px(255, 0, 0, 6), Px(255, 255, 255, 0)},
        {"noise level 256 copies", G2D_OP_NOISE, 256, 256, 256, 0, 0, Px(1, 2, 3, 4), Px(1, 2, 3, 4)},
        {"tone sine keeps the ends", G2D_OP_TONE_CURVE, 1, 0, 0, 0, 0, Px(255, 0, 255, 8), Px(255, 0, 255, 8)},
        {"tone exponential 0 is black", G2D_OP_TONE_CURVE, 0, 0, 0, 0, 0, Px(255, 99, 255, 8), Px(0, 0, 0, 8)},
    };
    for (const PixelCase& c : cases) {
        CG2D g(8, 8, 32);  // a fresh renderer: lazily built tables from scratch
        // A row lists the parameters before the pixels, but One takes the pixels d and s first.
        const uint32_t got = One(g, c.op, c.d, c.s, c.p0, c.p1, c.p2, c.p3);
        EXPECT_EQ(got, c.expected) << c.what << std::hex << ": got 0x" << got << " expected 0x" << c.expected;
    }
}

// Hue is in degrees, saturation and lightness in whole percent. Exact return holds for these five
// colours because they fall on whole steps; a middle grey need not survive, since lightness 50
// without saturation comes back as 127 in the golden row.
TEST(G2dOpsColor, HslRoundTripOfPrimaries)
{
    struct {
        int r, g, b, h, s, l;
    } table[] = {
        {255, 0, 0, 0, 100, 50},    {0, 255, 0, 120, 100, 50}, {0, 0, 255, 240, 100, 50},
        {255, 255, 255, 0, 0, 100}, {0, 0, 0, 0, 0, 0},
    };
    for (const auto& t : table) {
        int h, s, l;
        G2D_RgbToHsl(t.r, t.g, t.b, &h, &s, &l);
        EXPECT_EQ(h, t.h);
        EXPECT_EQ(s, t.s);
        EXPECT_EQ(l, t.l);
        int r, g, b;
        G2D_HslToRgb(h, s, l, &r, &g, &b);
        EXPECT_EQ(r, t.r);
        EXPECT_EQ(g, t.g);
        EXPECT_EQ(b, t.b);
    }
}

TEST(G2dOpsColor, AutoLevelAroundTheMedian)
{
    // Grey pixels 10, 20, 30, 40: the running total passes half (2) at bin 30 with an excess of
    // 1, which is not below half of that bin's count, so the median is 29.
    CG2D g(8, 8, 32);
    // The four different alphas show that the levelling carries the source alpha through
    // unchanged.
    MakeFrom(g, 2, 4, 1, {Px(10, 10, 10, 1), Px(20, 20, 20, 2), Px(30, 30, 30, 3), Px(40, 40, 40, 4)});
    Make(g, 1, 4, 1, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 4, 1, G2D_OP_AUTO_LEVEL, 0, 0, 0, 0);
    // lo = 0x7F000 / 28 = 18578, hi = 0x7F000 / 226 = 2301.
    EXPECT_EQ(Get(g, 1, 0, 0), Px(45, 45, 45, 1));
    // Below the median the value is scaled by lo in 12-bit fixed point and cut: 20 x 18578 >> 12 =
    // 90, not 91.
    EXPECT_EQ(Get(g, 1, 1, 0), Px(90, 90, 90, 2));
    // From here the upper slope applies, starting at 128: 30 adds (30 - 29) x 2301 >> 12 = 0, and
    // 40 adds 11 x 2301 >> 12 = 6.
    EXPECT_EQ(Get(g, 1, 2, 0), Px(128, 128, 128, 3));
    EXPECT_EQ(Get(g, 1, 3, 0), Px(134, 134, 134, 4));
    // A shift moves the split point and stays within 2..254.
    g.Blt(1, 2, 0, 0, 0, 0, 4, 1, G2D_OP_AUTO_LEVEL, 1000, 0, 0, 0);
    // The shift of 1000 stops at split point 254, so 40 now lies on the lower slope with divisor
    // 254 - 1 = 253: 40 x 2056 >> 12 = 20.
    EXPECT_EQ(R(Get(g, 1, 3, 0)), static_cast<uint32_t>((40 * (0x7F000 / 253)) >> 12));
}

TEST(G2dOpsColor, OffsetInPlaceUsesTheDestinationRectangle)
{
    CG2D g(8, 8, 32);
    MakeFrom(g, 1, 2, 1, {Px(10, 10, 10, 10), Px(20, 20, 20, 20)});
    g.Blt(1, 1, 1, 0, 0, 0, 1, 1, G2D_OP_OFFSET, 5, 5, 5, 5);  // sx is not used in place
    EXPECT_EQ(Get(g, 1, 0, 0), Px(10, 10, 10, 10));
    // 20 + 5 shows that the pixel at the destination was read; reading the one at sx = 0 would
    // have given 15.
    EXPECT_EQ(Get(g, 1, 1, 0), Px(25, 25, 25, 25));
}

// The test's own model of the generator. The state advances first, wrapping modulo 2^32, and the
// result is bits 16 to 30 of the new state, so the seed itself is never returned.
uint32_t Lcg(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
}

TEST(G2dOpsColor, NoiseDrawsFromTheThreadGenerator)
{
    CG2D g(8, 8, 32);
    Make(g, 1, 3, 2, 0xFFFFFFFFu);
    MakeFrom(g, 2, 3, 2, {Px(0, 0, 0), Px(255, 255, 255), Px(10, 200, 30), Px(1, 2, 3), Px(4, 5, 6), Px(7, 8, 9)});
    uint32_t state = 4321;
    G2D_SeedRandom(4321);
    g.Blt(1, 2, 0, 0, 0, 0, 3, 2, G2D_OP_NOISE, 0, 0, 0, 0);  // grey noise
    for (int i = 0; i < 6; ++i) {
        // One draw per pixel, in row order, shared by the three channels. A second draw per pixel
        // or another walking order would put every later value out of step.
        const uint32_t n = Lcg(state) & 255;
        EXPECT_EQ(g.GetSurfaceBits(1)[i], Px(n, n, n, 0));
    }
    // Both sequences restart here, so this half does not depend on how many numbers the first Blt
    // drew.
    G2D_SeedRandom(99);
    state = 99;
    g.Blt(1, 2, 0, 0, 0, 0, 3, 2, G2D_OP_NOISE, 128, 0, 256, 0);  // mixed with the source
    const uint32_t* s = g.GetSurfaceBits(2);
    for (int i = 0; i < 6; ++i) {
        const int n = static_cast<int>(Lcg(state) & 255);
        // Levels run from 0, pure noise, to 256, pure source: red is mixed half and half, green
        // stays noise, blue is the source. The difference can be negative, and using G2D_Mul here
        // gives the same rounding as the expected blend.
        const int r = n + G2D_Mul(128, static_cast<int>(R(s[i])) - n);
        EXPECT_EQ(g.GetSurfaceBits(1)[i], Px(static_cast<uint32_t>(r), static_cast<uint32_t>(n), B(s[i]), 0));
    }
}

// All four calls share one map, and only a level count of at least 1 replaces it. With 4 levels
// the outputs are 85 apart, so 1, 127 and 200 become 0, 85 and 255; the call with -3 must still
// show that map.
TEST(G2dOpsColor, PosterizeKeepsItsMapBelowOneLevel)
{
    CG2D g(8, 8, 32);
    // Never built: the map is the identity.
    EXPECT_EQ(One(g, G2D_OP_POSTERIZE, 0, Px(1, 127, 200, 5), 0), Px(1, 127, 200, 5));
    EXPECT_EQ(One(g, G2D_OP_POSTERIZE, 0, Px(1, 127, 200, 5), 4), Px(0, 85, 255, 5));
    EXPECT_EQ(One(g, G2D_OP_POSTERIZE, 0, Px(1, 127, 200, 5), -3), Px(0, 85, 255, 5));
    // With 256 levels each byte value has a level of its own, so the rebuilt map is the identity
    // again.
    EXPECT_EQ(One(g, G2D_OP_POSTERIZE, 0, Px(1, 127, 200, 5), 256), Px(1, 127, 200, 5));
}

// The rebuild is decided per channel by its strength alone, so a change of curve type goes
// unnoticed until a strength changes too. The sine call must come first to fill all three tables.
TEST(G2dOpsColor, ToneCurvesRebuildOnlyWhatChanged)
{
    CG2D g(8, 8, 32);
    const uint32_t probe = Px(128, 128, 128, 0);
    const uint32_t sine = One(g, G2D_OP_TONE_CURVE, 0, probe, 1, 5, 5, 5);
    // Exponential with the same channel strengths: no channel parameter changed.
    EXPECT_EQ(One(g, G2D_OP_TONE_CURVE, 0, probe, 0, 5, 5, 5), sine);
    // Only green changes: red and blue keep the sine curve.
    const uint32_t mixed = One(g, G2D_OP_TONE_CURVE, 0, probe, 0, 5, 300, 5);
    // A rebuilt red table would show: by the formula below, strength 5 turns 128 into about 6.
    EXPECT_EQ(R(mixed), R(sine));
    EXPECT_EQ(B(mixed), B(sine));
    EXPECT_NE(G(mixed), G(sine));
    // (1 - e^(-128 x 300 / 25500)) x 255 = 198.3
    EXPECT_EQ(G(mixed), 198u);
}

}  // namespace
