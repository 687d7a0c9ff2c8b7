// The renderer object: shared tables, clipping, the dispatcher and its fit of scaled blits,
// and the surface list.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "graphics/g2d.h"
#include "graphics/image.h"
#include "tests/graphics/g2d_fixture.h"

using namespace g2dtest;

namespace {

// --- shared tables ----------------------------------------------------------------------------

TEST(G2dTables, MulTabIsFlooredProductOverTheWholeRange)
{
    // The weight k runs to 256 inclusive, and d spans every difference of two bytes.
    for (int k = 0; k <= 256; ++k)
        for (int d = -255; d <= 255; ++d) {
            const int p = d * k;
            // C++ division truncates toward zero, so a negative product needs its own form to
            // round down. For k = 1, d = -1 the product is -1 and -((1 + 255) / 256) gives -1,
            // where plain division would give 0.
            const int expected = p >= 0 ? p / 256 : -((-p + 255) / 256);
            ASSERT_EQ(G2D_Mul(k, d), expected) << "k=" << k << " d=" << d;
        }
    EXPECT_EQ(G2D_Mul(255, -255), -255);
    // 255 * 255 = 65025, and 65025 / 256 is 254: weight 255 falls just short of the whole, which
    // takes 256.
    EXPECT_EQ(G2D_Mul(255, 255), 254);
    EXPECT_EQ(G2D_Mul(128, -255), -128);
    EXPECT_EQ(G2D_Mul(1, -1), -1);
}

// The identity that lets 16-bit lanes compute a table mix exactly, for every k, s and d.
TEST(G2dTables, TableMixEqualsWeightedSumShift)
{
    for (int k = 0; k <= 256; ++k)
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d) {
                // The two weights add up to 256, so the sum is at most 255 * 256 = 65280 and fits
                // an unsigned 16-bit lane. Since 256 * s is a multiple of 256, it can move inside
                // the floor without changing it. With s = 10, d = 0, k = 1 the sum is 2550 and
                // 2550 >> 8 = 9, the same as 10 + floor(-10 / 256) = 10 - 1.
                const int sum = s * (256 - k) + d * k;
                ASSERT_LT(sum, 65536);
                ASSERT_EQ(s + G2D_Mul(k, d - s), sum >> 8) << "k=" << k << " s=" << s << " d=" << d;
            }
}

TEST(G2dTables, SatAndClamp)
{
    // Indices up to 767 cover the sum of three bytes, at most 765.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(SatTab[i], i < 255 ? i : 255);
    // From the lowest difference of two bytes, -255, to their highest sum, 510.
    for (int i = -255; i <= 510; ++i) ASSERT_EQ(G2D_Clamp(i), i < 0 ? 0 : (i > 255 ? 255 : i));
}

// --- clipping ---------------------------------------------------------------------------------

struct ClipCase {
    // The clip rectangle, the blit going in, the return value and the blit expected back. Where
    // result is 1 the last six fields are not compared, so their zeros promise nothing.
    int32_t cx, cy, cw, ch;
    int32_t dx, dy, sx, sy, w, h;
    int result;
    int32_t odx, ody, osx, osy, ow, oh;
};

