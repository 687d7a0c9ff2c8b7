/*
 * Keeps glyph atlases in numbered slots and draws single-byte and double-byte text onto 32-bit
 * surfaces, from the active atlas or from bitmaps of a glyph source. A load checks the header,
 * builds a complete new slot and only then replaces the old one, so a failed load keeps the former
 * font. For drawing, SetDC picks the source, DrawText turns an effect into several passes, and
 * each pass walks the characters, draws each glyph and moves the pen. The glyph writers clip to
 * the surface and either store colour with alpha or blend with what is there. Glyph bitmaps share
 * one work area, so each is drawn before the next is fetched.
 */
#include "graphics/font_cache.h"

#include <cstring>
#include <new>

#include "core/util/debug.h"
#include "graphics/g2d.h"
#include "platform/dat.h"
#include "platform/util/bytes.h"
#include "platform/util/file.h"
#include "platform/util/path.h"

// Row r belongs to bit r of an atlas's range mask; the first two rows are single-byte codes, the
// other four double-byte. The count is last - first + 1, as in 0x7E - 0x20 + 1 = 95, so codes
// inside a range that name no character still take a cell.
const GLYPH_RANGE_DEF g_GlyphRanges[GLYPH_RANGE_COUNT] = {
    {0x20, 0x7E, 95},       {0xA1, 0xDF, 63},       {0x8140, 0x84BE, 895},
    {0x889F, 0x9872, 4052}, {0x989F, 0x9FFC, 1886}, {0xE040, 0xEAA4, 2661},
};

