/*
 * Copies, mixes, adds, subtracts, masks and converts 32-bit pixels between surfaces. The rectangle
 * operations trim a private copy of the parameters, clamp or check their levels, and walk the rows
 * from the top. Mixing, averaging and the plain saturating sums hand each row to a routine in a
 * fast or a reference form, chosen once per draw by whether the rectangles overlap. The others
 * work pixel by pixel in their own loops or move whole rows. Format conversion stands apart: it
 * ignores the rectangle and treats the surfaces as flat buffers.
 */
#include "graphics/ops_copy.h"

#include <algorithm>
#include <cstring>

#include "graphics/ops_rows.h"

namespace {

// The stride is the width itself, and size_t keeps the row offset from overflowing 32 bits. The
// position must already be inside the surface.
inline uint32_t* At(G2D_SURFACE* s, int32_t x, int32_t y)
{
    return s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->width) + x;
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Trims the blit to both surfaces; false when nothing is left to draw.
inline bool Fit(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, G2D_BLTPARAM* r)
{
    if (!dst || !src) return false;
    *r = *bp;
    return G2D_FitToSurfaces(dst, src, r);
}

// Walks the rows of a two-surface blit from the top, as every kernel does.
template <typename RowFn>
void ForRows(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& r, RowFn fn)
{
    // fn receives the first pixel of each row and must handle exactly r.w pixels itself.
    for (int32_t y = 0; y < r.h; ++y) fn(At(dst, r.dx, r.dy + y), At(src, r.sx, r.sy + y));
}

// True when the two rectangles lie in one surface and overlap without being the same pixels:
// a later pixel may then read what an earlier one wrote, so the SIMD rows, which read four
// pixels ahead, give way to the reference rows that go pixel by pixel.
inline bool RowsOverlap(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& r)
{
    if (dst != src) return false;
    // Drawing a rectangle exactly onto itself counts as no overlap, since each pixel reads only
    // its own place.
    if (r.dx == r.sx && r.dy == r.sy) return false;
    // The edges are exclusive, so touching rectangles do not overlap: with width 10, a source at x
    // 0 and a destination at x 10 fail the last test.
    return r.dy + r.h > r.sy && r.sy + r.h > r.dy && r.dx + r.w > r.sx && r.sx + r.w > r.dx;
}

}  // namespace

void G2D_BltCopy(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const size_t rowBytes = static_cast<size_t>(r.w) * 4;
    // A rectangle as wide as both surfaces has its rows back to back in memory, so one move covers
    // them all.
    if (dst->width == r.w && src->width == r.w) {
        std::memmove(At(dst, r.dx, r.dy), At(src, r.sx, r.sy), rowBytes * static_cast<size_t>(r.h));
        return;
    }
    // memmove rather than memcpy, because source and destination may share bytes within a row.
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) { std::memmove(d, s, rowBytes); });
}

void G2D_BltBlendRgb(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // Levels run to 256, not 255, so that a shift by 8 can stand for the division and full weight
    // is exact.
    const int lr = Clamp(r.p0, 0, 256), lg = Clamp(r.p1, 0, 256), lb = Clamp(r.p2, 0, 256);
    const bool mixAlpha = r.p3 != 0;
    const bool overlap = RowsOverlap(dst, src, r);
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        if (overlap) G2D_RowBlendRgbRef(d, s, r.w, lr, lg, lb, mixAlpha);
        else G2D_RowBlendRgbFast(d, s, r.w, lr, lg, lb, mixAlpha);
    });
}

void G2D_BltAverage(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // Only these two modes exist; any other value draws nothing.
    if (r.p0 != 0 && r.p0 != 1) return;
    const bool overlap = RowsOverlap(dst, src, r);
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        if (overlap) G2D_RowAverageRef(d, s, r.w, r.p0);
        else G2D_RowAverageFast(d, s, r.w, r.p0);
    });
}

