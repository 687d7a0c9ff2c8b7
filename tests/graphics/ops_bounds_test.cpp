// Every operation of the table against rectangles and parameters that leave its surfaces:
// nothing may be read or written outside a surface. The bytes of each pixel block around the
// pixels carry a pattern that must survive, and the sanitizers watch the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/g2d.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

const uint8_t kGuard = 0xA5;

void Guard(CG2D& g, uint32_t id)
{
    G2D_SURFACE* s = g.FindSurface(id);
    uint8_t* begin = reinterpret_cast<uint8_t*>(s->pixels);
    uint8_t* end = begin + static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4;
    std::memset(s->raw, kGuard, static_cast<size_t>(begin - s->raw));
    std::memset(end, kGuard, static_cast<size_t>(s->raw + s->pixelBytes - end));
}

bool GuardIntact(CG2D& g, uint32_t id)
{
    G2D_SURFACE* s = g.FindSurface(id);
    const uint8_t* begin = reinterpret_cast<uint8_t*>(s->pixels);
    const uint8_t* end = begin + static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4;
    for (const uint8_t* p = s->raw; p < begin; ++p)
        if (*p != kGuard) return false;
    for (const uint8_t* p = end; p < s->raw + s->pixelBytes; ++p)
        if (*p != kGuard) return false;
    return true;
}

int32_t Coord(std::mt19937& rng)
{
    static const int32_t extremes[] = {INT32_MIN, -100000, -7, -1, 0, 1, 3, 6, 100000, INT32_MAX};
    if (rng() % 4 == 0) return extremes[rng() % 10];
    return static_cast<int32_t>(rng() % 21) - 10;
}

int32_t Param(std::mt19937& rng)
{
    static const int32_t extremes[] = {INT32_MIN, -100000, -256, -255, -1,  0,    1,
                                       16,        100,     255,  256,  257, 1000, INT32_MAX};
    if (rng() % 3 == 0) return extremes[rng() % 14];
    return static_cast<int32_t>(rng() % 600) - 300;
}

TEST(G2dOpsBounds, NoOperationLeavesItsSurfaces)
{
    std::mt19937 rng(2024);
    CG2D g(16, 16, 32);
    for (int op = 0; op < G2D_OP_COUNT; ++op) {
        if (!g.GetKernel(op)) continue;
        for (int round = 0; round < 2000; ++round) {
            // Destination 6 x 9, source 7 x 5 (numbers 20, 21, 22 for the cross-fade's
            // neighbours, sized at random).
            MakeRandom(g, 1, 6, 9, rng);
            MakeRandom(g, 20, 7, 5, rng);
            MakeRandom(g, 21, static_cast<int>(rng() % 9), static_cast<int>(rng() % 9), rng);
            MakeRandom(g, 22, static_cast<int>(rng() % 9), static_cast<int>(rng() % 9), rng);
            for (uint32_t id : {1u, 20u, 21u, 22u}) Guard(g, id);
            const uint32_t src = (rng() % 5 == 0) ? 1u : 20u;  // sometimes onto itself
            int32_t p[4];
            for (int32_t& v : p) v = Param(rng);
            if (rng() % 2) p[0] = static_cast<int32_t>(rng() % 4);  // the mode selectors
            if (op == G2D_OP_ALPHA_STRETCH && rng() % 2) {
                p[0] = static_cast<int32_t>(rng() % 20);
                p[1] = static_cast<int32_t>(rng() % 20);
            }
            const int32_t clip = (rng() % 2) ? G2D_OP_CLIP : 0;
            g.SetClipRect(Coord(rng), Coord(rng), Coord(rng), Coord(rng));
            g.Blt(1, src, Coord(rng), Coord(rng), Coord(rng), Coord(rng), Coord(rng), Coord(rng), op | clip, p[0], p[1],
                  p[2], p[3]);
            for (uint32_t id : {1u, 20u, 21u, 22u})
                ASSERT_TRUE(GuardIntact(g, id)) << "op " << op << " round " << round;
        }
    }
}

// A rectangle that leaves its surfaces draws exactly what its part inside them draws.
TEST(G2dOpsBounds, TrimmedRectangleDrawsItsInsidePart)
{
    std::mt19937 rng(5);
    const int32_t ops[] = {G2D_OP_COPY, G2D_OP_BLEND_RGB, G2D_OP_ADD_SAT, G2D_OP_ALPHA, G2D_OP_GRAY};
    for (int32_t op : ops) {
        CG2D g(16, 16, 32);
        MakeRandom(g, 2, 6, 6, rng);
        MakeRandom(g, 1, 8, 8, rng);
        g.DuplicateSurface(3, 1);
        // Source from (-2, 3), 5 x 5: only columns 0..2 and rows 3..5 of the source exist.
        g.Blt(1, 2, 4, 1, -2, 3, 5, 5, op, 128, 64, 200, 100);
        g.Blt(3, 2, 6, 1, 0, 3, 3, 3, op, 128, 64, 200, 100);
        EXPECT_EQ(All(g, 1), All(g, 3)) << "op " << op;
    }
}

}  // namespace
