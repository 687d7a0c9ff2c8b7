// The present through the front and the real GDI back buffer under Wine: surface 0 is drawn in
// the back buffer's rows at scale 1, and the window shows the right frame through a display
// rebuild with margins, the way back and a swap of surface 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/front.h"
#include "graphics/g2d.h"
#include "screens/config_data.h"

namespace {

const int W = 64, H = 32;

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        G2D_Flip();
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(wnd, msg, wp, lp);
}

uint32_t PatternAt(uint32_t seed, int x, int y)
{
    return 0xFF000000u | ((seed * 40503u + static_cast<uint32_t>(y * W + x) * 2654435761u) & 0xFFFFFFu);
}

void Paint(uint32_t id, uint32_t seed)
{
    uint32_t* p = g_G2D->GetSurfaceBits(id);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) p[y * W + x] = PatternAt(seed, x, y);
}

COLORREF AsColor(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

struct PresentWin : ::testing::Test {
    HWND wnd = nullptr;
    uint32_t savedKind = 0;
    void SetUp() override
    {
        savedKind = g_CfgSystem.engineKind;
        g_CfgSystem.engineKind = ENGINE_G2D;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PRESENT_TEST";
        RegisterClassA(&wc);  // fails harmlessly when already registered
        wnd = CreateWindowA("PRESENT_TEST", "present test", WS_POPUP | WS_VISIBLE, 40, 40, W, H, nullptr, nullptr,
                            wc.hInstance, nullptr);
        ASSERT_NE(wnd, nullptr);
        G2D_ClearGlobals();
        ASSERT_EQ(G2D_Create(wnd, 0, W, H, 32, nullptr, 4), 0);
    }
    void TearDown() override
    {
        G2D_Destroy();
        if (wnd) DestroyWindow(wnd);
        g_CfgSystem.engineKind = savedKind;
    }
    void Present()
    {
        G2D_Present(wnd, W, H);
        UpdateWindow(wnd);
    }
    // The window's pixel at (x, y) against the pattern at (px, py), over a sparse grid.
    void ExpectShown(uint32_t seed, int ox = 0, int oy = 0)
    {
        HDC dc = GetDC(wnd);
        for (int y = oy; y < H; y += 5)
            for (int x = ox; x < W; x += 7)
                ASSERT_EQ(GetPixel(dc, x, y), AsColor(PatternAt(seed, x - ox, y - oy))) << x << "," << y;
        ReleaseDC(wnd, dc);
    }
    bool InRows()
    {
        uint64_t bytes = 0;
        uint32_t* rows = g_Screen->FrameRows(W, H, &bytes);
        return rows && rows == g_G2D->GetSurfaceBits(SURF_BACKBUFFER);
    }
};

TEST_F(PresentWin, SurfaceZeroIsTheBackBufferAtScaleOne)
{
    Paint(SURF_BACKBUFFER, 1);
    Present();
    EXPECT_TRUE(InRows());
    ExpectShown(1);
    // Drawn straight into the rows, shown by the next present.
    ASSERT_EQ(G2D_CreateSurface(600, W, H, 0), 0);
    Paint(600, 2);
    G2D_Blit(SURF_BACKBUFFER, 600, 0, 0, 0, 0, W, H, G2D_OP_COPY, 0, 0, 0, 0);
    Present();
    ExpectShown(2);

    // A display rebuild with margins: surface 0 keeps its frame in a block of its own and is
    // copied inside the margins, which stay black.
    ASSERT_EQ(G2D_ResizeDisplay(1, W + 8, H + 4, 4, 2), 0u);
    EXPECT_FALSE(InRows());
    Present();
    ExpectShown(2, 4, 2);
    HDC dc = GetDC(wnd);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    ReleaseDC(wnd, dc);

    // Back to scale 1 without margins: in the rows again, the frame kept.
    ASSERT_EQ(G2D_ResizeDisplay(1, W, H, 0, 0), 0u);
    Present();
    EXPECT_TRUE(InRows());
    ExpectShown(2);

    // Swapped away: the window shows the new surface 0, the old one keeps its frame, and
    // drawing into it shows nowhere.
    Paint(600, 3);
    ASSERT_EQ(G2D_SwapSurfaces(SURF_BACKBUFFER, 600), 0);
    Present();
    EXPECT_TRUE(InRows());
    ExpectShown(3);
    EXPECT_EQ(g_G2D->GetSurfaceBits(600)[5 * W + 7], PatternAt(2, 7, 5));
    G2D_Fill(600, 0, 0, 0, 0);
    InvalidateRect(wnd, nullptr, FALSE);
    UpdateWindow(wnd);
    ExpectShown(3);
    // The same-size rebuild of a started program's return keeps both.
    ASSERT_EQ(G2D_ResizeDisplay(0, 0, 0, 0, 0), 0u);
    Present();
    ExpectShown(3);
}

}  // namespace
