#include "graphics/ops_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/ops_geom_util.h"

using namespace g2dgeom;

namespace {

// What every scaled copy needs before it touches a pixel: both surfaces, a target of at least
// one pixel, a source rectangle inside the source surface, and the target columns and rows
// that land inside the destination surface.
struct ScaleSetup {
    int64_t sx, sy, w, h, tw, th;
    int64_t i0, i1, j0, j1;  // visible target columns [i0, i1) and rows [j0, j1)
};

bool Setup(const G2D_SURFACE* dst, const G2D_SURFACE* src, const G2D_BLTPARAM* bp, ScaleSetup* s)
{
    if (!dst || !src) return false;
    s->sx = bp->sx;
    s->sy = bp->sy;
    s->w = bp->w;
    s->h = bp->h;
    s->tw = bp->p0;
    s->th = bp->p1;
    if (s->tw < 1 || s->th < 1 || s->w < 1 || s->h < 1) return false;
    if (!RectInside(src, s->sx, s->sy, s->w, s->h)) return false;
    Span(bp->dx, s->tw, dst->width, &s->i0, &s->i1);
    Span(bp->dy, s->th, dst->height, &s->j0, &s->j1);
    return s->i0 < s->i1 && s->j0 < s->j1;
}

#if !defined(__SSE2__)
inline uint32_t Bilinear4(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    const uint32_t w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int sh = 0; sh <= 24; sh += 8) {
        const uint32_t v = (w00 * ((p00 >> sh) & 0xFF) + w10 * ((p10 >> sh) & 0xFF) +
                            w01 * ((p01 >> sh) & 0xFF) + w11 * ((p11 >> sh) & 0xFF)) >> 8;
        out |= v << sh;
    }
    return out;
}
#endif

#if defined(__SSE2__)
// The same four-pixel mix two pixels at a time in 16-bit lanes: the weights add up to 256, so
// no partial sum passes 256 x 255 and the lanes never wrap. col holds 16 - fx four times,
// then fx four times; wTop and wBottom are 16 - fy and fy.
inline uint32_t Bilinear4Sse(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, __m128i col, __m128i wTop,
                             __m128i wBottom)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)), _mm_cvtsi32_si128(static_cast<int>(p10))), zero);
    const __m128i bottom = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p01)), _mm_cvtsi32_si128(static_cast<int>(p11))), zero);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, _mm_mullo_epi16(col, wTop)),
                                _mm_mullo_epi16(bottom, _mm_mullo_epi16(col, wBottom)));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
}
#endif


void StretchNearest(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    ScaleSetup s;
    if (!Setup(dst, src, bp, &s)) return;
    const uint64_t xs = (static_cast<uint64_t>(s.w) * 4096) / static_cast<uint64_t>(s.tw);
    const uint64_t ys = (static_cast<uint64_t>(s.h) * 4096) / static_cast<uint64_t>(s.th);
    std::vector<int32_t> cols(static_cast<size_t>(s.i1 - s.i0));
    for (int64_t i = s.i0; i < s.i1; ++i)
        cols[static_cast<size_t>(i - s.i0)] = static_cast<int32_t>((static_cast<uint64_t>(i) * xs) >> 12);
    for (int64_t j = s.j0; j < s.j1; ++j) {
        const int64_t y = static_cast<int64_t>((static_cast<uint64_t>(j) * ys) >> 12);
        const uint32_t* sr = At(src, s.sx, s.sy + y);
        uint32_t* d = At(dst, bp->dx + s.i0, bp->dy + j);
        for (size_t k = 0; k < cols.size(); ++k) d[k] = sr[cols[k]];
    }
}

}  // namespace

