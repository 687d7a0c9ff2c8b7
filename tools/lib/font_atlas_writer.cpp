/*
 * Lays out a grid of equal glyph cells, gives the place of each cell in the coverage, and turns
 * the finished image into file bytes. A caller makes the blank image first, draws the glyphs at
 * their cell offsets, adds advances if it wants them, and writes last. The column count is not
 * kept: it is recovered as width over cell width, so neither may change once cells are placed.
 */
#include "tools/lib/font_atlas_writer.h"

#include <cmath>

#include "platform/util/bytes.h"
#include "platform/util/satcast.h"

namespace {
// Indexed by mask bit: mask 5 (bits 0 and 2) counts 95 + 895 = 990 glyphs.
const uint32_t kRangeCounts[6] = {95, 63, 895, 4052, 1886, 2661};
}

uint32_t FontAtlas_GlyphCount(uint32_t rangeMask)
{
    uint32_t n = 0;
    for (int r = 0; r < 6; ++r)
        if (rangeMask & (1u << r)) n += kRangeCounts[r];
    return n;
}

FONT_ATLAS_IMAGE FontAtlas_MakeImage(uint32_t rangeMask, uint32_t cellWidth, uint32_t cellHeight, uint32_t glyphs,
                                     uint32_t columns)
{
    FONT_ATLAS_IMAGE image;
    image.rangeMask = rangeMask;
    image.cellWidth = cellWidth;
    image.cellHeight = cellHeight;
    // One cell at least; with none, the clamp to the glyph count would make columns zero and the
    // row division fail.
    if (glyphs == 0) glyphs = 1;
    if (columns == 0) {
        // Equal sides need columns * cellWidth = rows * cellHeight. For 95 glyphs of 16 x 32 the
        // root of 190 rounds up to 14 columns, which gives 7 rows and 224 x 224 pixels.
        columns = Sat_FloatToInt<uint32_t>(std::ceil(std::sqrt(static_cast<double>(glyphs) * cellHeight / cellWidth)));
        if (columns < 1) columns = 1;
        while (columns > 1 && columns * cellWidth > 32767) --columns;
    }
    if (columns > glyphs) columns = glyphs;
    const uint32_t rows = (glyphs + columns - 1) / columns;
    image.width = columns * cellWidth;
    image.height = rows * cellHeight;
    image.coverage.assign(static_cast<size_t>(image.width) * image.height, 0);
    return image;
}

size_t FontAtlas_CellOffset(const FONT_ATLAS_IMAGE& image, uint32_t glyph)
{
    const uint32_t columns = image.width / image.cellWidth;
    return static_cast<size_t>(glyph / columns) * image.cellHeight * image.width +
           static_cast<size_t>(glyph % columns) * image.cellWidth;
}

void FontAtlas_Poke16(std::vector<uint8_t>& file, size_t offset, uint16_t value) { Bytes_PutU16(&file[offset], value); }

void FontAtlas_Poke32(std::vector<uint8_t>& file, size_t offset, uint32_t value) { Bytes_PutU32(&file[offset], value); }

std::vector<uint8_t> FontAtlas_Write(const FONT_ATLAS_IMAGE& image)
{
    const size_t atlasBytes = static_cast<size_t>(image.width) * image.height;
    const size_t tableOffset = 32 + atlasBytes;
    std::vector<uint8_t> out(tableOffset + (image.withAdvances ? image.advances.size() * 2 : 0), 0);
    out[0] = 'Q';
    out[1] = 'E';
    out[2] = 'V';
    out[3] = 0;
    FontAtlas_Poke32(out, FONT_ATLAS_OFS_VERSION, 0x01000000u);
    FontAtlas_Poke32(out, FONT_ATLAS_OFS_MASK, image.rangeMask);
    FontAtlas_Poke16(out, FONT_ATLAS_OFS_WIDTH, static_cast<uint16_t>(image.width));
    FontAtlas_Poke16(out, FONT_ATLAS_OFS_HEIGHT, static_cast<uint16_t>(image.height));
    FontAtlas_Poke16(out, FONT_ATLAS_OFS_CELL_WIDTH, static_cast<uint16_t>(image.cellWidth));
    FontAtlas_Poke16(out, FONT_ATLAS_OFS_CELL_HEIGHT, static_cast<uint16_t>(image.cellHeight));
    // Without advances the count and offset keep the zeros the buffer was filled with.
    if (image.withAdvances) {
        FontAtlas_Poke32(out, FONT_ATLAS_OFS_ADVANCE_COUNT, static_cast<uint32_t>(image.advances.size()));
        FontAtlas_Poke32(out, FONT_ATLAS_OFS_ADVANCE_OFFSET, static_cast<uint32_t>(tableOffset));
        for (size_t i = 0; i < image.advances.size(); ++i)
            FontAtlas_Poke16(out, tableOffset + 2 * i, image.advances[i]);
    }
    // Bounded by both sizes: short coverage leaves zeros, surplus bytes are dropped.
    for (size_t i = 0; i < atlasBytes && i < image.coverage.size(); ++i) out[32 + i] = image.coverage[i];
    return out;
}