void G2D_BltAddScaled(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // (s x (p + 256)) >> 8 stays within 0..510 for levels -256..256, so d + it fits SatTab.
    const int kr = Clamp(r.p0, -256, 256) + 256, kg = Clamp(r.p1, -256, 256) + 256, kb = Clamp(r.p2, -256, 256) + 256;
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        for (int32_t x = 0; x < r.w; ++x) {
            // Both pixels are read before the write and nothing is read ahead, so this loop needs
            // no separate way for overlapping rectangles.
            const uint32_t sp = s[x], dp = d[x];
            const uint32_t b = SatTab[(dp & 0xFF) + (((sp & 0xFF) * kb) >> 8)];
            const uint32_t g = SatTab[((dp >> 8) & 0xFF) + ((((sp >> 8) & 0xFF) * kg) >> 8)];
            const uint32_t rr = SatTab[((dp >> 16) & 0xFF) + ((((sp >> 16) & 0xFF) * kr) >> 8)];
            // The destination keeps its alpha; the source alpha plays no part.
            d[x] = (dp & 0xFF000000u) | (rr << 16) | (g << 8) | b;
        }
    });
}

void G2D_BltSubScaled(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // The same scale as in the adding form: -256 subtracts nothing, 0 the source once, 256 twice.
    const int kr = Clamp(r.p0, -256, 256) + 256, kg = Clamp(r.p1, -256, 256) + 256, kb = Clamp(r.p2, -256, 256) + 256;
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        for (int32_t x = 0; x < r.w; ++x) {
            const uint32_t sp = s[x], dp = d[x];
            // The operands are made signed before subtracting, since an unsigned difference would
            // wrap to a huge value instead of going negative. A destination of 50 minus 100 gives
            // -50 and is held at 0.
            const int b = std::max(0, static_cast<int>(dp & 0xFF) - static_cast<int>(((sp & 0xFF) * kb) >> 8));
            const int g = std::max(
                0, static_cast<int>((dp >> 8) & 0xFF) - static_cast<int>((((sp >> 8) & 0xFF) * kg) >> 8));
            const int rr = std::max(
                0, static_cast<int>((dp >> 16) & 0xFF) - static_cast<int>((((sp >> 16) & 0xFF) * kr) >> 8));
            // Unlike the adding form, this one writes zero alpha.
            d[x] = (static_cast<uint32_t>(rr) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
        }
    });
}

void G2D_BltAddSat(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // Fixed for the whole draw, as the position of the two rectangles to each other is the same
    // for every row.
    const bool overlap = RowsOverlap(dst, src, r);
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        if (overlap) G2D_RowAddSatRef(d, s, r.w);
        else G2D_RowAddSatFast(d, s, r.w);
    });
}

void G2D_BltSubSat(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const bool overlap = RowsOverlap(dst, src, r);
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        if (overlap) G2D_RowSubSatRef(d, s, r.w);
        else G2D_RowSubSatFast(d, s, r.w);
    });
}

