#include "graphics/ops_rows.h"

#include "graphics/ops_cpu.h"

#include <atomic>
#include <cstring>

#include "graphics/g2d.h"
#include "graphics/ops_alpha_avx2.h"
#include "graphics/ops_alpha_modes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define G2D_HAVE_SSE2 1
#endif

// The fast forms rest on one identity: for k in 0..256 and bytes s, d,
//   s + MulTab[k][d - s] == (s x (256 - k) + d x k) >> 8,
// whose sum never exceeds 255 x 256, so it fits unsigned 16-bit lanes exactly.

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
        uint32_t out = static_cast<uint32_t>(sb + rowB[db - sb]) | static_cast<uint32_t>(sg + rowG[dg - sg]) << 8 |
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

// The mixes below rest on one more step. With q = (d - s) x k taken modulo 2^16, the exact
// t = (s << 8) + (d - s) x k lies in 0..65280, so t >> 8 = s + floor((d - s) x k / 256) is,
// as a byte, s plus the high byte of q (modulo 256). The blue-red and green-alpha halves of a
// pixel each get one 16-bit multiply, and s is added back with a plain byte addition.

namespace {

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

const int kMixGeneral = G2D_MIX_GENERAL, kMixPlain = G2D_MIX_PLAIN, kMixOpaque = G2D_MIX_OPAQUE,
          kMixClear = G2D_MIX_CLEAR;

// High bytes of the two 16-bit products, put back in their channels' places. gaMask keeps or
// drops the alpha byte.
inline __m128i HighBytes(__m128i qrb, __m128i qga, __m128i gaMask)
{
    return _mm_or_si128(_mm_srli_epi16(qrb, 8), _mm_and_si128(qga, gaMask));
}

// s + MulTab[k][d - s] for the four channels of four pixels; k per 16-bit lane.
inline __m128i Mix(__m128i S, __m128i D, __m128i k, __m128i gaMask)
{
    const __m128i m00FF = _mm_set1_epi32(0x00FF00FF);
    const __m128i qrb = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(D, m00FF), _mm_and_si128(S, m00FF)), k);
    const __m128i qga = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(D, 8), _mm_srli_epi16(S, 8)), k);
    return _mm_add_epi8(S, HighBytes(qrb, qga, gaMask));
}

// Effective alpha 0 everywhere: s + floor((d - s) x 255 / 256) is d, less 1 where d > s.
inline __m128i ClearDraw(__m128i S, __m128i D)
{
    const __m128i above = _mm_min_epu8(_mm_subs_epu8(D, S), _mm_set1_epi8(1));
    return _mm_sub_epi8(D, above);
}

template <int kMode>
inline __m128i AlphaMix(__m128i S, __m128i D, __m128i off)
{
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i gaMask = _mm_set1_epi32(0x0000FF00);  // the alpha byte is written afterwards
    // The source alpha in both 16-bit lanes of its pixel.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(S, 8), 0xF5), 0xF5);
    if (kMode == kMixGeneral) a = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(a, off), _mm_setzero_si128()), c255);
    return Mix(S, D, _mm_sub_epi16(c255, a), gaMask);
}

