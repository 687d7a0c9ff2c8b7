// Warps, transitions and composites: lens and polar maps with their caches, displacement with
// its snapshot, blur by scaling, page turn and comb wipe.
#include <gtest/gtest.h>

#include <random>

#include "graphics/g2d.h"
#include "graphics/ops_warp.h"
#include "graphics/surf.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

TEST(G2dOpsWarp, LensMagnifiesTowardTheMiddle)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 8, 8);
    Make(g, 1, 8, 8, kUntouched);
    // Radius 4, depth 1: the lens reaches x^2 + y^2 < 15 -> r = 3. Worked out by hand:
    // (2, 0) from the middle has z = 3, k = 2 and samples (4 + 2 - 4/3, 4) = (5, 4);
    // (-2, -1) samples (3, 3); (2, 2) has z = 2, k = 1 and samples (5, 5).
    g.Blt(1, 2, 0, 0, 0, 0, 8, 8, G2D_OP_LENS, 1, 0, 0, 0);
    EXPECT_EQ(Where(Get(g, 1, 6, 4)), Where(Coord(5, 4)));
    EXPECT_EQ(Where(Get(g, 1, 2, 3)), Where(Coord(3, 3)));
    EXPECT_EQ(Where(Get(g, 1, 6, 6)), Where(Coord(5, 5)));
    EXPECT_EQ(Where(Get(g, 1, 4, 4)), Where(Coord(4, 4)));
    // Outside the lens the destination stays.
    EXPECT_EQ(Get(g, 1, 7, 4), kUntouched);
    EXPECT_EQ(Get(g, 1, 0, 0), kUntouched);
    // A depth at or beyond the radius leaves no lens.
    Make(g, 1, 8, 8, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 8, 8, G2D_OP_LENS, 4, 0, 0, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(64, kUntouched));
}

TEST(G2dOpsWarp, LensMapIsReusedForTheSameParametersAndRebuiltOtherwise)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 8, 8);
    Make(g, 1, 8, 8, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 8, 8, G2D_OP_LENS, 1, 0, 0, 0);
    // Point the middle's map entry at pixel (0, 0): a second draw with the same depth reads it.
    G2D_SURFACE* s = g.FindSurface(2);
    ASSERT_NE(s->cache, nullptr);
    int32_t* map = reinterpret_cast<int32_t*>(s->cache + sizeof(G2D_LENS_MAP_HEADER));
    map[4 * 8 + 4] = 0;
    g.Blt(1, 2, 0, 0, 0, 0, 8, 8, G2D_OP_LENS, 1, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 4, 4), Coord(0, 0));
    // Another depth builds the map again.
    g.Blt(1, 2, 0, 0, 0, 0, 8, 8, G2D_OP_LENS, 2, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 4, 4), Coord(4, 4));

    // The same depth with another radius, and on a source too small for the lens, draws what
    // a fresh renderer draws (the map must not be read with the old layout).
    MakeCoord(g, 2, 16, 12);
    for (int w : {8, 16, 6, 30}) {
        CG2D fresh(16, 16, 32);
        MakeCoord(fresh, 2, 16, 12);
        Make(fresh, 1, 16, 12, kUntouched);
        fresh.Blt(1, 2, 0, 0, 0, 0, w, w, G2D_OP_LENS, 1, 0, 0, 0);
        Make(g, 1, 16, 12, kUntouched);
        g.Blt(1, 2, 0, 0, 0, 0, w, w, G2D_OP_LENS, 1, 0, 0, 0);
        EXPECT_EQ(All(g, 1), All(fresh, 1)) << "w " << w;
    }
}

TEST(G2dOpsWarp, PolarUnwrap)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 8, 8);
    Make(g, 1, 10, 10, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 8, 8, G2D_OP_POLAR, 4, 4, 0, 0);
    // (destination x, y) -> (source x, y), from the angle about (4, 4) and the distance.
    struct Case {
        int x, y, sx, sy;
    };
    const Case cases[] = {{7, 4, 6, 3}, {4, 6, 4, 2}, {1, 4, 2, 3}, {4, 1, 0, 3},
                          {0, 0, 1, 5}, {6, 2, 7, 2}, {4, 4, 6, 0}, {7, 7, 5, 4}};
    for (const Case& c : cases) EXPECT_EQ(Where(Get(g, 1, c.x, c.y)), Where(Coord(c.sx, c.sy))) << c.x << "," << c.y;
    // Only the w x h corner of the destination is written.
    EXPECT_EQ(Get(g, 1, 8, 0), kUntouched);
    EXPECT_EQ(Get(g, 1, 0, 8), kUntouched);
}

