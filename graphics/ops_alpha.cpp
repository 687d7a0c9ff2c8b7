#include "graphics/ops_alpha.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/ops_copy.h"
#include "graphics/ops_geom_util.h"
#include "graphics/ops_rows.h"
#include "graphics/ops_scale.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t* At(G2D_SURFACE* s, int32_t x, int32_t y)
{
    return s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->width) + x;
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline bool Fit(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, G2D_BLTPARAM* r)
{
    if (!dst || !src) return false;
    *r = *bp;
    return G2D_FitToSurfaces(dst, src, r);
}

inline bool Overlap(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& r)
{
    if (dst != src) return false;
    if (r.dx == r.sx && r.dy == r.sy) return false;
    return r.dy + r.h > r.sy && r.sy + r.h > r.dy && r.dx + r.w > r.sx && r.sx + r.w > r.dx;
}

// The alpha draw of one source pixel onto one destination pixel; the result's alpha byte is 0.
inline uint32_t AlphaPixel(uint32_t s, uint32_t d, int offset)
{
    const int a = G2D_Clamp(static_cast<int>(s >> 24) + offset);
    const int32_t* row = G2D_MulRow(255 - a);
    const int sb = static_cast<int>(s & 0xFF), sg = static_cast<int>((s >> 8) & 0xFF),
              sr = static_cast<int>((s >> 16) & 0xFF);
    const int db = static_cast<int>(d & 0xFF), dg = static_cast<int>((d >> 8) & 0xFF),
              dr = static_cast<int>((d >> 16) & 0xFF);
    return static_cast<uint32_t>(sb + row[db - sb]) | static_cast<uint32_t>(sg + row[dg - sg]) << 8 |
           static_cast<uint32_t>(sr + row[dr - sr]) << 16;
}

// Rows of a picture up to this many pixels have their next row fetched ahead: such a row ends
// before the processor's own stream prefetch has caught up with it, so each row would start on
// cache misses. Wider rows stream on their own, and fetching them ahead would crowd the cache.
const int32_t kFetchAheadMaxRow = 1024;

inline void FetchRow(const uint32_t* p, int32_t n)
{
    const char* b = reinterpret_cast<const char*>(p);
    for (int64_t i = 0; i < static_cast<int64_t>(n) * 4; i += 64) __builtin_prefetch(b + i, 0, 3);
}

void AlphaRect(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM& r, int offset, bool keepAlpha, bool invert)
{
    const bool overlap = Overlap(dst, src, r);
    const bool fetchAhead = r.w <= kFetchAheadMaxRow;
    for (int32_t y = 0; y < r.h; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        const uint32_t* s = At(src, r.sx, r.sy + y);
        if (fetchAhead && y + 1 < r.h) FetchRow(s + src->width, r.w);
        if (overlap) G2D_RowAlphaRef(d, s, r.w, offset, keepAlpha, invert);
        else G2D_RowAlphaFast(d, s, r.w, offset, keepAlpha, invert);
    }
}

// A sine shift of a wave line, truncated toward zero; held far outside any line's length so
// that huge amplitudes cannot overflow the conversion.
int WaveShift(int64_t angle, int32_t amplitude)
{
    const float r = static_cast<float>(3.14159265358979323846 / 180.0);
    float v = g2dgeom::SinF(static_cast<float>(angle) * r) * static_cast<float>(amplitude);
    v = std::max(-1.0e9f, std::min(1.0e9f, v));
    return static_cast<int>(v);
}

}  // namespace

void G2D_BltAlpha(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    AlphaRect(dst, src, r, Clamp(r.p0, -255, 255), r.p1 != 0, false);
}

void G2D_BltAlphaNegate(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    AlphaRect(dst, src, r, Clamp(r.p0, -255, 255), r.p1 != 0, true);
}

