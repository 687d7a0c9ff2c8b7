// The AVX2 form of the alpha draw's row: eight pixels per step. Only this file is compiled for
// AVX2; the fast row enters it only where the processor and the system run AVX2.
#include "graphics/ops_alpha_avx2.h"
#include "graphics/ops_alpha_modes.h"

#include "graphics/ops_rows.h"

#include <algorithm>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)

#include <immintrin.h>

// Everything from here to the end of the form is compiled for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// The arithmetic is that of the SSE2 form: with k = 255 - a per 16-bit lane and
// q = (d - s) x k modulo 2^16, each colour byte is s plus the high byte of q.

namespace {

inline __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store8(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

const int kMixGeneral = G2D_MIX_GENERAL, kMixPlain = G2D_MIX_PLAIN, kMixOpaque = G2D_MIX_OPAQUE,
          kMixClear = G2D_MIX_CLEAR;

// Effective alpha 0 everywhere: s + floor((d - s) x 255 / 256) is d, less 1 where d > s.
inline __m256i ClearDraw(__m256i S, __m256i D)
{
    return _mm256_sub_epi8(D, _mm256_min_epu8(_mm256_subs_epu8(D, S), _mm256_set1_epi8(1)));
}

template <int kMode>
inline __m256i AlphaMix(__m256i S, __m256i D, __m256i off)
{
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i m00FF = _mm256_set1_epi32(0x00FF00FF);
    // The source alpha (byte 3) into both 16-bit lanes of its pixel, high bytes zero.
    const __m256i pickAlpha = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                                               7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    __m256i a = _mm256_shuffle_epi8(S, pickAlpha);
    if (kMode == kMixGeneral)
        a = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(a, off), _mm256_setzero_si256()), c255);
    const __m256i k = _mm256_sub_epi16(c255, a);
    const __m256i qrb = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(D, m00FF), _mm256_and_si256(S, m00FF)), k);
    const __m256i qga = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(D, 8), _mm256_srli_epi16(S, 8)), k);
    // Green's high byte stays in place; the alpha byte is written by the caller.
    const __m256i high = _mm256_or_si256(_mm256_srli_epi16(qrb, 8),
                                         _mm256_and_si256(qga, _mm256_set1_epi32(0x0000FF00)));
    return _mm256_add_epi8(S, high);
}

// The colour bytes of R with the alpha byte of the destination D or 0.
template <bool kKeep>
inline __m256i Finish(__m256i R, __m256i D)
{
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    return kKeep ? _mm256_blendv_epi8(R, D, alphaMask) : _mm256_andnot_si256(alphaMask, R);
}

template <int kMode>
inline __m256i Mix(__m256i S, __m256i D, __m256i off)
{
    if (kMode == kMixOpaque) return S;
    if (kMode == kMixClear) return ClearDraw(S, D);
    return AlphaMix<kMode>(S, D, off);
}

// Eight source pixels S drawn onto d.
template <bool kKeep, int kMode>
inline void AlphaStep(uint32_t* d, __m256i S, __m256i off)
{
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (kMode == kMixPlain || kMode == kMixOpaque) {
        // Eight opaque pixels (every alpha bit set, or an offset that makes every pixel
        // opaque): the result is exactly the source colours, so the destination is read
        // only for its alpha bytes, and not at all when they are dropped.
        if (kMode == kMixOpaque || _mm256_testc_si256(S, alphaMask)) {
            if (kKeep) Store8(d, Finish<kKeep>(S, Load8(d)));
            else Store8(d, _mm256_andnot_si256(alphaMask, S));
            return;
        }
    }
    const __m256i D = Load8(d);
    // Eight clear pixels (no alpha bit set): k is 255 in every lane, which ClearDraw
    // computes without a multiplication and with the same bytes.
    if (kMode == kMixPlain && _mm256_testz_si256(S, alphaMask)) {
        Store8(d, Finish<kKeep>(ClearDraw(S, D), D));
        return;
    }
    Store8(d, Finish<kKeep>(Mix<kMode>(S, D, off), D));
}

template <bool kKeep, bool kInvert, int kMode>
void AlphaRowAvx2(uint32_t* d, const uint32_t* s, int n, int offset)
{
    const __m256i invMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i off = _mm256_set1_epi16(static_cast<int16_t>(offset));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i S = Load8(s + i);
        if (kInvert) S = _mm256_xor_si256(S, invMask);
        AlphaStep<kKeep, kMode>(d + i, S, off);
    }
    if (i < n) {
        // The last one to seven pixels through masked loads and stores: lanes past the row are
        // neither read nor written.
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i m = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
        __m256i S = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), m);
        if (kInvert) S = _mm256_xor_si256(S, invMask);
        const __m256i D = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), m, Finish<kKeep>(Mix<kMode>(S, D, off), D));
    }
}

