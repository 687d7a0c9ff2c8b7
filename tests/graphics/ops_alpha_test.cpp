// Golden pixels of the alpha draws and the tint, and the geometry of the wave, rotation and
// scaled draws; the scaled draw's kernel against its pixel-by-pixel walk.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/g2d.h"
#include "graphics/ops_alpha.h"
#include "graphics/ops_alpha_avx2.h"
#include "graphics/ops_rows.h"
#include "tools/lib/test_picture.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

struct PixelCase {
    const char* what;
    int32_t op, p0, p1, p2, p3;
    uint32_t d, s, expected;
};

TEST(G2dOpsAlpha, GoldenPixels)
{
    const uint32_t white = Px(255, 255, 255, 0x80);
    const PixelCase cases[] = {
        {"opaque source is exact", G2D_OP_ALPHA, 0, 0, 0, 0, white, Px(1, 2, 3, 255), Px(1, 2, 3, 0)},
        {"transparent black over white gives 254", G2D_OP_ALPHA, 0, 0, 0, 0, white, Px(0, 0, 0, 0),
         Px(254, 254, 254, 0)},
        {"transparent keeps destination alpha", G2D_OP_ALPHA, 0, 1, 0, 0, white, Px(0, 0, 0, 0),
         Px(254, 254, 254, 0x80)},
        {"transparent white over black gives 0", G2D_OP_ALPHA, 0, 0, 0, 0, Px(0, 0, 0, 9), Px(255, 255, 255, 0),
         Px(0, 0, 0, 0)},
        {"half alpha", G2D_OP_ALPHA, 0, 0, 0, 0, Px(200, 0, 100, 0), Px(100, 255, 100, 128),
         Px(100 + (100 * 127) / 256, 255 - (255 * 127 + 255) / 256, 100, 0)},
        {"offset -255 ignores source alpha", G2D_OP_ALPHA, -255, 0, 0, 0, white, Px(0, 0, 0, 255),
         Px(254, 254, 254, 0)},
        {"offset +255 makes it opaque", G2D_OP_ALPHA, 255, 0, 0, 0, white, Px(7, 8, 9, 0), Px(7, 8, 9, 0)},
        {"negated opaque source", G2D_OP_ALPHA_NEGATE, 0, 1, 0, 0, white, Px(10, 20, 30, 255), Px(245, 235, 225, 0x80)},
        {"negated transparent", G2D_OP_ALPHA_NEGATE, 0, 0, 0, 0, Px(0, 0, 0, 0), Px(255, 255, 255, 0), Px(0, 0, 0, 0)},
        {"add with full alpha saturates", G2D_OP_ALPHA_ADD, 0, 0, 0, 0, Px(100, 100, 100, 0x33), Px(200, 200, 200, 255),
         Px(255, 255, 255, 0x33)},
        {"add weighted by half alpha", G2D_OP_ALPHA_ADD, 0, -256, 256, 0, Px(10, 10, 10, 1), Px(200, 200, 200, 128),
         Px(110, 10, 210, 1)},
        {"sub with full alpha floors", G2D_OP_ALPHA_SUB, 0, 0, 0, 0, Px(100, 100, 100, 0x33), Px(200, 200, 200, 255),
         Px(0, 0, 0, 0)},
        {"sub weighted", G2D_OP_ALPHA_SUB, 0, -256, 0, 0, Px(250, 250, 250, 1), Px(100, 100, 100, 128),
         Px(200, 250, 200, 0)},
        {"test copy: alpha above 0 copies", G2D_OP_ALPHA_TEST_COPY, 0, 0, 0, 0, white, Px(1, 2, 3, 1), Px(1, 2, 3, 1)},
        {"test copy: alpha 0 stays", G2D_OP_ALPHA_TEST_COPY, 0, 0, 0, 0, white, Px(1, 2, 3, 0), white},
        {"test copy -128: 128 stays", G2D_OP_ALPHA_TEST_COPY, -128, 0, 0, 0, white, Px(1, 2, 3, 128), white},
        {"test copy -128: 129 copies", G2D_OP_ALPHA_TEST_COPY, -128, 0, 0, 0, white, Px(1, 2, 3, 129),
         Px(1, 2, 3, 129)},
        {"tint level 0 is the colour", G2D_OP_TINT, 10, 20, 30, 0, Px(200, 200, 200, 9), 0, Px(10, 20, 30, 0)},
        {"tint level 256 only clears alpha", G2D_OP_TINT, 10, 20, 30, 256, Px(200, 201, 202, 9), 0,
         Px(200, 201, 202, 0)},
        {"tint halfway", G2D_OP_TINT, 100, 255, 0, 128, Px(200, 0, 255, 9), 0, Px(150, 127, 127, 0)},
        {"wave of amplitude 0 is an alpha draw", G2D_OP_ALPHA_WAVE, 0, 0, 0, 0, white, Px(0, 0, 0, 0),
         Px(254, 254, 254, 0)},
    };
    CG2D g(8, 8, 32);
    for (const PixelCase& c : cases) {
        const uint32_t got = One(g, c.op, c.d, c.s, c.p0, c.p1, c.p2, c.p3);
        EXPECT_EQ(got, c.expected) << c.what << std::hex << ": got 0x" << got << " expected 0x" << c.expected;
    }
}

