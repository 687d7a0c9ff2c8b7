// Golden pixels of the neighbourhood filters, the frame and the red key.
#include <gtest/gtest.h>

#include "graphics/g2d.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

// A 3 x 3 neighbourhood with a different picture in each channel, so that every operator set
// gives a non-trivial result in at least one of them.
const uint8_t kRed[9] = {255, 0, 255, 0, 255, 0, 255, 0, 255};
const uint8_t kGreen[9] = {5, 30, 8, 20, 12, 10, 3, 40, 6};
const uint8_t kBlue[9] = {90, 80, 70, 60, 50, 40, 30, 20, 5};

std::vector<uint32_t> Neighbourhood()
{
    std::vector<uint32_t> px;
    for (int i = 0; i < 9; ++i) px.push_back(Px(kRed[i], kGreen[i], kBlue[i], static_cast<uint32_t>(i * 10)));
    return px;
}

TEST(G2dOpsFilter, EdgeOperatorSetsAndGains)
{
    struct Case {
        int set, gain;
        uint32_t r, g, b;
    };
    // Worked out from the operator tables by hand: negative sums clamp to 0, each of gx and gy
    // to 255 before the magnitude, and the magnitude to 255.
    const Case cases[] = {
        {0, 1, 255, 2, 31},  {0, -1, 0, 28, 0},  {0, 2, 255, 4, 63}, {1, 1, 0, 6, 49},   {1, -1, 0, 30, 0},
        {1, 2, 0, 12, 98},   {2, 1, 0, 6, 0},    {2, -1, 0, 4, 196}, {2, 2, 0, 12, 0},   {3, 1, 0, 16, 0},
        {3, -1, 0, 14, 255}, {3, 2, 0, 32, 0},   {4, 1, 0, 52, 0},   {4, -1, 255, 0, 0}, {4, 2, 0, 104, 0},
        {5, 1, 0, 26, 0},    {5, -1, 255, 0, 5}, {5, 2, 0, 52, 0},   {6, 1, 0, 130, 5},  {6, -1, 255, 0, 0},
        {6, 2, 0, 255, 10},
    };
    CG2D g(8, 8, 32);
    MakeFrom(g, 2, 3, 3, Neighbourhood());
    for (const Case& c : cases) {
        Make(g, 1, 3, 3, 0x12345678u);
        g.Blt(1, 2, 0, 0, 0, 0, 3, 3, G2D_OP_EDGE, c.set, c.gain, 0, 0);
        // The centre gets the magnitudes and the centre's alpha (40); the border stays.
        EXPECT_EQ(Get(g, 1, 1, 1), Px(c.r, c.g, c.b, 40)) << "set " << c.set << " gain " << c.gain;
        for (int i = 0; i < 9; ++i) {
            if (i == 4) continue;
            EXPECT_EQ(Get(g, 1, i % 3, i / 3), 0x12345678u) << "set " << c.set;
        }
    }
    // An unknown set draws nothing.
    Make(g, 1, 3, 3, 0x12345678u);
    g.Blt(1, 2, 0, 0, 0, 0, 3, 3, G2D_OP_EDGE, 7, 1, 0, 0);
    EXPECT_EQ(Get(g, 1, 1, 1), 0x12345678u);
}

TEST(G2dOpsFilter, EdgeOfFlatAreaAndStep)
{
    CG2D g(8, 8, 32);
    // A flat area: 0 inside, border untouched.
    Make(g, 2, 5, 4, Px(77, 88, 99, 55));
    Make(g, 1, 5, 4, Px(1, 2, 3, 4));
    g.Blt(1, 2, 0, 0, 0, 0, 5, 4, G2D_OP_EDGE, 0, 1, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(Get(g, 1, x, y), inside ? Px(0, 0, 0, 55) : Px(1, 2, 3, 4)) << x << "," << y;
        }
    // A vertical step from 255 (columns 0 to 1) to 0 gives 255 at the last bright column; the
    // rising step gives 0 there because the negative sum clamps.
    std::vector<uint32_t> fall, rise;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            fall.push_back(x < 2 ? Px(255, 255, 255) : Px(0, 0, 0));
            rise.push_back(x < 2 ? Px(0, 0, 0) : Px(255, 255, 255));
        }
    MakeFrom(g, 2, 4, 3, fall);
    Make(g, 1, 4, 3, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 4, 3, G2D_OP_EDGE, 0, 1, 0, 0);
    EXPECT_EQ(Get(g, 1, 1, 1), Px(255, 255, 255));
    EXPECT_EQ(Get(g, 1, 2, 1), Px(0, 0, 0));
    MakeFrom(g, 2, 4, 3, rise);
    g.Blt(1, 2, 0, 0, 0, 0, 4, 3, G2D_OP_EDGE, 0, 1, 0, 0);
    EXPECT_EQ(Get(g, 1, 1, 1), Px(0, 0, 0));
    // A rectangle lower than 3 rows writes nothing.
    Make(g, 1, 4, 3, 9);
    g.Blt(1, 2, 0, 0, 0, 0, 4, 2, G2D_OP_EDGE, 0, 1, 0, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(12, 9u));
}

