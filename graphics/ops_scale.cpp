#include "graphics/ops_scale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#define G2D_SCALE_WIDE 1
#endif

#include "graphics/ops_alpha_avx2.h"
#include "graphics/ops_cpu.h"
#include "graphics/ops_geom_util.h"
#include "graphics/ops_scale_util.h"

using namespace g2dgeom;
using namespace g2dscale;

namespace {

// The main-area mix of four pixels by 4-bit fractions, one channel at a time.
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

// The bilinear steps of 12 fraction bits, and the target columns and rows before the right
// and bottom tails, which exist when the rectangle reaches the surface's edge, so that no
// interpolation reads past it.
struct BilinearSteps {
    uint64_t xs, ys;
    int64_t mainCols, mainRows;
};

BilinearSteps MakeSteps(const ScaleSetup& s, const G2D_SURFACE* src)
{
    BilinearSteps st;
    st.xs = (static_cast<uint64_t>(s.w) * 4096) / static_cast<uint64_t>(s.tw);
    st.ys = (static_cast<uint64_t>(s.h) * 4096) / static_cast<uint64_t>(s.th);
    int64_t tc = 0, tr = 0;
    if (s.sx + s.w >= src->width) tc = static_cast<int64_t>(static_cast<float>(s.tw) / static_cast<float>(s.w));
    if (s.sy + s.h >= src->height) tr = static_cast<int64_t>(static_cast<float>(s.th) / static_cast<float>(s.h));
    st.mainCols = s.tw - tc;
    st.mainRows = s.th - tr;
    return st;
}

}  // namespace

void G2D_StretchBilinearRef(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    ScaleSetup s;
    if (!Setup(dst, src, bp, &s)) return;
    const BilinearSteps st = MakeSteps(s, src);
    const uint64_t xs = st.xs, ys = st.ys;
    const int64_t mainCols = st.mainCols, mainRows = st.mainRows;
    const int64_t lastCol = src->width - 1, lastRow = src->height - 1;
    for (int64_t j = s.j0; j < s.j1; ++j) {
        const uint64_t ya = static_cast<uint64_t>(j) * ys;
        const int64_t y = s.sy + static_cast<int64_t>(ya >> 12);
        const uint32_t fy = static_cast<uint32_t>((ya >> 8) & 15);
        const uint32_t* r0 = At(src, 0, y);
        const uint32_t* r1 = At(src, 0, std::min(y + 1, lastRow));
        uint32_t* d = At(dst, bp->dx + s.i0, bp->dy + j);
        for (int64_t i = s.i0; i < s.i1; ++i) {
            const uint64_t xa = static_cast<uint64_t>(i) * xs;
            const int64_t x = s.sx + static_cast<int64_t>(xa >> 12), x1 = std::min(x + 1, lastCol);
            const uint32_t fx = static_cast<uint32_t>((xa >> 8) & 15), f8 = static_cast<uint32_t>((xa >> 4) & 255);
            uint32_t out;
            if (j < mainRows)
                out = i < mainCols ? Bilinear4(r0[x], r0[x1], r1[x], r1[x1], fx, fy) : LerpVertical(r0[x], r1[x], fy);
            else out = i < mainCols ? LerpHorizontal(r0[x], r0[x1], f8) : r0[x];
            d[i - s.i0] = out;
        }
    }
}

// The fast form rests on the main mix being separable without loss: with the horizontal sums
//   H(y) = (16 - fx) x P(x, y) + fx x P(x + 1, y)   (at most 16 x 255)
// each channel is ((16 - fy) x H(y) + fy x H(y + 1)) >> 8, the same integer as the four-term
// sum, and every partial sum stays below 2^16. So each source row is filtered across once per
// call, kept, and reused by every target row that reads it. The right tail is the same mix with
// fx = 0 (t + MulTab[16 fy][b - t] = (16 (16 - fy) t + 16 fy b) >> 8), a column on the surface's
// last pixel sums 16 x P; only the bottom tail rows keep their own 8-bit horizontal mix.
namespace {

struct BilinearPlan {
    std::vector<int32_t> x;     // source column of each visible target column
    std::vector<int32_t> load;  // first of the two pixels the horizontal sum reads
    std::vector<uint32_t> f8;   // bottom tail fraction (0 in the right tail: the nearest pixel)
    std::vector<uint16_t> wts;  // weights of the pixels at load and load + 1, per column
    bool nearest = true;        // every horizontal weight pair is (16, 0) on column x
};

void PlanColumns(const ScaleSetup& s, const G2D_SURFACE* src, uint64_t xs, int64_t mainCols, BilinearPlan* pl)
{
    const int64_t lastCol = src->width - 1;
    const size_t n = static_cast<size_t>(s.i1 - s.i0);
    pl->x.resize(n);
    pl->load.resize(n);
    pl->f8.resize(n);
    pl->wts.resize(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const int64_t i = s.i0 + static_cast<int64_t>(k);
        const uint64_t xa = static_cast<uint64_t>(i) * xs;
        const int64_t x = s.sx + static_cast<int64_t>(xa >> 12);
        const bool main = i < mainCols;
        uint32_t fx = main ? static_cast<uint32_t>((xa >> 8) & 15) : 0;
        pl->x[k] = static_cast<int32_t>(x);
        pl->f8[k] = main ? static_cast<uint32_t>((xa >> 4) & 255) : 0;
        int64_t load = x;
        uint32_t wl = 16 - fx, wr = fx;
        if (x == lastCol) {
            // No pixel to the right: 16 x P(x), read as the right one of a pair where possible.
            load = x > 0 ? x - 1 : x;
            wl = x > 0 ? 0 : 16;
            wr = x > 0 ? 16 : 0;
            fx = 0;
        }
        if (x == lastCol) pl->f8[k] = 0;  // the bottom tail's mix with itself is the pixel
        pl->load[k] = static_cast<int32_t>(load);
        pl->wts[2 * k] = static_cast<uint16_t>(wl);
        pl->wts[2 * k + 1] = static_cast<uint16_t>(wr);
        if (fx != 0) pl->nearest = false;
    }
}

#if G2D_SCALE_WIDE
// The AVX2 forms of the two rows below, the same sums twice as wide: four columns of H a step,
// eight target pixels a step. Each returns how many it did; the narrower form does the rest.

// Columns c and c + 1 of H as eight 32-bit sums (c's four channels, then c + 1's).
__attribute__((target("avx2"))) inline __m256i FilterTwoWide(const uint32_t* row, const BilinearPlan& pl, size_t c)
{
    // Each column's two pixels with their bytes side by side, widened to 16 bits, and one
    // multiply-add per channel pair with the column's two weights.
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + pl.load[c]));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + pl.load[c + 1]));
    const __m256i px = _mm256_cvtepu8_epi16(
        _mm_unpacklo_epi64(_mm_unpacklo_epi8(a, _mm_srli_si128(a, 4)), _mm_unpacklo_epi8(b, _mm_srli_si128(b, 4))));
    const __m128i w2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&pl.wts[2 * c]));
    const __m256i w = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(w2),
                                                  _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    return _mm256_madd_epi16(px, w);
}

