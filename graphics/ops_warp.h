// Kernels of the warps, transitions and composites: blur by scaling, page turn, displacement
// by alpha, sphere lens, polar unwrap and the comb wipe.
#pragma once
#include "graphics/g2d.h"

void G2D_BltBlurScale(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltPageTurn(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltDisplace(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltLens(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltPolar(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);
void G2D_BltComb(CG2D* g2d, G2D_SURFACE* dst, G2D_SURFACE* src, const G2D_BLTPARAM* bp);

// Headers of the coordinate maps that the lens and the polar unwrap keep in the cache block of
// their source surface. A map is used only when its tag and every value it was built for
// match, and the block is large enough for it.
struct G2D_LENS_MAP_HEADER {
    uint32_t tag;           // G2D_LENS_MAP_TAG
    int32_t depth;          // p0
    int32_t radius;         // w / 2
    int32_t width, height;  // source surface size; the map holds width x height words
};
struct G2D_POLAR_MAP_HEADER {
    uint32_t tag;          // G2D_POLAR_MAP_TAG
    int32_t w, h, cx, cy;  // rectangle size and centre
    int32_t cols, rows;    // the part of the w x h map that the destination holds
};
enum : uint32_t {
    G2D_LENS_MAP_TAG = 0x534E454Cu,   // "LENS"
    G2D_POLAR_MAP_TAG = 0x524C4F50u,  // "POLR"
};
