// Message layout measured by the real GDI under Wine: each glyph is as wide as
// GetTextExtentPoint32A says for that one character in the font selected into the DC, and the
// ruby as wide as its whole string.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/font.h"
#include "script/msg.h"

namespace {

int32_t Extent(HDC dc, const char* text, int32_t bytes, int32_t* h = nullptr)
{
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, bytes, &size));
    if (h) *h = size.cy;
    return size.cx;
}

TEST(MsgGdi, GlyphsAndRubyMeasuredByGdi)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    CFONT font;
    ASSERT_EQ(font.Create(dc, FONT_FACE_GOTHIC, 18, 400, 0, FONT_PITCH_FIXED_MODERN, 0), 0);
    font.Select(dc);

    CMSG m;
    m.SetTextLayout(0, 0, 1, 0);
    m.SetRubyLayout(0, 0, 2);
    m.SetRubyString(0, "かんじ");
    const char text[] = "漢字Ai@R00@I@P";
    ASSERT_EQ(m.Parse(dc, text, static_cast<int32_t>(strlen(text)), -1, nullptr), 0);
    const MSG_SEGMENT* g = m.GetSegment(0);
    ASSERT_EQ(g->glyphCount, 4);
    const char* chars[4] = {"漢", "字", "A", "i"};
    int32_t right = 0, height = 0;
    for (int k = 0; k < 4; ++k) {
        int32_t h = 0;
        const int32_t w = Extent(dc, chars[k], static_cast<int32_t>(strlen(chars[k])), &h);
        EXPECT_GT(w, 0);
        right += w + 1;
        height = std::max(height, h);
        EXPECT_EQ(g->glyphRight[k], right + (k == 3 ? 4 : 0)) << k;
    }
    EXPECT_EQ(g->rect[3], height + 4);
    m.LayoutRuby(dc, -1);
    int32_t rh = 0;
    const int32_t rw = Extent(dc, "かんじ", 6, &rh) + 2 * 2;
    EXPECT_EQ(g->rubyRect[2], rw);
    EXPECT_EQ(g->rubyRect[3], rh);
    EXPECT_EQ(g->rubyRect[1], -rh);

    font.Deselect(dc);
    DeleteDC(dc);
}

}  // namespace