template <bool kKeep, bool kInvert, int kMode>
void AlphaRowSse2(uint32_t* d, const uint32_t* s, int n, int offset)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i invMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i off = _mm_set1_epi16(static_cast<int16_t>(offset));
    auto finish = [&](__m128i R, __m128i D) {
        R = _mm_andnot_si128(alphaMask, R);
        if (kKeep) R = _mm_or_si128(R, _mm_and_si128(D, alphaMask));
        return R;
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i S0 = Load(s + i), S1 = Load(s + i + 4);
        if (kInvert) {
            S0 = _mm_xor_si128(S0, invMask);
            S1 = _mm_xor_si128(S1, invMask);
        }
        __m128i R0, R1;
        if (kMode == kMixPlain) {
            // Groups of eight opaque or eight clear pixels, the most common in pictures, take
            // the short ways; an opaque group does not need the destination's colours.
            // The sign bits of the alpha bytes rule out most other groups at the cost of one
            // byte-mask each.
            const __m128i both = _mm_and_si128(S0, S1);
            if ((_mm_movemask_epi8(both) & 0x8888) == 0x8888 &&
                (_mm_movemask_epi8(_mm_cmpeq_epi8(both, _mm_set1_epi32(-1))) & 0x8888) == 0x8888) {
                if (kKeep) {
                    Store(d + i, finish(S0, Load(d + i)));
                    Store(d + i + 4, finish(S1, Load(d + i + 4)));
                } else {
                    Store(d + i, _mm_andnot_si128(alphaMask, S0));
                    Store(d + i + 4, _mm_andnot_si128(alphaMask, S1));
                }
                continue;
            }
        }
        const __m128i D0 = Load(d + i), D1 = Load(d + i + 4);
        if (kMode == kMixOpaque) {
            R0 = S0;
            R1 = S1;
        } else if (kMode == kMixClear) {
            R0 = ClearDraw(S0, D0);
            R1 = ClearDraw(S1, D1);
        } else if (kMode == kMixGeneral) {
            R0 = AlphaMix<kMixGeneral>(S0, D0, off);
            R1 = AlphaMix<kMixGeneral>(S1, D1, off);
        } else if ((_mm_movemask_epi8(_mm_or_si128(S0, S1)) & 0x8888) == 0 &&
                   (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(S0, S1), _mm_setzero_si128())) & 0x8888) == 0x8888) {
            R0 = ClearDraw(S0, D0);
            R1 = ClearDraw(S1, D1);
        } else {
            R0 = AlphaMix<kMixPlain>(S0, D0, off);
            R1 = AlphaMix<kMixPlain>(S1, D1, off);
        }
        Store(d + i, finish(R0, D0));
        Store(d + i + 4, finish(R1, D1));
    }
    if (i < n) G2D_RowAlphaRef(d + i, s + i, n - i, offset, kKeep, kInvert);
}

template <bool kKeep, bool kInvert, int kMode>
struct AlphaRowSse2Of {
    static void Run(uint32_t* d, const uint32_t* s, int n, int offset)
    {
        AlphaRowSse2<kKeep, kInvert, kMode>(d, s, n, offset);
    }
};

}  // namespace

void G2D_RowAlphaSse2(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    G2D_AlphaRowDispatch<AlphaRowSse2Of>(d, s, n, offset, keepAlpha, invert);
}

void G2D_RowBlendRgbFast(uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb, bool mixAlpha)
{
    G2D_RowBlendRgbIntoFast(d, d, s, n, lr, lg, lb, mixAlpha);
}

void G2D_RowBlendRgbIntoSse2(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha)
{
    // Levels per 16-bit lane: blue and red in the one half, green and alpha in the other.
    const __m128i krb = _mm_set1_epi32(lb | (lr << 16));
    const __m128i kga = _mm_set1_epi32(lg | ((mixAlpha ? lr : 0) << 16));
    const __m128i m00FF = _mm_set1_epi32(0x00FF00FF);
    const __m128i gaMask = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i keep = mixAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i S = Load(s + i), D = Load(d + i);
        const __m128i qrb = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(D, m00FF), _mm_and_si128(S, m00FF)), krb);
        const __m128i qga = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(D, 8), _mm_srli_epi16(S, 8)), kga);
        Store(out + i, _mm_and_si128(_mm_add_epi8(S, HighBytes(qrb, qga, gaMask)), keep));
    }
    if (i < n) {
        if (out != d) std::memcpy(out + i, d + i, static_cast<size_t>(n - i) * 4);
        G2D_RowBlendRgbRef(out + i, s + i, n - i, lr, lg, lb, mixAlpha);
    }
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
            R = _mm_add_epi32(
                _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(D, 2), m2), _mm_and_si128(_mm_srli_epi32(S, 2), m2)), halfD);
        }
        Store(d + i, R);
    }
    if (i < n) G2D_RowAverageRef(d + i, s + i, n - i, mode);
}