namespace {

// The weighted addition and subtraction share their weights: w_c = (a_s x (p_c + 256)) >> 8.
template <bool kAdd>
void AlphaAddSub(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const uint32_t kr = static_cast<uint32_t>(Clamp(r.p0, -256, 256) + 256);
    const uint32_t kg = static_cast<uint32_t>(Clamp(r.p1, -256, 256) + 256);
    const uint32_t kb = static_cast<uint32_t>(Clamp(r.p2, -256, 256) + 256);
    for (int32_t y = 0; y < r.h; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        const uint32_t* s = At(src, r.sx, r.sy + y);
        for (int32_t x = 0; x < r.w; ++x) {
            const uint32_t sp = s[x], dp = d[x];
            const uint32_t a = sp >> 24;
            const uint32_t wr = (a * kr) >> 8, wg = (a * kg) >> 8, wb = (a * kb) >> 8;
            const uint32_t ab = ((sp & 0xFF) * wb) >> 8;
            const uint32_t ag = (((sp >> 8) & 0xFF) * wg) >> 8;
            const uint32_t ar = (((sp >> 16) & 0xFF) * wr) >> 8;
            const uint32_t db = dp & 0xFF, dg = (dp >> 8) & 0xFF, dr = (dp >> 16) & 0xFF;
            if (kAdd) {
                d[x] = (dp & 0xFF000000u) | static_cast<uint32_t>(SatTab[dr + ar]) << 16 |
                       static_cast<uint32_t>(SatTab[dg + ag]) << 8 | SatTab[db + ab];
            } else {
                const uint32_t nb = db > ab ? db - ab : 0, ng = dg > ag ? dg - ag : 0, nr = dr > ar ? dr - ar : 0;
                d[x] = (nr << 16) | (ng << 8) | nb;
            }
        }
    }
}

}  // namespace

void G2D_BltAlphaAdd(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    AlphaAddSub<true>(dst, src, bp);
}

void G2D_BltAlphaSub(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    AlphaAddSub<false>(dst, src, bp);
}

void G2D_BltAlphaTestCopy(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const int offset = Clamp(r.p0, -255, 255);
    for (int32_t y = 0; y < r.h; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        const uint32_t* s = At(src, r.sx, r.sy + y);
        for (int32_t x = 0; x < r.w; ++x)
            if (G2D_Clamp(static_cast<int>(s[x] >> 24) + offset) != 0) d[x] = s[x];
    }
}

namespace {

// The pictures faded from and to (surfaces n + 1 and n + 2 of the work surface n); false when
// either is missing or one of the three cannot hold the w x h rectangle at (0, 0).
bool CrossFadePictures(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, G2D_SURFACE** from,
                       G2D_SURFACE** to)
{
    if (!dst || !src) return false;
    *from = g2d->FindSurface(src->id + 1);
    *to = g2d->FindSurface(src->id + 2);
    if (!*from || !*to) return false;
    for (const G2D_SURFACE* s : {src, *from, *to})
        if (s->width < bp->w || s->height < bp->h) return false;
    return *from != src && *to != src;
}

}  // namespace

void G2D_BltCrossFadeRef(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_SURFACE *from, *to;
    if (!CrossFadePictures(g2d, dst, src, bp, &from, &to)) return;
    const int32_t w = bp->w, h = bp->h;
    G2D_BLTPARAM step = {0, 0, 0, 0, w, h, G2D_OP_COPY, 0, 0, 0, 0};
    G2D_BltCopy(g2d, src, from, &step);
    const int progress = Clamp(bp->p0, 0, 255);
    const int level = progress == 0 ? 256 : 255 - progress;
    step.op = G2D_OP_BLEND_RGB;
    step.p0 = step.p1 = step.p2 = level;
    step.p3 = 1;
    // S becomes t + MulTab[L][S - t] with t from the picture faded to: the blend's source is
    // that picture and its destination S.
    G2D_BltBlendRgb(g2d, src, to, &step);
    G2D_BLTPARAM draw = {bp->dx, bp->dy, 0, 0, w, h, G2D_OP_ALPHA, 0, 0, 0, 0};
    G2D_BltAlpha(g2d, dst, src, &draw);
}

void G2D_BltCrossFade(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BltCrossFadeRows(g2d, dst, src, bp, INT64_MIN, INT64_MAX);
}

