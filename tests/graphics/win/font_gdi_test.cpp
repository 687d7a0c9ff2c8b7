// GDI glyphs for the text renderer with the real GDI under Wine: the font the engine makes
// (which falls back to an installed Japanese gothic), measured and drawn into a surface.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "platform/font.h"

namespace {

// Selects an engine-made font into a memory DC, so GDI's own measurements and the glyph cache work
// from the same font, and clears surface 1 to zero so that a nonzero pixel there is ink. The tests
// then compare DrawText's results with GDI's. The font has to leave the DC before the DC is
// deleted.
struct GdiGlyphs : ::testing::Test {
    HDC dc = nullptr;
    CFONT font;
    CG2D g2d{640, 64, 32};
    void SetUp() override
    {
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        ASSERT_EQ(font.Create(dc, FONT_FACE_GOTHIC, 18, 400, 0, FONT_PITCH_FIXED_MODERN, 0), 0);
        font.Select(dc);
        ASSERT_EQ(g2d.CreateSurface(1, 640, 64), 0);
        g2d.FillSurface(1, 0, 0, 0, 0);
    }
    void TearDown() override
    {
        font.Deselect(dc);
        DeleteDC(dc);
    }
};

TEST_F(GdiGlyphs, LineAdvancesAsGdiMeasuresAndStaysInItsBox)
{
    CFONT_CACHE cache(&g2d, FONT_WORK_SIDE);
    cache.SetDC(dc, FONT_SLOT_GDI);
    const std::string text = "テキスト表示の確認 A1";
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    TEXT_STYLE st{};
    st.color = 0xFFFFFF;
    // DrawText returns the x where the next character would start, so subtracting the start at 10
    // gives the width to hold against GDI's extent.
    const int32_t end = cache.DrawText(1, 10, 5, text.c_str(), &st);
    EXPECT_EQ(end - 10, extent.cx);

    const uint32_t* p = g2d.GetSurfaceBits(1);
    int x0 = 640, x1 = -1, y0 = 64, y1 = -1, full = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t v = p[y * 640 + x];
            if (!v) continue;
            // Coverage lives in the alpha byte alone: even a faint edge pixel keeps the full white
            // colour.
            EXPECT_EQ(v & 0xFFFFFF, 0xFFFFFFu);
            if ((v >> 24) == 255) ++full;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    EXPECT_GE(x0, 10);
    EXPECT_LT(x1, end);
    EXPECT_GE(y0, 5);
    EXPECT_LT(y1, 5 + tm.tmHeight);
    EXPECT_GT(full, 50);  // level 64 reaches alpha 255
    // The box checks above would also pass for a few stray dots, so the ink must begin within one
    // average width of the start and reach within two of the end.
    EXPECT_LT(x0, 10 + tm.tmAveCharWidth);
    EXPECT_GT(x1, end - 2 * tm.tmAveCharWidth);
}

TEST_F(GdiGlyphs, EachCharacterAdvancesByItsCellIncrement)
{
    CFONT_CACHE cache(&g2d, FONT_WORK_SIDE);
    cache.SetDC(dc, FONT_SLOT_GDI);
    TEXT_STYLE st{};
    for (const char* ch : {"A", " ", "表", "ｱ"}) {
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, ch, static_cast<int>(std::strlen(ch)), &s));
        EXPECT_EQ(cache.DrawText(1, 0, 0, ch, &st), s.cx) << ch;
    }
    st.charSpacing = 3;
    SIZE two{};
    GetTextExtentPoint32A(dc, "表示", 4, &two);
    // Spacing follows each character, the last one included: 2 characters times 3 gives the 6.
    EXPECT_EQ(cache.DrawText(1, 0, 0, "表示", &st), two.cx + 6);
}

}  // namespace
