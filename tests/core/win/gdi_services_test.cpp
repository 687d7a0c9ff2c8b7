// The cursor, icon, font and DirectX holders on the real Windows facilities (run under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/dxinfo.h"
#include "platform/font.h"
#include "platform/icon.h"
#include "tools/lib/ico_writer.h"

namespace {

// A 16x16 32-bit bottom-up BMP file of one colour.
std::vector<uint8_t> Bmp16(uint32_t argb)
{
    // 54 bytes are the 14-byte file header plus the 40-byte info header, and 16 * 16 * 4 = 1024
    // bytes of pixels follow, 1078 in all. Fields not set below stay zero, which for the
    // compression field means uncompressed.
    std::vector<uint8_t> o(54 + 16 * 16 * 4, 0);
    // Writes the low byte first, as BMP fields are stored, whatever the host's byte order.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) o[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    o[0] = 'B';
    o[1] = 'M';
    put32(2, static_cast<uint32_t>(o.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 16);
    // A positive height marks the rows as bottom-up.
    put32(22, 16);
    // Planes and bits per pixel are 16-bit fields; both values fit the low byte, and the high byte
    // is already zero.
    o[26] = 1;
    o[28] = 32;
    // Little-endian storage turns 0xFF3060C0 into the bytes C0 60 30 FF, the blue, green, red,
    // alpha order of a 32-bit BMP.
    for (size_t i = 0; i < 256; i++) put32(54 + 4 * i, argb);
    return o;
}

std::string WriteTemp(const char* name, const std::vector<uint8_t>& bytes)
{
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a caller opens it by the returned path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// STATIC is a system window class, so nothing has to be registered first. Without WS_VISIBLE the
// window stays hidden. The caller destroys it.
HWND MakeWindow()
{
    return CreateWindowExA(0, "STATIC", "gdi services", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

TEST(GdiServices, FontHeightFromPointsAndDpi)
{
    // MulDiv rounding: 16 points at 96 dpi are 21.33 pixels, 11 points 14.67.
    EXPECT_EQ(Font_PointsToPixels(16, 96), 21);
    EXPECT_EQ(Font_PointsToPixels(11, 96), 15);
    EXPECT_EQ(Font_PointsToPixels(9, 96), 12);
    // 16 * 120 / 72 is 26.67, which rounds to 27.
    EXPECT_EQ(Font_PointsToPixels(16, 120), MulDiv(16, 120, 72));
    EXPECT_EQ(Font_PointsToPixels(-16, 96), MulDiv(-16, 96, 72));

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    CFONT font;
    ASSERT_EQ(font.Create(dc, FONT_FACE_GOTHIC, 16, 400, 0, FONT_PITCH_FIXED_MODERN, 0), 0);
    EXPECT_EQ(font.GetPixelHeight(), MulDiv(16, GetDeviceCaps(dc, LOGPIXELSY), 72));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);  // selected once and put back
    LOGFONTA lf;
    ASSERT_EQ(GetObjectA(font.GetHandle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    // A negative lfHeight asks GDI to match the character height, not the cell height that
    // includes internal leading.
    EXPECT_EQ(lf.lfHeight, -font.GetPixelHeight());
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
    // FIXED_PITCH (0x01) combined with FF_MODERN (0x30).
    EXPECT_EQ(lf.lfPitchAndFamily, 0x31);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_STREQ(lf.lfFaceName, FONT_FACE_GOTHIC);

    font.Select(dc);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font.GetHandle());
    // The old font goes back into the DC before Delete, as a GDI object should not be deleted
    // while it is selected.
    font.Deselect(dc);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);
    font.Delete();
    EXPECT_EQ(font.GetHandle(), nullptr);
    DeleteDC(dc);
}

TEST(GdiServices, IconFromFileBecomesTheSmallIcon)
{
    HWND wnd = MakeWindow();
    ASSERT_NE(wnd, nullptr);
    ICO_IMAGE image;
    image.bmp = Bmp16(0xFF3060C0);
    std::string path = WriteTemp("core_test_icon.ico", Ico_Write(ICO_KIND_ICON, {image}));
    CICON icon;
    // The failed load comes first, showing that it leaves the object empty and still able to load
    // a proper file afterwards.
    EXPECT_EQ(icon.Load(GetModuleHandleA(nullptr), wnd, (path + ".missing").c_str()), 1);
    EXPECT_FALSE(icon.IsLoaded());
    ASSERT_EQ(icon.Load(GetModuleHandleA(nullptr), wnd, path.c_str()), 0);
    EXPECT_TRUE(icon.IsLoaded());
    // WM_GETICON answers with the icon handle attached to the window, so a nonzero result shows
    // that Load reached the window and did more than fill the object. After Unload the same query
    // must give 0, which is why the window is destroyed last.
    EXPECT_NE(SendMessageA(wnd, WM_GETICON, ICON_SMALL, 0), 0);
    icon.Unload();
    EXPECT_FALSE(icon.IsLoaded());
    EXPECT_EQ(SendMessageA(wnd, WM_GETICON, ICON_SMALL, 0), 0);
    DestroyWindow(wnd);
}

TEST(GdiServices, CursorLoadApplyUnload)
{
    ICO_IMAGE image;
    image.bmp = Bmp16(0xFFFFFFFF);
    image.hotX = 3;
    image.hotY = 4;
    std::string path = WriteTemp("core_test_cursor.cur", Ico_Write(ICO_KIND_CURSOR, {image}));
    CCURSOR cursor;
    EXPECT_EQ(cursor.Apply(), 0);  // nothing loaded: the class cursor serves
    // Both failing loads precede the good one, so the later Apply result of 1 can come only from
    // the file.
    EXPECT_EQ(cursor.LoadFromFile(nullptr, (path + ".missing").c_str()), 1);
    EXPECT_EQ(cursor.LoadFromResource(GetModuleHandleA(nullptr), CURSOR_RESOURCE_ID), 1);  // the test has none
    ASSERT_EQ(cursor.LoadFromFile(nullptr, path.c_str()), 0);
    EXPECT_EQ(cursor.Apply(), 1);
    cursor.Unload();
    EXPECT_EQ(cursor.Apply(), 0);
    cursor.Unload();  // twice is harmless
}

TEST(GdiServices, DirectXVersionIsNineOrMore)
{
    CDX_INFO info;
    EXPECT_GE(info.GetVersion(), 0x90000u);
}

}  // namespace
