// Shared pieces of the scaled copies: the set-up that every scaled copy makes before it
// touches a pixel, and the sampling plan of the radial filters.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/g2d.h"
#include "graphics/ops_geom_util.h"
#include "graphics/ops_scale.h"

namespace g2dscale {

using g2dgeom::Clamp;

// What every scaled copy needs before it touches a pixel: both surfaces, a target of at least
// one pixel, a source rectangle inside the source surface, and the target columns and rows
// that land inside the destination surface.
struct ScaleSetup {
    int64_t sx, sy, w, h, tw, th;
    int64_t i0, i1, j0, j1;  // visible target columns [i0, i1) and rows [j0, j1)
};

inline bool Setup(const G2D_SURFACE* dst, const G2D_SURFACE* src, const G2D_BLTPARAM* bp, ScaleSetup* s)
{
    if (!dst || !src) return false;
    s->sx = bp->sx;
    s->sy = bp->sy;
    s->w = bp->w;
    s->h = bp->h;
    s->tw = bp->p0;
    s->th = bp->p1;
    if (s->tw < 1 || s->th < 1 || s->w < 1 || s->h < 1) return false;
    if (!g2dgeom::RectInside(src, s->sx, s->sy, s->w, s->h)) return false;
    g2dgeom::Span(bp->dx, s->tw, dst->width, &s->i0, &s->i1);
    g2dgeom::Span(bp->dy, s->th, dst->height, &s->j0, &s->j1);
    return s->i0 < s->i1 && s->j0 < s->j1;
}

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
    int64_t index;  // trunc of the position, relative to the rectangle
    double frac;    // position - index, exact
    int lo, hi;     // taps [lo, hi] inside the surface; lo > hi when none
};

inline Axis MakeAxis(int64_t t, int64_t target, int64_t size, int64_t last, int filter)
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

// Where the radial filters sample: every visible column's and row's position, the distinct
// fractions of those positions (a target pixel's weights depend only on its two fractions:
// (col - x) equals (tap - before) - frac exactly), each axis entry's class among them, and
// the squared tap distances per class, as the reference forms them.
struct RadialPlan {
    int before, taps;
    int64_t lastCol, lastRow;  // counted from the rectangle's origin
    std::vector<Axis> cols, rows;
    std::vector<double> ufx, ufy;
    std::vector<int> cx, cy;
    std::vector<double> dx2, dy2;  // class x taps
};

inline void FractionClasses(const std::vector<Axis>& axes, std::vector<double>* uniq, std::vector<int>* cls)
{
    for (const Axis& a : axes) uniq->push_back(a.frac);
    std::sort(uniq->begin(), uniq->end());
    uniq->erase(std::unique(uniq->begin(), uniq->end()), uniq->end());
    cls->reserve(axes.size());
    for (const Axis& a : axes)
        cls->push_back(static_cast<int>(std::lower_bound(uniq->begin(), uniq->end(), a.frac) - uniq->begin()));
}

inline void SquaredDistances(const std::vector<double>& fracs, int before, int taps, std::vector<double>* out)
{
    out->resize(fracs.size() * static_cast<size_t>(taps));
    for (size_t c = 0; c < fracs.size(); ++c)
        for (int k = 0; k < taps; ++k) {
            const double d = static_cast<double>(k - before) - fracs[c];
            (*out)[c * static_cast<size_t>(taps) + static_cast<size_t>(k)] = d * d;
        }
}

inline void PlanRadial(const ScaleSetup& s, const G2D_SURFACE* src, int filter, RadialPlan* p)
{
    p->before = Before(filter);
    p->taps = Taps(filter);
    p->lastCol = src->width - 1 - s.sx;
    p->lastRow = src->height - 1 - s.sy;
    p->cols.reserve(static_cast<size_t>(s.i1 - s.i0));
    p->rows.reserve(static_cast<size_t>(s.j1 - s.j0));
    for (int64_t i = s.i0; i < s.i1; ++i) p->cols.push_back(MakeAxis(i, s.tw, s.w, p->lastCol, filter));
    for (int64_t j = s.j0; j < s.j1; ++j) p->rows.push_back(MakeAxis(j, s.th, s.h, p->lastRow, filter));
    FractionClasses(p->cols, &p->ufx, &p->cx);
    FractionClasses(p->rows, &p->ufy, &p->cy);
    SquaredDistances(p->ufx, p->before, p->taps, &p->dx2);
    SquaredDistances(p->ufy, p->before, p->taps, &p->dy2);
}

}  // namespace g2dscale
