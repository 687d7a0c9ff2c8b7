// Surface 0 drawn straight into the back buffer's rows: the front moves it in on a present,
// keeps it right through swaps, renames, new surfaces and display rebuilds, and takes it out
// before the rows go. The fake back buffer frees its rows on every rebuild and release, so a
// surface left pointing into them is a use after free (which the sanitizers report).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/front.h"
#include "graphics/g2d.h"
#include "screens/config_data.h"
#include "tests/graphics/g2d_fixture.h"

namespace {

// A back buffer of its own rows (with the 8 pixels of slack a surface has), shown by Flip.
class RowsPresenter : public CG2D_PRESENTER {
public:
    static RowsPresenter* last;
    int32_t width = 0, height = 0, marginX = 0, marginY = 0;
    uint32_t* rows = nullptr;  // on a 32-byte boundary inside block
    void* block = nullptr;
    std::vector<uint32_t> shown;  // the window after the last Flip
    int inPlace = 0, copied = 0;  // Draw calls that found the frame in the rows, and the others

    RowsPresenter() { last = this; }
    ~RowsPresenter() override
    {
        Destroy();
        if (last == this) last = nullptr;
    }
    int Create(int32_t w, int32_t h, int32_t, int32_t mx, int32_t my) override
    {
        Destroy();
        width = w, height = h, marginX = mx, marginY = my;
        const size_t bytes = (static_cast<size_t>(w) * h + 8) * 4;
        block = std::malloc(bytes + 32);
        if (!block) return 1;
        rows = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t{31});
        for (size_t i = 0; i < bytes / 4; ++i) rows[i] = 0xDEADBEEFu;  // a new buffer holds no frame
        return 0;
    }
    int Recreate(int resize, int32_t w, int32_t h, int32_t mx, int32_t my) override
    {
        if (!resize) w = width, h = height, mx = marginX, my = marginY;
        return Create(w, h, 32, mx, my);
    }
    void Draw(const void* pixels, int32_t fw, int32_t fh, int32_t stride) override
    {
        if (pixels == rows) {
            ++inPlace;
            return;
        }
        ++copied;
        // Unscaled into the area inside the margins (the tests keep frames of the area's size).
        const int32_t aw = width - 2 * marginX, ah = height - 2 * marginY;
        if (fw != aw || fh != ah) return;
        for (int32_t y = 0; y < fh; ++y)
            std::memcpy(rows + (y + marginY) * width + marginX, static_cast<const uint8_t*>(pixels) + y * stride,
                        static_cast<size_t>(fw) * 4);
    }
    void Flip() override { shown.assign(rows, rows + static_cast<size_t>(width) * height); }
    void Destroy() override
    {
        std::free(block);
        block = nullptr;
        rows = nullptr;
    }
    uint32_t* FrameRows(int32_t fw, int32_t fh, uint64_t* bytes) override
    {
        if (!rows || marginX || marginY || fw != width || fh != height) return nullptr;
        *bytes = (static_cast<uint64_t>(width) * height + 8) * 4;
        return rows;
    }
};
RowsPresenter* RowsPresenter::last = nullptr;

CG2D_PRESENTER* MakeRows(void*) { return new RowsPresenter; }

const int W = 16, H = 8;

// A pattern that tells surfaces and pixels apart.
void Paint(uint32_t id, uint32_t seed)
{
    int32_t w = 0, h = 0;
    ASSERT_EQ(G2D_GetSurfaceSize(id, &w, &h), 0);
    uint32_t* p = g_G2D->GetSurfaceBits(id);
    for (int32_t i = 0; i < w * h; ++i) p[i] = seed * 0x01000193u + static_cast<uint32_t>(i);
}
std::vector<uint32_t> Pattern(uint32_t seed, int32_t w = W, int32_t h = H)
{
    std::vector<uint32_t> v(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < v.size(); ++i) v[i] = seed * 0x01000193u + static_cast<uint32_t>(i);
    return v;
}

struct FrontRows : ::testing::Test {
    uint32_t savedKind = 0;
    RowsPresenter* screen = nullptr;
    void SetUp() override
    {
        savedKind = g_CfgSystem.engineKind;
        g_CfgSystem.engineKind = ENGINE_G2D;
        G2D_SetPresenterFactory(MakeRows);
        G2D_ClearGlobals();
        ASSERT_EQ(G2D_Create(nullptr, 0, W, H, 32, nullptr, 4), 0);
        screen = RowsPresenter::last;
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        G2D_Destroy();
        G2D_SetPresenterFactory(nullptr);
        g_CfgSystem.engineKind = savedKind;
    }
    // Presents and paints; returns what the window shows.
    std::vector<uint32_t> Show()
    {
        G2D_Present(nullptr, W, H);
        G2D_Flip();
        return screen->shown;
    }
};

