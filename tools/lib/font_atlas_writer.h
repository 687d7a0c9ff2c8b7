// Writer of font atlases: the 32-byte header (magic 'Q' 'E' 'V' 0, version 0x01000000, range
// mask, sizes, cell size, advance count and table offset), the coverage bytes rows top to
// bottom, and the optional table of one u16 advance per glyph right after them. Used by the
// atlas builder over FreeType, by the demo game's build and by tests (which also damage the
// fields on purpose through the raw header offsets below).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct FONT_ATLAS_IMAGE {
    uint32_t rangeMask = 0;
    uint32_t width = 0, height = 0;  // pixels
    uint32_t cellWidth = 0, cellHeight = 0;
    std::vector<uint8_t> coverage;  // width x height
    bool withAdvances = false;
    std::vector<uint16_t> advances;  // one per glyph, by glyph index
};

// Offsets of the header fields, for tests that break one of them.
enum : size_t {
    FONT_ATLAS_OFS_VERSION = 4,
    FONT_ATLAS_OFS_MASK = 8,
    FONT_ATLAS_OFS_WIDTH = 16,
    FONT_ATLAS_OFS_HEIGHT = 18,
    FONT_ATLAS_OFS_CELL_WIDTH = 20,
    FONT_ATLAS_OFS_CELL_HEIGHT = 22,
    FONT_ATLAS_OFS_ADVANCE_COUNT = 24,
    FONT_ATLAS_OFS_ADVANCE_OFFSET = 28,
};

// Number of glyphs of the ranges in a mask (the six Shift-JIS ranges of the text renderer).
uint32_t FontAtlas_GlyphCount(uint32_t rangeMask);

// An empty image of `glyphs` cells in `columns` columns (0: a near-square grid that keeps the
// width at most 32767).
FONT_ATLAS_IMAGE FontAtlas_MakeImage(uint32_t rangeMask, uint32_t cellWidth, uint32_t cellHeight, uint32_t glyphs,
                                     uint32_t columns = 0);

// The cell of glyph g: its top-left pixel in the coverage.
size_t FontAtlas_CellOffset(const FONT_ATLAS_IMAGE& image, uint32_t glyph);

// The file bytes of an image.
std::vector<uint8_t> FontAtlas_Write(const FONT_ATLAS_IMAGE& image);

// Little-endian field writes into a written atlas.
void FontAtlas_Poke16(std::vector<uint8_t>& file, size_t offset, uint16_t value);
void FontAtlas_Poke32(std::vector<uint8_t>& file, size_t offset, uint32_t value);
