// Drawing text: drawn widths from atlases with and without advance tables, the four glyph
// writers, the extent of each effect, clipping at a surface's edges, and the GDI glyph path
// over a scripted glyph source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "tests/graphics/font_test_util.h"
#include "tests/graphics/g2d_fixture.h"
#include "tools/lib/font_atlas_writer.h"

using fonttest::Box;
using fonttest::Changed;
using fonttest::SolidAtlas;

namespace {

const char kKanji[] = "\x88\x9F";  // the first code of range 3

struct AtlasDraw : ::testing::Test {
    CG2D g2d{64, 64, 32};
    CFONT_CACHE cache{&g2d, 512};

    void Load(int slot, const FONT_ATLAS_IMAGE& img)
    {
        const std::vector<uint8_t> f = FontAtlas_Write(img);
        ASSERT_EQ(cache.LoadFontMemory(slot, f.data(), f.size()), 0);
    }
    int32_t Draw(uint32_t surface, int x, int y, const char* text, TEXT_STYLE style = TEXT_STYLE{})
    {
        if (style.color == 0) style.color = 0xFF0000;
        return cache.DrawText(surface, x, y, text, &style);
    }
};

TEST_F(AtlasDraw, WidthsWithoutAdvanceTable)
{
    g2dtest::Make(g2d, 1, 200, 40, 0);
    struct Case {
        uint32_t cell;
        const char* text;
        int32_t end;
        int32_t spacing;
    };
    const std::string mixed = std::string("A") + kKanji + "A";
    const Case cases[] = {
        {24, "A", 12, 0},           {24, kKanji, 24, 0},        {23, "A", 12, 0}, {23, kKanji, 23, 0},
        {24, mixed.c_str(), 48, 0}, {24, mixed.c_str(), 54, 2}, {24, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cell) + " " + c.text);
        Load(0, SolidAtlas(GLYPH_RANGE_ALL, c.cell, c.cell, 80));
        cache.SetDC(nullptr, 0);
        g2d.FillSurface(1, 0, 0, 0, 0);
        TEXT_STYLE st{};
        st.charSpacing = c.spacing;
        EXPECT_EQ(Draw(1, 0, 0, c.text, st), c.end);
        // The last glyph's box ends at its drawn width.
        if (c.spacing == 0 && *c.text) {
            const Box b = Changed(g2d, 1, 0);
            EXPECT_EQ(b.x0, 0);
            EXPECT_EQ(b.x1, c.end - 1);
            EXPECT_EQ(b.y1, static_cast<int>(c.cell) - 1);
        }
    }
}

TEST_F(AtlasDraw, WidthsFromAdvanceTableAndMissingGlyphs)
{
    g2dtest::Make(g2d, 1, 200, 40, 0);
    // Ranges 0 and 3, cell 16: 'A' 5 wide, 'B' 20 (wider than the cell), the kanji 14; the
    // table stops short of the last kanji code.
    FONT_ATLAS_IMAGE img = SolidAtlas(0x09, 16, 16, 60);
    img.withAdvances = true;
    img.advances.assign(95 + 100, 9);
    img.advances['A' - 0x20] = 5;
    img.advances['B' - 0x20] = 20;
    img.advances[95] = 14;
    Load(2, img);
    cache.SetDC(nullptr, 2);
    EXPECT_EQ(Draw(1, 0, 0, "A"), 5);
    EXPECT_EQ(Changed(g2d, 1, 0).x1, 4);
    g2d.FillSurface(1, 0, 0, 0, 0);
    EXPECT_EQ(Draw(1, 0, 0, "B"), 20);  // draws the cell, advances by the entry
    EXPECT_EQ(Changed(g2d, 1, 0).x1, 15);
    g2d.FillSurface(1, 0, 0, 0, 0);
    EXPECT_EQ(Draw(1, 0, 0, kKanji), 14);
    TEXT_STYLE spaced{};
    spaced.charSpacing = 3;
    EXPECT_EQ(Draw(1, 0, 0, (std::string("AA") + kKanji).c_str(), spaced), 5 + 3 + 5 + 3 + 14 + 3);

    // No glyph: a half-width kana (range 1 is absent), a symbol (range 2 absent) and a kanji
    // past the advance table draw nothing and advance as a blank of the cell.
    g2d.FillSurface(1, 0, 0, 0, 0);
    EXPECT_EQ(Draw(1, 0, 0, "\xB1"), 8);
    EXPECT_EQ(Draw(1, 0, 0, "\x81\x40"), 16);
    EXPECT_EQ(Draw(1, 0, 0, "\x98\x72"), 16);
    EXPECT_TRUE(Changed(g2d, 1, 0).Empty());
    // A lead byte without its trail ends the string.
    EXPECT_EQ(Draw(1, 0, 0, "A\x88"), 5);
}

