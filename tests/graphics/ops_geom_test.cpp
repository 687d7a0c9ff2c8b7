// Geometry of the mirror, mosaic, wave and rotations, read from a coordinate-encoded source:
// each source pixel holds its own (x, y), so a wrong output names the pixel it came from.
#include <gtest/gtest.h>

#include "graphics/g2d.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

TEST(G2dOpsGeom, MirrorModes)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 8, 6);
    for (int mode = 0; mode < 3; ++mode) {
        // The 4 x 3 rectangle at (2, 1) of the source lands at (1, 2) of the destination.
        Make(g, 1, 7, 6, kUntouched);
        g.Blt(1, 2, 1, 2, 2, 1, 4, 3, G2D_OP_MIRROR, mode, 0, 0, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                uint32_t want = kUntouched;
                if (x >= 1 && x < 5 && y >= 2 && y < 5) {
                    int rx = x - 1, ry = y - 2;
                    if (mode != 1) rx = 3 - rx;
                    if (mode != 0) ry = 2 - ry;
                    want = Coord(2 + rx, 1 + ry);
                }
                EXPECT_EQ(Where(Get(g, 1, x, y)), Where(want)) << "mode " << mode << " at " << x << "," << y;
            }
    }
    // Mode 2 of a 2 x 2 swaps the diagonal corners; another mode draws nothing.
    Make(g, 1, 2, 2, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 2, 2, G2D_OP_MIRROR, 2, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 0, 0), Coord(1, 1));
    EXPECT_EQ(Get(g, 1, 1, 1), Coord(0, 0));
    EXPECT_EQ(Get(g, 1, 1, 0), Coord(0, 1));
    Make(g, 1, 2, 2, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 2, 2, G2D_OP_MIRROR, 3, 0, 0, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(4, kUntouched));
}

TEST(G2dOpsGeom, MirrorTwiceIsACopy)
{
    CG2D g(16, 16, 32);
    std::mt19937 rng(11);
    MakeRandom(g, 2, 9, 7, rng);
    for (int mode = 0; mode < 3; ++mode) {
        Make(g, 3, 9, 7, 0);
        Make(g, 4, 9, 7, 0);
        g.Blt(3, 2, 0, 0, 0, 0, 9, 7, G2D_OP_MIRROR, mode, 0, 0, 0);
        EXPECT_NE(All(g, 3), All(g, 2));
        g.Blt(4, 3, 0, 0, 0, 0, 9, 7, G2D_OP_MIRROR, mode, 0, 0, 0);
        EXPECT_EQ(All(g, 4), All(g, 2)) << "mode " << mode;
    }
}

TEST(G2dOpsGeom, MirrorPartlyOutsideKeepsItsAxis)
{
    // A rectangle that hangs over the destination's left edge mirrors about the same axis as
    // the whole one would; only the pixels inside are written.
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 6, 1);
    Make(g, 1, 6, 1, kUntouched);
    g.Blt(1, 2, -2, 0, 0, 0, 6, 1, G2D_OP_MIRROR, 0, 0, 0, 0);
    // Destination x = -2 + 5 - sx; x 0..3 show source 3, 2, 1, 0.
    EXPECT_EQ(Get(g, 1, 0, 0), Coord(3, 0));
    EXPECT_EQ(Get(g, 1, 3, 0), Coord(0, 0));
    EXPECT_EQ(Get(g, 1, 4, 0), kUntouched);
}

TEST(G2dOpsGeom, MosaicBlocksAndStrips)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 12, 12);
    // 10 x 10 with blocks of 4: full blocks sample their top-left + (2, 2), the 2-pixel strips
    // at the right and bottom and the 2 x 2 corner their own top-left.
    Make(g, 1, 12, 12, kUntouched);
    g.Blt(1, 2, 1, 1, 1, 1, 10, 10, G2D_OP_MOSAIC, 4, 0, 0, 0);
    auto expected = [](int rx, int ry) {
        const int bx = rx / 4 * 4, by = ry / 4 * 4;
        const bool full = bx < 8 && by < 8;
        return Coord(1 + bx + (full ? 2 : 0), 1 + by + (full ? 2 : 0));
    };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 10;
            const uint32_t want = inside ? expected(x - 1, y - 1) : kUntouched;
            EXPECT_EQ(Where(Get(g, 1, x, y)), Where(want)) << x << "," << y;
        }
    EXPECT_EQ(Get(g, 1, 10, 10), Coord(9, 9));  // the corner: source (8, 8) of the rectangle
    // Blocks of 1 copy; a block size below 1 draws nothing.
    Make(g, 1, 12, 12, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 12, 12, G2D_OP_MOSAIC, 1, 0, 0, 0);
    EXPECT_EQ(All(g, 1), All(g, 2));
    Make(g, 1, 12, 12, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 12, 12, G2D_OP_MOSAIC, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 5, 5), kUntouched);
}

