// Fixed checksums of every filter, geometry, scaling and warp operation over one deterministic
// input. The same numbers must come out of the native and the Windows build: the float
// arithmetic of the geometric operations (sines, arc tangents, square roots, the radial
// filters' weights) is the same in both.
#include <gtest/gtest.h>

#include <cstdio>

#include "graphics/g2d.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

// Fills a surface with a picture fixed wholly by its size and seed, so equal arguments give equal
// pixels in both builds. Changing any step here shifts every checksum in the table. The single
// index i over w * h relies on the rows lying end to end.
void MakePattern(CG2D& g, uint32_t id, int w, int h, uint32_t seed)
{
    g.CreateSurface(id, w, h);
    uint32_t* p = g.GetSurfaceBits(id);
    uint32_t s = seed;
    for (int i = 0; i < w * h; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition. The noise below comes from bit 8
        // upward, as the lowest bits of such a generator repeat after a few steps.
        s = s * 1664525u + 1013904223u;
        // Smooth gradients with some noise, so that the filters see edges and flat parts.
        const int x = i % w, y = i / w;
        // The XOR touches only the low three bits, so the value stays within a byte: at w = 48 the
        // last column gives 47 * 255 / 48 = 249 before the noise.
        const uint32_t r = static_cast<uint32_t>((x * 255) / w) ^ ((s >> 28) & 7);
        const uint32_t gg = static_cast<uint32_t>((y * 255) / h) ^ ((s >> 24) & 15);
        const uint32_t b = (s >> 8) & 0xFF;
        // Alpha carries no noise and climbs along the diagonal, from 0 at the top left to 82 * 255
        // / 84 = 248 at the bottom right of a 48 x 36 picture.
        const uint32_t a = static_cast<uint32_t>(((x + y) * 255) / (w + h));
        p[i] = Px(r, gg, b, a);
    }
}

// 32-bit FNV-1a over the pixels, each taken low byte first by shifting, so the host's byte order
// has no effect. The surface's size is not hashed.
uint32_t Fnv(const std::vector<uint32_t>& px)
{
    uint32_t h = 2166136261u;
    for (uint32_t v : px)
        for (int k = 0; k < 4; ++k) {
            h ^= (v >> (8 * k)) & 0xFF;
            h *= 16777619u;
        }
    return h;
}