TEST_F(FrontRows, SurfaceZeroIsDrawnInTheBackBuffersRows)
{
    Paint(SURF_BACKBUFFER, 1);
    EXPECT_EQ(Show(), Pattern(1));  // the first present moves surface 0 in, contents kept
    EXPECT_EQ(g_G2D->GetSurfaceBits(SURF_BACKBUFFER), screen->rows);
    // Later frames are drawn in place: nothing is copied, and each shows what was drawn.
    ASSERT_EQ(G2D_CreateSurface(600, W, H, 0), 0);
    Paint(600, 2);
    G2D_Blit(SURF_BACKBUFFER, 600, 0, 0, 0, 0, W, H, G2D_OP_COPY, 0, 0, 0, 0);
    EXPECT_EQ(Show(), Pattern(2));
    G2D_Fill(SURF_BACKBUFFER, 1, 2, 3, 4);
    EXPECT_EQ(Show(), std::vector<uint32_t>(W * H, g2dtest::Px(1, 2, 3, 4)));
    EXPECT_EQ(screen->copied, 0);
    EXPECT_EQ(screen->inPlace, 3);
    // The thumbnail's read of surface 0 and a duplicate see the frame.
    ASSERT_EQ(G2D_DuplicateSurface(601, SURF_BACKBUFFER), 0);
    EXPECT_EQ(g2dtest::All(*g_G2D, 601), std::vector<uint32_t>(W * H, g2dtest::Px(1, 2, 3, 4)));
}

