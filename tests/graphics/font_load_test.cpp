// Glyph index over the six Shift-JIS ranges, and the atlas loader over loose files and font.dat
// entries, good and broken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "platform/dat.h"
#include "tests/graphics/font_test_util.h"
#include "tests/platform/temp_folder.h"
#include "tools/lib/dat_writer.h"
#include "tools/lib/font_atlas_writer.h"

namespace {

// Checks how a character code becomes a glyph index and how an atlas file becomes the content of a
// cache slot. The index cases go through this helper, which splits a code into the bytes that
// GetGlyphIndex reads: one byte below 0x100, otherwise lead byte then trail byte, so 0x8140 is
// passed as 0x81, 0x40. The loader cases build one known atlas in memory, store it as a loose file
// or as archive entries, load it, and compare the slot with those bytes. Failure cases first fill
// the slot with a smaller atlas, so a refused load must leave that one in place.
int32_t Index(uint32_t code, uint32_t mask)
{
    uint8_t p[2];
    if (code < 0x100) {
        p[0] = static_cast<uint8_t>(code);
        return CFONT_CACHE::GetGlyphIndex(p, 1, mask);
    }
    p[0] = static_cast<uint8_t>(code >> 8);
    p[1] = static_cast<uint8_t>(code);
    return CFONT_CACHE::GetGlyphIndex(p, 2, mask);
}

TEST(FontGlyphIndex, RangesGapsAndMasks)
{
    struct Case {
        uint32_t code, mask;
        int32_t index;
    };
    // An expected index is the code's distance from the first code of its range, plus the full
    // spans of the lower ranges present in the mask. With mask 0x3F, 0x84BE is 0x84BE - 0x8140 =
    // 894 into range 2, after 95 + 63 codes of ranges 0 and 1, which gives 1052. With mask 0x28,
    // range 5 follows range 3 alone, so 0xE040 gets 4052, the span of range 3.
    const Case cases[] = {
        // all ranges: first and last code of each range
        {0x20, 0x3F, 0},
        {0x7E, 0x3F, 94},
        {0xA1, 0x3F, 95},
        {0xDF, 0x3F, 157},
        {0x8140, 0x3F, 158},
        {0x84BE, 0x3F, 1052},
        {0x889F, 0x3F, 1053},
        {0x9872, 0x3F, 5104},
        {0x989F, 0x3F, 5105},
        {0x9FFC, 0x3F, 6990},
        {0xE040, 0x3F, 6991},
        {0xEAA4, 0x3F, 9651},
        // codes inside a range's span count even where the code table has a gap
        {0x817F, 0x3F, 158 + 0x3F},
        // outside every range
        {0x1F, 0x3F, -1},
        {0x7F, 0x3F, -1},
        {0xA0, 0x3F, -1},
        {0xE0, 0x3F, -1},
        {0x813F, 0x3F, -1},
        {0x84BF, 0x3F, -1},
        {0x889E, 0x3F, -1},
        {0x9873, 0x3F, -1},
        {0x989E, 0x3F, -1},
        {0x9FFD, 0x3F, -1},
        {0xE03F, 0x3F, -1},
        {0xEAA5, 0x3F, -1},
        // ranges 0 and 2: the symbols follow ASCII directly
        {'A', 0x05, 33},
        {0x8140, 0x05, 95},
        {0x8141, 0x05, 96},
        // a code of a range the atlas lacks has no glyph
        {0xA1, 0x05, -1},
        {0x889F, 0x05, -1},
        {0xE040, 0x05, -1},
        // ranges 3 and 5 only
        {0x889F, 0x28, 0},
        {0xE040, 0x28, 4052},
        {'A', 0x28, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Index(c.code, c.mask), c.index) << std::hex << "code 0x" << c.code << " mask 0x" << c.mask;
    // These bytes form 0x889F, which has index 1053 when the length is 2, so the refusal below
    // comes from the length of 3 alone.
    const uint8_t two[2] = {0x88, 0x9F};
    EXPECT_EQ(CFONT_CACHE::GetGlyphIndex(two, 3, 0x3F), -1);
    EXPECT_EQ(CFONT_CACHE::GetGlyphIndex(nullptr, 1, 0x3F), -1);
}

// The atlas used by the loader tests: ranges 0 and 2, 8 x 10 cells, with an advance table.
std::vector<uint8_t> GoodAtlas(bool advances = true)
{
    // 990 glyphs in 40 columns of 8 x 10 cells make a 320 x 250 atlas; ExpectGoodSlot and the
    // damage table rely on these sizes.
    FONT_ATLAS_IMAGE img = FontAtlas_MakeImage(0x05, 8, 10, FontAtlas_GlyphCount(0x05), 40);
    // The values wrap at 256. One row of 320 bytes further down they differ by 192 (320 * 7 modulo
    // 256), so a copy that is off by one row does not compare equal.
    for (size_t i = 0; i < img.coverage.size(); ++i) img.coverage[i] = static_cast<uint8_t>(i * 7);
    img.withAdvances = advances;
    if (advances) {
        img.advances.assign(FontAtlas_GlyphCount(0x05), 0);
        // Advances cycle from 1 to 8, so entry 0 is 1 and entry 9 is 2, the two entries
        // ExpectGoodSlot reads.
        for (size_t i = 0; i < img.advances.size(); ++i) img.advances[i] = static_cast<uint16_t>(1 + i % 8);
    }
    return FontAtlas_Write(img);
}

// A slot already holding a 4 x 4 single-range atlas, so that a refused load shows it kept.
void Preload(CFONT_CACHE& cache, int slot)
{
    FONT_ATLAS_IMAGE img = FontAtlas_MakeImage(0x01, 4, 4, 95, 10);
    const std::vector<uint8_t> bytes = FontAtlas_Write(img);
    ASSERT_EQ(cache.LoadFontMemory(slot, bytes.data(), bytes.size()), 0);
    // The good atlas reports 8 here, so a later 4 tells that the slot still holds this one.
    ASSERT_EQ(cache.GetFontSize(slot), 4);
}

// Takes the atlas as it was before packing, so one comparison serves loose, stored and zlib
// sources. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectGoodSlot(const CFONT_CACHE& cache, int slot, const std::vector<uint8_t>& file, bool advances)
{
    const FONT_SLOT* s = cache.GetSlot(slot);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->atlas, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->atlas) % 32, 0u);
    EXPECT_EQ(s->rangeMask, 0x05u);
    EXPECT_EQ(s->width, 320u);
    EXPECT_EQ(s->cellWidth, 8);
    EXPECT_EQ(s->cellHeight, 10);
    const size_t bytes = static_cast<size_t>(s->width) * s->height;
    // Pixels start at byte 32 of the file, right after the header, and the slot must hold them
    // unchanged.
    EXPECT_TRUE(std::equal(s->atlas, s->atlas + bytes, file.begin() + 32));
    if (advances) {
        ASSERT_NE(s->advances, nullptr);
        EXPECT_EQ(s->advanceCount, 95u + 895u);
        EXPECT_EQ(s->advances[0], 1);
        EXPECT_EQ(s->advances[9], 2);
    } else {
        EXPECT_EQ(s->advances, nullptr);
    }
    EXPECT_EQ(cache.GetFontSize(slot), 8);
}