void G2D_BltCrossFadeRows(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t y0, int64_t y1)
{
    G2D_SURFACE *from, *to;
    if (!CrossFadePictures(g2d, dst, src, bp, &from, &to)) return;
    const int32_t w = bp->w, h = bp->h;
    // A destination that is one of the three pictures sees the steps in their order only when
    // each runs over the whole rectangle first.
    if (dst == src || dst == from || dst == to) {
        if (y0 == INT64_MIN) G2D_BltCrossFadeRef(g2d, dst, src, bp);
        return;
    }
    if (w <= 0 || h <= 0) return;
    // The three steps row by row, while the row of S is at hand: S's row y is written by the
    // copy and the mix and read by the alpha draw, and no other row of any step reads it, so
    // the bytes are those of the three whole passes, in any order of the rows.
    const int progress = Clamp(bp->p0, 0, 255);
    const int level = progress == 0 ? 256 : 255 - progress;
    G2D_BLTPARAM r = {bp->dx, bp->dy, 0, 0, w, h, G2D_OP_ALPHA, 0, 0, 0, 0};
    const bool draws = G2D_FitToSurfaces(dst, src, &r);
    const int64_t first = y0 == INT64_MIN ? 0 : std::max<int64_t>(0, y0 - bp->dy);
    const int64_t end = y1 == INT64_MAX ? h : std::min<int64_t>(h, y1 - bp->dy);
    for (int32_t y = static_cast<int32_t>(first); y < end; ++y) {
        // The copy from the first picture, the mix with the second and the draw of the columns
        // that reach the destination, in one pass.
        uint32_t* s = At(src, 0, y);
        const uint32_t* f = At(from, 0, y);
        const uint32_t* t = At(to, 0, y);
        if (!draws || y < r.sy || y >= r.sy + r.h) {
            G2D_RowCrossFadeFast(s, f, t, w, level, nullptr);
            continue;
        }
        const int32_t a = r.sx, b = r.sx + r.w;
        G2D_RowCrossFadeFast(s, f, t, a, level, nullptr);
        G2D_RowCrossFadeFast(s + a, f + a, t + a, r.w, level, At(dst, r.dx, r.dy + (y - r.sy)));
        G2D_RowCrossFadeFast(s + b, f + b, t + b, w - b, level, nullptr);
    }
    // The work rows were written past the caches.
    G2D_StreamFence();
}

void G2D_BltAlphaWave(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const int offset = Clamp(r.p3, -255, 255);
    const bool sameSurface = dst == src;
    if (r.p0 == 0) {
        for (int32_t y = r.h - 1; y >= 0; --y) {
            const int shift = WaveShift(static_cast<int64_t>(y) + 1 + r.p2, r.p1);
            const int64_t n64 = static_cast<int64_t>(r.w) - (shift >= 0 ? shift : -static_cast<int64_t>(shift));
            if (n64 <= 0) continue;
            const int n = static_cast<int>(n64);
            uint32_t* d = At(dst, r.dx + (shift > 0 ? shift : 0), r.dy + y);
            const uint32_t* s = At(src, r.sx + (shift < 0 ? -shift : 0), r.sy + y);
            if (sameSurface) G2D_RowAlphaRef(d, s, n, offset, false, false);
            else G2D_RowAlphaFast(d, s, n, offset, false, false);
        }
    } else if (r.p0 == 1) {
        const size_t dpitch = static_cast<size_t>(dst->width), spitch = static_cast<size_t>(src->width);
        for (int32_t x = 0; x < r.w; ++x) {
            const int shift = WaveShift(static_cast<int64_t>(x) + r.p2, r.p1);
            const int64_t n64 = static_cast<int64_t>(r.h) - (shift >= 0 ? shift : -static_cast<int64_t>(shift));
            if (n64 <= 0) continue;
            const int n = static_cast<int>(n64);
            uint32_t* d = At(dst, r.dx + x, r.dy + (shift > 0 ? shift : 0));
            const uint32_t* s = At(src, r.sx + x, r.sy + (shift < 0 ? -shift : 0));
            for (int i = 0; i < n; ++i) {
                uint32_t* dp = d + static_cast<size_t>(i) * dpitch;
                *dp = AlphaPixel(s[static_cast<size_t>(i) * spitch], *dp, offset);
            }
        }
    }
}