// p1 is the source depth and p0 the target depth. Handled are 16 to 32, 24 to 32 and 32 to 24;
// other pairs leave the destination untouched.
void G2D_BltConvertFormat(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    // Whole buffers: the count is the source's pixel count; the rectangle is not used. The
    // destination must hold that many pixels in its target layout, or nothing is converted.
    if (!dst || !src) return;
    const size_t count = static_cast<size_t>(src->width) * static_cast<size_t>(src->height);
    const size_t dstBytes = static_cast<size_t>(dst->width) * static_cast<size_t>(dst->height) * 4;
    if (bp->p1 == 16 && bp->p0 == 32) {
        // The size is tested before the first write, so a destination that is too small is not
        // left half converted.
        if (count * 4 > dstBytes) return;
        const uint16_t* s = reinterpret_cast<const uint16_t*>(src->pixels);
        uint32_t* d = dst->pixels;
        if (dst == src) {
            // In place the 32-bit results would overrun the 16-bit values still to be read.
            for (size_t i = count; i-- > 0;) {
                const uint32_t v = s[i];
                // Five bits per channel, moved to the top of each byte with the low three bits
                // left zero: 0x7FFF becomes 0x00F8F8F8. Alpha is zero.
                d[i] = (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
            }
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = s[i];
            d[i] = (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
        }
    } else if (bp->p1 == 24 && bp->p0 == 32) {
        if (count * 4 > dstBytes) return;
        const uint8_t* s = reinterpret_cast<const uint8_t*>(src->pixels);
        uint32_t* d = dst->pixels;
        // Reads all three source bytes before storing, which matters in place, where pixel 0
        // occupies the same bytes in both layouts. The top byte already in the destination is
        // kept.
        auto one = [&](size_t i) {
            const uint32_t c = s[i * 3] | (static_cast<uint32_t>(s[i * 3 + 1]) << 8) |
                               (static_cast<uint32_t>(s[i * 3 + 2]) << 16);
            d[i] = (d[i] & 0xFF000000u) | c;
        };
        if (dst == src) {
            // From the end, because pixel i is written at byte 4i while the triples still to be
            // read all lie below byte 3i.
            for (size_t i = count; i-- > 0;) one(i);
        } else {
            for (size_t i = 0; i < count; ++i) one(i);
        }
    } else if (bp->p1 == 32 && bp->p0 == 24) {
        if (count * 3 > dstBytes) return;
        const uint32_t* s = src->pixels;
        uint8_t* d = reinterpret_cast<uint8_t*>(dst->pixels);
        // Forwards works in place too: the write position 3i never passes the read position 4i,
        // and v is loaded before its bytes are stored.
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = s[i];
            d[i * 3] = static_cast<uint8_t>(v);
            d[i * 3 + 1] = static_cast<uint8_t>(v >> 8);
            d[i * 3 + 2] = static_cast<uint8_t>(v >> 16);
        }
    }
}

void G2D_BltChannelCopy(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const int mode = r.p0;
    // Rejected here, so the default case below can only be mode 3.
    if (mode < 0 || mode > 3) return;
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        for (int32_t x = 0; x < r.w; ++x) {
            const uint32_t sp = s[x], dp = d[x];
            switch (mode) {
            // Mode 0 takes the colour and keeps the destination alpha. Mode 1 turns the lowest
            // source byte, blue, into alpha. Mode 2 shows the source alpha as a grey colour. Mode
            // 3 takes only the alpha.
            case 0: d[x] = (dp & 0xFF000000u) | (sp & 0x00FFFFFFu); break;
            case 1: d[x] = (dp & 0x00FFFFFFu) | (sp << 24); break;
            case 2: {
                const uint32_t a = sp >> 24;
                d[x] = (dp & 0xFF000000u) | (a << 16) | (a << 8) | a;
                break;
            }
            default: d[x] = (dp & 0x00FFFFFFu) | (sp & 0xFF000000u); break;
            }
        }
    });
}

void G2D_BltColorKey(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // Only the low 8 bits of each parameter count; they are masked, not clamped, so 256 acts as 0.
    const uint32_t key = ((static_cast<uint32_t>(r.p0) & 0xFF) << 16) | ((static_cast<uint32_t>(r.p1) & 0xFF) << 8) |
                         (static_cast<uint32_t>(r.p2) & 0xFF);
    const bool wholePixel = r.p3 == 0;
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        for (int32_t x = 0; x < r.w; ++x) {
            const uint32_t sp = s[x];
            // The comparison leaves out alpha, so a key-coloured pixel is skipped whatever its
            // alpha, and the destination there stays as it was.
            if ((sp & 0x00FFFFFFu) == key) continue;
            // With p3 zero the source alpha comes along; otherwise only the colour is replaced.
            d[x] = wholePixel ? sp : ((d[x] & 0xFF000000u) | (sp & 0x00FFFFFFu));
        }
    });
}

// The source is not used. The fill value takes red, green and blue from p0 to p2 and alpha from
// p3, the low 8 bits of each, and is written without blending.
void G2D_BltFillRect(CG2D*, G2D_SURFACE* dst, G2D_SURFACE*, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r = *bp;
    if (!G2D_FitToSurfaces(dst, nullptr, &r)) return;
    const uint32_t v = ((static_cast<uint32_t>(r.p3) & 0xFF) << 24) | ((static_cast<uint32_t>(r.p0) & 0xFF) << 16) |
                       ((static_cast<uint32_t>(r.p1) & 0xFF) << 8) | (static_cast<uint32_t>(r.p2) & 0xFF);
    for (int32_t y = 0; y < r.h; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        std::fill(d, d + r.w, v);
    }
}

void G2D_BltNegate(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    ForRows(dst, src, r, [&](uint32_t* d, const uint32_t* s) {
        // Flipping the bits of a byte equals 255 minus its value, and the mask spares alpha:
        // 0x80102030 becomes 0x80EFDFCF. Applying it twice restores the pixel.
        for (int32_t x = 0; x < r.w; ++x) d[x] = s[x] ^ 0x00FFFFFFu;
    });
}
