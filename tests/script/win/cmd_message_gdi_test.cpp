// The message and overlay commands with a GDI face under Wine: the message is measured in message
// font 4 on the window's device context, and the overlay text is drawn with the same font into
// surface 299.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "screens/config_data.h"
#include "app/system.h"
#include "core/system_os.h"
#include "graphics/font_cache.h"
#include "graphics/front.h"
#include "graphics/surf.h"
#include "platform/font.h"
#include "savedata/gamedata.h"
#include "script/cmd_message.h"
#include "script/msg.h"
#include "tests/graphics/layer_test_util.h"
#include "tests/script/script_test_util.h"

using namespace layertest;

namespace {

// The window hook takes no argument, so the context has to be reachable as a global.
HDC g_Dc = nullptr;
void* WindowDc() { return g_Dc; }
// Does nothing because the context must survive every release during the test; TearDown deletes
// it.
void ReleaseDc(void*) {}

// Points the engine's globals at objects the fixture owns. The context comes first, since both the
// hook and the font creation use it.
class CmdMessageGdi : public LayerScreen {
protected:
    void SetUp() override
    {
        LayerScreen::SetUp();
        g_CfgSystem.engineKind = ENGINE_G2D;
        g_G2D = &g;
        cache.reset(new CFONT_CACHE(&g, FONT_WORK_SIDE));
        g_FontCache[0] = cache.get();
        g_Dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(g_Dc, nullptr);
        // Copied before the two hooks are replaced, so that TearDown can put the original table
        // back.
        os = g_SystemOs;
        g_SystemOs.getWindowDC = WindowDc;
        g_SystemOs.releaseWindowDC = ReleaseDc;
        ASSERT_EQ(font.Create(g_Dc, FONT_FACE_GOTHIC, 18, 400, 0, FONT_PITCH_FIXED_MODERN, 0), 0);
        g_Fonts[4] = &font;
        msg.reset(new CMSG());
        g_Msg = msg.get();
        TextOverlay_Reset();
    }
    void TearDown() override
    {
        // The globals are cleared here because the members they point to are destroyed right after
        // TearDown.
        g_Fonts[4] = nullptr;
        g_SystemOs = os;
        g_Msg = nullptr;
        g_FontCache[0] = nullptr;
        g_G2D = nullptr;
        if (g_Dc) DeleteDC(g_Dc);
        g_Dc = nullptr;
        LayerScreen::TearDown();
    }

    CFONT font;
    std::unique_ptr<CFONT_CACHE> cache;
    std::unique_ptr<CMSG> msg;
    SYSTEM_OS os;
};

TEST_F(CmdMessageGdi, MessageMeasuredAndOverlayDrawnInMessageFont4)
{
    Picture(2, 60, 24, 0xFF000000u);
    msg->SetColour(0, 255, 255, 255);
    CSCRIPT vm(script_test::BaseDir());
    Cmd_RegisterMessageCommands(&vm);
    script_test::WriteScript("cmd_message_gdi.bin",
                             "msg \"AAAA@N@L\"\npush3 2, 0, 0\ntxtOverlayTarget\npush1 \"AB\"\ntxtOverlay\n"
                             "mov r14, 1\n");
    ASSERT_EQ(vm.Load(0, "cmd_message_gdi.bin", -1, 1), 0);
    vm.Run(1.0f, 0);
    // The script sets r14 in its last instruction, so 1 shows that no earlier command stopped the
    // run.
    ASSERT_EQ(vm.GetTaskReg(0, 14), 1u);

    // GDI measures with whatever font is selected into the context, so the reference width needs
    // the same font selected first.
    font.Select(g_Dc);
    SIZE a{};
    ASSERT_TRUE(GetTextExtentPoint32A(g_Dc, "A", 1, &a));
    font.Deselect(g_Dc);
    ASSERT_GT(a.cx, 0);
    const MSG_SEGMENT* s = msg->GetSegment(0);
    ASSERT_NE(s, nullptr);
    // The first glyph starts at 0, so its right edge is the plain width of one A.
    EXPECT_EQ(s->glyphRight[0], a.cx);

    // Some pixel of the overlay carries the text.
    int32_t w = 0, h = 0;
    ASSERT_EQ(g.GetSurfaceSize(SURF_TEXT_OVERLAY, &w, &h), 0);
    int covered = 0;
    // Counts pixels whose top byte, the alpha, is not zero. Only a minimum is required, so the
    // test does not depend on the exact shapes the rasteriser produces.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) covered += (Pixel(SURF_TEXT_OVERLAY, x, y) >> 24) != 0;
    EXPECT_GT(covered, 4);
}

}  // namespace