void G2D_BltAlphaRotate(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    const float rad = static_cast<float>(3.14159265358979323846 / 180.0);
    const float theta = static_cast<float>(bp->p0) * 0.01f * rad;
    const int32_t c = static_cast<int32_t>(g2dgeom::CosF(theta) * 32768.0f);
    const int32_t s = static_cast<int32_t>(g2dgeom::SinF(theta) * 32768.0f);
    const int offset = Clamp(bp->p3, -255, 255);
    // 32-bit wrap-around arithmetic, as the fixed-point walk is defined.
    const uint32_t uc = static_cast<uint32_t>(c), us = static_cast<uint32_t>(s);
    const uint32_t p1 = static_cast<uint32_t>(bp->p1), p2 = static_cast<uint32_t>(bp->p2);
    uint32_t uRow = (32768u - uc) * p1 + us * p2 - static_cast<uint32_t>(bp->dx) * 32768u;
    uint32_t vRow = (32768u - uc) * p2 - us * p1 - static_cast<uint32_t>(bp->dy) * 32768u;
    const int64_t uLimit = static_cast<int64_t>(src->width) * 32768;
    const int64_t vLimit = static_cast<int64_t>(src->height) * 32768;
    for (int32_t Y = 0; Y < dst->height; ++Y) {
        uint32_t u = uRow, v = vRow;
        uint32_t* d = At(dst, 0, Y);
        for (int32_t X = 0; X < dst->width; ++X) {
            const int32_t iu = static_cast<int32_t>(u), iv = static_cast<int32_t>(v);
            if (iu >= 0 && iu < uLimit && iv >= 0 && iv < vLimit) {
                const uint32_t sp = *At(src, iu >> 15, iv >> 15);
                d[X] = (d[X] & 0xFF000000u) | AlphaPixel(sp, d[X], offset);
            }
            u += uc;
            v += us;
        }
        uRow -= us;
        vRow += uc;
    }
}

namespace {

inline uint32_t Bilinear4(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    const uint32_t w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int sh = 0; sh <= 24; sh += 8) {
        const uint32_t v = (w00 * ((p00 >> sh) & 0xFF) + w10 * ((p10 >> sh) & 0xFF) + w01 * ((p01 >> sh) & 0xFF) +
                            w11 * ((p11 >> sh) & 0xFF)) >>
                           8;
        out |= v << sh;
    }
    return out;
}

// What both forms of the scaled alpha draw derive from the call: steps, the target pixels that
// lie in the destination, and the tails. False when nothing is drawn.
struct StretchWalk {
    int32_t sx, sy;
    int offset;
    uint64_t xs, ys;
    int64_t i0, i1, j0, j1;
    bool bilinear;
    int32_t lastX, lastY;
    int64_t mainCols, mainRows;
};