TEST_F(AtlasDraw, IndexPastTheGridHasNoGlyph)
{
    g2dtest::Make(g2d, 1, 64, 20, 0);
    // All ranges claimed, but the grid holds only 95 cells.
    FONT_ATLAS_IMAGE img = FontAtlas_MakeImage(GLYPH_RANGE_ALL, 8, 8, 95, 19);
    for (auto& v : img.coverage) v = 255;
    Load(0, img);
    cache.SetDC(nullptr, 0);
    EXPECT_EQ(Draw(1, 0, 0, kKanji), 8);
    EXPECT_TRUE(Changed(g2d, 1, 0).Empty());
    EXPECT_EQ(Draw(1, 0, 0, "~"), 4);
    EXPECT_FALSE(Changed(g2d, 1, 0).Empty());
}

TEST(FontWriters, PixelTable)
{
    using g2dtest::Px;
    enum Writer { GRAY_ALPHA, GRAY_BLEND, ATLAS_ALPHA, ATLAS_BLEND };
    struct Case {
        Writer w;
        uint8_t v;
        uint32_t dst, color, expect;
    };
    const Case cases[] = {
        {GRAY_ALPHA, 64, Px(1, 2, 3, 4), 0xFF0000, 0xFFFF0000},
        {GRAY_ALPHA, 32, Px(1, 2, 3, 4), 0xFF0000, 0x7FFF0000},
        {GRAY_ALPHA, 1, Px(1, 2, 3, 4), 0x123456, 0x03123456},
        {GRAY_ALPHA, 0, Px(1, 2, 3, 4), 0xFF0000, Px(1, 2, 3, 4)},
        {GRAY_ALPHA, 200, Px(1, 2, 3, 4), 0xFF0000, 0xFFFF0000},  // beyond 64 counts as 64
        {GRAY_BLEND, 64, Px(0x40, 0x20, 0x10, 0x80), 0xFF0000, 0xFFFF0000},
        // w = 128; negative differences round toward minus infinity
        {GRAY_BLEND, 32, Px(0x40, 0x20, 0x10, 0x80), 0xFF0000, 0xBF9F1008},
        {GRAY_BLEND, 1, Px(0, 0, 0, 0), 0x0000FF, Px(0, 0, 3, 3)},
        {GRAY_BLEND, 0, Px(9, 9, 9, 9), 0xFF0000, Px(9, 9, 9, 9)},
        {ATLAS_ALPHA, 255, Px(1, 2, 3, 4), 0x00FF00, 0xFF00FF00},
        {ATLAS_ALPHA, 200, Px(1, 2, 3, 4), 0x00FF00, 0xC800FF00},
        {ATLAS_ALPHA, 0, Px(1, 2, 3, 4), 0x00FF00, Px(1, 2, 3, 4)},
        {ATLAS_BLEND, 255, Px(0x40, 0x20, 0x10, 0x80), 0x0000FF, 0xFF0000FF},
        // w = 127: r 0 + (64 x 127 >> 8) = 31, b 255 + (-239 x 127 >> 8) = 136, a 255 + (-127 x 127 >> 8) = 191
        {ATLAS_BLEND, 128, Px(0x40, 0x20, 0x10, 0x80), 0x0000FF, Px(31, 15, 136, 191)},
        {ATLAS_BLEND, 0, Px(1, 2, 3, 4), 0x0000FF, Px(1, 2, 3, 4)},
    };
    CG2D g2d(4, 4, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "writer " << c.w << " value " << int(c.v));
        g2dtest::Make(g2d, 1, 1, 1, c.dst);
        G2D_SURFACE* s = g2d.FindSurface(1);
        switch (c.w) {
        case GRAY_ALPHA: CFONT_CACHE::PutGlyphGrayAlpha(s, 0, 0, &c.v, 4, 1, 1, c.color); break;
        case GRAY_BLEND: CFONT_CACHE::PutGlyphGrayBlend(s, 0, 0, &c.v, 4, 1, 1, c.color); break;
        case ATLAS_ALPHA: CFONT_CACHE::PutGlyphAtlasAlpha(s, 0, 0, &c.v, 1, 1, 1, c.color); break;
        case ATLAS_BLEND: CFONT_CACHE::PutGlyphAtlasBlend(s, 0, 0, &c.v, 1, 1, 1, c.color, 0); break;
        }
        EXPECT_EQ(g2dtest::Get(g2d, 1, 0, 0), c.expect) << std::hex << g2dtest::Get(g2d, 1, 0, 0);
    }
    EXPECT_EQ(Font_GetGrayAlphaTable()[0], 0);
    EXPECT_EQ(Font_GetGrayAlphaTable()[64], 255);
    EXPECT_EQ(Font_GetGrayWeightTable()[0], 255);
    EXPECT_EQ(Font_GetGrayWeightTable()[64], 0);
}