__attribute__((target("avx2"))) size_t FilterRowWide(const uint32_t* row, const BilinearPlan& pl, uint16_t* h)
{
    const size_t n = pl.x.size();
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        // The packs work per 128-bit half: columns k, k + 2, k + 1, k + 3, put in order after.
        const __m256i p = _mm256_packs_epi32(FilterTwoWide(row, pl, k), FilterTwoWide(row, pl, k + 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + 4 * k), _mm256_permute4x64_epi64(p, 0xD8));
    }
    return k;
}

// Four target pixels' channels from the two filtered rows, still 16 bits wide.
__attribute__((target("avx2"))) inline __m256i MixFourWide(const uint16_t* top, const uint16_t* bottom, __m256i wt,
                                                           __m256i wb)
{
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, wt), _mm256_mullo_epi16(b, wb)), 8);
}

__attribute__((target("avx2"))) size_t MixRowsWide(const uint16_t* top, const uint16_t* bottom, uint32_t fy, size_t n,
                                                   uint32_t* d)
{
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(16 - fy)), wb = _mm256_set1_epi16(static_cast<short>(fy));
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        // The packs work per 128-bit half: pixels k..k+1, k+4..k+5, k+2..k+3, k+6..k+7, put in
        // order after.
        const __m256i p = _mm256_packus_epi16(MixFourWide(top + 4 * k, bottom + 4 * k, wt, wb),
                                              MixFourWide(top + 4 * (k + 4), bottom + 4 * (k + 4), wt, wb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), _mm256_permute4x64_epi64(p, 0xD8));
    }
    return k;
}
#endif

// H of one source row for every visible column, four 16-bit channels per column (b, g, r, a).
void FilterRow(const uint32_t* row, const BilinearPlan& pl, bool pairs, uint16_t* h)
{
    const size_t n = pl.x.size();
    size_t k = 0;
#if G2D_SCALE_WIDE
    if (pairs && G2D_GetAlphaPath() == G2D_ALPHA_PATH_AVX2) k = FilterRowWide(row, pl, h);
#endif
#if defined(__SSE2__)
    if (pairs) {
        const __m128i zero = _mm_setzero_si128();
        auto one = [&](size_t c) {
            // The two pixels' bytes side by side, then one multiply-add per channel pair.
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + pl.load[c]));
            const __m128i px = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero);
            uint32_t wpair;
            std::memcpy(&wpair, &pl.wts[2 * c], 4);
            return _mm_madd_epi16(px, _mm_set1_epi32(static_cast<int>(wpair)));
        };
        for (; k + 2 <= n; k += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4 * k), _mm_packs_epi32(one(k), one(k + 1)));
    }
#else
    (void)pairs;
#endif
    for (; k < n; ++k) {
        const uint32_t a = row[pl.load[k]], b = pl.wts[2 * k + 1] ? row[pl.load[k] + 1] : 0;
        for (int ch = 0; ch < 4; ++ch)
            h[4 * k + ch] = static_cast<uint16_t>(pl.wts[2 * k] * ((a >> (8 * ch)) & 0xFF) +
                                                  pl.wts[2 * k + 1] * ((b >> (8 * ch)) & 0xFF));
    }
}

// One target row from two filtered rows: ((16 - fy) x top + fy x bottom) >> 8 per channel.
void MixRows(const uint16_t* top, const uint16_t* bottom, uint32_t fy, size_t n, uint32_t* d)
{
    size_t k = 0;
#if G2D_SCALE_WIDE
    if (G2D_GetAlphaPath() == G2D_ALPHA_PATH_AVX2) k = MixRowsWide(top, bottom, fy, n, d);
#endif
#if defined(__SSE2__)
    const __m128i wt = _mm_set1_epi16(static_cast<short>(16 - fy)), wb = _mm_set1_epi16(static_cast<short>(fy));
    auto two = [&](size_t c) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * c));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * c));
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, wt), _mm_mullo_epi16(b, wb)), 8);
    };
    for (; k + 4 <= n; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_packus_epi16(two(k), two(k + 2)));
#endif
    for (; k < n; ++k) {
        uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch)
            out |= (((16 - fy) * top[4 * k + ch] + fy * bottom[4 * k + ch]) >> 8) << (8 * ch);
        d[k] = out;
    }
}

// Two filtered rows kept with the source row each holds.
class RowCache {
public:
    RowCache(const G2D_SURFACE* src, const BilinearPlan& pl, bool pairs) : src_(src), pl_(pl), pairs_(pairs)
    {
        for (int b = 0; b < 2; ++b) buf_[b].resize(4 * pl.x.size() + 8);
    }
    // The filtered row y, computed unless held; the row 'keep' is not evicted for it.
    const uint16_t* Get(int64_t y, int64_t keep)
    {
        for (int b = 0; b < 2; ++b)
            if (tag_[b] == y) return buf_[b].data();
        const int b = tag_[0] == keep ? 1 : 0;
        FilterRow(src_->pixels + static_cast<size_t>(y) * static_cast<size_t>(src_->width), pl_, pairs_,
                  buf_[b].data());
        tag_[b] = y;
        return buf_[b].data();
    }

private:
    const G2D_SURFACE* src_;
    const BilinearPlan& pl_;
    bool pairs_;
    std::vector<uint16_t> buf_[2];
    int64_t tag_[2] = {-1, -1};
};

}  // namespace