TEST(G2dOpsWarp, PolarMapFollowsItsParametersAndSharesTheCacheWithTheLens)
{
    CG2D g(16, 16, 32);
    std::mt19937 rng(4);
    MakeRandom(g, 2, 12, 12, rng);
    const std::vector<uint32_t> source = All(g, 2);
    struct Step {
        int32_t op, w, h, p0, p1;
    };
    // Centre moves, size changes, and the lens and the polar map take turns in one cache.
    const Step steps[] = {{G2D_OP_POLAR, 8, 8, 4, 4},  {G2D_OP_POLAR, 8, 8, 3, 4},   {G2D_OP_POLAR, 12, 6, 3, 4},
                          {G2D_OP_LENS, 12, 12, 2, 0}, {G2D_OP_POLAR, 12, 12, 6, 6}, {G2D_OP_LENS, 12, 12, 2, 0},
                          {G2D_OP_POLAR, 12, 12, 6, 6}};
    for (const Step& st : steps) {
        CG2D fresh(16, 16, 32);
        MakeFrom(fresh, 2, 12, 12, source);
        Make(fresh, 1, 12, 12, kUntouched);
        fresh.Blt(1, 2, 0, 0, 0, 0, st.w, st.h, st.op, st.p0, st.p1, 0, 0);
        Make(g, 1, 12, 12, kUntouched);
        g.Blt(1, 2, 0, 0, 0, 0, st.w, st.h, st.op, st.p0, st.p1, 0, 0);
        EXPECT_EQ(All(g, 1), All(fresh, 1)) << "op " << st.op << " " << st.w << "x" << st.h << " at " << st.p0;
    }
}

TEST(G2dOpsWarp, DisplacementReadsItsSnapshot)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 1, 8, 4);
    const std::vector<uint32_t> picture = All(g, 1);
    // Alpha 128 everywhere reproduces the snapshot (the destination as it was).
    Make(g, 2, 8, 4, Px(0, 0, 0, 128));
    g.Blt(1, 2, 0, 0, 0, 0, 8, 4, G2D_OP_DISPLACE, 100, 100, 0, 0);
    EXPECT_EQ(All(g, 1), picture);
    // Alpha 255 with gain 100 takes the pixel 127 to the right, held at the last column; the
    // snapshot made by the first call is used, not the destination as it is now.
    g.FillSurface(1, 1, 2, 3, 4);
    Make(g, 2, 8, 4, Px(0, 0, 0, 255));
    g.Blt(1, 2, 0, 0, 0, 0, 8, 4, G2D_OP_DISPLACE, 100, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(g, 1, x, y), Coord(7, y)) << x << "," << y;
    // Gain 50 in y with alpha 0: (0 - 128) x 50 / 100 = -64 rows, held at row 0.
    Make(g, 2, 8, 4, Px(0, 0, 0, 0));
    g.Blt(1, 2, 2, 1, 0, 0, 3, 2, G2D_OP_DISPLACE, 0, 50, 0, 0);
    EXPECT_EQ(Get(g, 1, 2, 1), Coord(2, 0));
    EXPECT_EQ(Get(g, 1, 4, 2), Coord(4, 0));
    EXPECT_EQ(Get(g, 1, 5, 2), Coord(7, 2));  // outside the rectangle: from the earlier call
    // A destination of another size takes a new snapshot.
    MakeCoord(g, 3, 5, 5);
    Make(g, 2, 5, 5, Px(0, 0, 0, 128));
    g.Blt(3, 2, 0, 0, 0, 0, 5, 5, G2D_OP_DISPLACE, 100, 100, 0, 0);
    EXPECT_EQ(Get(g, 3, 4, 4), Coord(4, 4));
    int32_t w = 0, h = 0;
    ASSERT_EQ(g.GetSurfaceSize(SURF_TEMP_DISPLACE, &w, &h), 0);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 5);
}

TEST(G2dOpsWarp, BlurByScalingShrinksAndEnlargesAndKeepsAlpha)
{
    CG2D g(64, 64, 32);
    std::mt19937 rng(9);
    MakeRandom(g, 2, 64, 48, rng);
    Make(g, 1, 64, 48, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 64, 48, G2D_OP_BLUR_SCALE, 50, 0, 0, 0);
    // The same as a bilinear shrink to 32 x 24 and back, with the source's alpha.
    Make(g, 10, 32, 24, 0);
    Make(g, 11, 64, 48, 0);
    g.Blt(10, 2, 0, 0, 0, 0, 64, 48, G2D_OP_STRETCH_BILINEAR, 32, 24, 0, 0);
    g.Blt(11, 10, 0, 0, 0, 0, 32, 24, G2D_OP_STRETCH_BILINEAR, 64, 48, 0, 0);
    g.Blt(11, 2, 0, 0, 0, 0, 64, 48, G2D_OP_CHANNEL_COPY, 3, 0, 0, 0);
    EXPECT_EQ(All(g, 1), All(g, 11));
    const std::vector<uint32_t> src = All(g, 2), out = All(g, 1);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(A(out[i]), A(src[i])) << i;
    // One more round blurs further; the temporary surface is gone afterwards.
    Make(g, 3, 64, 48, 0);
    g.Blt(3, 2, 0, 0, 0, 0, 64, 48, G2D_OP_BLUR_SCALE, 50, 1, 0, 0);
    g.Blt(10, 11, 0, 0, 0, 0, 64, 48, G2D_OP_STRETCH_BILINEAR, 32, 24, 0, 0);
    g.Blt(11, 10, 0, 0, 0, 0, 32, 24, G2D_OP_STRETCH_BILINEAR, 64, 48, 0, 0);
    g.Blt(11, 2, 0, 0, 0, 0, 64, 48, G2D_OP_CHANNEL_COPY, 3, 0, 0, 0);
    EXPECT_EQ(All(g, 3), All(g, 11));
    EXPECT_EQ(g.FindSurface(SURF_TEMP_BLUR), nullptr);
}

