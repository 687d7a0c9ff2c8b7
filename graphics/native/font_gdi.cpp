// Native stand-in for GDI glyphs: there is no device context, so no glyph is ever had.
#include "graphics/font_cache.h"

namespace {

class CNO_GLYPH_SOURCE : public CGLYPH_SOURCE {
public:
    int32_t GetAscent(void*) override { return 0; }
    int32_t GetGlyph(void*, uint32_t, FONT_GLYPH_METRICS*, void*, uint32_t) override { return -1; }
};

}  // namespace

CGLYPH_SOURCE* Font_GetGdiGlyphSource()
{
    static CNO_GLYPH_SOURCE source;
    return &source;
}