bool StretchSetup(const G2D_SURFACE* dst, const G2D_SURFACE* src, const G2D_BLTPARAM* bp, StretchWalk* k)
{
    if (!dst || !src) return false;
    const int32_t sx = bp->sx, sy = bp->sy, w = bp->w, h = bp->h, tw = bp->p0, th = bp->p1;
    if (tw < 1 || th < 1 || w < 1 || h < 1) return false;
    // The source rectangle is sampled as a whole, so it must lie inside the source surface.
    if (sx < 0 || sy < 0 || static_cast<int64_t>(sx) + w > src->width || static_cast<int64_t>(sy) + h > src->height)
        return false;
    k->sx = sx;
    k->sy = sy;
    k->offset = Clamp(bp->p2, -255, 255);
    k->xs = (static_cast<uint64_t>(w) * 4096) / static_cast<uint32_t>(tw);
    k->ys = (static_cast<uint64_t>(h) * 4096) / static_cast<uint32_t>(th);
    // Target pixels outside the destination surface are skipped.
    k->i0 = std::max<int64_t>(0, -static_cast<int64_t>(bp->dx));
    k->i1 = std::min<int64_t>(tw, static_cast<int64_t>(dst->width) - bp->dx);
    k->j0 = std::max<int64_t>(0, -static_cast<int64_t>(bp->dy));
    k->j1 = std::min<int64_t>(th, static_cast<int64_t>(dst->height) - bp->dy);
    if (k->i0 >= k->i1 || k->j0 >= k->j1) return false;
    k->bilinear = (bp->p3 & G2D_SCALE_BILINEAR) != 0;
    // Interpolation may read the column right of and the row below the rectangle, which lie in
    // the surface unless the rectangle ends at its edge (the tails then stop short of them).
    // The indices are held inside the surface all the same.
    k->lastX = src->width - 1 - sx;
    k->lastY = src->height - 1 - sy;
    int64_t tc = 0, tr = 0;
    if (k->bilinear) {
        if (static_cast<int64_t>(sx) + w >= src->width)
            tc = static_cast<int64_t>(static_cast<float>(tw) / static_cast<float>(w));
        if (static_cast<int64_t>(sy) + h >= src->height)
            tr = static_cast<int64_t>(static_cast<float>(th) / static_cast<float>(h));
    }
    k->mainCols = tw - tc;
    k->mainRows = th - tr;
    return true;
}

}  // namespace

void G2D_BltAlphaStretchRef(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    StretchWalk k;
    if (!StretchSetup(dst, src, bp, &k)) return;
    const int32_t sx = k.sx, sy = k.sy, lastX = k.lastX, lastY = k.lastY;
    const int offset = k.offset;
    const uint64_t xs = k.xs, ys = k.ys;
    const int64_t i0 = k.i0, i1 = k.i1, j0 = k.j0, j1 = k.j1, mainCols = k.mainCols, mainRows = k.mainRows;
    const bool bilinear = k.bilinear;
    auto P = [&](int32_t x, int32_t y) { return *At(src, sx + std::min(x, lastX), sy + std::min(y, lastY)); };
    for (int64_t j = j0; j < j1; ++j) {
        const uint64_t ya = static_cast<uint64_t>(j) * ys;
        const int32_t y = static_cast<int32_t>(ya >> 12);
        uint32_t* d = At(dst, 0, static_cast<int32_t>(bp->dy + j));
        for (int64_t i = i0; i < i1; ++i) {
            const uint64_t xa = static_cast<uint64_t>(i) * xs;
            const int32_t x = static_cast<int32_t>(xa >> 12);
            uint32_t p;
            if (!bilinear) {
                p = P(x, y);
            } else if (j < mainRows) {
                const uint32_t fy = static_cast<uint32_t>((ya >> 8) & 15);
                if (i < mainCols) {
                    const uint32_t fx = static_cast<uint32_t>((xa >> 8) & 15);
                    p = Bilinear4(P(x, y), P(x + 1, y), P(x, y + 1), P(x + 1, y + 1), fx, fy);
                } else {
                    p = g2dgeom::LerpVertical(P(x, y), P(x, y + 1), fy);
                }
            } else if (i < mainCols) {
                p = g2dgeom::LerpHorizontal(P(x, y), P(x + 1, y), static_cast<uint32_t>((xa >> 4) & 255));
            } else {
                p = P(x, y);
            }
            uint32_t& out = d[bp->dx + i];
            out = AlphaPixel(p, out, offset);
        }
    }
}

namespace {

// The bilinear mix of the main area with two channels per 32-bit lane: each product is at most
// 255 x 256 and the four weights add up to 256, so every 16-bit half holds its channel's exact
// sum and >> 8 gives each channel of Bilinear4.
inline uint32_t Bilinear4Packed(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    const uint32_t w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
    const uint32_t m = 0x00FF00FFu;
    const uint32_t rb = (p00 & m) * w00 + (p10 & m) * w10 + (p01 & m) * w01 + (p11 & m) * w11;
    const uint32_t ag = ((p00 >> 8) & m) * w00 + ((p10 >> 8) & m) * w10 + ((p01 >> 8) & m) * w01 +
                        ((p11 >> 8) & m) * w11;
    return ((rb >> 8) & m) | (ag & ~m);
}

}  // namespace