namespace {

// Indexed by the grey level of a glyph pixel, 0 to 64: weight is the share of the old pixel that
// BlendPixel keeps, alpha is the value the non-blending writer stores.
struct GRAY_TABLES {
    uint8_t weight[65];
    uint8_t alpha[65];
};

constexpr GRAY_TABLES BuildGrayTables()
{
    GRAY_TABLES t{};
    for (int l = 0; l <= 64; ++l) {
        // Level 32 gives weight 128 and alpha 127; level 64 gives 0 and 255. Level 0 would give
        // 256, which does not fit a byte, so it is held at 255.
        int w = 256 - 4 * l;
        t.weight[l] = static_cast<uint8_t>(w > 255 ? 255 : w);
        t.alpha[l] = static_cast<uint8_t>(l == 0 ? 0 : 4 * l - 1);
    }
    return t;
}
constexpr GRAY_TABLES kGray = BuildGrayTables();

// A buffer whose usable part starts on a 32-byte boundary; null when it cannot be had.
uint8_t* AllocAligned(size_t bytes, uint8_t** raw)
{
    *raw = new (std::nothrow) uint8_t[bytes + 31];
    if (!*raw) return nullptr;
    uintptr_t p = reinterpret_cast<uintptr_t>(*raw);
    // Steps up to the next multiple of 32: an address ending in 5 moves by 27, and the outer mask
    // turns 32 into 0 for one already aligned. The 31 spare bytes cover the largest step. Memory
    // must be freed through raw, never through the returned pointer.
    return *raw + ((32 - (p & 31)) & 31);
}

// Header fields widened to 32 bits. They may be used only after ParseHeader has returned true,
// since a refused header can leave them partly filled.
struct ATLAS_LAYOUT {
    uint32_t rangeMask, width, height, cellWidth, cellHeight;
    uint32_t advanceCount, advanceOffset;
};

// The header tests, and whether the atlas and its table lie inside `size` bytes (when size is
// known) with at least one whole cell.
bool ParseHeader(const uint8_t* h, uint64_t size, ATLAS_LAYOUT* out)
{
    if (h[0] != 'Q' || h[1] != 'E' || h[2] != 'V' || h[3] != 0) return false;
    if (Bytes_GetU32(h + 4) != FONT_ATLAS_VERSION) return false;
    out->rangeMask = Bytes_GetU32(h + 8);
    out->width = Bytes_GetU16(h + 16);
    out->height = Bytes_GetU16(h + 18);
    out->cellWidth = Bytes_GetU16(h + 20);
    out->cellHeight = Bytes_GetU16(h + 22);
    // Only the low 16 bits are the entry count, so a table has at most 65535 entries.
    out->advanceCount = Bytes_GetU32(h + 24) & 0xFFFF;
    out->advanceOffset = Bytes_GetU32(h + 28);
    // With both sides at most 32767 the pixel count stays below 2^30, so later products of the two
    // fit in 32 bits.
    if (out->width < 1 || out->width > 32767 || out->height < 1 || out->height > 32767) return false;
    if (out->cellWidth == 0 || out->cellHeight == 0) return false;
    // At least one cell each way keeps the column and row counts in DrawAtlasGlyph above zero,
    // where they are used as divisors and limits.
    if (out->cellWidth > out->width || out->cellHeight > out->height) return false;
    const uint64_t atlasEnd = FONT_ATLAS_HEADER_SIZE + static_cast<uint64_t>(out->width) * out->height;
    if (atlasEnd > size) return false;
    // Offset 0 means the atlas has no advance table. The end of the table is worked out in 64
    // bits, so a huge offset cannot wrap round and pass.
    if (out->advanceOffset != 0) {
        if (out->advanceOffset < FONT_ATLAS_HEADER_SIZE) return false;
        if (static_cast<uint64_t>(out->advanceOffset) + out->advanceCount * 2ull > size) return false;
    }
    return true;
}

// The glyph's colour for row r of an h-row glyph when the gradient is on: from the colour at
// the top toward white at the bottom, t = (h - r) / h, truncated.
uint32_t GradientColor(uint32_t color, int32_t r, int32_t h)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t c = static_cast<int32_t>((color >> shift) & 0xFF);
        // For c = 100, h = 4 and r = 1 this is (300 + 255) / 4 = 138. The last row is r = h - 1,
        // so the bottom comes near white without reaching it.
        int32_t v = (c * (h - r) + 255 * r) / h;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// One destination pixel blended toward colour C with weight w (w = 0: C; 255: almost the old):
// each channel c becomes Cc + ((c - Cc) x w >> 8), alpha 255 + ((a - 255) x w >> 8), the shift
// rounding toward minus infinity. Since Cc x 256 is a whole multiple of 256 that equals
// (Cc x (256 - w) + c x w) >> 8, whose terms are not negative and stay below 65536, so two
// channels 16 bits apart are done in one multiply.
inline uint32_t BlendPixel(uint32_t d, uint32_t color, int32_t w)
{
    if (w == 0) return (color & 0xFFFFFF) | 0xFF000000u;  // full coverage: the colour, opaque
    const uint32_t uw = static_cast<uint32_t>(w), iw = 256u - uw;
    // Red and blue: an old channel of 0 toward 255 with w = 128 gives 255 * 128 >> 8 = 127. The
    // mask drops the fraction bits that spill between the two channels.
    const uint32_t rb = (((d & 0xFF00FFu) * uw + (color & 0xFF00FFu) * iw) >> 8) & 0xFF00FFu;
    // Alpha and green are moved down 8 bits first, so their products land back in place and need
    // no final shift. The constant makes alpha move toward 255 whatever alpha the colour carries.
    const uint32_t ga = (((d >> 8) & 0xFF00FFu) * uw + (0xFF0000u | ((color >> 8) & 0xFFu)) * iw) & 0xFF00FF00u;
    return rb | ga;
}

// The part of a w x h glyph at (x, y) that lies inside the surface: the first source column
// and row, and the clipped size. False when nothing is inside.
bool ClipGlyph(const G2D_SURFACE* s, int32_t* x, int32_t* y, int32_t* w, int32_t* h, int32_t* sx, int32_t* sy)
{
    if (!s || !s->pixels || *w <= 0 || *h <= 0) return false;
    // 64-bit sums keep a position near the int32 limit from overflowing when the size is added.
    int64_t x0 = *x, y0 = *y, x1 = x0 + *w, y1 = y0 + *h;
    *sx = 0;
    *sy = 0;
    // A glyph 8 wide at x = -3 starts at source column 3, is drawn at 0 and has 5 columns left.
    if (x0 < 0) {
        *sx = static_cast<int32_t>(-x0);
        x0 = 0;
    }
    if (y0 < 0) {
        *sy = static_cast<int32_t>(-y0);
        y0 = 0;
    }
    if (x1 > s->width) x1 = s->width;
    if (y1 > s->height) y1 = s->height;
    // The right and bottom edges were cut to the surface, so a glyph wholly off any side ends with
    // an empty span here.
    if (x0 >= x1 || y0 >= y1) return false;
    *x = static_cast<int32_t>(x0);
    *y = static_cast<int32_t>(y0);
    *w = static_cast<int32_t>(x1 - x0);
    *h = static_cast<int32_t>(y1 - y0);
    return true;
}

}  // namespace