TEST(G2dOpsGeom, WaveShiftsRowsAndColumns)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 8, 8);
    // Amplitude 0 is a copy.
    Make(g, 1, 8, 8, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 8, 8, G2D_OP_WAVE, 0, 0, 17, 0);
    EXPECT_EQ(All(g, 1), All(g, 2));
    // Rows: row y uses the angle y + 1 + p2. With p2 = 89 row 0 is at 90 degrees and shifts
    // right by the full amplitude 3; with p2 = 269 it shifts left by 3.
    Make(g, 1, 8, 1, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 2, 8, 1, G2D_OP_WAVE, 0, 3, 89, 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(g, 1, x, 0), x < 3 ? kUntouched : Coord(x - 3, 2)) << x;
    Make(g, 1, 8, 1, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 2, 8, 1, G2D_OP_WAVE, 0, 3, 269, 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(g, 1, x, 0), x < 5 ? Coord(x + 3, 2) : kUntouched) << x;
    // Columns: column x uses the angle x + p2; column 0 at 90 degrees moves down by 2.
    Make(g, 1, 1, 8, kUntouched);
    g.Blt(1, 2, 0, 0, 4, 0, 1, 8, G2D_OP_WAVE, 1, 2, 90, 0);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(Get(g, 1, 0, y), y < 2 ? kUntouched : Coord(4, y - 2)) << y;
    // A shift as long as the line copies nothing; another mode draws nothing.
    Make(g, 1, 8, 1, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 8, 1, G2D_OP_WAVE, 0, 8, 89, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(8, kUntouched));
    g.Blt(1, 2, 0, 0, 0, 0, 8, 1, G2D_OP_WAVE, 2, 3, 89, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(8, kUntouched));
}

TEST(G2dOpsGeom, RotateByZeroIsACopyAndQuarterTurnsAboutTheCentre)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 5, 4);
    // Angle 0 with (dx, dy) = (0, 0): the source at the top-left, the rest unchanged; clipping
    // never applies.
    Make(g, 1, 7, 6, kUntouched);
    g.SetClipRect(0, 0, 1, 1);
    g.Blt(1, 2, 0, 0, 3, 3, 1, 1, G2D_OP_ROTATE | G2D_OP_CLIP, 0, 0, 0, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(Where(Get(g, 1, x, y)), Where(x < 5 && y < 4 ? Coord(x, y) : kUntouched)) << x << "," << y;
    // (dx, dy) moves the source's top-left.
    Make(g, 1, 7, 6, kUntouched);
    g.Blt(1, 2, 2, 1, 0, 0, 1, 1, G2D_OP_ROTATE, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 2, 1), Coord(0, 0));
    EXPECT_EQ(Get(g, 1, 6, 4), Coord(4, 3));
    EXPECT_EQ(Get(g, 1, 1, 1), kUntouched);
    // 90 degrees about (2, 2): cos gives 0 and sin 32768, so destination (X, Y) samples the
    // source at (4 - Y, X).
    MakeCoord(g, 2, 5, 5);
    Make(g, 1, 5, 5, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 1, 1, G2D_OP_ROTATE, 9000, 2, 2, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Where(Get(g, 1, x, y)), Where(Coord(4 - y, x))) << x << "," << y;
}

TEST(G2dOpsGeom, QuarterTurnIntoACorner)
{
    CG2D g(16, 16, 32);
    MakeCoord(g, 2, 3, 2);
    // 90: source (x, y) to (y, H - 1 - x); the destination position is not used.
    Make(g, 1, 4, 10, kUntouched);
    g.Blt(1, 2, 3, 3, 0, 0, 3, 2, G2D_OP_ROTATE90, 90, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 0, 9), Coord(0, 0));
    EXPECT_EQ(Get(g, 1, 1, 7), Coord(2, 1));
    EXPECT_EQ(Get(g, 1, 1, 9), Coord(0, 1));
    EXPECT_EQ(Get(g, 1, 0, 7), Coord(2, 0));
    EXPECT_EQ(Get(g, 1, 2, 9), kUntouched);
    EXPECT_EQ(Get(g, 1, 0, 6), kUntouched);
    // 270: to (W - 1 - y, x).
    Make(g, 1, 4, 10, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 3, 2, G2D_OP_ROTATE90, 270, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 3, 0), Coord(0, 0));
    EXPECT_EQ(Get(g, 1, 2, 2), Coord(2, 1));
    EXPECT_EQ(Get(g, 1, 1, 0), kUntouched);
    // Other angles draw nothing; a source larger than the corner is cut at the surface.
    Make(g, 1, 4, 10, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 3, 2, G2D_OP_ROTATE90, 180, 0, 0, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(40, kUntouched));
    MakeCoord(g, 2, 6, 6);
    Make(g, 1, 2, 3, kUntouched);
    g.Blt(1, 2, 0, 0, 0, 0, 6, 6, G2D_OP_ROTATE90, 90, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 1, 0), Coord(2, 1));
    EXPECT_EQ(Get(g, 1, 0, 2), Coord(0, 0));
}

}  // namespace