// The per-channel mix of eight pixels: each byte of S plus the high byte of (D - S) x its level,
// levels per 16-bit lane (blue and red in krb, green and alpha in kga).
inline __m256i MixStep(__m256i D, __m256i S, __m256i krb, __m256i kga)
{
    const __m256i m00FF = _mm256_set1_epi32(0x00FF00FF);
    const __m256i qrb = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(D, m00FF), _mm256_and_si256(S, m00FF)),
                                           krb);
    const __m256i qga = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(D, 8), _mm256_srli_epi16(S, 8)), kga);
    const __m256i high = _mm256_or_si256(_mm256_srli_epi16(qrb, 8),
                                         _mm256_and_si256(qga, _mm256_set1_epi32(static_cast<int>(0xFF00FF00u))));
    return _mm256_add_epi8(S, high);
}

// out (on a 32-byte boundary) = the mix of from and to, stored past the caches; with kDraw,
// d = the plain alpha draw of out onto it, offset 0, alpha 0.
template <bool kDraw>
int CrossFadeSteps(uint32_t* out, const uint32_t* from, const uint32_t* to, uint32_t* d, int n, int level)
{
    // One level for every channel, alpha included.
    const __m256i k = _mm256_set1_epi32(level | (level << 16));
    const __m256i off = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i M = MixStep(Load8(from + i), Load8(to + i), k, k);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), M);
        if (kDraw) AlphaStep<false, kMixPlain>(d + i, M, off);
    }
    return i;
}

template <bool kKeep, bool kInvert, int kMode>
struct AlphaRowAvx2Of {
    static void Run(uint32_t* d, const uint32_t* s, int n, int offset)
    {
        AlphaRowAvx2<kKeep, kInvert, kMode>(d, s, n, offset);
    }
};

}  // namespace

void G2D_RowAlphaAvx2(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    G2D_AlphaRowDispatch<AlphaRowAvx2Of>(d, s, n, offset, keepAlpha, invert);
}

void G2D_RowCrossFadeAvx2(uint32_t* out, const uint32_t* from, const uint32_t* to, int n, int level, uint32_t* d)
{
    if (n <= 0) return;
    // Up to seven pixels in the cache until out reaches a 32-byte boundary, the steps past the
    // cache from there, and the last one to seven pixels in the cache again.
    const int head = std::min(n, static_cast<int>(((32u - (reinterpret_cast<uintptr_t>(out) & 31u)) & 31u) / 4u));
    if (head > 0) {
        G2D_RowBlendRgbIntoSse2(out, from, to, head, level, level, level, true);
        if (d) G2D_RowAlphaAvx2(d, out, head, 0, false, false);
    }
    int i = head;
    i += d ? CrossFadeSteps<true>(out + i, from + i, to + i, d + i, n - i, level)
           : CrossFadeSteps<false>(out + i, from + i, to + i, nullptr, n - i, level);
    if (i < n) {
        G2D_RowBlendRgbIntoSse2(out + i, from + i, to + i, n - i, level, level, level, true);
        if (d) G2D_RowAlphaAvx2(d + i, out + i, n - i, 0, false, false);
    }
}

void G2D_RowBlendRgbIntoAvx2(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha)
{
    // The SSE2 form's lanes, eight pixels a step: levels per 16-bit lane, blue and red in the one
    // half, green and alpha in the other; the high bytes of the products added to s.
    const __m256i krb = _mm256_set1_epi32(lb | (lr << 16));
    const __m256i kga = _mm256_set1_epi32(lg | ((mixAlpha ? lr : 0) << 16));
    const __m256i keep = mixAlpha ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) Store8(out + i, _mm256_and_si256(MixStep(Load8(d + i), Load8(s + i), krb, kga), keep));
    if (i < n) G2D_RowBlendRgbIntoSse2(out + i, d + i, s + i, n - i, lr, lg, lb, mixAlpha);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else  // no AVX2 form on this compiler or processor family: the SSE2 form serves

void G2D_RowAlphaAvx2(uint32_t* d, const uint32_t* s, int n, int offset, bool keepAlpha, bool invert)
{
    G2D_RowAlphaSse2(d, s, n, offset, keepAlpha, invert);
}
void G2D_RowBlendRgbIntoAvx2(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, int lr, int lg, int lb,
                             bool mixAlpha)
{
    G2D_RowBlendRgbIntoSse2(out, d, s, n, lr, lg, lb, mixAlpha);
}
void G2D_RowCrossFadeAvx2(uint32_t* out, const uint32_t* from, const uint32_t* to, int n, int level, uint32_t* d)
{
    G2D_RowBlendRgbIntoSse2(out, from, to, n, level, level, level, true);
    if (d) G2D_RowAlphaSse2(d, out, n, 0, false, false);
}

#endif
