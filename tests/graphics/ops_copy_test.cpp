// Golden pixels of the copies, blends, packed additions and subtractions, channel copies,
// format conversion, colour key, fill and negative.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/g2d.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

// Checks the operations that need no colour model: most cases are single pixels in a table run by
// RunTable, and the rest are small surfaces where position or memory layout matters. Surfaces are
// filled beforehand with a recognisable value, so a pixel that should stay untouched can be told
// from one that was written. The format tests view the same pixel memory as 16-bit values or
// bytes, because the surfaces themselves are created without a depth.
struct PixelCase {
    const char* what;
    int32_t op, p0, p1, p2, p3;
    uint32_t d, s, expected;
};

// The rows share one CG2D, unlike the colour tests, so a row added here must not depend on tables
// or settings that an earlier row may have left behind.
void RunTable(const PixelCase* cases, size_t n)
{
    CG2D g(8, 8, 32);
    for (size_t i = 0; i < n; ++i) {
        const PixelCase& c = cases[i];
        // The pixels d and s go before the parameters here, although a row lists them last.
        const uint32_t got = One(g, c.op, c.d, c.s, c.p0, c.p1, c.p2, c.p3);
        EXPECT_EQ(got, c.expected) << c.what << std::hex << ": got 0x" << got << " expected 0x" << c.expected;
    }
}

// Blend levels weigh the destination: 0 gives the source, 256 keeps d, and 128 cuts 127.5 to 127.
// The scaled operations use (256 + p) / 256 of the source instead, so -256 adds nothing, 0 adds it
// once and 256 twice. Quarter averaging keeps three parts of d: 150 + 25 = 175. In the saturating
// pair only colour saturates; alpha wraps, as in 200 + 100 = 44 and 0 - 1 = 255. The colour key
// compares colour without alpha, so 99 does not prevent a match.
TEST(G2dOpsCopy, GoldenPixels)
{
    const PixelCase cases[] = {
        {"blend mean of black over white, alpha cleared", G2D_OP_BLEND_RGB, 128, 128, 128, 0, Px(255, 255, 255, 255),
         Px(0, 0, 0, 0), Px(127, 127, 127, 0)},
        {"blend level 0 is the source", G2D_OP_BLEND_RGB, 0, 0, 0, 1, Px(1, 2, 3, 4), Px(10, 20, 30, 40),
         Px(10, 20, 30, 40)},
        {"blend level 256 keeps the destination", G2D_OP_BLEND_RGB, 256, 256, 256, 1, Px(1, 2, 3, 4),
         Px(10, 20, 30, 40), Px(1, 2, 3, 4)},
        {"blend per channel, alpha with the red level", G2D_OP_BLEND_RGB, 256, 0, 128, 1, Px(200, 100, 50, 60),
         Px(10, 20, 30, 40), Px(200, 20, 40, 60)},
        {"blend mixes alpha by the red level", G2D_OP_BLEND_RGB, 128, 0, 0, 1, Px(255, 0, 0, 255), Px(0, 0, 0, 0),
         Px(127, 0, 0, 127)},
        {"average half: 255 and 254 give 254", G2D_OP_AVERAGE, 0, 0, 0, 0, Px(255, 255, 255, 200),
         Px(254, 254, 254, 100), Px(254, 254, 254, 0)},
        {"average quarter", G2D_OP_AVERAGE, 1, 0, 0, 0, Px(200, 200, 200, 9), Px(100, 100, 100, 9),
         Px(175, 175, 175, 0)},
        {"average other mode: nothing", G2D_OP_AVERAGE, 2, 0, 0, 0, Px(1, 2, 3, 4), Px(9, 9, 9, 9), Px(1, 2, 3, 4)},
        {"add scaled saturates, alpha stays", G2D_OP_ADD_SCALED, 0, -128, -256, 0, Px(100, 100, 100, 33),
         Px(200, 200, 200, 0), Px(255, 200, 100, 33)},
        {"add scaled doubled", G2D_OP_ADD_SCALED, 256, 256, 256, 0, Px(10, 10, 10, 0), Px(100, 100, 100, 0),
         Px(210, 210, 210, 0)},
        {"add saturating per channel", G2D_OP_ADD_SAT, 0, 0, 0, 0, Px(10, 10, 200, 0), Px(10, 10, 100, 0),
         Px(20, 20, 255, 0)},
        {"add saturating, alpha wraps", G2D_OP_ADD_SAT, 0, 0, 0, 0, Px(200, 0, 0, 100), Px(100, 0, 0, 100),
         Px(255, 0, 0, 200)},
        {"add alpha past 255 wraps", G2D_OP_ADD_SAT, 0, 0, 0, 0, Px(0, 0, 0, 200), Px(0, 0, 0, 100), Px(0, 0, 0, 44)},
        {"sub scaled floors at 0, alpha cleared", G2D_OP_SUB_SCALED, 0, -128, 256, 0, Px(100, 100, 250, 77),
         Px(200, 100, 100, 0), Px(0, 50, 50, 0)},
        {"sub saturating", G2D_OP_SUB_SAT, 0, 0, 0, 0, Px(10, 200, 10, 0), Px(20, 100, 20, 1), Px(0, 100, 0, 255)},
        {"negate, alpha from the source", G2D_OP_NEGATE, 0, 0, 0, 0, Px(1, 1, 1, 1), Px(10, 20, 30, 40),
         Px(245, 235, 225, 40)},
        {"channel copy colour", G2D_OP_CHANNEL_COPY, 0, 0, 0, 0, Px(1, 2, 3, 4), Px(10, 20, 30, 40), Px(10, 20, 30, 4)},
        {"channel copy blue into alpha", G2D_OP_CHANNEL_COPY, 1, 0, 0, 0, Px(1, 2, 3, 4), Px(10, 20, 30, 40),
         Px(1, 2, 3, 30)},
        {"channel copy alpha into colour", G2D_OP_CHANNEL_COPY, 2, 0, 0, 0, Px(1, 2, 3, 4), Px(10, 20, 30, 40),
         Px(40, 40, 40, 4)},
        {"channel copy alpha", G2D_OP_CHANNEL_COPY, 3, 0, 0, 0, Px(1, 2, 3, 4), Px(10, 20, 30, 40), Px(1, 2, 3, 40)},
        {"channel copy other mode: nothing", G2D_OP_CHANNEL_COPY, 4, 0, 0, 0, Px(1, 2, 3, 4), Px(10, 20, 30, 40),
         Px(1, 2, 3, 4)},
        {"colour key: key colour leaves d", G2D_OP_COLOR_KEY, 255, 0, 255, 0, Px(1, 2, 3, 4), Px(255, 0, 255, 99),
         Px(1, 2, 3, 4)},
        {"colour key: whole pixel", G2D_OP_COLOR_KEY, 255, 0, 255, 0, Px(1, 2, 3, 4), Px(255, 1, 255, 99),
         Px(255, 1, 255, 99)},
        {"colour key: colour only", G2D_OP_COLOR_KEY, 255, 0, 255, 1, Px(1, 2, 3, 4), Px(255, 1, 255, 99),
         Px(255, 1, 255, 4)},
        {"fill", G2D_OP_FILL_RECT, 10, 20, 30, 40, Px(1, 2, 3, 4), Px(9, 9, 9, 9), Px(10, 20, 30, 40)},
    };
    RunTable(cases, sizeof(cases) / sizeof(cases[0]));
}