void G2D_RowTintFast(uint32_t* d, int n, int r, int g, int b, int level)
{
    // The colour t as a constant source pixel with alpha 0; the alpha byte of the result is
    // dropped with the green-alpha half's mask, so it comes out 0.
    const __m128i T = _mm_set1_epi32((r << 16) | (g << 8) | b);
    const __m128i rbT = _mm_set1_epi32(b | (r << 16));
    const __m128i gT = _mm_set1_epi32(g);
    const __m128i k = _mm_set1_epi16(static_cast<int16_t>(level));
    const __m128i m00FF = _mm_set1_epi32(0x00FF00FF);
    const __m128i gMask = _mm_set1_epi32(0x0000FF00);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i D = Load(d + i);
        const __m128i qrb = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(D, m00FF), rbT), k);
        const __m128i qga = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(D, 8), gT), k);
        Store(d + i, _mm_add_epi8(T, HighBytes(qrb, qga, gMask)));
    }
    if (i < n) G2D_RowTintRef(d + i, n - i, r, g, b, level);
}

#else  // no SSE2: the reference forms serve

void G2D_RowAlphaSse2(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    G2D_RowAlphaRef(d, s, n, offset, keepAlpha, invert);
}
void G2D_RowBlendRgbFast(uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb, bool mixAlpha)
{
    G2D_RowBlendRgbRef(d, s, n, lr, lg, lb, mixAlpha);
}
void G2D_RowBlendRgbIntoSse2(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha)
{
    if (out != d) std::memcpy(out, d, static_cast<size_t>(n) * 4);
    G2D_RowBlendRgbRef(out, s, n, lr, lg, lb, mixAlpha);
}
void G2D_RowAddSatFast(uint32_t* d, const uint32_t* s, int n) { G2D_RowAddSatRef(d, s, n); }
void G2D_RowSubSatFast(uint32_t* d, const uint32_t* s, int n) { G2D_RowSubSatRef(d, s, n); }
void G2D_RowAverageFast(uint32_t* d, const uint32_t* s, int n, int mode) { G2D_RowAverageRef(d, s, n, mode); }
void G2D_RowTintFast(uint32_t* d, int n, int r, int g, int b, int level) { G2D_RowTintRef(d, n, r, g, b, level); }

#endif

// --- the choice of the alpha row's form -------------------------------------------------------

namespace {

// -1 until the first use chooses by the processor.
std::atomic<int32_t> s_alphaPath{-1};

}  // namespace

bool G2D_CanRunAvx2() { return G2D_CpuHasAvx2(); }

G2D_ALPHA_PATH G2D_GetAlphaPath()
{
    int32_t path = s_alphaPath.load(std::memory_order_relaxed);
    if (path < 0) {
        path = G2D_CanRunAvx2() ? G2D_ALPHA_PATH_AVX2 : G2D_ALPHA_PATH_SSE2;
        s_alphaPath.store(path, std::memory_order_relaxed);
    }
    return static_cast<G2D_ALPHA_PATH>(path);
}

G2D_ALPHA_PATH G2D_SetAlphaPath(G2D_ALPHA_PATH path)
{
    const G2D_ALPHA_PATH use = path == G2D_ALPHA_PATH_AVX2 && G2D_CanRunAvx2() ? G2D_ALPHA_PATH_AVX2
                                                                               : G2D_ALPHA_PATH_SSE2;
    s_alphaPath.store(use, std::memory_order_relaxed);
    return use;
}

void G2D_RowAlphaFast(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    if (G2D_GetAlphaPath() == G2D_ALPHA_PATH_AVX2) G2D_RowAlphaAvx2(d, s, n, offset, keepAlpha, invert);
    else G2D_RowAlphaSse2(d, s, n, offset, keepAlpha, invert);
}

void G2D_RowBlendRgbIntoFast(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha)
{
    if (G2D_GetAlphaPath() == G2D_ALPHA_PATH_AVX2) G2D_RowBlendRgbIntoAvx2(out, d, s, n, lr, lg, lb, mixAlpha);
    else G2D_RowBlendRgbIntoSse2(out, d, s, n, lr, lg, lb, mixAlpha);
}

void G2D_RowCrossFadeFast(uint32_t* out, const uint32_t* from, const uint32_t* to, int n, int level, uint32_t* d)
{
    if (G2D_GetAlphaPath() == G2D_ALPHA_PATH_AVX2) {
        G2D_RowCrossFadeAvx2(out, from, to, n, level, d);
        return;
    }
    G2D_RowBlendRgbIntoSse2(out, from, to, n, level, level, level, true);
    if (d) G2D_RowAlphaSse2(d, out, n, 0, false, false);
}

void G2D_StreamFence()
{
#if G2D_HAVE_SSE2
    _mm_sfence();
#endif
}