void G2D_BltStretchBilinear(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    ScaleSetup s;
    if (!Setup(dst, src, bp, &s)) return;
    const uint64_t xs = (static_cast<uint64_t>(s.w) * 4096) / static_cast<uint64_t>(s.tw);
    const uint64_t ys = (static_cast<uint64_t>(s.h) * 4096) / static_cast<uint64_t>(s.th);
    // The right and bottom tails when the rectangle reaches the surface's edge, so that no
    // interpolation reads past it.
    int64_t tc = 0, tr = 0;
    if (s.sx + s.w >= src->width) tc = static_cast<int64_t>(static_cast<float>(s.tw) / static_cast<float>(s.w));
    if (s.sy + s.h >= src->height) tr = static_cast<int64_t>(static_cast<float>(s.th) / static_cast<float>(s.h));
    const int64_t mainCols = s.tw - tc, mainRows = s.th - tr;
    const int64_t lastCol = src->width - 1, lastRow = src->height - 1;

    struct Col { int32_t x, x1; uint32_t fx, f8; bool main; };
    std::vector<Col> cols(static_cast<size_t>(s.i1 - s.i0));
    for (int64_t i = s.i0; i < s.i1; ++i) {
        const uint64_t xa = static_cast<uint64_t>(i) * xs;
        Col& c = cols[static_cast<size_t>(i - s.i0)];
        const int64_t x = s.sx + static_cast<int64_t>(xa >> 12);
        c.x = static_cast<int32_t>(x);
        c.x1 = static_cast<int32_t>(std::min(x + 1, lastCol));
        c.fx = static_cast<uint32_t>((xa >> 8) & 15);
        c.f8 = static_cast<uint32_t>((xa >> 4) & 255);
        c.main = i < mainCols;
    }
#if defined(__SSE2__)
    struct alignas(16) Mix { int16_t v[8]; };
    std::vector<Mix> colMix(cols.size());
    for (size_t k = 0; k < cols.size(); ++k)
        for (int n = 0; n < 8; ++n) colMix[k].v[n] = static_cast<int16_t>(n < 4 ? 16 - cols[k].fx : cols[k].fx);
#endif
    for (int64_t j = s.j0; j < s.j1; ++j) {
        const uint64_t ya = static_cast<uint64_t>(j) * ys;
        const int64_t y = s.sy + static_cast<int64_t>(ya >> 12);
        const uint32_t fy = static_cast<uint32_t>((ya >> 8) & 15);
        const uint32_t* r0 = At(src, 0, y);
        const uint32_t* r1 = At(src, 0, std::min(y + 1, lastRow));
        uint32_t* d = At(dst, bp->dx + s.i0, bp->dy + j);
        if (j < mainRows) {
#if defined(__SSE2__)
            const __m128i wTop = _mm_set1_epi16(static_cast<short>(16 - fy));
            const __m128i wBottom = _mm_set1_epi16(static_cast<short>(fy));
            for (size_t k = 0; k < cols.size(); ++k) {
                const Col& c = cols[k];
                d[k] = c.main ? Bilinear4Sse(r0[c.x], r0[c.x1], r1[c.x], r1[c.x1], _mm_load_si128(reinterpret_cast<const __m128i*>(colMix[k].v)), wTop, wBottom)
                              : LerpVertical(r0[c.x], r1[c.x], fy);
            }
#else
            for (size_t k = 0; k < cols.size(); ++k) {
                const Col& c = cols[k];
                d[k] = c.main ? Bilinear4(r0[c.x], r0[c.x1], r1[c.x], r1[c.x1], c.fx, fy)
                              : LerpVertical(r0[c.x], r1[c.x], fy);
            }
#endif
        } else {
            for (size_t k = 0; k < cols.size(); ++k) {
                const Col& c = cols[k];
                d[k] = c.main ? LerpHorizontal(r0[c.x], r0[c.x1], c.f8) : r0[c.x];
            }
        }
    }
}

// --- radial filters ---------------------------------------------------------------------------

int32_t G2D_RadialWeight(int filter, double r)
{
    const double kPi = 3.14159265358979;
    if (filter == G2D_RADIAL_BICUBIC) {
        if (r <= 1.0) return static_cast<int32_t>((1.25 * r * r * r - 2.25 * r * r + 1.0) * 4096.0);
        if (r <= 2.0) return static_cast<int32_t>((-0.75 * r * r * r + 3.75 * r * r - 6.0 * r + 3.0) * 4096.0);
        return 0;
    }
    const double reach = filter == G2D_RADIAL_LANCZOS3 ? 3.0 : 2.0;
    if (r > reach) return 0;
    if (r == 0.0) return 4096;
    const double a = kPi * r;
    const double b = a / reach;
    return static_cast<int32_t>((std::sin(a) / a * 4096.0) * (std::sin(b) / b));
}

namespace {

// Taps of a filter: the neighbourhood runs from index - Before() to index - Before() + Taps() - 1.
inline int Taps(int filter) { return filter == G2D_RADIAL_LANCZOS3 ? 6 : 4; }
inline int Before(int filter) { return filter == G2D_RADIAL_LANCZOS3 ? 2 : 1; }

inline uint32_t Finish(const int32_t c[4], int32_t wsum)
{
    if (wsum == 0) return 0;
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) out |= static_cast<uint32_t>(Clamp(c[ch] / wsum, 0, 255)) << (8 * ch);
    return out;
}

// The sampling position of one target column or row: integer part, exact fraction, and the
// first and last tap that stay inside the source surface.
struct Axis {
    int64_t index;   // trunc of the position, relative to the rectangle
    double frac;     // position - index, exact
    int lo, hi;      // taps [lo, hi] inside the surface; lo > hi when none
};