const uint8_t* Font_GetGrayWeightTable() { return kGray.weight; }
const uint8_t* Font_GetGrayAlphaTable() { return kGray.alpha; }

// The renderer and the glyph source are borrowed; Release frees neither. With no source given, the
// GDI one is used.
CFONT_CACHE::CFONT_CACHE(CG2D* g2d, int32_t workSide, CGLYPH_SOURCE* glyphSource)
    : renderer(g2d),
      source(glyphSource ? glyphSource : Font_GetGdiGlyphSource()),
      slots(),
      workRaw(nullptr),
      work(nullptr),
      workBytes(0),
      dc(nullptr),
      activeSlot(FONT_SLOT_GDI)
{
    for (FONT_SLOT& s : slots) {
        s.cellWidth = -1;
        s.cellHeight = -1;
    }
    // The work area is a square of workSide bytes a side, so 256 gives 65536 bytes. Without it
    // glyphs from the glyph source still advance the pen but are not drawn.
    if (workSide > 0) {
        const size_t bytes = static_cast<size_t>(workSide) * static_cast<size_t>(workSide);
        work = AllocAligned(bytes, &workRaw);
        if (work) {
            std::memset(work, 0, bytes);
            workBytes = static_cast<uint32_t>(bytes);
        }
    }
}

CFONT_CACHE::~CFONT_CACHE() { Release(); }

void CFONT_CACHE::FreeSlot(FONT_SLOT* s)
{
    // The atlas pointer is an aligned address inside atlasRaw, so only the raw pointer is freed.
    // The slot is then put back to the empty state, with -1 as its cell size.
    delete[] s->atlasRaw;
    delete[] s->advances;
    *s = FONT_SLOT();
    s->cellWidth = -1;
    s->cellHeight = -1;
}

// Pointers are cleared after freeing, so an explicit call followed by the destructor's is
// harmless.
void CFONT_CACHE::Release()
{
    delete[] workRaw;
    workRaw = nullptr;
    work = nullptr;
    workBytes = 0;
    for (FONT_SLOT& s : slots) FreeSlot(&s);
}

const FONT_SLOT* CFONT_CACHE::GetSlot(int32_t slot) const
{
    return slot >= 0 && slot < FONT_SLOT_COUNT ? &slots[slot] : nullptr;
}

int CFONT_CACHE::LoadFontMemory(int32_t slot, const uint8_t* data, size_t size)
{
    if (slot < 0 || slot >= FONT_SLOT_COUNT || !data || size < FONT_ATLAS_HEADER_SIZE) return 1;
    ATLAS_LAYOUT l;
    if (!ParseHeader(data, size, &l)) return 1;
    // Everything is built in this local slot first, so that a failed allocation leaves the font
    // already in the slot usable.
    FONT_SLOT next{};
    next.atlas = AllocAligned(static_cast<size_t>(l.width) * l.height, &next.atlasRaw);
    if (!next.atlas) return 1;
    // The pixels are copied, as is the table below, so the caller may reuse or free its data
    // straight after the call.
    std::memcpy(next.atlas, data + FONT_ATLAS_HEADER_SIZE, static_cast<size_t>(l.width) * l.height);
    if (l.advanceOffset != 0) {
        // Sixteen zeroed spare entries follow the table; advanceCount leaves them out, so lookups
        // stop before them.
        next.advances = new (std::nothrow) uint16_t[l.advanceCount + 16]();
        if (!next.advances) {
            delete[] next.atlasRaw;
            return 1;
        }
        for (uint32_t i = 0; i < l.advanceCount; ++i) next.advances[i] = Bytes_GetU16(data + l.advanceOffset + 2 * i);
        next.advanceCount = l.advanceCount;
    }
    next.rangeMask = l.rangeMask;
    next.width = l.width;
    next.height = l.height;
    next.cellWidth = static_cast<int32_t>(l.cellWidth);
    next.cellHeight = static_cast<int32_t>(l.cellHeight);
    // The old memory must go before the assignment overwrites the pointers to it. The assignment
    // then hands the new buffers to the slot.
    FreeSlot(&slots[slot]);
    slots[slot] = next;
    return 0;
}

