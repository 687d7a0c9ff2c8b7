// Helpers for the text renderer tests: small synthetic atlases, a scripted glyph source in
// place of GDI, and the extent of what a draw changed.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "graphics/font_cache.h"
#include "graphics/g2d.h"
#include "tools/lib/font_atlas_writer.h"

namespace fonttest {

// An atlas of the ranges in mask whose every cell is fully covered (255), so a drawn glyph
// shows as a solid box of its drawn width and the cell height.
inline FONT_ATLAS_IMAGE SolidAtlas(uint32_t mask, uint32_t cellW, uint32_t cellH, uint32_t columns = 0)
{
    FONT_ATLAS_IMAGE img = FontAtlas_MakeImage(mask, cellW, cellH, FontAtlas_GlyphCount(mask), columns);
    for (auto& v : img.coverage) v = 255;
    return img;
}

// The bounding box of pixels that differ from `background`; empty (x0 > x1) when none.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
};
inline Box Changed(CG2D& g, uint32_t id, uint32_t background)
{
    int32_t w = 0, h = 0;
    g.GetSurfaceSize(id, &w, &h);
    const uint32_t* p = g.GetSurfaceBits(id);
    Box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p[y * w + x] != background) {
                if (x < b.x0) b.x0 = x;
                if (y < b.y0) b.y0 = y;
                if (x > b.x1) b.x1 = x;
                if (y > b.y1) b.y1 = y;
            }
    return b;
}

// A glyph source that answers from a table of codes, as GDI would: metrics, then the bitmap
// of levels 0 to 64 with rows padded to 4 bytes.
class FakeGlyphSource : public CGLYPH_SOURCE {
public:
    struct Glyph {
        FONT_GLYPH_METRICS m;
        std::vector<uint8_t> bits;  // padded rows
        int32_t reportedSize = -2;  // -2: the bitmap's size
    };
    int32_t ascent = 10;
    std::map<uint32_t, Glyph> glyphs;
    std::vector<uint32_t> asked;  // codes of the bitmap fetches

    // A solid w x h glyph of one level.
    void AddSolid(uint32_t code, uint32_t w, uint32_t h, int32_t ox, int32_t oy, int32_t inc, uint8_t level)
    {
        Glyph g;
        g.m = {w, h, ox, oy, inc};
        const uint32_t pitch = (w + 3) & ~3u;
        g.bits.assign(static_cast<size_t>(pitch) * h, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) g.bits[y * pitch + x] = level;
        glyphs[code] = g;
    }

    int32_t GetAscent(void*) override { return ascent; }
    int32_t GetGlyph(void*, uint32_t code, FONT_GLYPH_METRICS* m, void* buffer, uint32_t bytes) override
    {
        auto it = glyphs.find(code);
        if (it == glyphs.end()) return -1;
        *m = it->second.m;
        const int32_t size = it->second.reportedSize == -2 ? static_cast<int32_t>(it->second.bits.size())
                                                           : it->second.reportedSize;
        if (!buffer) return size;
        asked.push_back(code);
        if (it->second.bits.size() > bytes) return -1;
        std::copy(it->second.bits.begin(), it->second.bits.end(), static_cast<uint8_t*>(buffer));
        return size;
    }
};

}  // namespace fonttest