// Covers equal widths, where the pixels form one run, and different widths, where each row starts
// at its own offset in source and destination.
TEST(G2dOpsCopy, CopyRectanglesWholeBlockAndRows)
{
    CG2D g(8, 8, 32);
    std::mt19937 rng(1);
    MakeRandom(g, 1, 5, 4, rng);
    // Same widths: one block.
    Make(g, 2, 5, 4, 0);
    g.Blt(2, 1, 0, 0, 0, 0, 5, 4, G2D_OP_COPY, 0, 0, 0, 0);
    EXPECT_EQ(All(g, 2), All(g, 1));
    // A 2 x 2 rectangle from (3, 1) to (1, 2) of a wider surface; the rest stays.
    Make(g, 3, 7, 5, 0xDEADBEEFu);
    // The arguments after the two surface numbers are destination x and y, source x and y, then
    // width and height.
    g.Blt(3, 1, 1, 2, 3, 1, 2, 2, G2D_OP_COPY, 0, 0, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 2 && y < 4;
            // A destination pixel maps back by the difference of the corners, (3 - 1, 1 - 2) =
            // (+2, -1), so (1, 2) must hold source pixel (3, 1).
            EXPECT_EQ(Get(g, 3, x, y), inside ? Get(g, 1, x + 2, y - 1) : 0xDEADBEEFu) << x << "," << y;
        }
}

TEST(G2dOpsCopy, FillRectStaysInItsRectangle)
{
    CG2D g(8, 8, 32);
    Make(g, 1, 4, 4, 0);
    // Surface 77 is never created, so a fill must not give up for lack of a source. The rectangle
    // covers columns 2 to 6 and rows -1 to 0, of which only columns 2 and 3 of row 0 exist.
    g.Blt(1, 77, 2, -1, 0, 0, 5, 2, G2D_OP_FILL_RECT, 1, 2, 3, 4);  // no source needed; trimmed
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(g, 1, x, y), (x >= 2 && y == 0) ? Px(1, 2, 3, 4) : 0u);
}