TEST(G2dOpsAlpha, TintWorksWithoutSource)
{
    CG2D g(8, 8, 32);
    Make(g, 1, 3, 3, Px(200, 200, 200, 9));
    g.Blt(1, 1234, 1, 1, 0, 0, 5, 5, G2D_OP_TINT, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 0, 0), Px(200, 200, 200, 9));
    EXPECT_EQ(Get(g, 1, 2, 2), Px(0, 0, 0, 0));
}

TEST(G2dOpsAlpha, CrossFadeBetweenTheTwoNeighbours)
{
    for (int progress : {0, 128, 255}) {
        CG2D g(8, 8, 32);
        Make(g, 1, 4, 4, Px(9, 9, 9, 9));
        Make(g, 10, 2, 2, 0);                     // S: the work surface
        Make(g, 11, 2, 2, Px(200, 100, 0, 255));  // faded from
        Make(g, 12, 2, 2, Px(0, 100, 200, 255));  // faded to
        g.Blt(1, 10, 1, 1, 55, 55, 2, 2, G2D_OP_CROSS_FADE, progress, 0, 0, 0);
        uint32_t expected;
        if (progress == 0) expected = Px(200, 100, 0, 0);
        else if (progress == 255) expected = Px(0, 100, 200, 0);
        else
            expected = Px(static_cast<uint32_t>(G2D_Mul(127, 200)), 100,
                          static_cast<uint32_t>(200 + G2D_Mul(127, -200)), 0);
        EXPECT_EQ(Get(g, 1, 1, 1), expected) << progress;
        EXPECT_EQ(Get(g, 1, 2, 2), expected) << progress;
        EXPECT_EQ(Get(g, 1, 0, 0), Px(9, 9, 9, 9));
        EXPECT_EQ(Get(g, 1, 3, 3), Px(9, 9, 9, 9));
    }
    // Without both neighbours, or with neighbours smaller than the rectangle: nothing.
    CG2D g(8, 8, 32);
    Make(g, 1, 4, 4, Px(9, 9, 9, 9));
    Make(g, 10, 2, 2, 0);
    Make(g, 11, 2, 2, Px(200, 100, 0, 255));
    g.Blt(1, 10, 0, 0, 0, 0, 2, 2, G2D_OP_CROSS_FADE, 0, 0, 0, 0);
    Make(g, 12, 1, 2, Px(200, 100, 0, 255));
    g.Blt(1, 10, 0, 0, 0, 0, 2, 2, G2D_OP_CROSS_FADE, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 0, 0), Px(9, 9, 9, 9));
}

