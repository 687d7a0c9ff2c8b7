#include "graphics/ops_filter.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/ops_copy.h"
#include "graphics/ops_geom_util.h"

using namespace g2dgeom;

namespace {

// Trims the blit to both surfaces; false when nothing is left.
inline bool Fit(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, G2D_BLTPARAM* r)
{
    if (!dst || !src) return false;
    *r = *bp;
    return G2D_FitToSurfaces(dst, src, r);
}

inline int Chan(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

// The edge operator sets, KX then KY, row by row from the top-left neighbour, in units of
// 4096 (1.0 in 12-bit fixed point).
const int8_t kEdgeSets[7][2][9] = {
    {{0, 0, 0, 0, 1, -1, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0, -1, 0}},
    {{0, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 0, 0, 0, 1, 0, -1, 0}},
    {{-1, 0, 1, -1, 0, 1, -1, 0, 1}, {-1, -1, -1, 0, 0, 0, 1, 1, 1}},
    {{-1, 0, 1, -2, 0, 2, -1, 0, 1}, {-1, -2, -1, 0, 0, 0, 1, 2, 1}},
    {{0, 1, 0, 1, -4, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {{1, 1, 1, 1, -8, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {{-1, 2, -1, 2, -4, 2, -1, 2, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// Blur weight set 0 in 1/4096; they add up to 4027.
const int32_t kBlurWeights[9] = {303, 499, 303, 499, 819, 499, 303, 499, 303};

}  // namespace

void G2D_BltEdge(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    if (r.p0 < 0 || r.p0 > 6 || r.w < 3 || r.h < 3) return;
    const int8_t* kx = kEdgeSets[r.p0][0];
    const int8_t* ky = kEdgeSets[r.p0][1];
    // Each entry is a whole multiple of 4096, so (sum of entry x gain x channel) >> 12 is the
    // integer sum times the gain; 64-bit so that any gain stays exact before the clamp.
    const int64_t gain = r.p1;
    const size_t pitch = static_cast<size_t>(src->width);
    for (int32_t y = 1; y < r.h - 1; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        for (int32_t x = 1; x < r.w - 1; ++x) {
            const uint32_t* c = At(src, r.sx + x, r.sy + y);
            const uint32_t n[9] = {c[-static_cast<ptrdiff_t>(pitch) - 1],
                                   c[-static_cast<ptrdiff_t>(pitch)],
                                   c[-static_cast<ptrdiff_t>(pitch) + 1],
                                   c[-1],
                                   c[0],
                                   c[1],
                                   c[pitch - 1],
                                   c[pitch],
                                   c[pitch + 1]};
            uint32_t out = n[4] & 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch) {
                int64_t sx = 0, sy = 0;
                for (int i = 0; i < 9; ++i) {
                    sx += kx[i] * Chan(n[i], ch);
                    sy += ky[i] * Chan(n[i], ch);
                }
                const int64_t gx = Clamp<int64_t>(sx * gain, 0, 255);
                const int64_t gy = Clamp<int64_t>(sy * gain, 0, 255);
                const float m = std::sqrt(static_cast<float>(gx * gx + gy * gy));
                const int v = std::min(255, static_cast<int>(m));
                out |= static_cast<uint32_t>(v) << (8 * ch);
            }
            d[x] = out;
        }
    }
}

void G2D_BltBlur3x3(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    if (r.p0 != 0 || r.w < 3 || r.h < 3) return;
    const ptrdiff_t pitch = src->width;
    for (int32_t y = 1; y < r.h - 1; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        const uint32_t* up = At(src, r.sx, r.sy + y - 1);
        const uint32_t* mid = up + pitch;
        const uint32_t* dn = mid + pitch;
        int32_t x = 1;
#if defined(__SSE2__)
        // Nine taps as five pairs of 16-bit channels, one multiply-add each; the weights are
        // positive and add up to less than 4096, so the sums fit and need no clamp.
        const __m128i zero = _mm_setzero_si128();
        const __m128i wA = _mm_set1_epi32((499 << 16) | 303);  // (left or right, middle) of a row
        const __m128i wB = _mm_set1_epi32((499 << 16) | 819);  // (centre, right) of the middle row
        const __m128i wC = _mm_set1_epi32(303);                // a lone corner
        auto pair = [&](uint32_t a, uint32_t b) {
            return _mm_unpacklo_epi8(
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))),
                zero);
        };
        for (; x < r.w - 1; ++x) {
            __m128i acc = _mm_madd_epi16(pair(up[x - 1], up[x]), wA);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(pair(up[x + 1], mid[x - 1]), wA));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(pair(mid[x], mid[x + 1]), wB));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(pair(dn[x - 1], dn[x]), wA));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(pair(dn[x + 1], 0), wC));
            acc = _mm_srli_epi32(acc, 12);
            const uint32_t v = static_cast<uint32_t>(
                _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(acc, acc), zero)));
            d[x] = v & 0x00FFFFFFu;
        }