namespace {

// The fast walk over the target rows j0 <= j < j1 that lie in the destination: each row's
// samples go to out(j), a row of the visible columns, and done(j) follows each row.
template <typename Out, typename Done>
void BilinearWalk(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t j0, int64_t j1, Out out,
                  Done done)
{
    ScaleSetup s;
    if (!Setup(dst, src, bp, &s)) return;
    j0 = std::max(j0, s.j0);
    j1 = std::min(j1, s.j1);
    if (j0 >= j1) return;
    const BilinearSteps st = MakeSteps(s, src);
    const uint64_t xs = st.xs, ys = st.ys;
    const int64_t mainCols = st.mainCols, mainRows = st.mainRows;
    const int64_t lastRow = src->height - 1;

    BilinearPlan pl;
    PlanColumns(s, src, xs, mainCols, &pl);
    const size_t n = pl.x.size();
    // Pair loads read two neighbouring pixels at once; a surface one pixel wide has no pair.
    RowCache cache(src, pl, src->width > 1);
    for (int64_t j = j0; j < j1; ++j) {
        const uint64_t ya = static_cast<uint64_t>(j) * ys;
        const int64_t y = s.sy + static_cast<int64_t>(ya >> 12);
        const uint32_t fy = static_cast<uint32_t>((ya >> 8) & 15);
        const uint32_t* r0 = At(src, 0, y);
        uint32_t* d = out(j);
        if (j >= mainRows) {
            for (size_t k = 0; k < n; ++k) {
                const int64_t x = pl.x[k];
                d[k] = pl.f8[k] ? LerpHorizontal(r0[x], r0[x + 1], pl.f8[k]) : r0[x];
            }
        } else if (fy == 0 && pl.nearest) {
            // Weights (16, 0) both ways: the pixel itself.
            for (size_t k = 0; k < n; ++k) d[k] = r0[pl.x[k]];
        } else {
            const int64_t y1 = std::min(y + 1, lastRow);
            const uint16_t* top = cache.Get(y, y1);
            MixRows(top, fy ? cache.Get(y1, y) : top, fy, n, d);
        }
        done(j, s.i0, d, n);
    }
}

}  // namespace

void G2D_StretchBilinearFast(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    // Within one surface a pixel may read what an earlier one wrote: the reference walk keeps
    // that order.
    if (dst == src) {
        G2D_StretchBilinearRef(dst, src, bp);
        return;
    }
    // The samples go straight into the destination rows.
    int64_t i0 = 0, i1 = 0;
    g2dgeom::Span(bp->dx, bp->p0, dst->width, &i0, &i1);
    BilinearWalk(
        dst, src, bp, INT64_MIN, INT64_MAX, [&](int64_t j) { return At(dst, bp->dx + i0, bp->dy + j); },
        [](int64_t, int64_t, const uint32_t*, size_t) {});
}

void G2D_SampleBilinearRows(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int64_t j0, int64_t j1,
                            G2D_ROW_SINK sink, void* context)
{
    std::vector<uint32_t> row;
    BilinearWalk(
        dst, src, bp, j0, j1,
        [&](int64_t) {
            if (row.empty()) {
                int64_t lo, hi;
                g2dgeom::Span(bp->dx, bp->p0, dst->width, &lo, &hi);
                row.resize(static_cast<size_t>(std::max<int64_t>(hi - lo, 1)));
            }
            return row.data();
        },
        [&](int64_t j, int64_t i0, const uint32_t* px, size_t n) { sink(context, j, i0, px, n); });
}

void G2D_BltStretchBilinear(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    G2D_StretchBilinearFast(dst, src, bp);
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
            const int64_t clo = std::max<int64_t>(0, xi - before),
                          chi = std::min<int64_t>(lastCol, xi - before + taps - 1);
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

#if defined(__SSE2__)
namespace {

// trunc(C / W) per channel, clamped to 0..255, from the four channel sums C and 1 / W. C and
// W are integers with |C| < 2^26 and 1 <= |W| < 2^18: a quotient that is not whole lies at
// least 1 / |W| (over 2^-18) from the next whole number, far more than the product's rounding
// error (below 2^-43 for quotients up to 256) plus the nudge of 2^-30, and the nudge lifts a
// whole quotient that the rounding put just under it. Quotients outside 0..255 clamp alike.
inline uint32_t Quotient(__m128i acc, double recip)
{
    const __m128d r = _mm_set1_pd(recip), e = _mm_set1_pd(1.0 / 1073741824.0);
    const __m128i lo = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(acc), r), e));
    const __m128i hi = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(acc, 8)), r), e));
    const __m128i q = _mm_unpacklo_epi64(lo, hi);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128())));
}

// The same quotient for W > 0 by one multiplication: with 2^(l-1) < W <= 2^l and
// M = floor(2^(26+l) / W) + 1, M x W = 2^(26+l) + e with 0 < e <= W, so for 0 <= C < 2^26
// (C x M) >> (26 + l) adds to C / W less than C / 2^(26+l) < 1 / W and stays below the next
// whole number: it is exactly trunc(C / W). M < 2^27 + 2 and C x M < 2^54 fit the 64-bit
// products. A negative C gives 0, as its quotient clamps to.
struct Divisor {
    __m128i magic, shift;
};

inline Divisor MakeDivisor(int32_t w)
{
    int l = 0;
    while ((int64_t{1} << l) < w) ++l;
    const uint64_t m = (uint64_t{1} << (26 + l)) / static_cast<uint64_t>(w) + 1;
    return {_mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(m))), _mm_cvtsi32_si128(26 + l)};
}

inline uint32_t QuotientBy(__m128i acc, const Divisor& dv)
{
    acc = _mm_andnot_si128(_mm_srai_epi32(acc, 31), acc);
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(acc, dv.magic), dv.shift);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(acc, 32), dv.magic), dv.shift);
    const __m128i q = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128())));
}

}  // namespace
#endif