TEST(G2dClip, ClipBltRectTable)
{
    // What is cut from the left or top of the target is also skipped in the source; a cut on the
    // right or bottom only shortens the size. In the first row x -10 with width 30 becomes x 0,
    // source x 10, width 20. In the row over all sides 650 loses 5 on the left and 5 on the right.
    // A rectangle that merely touches an edge, such as x -10 with width 10, has nothing left and
    // gives 1.
    const ClipCase cases[] = {
        {0, 0, 640, 480, -10, -10, 0, 0, 30, 30, 0, 0, 0, 10, 10, 20, 20},      // top-left corner
        {0, 0, 640, 480, 630, 5, 0, 0, 20, 10, 0, 630, 5, 0, 0, 10, 10},        // right side
        {0, 0, 640, 480, 5, 470, 3, 4, 10, 20, 0, 5, 470, 3, 4, 10, 10},        // bottom side
        {0, 0, 640, 480, 630, 470, 5, 5, 20, 20, 0, 630, 470, 5, 5, 10, 10},    // bottom-right
        {0, 0, 640, 480, -5, -5, 0, 0, 650, 490, 0, 0, 0, 5, 5, 640, 480},      // over all sides
        {100, 50, 200, 100, 90, 40, 0, 0, 30, 30, 0, 100, 50, 10, 10, 20, 20},  // offset clip
        {0, 0, 640, 480, -10, 0, 0, 0, 10, 10, 1, 0, 0, 0, 0, 0, 0},            // ends at left edge
        {0, 0, 640, 480, 640, 0, 0, 0, 10, 10, 1, 0, 0, 0, 0, 0, 0},            // starts at right edge
        {0, 0, 640, 480, 0, -20, 0, 0, 10, 20, 1, 0, 0, 0, 0, 0, 0},            // above
        {0, 0, 640, 480, 0, 480, 0, 0, 10, 20, 1, 0, 0, 0, 0, 0, 0},            // below
        {0, 0, 640, 480, 10, 10, 7, 8, 5, 5, 0, 10, 10, 7, 8, 5, 5},            // inside: unchanged
    };
    CG2D g(640, 480, 32);
    for (const ClipCase& c : cases) {
        g.SetClipRect(c.cx, c.cy, c.cw, c.ch);
        // ClipBltRect edits its arguments in place, so it gets copies and the table row stays
        // intact for the messages.
        int32_t dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
        ASSERT_EQ(g.ClipBltRect(&dx, &dy, &sx, &sy, &w, &h), c.result) << "dx=" << c.dx << " dy=" << c.dy;
        if (c.result == 0) {
            EXPECT_EQ(dx, c.odx);
            EXPECT_EQ(dy, c.ody);
            EXPECT_EQ(sx, c.osx);
            EXPECT_EQ(sy, c.osy);
            EXPECT_EQ(w, c.ow);
            EXPECT_EQ(h, c.oh);
        }
    }
}

TEST(G2dClip, ConstructionSetsScreenClipAndPushPopRestores)
{
    CG2D g(320, 200, 32);
    int32_t x, y, w, h;
    g.GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    g.GetScreenSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    g.PushClipRect();
    // Differs from the screen in every value, so the 320 x 200 read back can only come from the
    // pop.
    g.SetClipRect(1, 2, 3, 4);
    g.PopClipRect();
    g.GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
}

// --- dispatcher -------------------------------------------------------------------------------

struct Probe {
    // What the last kernel call was given. Kernels are plain functions with no place for test
    // state, hence the one global, which SetUp resets. The parameters are copied, so they can be
    // read after the blit has returned.
    int calls = 0;
    G2D_BLTPARAM last{};
    const G2D_SURFACE* dst = nullptr;
    const G2D_SURFACE* src = nullptr;
};
Probe g_probe;

void ProbeKernel(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    g_probe.calls++;
    g_probe.last = *bp;
    g_probe.dst = dst;
    g_probe.src = src;
}

class G2dDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_probe = Probe();
        // Every operation leads to the probe, so any blit that gets through the dispatcher is
        // counted and no pixel is drawn. Each test has its own fixture object, so kernels and clip
        // changes do not carry over.
        for (int op = 0; op < G2D_OP_COUNT; ++op) g.SetKernel(op, ProbeKernel);
        g.CreateSurface(0, 640, 480);
        g.CreateSurface(1, 100, 100);
    }
    CG2D g{640, 480, 32};
};