TEST(G2dOpsFilter, BlurWeights)
{
    CG2D g(8, 8, 32);
    // A flat 255 comes out at (255 x 4027) >> 12 = 250 inside, alpha 0.
    Make(g, 2, 4, 4, Px(255, 255, 255, 255));
    Make(g, 1, 4, 4, 7);
    g.Blt(1, 2, 0, 0, 0, 0, 4, 4, G2D_OP_BLUR3X3, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 1, 1), Px(250, 250, 250, 0));
    EXPECT_EQ(Get(g, 1, 2, 2), Px(250, 250, 250, 0));
    EXPECT_EQ(Get(g, 1, 0, 0), 7u);
    EXPECT_EQ(Get(g, 1, 3, 2), 7u);
    // One bright pixel spreads with the corner, edge and centre weights 303, 499 and 819.
    Make(g, 2, 5, 5, 0);
    g.GetSurfaceBits(2)[12] = Px(255, 0, 0);
    Make(g, 1, 5, 5, 7);
    g.Blt(1, 2, 0, 0, 0, 0, 5, 5, G2D_OP_BLUR3X3, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 1, 1), Px(18, 0, 0));
    EXPECT_EQ(Get(g, 1, 2, 1), Px(31, 0, 0));
    EXPECT_EQ(Get(g, 1, 2, 2), Px(50, 0, 0));
    EXPECT_EQ(Get(g, 1, 3, 2), Px(31, 0, 0));
    // Another weight set draws nothing.
    Make(g, 1, 5, 5, 7);
    g.Blt(1, 2, 0, 0, 0, 0, 5, 5, G2D_OP_BLUR3X3, 1, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 2, 2), 7u);
}

TEST(G2dOpsFilter, BlurMatchesThePlainSumOverRandomInputs)
{
    std::mt19937 rng(31);
    CG2D g(64, 64, 32);
    const int wt[9] = {303, 499, 303, 499, 819, 499, 303, 499, 303};
    for (int round = 0; round < 10; ++round) {
        const int w = 3 + static_cast<int>(rng() % 30), h = 3 + static_cast<int>(rng() % 10);
        MakeRandom(g, 2, w, h, rng);
        Make(g, 1, w, h, 0x01020304u);
        g.Blt(1, 2, 0, 0, 0, 0, w, h, G2D_OP_BLUR3X3, 0, 0, 0, 0);
        const std::vector<uint32_t> s = All(g, 2);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                uint32_t want = 0;
                for (int sh = 0; sh < 24; sh += 8) {
                    int sum = 0;
                    for (int k = 0; k < 9; ++k)
                        sum += wt[k] * static_cast<int>(
                                           (s[static_cast<size_t>((y + k / 3 - 1) * w + x + k % 3 - 1)] >> sh) & 0xFF);
                    want |= static_cast<uint32_t>(sum >> 12) << sh;
                }
                ASSERT_EQ(Get(g, 1, x, y), want) << x << "," << y;
            }
    }
}

TEST(G2dOpsFilter, SmoothWeightsAtCornersEdgesAndInside)
{
    CG2D g(8, 8, 32);
    // 3 x 3, red channel 0..80 in steps of 10, alpha set everywhere.
    std::vector<uint32_t> px;
    for (int i = 0; i < 9; ++i) px.push_back(Px(static_cast<uint32_t>(i * 10), 0, 0, 200));
    MakeFrom(g, 2, 3, 3, px);
    // Centre weight 100 per cent copies the colours and clears alpha.
    Make(g, 1, 3, 3, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 3, 3, G2D_OP_SMOOTH, 100, 1, 0, 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g.GetSurfaceBits(1)[i], Px(static_cast<uint32_t>(i * 10), 0, 0, 0));
    // Centre weight 0, four neighbours: the corner is the mean of its two neighbours (2048
    // each), an edge pixel takes 1365 from each of three (the centre the remaining 1), the
    // middle 1024 from each of four.
    Make(g, 1, 3, 3, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 3, 3, G2D_OP_SMOOTH, 0, 1, 0, 0);
    EXPECT_EQ(R(Get(g, 1, 0, 0)), (10u + 30u) / 2);
    EXPECT_EQ(R(Get(g, 1, 1, 0)), static_cast<uint32_t>((1365 * (0 + 20 + 40) + 1 * 10) >> 12));
    EXPECT_EQ(R(Get(g, 1, 1, 1)), 40u);
    // Eight neighbours: the corner weighs 1365 for each of three and 1 for itself.
    g.Blt(1, 2, 0, 0, 0, 0, 3, 3, G2D_OP_SMOOTH, 0, 0, 0, 0);
    EXPECT_EQ(R(Get(g, 1, 0, 0)), static_cast<uint32_t>((1365 * (10 + 30 + 40) + 1 * 0) >> 12));
    EXPECT_EQ(R(Get(g, 1, 1, 1)), static_cast<uint32_t>((512 * (0 + 10 + 20 + 30 + 50 + 60 + 70 + 80) + 0) >> 12));
    // A one-pixel-wide rectangle has only its vertical neighbours; a lone pixel keeps its colour.
    Make(g, 1, 3, 3, 0);
    g.Blt(1, 2, 0, 0, 1, 0, 1, 3, G2D_OP_SMOOTH, 0, 1, 0, 0);
    EXPECT_EQ(R(Get(g, 1, 0, 0)), 40u);
    EXPECT_EQ(R(Get(g, 1, 0, 1)), (10u + 70u) / 2);
    g.Blt(1, 2, 2, 2, 1, 1, 1, 1, G2D_OP_SMOOTH, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 2, 2), Px(40, 0, 0, 0));
}

