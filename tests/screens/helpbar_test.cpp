// The help bar over frames: the slide in and out, the text redrawn only for a new id, the
// draw positions, a disabled bar, and a damaged layout record.
#include <gtest/gtest.h>

#include <cstring>

#include "screens/config_data.h"
#include "graphics/g2d.h"
#include "graphics/surf.h"
#include "screens/helpbar.h"
#include "tests/screens/skeleton_fakes.h"

namespace {

class HelpBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.Install();
        SetLayout(10, 500, 300, 40, 8, 4);
        g_HelpBarConfig[24] = 200;
        g_CfgSystem.flags = CFG_HELPBAR;
        HelpBar_Create();
        HelpBar_SetPos(20, -30);
    }
    void TearDown() override
    {
        Screen_ResetServices();
        g_CfgSystem.flags = 0;
    }
    static void SetLayout(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t tx, uint32_t ty)
    {
        const uint32_t bar[6] = {x, y, w, h, tx, ty};
        std::memcpy(g_HelpBarConfig, bar, sizeof bar);
    }
    int TextsDrawn() const
    {
        int n = 0;
        for (const std::string& s : fake.log) n += s.rfind("text:", 0) == 0;
        return n;
    }
    // The x of the frame picture drawn this frame, or a marker when nothing was drawn.
    int32_t FrameX()
    {
        fake.blits.clear();
        HelpBar_Draw();
        for (const FakeBlit& b : fake.blits)
            if (b.src == SURF_SYSTEM_IMAGE + 1) return b.dx;
        return -9999;
    }
    FakeScreen fake;
};

TEST_F(HelpBar, CreateMakesTheTextSurfaceOnlyWhenEnabled)
{
    EXPECT_TRUE(fake.Logged("create:19:292x36"));
    fake.NewFrame();
    g_CfgSystem.flags = 0;
    HelpBar_Create();
    EXPECT_TRUE(fake.log.empty());
    HelpBar_Show(1, "text");
    EXPECT_EQ(g_HelpBar.visible, 0u);
    EXPECT_EQ(FrameX(), -9999);
}

TEST_F(HelpBar, SlidesInOverTwelveFramesAndDrawsAtItsPlace)
{
    fake.NewFrame();
    HelpBar_Show(3, "ヘルプ");
    EXPECT_EQ(fake.log, std::vector<std::string>{"text:19:0,0:0:200/200:ヘルプ"});
    EXPECT_EQ(g_HelpBar.direction, 1);
    EXPECT_EQ(FrameX(), 10 + 20 - 300);
    int32_t last = -300;
    for (int i = 0; i < 12; i++) {
        HelpBar_Update(1.0f);
        const int32_t x = FrameX() - 30;
        EXPECT_GT(x, last);
        last = x;
    }
    EXPECT_EQ(last, 0);
    EXPECT_EQ(g_HelpBar.direction, 0);
    fake.blits.clear();
    HelpBar_Draw();
    ASSERT_EQ(fake.blits.size(), 2u);
    EXPECT_EQ(fake.blits[0].dy, 470);
    EXPECT_EQ(fake.blits[0].op, G2D_OP_ALPHA | G2D_OP_CLIP);
    EXPECT_EQ(fake.blits[1].src, static_cast<uint32_t>(SURF_HELP_TEXT));
    EXPECT_EQ(fake.blits[1].dx, 30 + 8);
    EXPECT_EQ(fake.blits[1].dy, 470 + 4);
    EXPECT_EQ(fake.blits[1].w, 292);
    EXPECT_EQ(fake.blits[1].h, 36);
}

TEST_F(HelpBar, SameIdDoesNothingNewIdRestartsTheSlide)
{
    HelpBar_Show(3, "a");
    for (int i = 0; i < 5; i++) HelpBar_Update(1.0f);
    const int32_t mid = FrameX();
    fake.NewFrame();
    HelpBar_Show(3, "a");
    EXPECT_EQ(TextsDrawn(), 0);
    EXPECT_EQ(FrameX(), mid);
    HelpBar_Show(4, "b");
    EXPECT_EQ(TextsDrawn(), 1);
    EXPECT_EQ(FrameX(), 30 - 300);
}

TEST_F(HelpBar, HideSlidesOutThenTheBarIsGone)
{
    HelpBar_Hide();  // nothing shown: nothing to hide
    EXPECT_EQ(g_HelpBar.direction, 0);
    HelpBar_Show(1, "a");
    for (int i = 0; i < 12; i++) HelpBar_Update(1.0f);
    HelpBar_Hide();
    EXPECT_EQ(g_HelpBar.shownId, -1);
    EXPECT_EQ(g_HelpBar.direction, -1);
    for (int i = 0; i < 11; i++) HelpBar_Update(1.0f);
    EXPECT_EQ(g_HelpBar.visible, 1u);
    EXPECT_LT(FrameX(), 30);
    HelpBar_Update(1.0f);
    EXPECT_EQ(g_HelpBar.visible, 0u);
    EXPECT_EQ(FrameX(), -9999);
    // The position set by a screen's init hides the bar at once, and the same id shows again.
    HelpBar_Show(1, "a");
    EXPECT_EQ(g_HelpBar.visible, 1u);
    HelpBar_SetPos(0, 0);
    EXPECT_EQ(g_HelpBar.visible, 0u);
    EXPECT_EQ(FrameX(), -9999);
}

TEST_F(HelpBar, DamagedLayoutIsCheckedBeforeUse)
{
    SetLayout(10, 500, 300, 40, 400, 50);  // insets past the bar
    HELPBAR_CONFIG c = HelpBar_GetConfig();
    EXPECT_EQ(c.textX, 300u);
    EXPECT_EQ(c.textY, 40u);
    fake.NewFrame();
    HelpBar_Create();
    EXPECT_TRUE(fake.log.empty());  // no text surface of a negative size
    SetLayout(10, 500, 0xFFFFFFF0u, 40, 8, 4);
    c = HelpBar_GetConfig();
    EXPECT_EQ(c.w, 0u);
    EXPECT_EQ(c.h, 0u);
    EXPECT_EQ(c.textX, 0u);
    HelpBar_Create();
    EXPECT_TRUE(fake.log.empty());
}

}  // namespace