TEST_F(G2dDispatch, ClippedBlitReachesKernelTrimmed)
{
    g.Blt(0, 1, -10, -10, 0, 0, 30, 30, G2D_OP_ALPHA | G2D_OP_CLIP, 1, 2, 3, 4);
    // An ASSERT, because without a call the values checked below would be the probe's zeros.
    ASSERT_EQ(g_probe.calls, 1);
    const G2D_BLTPARAM& b = g_probe.last;
    EXPECT_EQ(b.dx, 0);
    EXPECT_EQ(b.dy, 0);
    EXPECT_EQ(b.sx, 10);
    EXPECT_EQ(b.sy, 10);
    EXPECT_EQ(b.w, 20);
    EXPECT_EQ(b.h, 20);
    // The clip flag is taken off before the kernel sees the operation, while the four parameters
    // pass through unchanged.
    EXPECT_EQ(b.op, G2D_OP_ALPHA);
    EXPECT_EQ(b.p0, 1);
    EXPECT_EQ(b.p3, 4);
}

// The count is checked once, after all the calls, so a failure here means at least one of them
// reached a kernel without saying which.
TEST_F(G2dDispatch, WhatDrawsNothing)
{
    g.Blt(0, 1, 0, 0, 0, 0, 0, 10, G2D_OP_COPY, 0, 0, 0, 0);                   // zero width
    g.Blt(0, 1, 0, 0, 0, 0, 10, -1, G2D_OP_COPY, 0, 0, 0, 0);                  // negative height
    g.Blt(0, 1, -10, 0, 0, 0, 10, 10, G2D_OP_COPY | G2D_OP_CLIP, 0, 0, 0, 0);  // ends at clip edge
    g.Blt(0, 1, 0, 0, 0, 0, 10, 10, 55, 0, 0, 0, 0);                           // no such operation
    g.Blt(0, 1, 0, 0, 0, 0, 10, 10, -1, 0, 0, 0, 0);
    g.Blt(7, 1, 0, 0, 0, 0, 10, 10, G2D_OP_COPY, 0, 0, 0, 0);  // missing destination
    g.Blt(0, 7, 0, 0, 0, 0, 10, 10, G2D_OP_COPY, 0, 0, 0, 0);  // missing source
    // Noise needs a source like the copy above, unlike fill and tint in the next test.
    g.Blt(0, 7, 0, 0, 0, 0, 10, 10, G2D_OP_NOISE, 0, 0, 0, 0);
    EXPECT_EQ(g_probe.calls, 0);
}

TEST_F(G2dDispatch, FillAndTintRunWithoutSource)
{
    g.Blt(0, 7, 0, 0, 0, 0, 10, 10, G2D_OP_FILL_RECT, 0, 0, 0, 0);
    EXPECT_EQ(g_probe.calls, 1);
    // The source number names no surface and the kernel still runs, with a null source. Kernels
    // for these two operations therefore must not read it.
    EXPECT_EQ(g_probe.src, nullptr);
    g.Blt(0, 7, 0, 0, 0, 0, 10, 10, G2D_OP_TINT, 0, 0, 0, 0);
    EXPECT_EQ(g_probe.calls, 2);
}

TEST_F(G2dDispatch, RotateIsNeverClipped)
{
    g.SetClipRect(0, 0, 10, 10);
    // The rectangle starts below the 480 rows of the surface and is far larger than the 10 x 10
    // clip, yet arrives as given. A rotate kernel cannot count on the dispatcher to have trimmed
    // its rectangle.
    g.Blt(0, 1, -50, 500, 3, 4, 1000, 1000, G2D_OP_ROTATE | G2D_OP_CLIP, 9000, 5, 6, 0);
    ASSERT_EQ(g_probe.calls, 1);
    EXPECT_EQ(g_probe.last.dx, -50);
    EXPECT_EQ(g_probe.last.dy, 500);
    EXPECT_EQ(g_probe.last.w, 1000);
    EXPECT_EQ(g_probe.last.op, G2D_OP_ROTATE);
}

// For scaled operations w and h are the source size, p0 and p1 the target size, and p3 the fit: 1
// centres, 2 keeps the aspect, 3 does both. Rows with called false leave out the expected values,
// which are then zero and never compared.
struct FitCase {
    const char* what;
    int32_t op, dx, dy, sx, sy, w, h, p0, p1, p3;
    bool called;
    int32_t odx, ody, osx, osy, ow, oh, op0, op1;
};