// --- the radial filters' row-cached form ---------------------------------------------------------
//
// Target rows are walked in order. The weights of one class of rows (for every class of
// columns) are built when a row of that class first needs them and kept while they fit a
// budget. Each source row that whole neighbourhoods read is spread once into 16-bit pairs of
// neighbouring pixels and kept while the target rows that read it are made, so that a whole
// neighbourhood costs one multiply-add per two taps of a row and no unpacking. Sums are
// integers, so their order is free; the quotient is taken by a reciprocal (see Quotient).
namespace {

#if defined(__SSE2__)
struct Vec {
    __m128i v;
};
#endif

// The weights of one class of rows against every class of columns.
struct RowClassWeights {
    std::vector<int32_t> prefix;   // column class x taps x (taps + 1): running sums of a tap row
    std::vector<int32_t> pairs;    // column class x taps x taps: taps k and k + 1 as 16-bit halves
    std::vector<int32_t> fullSum;  // column class: the sum of every weight of the neighbourhood
    std::vector<int32_t> tab;      // column class x taps x taps: the weights themselves
    // The rows of the neighbourhood that carry weights, in groups of rows with the same weights
    // for every class of columns (rows mirrored about a whole or half sampling position): each
    // group's first row and the rows it holds, one bit each.
    std::vector<int> groupRow;
    std::vector<uint32_t> groupMask;
#if defined(__SSE2__)
    std::vector<double> fullRecip;  // column class: 1 / fullSum, 0 when the sum is 0
    std::vector<Divisor> fullDiv;   // column class: fullSum as a divisor, when it is above 0
    std::vector<Vec> pairVec;       // column class x taps x taps / 2: pairs broadcast over a vector
#if G2D_SCALE_WIDE
    // The wide path's weights of two neighbouring target pixels at once, per pair of column
    // classes: taps x taps / 2 pair vectors of pixel A in the low half and of B in the high
    // half, and both divisors (when both sums are above 0). Plain words read with unaligned
    // loads, so that no 32-byte alignment is asked of the allocator.
    struct Wide {
        int32_t w[18][8];
        int32_t magic[8], shift[8];
        bool ok;
    };
    std::vector<Wide> wide;
#endif
#endif
};

#if G2D_SCALE_WIDE
void BuildWide(const std::vector<std::pair<int, int>>& classPairs, size_t taps, RowClassWeights* t)
{
    t->wide.resize(classPairs.size());
    const size_t per = taps * (taps / 2);
    for (size_t i = 0; i < classPairs.size(); ++i) {
        RowClassWeights::Wide& w = t->wide[i];
        const size_t a = static_cast<size_t>(classPairs[i].first), b = static_cast<size_t>(classPairs[i].second);
        auto put = [](int32_t* to, __m128i lo, __m128i hi) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), hi);
        };
        for (size_t e = 0; e < per; ++e) put(w.w[e], t->pairVec[a * per + e].v, t->pairVec[b * per + e].v);
        w.ok = t->fullSum[a] > 0 && t->fullSum[b] > 0;
        if (w.ok) {
            const Divisor& da = t->fullDiv[a];
            const Divisor& db = t->fullDiv[b];
            put(w.magic, da.magic, db.magic);
            // Each 64-bit lane's own count for the variable shift.
            put(w.shift, _mm_unpacklo_epi64(da.shift, da.shift), _mm_unpacklo_epi64(db.shift, db.shift));
        }
    }
}
#endif

void BuildRowClass(const RadialPlan& p, int filter, size_t rc, RowClassWeights* t,
                   const std::vector<std::pair<int, int>>* classPairs)
{
    const size_t nc = p.ufx.size(), taps = static_cast<size_t>(p.taps);
    t->prefix.assign(nc * taps * (taps + 1), 0);
    t->pairs.assign(nc * taps * taps, 0);
    t->tab.assign(nc * taps * taps, 0);
    t->fullSum.assign(nc, 0);
#if defined(__SSE2__)
    t->fullRecip.assign(nc, 0.0);
    t->fullDiv.resize(nc);
    t->pairVec.resize(nc * taps * (taps / 2));
#endif
    for (size_t c = 0; c < nc; ++c) {
        for (size_t l = 0; l < taps; ++l) {
            int32_t* wl = &t->tab[(c * taps + l) * taps];
            for (size_t k = 0; k < taps; ++k)
                wl[k] = G2D_RadialWeight(filter, std::sqrt(p.dx2[c * taps + k] + p.dy2[rc * taps + l]));
            // |weight| <= 4096: each fits a 16-bit half.
            int32_t* pre = &t->prefix[(c * taps + l) * (taps + 1)];
            int32_t* pw = &t->pairs[(c * taps + l) * taps];
            for (size_t k = 0; k < taps; ++k) {
                pre[k + 1] = pre[k] + wl[k];
                const uint32_t next = k + 1 < taps ? static_cast<uint32_t>(wl[k + 1]) : 0u;
                pw[k] = static_cast<int32_t>((next << 16) | (static_cast<uint32_t>(wl[k]) & 0xFFFFu));
            }
            t->fullSum[c] += pre[taps];
#if defined(__SSE2__)
            for (size_t m = 0; m < taps / 2; ++m)
                t->pairVec[(c * taps + l) * (taps / 2) + m].v = _mm_set1_epi32(pw[2 * m]);
#endif
        }
#if defined(__SSE2__)
        t->fullRecip[c] = t->fullSum[c] ? 1.0 / static_cast<double>(t->fullSum[c]) : 0.0;
        if (t->fullSum[c] > 0) t->fullDiv[c] = MakeDivisor(t->fullSum[c]);
#endif
    }
    auto row = [&](size_t c, size_t l) { return &t->tab[(c * taps + l) * taps]; };
    for (size_t l = 0; l < taps; ++l) {
        bool any = false;
        for (size_t c = 0; c < nc && !any; ++c)
            for (size_t k = 0; k < taps; ++k) any = any || row(c, l)[k] != 0;
        if (!any) continue;
        size_t g = 0;
        for (; g < t->groupRow.size(); ++g) {
            bool same = true;
            for (size_t c = 0; c < nc && same; ++c)
                same = std::equal(row(c, l), row(c, l) + taps, row(c, static_cast<size_t>(t->groupRow[g])));
            if (same) break;
        }
        if (g == t->groupRow.size()) {
            t->groupRow.push_back(static_cast<int>(l));
            t->groupMask.push_back(0);
        }
        t->groupMask[g] |= 1u << l;
    }
#if G2D_SCALE_WIDE
    if (classPairs) BuildWide(*classPairs, taps, t);
#else
    (void)classPairs;
#endif
}