TEST(G2dOpsAlpha, WaveShiftsRowsAndColumns)
{
    CG2D g(8, 8, 32);
    // Source 6 x 3, opaque pixels numbered by position.
    std::vector<uint32_t> px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) px.push_back(Px(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, 255));
    MakeFrom(g, 2, 6, 3, px);
    // Rows: row y uses angle y + 1 + p2; p2 = 89 gives row 0 sin 90 = 1 (shift 2), rows 1 and 2
    // sin 91 and 92 just under 1 (shift 1).
    Make(g, 1, 6, 3, Px(50, 50, 50, 7));
    g.Blt(1, 2, 0, 0, 0, 0, 6, 3, G2D_OP_ALPHA_WAVE, 0, 2, 89, 0);
    EXPECT_EQ(Get(g, 1, 1, 0), Px(50, 50, 50, 7));
    EXPECT_EQ(Get(g, 1, 2, 0), Px(0, 0, 0, 0));
    EXPECT_EQ(Get(g, 1, 5, 0), Px(3, 0, 0, 0));
    EXPECT_EQ(Get(g, 1, 0, 1), Px(50, 50, 50, 7));
    EXPECT_EQ(Get(g, 1, 1, 1), Px(0, 1, 0, 0));
    // Negative shift: angle -90 for row 0 reads the source from pixel 2.
    Make(g, 1, 6, 3, Px(50, 50, 50, 7));
    g.Blt(1, 2, 0, 0, 0, 0, 6, 1, G2D_OP_ALPHA_WAVE, 0, 2, -91, 0);
    EXPECT_EQ(Get(g, 1, 0, 0), Px(2, 0, 0, 0));
    EXPECT_EQ(Get(g, 1, 3, 0), Px(5, 0, 0, 0));
    EXPECT_EQ(Get(g, 1, 4, 0), Px(50, 50, 50, 7));
    // Columns: column x uses angle x + p2; p2 = 90 shifts column 0 down by 1.
    Make(g, 1, 6, 3, Px(50, 50, 50, 7));
    g.Blt(1, 2, 0, 0, 0, 0, 1, 3, G2D_OP_ALPHA_WAVE, 1, 1, 90, 0);
    EXPECT_EQ(Get(g, 1, 0, 0), Px(50, 50, 50, 7));
    EXPECT_EQ(Get(g, 1, 0, 1), Px(0, 0, 0, 0));
    EXPECT_EQ(Get(g, 1, 0, 2), Px(0, 1, 0, 0));
    // A shift as long as the line draws nothing; other modes draw nothing.
    Make(g, 1, 6, 3, Px(50, 50, 50, 7));
    g.Blt(1, 2, 0, 0, 0, 0, 6, 1, G2D_OP_ALPHA_WAVE, 0, 6, 89, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 6, 3, G2D_OP_ALPHA_WAVE, 2, 0, 0, 0);
    // Extreme phases and amplitudes: shifts far past the lines draw nothing.
    g.Blt(1, 2, 0, 0, 0, 0, 6, 3, G2D_OP_ALPHA_WAVE, 0, INT32_MAX, INT32_MAX, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 6, 3, G2D_OP_ALPHA_WAVE, 1, INT32_MIN, INT32_MAX, 0);
    for (uint32_t p : All(g, 1)) EXPECT_EQ(p, Px(50, 50, 50, 7));
}

TEST(G2dOpsAlpha, RotateDrawsOverTheWholeDestination)
{
    CG2D g(8, 8, 32);
    std::vector<uint32_t> px;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) px.push_back(Px(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, 255));
    MakeFrom(g, 2, 5, 5, px);
    // Angle 0 about (0, 0) with the corner at (10, 20): a plain alpha draw there.
    Make(g, 1, 20, 30, Px(50, 50, 50, 7));
    g.Blt(1, 2, 10, 20, 3, 3, 1, 1, G2D_OP_ALPHA_ROTATE, 0, 0, 0, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 10 && x < 15 && y >= 20 && y < 25;
            EXPECT_EQ(Get(g, 1, x, y), inside ? Px(static_cast<uint32_t>(x - 10), static_cast<uint32_t>(y - 20), 0, 7)
                                              : Px(50, 50, 50, 7));
        }
    // A quarter turn about (2, 2): destination (X, Y) samples source (4 - Y, X).
    Make(g, 1, 5, 5, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 1, 1, G2D_OP_ALPHA_ROTATE, 9000, 2, 2, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Get(g, 1, x, y), Px(static_cast<uint32_t>(4 - y), static_cast<uint32_t>(x), 0, 0))
                << x << "," << y;
}