TEST_F(G2dDispatch, ScaledFitTable)
{
    // Keeping the aspect takes the smaller scale: 100 x 50 into 300 x 100 allows 3 across and 2
    // down, so the target becomes 200 x 100. Centring moves the target back by half its growth
    // over the source: x 200 - (200 - 100) / 2 = 150, y 100 - (100 - 50) / 2 = 75. Clipping cuts
    // source and target in proportion: a 200-wide target at x -100 loses 100 pixels, which are 50
    // source pixels at scale 2. A 1 x 10000 source fitted into 10 x 1 would be less than a pixel
    // wide, so no kernel is called.
    const FitCase cases[] = {
        {"keep aspect", G2D_OP_STRETCH, 0, 0, 0, 0, 100, 50, 300, 100, 2, true, 0, 0, 0, 0, 100, 50, 200, 100},
        {"keep aspect and centre",
         G2D_OP_STRETCH,
         200,
         100,
         0,
         0,
         100,
         50,
         300,
         100,
         3,
         true,
         150,
         75,
         0,
         0,
         100,
         50,
         200,
         100},
        {"centre makes odd width even",
         G2D_OP_ALPHA_STRETCH,
         200,
         100,
         0,
         0,
         100,
         50,
         301,
         100,
         1,
         true,
         100,
         75,
         0,
         0,
         100,
         50,
         300,
         100},
        {"left part clipped",
         G2D_OP_ALPHA_STRETCH,
         -100,
         0,
         0,
         0,
         100,
         100,
         200,
         200,
         0,
         true,
         0,
         0,
         50,
         0,
         50,
         100,
         100,
         200},
        {"bottom part clipped",
         G2D_OP_STRETCH,
         0,
         380,
         0,
         0,
         100,
         100,
         200,
         200,
         0,
         true,
         0,
         380,
         0,
         0,
         100,
         50,
         200,
         100},
        {"wholly outside", G2D_OP_STRETCH, 640, 0, 0, 0, 100, 100, 200, 200, 0, false},
        {"zero target", G2D_OP_STRETCH, 0, 0, 0, 0, 100, 100, 0, 200, 0, false},
        {"aspect fit below one pixel", G2D_OP_ALPHA_STRETCH, 0, 0, 0, 0, 1, 10000, 10, 1, 2, false},
    };
    for (const FitCase& c : cases) {
        // Reset for every row, so the count is 0 or 1 and nothing is left from the row before.
        g_probe = Probe();
        // The 77 goes in as p2, which the fit does not use, to show that it comes out unchanged.
        g.Blt(0, 1, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.op | G2D_OP_CLIP, c.p0, c.p1, 77, c.p3);
        ASSERT_EQ(g_probe.calls, c.called ? 1 : 0) << c.what;
        if (!c.called) continue;
        const G2D_BLTPARAM& b = g_probe.last;
        EXPECT_EQ(b.dx, c.odx) << c.what;
        EXPECT_EQ(b.dy, c.ody) << c.what;
        EXPECT_EQ(b.sx, c.osx) << c.what;
        EXPECT_EQ(b.sy, c.osy) << c.what;
        EXPECT_EQ(b.w, c.ow) << c.what;
        EXPECT_EQ(b.h, c.oh) << c.what;
        EXPECT_EQ(b.p0, c.op0) << c.what;
        EXPECT_EQ(b.p1, c.op1) << c.what;
        EXPECT_EQ(b.p2, 77) << c.what;
        EXPECT_EQ(b.p3, c.p3) << c.what;
    }
    // Without the clip flag the scaled operations get the call's values.
    g_probe = Probe();
    // Asks for both aspect and centring with p3 = 3, yet position and target width arrive
    // untouched: the fit is done only under the clip flag.
    g.Blt(0, 1, -100, 0, 0, 0, 100, 50, G2D_OP_STRETCH, 300, 100, 0, 3);
    ASSERT_EQ(g_probe.calls, 1);
    EXPECT_EQ(g_probe.last.dx, -100);
    EXPECT_EQ(g_probe.last.p0, 300);
}