TEST(FontLoad, GoodAtlasesFromLooseFilesAndArchiveEntries)
{
    TempFolder tmp;
    CG2D g2d(64, 64, 32);
    const std::vector<uint8_t> withTable = GoodAtlas(true);
    const std::vector<uint8_t> plain = GoodAtlas(false);
    ASSERT_TRUE(tmp.Write("a.atlas", withTable));
    // Entry 0 has no advance table and entry 1 has one, so loading the wrong entry shows up in the
    // advance checks.
    CDAT_WRITER w;
    w.Add(plain, DAT_STORE_BLOB);
    w.Add(withTable, DAT_STORE_ZLIB);
    ASSERT_TRUE(w.WriteTo(tmp.Host("font.dat")));
    std::vector<uint8_t> work(1 << 20);
    const std::string dat = tmp.Path("font.dat");

    CFONT_CACHE cache(&g2d, 512);
    EXPECT_EQ(cache.GetFontSize(0), -1);
    // Entry -1 means the path is itself an atlas file, and such a load needs no work buffer.
    ASSERT_EQ(cache.LoadFont(0, tmp.Path("a.atlas").c_str(), -1, nullptr, nullptr, 0), 0);
    ExpectGoodSlot(cache, 0, withTable, true);
    // A temporary archive opened on the path: stored and zlib entries.
    ASSERT_EQ(cache.LoadFont(1, dat.c_str(), 0, nullptr, work.data(), static_cast<uint32_t>(work.size())), 0);
    ExpectGoodSlot(cache, 1, plain, false);
    ASSERT_EQ(cache.LoadFont(2, dat.c_str(), 1, nullptr, work.data(), static_cast<uint32_t>(work.size())), 0);
    ExpectGoodSlot(cache, 2, withTable, true);
    // The archive given: its cache is freed again afterwards.
    CDAT archive;
    ASSERT_EQ(archive.Open(dat.c_str()), 0);
    // Slot 15 is the last valid one.
    ASSERT_EQ(cache.LoadFont(15, dat.c_str(), 1, &archive, work.data(), static_cast<uint32_t>(work.size())), 0);
    ExpectGoodSlot(cache, 15, withTable, true);
    EXPECT_FALSE(archive.IsCached(1));
    // Unloading empties the slot.
    cache.UnloadFont(2);
    EXPECT_EQ(cache.GetFontSize(2), -1);
    EXPECT_EQ(cache.GetSlot(2)->atlas, nullptr);
    EXPECT_EQ(cache.GetSlot(2)->cellHeight, -1);
}

