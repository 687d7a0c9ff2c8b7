#include "graphics/ops_rows.h"

#include "graphics/g2d.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define G2D_HAVE_SSE2 1
#endif

// The fast forms rest on one identity: for k in 0..256 and bytes s, d,
//   s + MulTab[k][d - s] == (s x (256 - k) + d x k) >> 8,
// whose sum never exceeds 255 x 256, so it is computed exactly in unsigned 16-bit lanes.

namespace {

inline uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

}  // namespace

// --- reference forms --------------------------------------------------------------------------

void G2D_RowAlphaRef(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    for (int i = 0; i < n; ++i) {
        uint32_t sp = s[i];
        if (invert) sp ^= 0x00FFFFFFu;
        const uint32_t dp = d[i];
        const int a = G2D_Clamp(static_cast<int>(sp >> 24) + offset);
        const int32_t* row = G2D_MulRow(255 - a);
        uint32_t out = keepAlpha ? (dp & 0xFF000000u) : 0;
        for (int sh = 0; sh <= 16; sh += 8) {
            const int sc = static_cast<int>(Ch(sp, sh)), dc = static_cast<int>(Ch(dp, sh));
            out |= static_cast<uint32_t>(sc + row[dc - sc]) << sh;
        }
        d[i] = out;
    }
}

void G2D_RowBlendRgbRef(uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb, bool mixAlpha)
{
    const int32_t* rowR = G2D_MulRow(lr);
    const int32_t* rowG = G2D_MulRow(lg);
    const int32_t* rowB = G2D_MulRow(lb);
    for (int i = 0; i < n; ++i) {
        const uint32_t sp = s[i], dp = d[i];
        const int sb = Ch(sp, 0), sg = Ch(sp, 8), sr = Ch(sp, 16), sa = Ch(sp, 24);
        const int db = Ch(dp, 0), dg = Ch(dp, 8), dr = Ch(dp, 16), da = Ch(dp, 24);
        uint32_t out = static_cast<uint32_t>(sb + rowB[db - sb]) |
                       static_cast<uint32_t>(sg + rowG[dg - sg]) << 8 |
                       static_cast<uint32_t>(sr + rowR[dr - sr]) << 16;
        if (mixAlpha) out |= static_cast<uint32_t>(sa + rowR[da - sa]) << 24;
        d[i] = out;
    }
}

void G2D_RowAddSatRef(uint32_t* d, const uint32_t* s, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t sp = s[i], dp = d[i];
        uint32_t out = ((dp >> 24) + (sp >> 24)) << 24;
        for (int sh = 0; sh <= 16; sh += 8) out |= static_cast<uint32_t>(SatTab[Ch(dp, sh) + Ch(sp, sh)]) << sh;
        d[i] = out;
    }
}

void G2D_RowSubSatRef(uint32_t* d, const uint32_t* s, int n)
{
    // The packed form: a borrow bit above each colour byte whose subtraction went below 0,
    // spread into a mask that clears that byte. The alpha byte subtracts with wrap-around.
    for (int i = 0; i < n; ++i) {
        const uint32_t D = d[i], S = s[i];
        const uint32_t borrow = ((((~D) ^ S) & 0xFEFEFEu) + ((S & ~D) << 1)) & 0x1010100u;
        d[i] = (D - S + borrow) & ~(borrow - (borrow >> 8));
    }
}

void G2D_RowAverageRef(uint32_t* d, const uint32_t* s, int n, int mode)
{
    if (mode == 0) {
        for (int i = 0; i < n; ++i) d[i] = ((d[i] >> 1) & 0x7F7F7Fu) + ((s[i] >> 1) & 0x7F7F7Fu);
    } else if (mode == 1) {
        for (int i = 0; i < n; ++i)
            d[i] = ((d[i] >> 2) & 0x3F3F3Fu) + ((s[i] >> 2) & 0x3F3F3Fu) + ((d[i] >> 1) & 0x7F7F7Fu);
    }
}

void G2D_RowTintRef(uint32_t* d, int n, int r, int g, int b, int level)
{
    const int32_t* row = G2D_MulRow(level);
    for (int i = 0; i < n; ++i) {
        const uint32_t dp = d[i];
        d[i] = static_cast<uint32_t>(b + row[static_cast<int>(Ch(dp, 0)) - b]) |
               static_cast<uint32_t>(g + row[static_cast<int>(Ch(dp, 8)) - g]) << 8 |
               static_cast<uint32_t>(r + row[static_cast<int>(Ch(dp, 16)) - r]) << 16;
    }
}

// --- fast forms -------------------------------------------------------------------------------

#if G2D_HAVE_SSE2

namespace {

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Two pixels widened to 16-bit lanes: the alpha draw of s over d with the effective alpha
// computed per pixel.
inline __m128i AlphaPair(__m128i s16, __m128i d16, __m128i offset)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    a = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(a, offset), zero), c255);
    const __m128i k = _mm_sub_epi16(c255, a);           // weight of d
    const __m128i ws = _mm_add_epi16(a, _mm_set1_epi16(1));  // 256 - k, weight of s
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s16, ws), _mm_mullo_epi16(d16, k));
    return _mm_srli_epi16(sum, 8);
}

}  // namespace