TEST(G2dKernelTable, EverySlotHasItsKernel)
{
    CG2D g(16, 16, 32);
    // The constructor must fill the whole table; a number beyond it is answered with null instead
    // of being read past the end.
    for (int op = 0; op < G2D_OP_COUNT; ++op) EXPECT_NE(g.GetKernel(op), nullptr) << "op " << op;
    EXPECT_EQ(g.GetKernel(55), nullptr);
    // A blit through an emptied slot changes nothing.
    g.SetKernel(G2D_OP_MIRROR, nullptr);
    Make(g, 1, 4, 4, 0x11223344u);
    Make(g, 2, 4, 4, 0x55667788u);
    g.Blt(1, 2, 0, 0, 0, 0, 4, 4, G2D_OP_MIRROR, 0, 0, 0, 0);
    EXPECT_EQ(Get(g, 1, 0, 0), 0x11223344u);
}

// --- surface list -----------------------------------------------------------------------------

TEST(G2dSurfaces, CreateAlignsAndReplaces)
{
    CG2D g(16, 16, 32);
    ASSERT_EQ(g.CreateSurface(5, 3, 7), 0);
    G2D_SURFACE* s = g.FindSurface(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->pixels) % 32, 0u);
    // Each surface has 8 pixels of slack after its last row: 3 x 7 needs 21 pixels, and with the
    // slack 29, or 116 bytes.
    EXPECT_EQ(s->pixelBytes, (3u * 7u + 8u) * 4u);
    EXPECT_EQ(s->id, 5u);
    // 0 marks a surface that was not loaded from an image, while -1, further down, marks a missing
    // one.
    EXPECT_EQ(g.GetSurfaceBpp(5), 0);
    // Replaces the surface under the same number, so the pointer s is not used after this call;
    // the new size is asked for by number.
    ASSERT_EQ(g.CreateSurface(5, 9, 2), 0);
    int32_t w, h;
    ASSERT_EQ(g.GetSurfaceSize(5, &w, &h), 0);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 2);
    g.DeleteSurface(5);
    EXPECT_EQ(g.FindSurface(5), nullptr);
    EXPECT_EQ(g.GetSurfaceSize(5, &w, &h), 1);
    EXPECT_EQ(g.GetSurfaceBpp(5), -1);
    EXPECT_EQ(g.GetSurfaceBits(5), nullptr);
    EXPECT_EQ(g.GetSurfaceInfo(5), nullptr);
    // Sizes that cannot be held are refused and leave no surface.
    EXPECT_EQ(g.CreateSurface(6, -1, 4), 1);
    // 70000 * 70000 is 4,900,000,000, more than 32 bits hold. Wrapped, it would be 605,032,704 and
    // look like a size that could be allocated.
    EXPECT_EQ(g.CreateSurface(6, 70000, 70000), 1);
    EXPECT_EQ(g.FindSurface(6), nullptr);
}