#endif
        for (; x < r.w - 1; ++x) {
            const uint32_t n[9] = {up[x - 1],  up[x],     up[x + 1], mid[x - 1], mid[x],
                                   mid[x + 1], dn[x - 1], dn[x],     dn[x + 1]};
            int32_t b = 0, g = 0, rr = 0;
            for (int i = 0; i < 9; ++i) {
                b += kBlurWeights[i] * static_cast<int32_t>(n[i] & 0xFF);
                g += kBlurWeights[i] * static_cast<int32_t>((n[i] >> 8) & 0xFF);
                rr += kBlurWeights[i] * static_cast<int32_t>((n[i] >> 16) & 0xFF);
            }
            // The weights are positive and add up to less than 4096: no clamp is ever needed.
            d[x] = static_cast<uint32_t>(rr >> 12) << 16 | static_cast<uint32_t>(g >> 12) << 8 |
                   static_cast<uint32_t>(b >> 12);
        }
    }
}

void G2D_BltSmooth(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    const int32_t c = Clamp(r.p0, 0, 100) * 4096 / 100;
    const int32_t rest = 4096 - c;
    const bool four = r.p1 != 0;
    static const int kOff4[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static const int kOff8[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    const int(*off)[2] = four ? kOff4 : kOff8;
    const int count = four ? 4 : 8;
    for (int32_t y = 0; y < r.h; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        for (int32_t x = 0; x < r.w; ++x) {
            // Only neighbours inside the source rectangle take part; a rectangle one pixel
            // wide or high simply has fewer, and a lone pixel keeps its colour.
            uint32_t nb[8];
            int n = 0;
            for (int i = 0; i < count; ++i) {
                const int32_t nx = x + off[i][0], ny = y + off[i][1];
                if (nx < 0 || ny < 0 || nx >= r.w || ny >= r.h) continue;
                nb[n++] = *At(src, r.sx + nx, r.sy + ny);
            }
            const int32_t each = n ? rest / n : 0;
            const int32_t centre = 4096 - n * each;
            const uint32_t cp = *At(src, r.sx + x, r.sy + y);
            uint32_t out = 0;
            for (int ch = 0; ch < 3; ++ch) {
                int32_t sum = centre * Chan(cp, ch);
                for (int i = 0; i < n; ++i) sum += each * Chan(nb[i], ch);
                out |= static_cast<uint32_t>(Clamp(sum >> 12, 0, 255)) << (8 * ch);
            }
            d[x] = out;
        }
    }
}

void G2D_BltFrame(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    G2D_BltCopy(g2d, dst, src, bp);
    const int64_t t = std::min<int64_t>(std::min(bp->w, bp->h) >> 1, bp->p3);
    if (t <= 0) return;
    const uint32_t colour = (static_cast<uint32_t>(bp->p0) & 0xFF) << 16 | (static_cast<uint32_t>(bp->p1) & 0xFF) << 8 |
                            (static_cast<uint32_t>(bp->p2) & 0xFF);
    // The four bands, each filled only where it lies inside the destination surface.
    auto fill = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
        int64_t x0, x1, y0, y1;
        Span(x, w, dst->width, &x0, &x1);
        Span(y, h, dst->height, &y0, &y1);
        for (int64_t j = y0; j < y1; ++j) {
            uint32_t* d = At(dst, x + x0, y + j);
            std::fill(d, d + (x1 - x0), colour);
        }
    };
    const int64_t dx = bp->dx, dy = bp->dy, w = bp->w, h = bp->h;
    fill(dx, dy, w, t);
    fill(dx, dy + h - t, w, t);
    fill(dx, dy, t, h);
    fill(dx + w - t, dy, t, h);
}

void G2D_BltRedKey(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_BLTPARAM r;
    if (!Fit(dst, src, bp, &r)) return;
    // Radii past any colour distance change nothing more; the bound keeps the square exact.
    const int32_t percent = Clamp(r.p3, -100000, 100000);
    const int64_t radius = static_cast<int64_t>(static_cast<float>(percent) * 127.5f / 100.0f);
    const int64_t limit = radius * radius + 1;
    const float flimit = static_cast<float>(limit);
    for (int32_t y = 0; y < r.h; ++y) {
        uint32_t* d = At(dst, r.dx, r.dy + y);
        const uint32_t* s = At(src, r.sx, r.sy + y);
        for (int32_t x = 0; x < r.w; ++x) {
            const uint32_t sp = s[x];
            const int sb = Chan(sp, 0), sg = Chan(sp, 1), sr = Chan(sp, 2);
            const int64_t dist = sg * sg + sb * sb + (sr - 255) * (sr - 255);
            if (dist < limit) {
                const float f = 1.0f - static_cast<float>(dist) / flimit;
                const uint32_t dp = d[x];
                const int db = Chan(dp, 0), dg = Chan(dp, 1), dr = Chan(dp, 2);
                const int nb = db + static_cast<int>(static_cast<float>(255 - db) * f);
                const int ng = dg + static_cast<int>(static_cast<float>(0 - dg) * f);
                const int nr = dr + static_cast<int>(static_cast<float>(0 - dr) * f);
                d[x] = (sp & 0xFF000000u) | static_cast<uint32_t>(nr) << 16 | static_cast<uint32_t>(ng) << 8 |
                       static_cast<uint32_t>(nb);
            } else {
                d[x] = sp;
            }
        }
    }
}