// The weights of each class of rows, built on first use; when the next one would pass the
// budget, the kept ones are dropped first (scales with many distinct fractions both ways).
class RowClassCache {
public:
    // classPairs: the pairs of column classes the wide path reads, or null without it.
    RowClassCache(const RadialPlan& p, int filter, const std::vector<std::pair<int, int>>* classPairs)
        : p_(p), filter_(filter), classPairs_(classPairs), byClass_(p.ufy.size())
    {
    }
    const RowClassWeights& Get(size_t rc)
    {
        if (!byClass_[rc]) {
            const size_t taps = static_cast<size_t>(p_.taps);
            const size_t need = p_.ufx.size() * (taps * (taps + 1) * 4 + 2 * taps * taps * 4 + 4 + 8 + 32 +
                                                 taps * (taps / 2) * 16) +
                                (classPairs_ ? classPairs_->size() * (18 * 32 + 96) : 0);
            if (bytes_ + need > kBudget) {
                for (auto& t : byClass_) t.reset();
                bytes_ = 0;
            }
            byClass_[rc].reset(new RowClassWeights);
            BuildRowClass(p_, filter_, rc, byClass_[rc].get(), classPairs_);
            bytes_ += need;
        }
        return *byClass_[rc];
    }

private:
    static const size_t kBudget = 16u << 20;
    const RadialPlan& p_;
    int filter_;
    const std::vector<std::pair<int, int>>* classPairs_;
    std::vector<std::unique_ptr<RowClassWeights>> byClass_;
    size_t bytes_ = 0;
};

// One target pixel whose neighbourhood is cut by the surface's edges: taps [ax.lo, ax.hi] of
// rows [ay.lo, ay.hi], read from the source rows rowAt (each pointing at the rectangle's
// column 0).
uint32_t EdgePixel(const RadialPlan& p, const RowClassWeights& t, size_t k, const Axis& ay,
                   const uint32_t* const* rowAt)
{
    const Axis& ax = p.cols[k];
    const size_t c0 = static_cast<size_t>(p.cx[k]), taps = static_cast<size_t>(p.taps);
    const int64_t first = ax.index - p.before + ax.lo;  // first tap column inside
    int32_t wsum = 0;
    for (int l = ay.lo; l <= ay.hi; ++l) {
        const int32_t* pre = &t.prefix[(c0 * taps + static_cast<size_t>(l)) * (taps + 1)];
        wsum += pre[ax.hi + 1] - pre[ax.lo];
    }
    if (wsum == 0) return 0;
#if defined(__SSE2__)
    // Two taps per step: their bytes interleaved as 16-bit pairs, one multiply-add gives the
    // four channel sums of both; a lone last tap has a partner of 0.
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (int l = ay.lo; l <= ay.hi; ++l) {
        const uint32_t* px = rowAt[l] + first;
        const int32_t* pw = &t.pairs[(c0 * taps + static_cast<size_t>(l)) * taps];
        int tap = ax.lo;
        for (; tap + 1 <= ax.hi; tap += 2, px += 2) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px));
            const __m128i u = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(u, _mm_set1_epi32(pw[tap])));
        }
        if (tap == ax.hi) {
            const __m128i u = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*px)), zero),
                                                zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(u, _mm_set1_epi32(pw[tap])));
        }
    }
    return Quotient(acc, 1.0 / static_cast<double>(wsum));
#else
    int32_t c[4] = {0, 0, 0, 0};
    for (int l = ay.lo; l <= ay.hi; ++l) {
        const uint32_t* px = rowAt[l] + first;
        const int32_t* wl = &t.tab[(c0 * taps + static_cast<size_t>(l)) * taps];
        for (int tap = ax.lo; tap <= ax.hi; ++tap)
            for (int ch = 0; ch < 4; ++ch)
                c[ch] += wl[tap] * static_cast<int32_t>((px[tap - ax.lo] >> (8 * ch)) & 0xFF);
    }
    return Finish(c, wsum);
#endif
}

#if defined(__SSE2__)
// Source rows spread into pairs: an entry holds the bytes of two neighbouring rectangle
// columns x and x + 1 side by side in 16-bit lanes (b, b', g, g', r, r', a, a'), for
// x = lo, lo + step, ... up to hi. Step 2 serves scales whose whole neighbourhoods all start
// on columns of one parity (shrinking by whole factors), which then read every entry. Rows are
// asked for in rising order, at most taps at a time, so taps slots keyed by row suffice.
class PairRows {
public:
    PairRows(const G2D_SURFACE* src, int64_t sx, int64_t sy, int64_t lo, int64_t hi, int64_t step, int64_t lastCol,
             int64_t lastRow, int slots)
        : src_(src),
          sx_(sx),
          sy_(sy),
          lo_(lo),
          step_(step),
          lastCol_(lastCol),
          rows_(lastRow + 1),
          slots_(static_cast<size_t>(slots)),
          n_(hi < lo ? 0 : static_cast<size_t>((hi - lo) / step + 1)),
          buf_(slots_ * n_),
          tag_(slots_, -1)
    {
    }
    size_t Size() const { return n_; }
    // The spread row (relative to the rectangle); entry i is column lo + i x step.
    const __m128i* Get(int64_t row)
    {
        const size_t slot = static_cast<size_t>(row) % slots_;
        __m128i* q = &buf_[slot * n_].v;
        if (tag_[slot] == row) return q;
        tag_[slot] = row;
        const uint32_t* px = src_->pixels + static_cast<size_t>(sy_ + row) * static_cast<size_t>(src_->width) +
                             static_cast<size_t>(sx_);
        // The row two below is asked for soon: its lines are fetched while this one is spread.
        const uint32_t* ahead = row + 2 < rows_ ? px + 2 * static_cast<size_t>(src_->width) : px;
        const __m128i zero = _mm_setzero_si128();
        size_t i = 0;
        int64_t x = lo_;
        if (step_ == 1) {
            // Four entries from pixels x to x + 4.
            for (; i + 4 <= n_ && x + 4 <= lastCol_; i += 4, x += 4) {
                if ((i & 15) == 0) _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x + 1));
                const __m128i l = _mm_unpacklo_epi8(a, b), h = _mm_unpackhi_epi8(a, b);
                q[i] = _mm_unpacklo_epi8(l, zero);
                q[i + 1] = _mm_unpackhi_epi8(l, zero);
                q[i + 2] = _mm_unpacklo_epi8(h, zero);
                q[i + 3] = _mm_unpackhi_epi8(h, zero);
            }
        } else {
            // Two entries from pixels x to x + 3: (x, x + 1) and (x + 2, x + 3).
            for (; i + 2 <= n_ && x + 3 <= lastCol_; i += 2, x += 4) {
                if ((i & 7) == 0) _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
                const __m128i v = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x)), 0xD8);
                const __m128i m = _mm_unpacklo_epi8(v, _mm_unpackhi_epi64(v, v));
                q[i] = _mm_unpacklo_epi8(m, zero);
                q[i + 1] = _mm_unpackhi_epi8(m, zero);
            }
        }
        for (; i < n_; ++i, x += step_) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + x));
            q[i] = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero);
        }
        return q;
    }

