/*
 * Draws a ring into each glyph cell's coverage and serializes the image.
 */
#include "tools/lib/test_atlas.h"

#include <cmath>

#include "tools/lib/font_atlas_writer.h"

std::vector<uint8_t> TestAtlas_Rings()
{
    const uint32_t mask = 0x0F;
    FONT_ATLAS_IMAGE img = FontAtlas_MakeImage(mask, 24, 24, FontAtlas_GlyphCount(mask));
    for (uint32_t gl = 0; gl < FontAtlas_GlyphCount(mask); ++gl) {
        const size_t cell = FontAtlas_CellOffset(img, gl);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // 11.5 is the centre of pixels 0 to 23. The radius cycles from 6 to 10 with the
                // glyph number; a pixel 2.0 off the circle gets 127.
                const double d = std::fabs(std::hypot(x - 11.5, y - 11.5) - (6.0 + gl % 5));
                img.coverage[cell + static_cast<size_t>(y) * img.width + static_cast<size_t>(x)] = static_cast<uint8_t>(
                    d < 1.5   ? 255.0
                    : d < 2.5 ? 255.0 * (2.5 - d)
                              : 0.0);
            }
    }
    return FontAtlas_Write(img);
}