TEST(G2dOpsAlpha, StretchNearestAndBilinear)
{
    CG2D g(8, 8, 32);
    MakeFrom(g, 2, 2, 2, {Px(1, 1, 1, 255), Px(2, 2, 2, 255), Px(3, 3, 3, 255), Px(4, 4, 4, 255)});
    Make(g, 1, 4, 4, Px(9, 9, 9, 9));
    g.Blt(1, 2, 0, 0, 0, 0, 2, 2, G2D_OP_ALPHA_STRETCH, 4, 4, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t v = static_cast<uint32_t>(1 + x / 2 + 2 * (y / 2));
            EXPECT_EQ(Get(g, 1, x, y), Px(v, v, v, 0));
        }

    // Bilinear 2 x 2 to 4 x 4 at the source's edges: a 2 x 2 main area, then the tails.
    MakeFrom(g, 3, 2, 2, {Px(0, 0, 0, 255), Px(100, 100, 100, 255), Px(200, 200, 200, 255), Px(50, 50, 50, 255)});
    Make(g, 1, 4, 4, 0);
    g.Blt(1, 3, 0, 0, 0, 0, 2, 2, G2D_OP_ALPHA_STRETCH, 4, 4, 0, G2D_SCALE_BILINEAR);
    const uint32_t expected[4][4] = {
        {0, 50, 100, 100},
        {100, 87, 75, 75},
        {200, 125, 50, 50},
        {200, 125, 50, 50},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t v = expected[y][x];
            EXPECT_EQ(Get(g, 1, x, y), Px(v, v, v, 0)) << x << "," << y;
        }

    // A rectangle inside the source interpolates with the pixels right of and below it.
    MakeFrom(g, 4, 3, 2,
             {Px(0, 0, 0, 255), Px(100, 100, 100, 255), Px(9, 9, 9, 255), Px(200, 200, 200, 255), Px(40, 40, 40, 255),
              Px(9, 9, 9, 255)});
    Make(g, 1, 4, 4, 0);
    g.Blt(1, 4, 0, 0, 0, 0, 1, 1, G2D_OP_ALPHA_STRETCH, 2, 2, 0, G2D_SCALE_BILINEAR);
    EXPECT_EQ(Get(g, 1, 0, 0), Px(0, 0, 0, 0));
    EXPECT_EQ(Get(g, 1, 1, 0), Px(50, 50, 50, 0));
    EXPECT_EQ(Get(g, 1, 0, 1), Px(100, 100, 100, 0));
    EXPECT_EQ(Get(g, 1, 1, 1), Px(85, 85, 85, 0));

    // Clipped and partly outside the destination: only the visible part is drawn.
    Make(g, 1, 4, 4, Px(9, 9, 9, 9));
    g.Blt(1, 2, -2, -2, 0, 0, 2, 2, G2D_OP_ALPHA_STRETCH, 4, 4, 0, 0);
    EXPECT_EQ(Get(g, 1, 0, 0), Px(4, 4, 4, 0));
    EXPECT_EQ(Get(g, 1, 1, 1), Px(4, 4, 4, 0));
    EXPECT_EQ(Get(g, 1, 2, 0), Px(9, 9, 9, 9));
    // Target below one pixel, or a source rectangle outside the source: nothing.
    Make(g, 1, 4, 4, Px(9, 9, 9, 9));
    g.Blt(1, 2, 0, 0, 0, 0, 2, 2, G2D_OP_ALPHA_STRETCH, 0, 4, 0, 0);
    g.Blt(1, 2, 0, 0, 1, 0, 2, 2, G2D_OP_ALPHA_STRETCH, 4, 4, 0, G2D_SCALE_BILINEAR);
    for (uint32_t p : All(g, 1)) EXPECT_EQ(p, Px(9, 9, 9, 9));
}

}  // namespace

