/*
 * Builds the composite picture effects: a blur by repeated scaling, a page turn, a displacement by
 * alpha, a lens, a polar mapping and a comb wipe. The blur and the page turn are chains of copy
 * and stretch blits sent through one helper, while the comb moves pixels itself. The displacement
 * samples a snapshot held under a fixed surface number. The lens and the polar mapping precompute
 * source indices, keep them in the source surface's cache behind a keyed header, and rebuild them
 * when the key differs. Code that creates a surface fetches its surface pointers again by number
 * before using them.
 */
#include "graphics/ops_warp.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/ops_copy.h"
#include "graphics/ops_geom_util.h"
#include "graphics/ops_scale.h"
#include "graphics/surf.h"

using namespace g2dgeom;

namespace {

// One blit of a kernel of this renderer, straight to the kernel as other kernels may do.
void Kernel(G2D_KERNEL k, CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, int64_t dx, int64_t dy, int64_t sx, int64_t sy,
            int64_t w, int64_t h, int32_t op, int64_t p0, int64_t p1, int32_t p2, int32_t p3)
{
    // Empty pieces end here, so callers can pass computed sizes that shrink to 0, as the page turn
    // does at its two extremes.
    if (w < 1 || h < 1) return;
    // Coordinates are summed in 64 bits by the callers; one out of range is pinned to the 32-bit
    // limit instead of wrapping to the other sign.
    auto i32 = [](int64_t v) { return static_cast<int32_t>(Clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const G2D_BLTPARAM bp = {i32(dx), i32(dy), i32(sx), i32(sy), i32(w), i32(h), op, i32(p0), i32(p1), p2, p3};
    k(g2d, dst, src, &bp);
}

// Integer square root of a non-negative 64-bit value (floor).
int64_t ISqrt(int64_t v)
{
    if (v <= 0) return 0;
    // A double holds 53 bits exactly, so for large v the root can land beside the true floor; the
    // two loops step it down or up until r * r <= v < (r + 1) * (r + 1). For v = 24 the result is
    // 4.
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r > 0 && r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

}  // namespace

// Shrinks the rectangle into a small temporary and stretches it back over the destination; the
// detail lost on the way is the blur. A smaller p0 loses more per trip, and p1 adds further trips.
void G2D_BltBlurScale(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    // The temporary surface is made under its own number; a blit from or to it would lose it.
    if (dst->id == SURF_TEMP_BLUR || src->id == SURF_TEMP_BLUR) return;
    // Scales above 100 per cent would make the temporary larger than the picture; extra rounds
    // past a few dozen change nothing visible but cost a frame each.
    const int64_t percent = Clamp(bp->p0, 1, 100);
    // These come on top of the first trip: 0 rounds still make 2 stretches, 3 rounds make 8.
    const int32_t rounds = Clamp(bp->p1, 0, 64);
    // The size follows the whole source, not the rectangle. At 50 per cent a source 400 wide gives
    // a temporary 200 wide, so a rectangle 200 wide is not reduced at all in that direction.
    const int64_t sw = static_cast<int64_t>(src->width) * percent / 100;
    const int64_t sh = static_cast<int64_t>(src->height) * percent / 100;
    const uint32_t srcId = src->id, dstId = dst->id;
    if (g2d->CreateSurface(SURF_TEMP_BLUR, static_cast<int32_t>(sw), static_cast<int32_t>(sh)) != 0) return;
    g2d->FillSurface(SURF_TEMP_BLUR, 0, 0, 0, 0);
    G2D_SURFACE* tmp = g2d->FindSurface(SURF_TEMP_BLUR);
    // Creating a surface does not move others, but look the two up again all the same.
    dst = g2d->FindSurface(dstId);
    src = g2d->FindSurface(srcId);
    if (tmp && dst && src) {
        const int64_t w = bp->w, h = bp->h;
        Kernel(G2D_BltStretch, g2d, tmp, src, 0, 0, bp->sx, bp->sy, w, h, G2D_OP_STRETCH, sw, sh, 0,
               G2D_SCALE_BILINEAR);
        Kernel(G2D_BltStretch, g2d, dst, tmp, bp->dx, bp->dy, 0, 0, sw, sh, G2D_OP_STRETCH, w, h, 0,
               G2D_SCALE_BILINEAR);
        // Further trips read the destination back instead of the source, so each one softens the
        // result of the one before.
        for (int32_t i = 0; i < rounds; ++i) {
            Kernel(G2D_BltStretch, g2d, tmp, dst, 0, 0, bp->dx, bp->dy, w, h, G2D_OP_STRETCH, sw, sh, 0,
                   G2D_SCALE_BILINEAR);
            Kernel(G2D_BltStretch, g2d, dst, tmp, bp->dx, bp->dy, 0, 0, sw, sh, G2D_OP_STRETCH, w, h, 0,
                   G2D_SCALE_BILINEAR);
        }
        // The blur leaves the source's alpha in place.
        Kernel(G2D_BltChannelCopy, g2d, dst, src, bp->dx, bp->dy, bp->sx, bp->sy, w, h, G2D_OP_CHANNEL_COPY, 3, 0, 0,
               0);
    }
    // Outside the condition, so the temporary also goes when one of the look-ups failed.
    g2d->DeleteSurface(SURF_TEMP_BLUR);
}

// Turns from src to the surface numbered one higher, with p0 as progress from 0 to 100. The whole
// source picture is used; sx, sy, w and h of the parameters are not read.
void G2D_BltPageTurn(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    G2D_SURFACE* next = g2d->FindSurface(src->id + 1);
    if (!next) return;
    const int64_t W = src->width, H = src->height;
    // With an odd width the right half is the wider one: 101 columns split into 50 and 51.
    const int64_t half = W / 2;
    const double t = static_cast<double>(Clamp(bp->p0, 0, 100)) * 0.01;
    const int32_t filter = bp->p1 > 0 ? G2D_SCALE_BILINEAR : 0;
    const int64_t dx = bp->dx, dy = bp->dy;
    if (t < 0.5) {
        // First half of the turn: the left page folds towards the middle and uncovers the next
        // one. With W = 200 and p0 = 25, m is 50: 50 columns of next, then the source's left 100
        // squeezed into 50, then its right half untouched. The three widths add up to W.
        const int64_t m = static_cast<int64_t>(t * 2.0 * static_cast<double>(half));
        Kernel(G2D_BltCopy, g2d, dst, next, dx, dy, 0, 0, m, H, G2D_OP_COPY, 0, 0, 0, 0);
        Kernel(G2D_BltStretch, g2d, dst, src, dx + m, dy, 0, 0, half, H, G2D_OP_STRETCH, half - m, H, 0, filter);
        Kernel(G2D_BltCopy, g2d, dst, src, dx + half, dy, half, 0, W - half, H, G2D_OP_COPY, 0, 0, 0, 0);
    } else {
        // Second half: the next picture's right page unfolds from the middle. With W = 200 and p0
        // = 75, m is 50: its right 100 columns are squeezed into 50 at dx + 100, and the source
        // shows from column 150 on.
        const int64_t m = static_cast<int64_t>((t - 0.5) * 2.0 * static_cast<double>(half));
        Kernel(G2D_BltCopy, g2d, dst, next, dx, dy, 0, 0, half, H, G2D_OP_COPY, 0, 0, 0, 0);
        Kernel(G2D_BltStretch, g2d, dst, next, dx + half, dy, half, 0, W - half, H, G2D_OP_STRETCH, m, H, 0, filter);
        Kernel(G2D_BltCopy, g2d, dst, src, dx + half + m, dy, half + m, 0, W - half - m, H, G2D_OP_COPY, 0, 0, 0, 0);
    }
}

// Moves destination pixels by the source's alpha, scaled by p0 across and p1 down. Reading from a
// snapshot keeps pixels already written in this pass from being sampled again.
void G2D_BltDisplace(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    if (dst->id == SURF_TEMP_DISPLACE || src->id == SURF_TEMP_DISPLACE) return;
    const uint32_t dstId = dst->id, srcId = src->id;
    G2D_SURFACE* snap = g2d->FindSurface(SURF_TEMP_DISPLACE);
    // The snapshot outlives the call and is taken only when none of the destination's size exists.
    // Later calls therefore sample the picture as it was then, not the displaced result.
    if (!snap || snap->width != dst->width || snap->height != dst->height) {
        if (g2d->CreateSurface(SURF_TEMP_DISPLACE, dst->width, dst->height) != 0) return;
        snap = g2d->FindSurface(SURF_TEMP_DISPLACE);
        dst = g2d->FindSurface(dstId);
        src = g2d->FindSurface(srcId);
        if (!snap || !dst || !src) return;
        Kernel(G2D_BltCopy, g2d, snap, dst, 0, 0, 0, 0, dst->width, dst->height, G2D_OP_COPY, 0, 0, 0, 0);
    }
    G2D_BLTPARAM r = *bp;
    if (!G2D_FitToSurfaces(dst, src, &r)) return;
    const int64_t gx = bp->p0, gy = bp->p1;
    const int64_t lastX = snap->width - 1, lastY = snap->height - 1;
    for (int32_t j = 0; j < r.h; ++j) {
        const uint32_t* s = At(src, r.sx, r.sy + j);
        uint32_t* d = At(dst, r.dx, r.dy + j);
        for (int32_t i = 0; i < r.w; ++i) {
            // Alpha 128 means no shift. With gx = 50, alpha 228 reads 50 pixels to the right and
            // alpha 0 reads 64 to the left.
            const int64_t a = static_cast<int64_t>(s[i] >> 24) - 128;
            // Positions past an edge repeat the border pixel, which also keeps the snapshot read
            // in bounds.
            const int64_t x = Clamp<int64_t>(r.dx + i + a * gx / 100, 0, lastX);
            const int64_t y = Clamp<int64_t>(r.dy + j + a * gy / 100, 0, lastY);
            d[i] = *At(snap, x, y);
        }
    }
}

void G2D_BltLens(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    const int64_t W = src->width, H = src->height;
    // The radius comes from the width alone; h only limits how many rows are drawn.
    const int64_t R = bp->w / 2;
    const int64_t depth = bp->p0;
    // Counted in 64 bits, because the cache allocation takes a 32-bit size and the cast there must
    // not cut it.
    const uint64_t mapBytes = sizeof(G2D_LENS_MAP_HEADER) + static_cast<uint64_t>(W) * static_cast<uint64_t>(H) * 4;
    if (mapBytes > UINT32_MAX || W < 1 || H < 1) return;

    // The map belongs to one depth, radius and source size; any change builds it again.
    G2D_LENS_MAP_HEADER* hdr = src->cache && src->cacheBytes >= mapBytes
                                   ? reinterpret_cast<G2D_LENS_MAP_HEADER*>(src->cache)
                                   : nullptr;
    // The lens and polar maps share the one cache of a source, so the tag tells them apart;
    // alternating both effects on a source rebuilds the map each time. The size test above comes
    // first, so the header is read only from a buffer large enough.
    if (!hdr || hdr->tag != G2D_LENS_MAP_TAG || hdr->depth != bp->p0 || hdr->radius != R || hdr->width != W ||
        hdr->height != H) {
        if (g2d->AllocSurfaceCache(src, static_cast<uint32_t>(mapBytes)) != 0) return;
        hdr = reinterpret_cast<G2D_LENS_MAP_HEADER*>(src->cache);
        hdr->tag = G2D_LENS_MAP_TAG;
        hdr->depth = bp->p0;
        hdr->radius = static_cast<int32_t>(R);
        hdr->width = static_cast<int32_t>(W);
        hdr->height = static_cast<int32_t>(H);
        int32_t* map = reinterpret_cast<int32_t*>(hdr + 1);
        // A depth at or beyond the radius leaves no lens at all.
        const int64_t r2 = depth * depth < R * R ? ISqrt(R * R - depth * depth) : 0;
        // The visible lens is the circle where the sphere of radius R rises above depth: R = 50
        // and depth = 30 give r2 = 40.
        const int64_t rr = r2 * r2;
        // Only the part of the 2R x 2R square that the map holds is built.
        const int64_t side = 2 * R;
        for (int64_t my = 0; my < std::min(side, H); ++my) {
            const int64_t y = my - R;
            for (int64_t mx = 0; mx < std::min(side, W); ++mx) {
                const int64_t x = mx - R;
                int64_t entry = -1;
                if (x * x + y * y < rr) {
                    const int64_t z = ISqrt(R * R - x * x - y * y);  // at least 1 inside the lens
                    const int64_t k = z - depth;
                    // Pulls the sample towards the centre, which magnifies. With R = 50, depth =
                    // 30, x = 30 and y = 0, z is 40 and k is 10, so the shift is 300 / 40 = 7 and
                    // column 73 is read instead of 80.
                    entry = (R + y - (k * y) / z) * W + (R + x - (k * x) / z);
                    // An offset that leaves the source is not drawn.
                    if (entry < 0 || entry > INT32_MAX) entry = -1;
                }
                map[my * W + mx] = static_cast<int32_t>(entry);
            }
        }
    }
    const int32_t* map = reinterpret_cast<const int32_t*>(hdr + 1);
    // The source position is added here and is not part of the map's key, so a lens moving over
    // the picture reuses its map.
    const int64_t base = static_cast<int64_t>(bp->sy) * W + bp->sx;
    const int64_t total = W * H;
    int64_t i0, i1, j0, j1;
    // Capped at W because a map row holds W entries.
    Span(bp->dx, std::min<int64_t>(bp->w, W), dst->width, &i0, &i1);
    Span(bp->dy, std::min<int64_t>(bp->h, H), dst->height, &j0, &j1);
    for (int64_t j = j0; j < j1; ++j) {
        uint32_t* d = At(dst, bp->dx + i0, bp->dy + j);
        const int32_t* m = map + j * W;
        for (int64_t i = i0; i < i1; ++i) {
            // Outside the lens the destination keeps its pixel.
            if (m[i] == -1) continue;
            const int64_t at = base + m[i];
            if (at < 0 || at >= total) continue;
            d[i - i0] = src->pixels[at];
        }
    }
}

// Turns the angle around (p0, p1) into a source column and the distance into a source row. Drawing
// starts at the destination's pixel (0, 0); dx and dy are not read.
void G2D_BltPolar(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    const int64_t w = bp->w, h = bp->h;
    if (w < 1 || h < 1) return;
    // The destination pixels (x, y) with x below w and y below h that the destination holds.
    const int64_t cols = std::min<int64_t>(w, dst->width), rows = std::min<int64_t>(h, dst->height);
    if (cols < 1 || rows < 1) return;
    const uint64_t mapBytes = sizeof(G2D_POLAR_MAP_HEADER) +
                              static_cast<uint64_t>(cols) * static_cast<uint64_t>(rows) * 4;
    if (mapBytes > UINT32_MAX) return;
    G2D_POLAR_MAP_HEADER* hdr = src->cache && src->cacheBytes >= mapBytes
                                    ? reinterpret_cast<G2D_POLAR_MAP_HEADER*>(src->cache)
                                    : nullptr;
    // cols and rows belong to the key because cols is the map's row stride; a destination of
    // another size needs another layout.
    if (!hdr || hdr->tag != G2D_POLAR_MAP_TAG || hdr->w != w || hdr->h != h || hdr->cx != bp->p0 || hdr->cy != bp->p1 ||
        hdr->cols != cols || hdr->rows != rows) {
        if (g2d->AllocSurfaceCache(src, static_cast<uint32_t>(mapBytes)) != 0) return;
        hdr = reinterpret_cast<G2D_POLAR_MAP_HEADER*>(src->cache);
        hdr->tag = G2D_POLAR_MAP_TAG;
        hdr->w = static_cast<int32_t>(w);
        hdr->h = static_cast<int32_t>(h);
        hdr->cx = bp->p0;
        hdr->cy = bp->p1;
        hdr->cols = static_cast<int32_t>(cols);
        hdr->rows = static_cast<int32_t>(rows);
        // Each entry is the source index (map y) x w + (map x): the source is read as rows of
        // w pixels from its first pixel.
        uint32_t* map = reinterpret_cast<uint32_t*>(hdr + 1);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        for (int64_t y = 0; y < rows; ++y) {
            const float fy = static_cast<float>(y - bp->p1);
            for (int64_t x = 0; x < cols; ++x) {
                const float fx = static_cast<float>(x - bp->p0);
                const float a = Atan2F(fy, fx);
                // One full turn spans the w columns: a = 0 with w = 400 gives about 300. fmod
                // keeps the sign of its first operand, so a negative result is lifted by fw.
                float u = std::fmod((4.712389f - a) / 6.283185f * fw, fw);
                if (u < 0.0f) u += fw;
                // Distances beyond h start over: with h = 100, distance 250 reads row 50.
                const float v = std::fmod(std::sqrt(fx * fx + fy * fy), fh);
                // Adding fw to a tiny negative u can round to fw itself, one column too far, hence
                // the cap.
                const int64_t mx = std::min<int64_t>(static_cast<int64_t>(u), w - 1);
                const int64_t my = std::min<int64_t>(static_cast<int64_t>(v), h - 1);
                const int64_t at = my * w + mx;
                map[y * cols + x] = at > UINT32_MAX - 1 ? UINT32_MAX : static_cast<uint32_t>(at);
            }
        }
    }
    const uint32_t* map = reinterpret_cast<const uint32_t*>(hdr + 1);
    const uint64_t total = static_cast<uint64_t>(src->width) * static_cast<uint64_t>(src->height);
    for (int64_t y = 0; y < rows; ++y) {
        uint32_t* d = At(dst, 0, y);
        const uint32_t* m = map + y * cols;
        for (int64_t x = 0; x < cols; ++x)
            if (m[x] < total) d[x] = src->pixels[m[x]];
    }
}

void G2D_BltComb(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp)
{
    if (!dst || !src) return;
    G2D_SURFACE* second = g2d->FindSurface(static_cast<uint32_t>(bp->p0));
    if (!second) return;
    const int64_t W = dst->width, H = dst->height;
    // Equal sizes let one pixel index serve all three surfaces.
    if (src->width != W || src->height != H || second->width != W || second->height != H) return;
    const bool columns = bp->p1 != 0;
    const int64_t bandStart = columns ? bp->sx : bp->sy;
    const int64_t band = columns ? bp->w : bp->h;
    const int64_t progress = bp->p2;
    // Line n comes from the source outside the band; inside it, alternate lines come in from
    // opposite ends as the progress grows.
    auto fromSource = [&](int64_t n) {
        const int64_t j = n - bandStart;
        if (j < 0 || j >= band) return true;
        const int64_t k = band - j;
        const int64_t m = (k & 1) ? j : k;
        return m / 2 < progress;
    };
    // The picture is written from the destination's pixel (dx, dy) on, as one block of W x H
    // pixels; what would fall past the end of the destination is not written.
    const int64_t start = static_cast<int64_t>(bp->dy) * W + bp->dx;
    const int64_t total = W * H;
    if (start < 0 || start >= total) return;
    const int64_t avail = total - start;
    uint32_t* out = dst->pixels + start;
    if (!columns) {
        for (int64_t y = 0; y < H && y * W < avail; ++y) {
            const G2D_SURFACE* from = fromSource(y) ? src : second;
            const int64_t n = std::min<int64_t>(W, avail - y * W);
            std::memmove(out + y * W, from->pixels + y * W, static_cast<size_t>(n) * 4);
        }
    } else {
        // The choice depends on the column alone, so it is made once per column and not again for
        // every row.
        std::vector<const uint32_t*> pick(static_cast<size_t>(W));
        for (int64_t x = 0; x < W; ++x) pick[static_cast<size_t>(x)] = fromSource(x) ? src->pixels : second->pixels;
        for (int64_t y = 0; y < H && y * W < avail; ++y) {
            const int64_t n = std::min<int64_t>(W, avail - y * W);
            uint32_t* d = out + y * W;
            for (int64_t x = 0; x < n; ++x) d[x] = pick[static_cast<size_t>(x)][y * W + x];
        }
    }
}