Axis MakeAxis(int64_t t, int64_t target, int64_t size, int64_t last, int filter)
{
    Axis a;
    const double pos = static_cast<double>(t) / static_cast<double>(target) * static_cast<double>(size);
    a.index = static_cast<int64_t>(pos);
    a.frac = pos - static_cast<double>(a.index);
    const int64_t first = a.index - Before(filter);
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(first + Taps(filter) - 1, last);
    a.lo = static_cast<int>(from - first);
    a.hi = static_cast<int>(to - first);
    return a;
}

}  // namespace

#if defined(__SSE2__)
namespace {

struct alignas(16) PairVec { int32_t v[4]; };

// The four channel sums of a pixel whose T x T neighbourhood lies wholly inside the source:
// rows[l] points at the first tap of row l, pv holds the broadcast weight pairs of each row.
template <int T>
inline __m128i AccumulateFull(const uint32_t* const* rows, const PairVec* pv)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = _mm_setzero_si128();
    for (int l = 0; l < T; ++l) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[l]));
        const __m128i p01 = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero);
        const __m128i p23 = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_srli_si128(v, 8), _mm_srli_si128(v, 12)), zero);
        const PairVec* w = pv + l * (T / 2);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(p01, _mm_load_si128(reinterpret_cast<const __m128i*>(w[0].v))));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(p23, _mm_load_si128(reinterpret_cast<const __m128i*>(w[1].v))));
        if (T == 6) {
            const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[l] + 4));
            const __m128i p45 = _mm_unpacklo_epi8(_mm_unpacklo_epi8(u, _mm_srli_si128(u, 4)), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(p45, _mm_load_si128(reinterpret_cast<const __m128i*>(w[2].v))));
        }
    }
    return acc;
}

}  // namespace
#endif

void G2D_StretchRadialRef(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter)
{
    ScaleSetup s;
    if (!Setup(dst, src, bp, &s)) return;
    // Neighbour indices count from the rectangle's origin and end at the surface's edge.
    const int64_t lastCol = src->width - 1 - s.sx, lastRow = src->height - 1 - s.sy;
    const int before = Before(filter), taps = Taps(filter);
    for (int64_t j = s.j0; j < s.j1; ++j) {
        const double y = static_cast<double>(j) / static_cast<double>(s.th) * static_cast<double>(s.h);
        const int64_t yi = static_cast<int64_t>(y);
        const int64_t rlo = std::max<int64_t>(0, yi - before), rhi = std::min<int64_t>(lastRow, yi - before + taps - 1);
        uint32_t* d = At(dst, bp->dx + s.i0, bp->dy + j);
        for (int64_t i = s.i0; i < s.i1; ++i) {
            const double x = static_cast<double>(i) / static_cast<double>(s.tw) * static_cast<double>(s.w);
            const int64_t xi = static_cast<int64_t>(x);
            const int64_t clo = std::max<int64_t>(0, xi - before), chi = std::min<int64_t>(lastCol, xi - before + taps - 1);
            int32_t c[4] = {0, 0, 0, 0};
            int32_t wsum = 0;
            for (int64_t row = rlo; row <= rhi; ++row) {
                const double dy = static_cast<double>(row) - y;
                for (int64_t col = clo; col <= chi; ++col) {
                    const double dx = static_cast<double>(col) - x;
                    const int32_t wt = G2D_RadialWeight(filter, std::sqrt(dx * dx + dy * dy));
                    if (wt == 0) continue;
                    const uint32_t p = *At(src, s.sx + col, s.sy + row);
                    wsum += wt;
                    for (int ch = 0; ch < 4; ++ch) c[ch] += wt * static_cast<int32_t>((p >> (8 * ch)) & 0xFF);
                }
            }
            d[i - s.i0] = rhi < rlo ? 0 : Finish(c, wsum);
        }
    }
}