TEST(G2dOpsChecksum, OutputsAreTheSameInBothBuilds)
{
    struct Case {
        const char* what;
        // What p0 to p3 hold depends on op: a target size for the scaled copies (48, 36 for
        // nearest), but a surface id for the comb (102).
        int32_t op, dx, dy, sx, sy, w, h, p0, p1, p2, p3;
        uint32_t sum;
    };
    const Case cases[] = {
        {"edge sobel", G2D_OP_EDGE, 0, 0, 0, 0, 48, 36, 3, 1, 0, 0, 0x48c6c82bu},
        {"edge set 6 gain 3", G2D_OP_EDGE, 2, 1, 3, 2, 40, 30, 6, 3, 0, 0, 0x96ed7274u},
        {"blur", G2D_OP_BLUR3X3, 0, 0, 0, 0, 48, 36, 0, 0, 0, 0, 0xd763eff2u},
        {"smooth 8", G2D_OP_SMOOTH, 0, 0, 0, 0, 48, 36, 30, 0, 0, 0, 0x136c83b3u},
        {"smooth 4", G2D_OP_SMOOTH, 1, 1, 0, 0, 40, 30, 70, 1, 0, 0, 0x40631171u},
        {"frame", G2D_OP_FRAME, 3, 2, 1, 1, 30, 20, 200, 100, 50, 4, 0xa02643a2u},
        {"red key", G2D_OP_RED_KEY, 0, 0, 0, 0, 48, 36, 0, 0, 0, 180, 0x1934cad1u},
        {"mirror", G2D_OP_MIRROR, 1, 2, 3, 1, 40, 30, 2, 0, 0, 0, 0x20835cfdu},
        {"mosaic", G2D_OP_MOSAIC, 0, 0, 0, 0, 48, 36, 5, 0, 0, 0, 0x836f09bdu},
        {"wave rows", G2D_OP_WAVE, 0, 0, 0, 0, 48, 36, 0, 7, 33, 0, 0xf7dacf3du},
        {"wave columns", G2D_OP_WAVE, 0, 0, 0, 0, 48, 36, 1, 5, 271, 0, 0xad0a5998u},
        {"rotate 33.33", G2D_OP_ROTATE, 5, -3, 0, 0, 1, 1, 3333, 24, 18, 0, 0x4cac289bu},
        {"rotate -123.45", G2D_OP_ROTATE, 0, 0, 0, 0, 1, 1, -12345, 20, 20, 0, 0x1b517a98u},
        {"quarter turn", G2D_OP_ROTATE90, 0, 0, 2, 3, 30, 20, 270, 0, 0, 0, 0x6dd17bf4u},
        {"nearest", G2D_OP_STRETCH, 0, 0, 3, 2, 37, 29, 48, 36, 0, 0, 0x5e0aad75u},
        {"bilinear up", G2D_OP_STRETCH_BILINEAR, 0, 0, 0, 0, 23, 17, 48, 36, 0, 0, 0x64ab27d6u},
        {"bilinear down", G2D_OP_STRETCH_BILINEAR, 0, 0, 0, 0, 48, 36, 19, 13, 0, 0, 0x27db65a3u},
        {"bicubic", G2D_OP_STRETCH_BICUBIC, 0, 0, 0, 0, 29, 21, 48, 36, 0, 0, 0xe9d71594u},
        {"lanczos 2", G2D_OP_STRETCH_LANCZOS2, 0, 0, 0, 0, 29, 21, 48, 36, 0, 0, 0xd967f86fu},
        {"lanczos 3", G2D_OP_STRETCH_LANCZOS3, 0, 0, 0, 0, 48, 36, 31, 23, 0, 0, 0x147dafb2u},
        {"blur by scaling", G2D_OP_BLUR_SCALE, 0, 0, 0, 0, 48, 36, 40, 1, 0, 0, 0xf394a61au},
        {"page turn", G2D_OP_PAGE_TURN, 0, 0, 0, 0, 48, 36, 63, 1, 0, 0, 0x5d1f5bb2u},
        {"displace", G2D_OP_DISPLACE, 0, 0, 0, 0, 48, 36, 15, -9, 0, 0, 0xa6389eddu},
        {"lens", G2D_OP_LENS, 0, 0, 0, 0, 36, 36, 7, 0, 0, 0, 0xf8edb85fu},
        {"polar", G2D_OP_POLAR, 0, 0, 0, 0, 48, 36, 21, 15, 0, 0, 0xa40d5e18u},
        {"comb", G2D_OP_COMB, 0, 0, 0, 4, 48, 28, 102, 0, 5, 0, 0x590cd62bu},
    };
    bool allMatch = true;
    for (const Case& c : cases) {
        // A new renderer for each case, because lens and polar maps and the displacement snapshot
        // outlive a call and would make a sum depend on the cases before it.
        CG2D g(64, 64, 32);
        MakePattern(g, 100, 48, 36, 1);  // the source
        // The page turn is given no id for this picture and finds it one above the source's, so
        // 101 must follow 100.
        MakePattern(g, 101, 48, 36, 2);  // the next picture of the page turn
        MakePattern(g, 102, 48, 36, 3);  // the comb's second picture
        MakePattern(g, 1, 48, 36, 4);    // the destination
        g.Blt(1, 100, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.op, c.p0, c.p1, c.p2, c.p3);
        const std::vector<uint32_t> out = All(g, 1);
        // Every case draws something.
        CG2D blank(64, 64, 32);
        // Same seed and size as the destination above, so this equals what the operation started
        // from.
        MakePattern(blank, 1, 48, 36, 4);
        EXPECT_NE(out, All(blank, 1)) << c.what;
        const uint32_t sum = Fnv(out);
        // A mismatch is recorded without leaving the loop, so one run reports every case that
        // differs.
        if (sum != c.sum) {
            allMatch = false;
            ADD_FAILURE() << c.what << ": checksum 0x" << std::hex << sum;
        }
    }
    if (!allMatch) {
        // The whole table, ready to compare between the builds.
        for (const Case& c : cases) {
            // This setup has to mirror the first loop's, seeds included, or the printed sums would
            // not be those that were compared.
            CG2D g(64, 64, 32);
            MakePattern(g, 100, 48, 36, 1);
            MakePattern(g, 101, 48, 36, 2);
            MakePattern(g, 102, 48, 36, 3);
            MakePattern(g, 1, 48, 36, 4);
            g.Blt(1, 100, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.op, c.p0, c.p1, c.p2, c.p3);
            std::printf("%-20s 0x%08xu\n", c.what, Fnv(All(g, 1)));
        }
    }
}

}  // namespace