private:
    const G2D_SURFACE* src_;
    int64_t sx_, sy_, lo_, step_, lastCol_, rows_;
    size_t slots_, n_;
    std::vector<Vec> buf_;
    std::vector<int64_t> tag_;
};

// The target pixels [k0, k1) of a row whose neighbourhoods lie wholly inside the source, from
// the R groups of rows that carry weights: q[l] is the spread rows of group l added up (the
// lanes stay below 6 x 255), wr[l] its weight row, at[k] the entry of pixel k's first tap, and
// S the entries per two taps.
template <int T, int R, int S>
void WholeSpan(const __m128i* const* q, const int* wr, const RowClassWeights& t, const int32_t* at, const int* cls,
               size_t k0, size_t k1, uint32_t* d)
{
    auto finish = [&t](__m128i acc, size_t c0) -> uint32_t {
        const int32_t wsum = t.fullSum[c0];
        return wsum > 0 ? QuotientBy(acc, t.fullDiv[c0]) : (wsum ? Quotient(acc, t.fullRecip[c0]) : 0);
    };
    for (size_t k = k0; k < k1;) {
        const size_t c0 = static_cast<size_t>(cls[k]);
        const Vec* w = &t.pairVec[c0 * T * (T / 2)];
        const size_t e = static_cast<size_t>(at[k]);
        if (k + 1 < k1 && at[k + 1] == at[k]) {
            // Two pixels on the same taps (enlarging): each entry is loaded once for both.
            const size_t c1 = static_cast<size_t>(cls[k + 1]);
            const Vec* v = &t.pairVec[c1 * T * (T / 2)];
            __m128i a0 = _mm_setzero_si128(), a1 = _mm_setzero_si128();
            __m128i b0 = _mm_setzero_si128(), b1 = _mm_setzero_si128();
            for (int l = 0; l < R; ++l) {
                const __m128i* r = q[l] + e;
                const int o = wr[l] * (T / 2);
                const __m128i p0 = _mm_load_si128(r), p1 = _mm_load_si128(r + S);
                a0 = _mm_add_epi32(a0, _mm_madd_epi16(p0, w[o].v));
                b0 = _mm_add_epi32(b0, _mm_madd_epi16(p0, v[o].v));
                a1 = _mm_add_epi32(a1, _mm_madd_epi16(p1, w[o + 1].v));
                b1 = _mm_add_epi32(b1, _mm_madd_epi16(p1, v[o + 1].v));
                if (T == 6) {
                    const __m128i p2 = _mm_load_si128(r + 2 * S);
                    a0 = _mm_add_epi32(a0, _mm_madd_epi16(p2, w[o + 2].v));
                    b0 = _mm_add_epi32(b0, _mm_madd_epi16(p2, v[o + 2].v));
                }
            }
            d[k] = finish(_mm_add_epi32(a0, a1), c0);
            d[k + 1] = finish(_mm_add_epi32(b0, b1), c1);
            k += 2;
            continue;
        }
        __m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
        for (int l = 0; l < R; ++l) {
            const __m128i* r = q[l] + e;
            const int o = wr[l] * (T / 2);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_load_si128(r), w[o].v));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_load_si128(r + S), w[o + 1].v));
            if (T == 6) acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_load_si128(r + 2 * S), w[o + 2].v));
        }
        d[k] = finish(_mm_add_epi32(acc0, acc1), c0);
        ++k;
    }
}

// The same when every column shares one class (shrinks by whole factors): the weights and
// the divisor are taken once for the row.
template <int T, int R, int S>
void WholeSpanOneClass(const __m128i* const* q, const int* wr, const RowClassWeights& t, const int32_t* at,
                       const int* cls, size_t k0, size_t k1, uint32_t* d)
{
    if (t.fullSum[0] <= 0) {
        WholeSpan<T, R, S>(q, wr, t, at, cls, k0, k1, d);
        return;
    }
    __m128i w[R * (T / 2)];
    for (int l = 0; l < R; ++l)
        for (int m = 0; m < T / 2; ++m) w[l * (T / 2) + m] = t.pairVec[static_cast<size_t>(wr[l] * (T / 2) + m)].v;
    const Divisor dv = t.fullDiv[0];
    const __m128i* rows[R];
    for (int l = 0; l < R; ++l) rows[l] = q[l];
    // Pairs of zero weights add nothing. Shrinks by whole factors sample on whole positions,
    // where the Lanczos windows are 0 along the sample's row and column: when that leaves out
    // a quarter of the pairs or more, the rest are walked as a list.
    const __m128i* at0[R * (T / 2)];
    __m128i wl[R * (T / 2)];
    int count = 0;
    for (int l = 0; l < R; ++l)
        for (int m = 0; m < T / 2; ++m)
            if (t.pairs[static_cast<size_t>(wr[l] * T + 2 * m)] != 0) {
                at0[count] = rows[l] + m * S;
                wl[count++] = w[l * (T / 2) + m];
            }
    if (4 * count <= 3 * R * (T / 2)) {
        for (size_t k = k0; k < k1; ++k) {
            const size_t e = static_cast<size_t>(at[k]);
            __m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
            int i = 0;
            for (; i + 2 <= count; i += 2) {
                acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_load_si128(at0[i] + e), wl[i]));
                acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_load_si128(at0[i + 1] + e), wl[i + 1]));
            }
            if (i < count) acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_load_si128(at0[i] + e), wl[i]));
            d[k] = QuotientBy(_mm_add_epi32(acc0, acc1), dv);
        }
        return;
    }
    for (size_t k = k0; k < k1; ++k) {
        const size_t e = static_cast<size_t>(at[k]);
        __m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
        for (int l = 0; l < R; ++l) {
            const __m128i* r = rows[l] + e;
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_load_si128(r), w[l * (T / 2)]));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_load_si128(r + S), w[l * (T / 2) + 1]));
            if (T == 6) acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_load_si128(r + 2 * S), w[l * (T / 2) + 2]));
        }
        d[k] = QuotientBy(_mm_add_epi32(acc0, acc1), dv);
    }
}