// The first parameter is the destination depth in bits, the second the source depth. The rectangle
// is ignored: each call passes 1 x 1, yet both pixels of the surface are expected to be converted.
TEST(G2dOpsCopy, ConvertFormatWholeBuffers)
{
    CG2D g(8, 8, 32);
    // 16-bit 5:5:5 source values packed two per 32-bit pixel.
    g.CreateSurface(1, 2, 1);
    uint16_t* s16 = reinterpret_cast<uint16_t*>(g.GetSurfaceBits(1));
    s16[0] = 0x7FFF;
    // Five-bit channels 1, 2 and 3 are shifted up by three bits to 8, 16 and 24. The low bits are
    // not filled in, which is why full white, 31 per channel, ends at 248 and not 255.
    s16[1] = (1 << 10) | (2 << 5) | 3;
    // Starting with all bits set proves that the conversion from 16 bits writes alpha as 0,
    // whereas the one from 24 bits below leaves it alone.
    Make(g, 2, 2, 1, 0xFFFFFFFFu);
    g.Blt(2, 1, 0, 0, 0, 0, 1, 1, G2D_OP_CONVERT_FORMAT, 32, 16, 0, 0);
    EXPECT_EQ(Get(g, 2, 0, 0), Px(248, 248, 248, 0));
    EXPECT_EQ(Get(g, 2, 1, 0), Px(8, 16, 24, 0));

    // 24-bit source bytes (blue, green, red) into colour, alpha stays.
    g.CreateSurface(3, 2, 1);
    uint8_t* b24 = reinterpret_cast<uint8_t*>(g.GetSurfaceBits(3));
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(b24, bytes, 6);
    // The alpha 0x99 occurs nowhere in the source bytes, so finding it afterwards means it was
    // kept, not copied.
    Make(g, 4, 2, 1, Px(0, 0, 0, 0x99));
    g.Blt(4, 3, 0, 0, 0, 0, 1, 1, G2D_OP_CONVERT_FORMAT, 32, 24, 0, 0);
    EXPECT_EQ(Get(g, 4, 0, 0), Px(3, 2, 1, 0x99));
    EXPECT_EQ(Get(g, 4, 1, 0), Px(6, 5, 4, 0x99));

    // 32 to 24 and back again.
    MakeFrom(g, 5, 2, 1, {Px(3, 2, 1, 7), Px(6, 5, 4, 7)});
    Make(g, 6, 2, 1, 0);
    g.Blt(6, 5, 0, 0, 0, 0, 1, 1, G2D_OP_CONVERT_FORMAT, 24, 32, 0, 0);
    // Only six bytes are compared, because two pixels of three bytes do not fill the eight-byte
    // surface. The source alpha 7 has no place in the packed form and is dropped.
    EXPECT_EQ(std::memcmp(g.GetSurfaceBits(6), bytes, 6), 0);

    // A destination that cannot hold the source's pixels is left alone.
    Make(g, 7, 1, 1, 0x12345678u);
    // Surface 5 counts as two pixels and surface 7 has room for one. The whole call is refused
    // rather than cut short, so even the pixel that would fit keeps its value.
    g.Blt(7, 5, 0, 0, 0, 0, 1, 1, G2D_OP_CONVERT_FORMAT, 32, 24, 0, 0);
    g.Blt(7, 5, 0, 0, 0, 0, 1, 1, G2D_OP_CONVERT_FORMAT, 32, 16, 0, 0);
    EXPECT_EQ(Get(g, 7, 0, 0), 0x12345678u);
    // In place from 16 bits: every value is read before it is overwritten.
    g.CreateSurface(8, 2, 1);
    uint16_t* in = reinterpret_cast<uint16_t*>(g.GetSurfaceBits(8));
    in[0] = 0x7FFF;
    in[1] = 3;
    // Each pixel grows from two bytes to four, so writing pixel 0 covers in[1]. A forward walk
    // that wrote before reading would lose the 3, which has to arrive as blue 24 in the second
    // pixel.
    g.Blt(8, 8, 0, 0, 0, 0, 1, 1, G2D_OP_CONVERT_FORMAT, 32, 16, 0, 0);
    EXPECT_EQ(Get(g, 8, 0, 0), Px(248, 248, 248, 0));
    EXPECT_EQ(Get(g, 8, 1, 0), Px(0, 0, 24, 0));
}

}  // namespace