int CFONT_CACHE::LoadFont(int32_t slot, const char* path, int32_t index, CDAT* archive, void* buffer,
                          uint32_t bufferBytes)
{
    if (slot < 0 || slot >= FONT_SLOT_COUNT) return 1;
    // Index -1 means that the path is an atlas file by itself; other indices name an entry of an
    // archive.
    if (index == -1) {
        if (!path) return 1;
        CFILE file(path);
        if (file.Open(FILE_ACCESS_READ) != 0) return 1;
        const uint32_t size = file.GetSize();
        uint8_t header[FONT_ATLAS_HEADER_SIZE];
        uint32_t got = 0;
        // A read that returns fewer bytes than asked counts as a failure even when the call
        // reports success.
        if (size < FONT_ATLAS_HEADER_SIZE || file.ReadAt(header, 0, sizeof header, &got) != 0 || got != sizeof header)
            return 1;
        ATLAS_LAYOUT l;
        if (!ParseHeader(header, size, &l)) return 1;
        // Only the parts the slot takes are read: the header, the atlas, and the table.
        uint64_t end = FONT_ATLAS_HEADER_SIZE + static_cast<uint64_t>(l.width) * l.height;
        // The advance table may end before or after the end of the pixels, so the larger end
        // decides how much is read.
        if (l.advanceOffset != 0 && l.advanceOffset + l.advanceCount * 2ull > end)
            end = l.advanceOffset + l.advanceCount * 2ull;
        uint8_t* data = new (std::nothrow) uint8_t[static_cast<size_t>(end)];
        if (!data) return 1;
        int result = 1;
        // The end was checked against the 32-bit file size, so the cast loses nothing.
        // LoadFontMemory parses the header again, now against the bytes in memory.
        if (file.ReadAt(data, 0, static_cast<uint32_t>(end), &got) == 0 && got == end)
            result = LoadFontMemory(slot, data, static_cast<size_t>(end));
        delete[] data;
        return result;
    }

    CDAT* dat = archive;
    CDAT* temporary = nullptr;
    // An archive passed in stays the caller's and is left open; one opened here is held in
    // temporary and deleted at the end.
    if (dat) {
        Debug_Printf("    font: cache hit [%s].\n", path ? path : "");
    } else {
        if (!path) return 1;
        temporary = new CDAT;
        if (temporary->Open(path) != 0) {
            delete temporary;
            return 1;
        }
        dat = temporary;
    }
    int result = 1;
    const uint32_t entry = static_cast<uint32_t>(index);
    // A negative index other than -1 fails here, before the converted entry number is used. Only
    // the one entry is loaded.
    if (buffer && index >= 0 && dat->LoadRange(entry, entry + 1) == 0) {
        const uint32_t size = Dat_Decode(dat, entry, buffer, bufferBytes, 0);
        // A decoded size of 0xFFFFFFFF is a failure; the other tests refuse data too short for a
        // header or longer than the buffer.
        if (size != 0xFFFFFFFFu && size >= FONT_ATLAS_HEADER_SIZE && size <= bufferBytes)
            result = LoadFontMemory(slot, static_cast<const uint8_t*>(buffer), size);
        // The slot has its own copy by now, so the archive's loaded range can go whether or not
        // the font was accepted.
        dat->FreeCache();
    }
    delete temporary;
    return result;
}

void CFONT_CACHE::UnloadFont(int32_t slot)
{
    if (slot >= 0 && slot < FONT_SLOT_COUNT) FreeSlot(&slots[slot]);
}

int32_t CFONT_CACHE::GetFontSize(int32_t slot) const
{
    if (slot < 0 || slot >= FONT_SLOT_COUNT) return -1;
    // Gives the cell width as the size, and -1 for an empty slot.
    return slots[slot].atlas ? slots[slot].cellWidth : -1;
}

void CFONT_CACHE::SetDC(void* deviceContext, int32_t slot)
{
    dc = deviceContext;
    // A slot number out of range selects the glyph source in place of an atlas. The choice stays
    // in force for all later drawing until the next call.
    activeSlot = slot >= 0 && slot < FONT_SLOT_COUNT ? slot : FONT_SLOT_GDI;
}

