// The font-atlas builder: renders the glyphs of the Shift-JIS ranges in a mask from a TrueType
// or OpenType font with FreeType into an atlas of fixed cells (8-bit coverage), with or
// without a table of advances. Codes that are gaps of the code table, or that the font has no
// glyph for, leave their cell empty.
#pragma once
#include <cstdint>
#include <string>

#include "tools/lib/font_atlas_writer.h"

struct FONT_ATLAS_BUILD {
    std::string fontPath;
    uint32_t rangeMask = 0x3F;
    uint32_t cellSize = 24;     // cell width and height, and the pixel size of the face
    bool withAdvances = false;  // the table holds each glyph's advance, capped to the cell
    uint32_t columns = 0;       // 0: a near-square grid
};

// 0 done; 1 with the reason in *error.
int FontAtlas_Build(const FONT_ATLAS_BUILD& request, FONT_ATLAS_IMAGE* out, std::string* error);