TEST(FontLoad, BrokenAtlasIsRefusedAndTheSlotKeepsItsAtlas)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const size_t atlasEnd = 32 + 320 * 250;  // 990 glyphs in 40 columns: 25 rows of 10
    const Case cases[] = {
        {"magic", [](auto& f) { f[2] = 'X'; }},
        {"version 1", [](auto& f) { FontAtlas_Poke32(f, FONT_ATLAS_OFS_VERSION, 1); }},
        {"width 0", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_WIDTH, 0); }},
        {"width 32768", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_WIDTH, 32768); }},
        {"height 0", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_HEIGHT, 0); }},
        {"height past the data", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_HEIGHT, 400); }},
        {"cell width 0", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_CELL_WIDTH, 0); }},
        {"cell height 0", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_CELL_HEIGHT, 0); }},
        {"cell wider than the atlas", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_CELL_WIDTH, 321); }},
        {"cell taller than the atlas", [](auto& f) { FontAtlas_Poke16(f, FONT_ATLAS_OFS_CELL_HEIGHT, 251); }},
        {"table offset past the end", [](auto& f) { FontAtlas_Poke32(f, FONT_ATLAS_OFS_ADVANCE_OFFSET, 0x7FFFFFF0); }},
        {"table inside the header", [](auto& f) { FontAtlas_Poke32(f, FONT_ATLAS_OFS_ADVANCE_OFFSET, 8); }},
        {"advance count past the end", [](auto& f) { FontAtlas_Poke32(f, FONT_ATLAS_OFS_ADVANCE_COUNT, 991); }},
        {"atlas cut short", [atlasEnd](auto& f) { f.resize(atlasEnd - 1); }},
        {"header cut short", [](auto& f) { f.resize(31); }},
    };
    TempFolder tmp;
    CG2D g2d(64, 64, 32);
    CFONT_CACHE cache(&g2d, 512);
    std::vector<uint8_t> work(1 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so a refusal is owed to that one change and not to an
        // earlier case.
        std::vector<uint8_t> file = GoodAtlas(true);
        c.damage(file);
        ASSERT_TRUE(tmp.Write("bad.atlas", file));
        CDAT_WRITER w;
        w.Add(file, DAT_STORE_BLOB);
        w.Add(file, DAT_STORE_ZLIB);
        ASSERT_TRUE(w.WriteTo(tmp.Host("bad.dat")));
        // Refilled on every round, so an atlas wrongly accepted in one case cannot affect the
        // checks of the next.
        Preload(cache, 3);
        // The same damaged bytes arrive by four routes: loose file, stored entry, zlib entry and
        // memory. Each must return 1.
        EXPECT_EQ(cache.LoadFont(3, tmp.Path("bad.atlas").c_str(), -1, nullptr, nullptr, 0), 1);
        EXPECT_EQ(cache.LoadFont(3, tmp.Path("bad.dat").c_str(), 0, nullptr, work.data(), 1 << 20), 1);
        EXPECT_EQ(cache.LoadFont(3, tmp.Path("bad.dat").c_str(), 1, nullptr, work.data(), 1 << 20), 1);
        EXPECT_EQ(cache.LoadFontMemory(3, file.data(), file.size()), 1);
        EXPECT_EQ(cache.GetFontSize(3), 4);
        EXPECT_EQ(cache.GetSlot(3)->rangeMask, 0x01u);
    }
}