TEST(G2dSurfaces, RenameOntoExistingNumberFindsTheOlder)
{
    CG2D g(16, 16, 32);
    g.CreateSurface(1, 2, 2);
    g.CreateSurface(2, 3, 3);
    // Renaming does not remove the surface that already has the number. Two surfaces are now
    // called 1, and lookups find the 2 x 2 one, which was created first.
    g.RenameSurface(2, 1);
    g.RenameSurface(42, 43);  // missing: nothing
    int32_t w, h;
    EXPECT_EQ(g.GetSurfaceSize(2, &w, &h), 1);
    ASSERT_EQ(g.GetSurfaceSize(1, &w, &h), 0);
    EXPECT_EQ(w, 2);
    g.DeleteSurface(1);  // the older one goes first
    ASSERT_EQ(g.GetSurfaceSize(1, &w, &h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(g.FindSurface(1)->id, 1u);

    // Creating the number again replaces both, so the new surface is the one found.
    g.CreateSurface(4, 2, 2);
    g.RenameSurface(4, 1);
    // Two surfaces carry number 1 at this point, the 3 x 3 one and the 2 x 2 one just renamed. Had
    // creation removed only one of them, the lookup after the delete below would still find the
    // other.
    g.CreateSurface(1, 5, 5);
    ASSERT_EQ(g.GetSurfaceSize(1, &w, &h), 0);
    EXPECT_EQ(w, 5);
    g.DeleteSurface(1);
    EXPECT_EQ(g.FindSurface(1), nullptr);
}

// Saves a surface as a BMP into a vector cut to the bytes written, giving the load tests an image
// without touching the disk. It uses EXPECT because a fatal gtest assertion cannot be used in a
// function that returns a value.
std::vector<uint8_t> SaveToMemory(CG2D& g, uint32_t id, uint32_t format)
{
    std::vector<uint8_t> buf(1 << 16);
    IMAGE_SAVE_PARAM req;
    // Fields not set below must be zero, not whatever was on the stack.
    std::memset(&req, 0, sizeof(req));
    req.container = IMAGE_SAVE_BMP;
    req.pixelFormat = format;
    req.toMemory = 1;
    req.memory = buf.data();
    req.memorySize = static_cast<uint32_t>(buf.size());
    EXPECT_EQ(g.SaveSurface(id, nullptr, 0, &req), 0);
    // The two BMP headers take 14 + 40 = 54 bytes, so more than that means pixel data followed.
    EXPECT_GT(req.written, 54u);
    buf.resize(req.written);
    return buf;
}

TEST(G2dSurfaces, SaveAndLoadThroughMemory)
{
    CG2D g(16, 16, 32);
    // The fixed seed gives the same pixels on every run.
    std::mt19937 rng(7);
    MakeRandom(g, 1, 5, 3, rng);
    const std::vector<uint32_t> original = All(g, 1);
    const std::vector<uint8_t> bmp = SaveToMemory(g, 1, IMAGE_FMT_ARGB8888);
    ASSERT_EQ(g.LoadSurface(2, nullptr, bmp.data(), static_cast<uint32_t>(bmp.size()), 0, 0, 0), 0);
    EXPECT_EQ(All(g, 2), original);
    EXPECT_EQ(g.GetSurfaceBpp(2), 32);
    ASSERT_NE(g.GetSurfaceInfo(2), nullptr);
    EXPECT_EQ(g.GetSurfaceInfo(2)->width, 5);

    EXPECT_EQ(g.SaveSurface(99, nullptr, 32, nullptr), 1);  // missing
    EXPECT_EQ(g.SaveSurface(1, "x.bmp", 16, nullptr), 1);   // no request, depth not 24 or 32

    // A failed load of an existing number leaves that number missing.
    const uint8_t junk[64] = {'B', 'M', 1, 2, 3};
    // Number 2 held a good image until now. A caller cannot fall back on the old picture after a
    // failed load.
    EXPECT_EQ(g.LoadSurface(2, nullptr, junk, sizeof(junk), 0, 0, 0), 1);
    EXPECT_EQ(g.FindSurface(2), nullptr);
}

TEST(G2dSurfaces, SwapExchangesPixelsAndSizesButNotInfo)
{
    CG2D g(16, 16, 32);
    Make(g, 1, 4, 2, 0xFF0000FFu);
    // Saved with 24 bits, so surface 10 gets an image record that surface 11, made directly, does
    // not have. That difference shows below where the record went.
    const std::vector<uint8_t> bmp = SaveToMemory(g, 1, IMAGE_FMT_RGB888);
    ASSERT_EQ(g.LoadSurface(10, nullptr, bmp.data(), static_cast<uint32_t>(bmp.size()), 0, 0, 0), 0);
    Make(g, 11, 3, 5, 0x12345678u);
    G2D_SURFACE* a = g.FindSurface(10);
    G2D_SURFACE* b = g.FindSurface(11);
    ASSERT_EQ(g.AllocSurfaceCache(a, 100), 0);
    ASSERT_EQ(g.AllocSurfaceCache(b, 10), 0);
    uint32_t* pa = a->pixels;
    uint32_t* pb = b->pixels;
    ASSERT_EQ(g.SwapSurfaces(10, 11), 0);
    // The pixel blocks change owners by pointer, without a copy. The surface objects stay with
    // their numbers, so a is still 10 and b still 11, and the sizes travel with the blocks.
    EXPECT_EQ(a->pixels, pb);
    EXPECT_EQ(b->pixels, pa);
    EXPECT_EQ(a->width, 3);
    EXPECT_EQ(a->height, 5);
    EXPECT_EQ(b->width, 4);
    // Both caches are dropped rather than exchanged, so whoever needs one after a swap has to
    // allocate it again.
    EXPECT_EQ(a->cache, nullptr);
    EXPECT_EQ(b->cache, nullptr);
    EXPECT_EQ(a->cacheBytes, 0u);
    EXPECT_EQ(g.GetSurfaceBpp(10), 24);  // the record stayed with the number
    EXPECT_EQ(g.GetSurfaceBpp(11), 0);
    EXPECT_EQ(Get(g, 10, 0, 0), 0x12345678u);
    EXPECT_EQ(g.SwapSurfaces(10, 12), 1);
    EXPECT_EQ(g.SwapSurfaces(12, 10), 1);
    // Swapping a surface with itself counts as success, unlike duplicating one onto itself.
    EXPECT_EQ(g.SwapSurfaces(10, 10), 0);
}

TEST(G2dSurfaces, DuplicateCopiesPixelsAndInfo)
{
    CG2D g(16, 16, 32);
    std::mt19937 rng(3);
    MakeRandom(g, 1, 6, 4, rng);
    const std::vector<uint8_t> bmp = SaveToMemory(g, 1, IMAGE_FMT_ARGB8888);
    ASSERT_EQ(g.LoadSurface(2, nullptr, bmp.data(), static_cast<uint32_t>(bmp.size()), 0, 0, 0), 0);
    // The target number is in use with another size, so the copy has to replace it and not just
    // write into it.
    Make(g, 3, 1, 1, 0);
    ASSERT_EQ(g.DuplicateSurface(3, 2), 0);
    EXPECT_EQ(All(g, 3), All(g, 1));
    EXPECT_EQ(g.GetSurfaceBpp(3), 32);
    // Refused, and surface 3 must survive it: since the target is replaced, carrying on would
    // destroy the source.
    EXPECT_EQ(g.DuplicateSurface(3, 3), 1);
    EXPECT_EQ(g.DuplicateSurface(4, 99), 1);
    EXPECT_NE(g.FindSurface(3), nullptr);
}

TEST(G2dSurfaces, CacheBlockIsAlignedAndZeroed)
{
    CG2D g(16, 16, 32);
    g.CreateSurface(1, 2, 2);
    G2D_SURFACE* s = g.FindSurface(1);
    ASSERT_EQ(g.AllocSurfaceCache(s, 1000), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->cache) % 32, 0u);
    EXPECT_EQ(s->cacheBytes, 1000u);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(s->cache[i], 0);
    // Dirties the block first, because the allocator may hand the same memory back; zeros found
    // afterwards must have been written by the new allocation.
    std::memset(s->cache, 0xAB, 1000);
    ASSERT_EQ(g.AllocSurfaceCache(s, 64), 0);  // the old block is freed, the new one zeroed
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(s->cache[i], 0);
    EXPECT_EQ(g.AllocSurfaceCache(nullptr, 8), 1);
}

TEST(G2dSurfaces, FillsAndAlphaTest)
{
    CG2D g(16, 16, 32);
    g.CreateSurface(1, 3, 2);
    g.FillSurface(1, 10, 20, 30, 40);
    for (uint32_t p : All(g, 1)) ASSERT_EQ(p, Px(10, 20, 30, 40));
    g.FillSurfaceRgb(1, 1, 2, 3);
    // The RGB fill leaves alpha alone: 40 is still there from the fill before.
    for (uint32_t p : All(g, 1)) ASSERT_EQ(p, Px(1, 2, 3, 40));
    g.FillSurface(77, 1, 1, 1, 1);  // missing: nothing

    // Index 4 is row 1, column 1 in rows of 3 pixels.
    g.GetSurfaceBits(1)[4] = Px(0, 0, 0, 128);  // pixel (1, 1)
    struct {
        // The pixel's alpha is 128, and each function is tried with references on both sides of
        // where its answer changes. Function 0 passes for alpha below the reference, so 129 passes
        // and 128 does not; function 5 passes for alpha at or above it.
        int fn, ref, expected;
    } table[] = {
        {0, 129, 1}, {0, 128, 0}, {1, 128, 1}, {1, 127, 0}, {2, 128, 1}, {2, 127, 0},
        {3, 127, 1}, {3, 128, 0}, {4, 127, 1}, {4, 128, 0}, {5, 128, 1}, {5, 129, 0},
    };
    for (const auto& t : table) EXPECT_EQ(g.AlphaTest(1, 1, 1, t.fn, t.ref), t.expected) << t.fn << "/" << t.ref;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Every alpha is at least 0, so function 5 passes the whole surface, while 6 is no
            // function and never passes.
            EXPECT_EQ(g.AlphaTest(1, x, y, 5, 0), 1);
            EXPECT_EQ(g.AlphaTest(1, x, y, 6, 0), 0);
        }
    EXPECT_EQ(g.AlphaTest(77, 0, 0, 1, 0), 0);
    // Uses the test that passed for every pixel above, so the 0 can only come from the position: x
    // 3 is one past the last column.
    EXPECT_EQ(g.AlphaTest(1, 3, 0, 5, 0), 0);  // outside the surface
    EXPECT_EQ(g.AlphaTest(1, 0, -1, 5, 0), 0);
}

