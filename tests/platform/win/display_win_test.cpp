// The GDI back buffer and the borderless switch with the real Windows calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/display.h"
#include "platform/gdiscreen.h"

namespace {

HWND MakeWindow(int w, int h, DWORD style)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DISPLAY_TEST";
    RegisterClassA(&wc);  // fails harmlessly when already registered
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowA("DISPLAY_TEST", "display test", style, 30, 20, r.right - r.left, r.bottom - r.top, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

COLORREF At(const CGDI_SCREEN& s, int x, int y) { return GetPixel(static_cast<HDC>(s.GetMemoryDC()), x, y); }

void Fill(const CGDI_SCREEN& s, COLORREF c)
{
    RECT r = {0, 0, s.GetWidth(), s.GetHeight()};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(static_cast<HDC>(s.GetMemoryDC()), &r, b);
    DeleteObject(b);
}

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

TEST(GdiScreen, StretchesTheFrameInsideTheMargins)
{
    HWND wnd = MakeWindow(200, 100, WS_POPUP);
    ASSERT_NE(wnd, nullptr);
    CGDI_SCREEN s(wnd);
    ASSERT_EQ(s.Create(200, 100, 32, 20, 10), 0);
    Fill(s, kGreen);

    // 16 x 8 frame: left half red, right half blue; each row padded with 4 magenta pixels that
    // must not show (a stride longer than the row).
    const int fw = 16, fh = 8, stridePixels = 20;
    std::vector<uint32_t> frame(stridePixels * fh, 0x00FF00FFu);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) frame[y * stridePixels + x] = x < fw / 2 ? 0x00FF0000u : 0x000000FFu;
    s.Draw(frame.data(), fw, fh, stridePixels * 4);

    struct Probe {
        int x, y;
        COLORREF c;
    };
    const Probe probes[] = {
        {20, 10, kRed},   {99, 89, kRed},    {100, 10, kBlue}, {179, 89, kBlue},   // the area inside the margins
        {19, 50, kGreen}, {180, 50, kGreen}, {100, 9, kGreen}, {100, 90, kGreen},  // the margins are not drawn
    };
    for (const Probe& p : probes) EXPECT_EQ(At(s, p.x, p.y), p.c) << p.x << "," << p.y;

    // Rebuilt at a new size without margins: the frame covers all of it.
    ASSERT_EQ(s.Recreate(1, 64, 32, 0, 0), 0);
    EXPECT_EQ(s.GetWidth(), 64);
    EXPECT_EQ(s.GetMarginX(), 0);
    s.Draw(frame.data(), fw, fh, stridePixels * 4);
    EXPECT_EQ(At(s, 0, 0), kRed);
    EXPECT_EQ(At(s, 63, 31), kBlue);

    // Rebuilt without resizing: size and margins stay.
    ASSERT_EQ(s.Recreate(0, 5, 5, 3, 3), 0);
    EXPECT_EQ(s.GetWidth(), 64);
    EXPECT_EQ(s.GetHeight(), 32);
    EXPECT_EQ(s.GetMarginY(), 0);

    // Frames that cannot be described draw nothing.
    Fill(s, kGreen);
    s.Draw(nullptr, fw, fh);
    s.Draw(frame.data(), 0, fh);
    s.Draw(frame.data(), fw, fh, 10);  // stride shorter than a row
    EXPECT_EQ(At(s, 0, 0), kGreen);

    s.Destroy();
    s.Destroy();  // twice is harmless
    s.Draw(frame.data(), fw, fh);
    DestroyWindow(wnd);
}

// A frame of the area's own size is copied, not stretched: every pixel lands where it belongs,
// the margins stay, and GDI drawing into the buffer afterwards still shows.
TEST(GdiScreen, CopiesAnUnscaledFrameRowByRow)
{
    HWND wnd = MakeWindow(40, 30, WS_POPUP);
    ASSERT_NE(wnd, nullptr);
    struct Case {
        int32_t mx, my, stridePixels;
    };
    const Case cases[] = {{0, 0, 0}, {0, 0, 40}, {0, 0, 44}, {3, 2, 0}, {3, 2, 37}};
    for (const Case& c : cases) {
        CGDI_SCREEN s(wnd);
        ASSERT_EQ(s.Create(40, 30, 32, c.mx, c.my), 0);
        Fill(s, kGreen);
        const int fw = 40 - 2 * c.mx, fh = 30 - 2 * c.my;
        const int stride = c.stridePixels ? c.stridePixels : fw;
        std::vector<uint32_t> frame(static_cast<size_t>(stride) * fh, 0x00FF00FFu);  // padding: magenta
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                frame[static_cast<size_t>(y) * stride + x] = (static_cast<uint32_t>(x * 5) << 16) | (y * 7u) |
                                                             0xFF000000u;
        s.Draw(frame.data(), fw, fh, c.stridePixels ? stride * 4 : 0);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                ASSERT_EQ(At(s, x + c.mx, y + c.my), RGB(x * 5, 0, y * 7)) << x << "," << y << " margin " << c.mx;
        if (c.mx) {
            EXPECT_EQ(At(s, c.mx - 1, 10), kGreen);
            EXPECT_EQ(At(s, 40 - c.mx, 10), kGreen);
            EXPECT_EQ(At(s, 10, c.my - 1), kGreen);
            EXPECT_EQ(At(s, 10, 30 - c.my), kGreen);
        }
        Fill(s, kBlue);
        EXPECT_EQ(At(s, 20, 15), kBlue);
        s.Draw(frame.data(), fw, fh, c.stridePixels ? stride * 4 : 0);
        EXPECT_EQ(At(s, c.mx, c.my), RGB(0, 0, 0));
    }
    DestroyWindow(wnd);
}

// The section's own rows are offered for a frame of the buffer's size without margins only;
// a frame drawn in them is not copied, GDI and the processor see each other's pixels, and the
// window shows them after a paint.
TEST(GdiScreen, OffersItsRowsForAFrameOfItsOwnSize)
{
    HWND wnd = MakeWindow(40, 30, WS_POPUP | WS_VISIBLE);
    ASSERT_NE(wnd, nullptr);
    CGDI_SCREEN s(wnd);
    uint64_t bytes = 0;
    EXPECT_EQ(s.FrameRows(40, 30, &bytes), nullptr);  // nothing made yet
    ASSERT_EQ(s.Create(40, 30, 32, 0, 0), 0);
    struct Ask {
        int32_t w, h;
        bool offered;
    };
    for (const Ask& a : {Ask{40, 30, true}, Ask{39, 30, false}, Ask{40, 31, false}, Ask{20, 15, false}})
        EXPECT_EQ(s.FrameRows(a.w, a.h, &bytes) != nullptr, a.offered) << a.w << "x" << a.h;
    uint32_t* rows = s.FrameRows(40, 30, &bytes);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rows) % 32, 0u);
    EXPECT_GE(bytes, (40u * 30u + 8u) * 4u);
    for (int i = 0; i < 40 * 30; ++i) rows[i] = 0xFF000000u | static_cast<uint32_t>(i * 977);
    for (int i = 0; i < 8; ++i) rows[40 * 30 + i] = 0x00FFFFFFu;  // the slack is writable
    s.Draw(rows, 40, 30, 40 * 4);                                 // in place: nothing moves
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 9) {
            const uint32_t p = static_cast<uint32_t>((y * 40 + x) * 977);
            ASSERT_EQ(At(s, x, y), RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) << x << "," << y;
        }
    // GDI drawing into the back buffer lands in the rows.
    Fill(s, kBlue);
    GdiFlush();
    EXPECT_EQ(rows[0] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(rows[40 * 30 - 1] & 0xFFFFFFu, 0x0000FFu);
    // The paint shows the rows, not the slack below them.
    rows[0] = 0x00FF0000u;
    InvalidateRect(wnd, nullptr, FALSE);
    s.Flip();  // the paint of the invalidated window, called directly
    HDC dc = GetDC(wnd);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 39, 29), kBlue);
    ReleaseDC(wnd, dc);
    // With margins, or after the release, no rows are offered.
    ASSERT_EQ(s.Recreate(1, 40, 30, 2, 1), 0);
    EXPECT_EQ(s.FrameRows(40, 30, &bytes), nullptr);
    EXPECT_EQ(s.FrameRows(36, 28, &bytes), nullptr);
    ASSERT_EQ(s.Recreate(1, 40, 30, 0, 0), 0);
    EXPECT_NE(s.FrameRows(40, 30, &bytes), nullptr);
    s.Destroy();
    EXPECT_EQ(s.FrameRows(40, 30, &bytes), nullptr);
    DestroyWindow(wnd);
}

