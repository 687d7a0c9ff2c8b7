#include "graphics/ops_geom.h"

#include <cstring>

#include "graphics/ops_geom_util.h"

using namespace g2dgeom;

void G2D_BltMirror(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    const int mode = bp->p0;
    if (mode < 0 || mode > 2) return;
    const int64_t w = bp->w, h = bp->h;
    const bool flipX = mode != 1, flipY = mode != 0;
    // Source index x and y in [0, w) x [0, h) whose source pixel and mirrored destination
    // pixel both lie inside their surfaces.
    int64_t sx0, sx1, dx0, dx1, sy0, sy1, dy0, dy1;
    Span(bp->sx, w, src->width, &sx0, &sx1);
    Span(bp->sy, h, src->height, &sy0, &sy1);
    if (flipX) SpanReversed(bp->dx, w, dst->width, &dx0, &dx1);
    else Span(bp->dx, w, dst->width, &dx0, &dx1);
    if (flipY) SpanReversed(bp->dy, h, dst->height, &dy0, &dy1);
    else Span(bp->dy, h, dst->height, &dy0, &dy1);
    const int64_t x0 = std::max(sx0, dx0), x1 = std::min(sx1, dx1);
    const int64_t y0 = std::max(sy0, dy0), y1 = std::min(sy1, dy1);
    if (x0 >= x1 || y0 >= y1) return;
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* s = At(src, bp->sx + x0, bp->sy + y);
        const int64_t ty = flipY ? h - 1 - y : y;
        if (flipX) {
            uint32_t* d = At(dst, bp->dx + (w - 1 - x0), bp->dy + ty);
            for (int64_t x = x0; x < x1; ++x) *d-- = *s++;
        } else {
            std::memmove(At(dst, bp->dx + x0, bp->dy + ty), s, static_cast<size_t>(x1 - x0) * 4);
        }
    }
}

void G2D_BltMosaic(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    const int64_t b = bp->p0;
    if (b < 1) return;
    const int64_t w = bp->w, h = bp->h;
    const int64_t nx = w / b, ny = h / b;
    // Only the blocks that reach into the destination surface are visited.
    int64_t vx0, vx1, vy0, vy1;
    Span(bp->dx, w, dst->width, &vx0, &vx1);
    Span(bp->dy, h, dst->height, &vy0, &vy1);
    if (vx0 >= vx1 || vy0 >= vy1) return;
    for (int64_t by = vy0 / b; by * b < vy1; ++by) {
        const int64_t top = by * b, bh = std::min(b, h - top);
        for (int64_t bx = vx0 / b; bx * b < vx1; ++bx) {
            const int64_t left = bx * b, bw = std::min(b, w - left);
            // A full block samples its middle, a partial one its own top-left corner.
            const bool full = bx < nx && by < ny;
            const int64_t px = bp->sx + left + (full ? b / 2 : 0);
            const int64_t py = bp->sy + top + (full ? b / 2 : 0);
            if (!Inside(src, px, py)) continue;
            const uint32_t v = *At(src, px, py);
            const int64_t x0 = std::max(left, vx0), x1 = std::min(left + bw, vx1);
            const int64_t y0 = std::max(top, vy0), y1 = std::min(top + bh, vy1);
            for (int64_t y = y0; y < y1; ++y) {
                uint32_t* d = At(dst, bp->dx + x0, bp->dy + y);
                std::fill(d, d + (x1 - x0), v);
            }
        }
    }
}

namespace {

// The shift of one wave line: trunc(sin(angle x pi/180) x amplitude), single precision.
int64_t WaveShift(int64_t angle, int32_t amplitude)
{
    const float v = SinF(static_cast<float>(angle) * DegToRad()) * static_cast<float>(amplitude);
    return TruncI32(v);
}

}  // namespace

void G2D_BltWave(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    G2D_BLTPARAM r = *bp;
    if (!G2D_FitToSurfaces(dst, src, &r)) return;
    if (r.p0 == 0) {
        for (int32_t y = r.h - 1; y >= 0; --y) {
            const int64_t shift = WaveShift(static_cast<int64_t>(y) + 1 + r.p2, r.p1);
            const int64_t n = r.w - (shift >= 0 ? shift : -shift);
            if (n <= 0) continue;
            uint32_t* d = At(dst, r.dx + (shift > 0 ? shift : 0), r.dy + y);
            const uint32_t* s = At(src, r.sx + (shift < 0 ? -shift : 0), r.sy + y);
            std::memmove(d, s, static_cast<size_t>(n) * 4);
        }
    } else if (r.p0 == 1) {
        const size_t dp = static_cast<size_t>(dst->width), sp = static_cast<size_t>(src->width);
        for (int32_t x = 0; x < r.w; ++x) {
            const int64_t shift = WaveShift(static_cast<int64_t>(x) + r.p2, r.p1);
            const int64_t n = r.h - (shift >= 0 ? shift : -shift);
            if (n <= 0) continue;
            uint32_t* d = At(dst, r.dx + x, r.dy + (shift > 0 ? shift : 0));
            const uint32_t* s = At(src, r.sx + x, r.sy + (shift < 0 ? -shift : 0));
            if (dst == src && shift > 0) {
                // Moving a column down inside one surface: from the bottom, so that no pixel
                // is read after it was overwritten.
                for (int64_t i = n - 1; i >= 0; --i) d[static_cast<size_t>(i) * dp] = s[static_cast<size_t>(i) * sp];
            } else {
                for (int64_t i = 0; i < n; ++i) d[static_cast<size_t>(i) * dp] = s[static_cast<size_t>(i) * sp];
            }
        }
    }
}

void G2D_BltRotate(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    const float theta = static_cast<float>(bp->p0) * 0.01f * DegToRad();
    const int32_t c = static_cast<int32_t>(CosF(theta) * 32768.0f);
    const int32_t s = static_cast<int32_t>(SinF(theta) * 32768.0f);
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
            if (iu >= 0 && iu < uLimit && iv >= 0 && iv < vLimit) d[X] = *At(src, iu >> 15, iv >> 15);
            u += uc;
            v += us;
        }
        uRow -= us;
        vRow += uc;
    }
}

void G2D_BltRotate90(CG2D*, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    if (bp->p0 != 90 && bp->p0 != 270) return;
    const int64_t W = dst->width, H = dst->height;
    // Source indices whose pixel lies in the source and whose turned place in the destination.
    int64_t x0, x1, y0, y1;
    Span(bp->sx, bp->w, src->width, &x0, &x1);
    Span(bp->sy, bp->h, src->height, &y0, &y1);
    // (x, y) goes to (y, H - 1 - x) for 90 and to (W - 1 - y, x) for 270: either way x must
    // stay below H and y below W.
    x1 = std::min(x1, H);
    y1 = std::min(y1, W);
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* s = At(src, bp->sx + x0, bp->sy + y);
        for (int64_t x = x0; x < x1; ++x) {
            if (bp->p0 == 90) *At(dst, y, H - 1 - x) = s[x - x0];
            else *At(dst, W - 1 - y, x) = s[x - x0];
        }
    }
}