template <int T, int R, int S>
void WholeSpanOf(const __m128i* const* q, const int* wr, const RowClassWeights& t, const int32_t* at, const int* cls,
                 size_t k0, size_t k1, uint32_t* d)
{
    if (t.fullSum.size() == 1) WholeSpanOneClass<T, R, S>(q, wr, t, at, cls, k0, k1, d);
    else WholeSpan<T, R, S>(q, wr, t, at, cls, k0, k1, d);
}

// Calls run(std::integral_constant<int, R>) for R = groups, 1 to T: the span templates take
// the count of weighted row groups as a constant.
template <int T, typename Run>
void ByGroups(int groups, Run&& run)
{
    switch (groups) {
    case 1: run(std::integral_constant<int, 1>()); break;
    case 2: run(std::integral_constant<int, 2>()); break;
    case 3: run(std::integral_constant<int, 3>()); break;
    case 4: run(std::integral_constant<int, 4>()); break;
    default:
        if constexpr (T == 6) {
            if (groups == 5) run(std::integral_constant<int, 5>());
            else run(std::integral_constant<int, 6>());
        }
        break;
    }
}

template <int T, int S>
void WholeSpanRows(int groups, const __m128i* const* q, const int* wr, const RowClassWeights& t, const int32_t* at,
                   const int* cls, size_t k0, size_t k1, uint32_t* d)
{
    ByGroups<T>(groups, [&](auto r) { WholeSpanOf<T, decltype(r)::value, S>(q, wr, t, at, cls, k0, k1, d); });
}

#if G2D_SCALE_WIDE
// The wide path takes the pixels of a whole run two at a time, one per half of a 256-bit
// vector: pixel k and k + 1, their pair of column classes, and how B's entries lie to A's
// (0: the same entries, 1: each one further on, 2: elsewhere).
struct WidePair {
    uint32_t k, pid;
    int kind;
};

template <int T, int R, int S, int K>
__attribute__((target("avx2"))) inline void WidePixels(const __m128i* const* q, const int* wr,
                                                       const RowClassWeights::Wide& w, size_t eA, size_t eB,
                                                       uint32_t* d)
{
    __m256i acc0 = _mm256_setzero_si256(), acc1 = _mm256_setzero_si256();
    for (int l = 0; l < R; ++l)
        for (int m = 0; m < T / 2; ++m) {
            const __m128i* a = q[l] + eA + m * S;
            __m256i v;
            if (K == 0) v = _mm256_broadcastsi128_si256(_mm_load_si128(a));
            else if (K == 1) v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
            else
                v = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(a)),
                                            _mm_load_si128(q[l] + eB + m * S), 1);
            const __m256i prod = _mm256_madd_epi16(
                v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.w[wr[l] * (T / 2) + m])));
            if (m & 1) acc1 = _mm256_add_epi32(acc1, prod);
            else acc0 = _mm256_add_epi32(acc0, prod);
        }
    // QuotientBy for both pixels, each 64-bit lane with its pixel's divisor.
    __m256i acc = _mm256_add_epi32(acc0, acc1);
    acc = _mm256_andnot_si256(_mm256_srai_epi32(acc, 31), acc);
    const __m256i magic = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.magic));
    const __m256i shift = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.shift));
    const __m256i even = _mm256_srlv_epi64(_mm256_mul_epu32(acc, magic), shift);
    const __m256i odd = _mm256_srlv_epi64(_mm256_mul_epu32(_mm256_srli_epi64(acc, 32), magic), shift);
    const __m256i qv = _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
    const __m256i b = _mm256_packus_epi16(_mm256_packs_epi32(qv, qv), _mm256_setzero_si256());
    d[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(b)));
    d[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(b, 1)));
}

template <int T, int R, int S>
__attribute__((target("avx2"))) void WholeSpanWide(const __m128i* const* q, const int* wr, const RowClassWeights& t,
                                                   const int32_t* at, const int* cls,
                                                   const std::vector<WidePair>& pairs,
                                                   const std::vector<uint32_t>& singles, uint32_t* d)
{
    for (const WidePair& p : pairs) {
        const RowClassWeights::Wide& w = t.wide[p.pid];
        if (!w.ok) {
            WholeSpan<T, R, S>(q, wr, t, at, cls, p.k, p.k + 2, d);
            continue;
        }
        const size_t eA = static_cast<size_t>(at[p.k]), eB = static_cast<size_t>(at[p.k + 1]);
        if (p.kind == 0) WidePixels<T, R, S, 0>(q, wr, w, eA, eB, d + p.k);
        else if (p.kind == 1) WidePixels<T, R, S, 1>(q, wr, w, eA, eB, d + p.k);
        else WidePixels<T, R, S, 2>(q, wr, w, eA, eB, d + p.k);
    }
    for (uint32_t k : singles) WholeSpan<T, R, S>(q, wr, t, at, cls, k, k + 1, d);
}

template <int T, int S>
void WholeSpanRowsWide(int groups, const __m128i* const* q, const int* wr, const RowClassWeights& t, const int32_t* at,
                       const int* cls, const std::vector<WidePair>& pairs, const std::vector<uint32_t>& singles,
                       uint32_t* d)
{
    ByGroups<T>(groups, [&](auto r) { WholeSpanWide<T, decltype(r)::value, S>(q, wr, t, at, cls, pairs, singles, d); });
}

// Pairs pixels [k0, k1) for the wide path, preferring pairs that read the same entries; the
// pixels left over go to the plain path.
void PairPixels(const int32_t* at, const int* cls, size_t k0, size_t k1, std::vector<WidePair>* pairs,
                std::vector<uint32_t>* singles, std::vector<std::pair<int, int>>* classPairs)
{
    std::map<std::pair<int, int>, uint32_t> ids;
    size_t k = k0;
    while (k + 1 < k1) {
        if (at[k + 1] != at[k] && k + 2 < k1 && at[k + 2] == at[k + 1]) {
            singles->push_back(static_cast<uint32_t>(k));
            ++k;
            continue;
        }
        const std::pair<int, int> cp(cls[k], cls[k + 1]);
        auto it = ids.find(cp);
        if (it == ids.end()) {
            it = ids.emplace(cp, static_cast<uint32_t>(classPairs->size())).first;
            classPairs->push_back(cp);
        }
        const int kind = at[k + 1] == at[k] ? 0 : (at[k + 1] == at[k] + 1 ? 1 : 2);
        pairs->push_back({static_cast<uint32_t>(k), it->second, kind});
        k += 2;
    }
    if (k < k1) singles->push_back(static_cast<uint32_t>(k));
}
#endif
#endif

}  // namespace