void G2D_RowAlphaFast(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i off = _mm_set1_epi16(static_cast<int16_t>(offset));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i invMask = _mm_set1_epi32(invert ? 0x00FFFFFF : 0);
    const __m128i keepMask = keepAlpha ? alphaMask : zero;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i S = _mm_xor_si128(Load(s + i), invMask);
        const __m128i D = Load(d + i);
        const __m128i lo = AlphaPair(_mm_unpacklo_epi8(S, zero), _mm_unpacklo_epi8(D, zero), off);
        const __m128i hi = AlphaPair(_mm_unpackhi_epi8(S, zero), _mm_unpackhi_epi8(D, zero), off);
        __m128i R = _mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi));
        R = _mm_or_si128(R, _mm_and_si128(D, keepMask));
        Store(d + i, R);
    }
    if (i < n) G2D_RowAlphaRef(d + i, s + i, n - i, offset, keepAlpha, invert);
}

void G2D_RowBlendRgbFast(uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb, bool mixAlpha)
{
    const __m128i zero = _mm_setzero_si128();
    const int la = mixAlpha ? lr : 0;
    const __m128i wd = _mm_setr_epi16(static_cast<int16_t>(lb), static_cast<int16_t>(lg),
                                      static_cast<int16_t>(lr), static_cast<int16_t>(la),
                                      static_cast<int16_t>(lb), static_cast<int16_t>(lg),
                                      static_cast<int16_t>(lr), static_cast<int16_t>(la));
    const __m128i ws = _mm_sub_epi16(_mm_set1_epi16(256), wd);
    const __m128i keep = mixAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i S = Load(s + i), D = Load(d + i);
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(S, zero), ws),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(D, zero), wd)), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(S, zero), ws),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(D, zero), wd)), 8);
        Store(d + i, _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    if (i < n) G2D_RowBlendRgbRef(d + i, s + i, n - i, lr, lg, lb, mixAlpha);
}

void G2D_RowAddSatFast(uint32_t* d, const uint32_t* s, int n)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i S = Load(s + i), D = Load(d + i);
        const __m128i sat = _mm_andnot_si128(alphaMask, _mm_adds_epu8(D, S));
        const __m128i wrap = _mm_and_si128(alphaMask, _mm_add_epi8(D, S));
        Store(d + i, _mm_or_si128(sat, wrap));
    }
    if (i < n) G2D_RowAddSatRef(d + i, s + i, n - i);
}

void G2D_RowSubSatFast(uint32_t* d, const uint32_t* s, int n)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i S = Load(s + i), D = Load(d + i);
        const __m128i sat = _mm_andnot_si128(alphaMask, _mm_subs_epu8(D, S));
        const __m128i wrap = _mm_and_si128(alphaMask, _mm_sub_epi8(D, S));
        Store(d + i, _mm_or_si128(sat, wrap));
    }
    if (i < n) G2D_RowSubSatRef(d + i, s + i, n - i);
}

void G2D_RowAverageFast(uint32_t* d, const uint32_t* s, int n, int mode)
{
    if (mode != 0 && mode != 1) return;
    const __m128i m1 = _mm_set1_epi32(0x7F7F7F);
    const __m128i m2 = _mm_set1_epi32(0x3F3F3F);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i S = Load(s + i), D = Load(d + i);
        const __m128i halfD = _mm_and_si128(_mm_srli_epi32(D, 1), m1);
        __m128i R;
        if (mode == 0) {
            R = _mm_add_epi32(halfD, _mm_and_si128(_mm_srli_epi32(S, 1), m1));
        } else {
            R = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(D, 2), m2),
                                            _mm_and_si128(_mm_srli_epi32(S, 2), m2)), halfD);
        }
        Store(d + i, R);
    }
    if (i < n) G2D_RowAverageRef(d + i, s + i, n - i, mode);
}

void G2D_RowTintFast(uint32_t* d, int n, int r, int g, int b, int level)
{
    const __m128i zero = _mm_setzero_si128();
    const int ws = 256 - level;
    // t x (256 - level) per lane, the alpha lane 0 (it is cleared afterwards).
    const __m128i base = _mm_setr_epi16(static_cast<int16_t>(b * ws), static_cast<int16_t>(g * ws),
                                        static_cast<int16_t>(r * ws), 0,
                                        static_cast<int16_t>(b * ws), static_cast<int16_t>(g * ws),
                                        static_cast<int16_t>(r * ws), 0);
    const __m128i wd = _mm_set1_epi16(static_cast<int16_t>(level));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i D = Load(d + i);
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(base, _mm_mullo_epi16(_mm_unpacklo_epi8(D, zero), wd)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(base, _mm_mullo_epi16(_mm_unpackhi_epi8(D, zero), wd)), 8);
        Store(d + i, _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    if (i < n) G2D_RowTintRef(d + i, n - i, r, g, b, level);
}

#else  // no SSE2: the reference forms serve

void G2D_RowAlphaFast(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    G2D_RowAlphaRef(d, s, n, offset, keepAlpha, invert);
}
void G2D_RowBlendRgbFast(uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb, bool mixAlpha)
{
    G2D_RowBlendRgbRef(d, s, n, lr, lg, lb, mixAlpha);
}
void G2D_RowAddSatFast(uint32_t* d, const uint32_t* s, int n) { G2D_RowAddSatRef(d, s, n); }
void G2D_RowSubSatFast(uint32_t* d, const uint32_t* s, int n) { G2D_RowSubSatRef(d, s, n); }
void G2D_RowAverageFast(uint32_t* d, const uint32_t* s, int n, int mode) { G2D_RowAverageRef(d, s, n, mode); }
void G2D_RowTintFast(uint32_t* d, int n, int r, int g, int b, int level) { G2D_RowTintRef(d, n, r, g, b, level); }

#endif
