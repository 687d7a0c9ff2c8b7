// Atlases that the font-atlas builder renders from IPAGothic: they load, their glyphs sit in
// their cells, their advances follow the font (half-width ASCII, full-width kanji), and a line
// drawn from them has the widths the table gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "tests/graphics/font_test_util.h"
#include "tests/graphics/g2d_fixture.h"
#include "tools/lib/font_atlas_writer.h"

namespace {

std::string Fixture(const char* name) { return std::string(ENGINE_FIXTURE_DIR) + "/graphics/" + name; }

bool Exists(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The coverage of one glyph's cell that is not 0.
int Inked(const FONT_SLOT* s, int32_t glyph)
{
    const int32_t columns = static_cast<int32_t>(s->width) / s->cellWidth;
    const uint8_t* cell = s->atlas + static_cast<size_t>(glyph / columns) * s->cellHeight * s->width +
                          static_cast<size_t>(glyph % columns) * s->cellWidth;
    int n = 0;
    for (int y = 0; y < s->cellHeight; ++y)
        for (int x = 0; x < s->cellWidth; ++x) n += cell[static_cast<size_t>(y) * s->width + x] != 0;
    return n;
}

int32_t Index(const char* ch, uint32_t mask)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(ch);
    return CFONT_CACHE::GetGlyphIndex(p, p[1] ? 2 : 1, mask);
}

TEST(FontAtlasBuilder, RenderedAtlasesLoadAndMeasure)
{
    const std::string small = Fixture("ipag16.atlas"), kanji = Fixture("ipag24k.atlas");
    if (!Exists(small) || !Exists(kanji)) GTEST_SKIP() << "no font atlas fixtures in this build";
    CG2D g2d(400, 40, 32);
    CFONT_CACHE cache(&g2d, 512);
    ASSERT_EQ(cache.LoadFont(0, small.c_str(), -1, nullptr, nullptr, 0), 0);
    ASSERT_EQ(cache.LoadFont(1, kanji.c_str(), -1, nullptr, nullptr, 0), 0);
    const FONT_SLOT* s = cache.GetSlot(0);
    EXPECT_EQ(s->rangeMask, 0x0Fu);
    EXPECT_EQ(s->cellWidth, 16);
    EXPECT_EQ(s->advanceCount, static_cast<uint32_t>(FontAtlas_GlyphCount(0x0F)));
    ASSERT_NE(s->advances, nullptr);
    // Advances: ASCII half the cell, kana and kanji the whole cell; the space is blank.
    EXPECT_EQ(s->advances[Index("A", 0x0F)], 8);
    EXPECT_EQ(s->advances[Index(" ", 0x0F)], 8);
    EXPECT_EQ(s->advances[Index("テ", 0x0F)], 16);
    EXPECT_EQ(s->advances[Index("表", 0x0F)], 16);
    EXPECT_EQ(Inked(s, Index(" ", 0x0F)), 0);
    EXPECT_GT(Inked(s, Index("A", 0x0F)), 20);
    EXPECT_GT(Inked(s, Index("表", 0x0F)), 60);
    // A gap of the code table inside range 2 is an empty cell.
    EXPECT_EQ(Inked(s, Index("\x81\x7F", 0x0F)), 0);

    const FONT_SLOT* k = cache.GetSlot(1);
    EXPECT_EQ(k->advances, nullptr);
    EXPECT_EQ(k->cellWidth, 24);
    EXPECT_GT(Inked(k, Index("確", 0x08)), 100);

    // The line from the small atlas: 4 ASCII, 5 full-width characters.
    g2dtest::Make(g2d, 1, 400, 40, 0);
    cache.SetDC(nullptr, 0);
    TEXT_STYLE st{};
    st.color = 0xFFFFFF;
    EXPECT_EQ(cache.DrawText(1, 2, 2, "Text表示の確認", &st), 2 + 4 * 8 + 5 * 16);
    const fonttest::Box b = fonttest::Changed(g2d, 1, 0);
    EXPECT_GE(b.x0, 2);
    EXPECT_LT(b.x1, 2 + 4 * 8 + 5 * 16);
    EXPECT_GE(b.y0, 2);
    EXPECT_LT(b.y1, 2 + 16);
    // The kanji atlas has no ASCII: those characters draw nothing and move half a cell.
    cache.SetDC(nullptr, 1);
    EXPECT_EQ(cache.DrawText(1, 0, 0, "A確", &st), 12 + 24);
}

}  // namespace