void G2D_StretchRadialFast(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter)
{
    // Within one surface a pixel may read what an earlier one wrote: the reference walk keeps
    // that order.
    if (dst == src) {
        G2D_StretchRadialRef(dst, src, bp, filter);
        return;
    }
    ScaleSetup s;
    if (!Setup(dst, src, bp, &s)) return;
    const int64_t lastCol = src->width - 1 - s.sx, lastRow = src->height - 1 - s.sy;
    const int before = Before(filter), taps = Taps(filter);

    // A target pixel's weights depend only on the fractions of its sampling position, and a
    // scale has few distinct fractions: (col - x) equals (tap - before) - frac exactly, so
    // the weights of one pair of fractions serve every pixel that shares them.
    std::vector<Axis> cols, rows;
    cols.reserve(static_cast<size_t>(s.i1 - s.i0));
    rows.reserve(static_cast<size_t>(s.j1 - s.j0));
    for (int64_t i = s.i0; i < s.i1; ++i) cols.push_back(MakeAxis(i, s.tw, s.w, lastCol, filter));
    for (int64_t j = s.j0; j < s.j1; ++j) rows.push_back(MakeAxis(j, s.th, s.h, lastRow, filter));

    auto classes = [](const std::vector<Axis>& axes, std::vector<double>* uniq, std::vector<int>* cls) {
        for (const Axis& a : axes) uniq->push_back(a.frac);
        std::sort(uniq->begin(), uniq->end());
        uniq->erase(std::unique(uniq->begin(), uniq->end()), uniq->end());
        cls->reserve(axes.size());
        for (const Axis& a : axes)
            cls->push_back(static_cast<int>(std::lower_bound(uniq->begin(), uniq->end(), a.frac) - uniq->begin()));
    };
    std::vector<double> ufx, ufy;
    std::vector<int> cx, cy;
    classes(cols, &ufx, &cx);
    classes(rows, &ufy, &cy);

    // Squared tap distances per class, as the reference forms them.
    std::vector<double> dx2(ufx.size() * taps), dy2(ufy.size() * taps);
    for (size_t c = 0; c < ufx.size(); ++c)
        for (int k = 0; k < taps; ++k) {
            const double d = static_cast<double>(k - before) - ufx[c];
            dx2[c * taps + k] = d * d;
        }
    for (size_t c = 0; c < ufy.size(); ++c)
        for (int k = 0; k < taps; ++k) {
            const double d = static_cast<double>(k - before) - ufy[c];
            dy2[c * taps + k] = d * d;
        }

    // Rows grouped by class; one weight table (every column class x taps x taps) per group.
    std::vector<std::vector<size_t>> rowsOf(ufy.size());
    for (size_t r = 0; r < rows.size(); ++r) rowsOf[static_cast<size_t>(cy[r])].push_back(r);
    const size_t tabStride = static_cast<size_t>(taps) * taps;
    std::vector<int32_t> tab(ufx.size() * tabStride);
    std::vector<int32_t> prefix(ufx.size() * taps * (taps + 1)), pairs(ufx.size() * tabStride);
    std::vector<int32_t> fullSum(ufx.size());
#if defined(__SSE2__)
    std::vector<PairVec> pairVec(ufx.size() * taps * (taps / 2));
#endif

    for (size_t rc = 0; rc < ufy.size(); ++rc) {
        if (rowsOf[rc].empty()) continue;
        for (size_t c = 0; c < ufx.size(); ++c)
            for (int l = 0; l < taps; ++l) {
                int32_t* wl = &tab[c * tabStride + static_cast<size_t>(l) * taps];
                for (int k = 0; k < taps; ++k)
                    wl[k] = G2D_RadialWeight(filter, std::sqrt(dx2[c * taps + k] + dy2[rc * taps + l]));
                // Running sums of the row's weights, and each tap's weight paired with the
                // next one's (0 after the last) as two 16-bit halves; |weight| <= 4096.
                int32_t* pre = &prefix[(c * taps + l) * (taps + 1)];
                int32_t* pw = &pairs[(c * taps + l) * taps];
                pre[0] = 0;
                for (int k = 0; k < taps; ++k) {
                    pre[k + 1] = pre[k] + wl[k];
                    const uint32_t next = k + 1 < taps ? static_cast<uint32_t>(wl[k + 1]) : 0u;
                    pw[k] = static_cast<int32_t>((next << 16) | (static_cast<uint32_t>(wl[k]) & 0xFFFFu));
                }
#if defined(__SSE2__)
                for (int m = 0; m < taps / 2; ++m)
                    for (int n = 0; n < 4; ++n) pairVec[(c * taps + l) * (taps / 2) + m].v[n] = pw[2 * m];
#endif
            }
        for (size_t c = 0; c < ufx.size(); ++c) {
            fullSum[c] = 0;
            for (int l = 0; l < taps; ++l) fullSum[c] += prefix[(c * taps + l) * (taps + 1) + taps];
        }

        for (size_t r : rowsOf[rc]) {
            const Axis& ay = rows[r];
            uint32_t* d = At(dst, bp->dx + s.i0, bp->dy + s.j0 + static_cast<int64_t>(r));
            if (ay.hi < ay.lo) {
                std::fill(d, d + cols.size(), 0u);
                continue;
            }
            // The source rows of the taps that lie inside the surface.
            const uint32_t* rowAt[6] = {};
            for (int l = ay.lo; l <= ay.hi; ++l) rowAt[l] = At(src, s.sx, s.sy + ay.index - before + l);
            const bool fullRows = ay.lo == 0 && ay.hi == taps - 1;
            for (size_t k = 0; k < cols.size(); ++k) {
                const Axis& ax = cols[k];
                const size_t c0 = static_cast<size_t>(cx[k]);
                const int64_t first = ax.index - before + ax.lo;  // first tap column inside
                const bool full = fullRows && ax.lo == 0 && ax.hi == taps - 1;
                int32_t wsum = 0;
                if (full) {
                    wsum = fullSum[c0];
                } else {
                    for (int l = ay.lo; l <= ay.hi; ++l) {
                        const int32_t* pre = &prefix[(c0 * taps + l) * (taps + 1)];
                        wsum += pre[ax.hi + 1] - pre[ax.lo];
                    }
                }
#if defined(__SSE2__)
                // Two taps per step: their bytes interleaved as 16-bit pairs, one multiply-add
                // gives the four channel sums of both; integer sums, so the order is free.
                __m128i acc = _mm_setzero_si128();
                const __m128i zero = _mm_setzero_si128();
                if (full) {
                    const uint32_t* rp[6];
                    for (int l = 0; l < taps; ++l) rp[l] = rowAt[l] + first;
                    const PairVec* pv = &pairVec[c0 * taps * (taps / 2)];
                    acc = taps == 6 ? AccumulateFull<6>(rp, pv) : AccumulateFull<4>(rp, pv);
                } else
                for (int l = ay.lo; l <= ay.hi; ++l) {
                    const uint32_t* p = rowAt[l] + first;  // tap lo of this row
                    const int32_t* pw = &pairs[(c0 * taps + l) * taps];
                    int t = ax.lo;
                    for (; t + 1 <= ax.hi; t += 2, p += 2) {
                        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
                        const __m128i px = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero);
                        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(pw[t])));
                    }
                    if (t == ax.hi) {
                        const __m128i px = _mm_unpacklo_epi8(
                            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*p)), zero), zero);
                        // A lone last tap: its partner's bytes are 0.
                        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(pw[t])));
                    }
                }
                if (wsum == 0) {
                    d[k] = 0;
                    continue;
                }
                // Sums below 2^27 and a divisor below 2^17: the double quotient truncates to
                // exactly the integer quotient.
                const __m128d wd = _mm_set1_pd(static_cast<double>(wsum));
                const __m128i q01 = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(acc), wd));
                const __m128i q23 = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(_mm_srli_si128(acc, 8)), wd));
                const __m128i q = _mm_unpacklo_epi64(q01, q23);
                d[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), zero)));
