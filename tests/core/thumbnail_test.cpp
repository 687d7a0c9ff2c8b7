// The save thumbnail of the frame tick: surface 0 scaled into surface 5 at the size the screen
// height chooses, and surface 5 left alone when the capture cannot be made.
#include <gtest/gtest.h>

#include "screens/config_data.h"
#include "app/system_graphics.h"
#include "graphics/front.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"

namespace {

// Each case puts its own screen size and renderer into the globals g_ScreenW, g_ScreenH and g_G2D,
// since System_CaptureThumbnail takes no arguments, and then reads surface 5 back through the same
// renderer. A ScreenSize row pairs a screen size with the thumbnail size expected for it. The
// fixture saves the globals before a test and restores them afterwards.
struct ScreenSize {
    int32_t w, h, tw, th;
};

class Thumbnail : public ::testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override
    {
        savedW = g_ScreenW;
        savedH = g_ScreenH;
        savedG2D = g_G2D;
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too. A test must have put its own heap renderer into g_G2D by
        // then, because whatever is there is deleted before the saved pointer returns.
        delete g_G2D;
        g_G2D = savedG2D;
        g_ScreenW = savedW;
        g_ScreenH = savedH;
    }
    int32_t savedW = 0, savedH = 0;
    CG2D* savedG2D = nullptr;
};

TEST_P(Thumbnail, ScalesSurfaceZeroIntoSurfaceFive)
{
    const ScreenSize s = GetParam();
    g_ScreenW = s.w;
    g_ScreenH = s.h;
    g_G2D = new CG2D(s.w, s.h, 32);
    ASSERT_EQ(g_G2D->CreateSurface(SURF_BACKBUFFER, s.w, s.h), 0);
    // Starts at 160x90 in each row, so the 800x600 and 640x480 rows pass only if the capture
    // changes the surface to 96x72.
    ASSERT_EQ(g_G2D->CreateSurface(SURF_THUMBNAIL, 160, 90), 0);
    // Left half red, right half blue: the scaled picture keeps the halves.
    uint32_t* px = g_G2D->GetSurfaceBits(SURF_BACKBUFFER);
    for (int32_t y = 0; y < s.h; y++)
        for (int32_t x = 0; x < s.w; x++) px[y * s.w + x] = x < s.w / 2 ? 0xFFFF0000u : 0xFF0000FFu;

    ASSERT_EQ(System_CaptureThumbnail(), 0);
    int32_t w = 0, h = 0;
    ASSERT_EQ(g_G2D->GetSurfaceSize(SURF_THUMBNAIL, &w, &h), 0);
    EXPECT_EQ(w, s.tw);
    EXPECT_EQ(h, s.th);
    const uint32_t* t = g_G2D->GetSurfaceBits(SURF_THUMBNAIL);
    // Samples the middle row three pixels in from each edge, far from the colour seam where
    // scaling may blend. For 96x72 these are indices 36 * 96 + 2 = 3458 and 3549. The mask drops
    // alpha.
    EXPECT_EQ(t[(s.th / 2) * s.tw + 2] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(t[(s.th / 2) * s.tw + s.tw - 3] & 0xFFFFFFu, 0x0000FFu);
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, Thumbnail,
                         ::testing::Values(ScreenSize{1280, 720, 160, 90}, ScreenSize{800, 600, 96, 72},
                                           ScreenSize{640, 480, 96, 72}));

// Runs once without a parameter, so GetParam must not be called here.
TEST_F(Thumbnail, WithoutAFrameSurfaceFiveKeepsItsPicture)
{
    g_ScreenW = 640;
    g_ScreenH = 480;
    g_G2D = new CG2D(640, 480, 32);
    ASSERT_EQ(g_G2D->CreateSurface(SURF_THUMBNAIL, 160, 90), 0);
    g_G2D->FillSurface(SURF_THUMBNAIL, 1, 2, 3, 255);
    EXPECT_EQ(System_CaptureThumbnail(), 1);  // no surface 0
    int32_t w = 0, h = 0;
    ASSERT_EQ(g_G2D->GetSurfaceSize(SURF_THUMBNAIL, &w, &h), 0);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 90);
    // The fill values 1, 2, 3 with alpha 255 read back as 0xFF010203, so the contents survived as
    // well as the size.
    EXPECT_EQ(g_G2D->GetSurfaceBits(SURF_THUMBNAIL)[0], 0xFF010203u);
}

}  // namespace
