// GDI glyphs for the text renderer: GetGlyphOutlineA with GGO_GRAY8_BITMAP and the identity
// transform on the font selected into the device context.
#include <windows.h>

#include "graphics/font_cache.h"

namespace {

class CGDI_GLYPH_SOURCE : public CGLYPH_SOURCE {
public:
    // Answers 0 when there is no device context or its metrics cannot be read.
    int32_t GetAscent(void* dc) override
    {
        TEXTMETRICA tm;
        if (!dc || !GetTextMetricsA(static_cast<HDC>(dc), &tm)) return 0;
        return tm.tmAscent;
    }

    // A null buffer is passed on with size 0, and GDI then answers the number of bytes the bitmap
    // needs, so a caller can measure first and fetch after. -1 means failure; 0 is a valid answer
    // for a glyph without pixels, such as a blank.
    int32_t GetGlyph(void* dc, uint32_t code, FONT_GLYPH_METRICS* metrics, void* buffer, uint32_t bufferBytes) override
    {
        if (!dc) return -1;
        // FIXED holds the fraction first, then the whole part, so {0, 1} is 1.0.
        static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS gm;
        const DWORD r = GetGlyphOutlineA(static_cast<HDC>(dc), code, GGO_GRAY8_BITMAP, &gm, buffer ? bufferBytes : 0,
                                         buffer, &kIdentity);
        if (r == GDI_ERROR) return -1;
        metrics->blackBoxX = gm.gmBlackBoxX;
        metrics->blackBoxY = gm.gmBlackBoxY;
        metrics->originX = gm.gmptGlyphOrigin.x;
        metrics->originY = gm.gmptGlyphOrigin.y;
        metrics->cellIncX = gm.gmCellIncX;
        return r > 0x7FFFFFFF ? -1 : static_cast<int32_t>(r);
    }
};

}  // namespace

CGLYPH_SOURCE* Font_GetGdiGlyphSource()
{
    // One shared instance, built on first use; callers must not delete it.
    static CGDI_GLYPH_SOURCE source;
    return &source;
}
