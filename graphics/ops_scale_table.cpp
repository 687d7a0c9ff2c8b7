// The radial filters' table form: the weights of each pair of sampling fractions are kept
// in a table per class of rows, rows are walked class by class, and each pixel's taps are
// unpacked from the source as they are read. The row-cached form replaced it in the kernels;
// it stays as the measure of that form's speed and is held to the same bytes.
#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/ops_scale.h"
#include "graphics/ops_scale_util.h"

using namespace g2dgeom;
using namespace g2dscale;

#if defined(__SSE2__)
namespace {

struct alignas(16) PairVec {
    int32_t v[4];
};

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

void G2D_StretchRadialTable(G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp, int filter)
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
    const std::vector<Axis>& cols = plan.cols;
    const std::vector<Axis>& rows = plan.rows;
    const std::vector<double>& ufx = plan.ufx;
    const std::vector<double>& ufy = plan.ufy;
    const std::vector<int>& cx = plan.cx;
    const std::vector<int>& cy = plan.cy;
    const std::vector<double>& dx2 = plan.dx2;
    const std::vector<double>& dy2 = plan.dy2;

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
                        for (int ch = 0; ch < 4; ++ch)
                            c[ch] += w0 * static_cast<int32_t>((p[t - ax.lo] >> (8 * ch)) & 0xFF);
                    }
                }
                d[k] = Finish(c, wsum);
#endif
            }
        }
    }
}
