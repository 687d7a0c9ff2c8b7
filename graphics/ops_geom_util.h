// Small helpers shared by the filter, geometry, scaling and warp kernels: pixel addressing,
// index ranges that keep a walk inside a surface, and the single-precision trigonometry of
// the geometric operations.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/g2d.h"
#include "platform/util/satcast.h"

namespace g2dgeom {

inline uint32_t* At(G2D_SURFACE* s, int64_t x, int64_t y)
{
    return s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->width) + static_cast<size_t>(x);
}

template <typename T>
inline T Clamp(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The indices t in [0, n) for which base + t lies inside [0, size), as [*lo, *hi).
inline void Span(int64_t base, int64_t n, int64_t size, int64_t* lo, int64_t* hi)
{
    *lo = std::max<int64_t>(0, -base);
    *hi = std::min<int64_t>(n, size - base);
    if (*hi < *lo) *hi = *lo;
}

// The indices t in [0, n) for which base + (n - 1 - t) lies inside [0, size).
inline void SpanReversed(int64_t base, int64_t n, int64_t size, int64_t* lo, int64_t* hi)
{
    *lo = std::max<int64_t>(0, n + base - size);
    *hi = std::min<int64_t>(n, n + base);
    if (*hi < *lo) *hi = *lo;
}

inline bool Inside(const G2D_SURFACE* s, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < s->width && y < s->height;
}

// True when the rectangle (x, y, w, h) lies wholly inside the surface.
inline bool RectInside(const G2D_SURFACE* s, int64_t x, int64_t y, int64_t w, int64_t h)
{
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= s->width && y + h <= s->height;
}

// Single-precision sine, cosine and arc tangent, evaluated in double and rounded once, so
// that both builds' runtime libraries give the same float for the same argument.
inline float SinF(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float CosF(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float Atan2F(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// The bilinear tails: the vertical blend of two pixels by a fraction fy of 16 through the
// shared weight table, and the horizontal blend by a fraction f of 256.
inline uint32_t LerpVertical(uint32_t t, uint32_t b, uint32_t fy)
{
    const int32_t* row = G2D_MulRow(static_cast<int>(16 * fy));
    uint32_t out = 0;
    for (int sh = 0; sh <= 24; sh += 8) {
        const int tc = static_cast<int>((t >> sh) & 0xFF), bc = static_cast<int>((b >> sh) & 0xFF);
        out |= static_cast<uint32_t>(tc + row[bc - tc]) << sh;
    }
    return out;
}

inline uint32_t LerpHorizontal(uint32_t l, uint32_t r, uint32_t f)
{
    uint32_t out = 0;
    for (int sh = 0; sh <= 24; sh += 8) out |= ((((l >> sh) & 0xFF) * (256 - f) + ((r >> sh) & 0xFF) * f) >> 8) << sh;
    return out;
}

// pi/180 in single precision.
inline float DegToRad() { return static_cast<float>(3.14159265358979323846 / 180.0); }

// Float to int truncated toward zero, held inside the int32 range (a NaN gives 0).
inline int32_t TruncI32(float v) { return Sat_FloatToInt<int32_t>(v); }

}  // namespace g2dgeom