TEST(G2dOpsWarp, PageTurnFromTheSourceToTheNextPicture)
{
    CG2D g(64, 64, 32);
    std::mt19937 rng(12);
    MakeRandom(g, 20, 16, 6, rng);  // the source
    MakeRandom(g, 21, 16, 6, rng);  // the next picture
    const std::vector<uint32_t> cur = All(g, 20), next = All(g, 21);
    auto column = [](const std::vector<uint32_t>& px, int x) {
        std::vector<uint32_t> c;
        for (int y = 0; y < 6; ++y) c.push_back(px[static_cast<size_t>(y * 16 + x)]);
        return c;
    };
    for (int32_t bilinear : {0, 1}) {
        Make(g, 1, 16, 6, 0);
        g.Blt(1, 20, 0, 0, 0, 0, 16, 6, G2D_OP_PAGE_TURN, 0, bilinear, 0, 0);
        EXPECT_EQ(All(g, 1), cur);
        g.Blt(1, 20, 0, 0, 0, 0, 16, 6, G2D_OP_PAGE_TURN, 100, bilinear, 0, 0);
        EXPECT_EQ(All(g, 1), next);
        // Half way: the next picture's left page beside the source's right page.
        Make(g, 1, 16, 6, 0);
        g.Blt(1, 20, 0, 0, 0, 0, 16, 6, G2D_OP_PAGE_TURN, 50, bilinear, 0, 0);
        for (int x = 0; x < 16; ++x) EXPECT_EQ(column(All(g, 1), x), column(x < 8 ? next : cur, x)) << x;
    }
    // A quarter: m = 4 columns of the next picture, then the source's left half squeezed to
    // 4 columns (nearest: every other column), then the source's right half.
    Make(g, 1, 16, 6, 0);
    g.Blt(1, 20, 0, 0, 0, 0, 16, 6, G2D_OP_PAGE_TURN, 25, 0, 0, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(column(All(g, 1), x), column(next, x)) << x;
    for (int x = 4; x < 8; ++x) EXPECT_EQ(column(All(g, 1), x), column(cur, (x - 4) * 2)) << x;
    for (int x = 8; x < 16; ++x) EXPECT_EQ(column(All(g, 1), x), column(cur, x)) << x;
    // Without a next picture nothing is drawn.
    MakeRandom(g, 30, 16, 6, rng);
    Make(g, 1, 16, 6, kUntouched);
    g.Blt(1, 30, 0, 0, 0, 0, 16, 6, G2D_OP_PAGE_TURN, 50, 0, 0, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(96, kUntouched));
}

TEST(G2dOpsWarp, CombWipeLineByLine)
{
    CG2D g(64, 64, 32);
    Make(g, 2, 3, 14, Px(1, 1, 1));   // source
    Make(g, 40, 3, 14, Px(2, 2, 2));  // second picture
    // A band of 10 rows from row 2: which band rows come from the source at each progress.
    struct Case {
        int32_t progress;
        std::vector<int> fromSource;
    };
    const Case cases[] = {
        {0, {}}, {1, {1}}, {2, {1, 3, 8}}, {3, {1, 3, 5, 6, 8}}, {6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        Make(g, 1, 3, 14, kUntouched);
        g.Blt(1, 2, 0, 0, 0, 2, 3, 10, G2D_OP_COMB, 40, 0, c.progress, 0);
        for (int y = 0; y < 14; ++y) {
            bool src = y < 2 || y >= 12;
            for (int j : c.fromSource) src |= y == 2 + j;
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Get(g, 1, x, y), src ? Px(1, 1, 1) : Px(2, 2, 2))
                    << "progress " << c.progress << " row " << y;
        }
    }
    // Columns: the band is the rectangle's columns.
    Make(g, 2, 10, 2, Px(1, 1, 1));
    Make(g, 40, 10, 2, Px(2, 2, 2));
    Make(g, 1, 10, 2, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 10, 2, G2D_OP_COMB, 40, 1, 2, 0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(Get(g, 1, x, 1), (x == 1 || x == 3 || x == 8) ? Px(1, 1, 1) : Px(2, 2, 2)) << x;
    // Surfaces of different sizes, or a missing second picture: nothing.
    Make(g, 40, 10, 3, Px(2, 2, 2));
    Make(g, 1, 10, 2, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 10, 2, G2D_OP_COMB, 40, 1, 2, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 10, 2, G2D_OP_COMB, 41, 1, 2, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(20, kUntouched));
}

}  // namespace