int32_t CFONT_CACHE::GetGlyphIndex(const uint8_t* p, int32_t n, uint32_t mask)
{
    if (!p || (n != 1 && n != 2)) return -1;
    // The lead byte is the high half: bytes 0x81 0x42 give 0x8142, the form the range table uses.
    const uint32_t code = n == 1 ? p[0] : (static_cast<uint32_t>(p[0]) << 8) | p[1];
    const int first = n == 1 ? 0 : 2;
    const int last = n == 1 ? 1 : 5;
    int32_t before = 0;
    // An atlas stores the glyphs of its ranges one after another, so a double-byte code starts
    // behind the single-byte ranges that are present.
    for (int r = 0; r < first; ++r)
        if (mask & (1u << r)) before += g_GlyphRanges[r].count;
    for (int r = first; r <= last; ++r) {
        const GLYPH_RANGE_DEF& d = g_GlyphRanges[r];
        if (code >= d.first && code <= d.last) {
            // A range the atlas lacks would point into another range's glyphs.
            if (!(mask & (1u << r))) return -1;
            // With the first three ranges present, 0x8142 gives 2 + 95 + 63 = 160. Without the
            // second range the same code gives 2 + 95 = 97.
            return static_cast<int32_t>(code - d.first) + before;
        }
        if (mask & (1u << r)) before += d.count;
    }
    return -1;
}

uint32_t CFONT_CACHE::GetPassColor(const TEXT_STYLE* style) const
{
    return (style->pass & TEXT_PASS_EFFECT) ? style->outlineColor : style->color;
}

// --- glyph writers ---

void CFONT_CACHE::PutGlyphGrayAlpha(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                    int32_t h, uint32_t color)
{
    int32_t sx, sy;
    if (!src || !ClipGlyph(s, &x, &y, &w, &h, &sx, &sy)) return;
    // Stored and not mixed: the pixel takes the plain colour, and coverage goes into its alpha for
    // a later blend of the surface.
    const uint32_t c = color & 0xFFFFFF;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* in = src + static_cast<ptrdiff_t>(sy + r) * pitch + sx;
        uint32_t* out = s->pixels + static_cast<ptrdiff_t>(y + r) * s->width + x;
        for (int32_t i = 0; i < w; ++i) {
            uint32_t l = in[i];
            // Pixels without coverage are left alone, so the empty part of one glyph does not
            // erase its neighbour.
            if (!l) continue;
            // The tables have 65 entries, so a larger level from the source must be held at 64
            // before it is used as an index.
            if (l > 64) l = 64;
            out[i] = c | (static_cast<uint32_t>(kGray.alpha[l]) << 24);
        }
    }
}

void CFONT_CACHE::PutGlyphGrayBlend(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                    int32_t h, uint32_t color)
{
    int32_t sx, sy;
    if (!src || !ClipGlyph(s, &x, &y, &w, &h, &sx, &sy)) return;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* in = src + static_cast<ptrdiff_t>(sy + r) * pitch + sx;
        uint32_t* out = s->pixels + static_cast<ptrdiff_t>(y + r) * s->width + x;
        for (int32_t i = 0; i < w; ++i) {
            uint32_t l = in[i];
            if (!l) continue;
            if (l > 64) l = 64;
            // Coverage becomes the weight of the old pixel, so level 64 replaces it and level 16
            // keeps 192/256 of it.
            out[i] = BlendPixel(out[i], color, kGray.weight[l]);
        }
    }
}

void CFONT_CACHE::PutGlyphAtlasAlpha(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                     int32_t h, uint32_t color)
{
    int32_t sx, sy;
    if (!src || !ClipGlyph(s, &x, &y, &w, &h, &sx, &sy)) return;
    const uint32_t c = color & 0xFFFFFF;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* in = src + static_cast<ptrdiff_t>(sy + r) * pitch + sx;
        uint32_t* out = s->pixels + static_cast<ptrdiff_t>(y + r) * s->width + x;
        // Atlas pixels already run from 0 to 255 and serve as alpha directly, without the grey
        // tables.
        for (int32_t i = 0; i < w; ++i)
            if (in[i]) out[i] = c | (static_cast<uint32_t>(in[i]) << 24);
    }
}

void CFONT_CACHE::PutGlyphAtlasBlend(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* src, int32_t pitch, int32_t w,
                                     int32_t h, uint32_t color, int gradient)
{
    // Taken before clipping shortens h, so that a glyph partly above the surface keeps its
    // gradient instead of having it squeezed into the visible rows.
    const int32_t fullHeight = h;
    int32_t sx, sy;
    if (!src || !ClipGlyph(s, &x, &y, &w, &h, &sx, &sy)) return;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* in = src + static_cast<ptrdiff_t>(sy + r) * pitch + sx;
        uint32_t* out = s->pixels + static_cast<ptrdiff_t>(y + r) * s->width + x;
        const uint32_t c = gradient ? GradientColor(color, sy + r, fullHeight) : color;
        // Coverage 255 gives weight 0 and the full colour; coverage 55 gives 200 and keeps most of
        // the old pixel.
        for (int32_t i = 0; i < w; ++i)
            if (in[i]) out[i] = BlendPixel(out[i], c, 255 - in[i]);
    }
}