namespace {

#if defined(__SSE2__)
// One main-area row of the bilinear draw, upscaling (xs <= 4096), in two passes. The weights
// factor as (16 - fx)(16 - fy) = (16 - fx) x (16 - fy) and so on, so the sum of Bilinear4 is
//   (16 - fx) x v(x) + fx x v(x + 1)  with  v(c) = (16 - fy) x P(c, y) + fy x P(c, y + 1)
// per channel, exactly: v is at most 16 x 255 and the sum at most 256 x 255, no rounding comes
// before the final >> 8. The first pass makes v for the source columns the piece needs (at most
// two more than its pixels when upscaling), the second mixes neighbours of v.
void BilinearRowSse2(uint32_t* out, const uint32_t* r0, const uint32_t* r1, int64_t p0, int64_t p1, uint64_t xs,
                     uint32_t fy, int32_t lastX, uint64_t* v)
{
    const int32_t xFirst = static_cast<int32_t>((static_cast<uint64_t>(p0) * xs) >> 12);
    const int32_t xMax = static_cast<int32_t>((static_cast<uint64_t>(p1 - 1) * xs) >> 12) + 1;
    const int32_t xLast = std::min(xMax, lastX);
    const __m128i zero = _mm_setzero_si128();
    const __m128i kt = _mm_set1_epi16(static_cast<int16_t>(16 - fy)), kb = _mm_set1_epi16(static_cast<int16_t>(fy));
    int32_t c = xFirst;
    for (; c + 1 <= xLast; c += 2) {
        const __m128i T = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + c)), zero);
        const __m128i B = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + c)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + (c - xFirst)),
                         _mm_add_epi16(_mm_mullo_epi16(T, kt), _mm_mullo_epi16(B, kb)));
    }
    for (; c <= xLast; ++c) {
        const __m128i T = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r0[c])), zero);
        const __m128i B = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r1[c])), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + (c - xFirst)),
                         _mm_add_epi16(_mm_mullo_epi16(T, kt), _mm_mullo_epi16(B, kb)));
    }
    // The right neighbour of the last column is held at the edge, as the walk clamps x + 1.
    v[xLast + 1 - xFirst] = v[xLast - xFirst];
    const __m128i c16 = _mm_set1_epi16(16);
    uint64_t xa = static_cast<uint64_t>(p0) * xs;
    for (int64_t i = p0; i < p1; ++i, xa += xs) {
        const int32_t x = std::min(static_cast<int32_t>(xa >> 12), lastX);
        const __m128i f = _mm_set1_epi16(static_cast<int16_t>((xa >> 8) & 15));
        const __m128i w = _mm_unpacklo_epi64(_mm_sub_epi16(c16, f), f);
        const __m128i m = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + (x - xFirst))), w);
        const __m128i sum = _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
        out[i - p0] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
}
#endif

}  // namespace

void G2D_BltAlphaStretch(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BltAlphaStretchRows(dst, src, bp, INT64_MIN, INT64_MAX);
}