TEST(DisplayWin, BorderlessCoversTheScreenAndTheWindowComesBack)
{
    const DWORD style = 0x00CA0000u;
    HWND wnd = MakeWindow(640, 360, style);
    ASSERT_NE(wnd, nullptr);
    ShowWindow(wnd, SW_SHOW);
    RECT before;
    GetWindowRect(wnd, &before);

    CDISPLAY d;
    d.Init(wnd, 640, 360, DISPLAY_MODE_WINDOW);
    ASSERT_EQ(d.SetMode(DISPLAY_MODE_SCALING, 0, 0, 0, 1, 1), 0);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT client;
    GetClientRect(wnd, &client);
    EXPECT_EQ(client.right, sw);
    EXPECT_EQ(client.bottom, sh);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(wnd, GWL_STYLE)) & WS_CAPTION, 0u);
    DISPLAY_RECT view = {0, 0, 640, 360};
    Display_CalcViewRect(sw, sh, &view, DISPLAY_MODE_SCALING);
    int32_t ox, oy, dw, dh;
    float sx, sy;
    d.GetOffset(&ox, &oy);
    d.GetScale(&sx, &sy);
    d.GetDisplaySize(&dw, &dh);
    EXPECT_EQ(ox, view.left);
    EXPECT_EQ(oy, view.top);
    EXPECT_FLOAT_EQ(sx, static_cast<float>(view.right - view.left) / 640.0f);
    EXPECT_EQ(dw, sw);
    EXPECT_EQ(dh, sh);

    ASSERT_EQ(d.SetMode(DISPLAY_MODE_WINDOW, 0, 0, 0, 1, 1), 0);
    RECT after;
    GetWindowRect(wnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    GetClientRect(wnd, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 360);
    d.GetScale(&sx, &sy);
    EXPECT_EQ(sx, 1.0f);
    DestroyWindow(wnd);
}

}  // namespace