TEST(G2dOpsFilter, FrameBorderThickness)
{
    CG2D g(16, 16, 32);
    Make(g, 2, 10, 5, Px(9, 9, 9, 9));
    // Thickness 5 on a 10 x 5 rectangle is held to min(5, 10) >> 1 = 2; the colour's alpha is 0.
    Make(g, 1, 12, 7, 0xEEEEEEEEu);
    g.Blt(1, 2, 1, 1, 0, 0, 10, 5, G2D_OP_FRAME, 10, 20, 30, 5);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t want = 0xEEEEEEEEu;
            if (x >= 1 && x <= 10 && y >= 1 && y <= 5) {
                const int rx = x - 1, ry = y - 1;
                const bool band = ry < 2 || ry >= 3 || rx < 2 || rx >= 8;
                want = band ? Px(10, 20, 30, 0) : Px(9, 9, 9, 9);
            }
            EXPECT_EQ(Get(g, 1, x, y), want) << x << "," << y;
        }
    // A thicker rectangle keeps its middle; thickness 0 is a plain copy.
    Make(g, 2, 6, 6, Px(9, 9, 9, 9));
    Make(g, 1, 6, 6, 0);
    g.Blt(1, 2, 0, 0, 0, 0, 6, 6, G2D_OP_FRAME, 10, 20, 30, 1);
    EXPECT_EQ(Get(g, 1, 0, 3), Px(10, 20, 30, 0));
    EXPECT_EQ(Get(g, 1, 5, 3), Px(10, 20, 30, 0));
    EXPECT_EQ(Get(g, 1, 3, 5), Px(10, 20, 30, 0));
    EXPECT_EQ(Get(g, 1, 1, 1), Px(9, 9, 9, 9));
    g.Blt(1, 2, 0, 0, 0, 0, 6, 6, G2D_OP_FRAME, 10, 20, 30, 0);
    EXPECT_EQ(All(g, 1), std::vector<uint32_t>(36, Px(9, 9, 9, 9)));
}

TEST(G2dOpsFilter, RedKey)
{
    CG2D g(8, 8, 32);
    struct Case {
        const char* what;
        int32_t p3;
        uint32_t d, s, expected;
    };
    const Case cases[] = {
        // Radius 127 at 100 per cent: pure red is distance 0, f = 1, the destination goes to
        // pure blue with the source's alpha.
        {"pure red", 100, Px(100, 100, 100, 1), Px(255, 0, 0, 77), Px(0, 0, 255, 77)},
        {"far from red is copied", 100, Px(100, 100, 100, 1), Px(0, 255, 0, 77), Px(0, 255, 0, 77)},
        // Distance 100 x 100 = 10000 against a limit of 16130: f = 0.38004..., blue
        // 100 + trunc(155 f) = 158, green and red 100 + trunc(-100 f) = 62.
        {"near red", 100, Px(100, 100, 100, 1), Px(255, 100, 0, 5), Px(62, 62, 158, 5)},
        // Radius 0 leaves a limit of 1: only pure red is keyed.
        {"radius 0 keys pure red", 0, Px(100, 100, 100, 1), Px(255, 0, 0, 5), Px(0, 0, 255, 5)},
        {"radius 0 copies the rest", 0, Px(100, 100, 100, 1), Px(254, 0, 0, 5), Px(254, 0, 0, 5)},
    };
    for (const Case& c : cases) EXPECT_EQ(One(g, G2D_OP_RED_KEY, c.d, c.s, 0, 0, 0, c.p3), c.expected) << c.what;
}

}  // namespace