// The blend of every coverage value against the channel rule written out, over destinations
// and colours at the ends of the range and between.
TEST(FontWriters, BlendFollowsTheChannelRuleForEveryCoverage)
{
    auto rule = [](uint32_t d, uint32_t c, int w) {
        uint32_t out = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
            const int cc = static_cast<int>((c >> sh) & 0xFF), dc = static_cast<int>((d >> sh) & 0xFF);
            out |= static_cast<uint32_t>(cc + ((dc - cc) * w >> 8)) << sh;
        }
        const int a = static_cast<int>(d >> 24);
        return out | (static_cast<uint32_t>(255 + ((a - 255) * w >> 8)) << 24);
    };
    const uint32_t values[] = {0x00000000, 0xFFFFFFFF, 0x80402010, 0x01FE7F80, 0x7F00FF01};
    CG2D g2d(4, 4, 32);
    for (uint32_t d : values)
        for (uint32_t c : values)
            for (int v = 1; v < 256; ++v) {
                g2dtest::Make(g2d, 1, 1, 1, d);
                const uint8_t cov = static_cast<uint8_t>(v);
                CFONT_CACHE::PutGlyphAtlasBlend(g2d.FindSurface(1), 0, 0, &cov, 1, 1, 1, c & 0xFFFFFF, 0);
                ASSERT_EQ(g2dtest::Get(g2d, 1, 0, 0), rule(d, c & 0xFFFFFF, 255 - v))
                    << std::hex << d << " " << c << " " << v;
            }
}

TEST(FontWriters, GradientRunsTowardWhiteDownTheGlyph)
{
    CG2D g2d(4, 4, 32);
    g2dtest::Make(g2d, 1, 1, 4, 0);
    const uint8_t cov[4] = {255, 255, 255, 255};
    // A glyph of 4 rows starting one row above the surface: the clipped rows keep their place
    // in the gradient.
    CFONT_CACHE::PutGlyphAtlasBlend(g2d.FindSurface(1), 0, 0, cov, 1, 1, 4, 0x0064C8, 1);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 0, 0), 0xFF0064C8u);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 0, 1), g2dtest::Px(63, 138, 213, 255));
    EXPECT_EQ(g2dtest::Get(g2d, 1, 0, 3), g2dtest::Px(191, 216, 241, 255));
    g2dtest::Make(g2d, 1, 1, 3, 0);
    CFONT_CACHE::PutGlyphAtlasBlend(g2d.FindSurface(1), 0, -1, cov, 1, 1, 4, 0x0064C8, 1);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 0, 0), g2dtest::Px(63, 138, 213, 255));
}