namespace {

// A blit inside one surface whose rectangles overlap reads pixels that it wrote a moment
// before, in pixel order; the four-pixel SIMD rows must not read ahead there.
TEST(G2dOpsAlpha, OverlappingRectanglesInOneSurfaceGoInPixelOrder)
{
    std::mt19937 rng(8);
    for (int32_t op : {G2D_OP_ALPHA, G2D_OP_BLEND_RGB, G2D_OP_ADD_SAT}) {
        CG2D g(8, 8, 32);
        MakeRandom(g, 1, 13, 1, rng);
        std::vector<uint32_t> expected = All(g, 1);
        uint32_t* e = expected.data();
        if (op == G2D_OP_ALPHA) G2D_RowAlphaRef(e + 1, e, 12, 0, false, false);
        else if (op == G2D_OP_BLEND_RGB) G2D_RowBlendRgbRef(e + 1, e, 12, 100, 100, 100, false);
        else G2D_RowAddSatRef(e + 1, e, 12);
        const int32_t level = op == G2D_OP_BLEND_RGB ? 100 : 0;
        g.Blt(1, 1, 1, 0, 0, 0, 12, 1, op, level, level, level, 0);
        EXPECT_EQ(All(g, 1), expected) << "op " << op;
    }
}

TEST(G2dOpsAlpha, StretchKernelMatchesThePixelWalk)
{
    // Up and down, both filters, rectangles inside the source and ending at its right or bottom
    // edge (the tails), targets wider than the kernel's 512-pixel pieces, partly off the
    // destination on every side, and alpha offsets.
    struct Case {
        const char* what;
        int32_t srcW, srcH, sx, sy, w, h, tw, th, dx, dy, offset, flags;
    } cases[] = {
        {"2x up, bilinear, inside", 64, 48, 4, 4, 40, 30, 80, 60, 3, 5, 0, G2D_SCALE_BILINEAR},
        {"up to the edges: both tails", 64, 48, 24, 18, 40, 30, 123, 77, 0, 0, 0, G2D_SCALE_BILINEAR},
        {"down, bilinear, edges", 97, 61, 0, 0, 97, 61, 40, 25, 10, 10, 0, G2D_SCALE_BILINEAR},
        {"wide target over several pieces", 300, 20, 0, 0, 300, 20, 1100, 9, -50, 2, 0, G2D_SCALE_BILINEAR},
        {"off the left and top", 50, 50, 0, 0, 50, 50, 150, 150, -37, -41, 0, G2D_SCALE_BILINEAR},
        {"off the right and bottom", 50, 50, 5, 5, 45, 45, 150, 150, 60, 70, 0, G2D_SCALE_BILINEAR},
        {"nearest, up", 33, 21, 1, 2, 30, 19, 97, 55, 4, 4, 0, 0},
        {"nearest, down, offset", 120, 90, 0, 0, 120, 90, 47, 31, 0, 0, 60, 0},
        {"bilinear, negative offset", 40, 40, 0, 0, 40, 40, 90, 90, 1, 1, -90, G2D_SCALE_BILINEAR},
        {"one pixel wide source", 1, 30, 0, 0, 1, 30, 17, 45, 0, 0, 0, G2D_SCALE_BILINEAR},
    };
    const int32_t kDstW = 160, kDstH = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TEST_PICTURE_KIND kind : {TEST_PICTURE_FIGURE, TEST_PICTURE_RANDOM_ALPHA}) {
            CG2D g(kDstW, kDstH, 32);
            MakeFrom(g, 1, c.srcW, c.srcH, TestPicture_Make(c.srcW, c.srcH, kind, 3));
            std::mt19937 rng(static_cast<uint32_t>(c.tw * 7 + c.th));
            MakeRandom(g, 2, kDstW, kDstH, rng);
            g.CreateSurface(3, kDstW, kDstH);
            std::copy(g.GetSurfaceBits(2), g.GetSurfaceBits(2) + kDstW * kDstH, g.GetSurfaceBits(3));
            const G2D_BLTPARAM bp = {c.dx, c.dy, c.sx,     c.sy,   c.w, c.h, G2D_OP_ALPHA_STRETCH,
                                     c.tw, c.th, c.offset, c.flags};
            G2D_BltAlphaStretch(&g, g.FindSurface(2), g.FindSurface(1), &bp);
            G2D_BltAlphaStretchRef(g.FindSurface(3), g.FindSurface(1), &bp);
            const uint32_t* fast = g.GetSurfaceBits(2);
            const uint32_t* ref = g.GetSurfaceBits(3);
            ASSERT_TRUE(std::equal(fast, fast + kDstW * kDstH, ref)) << "picture kind " << kind;
        }
    }
}