#else
                int32_t c[4] = {0, 0, 0, 0};
                for (int l = ay.lo; l <= ay.hi; ++l) {
                    const uint32_t* p = rowAt[l] + first;
                    const int32_t* wl = &tab[c0 * tabStride + static_cast<size_t>(l) * taps];
                    for (int t = ax.lo; t <= ax.hi; ++t) {
                        const int32_t w0 = wl[t];
                        for (int ch = 0; ch < 4; ++ch) c[ch] += w0 * static_cast<int32_t>((p[t - ax.lo] >> (8 * ch)) & 0xFF);
                    }
                }
                d[k] = Finish(c, wsum);
#endif
            }
        }
    }
}

void G2D_BltStretchBicubic(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_StretchRadialFast(dst, src, bp, G2D_RADIAL_BICUBIC);
}

void G2D_BltStretchLanczos2(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_StretchRadialFast(dst, src, bp, G2D_RADIAL_LANCZOS2);
}

void G2D_BltStretchLanczos3(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_StretchRadialFast(dst, src, bp, G2D_RADIAL_LANCZOS3);
}

void G2D_BltStretch(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (bp->p0 < 1 || bp->p1 < 1) return;
    const int32_t f = bp->p3;
    if (f & G2D_SCALE_BILINEAR) G2D_BltStretchBilinear(g2d, dst, src, bp);
    else if (f & G2D_SCALE_BICUBIC) G2D_BltStretchBicubic(g2d, dst, src, bp);
    else if (f & G2D_SCALE_LANCZOS2) G2D_BltStretchLanczos2(g2d, dst, src, bp);
    else if (f & G2D_SCALE_LANCZOS3) G2D_BltStretchLanczos3(g2d, dst, src, bp);
    else StretchNearest(dst, src, bp);
}