void G2D_StretchRadialFast(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter)
{
    G2D_StretchRadialFastPath(dst, src, bp, filter, G2D_CpuHasAvx2());
}

void G2D_StretchRadialFastPath(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter, bool wide)
{
    // Within one surface a pixel may read what an earlier one wrote: the reference walk keeps
    // that order.
    if (dst == src) {
        G2D_StretchRadialRef(dst, src, bp, filter);
        return;
    }
    ScaleSetup s;
    if (!Setup(dst, src, bp, &s)) return;
    RadialPlan plan;
    PlanRadial(s, src, filter, &plan);
    const int before = plan.before, taps = plan.taps;
    const size_t n = plan.cols.size();
    // With one class of columns the plain span keeps its weights in registers, which the wide
    // path does not better.
    wide = wide && plan.ufx.size() > 1;

    // The columns whose taps all lie inside the surface form one run [k0, k1): the index
    // rises with the column.
    size_t k0 = 0, k1 = 0;
    while (k0 < n && !(plan.cols[k0].lo == 0 && plan.cols[k0].hi == taps - 1)) ++k0;
    k1 = k0;
    while (k1 < n && plan.cols[k1].lo == 0 && plan.cols[k1].hi == taps - 1) ++k1;
#if defined(__SSE2__)
    std::vector<int32_t> at(n, 0);
    int64_t lo = 0, hi = -1, step = 2;
    if (k0 < k1) {
        lo = plan.cols[k0].index - before;
        hi = plan.cols[k1 - 1].index - before + taps - 2;
        for (size_t k = k0; k < k1; ++k)
            if ((plan.cols[k].index - before - lo) % 2) step = 1;
        for (size_t k = k0; k < k1; ++k) at[k] = static_cast<int32_t>((plan.cols[k].index - before - lo) / step);
    }
    PairRows spread(src, s.sx, s.sy, lo, hi, step, plan.lastCol, plan.lastRow, taps);
    std::vector<Vec> merged[6];  // the added-up rows of each group, made on first use
#endif
#if G2D_SCALE_WIDE
    std::vector<WidePair> pairs;
    std::vector<uint32_t> singles;
    std::vector<std::pair<int, int>> classPairs;
    if (wide) PairPixels(at.data(), plan.cx.data(), k0, k1, &pairs, &singles, &classPairs);
    RowClassCache weights(plan, filter, wide ? &classPairs : nullptr);
#else
    (void)wide;
    RowClassCache weights(plan, filter, nullptr);
#endif

    for (size_t r = 0; r < plan.rows.size(); ++r) {
        const Axis& ay = plan.rows[r];
        uint32_t* d = At(dst, bp->dx + s.i0, bp->dy + s.j0 + static_cast<int64_t>(r));
        if (ay.hi < ay.lo) {
            std::fill(d, d + n, 0u);
            continue;
        }
        const RowClassWeights& t = weights.Get(static_cast<size_t>(plan.cy[r]));
        // The source rows of the taps that lie inside the surface.
        const uint32_t* rowAt[6] = {};
        for (int l = ay.lo; l <= ay.hi; ++l) rowAt[l] = At(src, s.sx, s.sy + ay.index - before + l);
        size_t w0 = n, w1 = n;  // the run made from the spread rows
#if defined(__SSE2__)
        if (ay.lo == 0 && ay.hi == taps - 1 && k0 < k1) {
            // One spread row per group of rows with the same weights: w x a + w x b is
            // w x (a + b), so mirrored rows are added up once for the whole row.
            const __m128i* q[6];
            int wr[6];
            const int groups = static_cast<int>(t.groupRow.size());
            for (int g = 0; g < groups; ++g) {
                const uint32_t mask = t.groupMask[static_cast<size_t>(g)];
                wr[g] = t.groupRow[static_cast<size_t>(g)];
                q[g] = spread.Get(ay.index - before + wr[g]);
                if (mask == (1u << wr[g])) continue;
                std::vector<Vec>& buf = merged[static_cast<size_t>(g)];
                if (buf.size() < spread.Size()) buf.resize(spread.Size());
                __m128i* sum = &buf[0].v;
                std::memcpy(sum, q[g], spread.Size() * sizeof(__m128i));
                for (int l = wr[g] + 1; l < taps; ++l) {
                    if (!(mask & (1u << l))) continue;
                    const __m128i* add = spread.Get(ay.index - before + l);
                    for (size_t i = 0; i < spread.Size(); ++i) sum[i] = _mm_add_epi16(sum[i], add[i]);
                }
                q[g] = sum;
            }
            const int* cls = plan.cx.data();
            if (groups == 0) {
                std::fill(d + k0, d + k1, 0u);  // no weight anywhere: every sum of weights is 0
            } else
#if G2D_SCALE_WIDE
                if (wide) {
                if (taps == 6) {
                    if (step == 1) WholeSpanRowsWide<6, 2>(groups, q, wr, t, at.data(), cls, pairs, singles, d);
                    else WholeSpanRowsWide<6, 1>(groups, q, wr, t, at.data(), cls, pairs, singles, d);
                } else {
                    if (step == 1) WholeSpanRowsWide<4, 2>(groups, q, wr, t, at.data(), cls, pairs, singles, d);
                    else WholeSpanRowsWide<4, 1>(groups, q, wr, t, at.data(), cls, pairs, singles, d);
                }
            } else
#endif
                if (taps == 6) {
                if (step == 1) WholeSpanRows<6, 2>(groups, q, wr, t, at.data(), cls, k0, k1, d);
                else WholeSpanRows<6, 1>(groups, q, wr, t, at.data(), cls, k0, k1, d);
            } else {
                if (step == 1) WholeSpanRows<4, 2>(groups, q, wr, t, at.data(), cls, k0, k1, d);
                else WholeSpanRows<4, 1>(groups, q, wr, t, at.data(), cls, k0, k1, d);
            }
            w0 = k0;
            w1 = k1;
        }
#endif
        for (size_t k = 0; k < w0; ++k) d[k] = EdgePixel(plan, t, k, ay, rowAt);
        for (size_t k = w1; k < n; ++k) d[k] = EdgePixel(plan, t, k, ay, rowAt);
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