void G2D_BltAlphaStretchRows(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t y0, int64_t y1)
{
    StretchWalk k;
    if (!StretchSetup(dst, src, bp, &k)) return;
    // Target row j lies on destination row dy + j.
    if (y0 != INT64_MIN) k.j0 = std::max<int64_t>(k.j0, y0 - bp->dy);
    if (y1 != INT64_MAX) k.j1 = std::min<int64_t>(k.j1, y1 - bp->dy);
    if (k.j0 >= k.j1) return;
    if (k.bilinear && dst != src) {
        // The samples are those of the bilinear scaled copy (the same walk, tails and edges), a
        // row at a time, each source row filtered across once for the target rows that read it;
        // each row is then alpha drawn as a whole.
        struct Draw {
            G2D_SURFACE* dst;
            const G2D_BLTPARAM* bp;
            int offset;
        } draw = {dst, bp, k.offset};
        G2D_SampleBilinearRows(
            dst, src, bp, k.j0, k.j1,
            [](void* c, int64_t j, int64_t i0, const uint32_t* px, size_t n) {
                const Draw& e = *static_cast<const Draw*>(c);
                G2D_RowAlphaFast(At(e.dst, static_cast<int32_t>(e.bp->dx + i0), static_cast<int32_t>(e.bp->dy + j)), px,
                                 static_cast<int>(n), e.offset, false, false);
            },
            &draw);
        return;
    }
    // Each target row is sampled into a short buffer, a piece at a time, and the buffer is then
    // alpha drawn with the row function: the samples are those of the per-pixel walk and the
    // alpha draw of a row is that of each of its pixels, so the bytes are the same.
    const int64_t kPiece = 512;
    uint32_t row[kPiece];
#if defined(__SSE2__)
    uint64_t v[kPiece + 4];
    const bool upscale = k.xs <= 4096;
#endif
    for (int64_t j = k.j0; j < k.j1; ++j) {
        const uint64_t ya = static_cast<uint64_t>(j) * k.ys;
        const int32_t y = static_cast<int32_t>(ya >> 12);
        const uint32_t* r0 = At(src, k.sx, k.sy + std::min(y, k.lastY));
        const uint32_t* r1 = At(src, k.sx, k.sy + std::min(y + 1, k.lastY));
        const uint32_t fy = static_cast<uint32_t>((ya >> 8) & 15);
        uint32_t* d = At(dst, 0, static_cast<int32_t>(bp->dy + j));
        for (int64_t p0 = k.i0; p0 < k.i1; p0 += kPiece) {
            const int64_t p1 = std::min(k.i1, p0 + kPiece);
            int64_t i = p0;
#if defined(__SSE2__)
            if (k.bilinear && upscale && j < k.mainRows && i < k.mainCols) {
                const int64_t end = std::min(p1, k.mainCols);
                BilinearRowSse2(row, r0, r1, i, end, k.xs, fy, k.lastX, v);
                i = end;
            }
#endif
            for (; i < p1; ++i) {
                const uint64_t xa = static_cast<uint64_t>(i) * k.xs;
                const int32_t x = std::min(static_cast<int32_t>(xa >> 12), k.lastX);
                uint32_t& out = row[i - p0];
                if (!k.bilinear) {
                    out = r0[x];
                } else if (j < k.mainRows) {
                    if (i < k.mainCols) {
                        const int32_t x1 = std::min(static_cast<int32_t>(xa >> 12) + 1, k.lastX);
                        out = Bilinear4Packed(r0[x], r0[x1], r1[x], r1[x1], static_cast<uint32_t>((xa >> 8) & 15), fy);
                    } else {
                        out = g2dgeom::LerpVertical(r0[x], r1[x], fy);
                    }
                } else if (i < k.mainCols) {
                    const int32_t x1 = std::min(static_cast<int32_t>(xa >> 12) + 1, k.lastX);
                    out = g2dgeom::LerpHorizontal(r0[x], r0[x1], static_cast<uint32_t>((xa >> 4) & 255));
                } else {
                    out = r0[x];
                }
            }
            G2D_RowAlphaFast(d + bp->dx + p0, row, static_cast<int>(p1 - p0), k.offset, false, false);
        }
    }
}

void G2D_BltTint(CG2D*, G2D_SURFACE* dst, G2D_SURFACE*, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r = *bp;
    if (!G2D_FitToSurfaces(dst, nullptr, &r)) return;
    const int red = Clamp(r.p0, 0, 255), green = Clamp(r.p1, 0, 255), blue = Clamp(r.p2, 0, 255);
    const int level = Clamp(r.p3, 0, 256);
    for (int32_t y = 0; y < r.h; ++y) G2D_RowTintFast(At(dst, r.dx, r.dy + y), r.w, red, green, blue, level);
}