// --- drawing ---

int32_t CFONT_CACHE::DrawAtlasGlyph(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* p, int32_t n,
                                    const TEXT_STYLE* style)
{
    const FONT_SLOT& slot = slots[activeSlot];
    if (!slot.atlas) return 0;  // an empty slot draws nothing and has no cell to advance by
    // Without a table: half the cell (rounded up) for a single byte, the cell for a double byte.
    const int32_t plainWidth = n == 1 ? (slot.cellWidth + 1) / 2 : slot.cellWidth;
    const int32_t g = GetGlyphIndex(p, n, slot.rangeMask);
    // Cells fill the atlas left to right, then down. A strip at the right or bottom too small for
    // a whole cell is not counted.
    const int32_t columns = static_cast<int32_t>(slot.width) / slot.cellWidth;
    const int32_t rows = static_cast<int32_t>(slot.height) / slot.cellHeight;
    if (g < 0 || g >= columns * rows) return plainWidth;  // no glyph: the pen moves as for a blank
    int32_t width = plainWidth;
    if (slot.advances) {
        // With a table present, a glyph beyond its end is treated as a blank.
        if (static_cast<uint32_t>(g) >= slot.advanceCount) return plainWidth;
        width = slot.advances[g];
    }
    // A table entry wider than the cell draws the cell and advances by the entry.
    const int32_t drawn = width < slot.cellWidth ? width : slot.cellWidth;
    // With 64 columns glyph 130 lies in row 130 / 64 = 2, column 130 % 64 = 2. A row step covers
    // cellHeight full atlas lines.
    const uint8_t* cell = slot.atlas + static_cast<size_t>(g / columns) * slot.cellHeight * slot.width +
                          static_cast<size_t>(g % columns) * slot.cellWidth;
    const uint32_t color = GetPassColor(style);
    if (style->blend)
        PutGlyphAtlasBlend(s, x, y, cell, static_cast<int32_t>(slot.width), drawn, slot.cellHeight, color,
                           style->gradient ? 1 : 0);
    else PutGlyphAtlasAlpha(s, x, y, cell, static_cast<int32_t>(slot.width), drawn, slot.cellHeight, color);
    return width;
}

int32_t CFONT_CACHE::DrawGdiGlyph(G2D_SURFACE* s, int32_t x, int32_t y, const uint8_t* p, int32_t n, int32_t ascent,
                                  const TEXT_STYLE* style)
{
    const uint32_t code = n == 1 ? p[0] : (static_cast<uint32_t>(p[0]) << 8) | p[1];
    FONT_GLYPH_METRICS m{};
    // The call without a buffer asks only for the size and the metrics, so that both can be
    // checked before any pixels are written to the work area.
    const int32_t size = source->GetGlyph(dc, code, &m, nullptr, 0);
    if (size < 0) return 0;
    // Size 0 is a glyph without pixels, such as a space; it still moves the pen.
    if (size == 0 || !work) return m.cellIncX;
    // A bitmap that does not fit the work area, or that GDI sized smaller than its rows, is
    // skipped; the pen still advances.
    const uint64_t pitch = (static_cast<uint64_t>(m.blackBoxX) + 3) & ~3ull;
    const uint64_t need = pitch * m.blackBoxY;
    if (static_cast<uint32_t>(size) > workBytes || need > static_cast<uint32_t>(size)) return m.cellIncX;
    // The second call gets its own metrics, so drawing uses the ones that were checked against the
    // buffer.
    FONT_GLYPH_METRICS again = m;
    if (source->GetGlyph(dc, code, &again, work, workBytes) < 0) return m.cellIncX;
    const int32_t gx = x + m.originX;
    // originY counts up from the baseline while y counts down from the top of the line: y = 100,
    // ascent 20 and originY 16 put the top row at 104.
    const int32_t gy = y + ascent - m.originY;
    const uint32_t color = GetPassColor(style);
    const int32_t w = static_cast<int32_t>(m.blackBoxX), h = static_cast<int32_t>(m.blackBoxY);
    if (style->blend) PutGlyphGrayBlend(s, gx, gy, work, static_cast<int32_t>(pitch), w, h, color);
    else PutGlyphGrayAlpha(s, gx, gy, work, static_cast<int32_t>(pitch), w, h, color);
    return m.cellIncX;
}