// A loading job creates, fills, draws into and deletes its own surfaces while the main thread
// does the same with others: the list must stay whole (the sanitizers see any stale node).
TEST(G2dSurfaces, ListIsSafeFromTwoThreads)
{
    CG2D g(64, 64, 32);
    g.CreateSurface(0, 64, 64);
    // The bases 1000 and 2000 keep the numbers apart, even with the 100 added by a rename. The
    // threads therefore share the list but never a surface.
    auto work = [&g](uint32_t base) {
        for (int round = 0; round < 300; ++round) {
            // Twenty numbers are reused over 300 rounds, so most creations replace or follow an
            // earlier surface of the same number.
            const uint32_t id = base + static_cast<uint32_t>(round % 20);
            g.CreateSurface(id, 8, 8);
            g.FillSurface(id, 1, 2, 3, 255);
            g.Blt(id, id, 0, 0, 0, 0, 8, 8, G2D_OP_TINT, 0, 0, 0, 128);
            // Never the surface just made, but the one 7 numbers ahead, which may be missing.
            if (round % 3 == 0) g.DeleteSurface(base + static_cast<uint32_t>((round + 7) % 20));
            // The size query after this then meets a missing number, which is part of the
            // exercise. The renamed surfaces pile up, 60 for each thread, several under one
            // number.
            if (round % 5 == 0) g.RenameSurface(id, id + 100);
            int32_t w, h;
            g.GetSurfaceSize(id, &w, &h);
        }
    };
    std::thread worker(work, 1000u);
    work(2000u);
    // The worker uses g by reference, so it must have finished before the list is emptied and g
    // goes out of scope.
    worker.join();
    g.DeleteAllSurfaces();
    EXPECT_EQ(g.FindSurface(0), nullptr);
}

}  // namespace