TEST(FontLoad, MissingSourcesAndSmallBuffersFail)
{
    TempFolder tmp;
    CG2D g2d(64, 64, 32);
    CFONT_CACHE cache(&g2d, 512);
    const std::vector<uint8_t> file = GoodAtlas(true);
    CDAT_WRITER w;
    w.Add(file, DAT_STORE_ZLIB);
    ASSERT_TRUE(w.WriteTo(tmp.Host("font.dat")));
    const std::string dat = tmp.Path("font.dat");
    std::vector<uint8_t> work(1 << 20);
    Preload(cache, 5);
    EXPECT_EQ(cache.LoadFont(5, tmp.Path("none.atlas").c_str(), -1, nullptr, nullptr, 0), 1);
    EXPECT_EQ(cache.LoadFont(5, tmp.Path("none.dat").c_str(), 0, nullptr, work.data(), 1 << 20), 1);
    EXPECT_EQ(cache.LoadFont(5, dat.c_str(), 1, nullptr, work.data(), 1 << 20), 1);  // no entry 1
    // Only -1 selects a loose file; another negative entry number is an error.
    EXPECT_EQ(cache.LoadFont(5, dat.c_str(), -2, nullptr, work.data(), 1 << 20), 1);
    // The unpacked entry does not fit the buffer.
    EXPECT_EQ(cache.LoadFont(5, dat.c_str(), 0, nullptr, work.data(), static_cast<uint32_t>(file.size() - 1)), 1);
    // An archive entry cannot be loaded without a work buffer, unlike a loose file.
    EXPECT_EQ(cache.LoadFont(5, dat.c_str(), 0, nullptr, nullptr, 0), 1);
    // Slots outside 0 to 15.
    EXPECT_EQ(cache.LoadFont(16, dat.c_str(), 0, nullptr, work.data(), 1 << 20), 1);
    EXPECT_EQ(cache.LoadFont(-1, dat.c_str(), 0, nullptr, work.data(), 1 << 20), 1);
    // Still the preloaded cell width after all the failures above, including those aimed at slots
    // 16 and -1.
    EXPECT_EQ(cache.GetFontSize(5), 4);
    EXPECT_EQ(cache.GetFontSize(16), -1);
    // The exact unpacked size is enough, while one byte less failed above. This load also shows
    // that an occupied slot can be replaced and that the earlier failures did not block it.
    EXPECT_EQ(cache.LoadFont(5, dat.c_str(), 0, nullptr, work.data(), static_cast<uint32_t>(file.size())), 0);
    EXPECT_EQ(cache.GetFontSize(5), 8);
}

}  // namespace