int32_t CFONT_CACHE::DrawTextPass(uint32_t surface, int32_t x, int32_t y, const char* text, TEXT_STYLE* style)
{
    if (!renderer || !text || !style) return x;
    // A surface that is not found gives null, which the glyph writers refuse; the pen still moves,
    // so the returned position remains the end of the text.
    G2D_SURFACE* s = renderer->FindSurface(surface);
    const bool atlas = activeSlot >= 0 && activeSlot < FONT_SLOT_COUNT;
    // Atlas cells are placed by their top edge and need no ascent.
    const int32_t ascent = atlas ? 0 : source->GetAscent(dc);
    int32_t pen = x;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        const int32_t n = static_cast<int32_t>(Str_CharBytes(reinterpret_cast<const char*>(p), nullptr));
        if (n == 1 && Str_IsLeadByte(*p)) break;  // a lead byte without its trail is not drawn
        const int32_t advance = atlas ? DrawAtlasGlyph(s, pen, y, p, n, style)
                                      : DrawGdiGlyph(s, pen, y, p, n, ascent, style);
        // The spacing follows every character, the last one too, so the returned pen includes it.
        pen += advance + style->charSpacing;
        p += n;
    }
    return pen;
}

int32_t CFONT_CACHE::DrawText(uint32_t surface, int32_t x, int32_t y, const char* text, TEXT_STYLE* style)
{
    if (!style) return x;
    // Offsets of the outline stamps after the unshifted first one, 16 in all, spread over 0 to 4
    // pixels right and down.
    static const int8_t kOutline[15][2] = {
        {2, 0}, {0, 2}, {2, 2}, {2, 3}, {2, 4}, {3, 0}, {0, 3}, {3, 2},
        {3, 3}, {3, 4}, {4, 0}, {0, 4}, {4, 2}, {4, 3}, {4, 4},
    };
    // The first effect in outline, border, shadow order decides. The effect passes use the
    // outline colour without the gradient; the first pass writes, every later one blends.
    const uint32_t gradient = style->gradient;
    if (!(style->effects & (TEXT_FX_SHADOW | TEXT_FX_BORDER | TEXT_FX_OUTLINE))) {
        style->pass = 0;
        style->blend = 0;
        return DrawTextPass(surface, x, y, text, style);
    }
    style->pass = TEXT_PASS_EFFECT;
    style->gradient = 0;
    int32_t tx = x, ty = y;
    if (style->effects & TEXT_FX_OUTLINE) {
        // Writes the outline's extent into the caller's style, where it stays after the call.
        style->dx = style->dy = 4;
        style->blend = 0;
        DrawTextPass(surface, x, y, text, style);
        style->blend = 1;
        for (const auto& o : kOutline) DrawTextPass(surface, x + o[0], y + o[1], text, style);
        // Text moves 1 pixel into the outline, so the returned pen is also 1 further right than
        // that of plain text.
        tx = x + 1;
        ty = y + 1;
    } else if (style->effects & TEXT_FX_BORDER) {
        style->blend = 0;
        // Four stamps at the corners of a dx by dy box make the border. The text goes in the
        // middle by integer halves, so both 2 and 3 shift it by 1.
        DrawTextPass(surface, x, y, text, style);
        style->blend = 1;
        DrawTextPass(surface, x + style->dx, y, text, style);
        DrawTextPass(surface, x, y + style->dy, text, style);
        DrawTextPass(surface, x + style->dx, y + style->dy, text, style);
        tx = x + style->dx / 2;
        ty = y + style->dy / 2;
    } else {
        // The shadow is a single shifted stamp; the text itself stays at x, y.
        style->blend = 0;
        DrawTextPass(surface, x + style->dx, y + style->dy, text, style);
    }
    style->pass = 0;
    style->gradient = gradient;
    // Blending lets the soft edges of the text mix with the effect under them; a plain write would
    // replace those pixels with partly transparent text colour.
    style->blend = 1;
    return DrawTextPass(surface, tx, ty, text, style);
}