// Each case changes which surface is surface 0 after it was moved in; the next present must
// show the new surface 0, and the old one must keep its pixels in a block of its own.
TEST_F(FrontRows, RowsFollowSwapsRenamesAndNewSurfaces)
{
    enum Change { SWAP, SWAP_OTHER_SIZE, RENAME_AND_MAKE, MAKE_AGAIN, RELEASE_AND_MAKE_SMALLER };
    struct Case {
        Change change;
        int32_t w, h;  // the new surface 0's size
    };
    const Case cases[] = {
        {SWAP, W, H},       {SWAP_OTHER_SIZE, 4, 4},          {RENAME_AND_MAKE, W, H},
        {MAKE_AGAIN, W, H}, {RELEASE_AND_MAKE_SMALLER, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_EQ(G2D_CreateSurface(SURF_BACKBUFFER, W, H, 0), 0);
        Paint(SURF_BACKBUFFER, 10);
        ASSERT_EQ(Show(), Pattern(10));
        ASSERT_EQ(g_G2D->GetSurfaceBits(SURF_BACKBUFFER), screen->rows);
        uint32_t kept = 0;  // the surface that now holds the old frame, 0 for none
        switch (c.change) {
        case SWAP:
        case SWAP_OTHER_SIZE:
            ASSERT_EQ(G2D_CreateSurface(600, c.w, c.h, 0), 0);
            Paint(600, 11);
            ASSERT_EQ(G2D_SwapSurfaces(SURF_BACKBUFFER, 600), 0);
            kept = 600;
            break;
        case RENAME_AND_MAKE:
            G2D_RenameSurface(SURF_BACKBUFFER, 601);
            ASSERT_EQ(G2D_CreateSurface(SURF_BACKBUFFER, c.w, c.h, 0), 0);
            Paint(SURF_BACKBUFFER, 11);
            kept = 601;
            break;
        case MAKE_AGAIN:
            ASSERT_EQ(G2D_CreateSurface(SURF_BACKBUFFER, c.w, c.h, 0), 0);
            Paint(SURF_BACKBUFFER, 11);
            break;
        case RELEASE_AND_MAKE_SMALLER:
            G2D_ReleaseSurface(SURF_BACKBUFFER);
            ASSERT_EQ(G2D_CreateSurface(SURF_BACKBUFFER, c.w, c.h, 0), 0);
            Paint(SURF_BACKBUFFER, 11);
            break;
        }
        const std::vector<uint32_t> shown = Show();
        if (c.w == W && c.h == H) {
            EXPECT_EQ(shown, Pattern(11));
            EXPECT_EQ(g_G2D->GetSurfaceBits(SURF_BACKBUFFER), screen->rows);
        } else {
            // Not the back buffer's size: surface 0 keeps its own block and is handed on.
            EXPECT_NE(g_G2D->GetSurfaceBits(SURF_BACKBUFFER), screen->rows);
            EXPECT_EQ(g2dtest::All(*g_G2D, SURF_BACKBUFFER), Pattern(11, c.w, c.h));
        }
        if (kept) {
            EXPECT_NE(g_G2D->GetSurfaceBits(kept), screen->rows);
            EXPECT_EQ(g2dtest::All(*g_G2D, kept), Pattern(10));
            // Drawing into it leaves the window alone.
            G2D_Fill(kept, 9, 9, 9, 9);
            G2D_Flip();
            EXPECT_EQ(screen->shown, shown);
            G2D_ReleaseSurface(kept);
        }
    }
}

// A display switch rebuilds the back buffer (the fake frees its rows): surface 0 is taken out
// with its frame first, handed on by copy while the buffer has margins, and moved into the
// new rows when it fits them again. The release at the end frees the rows after the surfaces.
TEST_F(FrontRows, DisplayRebuildsKeepSurfaceZero)
{
    Paint(SURF_BACKBUFFER, 20);
    ASSERT_EQ(Show(), Pattern(20));
    // Full screen with margins: the frame sits inside them.
    ASSERT_EQ(G2D_ResizeDisplay(1, W + 4, H + 2, 2, 1), 0u);
    EXPECT_EQ(g2dtest::All(*g_G2D, SURF_BACKBUFFER), Pattern(20));
    G2D_Present(nullptr, W, H);
    G2D_Flip();
    EXPECT_NE(g_G2D->GetSurfaceBits(SURF_BACKBUFFER), screen->rows);
    EXPECT_EQ(screen->shown[(W + 4) + 2], Pattern(20)[0]);
    EXPECT_EQ(screen->shown[0], 0xDEADBEEFu);  // the margin is not drawn
    // Back to the window: in the rows again.
    ASSERT_EQ(G2D_ResizeDisplay(1, W, H, 0, 0), 0u);
    Paint(SURF_BACKBUFFER, 21);
    EXPECT_EQ(Show(), Pattern(21));
    EXPECT_EQ(g_G2D->GetSurfaceBits(SURF_BACKBUFFER), screen->rows);
    // Rebuilt at the same size (a started program came back), with the surface swapped away
    // first: both keep their frames.
    ASSERT_EQ(G2D_CreateSurface(600, W, H, 0), 0);
    Paint(600, 22);
    ASSERT_EQ(G2D_SwapSurfaces(SURF_BACKBUFFER, 600), 0);
    ASSERT_EQ(G2D_ResizeDisplay(0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(g2dtest::All(*g_G2D, 600), Pattern(21));
    EXPECT_EQ(Show(), Pattern(22));
    G2D_Destroy();
    EXPECT_EQ(g_G2D, nullptr);
    EXPECT_EQ(g_Screen, nullptr);
}

TEST(OutsidePixels, RefusedWhereTheBlockDoesNotFit)
{
    CG2D g(8, 4, 32);
    ASSERT_EQ(g.CreateSurface(1, 8, 4), 0);
    g2dtest::Make(g, 1, 8, 4, 0x11223344u);
    alignas(32) static uint32_t block[8 * 4 + 8 + 8];
    const uint64_t need = (8 * 4 + 8) * 4;
    EXPECT_EQ(g.UseOutsidePixels(2, block, need), 1);      // no such surface
    EXPECT_EQ(g.UseOutsidePixels(1, block, need - 4), 1);  // no slack
    EXPECT_EQ(g.UseOutsidePixels(1, block + 1, need), 1);  // not on a 32-byte boundary
    EXPECT_EQ(g.UseOutsidePixels(1, nullptr, need), 1);
    EXPECT_NE(g.GetSurfaceBits(1), block);
    ASSERT_EQ(g.UseOutsidePixels(1, block, need), 0);
    EXPECT_EQ(g.GetSurfaceBits(1), block);
    EXPECT_EQ(block[31], 0x11223344u);
    g.ReleaseOutsidePixels(block);
    EXPECT_NE(g.GetSurfaceBits(1), block);
    EXPECT_EQ(g2dtest::All(g, 1), std::vector<uint32_t>(32, 0x11223344u));
    // Freeing a surface that lies in the block leaves the block alone (freeing it would be a
    // bad free of static memory).
    ASSERT_EQ(g.UseOutsidePixels(1, block, need), 0);
    g.DeleteSurface(1);
    EXPECT_EQ(g.GetSurfaceBits(1), nullptr);
}

}  // namespace