TEST_F(AtlasDraw, EffectExtents)
{
    // A solid 8 x 8 kanji in red with a blue outline colour, drawn at (10, 10).
    Load(0, SolidAtlas(0x08, 8, 8, 64));
    struct Case {
        uint32_t fx;
        int32_t dx, dy;
        Box box;
        int32_t end;
        int faceX, faceY;
    };
    const Case cases[] = {
        {0, 0, 0, {10, 10, 17, 17}, 18, 10, 10},
        {TEXT_FX_SHADOW, 1, 1, {10, 10, 18, 18}, 18, 10, 10},
        {TEXT_FX_BORDER, 2, 2, {10, 10, 19, 19}, 19, 11, 11},
        {TEXT_FX_OUTLINE, 0, 0, {10, 10, 21, 21}, 19, 11, 11},
        // outline wins over border and shadow in the text renderer
        {TEXT_FX_OUTLINE | TEXT_FX_SHADOW, 1, 1, {10, 10, 21, 21}, 19, 11, 11},
    };
    g2dtest::Make(g2d, 1, 40, 40, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx);
        g2d.FillSurface(1, 0, 0, 0, 0);
        cache.SetDC(nullptr, 0);
        TEXT_STYLE st{};
        st.effects = c.fx;
        st.dx = c.dx;
        st.dy = c.dy;
        st.color = 0xFF0000;
        st.outlineColor = 0x0000FF;
        EXPECT_EQ(cache.DrawText(1, 10, 10, kKanji, &st), c.end);
        const Box b = Changed(g2d, 1, 0);
        EXPECT_EQ(b.x0, c.box.x0);
        EXPECT_EQ(b.y0, c.box.y0);
        EXPECT_EQ(b.x1, c.box.x1);
        EXPECT_EQ(b.y1, c.box.y1);
        // The face is text-coloured and opaque from its corner on.
        EXPECT_EQ(g2dtest::Get(g2d, 1, c.faceX, c.faceY), 0xFFFF0000u);
        EXPECT_EQ(g2dtest::Get(g2d, 1, c.faceX + 7, c.faceY + 7), 0xFFFF0000u);
        if (c.fx) {
            EXPECT_EQ(g2dtest::Get(g2d, 1, c.box.x1, c.box.y1), 0xFF0000FFu);
        }
    }
}

TEST_F(AtlasDraw, GradientOnlyOnTheTextPass)
{
    Load(0, SolidAtlas(0x08, 8, 8, 64));
    g2dtest::Make(g2d, 1, 40, 40, 0);
    cache.SetDC(nullptr, 0);
    TEXT_STYLE st{};
    st.effects = TEXT_FX_OUTLINE;
    st.gradient = TEXT_FX_GRADIENT;
    st.color = 0xFF0000;
    st.outlineColor = 0x0000FF;
    cache.DrawText(1, 10, 10, kKanji, &st);
    // Bottom row of the outline: plain outline colour; bottom row of the face: t = 1/8.
    EXPECT_EQ(g2dtest::Get(g2d, 1, 10, 21), 0xFF0000FFu);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 11, 11), 0xFFFF0000u);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 11, 18), g2dtest::Px(255, 223, 223, 255));
    EXPECT_EQ(st.gradient, static_cast<uint32_t>(TEXT_FX_GRADIENT));
    // Without an effect the single pass writes and takes no gradient.
    g2d.FillSurface(1, 0, 0, 0, 0);
    st.effects = 0;
    cache.DrawText(1, 0, 0, kKanji, &st);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 0, 7), 0xFFFF0000u);
}