TEST(G2dOpsAlpha, CrossFadeKernelMatchesItsThreeSteps)
{
    // The row-by-row kernel against the copy, mix and alpha draw run whole, over pictures with
    // alpha: S and the destination both compared, the rectangle partly off the destination,
    // S wider than the rectangle, and destinations that are one of the pictures.
    struct Case {
        const char* what;
        int32_t dstId, w, h, dx, dy, progress;
    } cases[] = {
        {"inside, halfway", 1, 40, 30, 5, 7, 128},
        {"progress 0 and off the left and top", 1, 40, 30, -9, -4, 0},
        {"progress 255 and off the right and bottom", 1, 40, 30, 30, 25, 255},
        {"rectangle narrower than S", 1, 23, 17, 2, 2, 77},
        {"destination is the picture faded from", 11, 40, 30, 3, 2, 90},
        {"destination is the picture faded to", 12, 40, 30, -2, 1, 200},
        {"empty rectangle", 1, 0, 30, 0, 0, 50},
    };
    const G2D_ALPHA_PATH chosen = G2D_GetAlphaPath();
    for (G2D_ALPHA_PATH path : {G2D_ALPHA_PATH_SSE2, G2D_ALPHA_PATH_AVX2})
        for (const Case& c : cases) {
            if (G2D_SetAlphaPath(path) != path) break;
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(path == G2D_ALPHA_PATH_AVX2 ? "AVX2" : "SSE2");
            CG2D fast(64, 48, 32), ref(64, 48, 32);
            for (CG2D* g : {&fast, &ref}) {
                std::mt19937 rng(5);
                MakeRandom(*g, 1, 64, 48, rng);
                MakeFrom(*g, 10, 48, 36, TestPicture_Make(48, 36, TEST_PICTURE_RANDOM_ALPHA, 1));
                MakeFrom(*g, 11, 44, 32, TestPicture_Make(44, 32, TEST_PICTURE_FIGURE, 2));
                MakeFrom(*g, 12, 40, 30, TestPicture_Make(40, 30, TEST_PICTURE_BANDS, 3));
            }
            const G2D_BLTPARAM bp = {c.dx, c.dy, 0, 0, c.w, c.h, G2D_OP_CROSS_FADE, c.progress, 0, 0, 0};
            G2D_BltCrossFade(&fast, fast.FindSurface(static_cast<uint32_t>(c.dstId)), fast.FindSurface(10), &bp);
            G2D_BltCrossFadeRef(&ref, ref.FindSurface(static_cast<uint32_t>(c.dstId)), ref.FindSurface(10), &bp);
            for (uint32_t id : {1u, 10u, 11u, 12u}) {
                int32_t w = 0, h = 0;
                fast.GetSurfaceSize(id, &w, &h);
                const uint32_t* a = fast.GetSurfaceBits(id);
                ASSERT_TRUE(std::equal(a, a + w * h, ref.GetSurfaceBits(id))) << "surface " << id;
            }
        }
    G2D_SetAlphaPath(chosen);
}

}  // namespace
