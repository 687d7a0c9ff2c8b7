/*
 * Renders one atlas cell for each character code in the chosen ranges. Each code goes through
 * iconv to a Unicode code point, then through FreeType to an 8-bit bitmap, which is copied,
 * clipped, into its cell. Cells are numbered by the position of the code, not by the glyphs found,
 * so gaps keep their place. The image is built locally and moved to the caller at the very end, so
 * a failure leaves *out alone.
 */
#include "tools/hostlib/font_atlas.h"

#include <iconv.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

struct RANGE {
    uint32_t first, last;
};
// The index is the bit number in the range mask, and both ends are inclusive: bit 0 selects 0x20
// to 0x7E, 95 codes. The order sets the cell numbers, and the lengths must agree with
// FontAtlas_GlyphCount, which sizes the image.
const RANGE kRanges[6] = {
    {0x20, 0x7E}, {0xA1, 0xDF}, {0x8140, 0x84BE}, {0x889F, 0x9872}, {0x989F, 0x9FFC}, {0xE040, 0xEAA4},
};

// The Unicode code point of a Shift-JIS (code page 932) code, or 0 when it has none.
uint32_t ToUnicode(iconv_t cd, uint32_t code)
{
    char in[2];
    size_t inLeft = 0;
    if (code < 0x100) {
        in[0] = static_cast<char>(code);
        inLeft = 1;
    } else {
        // Two-byte codes go lead byte first: 0x889F becomes 0x88, 0x9F.
        in[0] = static_cast<char>(code >> 8);
        in[1] = static_cast<char>(code & 0xFF);
        inLeft = 2;
    }
    unsigned char out[8];
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    // Resets the shared converter, so that a code which failed before cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
    // Only a result of exactly one UTF-32 unit counts as a code point.
    if (sizeof out - outLeft != 4) return 0;
    return static_cast<uint32_t>(out[0]) | (static_cast<uint32_t>(out[1]) << 8) |
           (static_cast<uint32_t>(out[2]) << 16) | (static_cast<uint32_t>(out[3]) << 24);
}

}  // namespace

int FontAtlas_Build(const FONT_ATLAS_BUILD& req, FONT_ATLAS_IMAGE* out, std::string* error)
{
    if (req.cellSize == 0 || req.cellSize > 1024 || (req.rangeMask & 0x3F) == 0) {
        *error = "cell size 1 to 1024 and a mask with at least one of the ranges 0 to 5 are needed";
        return 1;
    }
    const uint32_t mask = req.rangeMask & 0x3F;
    const uint32_t glyphs = FontAtlas_GlyphCount(mask);
    FONT_ATLAS_IMAGE image = FontAtlas_MakeImage(mask, req.cellSize, req.cellSize, glyphs, req.columns);
    if (image.width > 32767 || image.height > 32767) {
        *error = "the atlas would be larger than 32767 pixels; use fewer ranges or a smaller cell";
        return 1;
    }
    image.withAdvances = req.withAdvances;
    // Codes without a glyph keep this advance of 0.
    if (req.withAdvances) image.advances.assign(glyphs, 0);

    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *error = "no CP932 converter";
        return 1;
    }
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        iconv_close(cd);
        *error = "FreeType does not start";
        return 1;
    }
    if (FT_New_Face(lib, req.fontPath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, req.cellSize) != 0) {
        // The face is still null when opening failed, but needs releasing when only setting the
        // size failed.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
        iconv_close(cd);
        *error = "cannot open the font " + req.fontPath;
        return 1;
    }
    // The baseline divides the cell in the ratio of ascender to descender.
    const long asc = face->size->metrics.ascender;
    // FreeType gives a descender below the baseline as negative, hence the sign change.
    const long desc = -face->size->metrics.descender;
    const long cellSize = static_cast<long>(req.cellSize);
    // Adding half the divisor rounds to nearest: with asc 1408, desc 384 and a cell of 24, 34688 /
    // 1792 gives row 19.
    const int32_t baseline = asc + desc > 0 ? static_cast<int32_t>((asc * cellSize + (asc + desc) / 2) / (asc + desc))
                                            : static_cast<int32_t>(req.cellSize);

    uint32_t g = 0;
    for (int r = 0; r < 6; ++r) {
        if (!(mask & (1u << r))) continue;
        // g advances in the loop header, so the continue for a missing glyph still uses up its
        // cell.
        for (uint32_t code = kRanges[r].first; code <= kRanges[r].last; ++code, ++g) {
            const uint32_t cp = ToUnicode(cd, code);
            const FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
            if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            if (req.withAdvances) {
                // Advances are in 1/64 pixel, and adding 32 rounds: 800 (12.5 pixels) becomes 13.
                long adv = (slot->advance.x + 32) >> 6;
                if (adv > cellSize) adv = cellSize;
                if (adv < 0) adv = 0;
                image.advances[g] = static_cast<uint16_t>(adv);
            }
            const size_t cell = FontAtlas_CellOffset(image, g);
            const int32_t left = slot->bitmap_left;
            // bitmap_top counts upwards from the baseline: with baseline 19 and bitmap_top 17 the
            // bitmap starts at cell row 2.
            const int32_t top = baseline - slot->bitmap_top;
            for (uint32_t y = 0; y < bm.rows; ++y) {
                const int32_t cy = top + static_cast<int32_t>(y);
                // Rows and columns outside the cell are dropped, as they would otherwise land in a
                // neighbouring cell.
                if (cy < 0 || cy >= static_cast<int32_t>(req.cellSize)) continue;
                // pitch is the signed distance between rows and can differ from the width, so the
                // offset is computed signed.
                const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                for (uint32_t x = 0; x < bm.width; ++x) {
                    const int32_t cx = left + static_cast<int32_t>(x);
                    if (cx < 0 || cx >= static_cast<int32_t>(req.cellSize)) continue;
                    image.coverage[cell + static_cast<size_t>(cy) * image.width + static_cast<size_t>(cx)] = row[x];
                }
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    iconv_close(cd);
    *out = std::move(image);
    return 0;
}