TEST_F(AtlasDraw, TextPastTheEdgesStaysInside)
{
    Load(0, SolidAtlas(0x08, 8, 8, 64));
    cache.SetDC(nullptr, 0);
    const std::string two = std::string(kKanji) + kKanji;
    struct Case {
        int x, y;
        int changedPixels;
    };
    // 10 x 6 surface; the outlined pair covers 16 + 4 columns and 8 + 4 rows from (x, y).
    const Case cases[] = {
        {-5, -3, 10 * 6}, {7, 2, 3 * 4}, {-100, 0, 0}, {0, 1000, 0}, {-30, -30, 0}, {9, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        g2dtest::Make(g2d, 1, 10, 6, 0);
        TEXT_STYLE st{};
        st.effects = TEXT_FX_OUTLINE;
        st.color = 0xFFFFFF;
        st.outlineColor = 0x000001;
        EXPECT_EQ(cache.DrawText(1, c.x, c.y, two.c_str(), &st), c.x + 1 + 16);
        int changed = 0;
        const std::vector<uint32_t> px = g2dtest::All(g2d, 1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= c.x && x < c.x + 20 && y >= c.y && y < c.y + 12;
                const bool set = px[static_cast<size_t>(y * 10 + x)] != 0;
                EXPECT_EQ(set, inside) << x << "," << y;
                changed += set;
            }
        EXPECT_EQ(changed, c.changedPixels);
    }
    // A surface that does not exist is not drawn into; the pen still moves.
    EXPECT_EQ(Draw(77, 3, 0, kKanji), 11);
    // An empty slot draws nothing and leaves the pen where it was.
    cache.SetDC(nullptr, 9);
    g2dtest::Make(g2d, 1, 10, 6, 0);
    EXPECT_EQ(Draw(1, 3, 0, "A\x88\x9F"), 3);
    EXPECT_TRUE(Changed(g2d, 1, 0).Empty());
}

struct GdiDraw : ::testing::Test {
    fonttest::FakeGlyphSource src;
    CG2D g2d{64, 64, 32};
    CFONT_CACHE cache{&g2d, 64, &src};  // a work area of 4096 bytes
};

TEST_F(GdiDraw, PlacesGlyphsAtOriginAndAscent)
{
    src.ascent = 10;
    src.AddSolid('A', 3, 2, 1, 8, 5, 64);
    src.AddSolid(0x889F, 2, 2, 0, 10, 9, 32);
    FONT_GLYPH_METRICS space{0, 0, 0, 0, 4};
    src.glyphs[' '] = {space, {}, 0};
    g2dtest::Make(g2d, 1, 30, 20, 0);
    cache.SetDC(reinterpret_cast<void*>(0x1234), FONT_SLOT_GDI);
    TEXT_STYLE st{};
    st.color = 0x00FF00;
    const std::string text = std::string("A ") + kKanji;
    EXPECT_EQ(cache.DrawText(1, 2, 3, text.c_str(), &st), 2 + 5 + 4 + 9);
    // 'A' at (2 + 1, 3 + 10 - 8); the kanji at (11 + 0, 3 + 10 - 10).
    EXPECT_EQ(g2dtest::Get(g2d, 1, 3, 5), 0xFF00FF00u);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 5, 6), 0xFF00FF00u);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 11, 3), 0x7F00FF00u);
    const Box b = Changed(g2d, 1, 0);
    EXPECT_EQ(b.x0, 3);
    EXPECT_EQ(b.y0, 3);
    EXPECT_EQ(b.x1, 12);
    EXPECT_EQ(b.y1, 6);
    // The blank was measured, never fetched.
    EXPECT_EQ(src.asked, (std::vector<uint32_t>{'A', 0x889F}));
}

TEST_F(GdiDraw, OversizedAndInconsistentGlyphsAreSkipped)
{
    src.AddSolid('W', 70, 70, 0, 10, 7, 64);  // 72 x 70 bytes: more than the work area
    src.AddSolid('V', 4, 4, 0, 10, 6, 64);
    src.glyphs['V'].reportedSize = 8;  // fewer bytes than its rows need
    src.AddSolid('A', 2, 2, 0, 10, 3, 64);
    g2dtest::Make(g2d, 1, 30, 20, 0);
    cache.SetDC(nullptr, FONT_SLOT_GDI);
    TEXT_STYLE st{};
    st.color = 0xFFFFFF;
    EXPECT_EQ(cache.DrawText(1, 0, 0, "WVAq", &st), 7 + 6 + 3);  // 'q' is unknown: no advance
    EXPECT_EQ(src.asked, (std::vector<uint32_t>{'A'}));
    const Box b = Changed(g2d, 1, 0);
    EXPECT_EQ(b.x0, 13);
    EXPECT_EQ(b.x1, 14);
}

TEST_F(GdiDraw, EffectPassesUseTheOutlineColourAndBlend)
{
    src.ascent = 0;
    src.AddSolid('A', 1, 1, 0, 0, 2, 64);
    g2dtest::Make(g2d, 1, 8, 8, 0);
    cache.SetDC(nullptr, FONT_SLOT_GDI);
    TEXT_STYLE st{};
    st.effects = TEXT_FX_SHADOW;
    st.dx = st.dy = 1;
    st.color = 0xFF0000;
    st.outlineColor = 0x0000FF;
    EXPECT_EQ(cache.DrawText(1, 0, 0, "A", &st), 2);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(g2dtest::Get(g2d, 1, 0, 0), 0xFFFF0000u);
}

}  // namespace
